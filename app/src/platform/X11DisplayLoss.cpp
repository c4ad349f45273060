#include "platform/X11DisplayLoss.h"

#include "log/DXLog.h"
#include "platform/PVProgramEnd.h"
#include "platform/X11DisplayCheck.h"
#include "platform/X11DisplayWitness.h"
#include "platform/X11QtConnection.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <csignal>
#include <cstdlib>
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

// The line is taken by one thread, and out once that thread wrote it.
std::atomic<bool> lineTaken{false};
std::atomic<bool> lineOut{false};
// How long after a sign of the loss on one connection the witness may hear
// it: the X server closes its connections one after the other, and a remote
// relay drops them one after the other.
constexpr int kSettleMs = 250;
// The display watched, as $DISPLAY names it.
std::string watchedDisplay;
// The line made ahead, for a signal handler to write.
std::string lostLineText;
QtMessageHandler previousMessageHandler = nullptr;

// The line, once, whichever threads meet the loss; a thread that finds it
// being written waits until it is out, so that no leave cuts it short.
void writeTheLine()
{
    if (!lineTaken.exchange(true)) {
        DXLogAlert(X11DisplayLoss::kLostLine, watchedDisplay.c_str());
        lineOut = true;
        return;
    }
    while (!lineOut) {
        std::this_thread::yield();
    }
}

// The display went: the line, and the program's end (at once during the
// start, else served by the main thread's loop).
void lost()
{
    writeTheLine();
    PVProgramEnd::askOrLeave(PVEndCause::DisplayGone);
}

// The display went, and the caller cannot go on (Qt exits or aborts once it
// returns): the road from here.
[[noreturn]] void lostHere()
{
    writeTheLine();
    PVProgramEnd::finishHere(PVEndCause::DisplayGone);
}

// Set while this thread opens a connection, whose exit handler is not set
// yet: after the I/O error handler Xlib would call exit().
thread_local bool opening = false;

// Xlib calls it first when a connection breaks. It says nothing (Xlib's own
// would print); the end is asked for.
int onXlibIOError(Display*)
{
    if (opening) {
        lostHere();
    }
    lost();
    return 0;
}

// Then this, in place of Xlib's exit(): the call that met the loss returns,
// and later calls on the connection fail at once. Xlib locks the connection
// for the thread that met the loss, for an exit() it expects; that lock
// goes, or another thread's next call on the connection would wait for it
// for ever.
void goOnAfterTheLoss(Display* display, void*)
{
    XUnlockDisplay(display);
}

// Ends the program with the line from a signal handler, with only what is
// safe there. Only while Qt connects, when no file is registered to be
// removed yet and no worker thread runs.
[[noreturn]] void endFromACrash()
{
    if (!lineTaken.exchange(true)) {
        DXLogWritePreparedLine(lostLineText);
        _exit(X11DisplayLoss::kExitStatus);
    }
    // Another thread writes the line and leaves in a moment.
    for (;;) {
        ::pause();
    }
}

// Qt's words when its connection broke: its Xlib handler's while it
// connects, its event dispatcher's later.
bool saysTheConnectionBroke(const QString& text)
{
    return text.startsWith(QLatin1String("The X11 connection broke"));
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
        lock.unlock();
        lostHere();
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
    // Qt gives up (it aborts once this returns), or says its Xlib
    // connection broke (Xlib prints its own words and calls exit() once
    // this returns), or meets other trouble: the display's loss is the
    // likeliest reason, and the witness hears it at most a moment after Qt.
    const bool qtLeaves = type == QtFatalMsg || saysTheConnectionBroke(text);
    if (X11DisplayWitness::hungUp(qtLeaves ? kSettleMs : 0)) {
        lock.unlock();
        lostHere();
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
        endFromACrash();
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

bool displayLost()
{
    xcb_connection_t* qt = X11QtConnection();
    return (qt != nullptr && xcb_connection_has_error(qt) != 0) || X11DisplayWitness::hungUp(0);
}

// Qt warns that its connection broke, then calls exit(); it gives up with a
// fatal message, then aborts. Either is the last moment to end by the road.
// Qt's other words about a lost display are not shown: the program's line
// says it.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (holdWhileConnecting(type, context, text)) {
        return;
    }
    if (saysTheConnectionBroke(text) || (type == QtFatalMsg && displayLost())) {
        lostHere();
    }
    if (lineTaken || displayLost()) {
        return;
    }
    forward(type, context, text);
}

void setExitHandler(Display* display)
{
    XSetIOErrorExitHandler(display, &goOnAfterTheLoss, nullptr);
}

} // namespace

void X11DisplayLoss::install()
{
    const char* name = std::getenv("DISPLAY");
    watchedDisplay = name != nullptr ? name : "";
    lostLineText = DXLogPreparedAlertLine(kLostLine, watchedDisplay.c_str());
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
        lost();
    }
}

void X11DisplayLoss::watchOnAThreadOfItsOwn()
{
    X11DisplayWitness::watch(&lost);
}

void X11DisplayLoss::watchConnections()
{
    XSetIOErrorHandler(&onXlibIOError);
    if (Display* qt = X11QtDisplay()) {
        setExitHandler(qt);
    }
    if (guardingCrashes) {
        restoreCrashActions();
    }
    if (X11DisplayWitness::hungUp(0)) {
        lost();
    }
    std::vector<HeldMessage> shown;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        shown = stopHolding();
    }
    show(shown);
}

bool X11DisplayLoss::heard()
{
    return lineTaken;
}

Display* X11DisplayLoss::openDisplay(const char* displayName, bool* gone)
{
    opening = true;
    Display* display = XOpenDisplay(displayName);
    opening = false;
    if (display != nullptr) {
        setExitHandler(display);
    }
    const bool lostNow = display == nullptr && X11DisplayWitness::hungUp(kSettleMs);
    if (gone != nullptr) {
        *gone = lostNow;
    }
    if (lostNow) {
        lost();
    }
    return display;
}
