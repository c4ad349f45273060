// How evenly the pointer moves, as the X server saw it: records, through the
// RECORD extension, every pointer motion and left-button press and release
// the server carries out (a warp and an XTest motion alike, of any client),
// with the server's own time stamps, until the time is up or SIGINT or
// SIGTERM arrives. Then prints the gaps between moves inside stretches of
// motion.
//
// Two events at one place at most 2 ms apart are one move (a warp and an
// XTEST motion to one point). A stretch of motion ends at a button press or
// release and at a pause of more than a second (the presenter holding still, or moving an overlay
// instead of the pointer). The first interval of a stretch is left out: after
// every button event the presenter runtime drops the next six reports on
// purpose (its noise filter re-arms), which shows as one gap of about 50 ms.
//
//   pelvaro_pointer_record [--seconds N] [--events FILE]
//
//   --seconds N    stop after N seconds (default: at SIGINT or SIGTERM only)
//   --events FILE  also write every recorded event as a line
//                  "<server ms> <motion|press|release> <x> <y>"
//
// The display is $DISPLAY. Prints "name: value" lines: pointer_moves (moves
// recorded), pointer_motion_seconds (time inside stretches of
// motion), pointer_gaps_over_20ms_per_min (intervals over 20 ms inside
// stretches, per minute of motion), pointer_longest_gap_ms (the longest such
// interval). It prints "ready" on standard error once it records.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include "untilStopped.h"

namespace {

/// A gap longer than a 60 Hz frame and the server clock's millisecond steps.
constexpr uint32_t kGapOverMs = 20;
/// Longer than this without a move is the presenter not moving the pointer.
constexpr uint32_t kPauseMs = 1000;
/// The warp and the XTEST motion of one move reach the server this close.
constexpr uint32_t kSameMoveMs = 2;

enum class Kind : uint8_t
{
    Motion,
    Press,
    Release,
};

struct Event
{
    uint32_t serverMs;
    Kind kind;
    int16_t x;
    int16_t y;
};

// Keeps each pointer motion and left-button press and release in the
// vector of events behind `closure`.
void intercept(XPointer closure, XRecordInterceptData* data)
{
    auto* events = reinterpret_cast<std::vector<Event>*>(closure);
    if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
        const auto* event = reinterpret_cast<const xEvent*>(data->data);
        const uint8_t type = event->u.u.type & 0x7F;
        const bool leftButton = (type == ButtonPress || type == ButtonRelease) && event->u.u.detail == Button1;
        if (type == MotionNotify || leftButton) {
            const Kind kind = type == MotionNotify ? Kind::Motion : type == ButtonPress ? Kind::Press : Kind::Release;
            events->push_back({event->u.keyButtonPointer.time, kind, event->u.keyButtonPointer.rootX,
                               event->u.keyButtonPointer.rootY});
        }
    }
    XRecordFreeData(data);
}

int64_t monotonicMs()
{
    return vnx::bench::monotonicNs() / 1'000'000;
}

const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Motion:
        return "motion";
    case Kind::Press:
        return "press";
    case Kind::Release:
        return "release";
    }
    return "?";
}

struct Figures
{
    size_t moves = 0;
    uint64_t motionMs = 0;
    size_t gapsOver = 0;
    uint32_t longestGapMs = 0;
};

// The server's millisecond clock wraps at 32 bits: differences are taken
// modulo 2^32.
Figures figuresOf(const std::vector<Event>& events)
{
    Figures figures;
    bool inStretch = false;
    bool firstInterval = true;
    uint32_t lastMoveMs = 0;
    const Event* lastMotion = nullptr;
    for (const Event& event : events) {
        if (event.kind != Kind::Motion) {
            inStretch = false;
            continue;
        }
        // A program that moves the pointer by a warp and an XTEST motion to
        // one point makes two events of one move.
        const bool repeat = lastMotion != nullptr && event.serverMs - lastMotion->serverMs <= kSameMoveMs &&
                            lastMotion->x == event.x && lastMotion->y == event.y;
        lastMotion = &event;
        if (repeat) {
            continue;
        }
        ++figures.moves;
        if (inStretch) {
            const uint32_t interval = event.serverMs - lastMoveMs;
            if (interval > kPauseMs) {
                firstInterval = true;
            } else if (firstInterval) {
                firstInterval = false;
            } else {
                figures.motionMs += interval;
                figures.gapsOver += interval > kGapOverMs ? 1 : 0;
                figures.longestGapMs = std::max(figures.longestGapMs, interval);
            }
        } else {
            inStretch = true;
            firstInterval = true;
        }
        lastMoveMs = event.serverMs;
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = -1.0;
    const char* eventsPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--events") == 0 && i + 1 < argc) {
            eventsPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--events FILE]\n", argv[0]);
            return 2;
        }
    }
    vnx::bench::stopOnSignals();

    // RECORD wants two connections: one sets the context up, the other
    // carries the recorded data.
    Display* control = XOpenDisplay(nullptr);
    Display* data = XOpenDisplay(nullptr);
    if (control == nullptr || data == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        std::fprintf(stderr, "the X server has no RECORD extension\n");
        return 1;
    }
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = ButtonPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (context == 0) {
        std::fprintf(stderr, "cannot create a RECORD context\n");
        return 1;
    }
    XSync(control, False);

    std::vector<Event> events;
    events.reserve(1 << 16);
    if (!XRecordEnableContextAsync(data, context, intercept, reinterpret_cast<XPointer>(&events))) {
        std::fprintf(stderr, "cannot enable the RECORD context\n");
        return 1;
    }
    std::fprintf(stderr, "ready\n");
    const int64_t endMs = seconds >= 0 ? monotonicMs() + static_cast<int64_t>(seconds * 1000.0) : INT64_MAX;
    pollfd descriptor{ConnectionNumber(data), POLLIN, 0};
    while (!vnx::bench::stopRequested) {
        const int64_t leftMs = endMs - monotonicMs();
        if (leftMs <= 0) {
            break;
        }
        const int ready = poll(&descriptor, 1, static_cast<int>(std::min<int64_t>(leftMs, 200)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        XRecordProcessReplies(data);
    }
    XRecordDisableContext(control, context);
    XSync(control, False);
    XRecordProcessReplies(data);
    XRecordFreeContext(control, context);
    XCloseDisplay(data);
    XCloseDisplay(control);

    if (eventsPath != nullptr) {
        if (std::FILE* out = std::fopen(eventsPath, "w")) {
            for (const Event& event : events) {
                std::fprintf(out, "%u %s %d %d\n", event.serverMs, nameOf(event.kind), event.x, event.y);
            }
            std::fclose(out);
        }
    }
    const Figures figures = figuresOf(events);
    const double minutes = static_cast<double>(figures.motionMs) / 60'000.0;
    std::printf("pointer_moves: %zu\n", figures.moves);
    std::printf("pointer_motion_seconds: %.2f\n", static_cast<double>(figures.motionMs) / 1000.0);
    std::printf("pointer_gaps_over_20ms_per_min: %.2f\n",
                minutes > 0 ? static_cast<double>(figures.gapsOver) / minutes : 0.0);
    std::printf("pointer_longest_gap_ms: %u.0\n", figures.longestGapMs);
    return 0;
}
