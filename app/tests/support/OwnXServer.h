#pragma once

// An X server (Xvfb) of a test's own, apart from the display the test runs
// on, so that the test can end it under a program while the test itself
// stays connected to nothing that goes. Its windows are read through xcb,
// which reports a lost connection instead of ending the process as Xlib
// does.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class OwnXServer
{
  public:
    /// Whether the server starts over when its last client leaves (as an X
    /// server does unless told -noreset), refusing connections meanwhile.
    enum class Reset { Never, WhenTheLastClientLeaves };

    /// Starts the server and waits until it takes connections; name() is
    /// empty when it could not start.
    explicit OwnXServer(Reset reset = Reset::Never);
    /// Ends the server if it still runs.
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    /// The display name, ":<number>".
    const QString& name() const { return name_; }
    pid_t pid() const { return pid_; }

    /// Sends `signal` to the server and waits until it has gone.
    void end(int signal);

    /// Whether a top-level window that `pid` put on the server is shown.
    bool showsWindowOf(qint64 pid) const;

  private:
    /// Starts Xvfb at display `number`; name() stays empty when it fails.
    void start(const QByteArray& server, int number, Reset reset);

    pid_t pid_ = -1;
    QString name_;
};
