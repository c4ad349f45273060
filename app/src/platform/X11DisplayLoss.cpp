#include "platform/X11DisplayLoss.h"

#include "log/DXLog.h"
#include "platform/X11DisplayCheck.h"
#include "platform/X11QtConnection.h"

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

std::atomic<bool> installed{false};
std::atomic<bool> watching{false};
std::atomic<bool> ending{false};
// How long a worker thread that met the loss first waits for the main
// thread's last step: the main thread may be stuck waiting for that worker
// (for a lock it holds), and the program must end.
constexpr std::chrono::seconds kMainThreadWait{3};
// This thread ends the program: it logged the line or takes the last step.
thread_local bool endingOnThisThread = false;
std::thread::id mainThread;
std::string displayName;
std::function<void()> lastStep;
xcb_connection_t* qtConnection = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

bool onMainThread()
{
    return std::this_thread::get_id() == mainThread;
}

[[noreturn]] void leaveAfterTheLastStep()
{
    // The step may meet the loss itself (an X call on another connection):
    // end() then leaves at once rather than take the step again.
    endingOnThisThread = true;
    if (lastStep) {
        lastStep();
    }
    std::fflush(nullptr);
    _exit(X11DisplayLoss::kExitStatus);
}

// Xlib calls it when a connection breaks; returning would let Xlib call exit().
int onXlibIOError(Display*)
{
    X11DisplayLoss::end();
}

// Qt warns that its connection broke, then calls exit(); a display that goes
// while Qt connects makes it abort with a fatal message. Either message is
// the last moment to end cleanly: any message on the main thread once the
// connection has failed will do, whatever its words, and a fatal one before
// Qt has a connection when the display cannot be reached.
bool displayLost(QtMsgType type)
{
    if (qtConnection != nullptr) {
        return xcb_connection_has_error(qtConnection) != 0;
    }
    return type == QtFatalMsg && !x11DisplayProblem().empty();
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, text);
    }
    // Also when a worker thread met the loss first and waits for this
    // thread's last step: Qt calls exit() once this returns.
    if (onMainThread() && !endingOnThisThread && displayLost(type)) {
        X11DisplayLoss::end();
    }
}

} // namespace

void X11DisplayLoss::install()
{
    if (installed.exchange(true)) {
        return;
    }
    mainThread = std::this_thread::get_id();
    const char* name = std::getenv("DISPLAY");
    displayName = name != nullptr ? name : "";
    previousMessageHandler = qInstallMessageHandler(&onQtMessage);
}

void X11DisplayLoss::watchConnections()
{
    if (watching.exchange(true)) {
        return;
    }
    install();
    qtConnection = X11QtConnection();
    XSetIOErrorHandler(&onXlibIOError);
}

void X11DisplayLoss::setLastStep(std::function<void()> step)
{
    lastStep = std::move(step);
}

void X11DisplayLoss::end()
{
    if (ending.exchange(true)) {
        if (endingOnThisThread) {
            std::fflush(nullptr);
            _exit(kExitStatus);
        }
        if (onMainThread()) {
            // A worker thread met the loss first: it waits for this
            // thread's step (or has left already).
            leaveAfterTheLastStep();
        }
        // Another thread is ending the program: it leaves soon, this one
        // waits for it instead of cutting its last step short.
        for (;;) {
            ::pause();
        }
    }
    endingOnThisThread = true;
    DXLogAlert(kLostLine, displayName.c_str());
    if (onMainThread()) {
        leaveAfterTheLastStep();
    }
    // A worker thread met the loss (the thread that reports the presenter's
    // movements moves the pointer): the last step is the main thread's, which
    // is asked to take it and leave.
    if (lastStep && QCoreApplication::instance() != nullptr) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                // Not from inside the step (an event loop it runs).
                if (!endingOnThisThread) {
                    leaveAfterTheLastStep();
                }
            },
            Qt::QueuedConnection);
        std::this_thread::sleep_for(kMainThreadWait);
    }
    std::fflush(nullptr);
    _exit(kExitStatus);
}
