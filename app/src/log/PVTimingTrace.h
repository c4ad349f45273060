#pragma once

// A debug trace of the road from a presenter report to the pointer: when the
// environment variable PELVARO_TIMING_TRACE names a file, each step marks
// its monotonic time (and two values) as it handles a report, and the marks
// are written to the file when the program ends. Off by default; a mark then
// costs one relaxed load.
//
// Lines: "<step> <monotonic ns> <a> <b>", in the order the marks were made.
//   read      the reader took a report from the receiver (a: report kind,
//             b: its button or status code)
//   popped    the motion thread took its packet (a: packet kind)
//   reported  the motion thread reported a movement (a, b: dx, dy)
//   handled   the main thread took the event (a, b: dx, dy)
//   sent      the pointer move went to the X server (a, b: root pixel)

#include <atomic>
#include <cstdint>

enum class PVTimingStep : uint8_t
{
    Read,
    Popped,
    Reported,
    Handled,
    Sent,
};

namespace PVTimingTrace {

/// The environment variable that names the trace file.
constexpr const char* kVariable = "PELVARO_TIMING_TRACE";

/// Starts tracing when the variable names a file. Main thread, before the
/// worker threads start.
void startFromEnvironment();
/// Writes the marks made so far to the file and stops tracing.
void finish();

namespace detail {
extern std::atomic<bool> tracing;
void record(PVTimingStep step, int64_t a, int64_t b);
} // namespace detail

inline void mark(PVTimingStep step, int64_t a = 0, int64_t b = 0)
{
    if (detail::tracing.load(std::memory_order_relaxed)) {
        detail::record(step, a, b);
    }
}

} // namespace PVTimingTrace
