#include "platform/X11DisplayLoss.h"

#include "log/DXLog.h"
#include "platform/PVAbruptExitFiles.h"
#include "platform/X11DisplayCheck.h"
#include "platform/X11DisplayWitness.h"
#include "platform/X11QtConnection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

std::atomic<bool> installed{false};
std::atomic<bool> watching{false};
std::atomic<bool> ending{false};
// The line is out: a thread that leaves after another began to end the
// program waits for it.
std::atomic<bool> lineWritten{false};
// How long a worker thread that met the loss first waits for the main
// thread's last step: the main thread may be stuck waiting for that worker
// (for a lock it holds), and the program must end.
constexpr std::chrono::seconds kMainThreadWait{3};
// How long after a sign of the loss on one connection the witness may hear
// it: the X server closes its connections one after the other, and a remote
// relay drops them one after the other.
constexpr int kSettleMs = 250;
// This thread ends the program: it logged the line or takes the last step.
thread_local bool endingOnThisThread = false;
std::thread::id mainThread;
std::string displayName;
// The line made ahead, for a signal handler to write.
std::string lostLineText;
std::function<void()> lastStep;
std::atomic<bool> hasLastStep{false};
xcb_connection_t* qtConnection = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

bool onMainThread()
{
    return std::this_thread::get_id() == mainThread;
}

[[noreturn]] void leave()
{
    const auto deadline = std::chrono::steady_clock::now() + kMainThreadWait;
    while (!lineWritten && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PVAbruptExitFiles::removeAll();
    std::fflush(nullptr);
    _exit(X11DisplayLoss::kExitStatus);
}

[[noreturn]] void leaveAfterTheLastStep()
{
    // The step may meet the loss itself (an X call on another connection):
    // end() then leaves at once rather than take the step again.
    endingOnThisThread = true;
    if (hasLastStep) {
        lastStep();
    }
    leave();
}

// Xlib calls it when a connection breaks; returning would let Xlib call exit().
int onXlibIOError(Display*)
{
    X11DisplayLoss::end();
}

// Ends the program with the line from where the log functions and the
// program's state cannot be trusted (a signal handler, exit()), with only
// what is safe in a signal handler. Only while Qt connects: no file is
// registered to be removed then, the program makes none before.
[[noreturn]] void endFromAHandler()
{
    if (!ending.exchange(true)) {
        DXLogWritePreparedLine(lostLineText);
        _exit(X11DisplayLoss::kExitStatus);
    }
    // Another thread ends the program already: it leaves in a moment.
    const timespec wait = {std::chrono::seconds(kMainThreadWait).count(), 0};
    ::nanosleep(&wait, nullptr);
    _exit(X11DisplayLoss::kExitStatus);
}

// ---- While Qt connects ----

// A message of Qt's held back while Qt connects.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::mutex heldMutex;
// From install() to watchConnections() on X11; guarded by heldMutex.
bool connecting = false;
std::vector<HeldMessage> heldMessages;
bool exitWatched = false;

void forward(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, text);
    }
}

const char* orNull(const QByteArray& bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

// Shown outside heldMutex: the handler before may take locks of its own.
void show(const std::vector<HeldMessage>& messages)
{
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                         orNull(message.category));
        forward(message.type, context, message.text);
    }
}

/// Stops holding messages back; gives back those held. Called with
/// heldMutex held.
std::vector<HeldMessage> stopHolding()
{
    connecting = false;
    return std::exchange(heldMessages, {});
}

// Qt warns and then calls exit() when its connection breaks while it sets
// up, before the witness may have heard the display go: an exit() while Qt
// connects ends with the line when the display went, and shows the held
// messages (Qt's words on why it leaves) when it stays.
void onExitWhileConnecting()
{
    std::unique_lock<std::mutex> lock(heldMutex);
    if (!connecting) {
        return;
    }
    if (X11DisplayWitness::hungUp(kSettleMs)) {
        endFromAHandler();
    }
    const std::vector<HeldMessage> held = stopHolding();
    lock.unlock();
    show(held);
}

// True when the message was held or shown here.
bool holdWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock<std::mutex> lock(heldMutex);
    if (!connecting) {
        return false;
    }
    // Qt gives up (it aborts once this returns) or meets trouble: the
    // display's loss is the likeliest reason, and the witness hears it at
    // most a moment after Qt.
    if (X11DisplayWitness::hungUp(type == QtFatalMsg ? kSettleMs : 0)) {
        lock.unlock();
        X11DisplayLoss::end();
    }
    if (type != QtFatalMsg) {
        // Registered with the first message rather than at the start, so
        // that it runs before the static objects Qt made meanwhile go.
        if (!std::exchange(exitWatched, true)) {
            std::atexit(&onExitWhileConnecting);
        }
        heldMessages.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                                QByteArray(context.category), text});
        return true;
    }
    // Qt gives up with the display still there: its own texts say why.
    const std::vector<HeldMessage> before = stopHolding();
    lock.unlock();
    show(before);
    forward(type, context, text);
    return true;
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction crashActionsBefore[std::size(kCrashSignals)];
bool guardingCrashes = false;

void restoreCrashActions()
{
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        ::sigaction(kCrashSignals[i], &crashActionsBefore[i], nullptr);
    }
}

void onCrashWhileConnecting(int signalNumber)
{
    if (X11DisplayWitness::hungUp(kSettleMs)) {
        endFromAHandler();
    }
    // Not the display's doing: the crash goes on as it would have, the
    // faulting instruction (or abort()) meeting the action from before.
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (kCrashSignals[i] == signalNumber) {
            ::sigaction(signalNumber, &crashActionsBefore[i], nullptr);
        }
    }
}

void guardCrashes()
{
    struct sigaction action = {};
    action.sa_handler = &onCrashWhileConnecting;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        ::sigaction(kCrashSignals[i], &action, &crashActionsBefore[i]);
    }
    guardingCrashes = true;
}

// ---- Once Qt is connected ----

// Qt warns that its connection broke, then calls exit(). That message is
// the last moment to end cleanly: any message on the main thread once the
// connection has failed, or the display has gone, will do, whatever its
// words. The message itself is not shown: the program's line says it.
bool displayLost()
{
    return (qtConnection != nullptr && xcb_connection_has_error(qtConnection) != 0) ||
           X11DisplayWitness::hungUp(0);
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (holdWhileConnecting(type, context, text)) {
        return;
    }
    // Also when a worker thread met the loss first and waits for this
    // thread's last step: Qt calls exit() once this returns.
    if (onMainThread() && !endingOnThisThread && displayLost()) {
        X11DisplayLoss::end();
    }
    // Qt's words about a loss that another thread is ending the program
    // for; Qt's abort after a fatal one waits for that end.
    if (ending) {
        if (type == QtFatalMsg) {
            X11DisplayLoss::end();
        }
        return;
    }
    forward(type, context, text);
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
    lostLineText = DXLogPreparedAlertLine(kLostLine, displayName.c_str());
    const bool x11 = x11IsTheQtPlatform(std::getenv("QT_QPA_PLATFORM"));
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        connecting = x11;
    }
    previousMessageHandler = qInstallMessageHandler(&onQtMessage);
    if (!x11) {
        return;
    }
    // Xlib's exit() over a display that goes while Qt opens its connection.
    XSetIOErrorHandler(&onXlibIOError);
    guardCrashes();
    if (!X11DisplayWitness::open(name)) {
        // The display went since the program looked.
        end();
    }
}

void X11DisplayLoss::watchOnAThreadOfItsOwn()
{
    X11DisplayWitness::watch(&X11DisplayLoss::end);
}

void X11DisplayLoss::watchConnections()
{
    if (watching.exchange(true)) {
        return;
    }
    install();
    qtConnection = X11QtConnection();
    XSetIOErrorHandler(&onXlibIOError);
    if (guardingCrashes) {
        restoreCrashActions();
    }
    if (X11DisplayWitness::hungUp(0)) {
        end();
    }
    std::vector<HeldMessage> shown;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        shown = stopHolding();
    }
    show(shown);
}

void X11DisplayLoss::setLastStep(std::function<void()> step)
{
    lastStep = std::move(step);
    hasLastStep = static_cast<bool>(lastStep);
}

void X11DisplayLoss::endIfGone()
{
    if (X11DisplayWitness::hungUp(kSettleMs)) {
        end();
    }
}

void X11DisplayLoss::end()
{
    if (ending.exchange(true)) {
        if (endingOnThisThread) {
            leave();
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
    lineWritten = true;
    if (onMainThread()) {
        leaveAfterTheLastStep();
    }
    // A worker thread met the loss (the witness's, or the thread that
    // reports the presenter's movements and moves the pointer): the last
    // step is the main thread's, which is asked to take it and leave.
    if (hasLastStep && QCoreApplication::instance() != nullptr) {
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
    leave();
}
