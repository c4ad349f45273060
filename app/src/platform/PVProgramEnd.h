#pragma once

// The program's one road out. Whatever ends it asks here, and it then leaves
// the same way:
//
// 1. The ask: the user's quit, SIGINT, SIGTERM or SIGHUP (Ctrl+C, a logout,
//    the terminal that started the program closed), the X display gone
//    (X11DisplayLoss). request() takes the asks of signal handlers and of
//    threads other than the main one.
// 2. On the main thread, in its event loop (serve()): ending(cause) is
//    emitted, on which the windows close and store what they hold (with the
//    display gone they are only told closed, without a call to it); then
//    every event loop ends, with the cause's exit status.
// 3. leave(), once the loop has ended: the steps added by atLeave() run,
//    newest first (the worker threads stopped and joined, the timing trace
//    written, the display's watch stopped), the files that must not outlive
//    the program are removed (PVAbruptExitFiles), the output is flushed, and
//    the process ends with _exit(): no static destructor or library exit
//    handler runs after the program's last step, while windows and X
//    connections still refer to what they would free.
//
// Where the main thread cannot come back to its loop, the road is taken from
// where it is: Qt, finding its X connection broken, warns and then calls
// exit() (finishHere(): steps 2 and 3 there); and a display lost while the
// program starts, before its loop runs, does not wait for the loop: the
// thread that heard the loss takes step 3 at once (askOrLeave(); nothing
// waits to be stored before the loop runs).

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

enum class PVEndCause : unsigned char
{
    /// The user's quit, from the status menu or a later program's --quit.
    Quit = 1,
    /// SIGINT, SIGTERM or SIGHUP.
    Signal,
    /// The X display went away.
    DisplayGone,
};

class PVProgramEnd : public QObject
{
    Q_OBJECT

  public:
    /// The exit status of an end for `cause`: 0, and 1 for a lost display.
    static int statusOf(PVEndCause cause);

    /// Installs the handlers of SIGINT, SIGTERM and SIGHUP (unless SIGHUP is
    /// ignored, as `nohup` starts a program), which ask for the end; false
    /// when the pipe or a handler cannot be set. First thing in main:
    /// an ask that comes before the loop listens waits in the pipe, and ends
    /// the loop once it runs.
    static bool installSignalHandlers();

    /// Asks for the end, which the main thread's loop serves once a
    /// PVProgramEnd listens there. Any thread; async-signal-safe.
    static void request(PVEndCause cause);

    /// Installs the signal handlers if needed and listens for the asks from
    /// the event loop of the current thread, the main one.
    bool listen();
    ~PVProgramEnd() override;

    /// Step 2 for `cause`, on the main thread: ending(cause), then every
    /// event loop of the thread ends with the cause's status (a modal
    /// dialog's too). Only the first ask this object serves counts.
    void serve(PVEndCause cause);

    /// Adds a step to the leave. The steps run newest first, on the thread
    /// that leaves: the main thread, or during the start any thread that
    /// heard the display go; a step must not wait for that thread.
    static void atLeave(std::function<void()> step);

    /// Runs the main thread's event loop, then leaves with its status.
    [[noreturn]] static void run();

    /// Step 3: the steps, the files, the output, _exit(status). Once: a
    /// second caller, on any thread, waits for the first to end the process.
    [[noreturn]] static void leave(int status);

    /// Asks for the end as request() does; but while the main thread's loop
    /// does not run yet (the start), takes step 3 from the calling thread at
    /// once instead, with the status of `cause`, unless the thread only asks.
    /// Nothing once the program leaves. Any thread, not a signal handler.
    static void askOrLeave(PVEndCause cause);

    /// The calling thread only asks, never takes the leave: a worker thread
    /// may hold a lock that another thread needs on the way out, or be one
    /// that the leave waits for.
    static void onlyAskFromThisThread();

    /// Steps 2 and 3 from here, on the main thread, for a place that cannot
    /// return to the loop; step 2 is skipped when it was taken already.
    [[noreturn]] static void finishHere(PVEndCause cause);

  signals:
    /// Emitted on the main thread as the program ends for `cause`, before
    /// its event loops end.
    void ending(PVEndCause cause);

  private:
    void readAsks();

    std::unique_ptr<QSocketNotifier> notifier_;
    bool served_ = false;
};
