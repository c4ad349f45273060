#include "log/PVTimingTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace PVTimingTrace::detail {

std::atomic<bool> tracing{false};

namespace {

struct Mark
{
    int64_t timeNs;
    int64_t a;
    int64_t b;
    PVTimingStep step;
};

// Ten minutes of every step at 125 reports a second; marks beyond are lost.
constexpr size_t kRoom = 1 << 19;

struct Trace
{
    std::string path;
    std::unique_ptr<Mark[]> marks;
    std::atomic<size_t> used{0};
};

// Never destroyed: worker threads may mark while the program ends.
Trace* trace = nullptr;

int64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

const char* nameOf(PVTimingStep step)
{
    switch (step) {
    case PVTimingStep::Read:
        return "read";
    case PVTimingStep::Popped:
        return "popped";
    case PVTimingStep::Reported:
        return "reported";
    case PVTimingStep::Handled:
        return "handled";
    case PVTimingStep::Sent:
        return "sent";
    }
    return "?";
}

} // namespace

void record(PVTimingStep step, int64_t a, int64_t b)
{
    const size_t slot = trace->used.fetch_add(1, std::memory_order_relaxed);
    if (slot < kRoom) {
        trace->marks[slot] = Mark{nowNs(), a, b, step};
    }
}

} // namespace PVTimingTrace::detail

namespace PVTimingTrace {

void startFromEnvironment()
{
    using namespace detail;
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == '\0' || trace != nullptr) {
        return;
    }
    trace = new Trace{path, std::make_unique<Mark[]>(kRoom), {}};
    tracing.store(true, std::memory_order_relaxed);
}

void finish()
{
    using namespace detail;
    if (trace == nullptr || !tracing.exchange(false, std::memory_order_relaxed)) {
        return;
    }
    std::FILE* out = std::fopen(trace->path.c_str(), "w");
    if (out == nullptr) {
        return;
    }
    // Marks still being written by a worker thread are read as they stand:
    // the trace is a debugging aid, not a record to rely on.
    const size_t count = std::min(trace->used.load(std::memory_order_relaxed), kRoom);
    for (size_t i = 0; i < count; ++i) {
        const Mark& m = trace->marks[i];
        std::fprintf(out, "%s %lld %lld %lld\n", nameOf(m.step), static_cast<long long>(m.timeNs),
                     static_cast<long long>(m.a), static_cast<long long>(m.b));
    }
    std::fclose(out);
}

} // namespace PVTimingTrace
