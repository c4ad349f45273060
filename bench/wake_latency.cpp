// How late a sleeping thread wakes on this machine, beside the program: a
// thread sleeps to deadlines 8 ms apart (the presenter's report period) until
// the time is up or SIGINT or SIGTERM arrives, and counts the wake-ups that
// come later than 3 ms (what a move a 60 Hz frame after the last may be late
// before the gap passes 20 ms) and later than 15 ms. Every thread on the
// presenter's road to the pointer sleeps like this between reports, so the
// pointer cannot move more evenly than this thread wakes; a late wake-up
// moves its deadline along, so one stall counts once.
//
//   wake_latency [--seconds N]
//
// Prints "name: value" lines: wake_late_over_3ms_per_min,
// wake_late_over_15ms_per_min, wake_latest_ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "untilStopped.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPeriod = std::chrono::milliseconds(8);

} // namespace

int main(int argc, char** argv)
{
    double seconds = -1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    vnx::bench::stopOnSignals();

    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        seconds >= 0 ? start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                     : Clock::time_point::max();
    long over3 = 0;
    long over15 = 0;
    double latestMs = 0.0;
    Clock::time_point deadline = start;
    while (!vnx::bench::stopRequested) {
        deadline += kPeriod;
        if (deadline > end) {
            break;
        }
        std::this_thread::sleep_until(deadline);
        const Clock::time_point woke = Clock::now();
        const double lateMs = std::chrono::duration<double, std::milli>(woke - deadline).count();
        over3 += lateMs > 3.0 ? 1 : 0;
        over15 += lateMs > 15.0 ? 1 : 0;
        latestMs = std::max(latestMs, lateMs);
        if (woke - deadline > kPeriod) {
            deadline = woke;
        }
    }
    const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
    std::printf("wake_late_over_3ms_per_min: %.2f\n", minutes > 0 ? over3 / minutes : 0.0);
    std::printf("wake_late_over_15ms_per_min: %.2f\n", minutes > 0 ? over15 / minutes : 0.0);
    std::printf("wake_latest_ms: %.1f\n", latestMs);
    return 0;
}
