#include "platform/PVProgramEnd.h"

#include "platform/PVAbruptExitFiles.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// The asks, one byte each (the cause), from signal handlers and threads to
// the main thread's loop.
int askPipe[2] = {-1, -1};

// Where the program is on its road: its loop not run yet, running, or the
// process leaving. Only one thread takes the leave.
enum Phase : int
{
    Starting,
    Looping,
    Leaving,
};
std::atomic<int> phase{Starting};
thread_local bool onlyAsks = false;

// The one that listens, for finishHere(); main thread only.
PVProgramEnd* listening = nullptr;

struct LeaveSteps
{
    std::mutex mutex;
    std::vector<std::function<void()>> steps;
};

// Never destroyed: any thread may leave.
LeaveSteps& leaveSteps()
{
    static auto* const instance = new LeaveSteps;
    return *instance;
}

void onSignal(int)
{
    PVProgramEnd::request(PVEndCause::Signal);
}

// The signals that end a session's programs: Ctrl+C (SIGINT), a logout or
// `kill` (SIGTERM), and the terminal that started the program closing
// (SIGHUP). SIGQUIT keeps its default, an end with a core image: it is the
// key a developer presses to see where a program hangs, not a way to quit.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A program started with SIGHUP ignored (`nohup`) was asked to outlive its
// terminal, and does.
bool keepsIgnoring(int signal)
{
    struct sigaction current = {};
    return signal == SIGHUP && sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Whether the program's handler, not one it inherited, is set for `signal`.
bool handledHere(int signal)
{
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == onSignal;
}

// Another thread ends the process in a moment.
[[noreturn]] void waitForTheLeave()
{
    for (;;) {
        ::pause();
    }
}

[[noreturn]] void takeTheLeave(int status)
{
    std::vector<std::function<void()>> steps;
    {
        LeaveSteps& s = leaveSteps();
        const std::lock_guard<std::mutex> lock(s.mutex);
        steps = s.steps;
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        (*step)();
    }
    PVAbruptExitFiles::removeAll();
    std::fflush(nullptr);
    _exit(status);
}

bool onMainThread()
{
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

int PVProgramEnd::statusOf(PVEndCause cause)
{
    switch (cause) {
    case PVEndCause::Quit:
    case PVEndCause::Signal:
        return 0;
    case PVEndCause::DisplayGone:
        return 1;
    }
    return 1;
}

bool PVProgramEnd::installSignalHandlers()
{
    if (askPipe[0] < 0 && ::pipe2(askPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals) {
        if (!handledHere(signal) && !keepsIgnoring(signal) && sigaction(signal, &action, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

void PVProgramEnd::request(PVEndCause cause)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(cause);
    [[maybe_unused]] const ssize_t written = ::write(askPipe[1], &byte, 1);
    errno = savedErrno;
}

bool PVProgramEnd::listen()
{
    if (!installSignalHandlers()) {
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(askPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PVProgramEnd::readAsks);
    listening = this;
    return true;
}

PVProgramEnd::~PVProgramEnd()
{
    if (listening == this) {
        listening = nullptr;
    }
    if (notifier_) {
        // No one listens any more: a signal ends the process as it would
        // without the program's handlers.
        for (const int signal : kEndingSignals) {
            if (handledHere(signal)) {
                std::signal(signal, SIG_DFL);
            }
        }
    }
}

void PVProgramEnd::readAsks()
{
    unsigned char byte = 0;
    while (::read(askPipe[0], &byte, 1) == 1) {
        if (byte >= static_cast<unsigned char>(PVEndCause::Quit) &&
            byte <= static_cast<unsigned char>(PVEndCause::DisplayGone)) {
            serve(static_cast<PVEndCause>(byte));
        }
    }
}

void PVProgramEnd::serve(PVEndCause cause)
{
    if (std::exchange(served_, true)) {
        return;
    }
    emit ending(cause);
    // exit, not quit: quit first asks every window to close and gives up
    // when one refuses, as an alert does; exit ends every running event
    // loop, the nested one of an alert or dialog included.
    QCoreApplication::exit(statusOf(cause));
}

void PVProgramEnd::atLeave(std::function<void()> step)
{
    LeaveSteps& s = leaveSteps();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.steps.push_back(std::move(step));
}

void PVProgramEnd::run()
{
    int expected = Starting;
    if (!phase.compare_exchange_strong(expected, Looping)) {
        waitForTheLeave();
    }
    leave(QCoreApplication::exec());
}

void PVProgramEnd::leave(int status)
{
    if (phase.exchange(Leaving) == Leaving) {
        waitForTheLeave();
    }
    takeTheLeave(status);
}

void PVProgramEnd::askOrLeave(PVEndCause cause)
{
    int now = onlyAsks ? phase.load() : Starting;
    if (!onlyAsks && phase.compare_exchange_strong(now, Leaving)) {
        takeTheLeave(statusOf(cause));
    }
    if (now != Leaving) {
        request(cause);
    }
}

void PVProgramEnd::onlyAskFromThisThread()
{
    onlyAsks = true;
}

void PVProgramEnd::finishHere(PVEndCause cause)
{
    if (onMainThread() && listening != nullptr) {
        listening->serve(cause);
    }
    leave(statusOf(cause));
}
