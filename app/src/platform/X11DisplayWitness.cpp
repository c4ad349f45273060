#include "platform/X11DisplayWitness.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <thread>

#include <xcb/xcb.h>

namespace {

// Kept for the life of the program, never closed.
xcb_connection_t* witness = nullptr;
std::atomic<int> witnessFd{-1};
std::atomic<bool> watching{false};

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
    if (witness == nullptr || watching.exchange(true)) {
        return;
    }
    std::thread([onLoss] {
        for (;;) {
            pollfd connection = {witnessFd.load(), POLLIN | POLLRDHUP, 0};
            if (::poll(&connection, 1, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if ((connection.revents & POLLNVAL) != 0) {
                return;
            }
            if ((connection.revents & kHangUp) != 0) {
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
    }).detach();
}
