// The activity tracker's step count as walks start and stop, on the activity
// tests' body-motion generator (printed tables, never pass/fail):
//   - 60 s of a walk or run from standing, from the tracker's start or
//     after 5 s still, at every frame length (1, 1.5, 2 s), gait window
//     (1-4 and 10 frames) and input rate (25 Hz-5 kHz): the steps reported
//     of those taken, and the first report against the steps taken by then;
//   - a walk with one stop of 4, 8, 12 or 16 s, and a walk with six stops
//     of 2-6 s at a shelf: the steps of those taken, and the most the
//     reported total ran ahead of the steps taken by then (a step reported
//     twice, or one the walk's abrupt end made).
// Usage: step_start_accuracy [seed]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bodyMotion.h"
#include "gaitMatrix.h"
#include "walkPlaces.h"

namespace {

using namespace vnx::activitytest;

const std::uint32_t kFramesUs[] = {1000000, 1500000, 2000000};
const std::uint8_t kWindows[] = {1, 2, 3, 4, 10};
const std::int32_t kPeriodsUs[] = {40000, 20000, 10000, 1000, 200};

/// The most the reported total ran ahead of the steps taken by then in
/// the segments (drawn from seed).
int mostAhead(const MatrixVerdicts& v, const std::vector<BodySegment>& segments, std::uint64_t seed)
{
    std::vector<BodyTrace> traces;
    for (const BodySegment& segment : segments) {
        traces.emplace_back(segment.motion, seed);
        traces.back().records(40000, segment.seconds, 0);
    }
    int most = 0;
    for (const auto& [timeUs, total] : v.stepReports) {
        double startS = 0;
        std::size_t taken = 0;
        std::size_t k = 0;
        for (const BodySegment& segment : segments) {
            const double intoS = timeUs * 1e-6 - startS;
            if (intoS <= 0)
                break;
            taken += traces[k++].stepsWithin(intoS < segment.seconds ? intoS : segment.seconds);
            startS += segment.seconds;
        }
        most = std::max(most, static_cast<int>(total) - static_cast<int>(taken));
    }
    return most;
}

/// Steps of `motion` (drawn from seed) begun within the first `seconds`.
struct StepTimes
{
    BodyTrace trace;
    StepTimes(const BodyMotion& motion, std::uint64_t seed, double seconds) : trace(motion, seed)
    {
        trace.records(40000, seconds, 0);
    }
    std::size_t within(double seconds) const { return trace.stepsWithin(seconds); }
};

void startGrid(std::uint64_t seed, double stillS)
{
    std::printf("\nA walk from standing: %.0f s still, then 60 s on foot. Per rate: steps reported - steps "
                "taken (the first report's total / the steps taken by then, at its time in s of the walk)\n",
                stillS);
    std::printf("%-32s", "");
    for (std::int32_t periodUs : kPeriodsUs)
        std::printf(" | %-20.0f", 1e6 / periodUs);
    std::printf("\n");
    int within3 = 0, cells = 0;
    for (const WalkPlace& place : kWalkPlaces) {
        const StepTimes walk(place.motion, seed, 60.0);
        for (std::uint32_t frameUs : kFramesUs) {
            for (std::uint8_t window : kWindows) {
                std::printf("%-26s %.1f s x %2d [%3zu]", place.name, frameUs * 1e-6, window,
                            walk.within(60.0));
                for (std::int32_t periodUs : kPeriodsUs) {
                    std::size_t truth = 0;
                    const auto records =
                        stillS > 0
                            ? bodySegmentRecords({{standing(place.motion), stillS}, {place.motion, 60.0}},
                                                 periodUs, seed, &truth)
                            : bodySegmentRecords({{place.motion, 60.0}}, periodUs, seed, &truth);
                    const auto v = runTrackerCase({place.device, frameUs, window, periodUs}, records);
                    const double error = (double(v.steps) - double(truth)) / double(truth);
                    within3 += error >= -0.03 && error <= 0.03;
                    ++cells;
                    if (v.stepReports.empty()) {
                        std::printf(" | %4d (none)         ", int(v.steps) - int(truth));
                        continue;
                    }
                    const double firstS = v.stepReports.front().first * 1e-6 - stillS;
                    std::printf(" | %4d (%3u/%3zu @%4.1f)", int(v.steps) - int(truth),
                                v.stepReports.front().second, walk.within(firstS), firstS);
                }
                std::printf("\n");
            }
        }
    }
    std::printf("cells within 3 %%: %d of %d\n", within3, cells);
}

void stopGrid(std::uint64_t seed)
{
    std::printf(
        "\nA walk with stops. Per rate: steps reported - steps taken (the most the reported total ran "
        "ahead of the steps taken by then)\n");
    int mostAheadOfAll = 0, cells = 0, within3 = 0;
    for (const WalkPlace& place : kWalkPlaces) {
        const BodyMotion& m = place.motion;
        const BodyMotion s = standing(m);
        for (std::uint32_t frameUs : {1000000u, 2000000u}) {
            for (std::uint8_t window : {std::uint8_t(1), std::uint8_t(3), std::uint8_t(4)}) {
                for (int stopCase = 0; stopCase < 5; ++stopCase) {
                    const double stopS = 4.0 * (stopCase + 1);
                    char what[16] = "six stops";
                    if (stopCase < 4)
                        std::snprintf(what, sizeof what, "stop %.0f s", stopS);
                    std::printf("%-26s %.1f s x %d, %-10s", place.name, frameUs * 1e-6, window, what);
                    for (std::int32_t periodUs : {40000, 20000, 5000}) {
                        const std::vector<BodySegment> segments =
                            stopCase < 4
                                ? std::vector<BodySegment>{{m, 30.0}, {s, stopS}, {m, 30.0}}
                                : std::vector<BodySegment>{{m, 15.0}, {s, 3.0}, {m, 6.0}, {s, 5.0}, {m, 8.0},
                                                           {s, 2.0},  {m, 5.0}, {s, 6.0}, {m, 7.0}, {s, 4.0},
                                                           {m, 6.0},  {s, 3.0}, {m, 15.0}};
                        std::size_t truth = 0;
                        const auto records = bodySegmentRecords(segments, periodUs, seed, &truth);
                        const auto v = runTrackerCase({place.device, frameUs, window, periodUs}, records);
                        const int ahead = mostAhead(v, segments, seed);
                        mostAheadOfAll = std::max(mostAheadOfAll, ahead);
                        ++cells;
                        const double error = (double(v.steps) - double(truth)) / double(truth);
                        within3 += error >= -0.03 && error <= 0.03;
                        std::printf(" | %4d of %3zu (%d)", int(v.steps) - int(truth), truth, ahead);
                    }
                    std::printf("\n");
                }
            }
        }
    }
    std::printf("cells within 3 %%: %d of %d; the most a total ran ahead: %d\n", within3, cells,
                mostAheadOfAll);
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 118;
    startGrid(seed, 0.0);
    startGrid(seed, 5.0);
    stopGrid(seed);
    return 0;
}
