// The activity tracker's step count as a walk starts and stops, on the
// tests' body-motion generator (bodyMotion.h): the steps taken before the
// classifier first reads the user on foot, and those of a restart its
// window still holds a stop for, are reported once it does, if at most 10 s
// old, at every frame length, window and rate, on every place and gait.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"
#include "walkPlaces.h"

namespace {

using namespace vnx::activitytest;

/// The counter confirms a step by the rhythm of the steps around it: the
/// last two or three of a walk are still unconfirmed when it is read.
constexpr double kUnconfirmed = 3.0;

/// The total after the last report at or before timeUs.
std::uint32_t reportedBy(const MatrixVerdicts& v, std::uint32_t timeUs)
{
    std::uint32_t total = 0;
    for (const auto& [at, steps] : v.stepReports) {
        if (at > timeUs)
            break;
        total = steps;
    }
    return total;
}

TEST(WalkStartsAndStops, AWalkFromStandingKeepsTheStepsOfALateFirstVerdict)
{
    // A minute on foot from standing, the tracker started as the walk
    // begins or 2 s before: the classifier reads the first walking frame
    // 8-14 s into the walk in frames of 1.5 s and windows of 4, of 2 s and
    // windows of 3 and 4, and of 1 s and windows of 10. The first report
    // carries the steps of the last 10 s before it, and the minute is
    // counted within 3 % beside the steps older than that, which the rule
    // lets go. Their run of steps having begun more than 10 s before, the
    // whole warm-up was dropped: 85-89 of 108 steps.
    constexpr double kWalkS = 60.0;
    const struct
    {
        std::uint32_t frameUs;
        std::uint8_t window;
    } cells[] = {{1500000, 4}, {2000000, 3}, {2000000, 4}, {1000000, 10}};
    for (const WalkPlace& place : kWalkPlaces) {
        BodyTrace truth(place.motion, 118);
        truth.records(40000, kWalkS, 0);
        for (const auto& cell : cells) {
            // The wrist's classifier reads no walk in windows of ten frames.
            if (place.device == 1 && cell.window == 10)
                continue;
            for (double standS : {0.0, 2.0}) {
                for (std::int32_t periodUs : {40000, 20000, 5000, 1000, 200}) {
                    // Every rate on the trunk walk after standing, 50 Hz elsewhere.
                    const bool trunkWalk =
                        place.motion.carriage == Carriage::Trunk && place.motion.movement == Movement::Walk;
                    if (periodUs != 20000 && (!trunkWalk || standS == 0.0))
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << place.name << ", standing " << standS << " s, frames of "
                                 << cell.frameUs * 1e-6 << " s, window " << int(cell.window) << ", "
                                 << periodUs << " us");
                    std::size_t taken = 0;
                    const auto records =
                        standS > 0
                            ? bodySegmentRecords({{standing(place.motion), standS}, {place.motion, kWalkS}},
                                                 periodUs, 118, &taken)
                            : bodySegmentRecords({{place.motion, kWalkS}}, periodUs, 118, &taken);
                    const auto v =
                        runTrackerCase({place.device, cell.frameUs, cell.window, periodUs}, records);
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    ASSERT_FALSE(v.stepReports.empty());
                    const double firstS = v.stepReports.front().first * 1e-6 - standS;
                    const auto older = static_cast<double>(truth.stepsWithin(firstS - 10.0));
                    const double due = static_cast<double>(truth.stepsWithin(firstS)) - older;
                    EXPECT_GE(v.stepReports.front().second, due - kUnconfirmed)
                        << "first report " << firstS << " s into the walk";
                    EXPECT_NEAR(static_cast<double>(v.steps), static_cast<double>(taken),
                                0.03 * static_cast<double>(taken) + older)
                        << "first report " << firstS << " s into the walk";
                }
            }
        }
    }
}

TEST(WalkStartsAndStops, ARestartKeepsItsFirstStepsWhateverTheStop)
{
    // Half a minute on foot, a stop of 4 to 16 s, half a minute again: the
    // classifier reads the restart as standing until its window has left
    // the stop, and the steps taken meanwhile are reported then. After a
    // stop of 12 s the restart's first 4-6 steps were lost, 2-3 s old.
    // Beside them, six stops of 2-6 s at a shelf: the minute is counted
    // within 3 %, none of its steps twice.
    constexpr double kWalkS = 30.0;
    for (const WalkPlace& place : kWalkPlaces) {
        const BodyMotion& walk = place.motion;
        const BodyMotion stand = standing(walk);
        const struct
        {
            std::uint32_t frameUs;
            std::uint8_t window;
        } cells[] = {{1000000, 1}, {1000000, 3}, {2000000, 4}};
        for (const auto& [frameUs, window] : cells) {
            for (std::int32_t periodUs : {40000, 5000}) {
                for (double stopS : {4.0, 8.0, 12.0, 16.0}) {
                    SCOPED_TRACE(testing::Message()
                                 << place.name << ", frames of " << frameUs * 1e-6 << " s, window "
                                 << int(window) << ", " << periodUs << " us, stop of " << stopS << " s");
                    std::size_t first = 0, taken = 0;
                    bodySegmentRecords({{stand, 2.0}, {walk, kWalkS}}, 40000, 118, &first);
                    const auto records =
                        bodySegmentRecords({{stand, 2.0}, {walk, kWalkS}, {stand, stopS}, {walk, kWalkS}},
                                           periodUs, 118, &taken);
                    const auto v = runTrackerCase({place.device, frameUs, window, periodUs}, records);
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    const auto restartUs = static_cast<std::uint32_t>((2.0 + kWalkS + stopS) * 1e6);
                    const double afterRestart = static_cast<double>(v.steps - reportedBy(v, restartUs));
                    EXPECT_GE(afterRestart, static_cast<double>(taken - first) - kUnconfirmed);
                }
                // The shelf's walks are shorter than a window of 2-s frames
                // takes to read them, and the wrist's counter leaves the
                // steps it had not confirmed at each stop.
                if (frameUs > 1000000 || place.device != 0)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << place.name << ", frames of " << frameUs * 1e-6 << " s, window " << int(window)
                             << ", " << periodUs << " us, six stops");
                std::size_t taken = 0;
                const auto records = bodySegmentRecords({{stand, 2.0},
                                                         {walk, 15.0},
                                                         {stand, 3.0},
                                                         {walk, 6.0},
                                                         {stand, 5.0},
                                                         {walk, 8.0},
                                                         {stand, 2.0},
                                                         {walk, 5.0},
                                                         {stand, 6.0},
                                                         {walk, 7.0},
                                                         {stand, 4.0},
                                                         {walk, 6.0},
                                                         {stand, 3.0},
                                                         {walk, 15.0}},
                                                        periodUs, 118, &taken);
                const auto v = runTrackerCase({place.device, frameUs, window, periodUs}, records);
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                EXPECT_NEAR(static_cast<double>(v.steps), static_cast<double>(taken),
                            0.03 * static_cast<double>(taken));
                // The trace cuts each of its seven walks in mid-step, a jolt
                // the channels may take for one more step at a cut or two
                // (the trunk's three channels report the last one before
                // the trace ends); a footfall reported again at each return
                // would be six.
                EXPECT_LE(v.steps, taken + 2);
            }
        }
    }
}

TEST(WalkStartsAndStops, AWristWalkWithStopsKeepsTheStepsItsCounterConfirmsAtOnce)
{
    // Seven walks on a swinging wrist between stops at a shelf, standing or
    // handling things: the wrist reads walking within a few steps, while its
    // step counter may still confirm several of its first peaks at once
    // (the one-time correction of its rhythm). Taken over before that, the
    // first report carried 1 step where the next sample confirmed 4, and the
    // walk ended 4-6 steps short. At 25 and 50 Hz the counter then dropped
    // a restart's quick first step whose interval lay just the tolerance
    // from the next one's (6-9 steps over the six stops). Both sides, from
    // 25 Hz to 1 kHz: every step counted within 3 %, none twice, the stops'
    // handling none.
    const WalkPlace& place = kWalkPlaces[3];
    ASSERT_EQ(place.device, 1);
    const BodyMotion& walk = place.motion;
    const struct
    {
        const char* name;
        BodyMotion stop;
    } stops[] = {{"standing", standing(walk)}, {"handling things", {Movement::Fidget, Carriage::Wrist}}};
    for (const auto& [stopName, stop] : stops) {
        for (std::int32_t periodUs : {40000, 20000, 10000, 5000, 1000}) {
            for (std::uint8_t window : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "stops " << stopName << ", window " << int(window) << ", "
                                                << periodUs << " us");
                std::size_t taken = 0;
                const auto records = bodySegmentRecords({{stop, 2.0},
                                                         {walk, 15.0},
                                                         {stop, 3.0},
                                                         {walk, 6.0},
                                                         {stop, 5.0},
                                                         {walk, 8.0},
                                                         {stop, 2.0},
                                                         {walk, 5.0},
                                                         {stop, 6.0},
                                                         {walk, 7.0},
                                                         {stop, 4.0},
                                                         {walk, 6.0},
                                                         {stop, 3.0},
                                                         {walk, 15.0}},
                                                        periodUs, 118, &taken);
                const auto v = runTrackerCase({place.device, 1000000, window, periodUs}, records);
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                EXPECT_NEAR(static_cast<double>(v.steps), static_cast<double>(taken),
                            0.03 * static_cast<double>(taken));
                EXPECT_LE(v.steps, taken + 2);
            }
        }
    }
}

} // namespace
