#include "application/PVSingleInstance.h"

#include "platform/PVAbruptExitFiles.h"
#include "platform/PVLocalListener.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

void setError(QString* error, const QString& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// Longest request line read from a connection; anything longer is not ours.
constexpr qint64 kLongestRequest = 64;

// Name of the timer that lets go of a connection whose request never comes.
constexpr const char* kIdleTimerName = "idle";

/// Ends `socket` unless it stops the timer returned within `ms`.
QTimer* abortAfter(QLocalSocket* socket, int ms)
{
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
    timer->start(ms);
    return timer;
}

/// Reads one line of at most kLongestRequest bytes, and nothing of what
/// follows it; a negative wait waits as long as the connection lasts. What
/// came short of a line when the time ran out or the connection ended.
QByteArray readLine(QLocalSocket& socket, int waitMs)
{
    const QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    while (!socket.canReadLine() && socket.bytesAvailable() < kLongestRequest && !deadline.hasExpired()) {
        if (socket.bytesToWrite() > 0) {
            socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            continue;
        }
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    return socket.canReadLine() ? socket.readLine(kLongestRequest) : socket.read(kLongestRequest);
}

enum class Reach
{
    Connected,
    NoOneListens,
    Unreachable,
};

/// Connects `socket` to the program running at `path`, if one listens.
Reach connectToRunning(QLocalSocket& socket, const QString& path, QString* error)
{
    socket.connectToServer(path);
    if (socket.waitForConnected(PVSingleInstance::kHandOverTimeoutMs)) {
        return Reach::Connected;
    }
    const QLocalSocket::LocalSocketError failure = socket.error();
    if (failure == QLocalSocket::ServerNotFoundError || failure == QLocalSocket::ConnectionRefusedError) {
        return Reach::NoOneListens;
    }
    setError(error, QStringLiteral("cannot reach %1: %2").arg(path, socket.errorString()));
    return Reach::Unreachable;
}

/// A lock file taken and held to the end of the scope, which a leave without
/// destructors (a lost display) removes as well, as long as it is still the
/// file this program made. It is registered before it is taken: Qt writes the
/// lock out to the disk before it returns, and a leave in that moment must
/// not leave it behind.
class HeldLock
{
  public:
    explicit HeldLock(QLockFile& lock) : lock_(lock), path_(QFile::encodeName(lock.fileName()).toStdString())
    {
        registered_ = PVAbruptExitFiles::addLock(path_);
    }
    ~HeldLock()
    {
        // Forgotten only once removed: a leave in between finds the file gone
        // or another program's, and leaves it.
        if (taken_) {
            lock_.unlock();
        }
        if (registered_) {
            PVAbruptExitFiles::remove(path_);
        }
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool take(int timeoutMs)
    {
        taken_ = lock_.tryLock(timeoutMs);
        struct stat made = {};
        if (taken_ && registered_ && ::lstat(path_.c_str(), &made) == 0) {
            PVAbruptExitFiles::identify(path_, made.st_dev, made.st_ino);
        }
        return taken_;
    }

  private:
    QLockFile& lock_;
    std::string path_;
    bool registered_ = false;
    bool taken_ = false;
};

} // namespace

QString PVSingleInstance::defaultSocketPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/pelvaro.socket");
}

PVSingleInstance::PVSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
}

PVSingleInstance::~PVSingleInstance()
{
    // Closing the listener removes its socket file.
    if (server_ != nullptr) {
        server_->close();
    }
}

bool PVSingleInstance::isListening() const
{
    return server_ != nullptr && server_->isListening();
}

PVSingleInstance::Role PVSingleInstance::start(QString* error)
{
    if (socketPath_.isEmpty()) {
        setError(error, QStringLiteral("no runtime folder for the instance socket"));
        return Role::Primary;
    }
    QDir().mkpath(QFileInfo(socketPath_).absolutePath());
    // The lock is held from the look for a running program until this one
    // listens, and only for that: a program killed while holding it leaves a
    // lock that the next one finds stale by its process id.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    HeldLock held(lock);
    if (!held.take(kHandOverTimeoutMs * 2)) {
        setError(error, QStringLiteral("another program holds %1").arg(lock.fileName()));
        return Role::Failed;
    }

    switch (handOver(error)) {
    case Probe::HandedOver:
        return Role::HandedOver;
    case Probe::NoAnswer:
        return Role::Failed;
    case Probe::Unreachable:
        // Something is at the socket that this program cannot talk to: it is
        // left alone, and this program runs without the guard.
        return Role::Primary;
    case Probe::NoOneListens:
        break;
    }

    // No one answers at the socket: whatever file is there was left by a
    // program that is gone.
    QFile::remove(socketPath_);
    server_ = new PVLocalListener(this);
    QString why;
    if (!server_->listen(socketPath_, &why)) {
        setError(error, QStringLiteral("cannot listen at %1: %2").arg(socketPath_, why));
        delete server_;
        server_ = nullptr;
        return Role::Primary;
    }
    connect(server_, &PVLocalListener::newConnection, this, &PVSingleInstance::acceptConnection);
    return Role::Primary;
}

PVSingleInstance::Probe PVSingleInstance::handOver(QString* error) const
{
    QLocalSocket socket;
    switch (connectToRunning(socket, socketPath_, error)) {
    case Reach::NoOneListens:
        return Probe::NoOneListens;
    case Reach::Unreachable:
        return Probe::Unreachable;
    case Reach::Connected:
        break;
    }
    socket.write(kReopenRequest);
    const QByteArray answer = readLine(socket, kHandOverTimeoutMs);
    if (answer == kReopenAnswer) {
        return Probe::HandedOver;
    }
    setError(error, answer.isEmpty() ? QStringLiteral("the running program did not answer")
                                     : QStringLiteral("the running program answered something else"));
    return Probe::NoAnswer;
}

void PVSingleInstance::acceptConnection(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // A caller that says nothing at once, or never finishes its request, is
    // let go.
    QTimer* silent = abortAfter(socket, kFirstByteTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, silent, &QTimer::stop);
    abortAfter(socket, kHandOverTimeoutMs)->setObjectName(QLatin1String(kIdleTimerName));
    // A request already there is answered now, before the next connection
    // is taken: a flood of requests then holds no more than one connection
    // at a time.
    socket->waitForReadyRead(0);
}

void PVSingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLongestRequest) {
            socket->abort();
        }
        return;
    }
    const QByteArray request = socket->readLine(kLongestRequest);
    // Its request came: it no longer gives its place to a newer caller.
    server_->keepSlot(socket);
    if (request == kQuitRequest) {
        if (askingToQuit_) {
            // One question at a time, and one caller held for it.
            socket->write(kQuitAlreadyAsking);
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
        // The user may take a while to answer: the caller waits with the
        // connection open.
        if (auto* idle = socket->findChild<QTimer*>(QLatin1String(kIdleTimerName))) {
            idle->stop();
        }
        socket->write(kQuitAsking);
        socket->flush();
        askingToQuit_ = true;
        quitCaller_ = socket;
        emit quitRequested();
        return;
    }
    if (request != kReopenRequest) {
        socket->abort();
        return;
    }
    socket->write(kReopenAnswer);
    socket->flush();
    socket->disconnectFromServer();
    emit reopenRequested();
}

void PVSingleInstance::answerQuitRequests(bool quitting)
{
    askingToQuit_ = false;
    const QPointer<QLocalSocket> socket = std::exchange(quitCaller_, nullptr);
    if (socket == nullptr) {
        return;
    }
    socket->write(quitting ? kQuitAnswerYes : kQuitAnswerNo);
    socket->flush();
    if (!quitting) {
        socket->disconnectFromServer();
    }
}

PVSingleInstance::QuitOutcome PVSingleInstance::requestQuit(const QString& socketPath, QString* error)
{
    QLocalSocket socket;
    switch (connectToRunning(socket, socketPath, error)) {
    case Reach::NoOneListens:
        return QuitOutcome::NoneRuns;
    case Reach::Unreachable:
        return QuitOutcome::NoAnswer;
    case Reach::Connected:
        break;
    }
    socket.write(kQuitRequest);
    const QByteArray acknowledgement = readLine(socket, kHandOverTimeoutMs);
    if (acknowledgement == kQuitAlreadyAsking) {
        return QuitOutcome::AlreadyAsking;
    }
    if (acknowledgement != kQuitAsking) {
        setError(error, QStringLiteral("the running program did not take the request"));
        return QuitOutcome::NoAnswer;
    }
    const QByteArray answer = readLine(socket, -1);
    if (answer == kQuitAnswerNo) {
        return QuitOutcome::Stayed;
    }
    if (answer != kQuitAnswerYes) {
        setError(error, QStringLiteral("the running program gave no answer"));
        return QuitOutcome::NoAnswer;
    }
    // Closing its windows may take the program a moment; then the
    // connection ends with it.
    if (socket.state() != QLocalSocket::UnconnectedState &&
        !socket.waitForDisconnected(kHandOverTimeoutMs * 6)) {
        setError(error, QStringLiteral("the running program said it would quit but still runs"));
        return QuitOutcome::NoAnswer;
    }
    return QuitOutcome::Quit;
}
