#pragma once

// Keeps one running program per user. The first program listens on a local
// socket in the user's runtime folder; a program started later connects,
// asks the running one to reopen its window and leaves. A socket left behind
// by a program that was killed answers no one: it is removed and the new
// program takes its place. A lock file beside the socket makes the look and
// the take-over one step, so two programs started together never both run.
//
// The same socket carries a request to quit (`pelvaro --quit`): the running
// program acknowledges it at once, asks its user, and answers whether it
// ends; when it does, the connection closes as the program goes. One request
// is held while its user is asked: another one meanwhile is told at once
// that the question is open, so callers cannot hold the program's
// descriptors. Every other connection is let go when its request does not
// come in time: at once from a caller that says nothing, within the
// hand-over time from one that is slow to finish. Such callers never shut a
// real one out: a new connection takes the place of the one that has waited
// longest for its request.

#include <QObject>
#include <QPointer>
#include <QString>

class PVLocalListener;
class QLocalSocket;

class PVSingleInstance : public QObject
{
    Q_OBJECT

  public:
    enum class Role
    {
        /// This program runs; later ones hand over to it.
        Primary,
        /// A running program took the reopen request: this one leaves.
        HandedOver,
        /// A running program was found but did not take the request.
        Failed,
    };

    /// The request a later program sends, and the running one's answer.
    static constexpr char kReopenRequest[] = "reopen\n";
    static constexpr char kReopenAnswer[] = "ok\n";
    /// How long a later program waits for the running one to answer, and
    /// the longest the running one waits for a caller's whole request.
    static constexpr int kHandOverTimeoutMs = 5'000;
    /// How long the running program waits for a caller's first byte: a
    /// later program writes its request as soon as it is connected.
    static constexpr int kFirstByteTimeoutMs = 250;

    /// The request to quit; the acknowledgement that the user is asked; the
    /// answers "the program ends" and "the program stays".
    static constexpr char kQuitRequest[] = "quit\n";
    static constexpr char kQuitAsking[] = "asking\n";
    static constexpr char kQuitAnswerYes[] = "ok\n";
    static constexpr char kQuitAnswerNo[] = "stay\n";
    /// The answer to a request to quit while the user is being asked already.
    static constexpr char kQuitAlreadyAsking[] = "already asking\n";

    enum class QuitOutcome
    {
        /// The running program ended.
        Quit,
        /// Its user chose to keep it running.
        Stayed,
        /// Its user is being asked already, for another request.
        AlreadyAsking,
        /// No program runs.
        NoneRuns,
        /// A program runs but did not take the request, or did not end.
        NoAnswer,
    };

    /// Asks the program running at `socketPath` to quit and waits for the
    /// answer of its user, however long that takes once the program has
    /// acknowledged the request; then, when the answer is yes, until the
    /// program has gone. The reason of NoAnswer goes to `error`.
    static QuitOutcome requestQuit(const QString& socketPath, QString* error = nullptr);

    /// The socket's path: "pelvaro.socket" in the user's runtime folder.
    static QString defaultSocketPath();

    explicit PVSingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~PVSingleInstance() override;

    /// Hands a reopen request to the running program, or becomes the one
    /// running. A socket that cannot be made or reached (no runtime folder,
    /// a path too long, a socket of someone else) leaves the program running
    /// without the guard: `Primary`, with isListening() false and the reason
    /// in `error`.
    Role start(QString* error = nullptr);

    bool isListening() const;
    const QString& socketPath() const { return socketPath_; }

    /// Answers the request to quit that waits, if its caller still waits:
    /// `quitting` says the program ends. A program that ends keeps the
    /// connection until it goes. A later request puts the question again.
    void answerQuitRequests(bool quitting);

  signals:
    /// A later program asked this one to bring its window to the front.
    void reopenRequested();
    /// A program started with --quit asks this one to quit; the answer goes
    /// back through answerQuitRequests.
    void quitRequested();

  private:
    enum class Probe
    {
        NoOneListens,
        HandedOver,
        NoAnswer,
        Unreachable,
    };

    Probe handOver(QString* error) const;
    void acceptConnection(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);

    QString socketPath_;
    PVLocalListener* server_ = nullptr;
    /// True from a request to quit until its answer.
    bool askingToQuit_ = false;
    /// The connection of the request to quit that waits for the answer.
    QPointer<QLocalSocket> quitCaller_;
};
