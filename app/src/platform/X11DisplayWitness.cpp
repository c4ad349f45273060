#include "platform/X11DisplayWitness.h"

#include "platform/PVProgramEnd.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

// Kept for the life of the program, never closed.
xcb_connection_t* witness = nullptr;
std::atomic<int> witnessFd{-1};
// The watching thread, and what ends its wait when the program leaves (an
// eventfd written once).
std::thread* watcher = nullptr;
int stopWatching = -1;

constexpr short kHangUp = POLLRDHUP | POLLHUP | POLLERR;

long long monotonicMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace

bool X11DisplayWitness::open(const char* displayName)
{
    if (witness != nullptr) {
        return true;
    }
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    witness = connection;
    witnessFd = xcb_get_file_descriptor(connection);
    return true;
}

bool X11DisplayWitness::hungUp(int waitMs)
{
    const int fd = witnessFd.load();
    if (fd < 0) {
        return false;
    }
    // Only the hang-up is asked for: events the server sends every client
    // (a keyboard mapping change) leave the connection readable, and say
    // nothing of the display.
    const long long deadline = monotonicMs() + waitMs;
    for (;;) {
        pollfd connection = {fd, POLLRDHUP, 0};
        const long long left = deadline - monotonicMs();
        const int ready = ::poll(&connection, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready > 0) {
            return (connection.revents & kHangUp) != 0;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

void X11DisplayWitness::watch(void (*onLoss)())
{
    if (witness == nullptr || watcher != nullptr) {
        return;
    }
    stopWatching = ::eventfd(0, EFD_CLOEXEC);
    watcher = new std::thread([onLoss, stop = stopWatching] {
        pthread_setname_np(pthread_self(), "pv-display");
        for (;;) {
            pollfd waits[] = {{witnessFd.load(), POLLIN | POLLRDHUP, 0}, {stop, POLLIN, 0}};
            if (::poll(waits, stop >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if ((waits[0].revents & POLLNVAL) != 0 || (waits[1].revents & POLLIN) != 0) {
                return;
            }
            if ((waits[0].revents & kHangUp) != 0) {
                break;
            }
            // Read and drop what came (events every client gets); reading
            // the end of the connection breaks it.
            while (xcb_generic_event_t* event = xcb_poll_for_event(witness)) {
                std::free(event);
            }
            if (xcb_connection_has_error(witness) != 0) {
                break;
            }
        }
        onLoss();
    });
    PVProgramEnd::atLeave([] {
        // Without its eventfd the thread cannot be told: the process's end
        // ends it. The thread that heard the loss may be the one that leaves.
        if (stopWatching < 0 || watcher->get_id() == std::this_thread::get_id()) {
            return;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopWatching, &one, sizeof one);
        watcher->join();
    });
}
