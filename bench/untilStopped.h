#pragma once

// What the stand-alone measuring programs beside the installed program share
// (the pointer recorder, the wake-up clock, the thread sampler): they run
// until their time is up or SIGINT or SIGTERM arrives, and time their steps
// on the monotonic clock.

#include <atomic>
#include <csignal>
#include <cstdint>

#include <time.h>

namespace vnx::bench {

/// Set once SIGINT or SIGTERM arrived (after stopOnSignals()).
inline std::atomic<bool> stopRequested{false};

inline void requestStop(int)
{
    stopRequested = true;
}

/// SIGINT and SIGTERM set stopRequested instead of ending the program, so
/// that it still writes what it measured.
inline void stopOnSignals()
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
}

inline int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

} // namespace vnx::bench
