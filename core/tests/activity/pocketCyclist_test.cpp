// A phone in a trouser pocket, on a bicycle or an exercise bike and on
// foot. Seated, the thigh swings up and down once per pedal turn, in its
// one plane; the step channel counts the turns as steps, and the phone read
// walking in nearly every frame. On foot, the thigh swings once per stride under the trunk's
// bounce at each step: those steps count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "activity/ActivityClassifier.h"
#include "activity/ThighPedalling.h"
#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;
using vnx::activity::kActivityRunning;
using vnx::activity::kActivityWalking;

constexpr std::int32_t kPhone = 0;
constexpr std::int32_t kPeriodsUs[] = {40000, 20000, 10000, 2500};
constexpr std::uint64_t kFirstSeed = 118800;
constexpr std::uint64_t kSeeds = 4;
constexpr double kSeconds = 60.0;

/// Share of the gait verdicts after the warm-up that read a gait.
double gaitShare(const MatrixVerdicts& v)
{
    return matrixShare(v.lda, 4, kActivityWalking) + matrixShare(v.lda, 4, kActivityRunning);
}

TEST(PocketCyclist, APedallingThighIsNoWalkWhereAWalkingOneIs)
{
    // Pedalling at 0.8 to 1.6 turns a second, on a road and on a fixed
    // bike, at 25 to 400 Hz, four fresh draws each, the thigh swinging by
    // 10 to 17.5 degrees about its tilt, or on a fixed bike by 3.5 and 5
    // alone (a high saddle). Where the swing turns the device and the norm
    // follows it, or the device moves in the thigh's plane alone with the
    // tilt repeating at each of the norm's rises, no frame reads a gait and
    // no step is counted. On a fixed bike every ride reads a gait in at
    // most a tenth of its frames and counts at most a quarter of its
    // turns, at every cadence; so does every ride at 0.8 turns a second.
    // On a road, the buzz's lateral shake leaves the plane in hardly a
    // ride: each rate is held to under a step per forty turns. Before, the
    // table counted 1.09 steps a turn; with the norm following the swing
    // alone, 0.46 (at 1.2 to 1.6 turns a second the pocket's own
    // acceleration offsets gravity's turn and the norm no longer follows
    // it: the fixed bike counted 928 and 1074 steps at 1.4 and 1.6). Where
    // a small swing's tilt is left at 0.06 to 0.1 m/s^2, the fixed bike
    // read walking and counted a step a turn while the plane's rule asked
    // for 0.1. Sampled without an accelerometer's low-pass, a road's buzz
    // folded into the blocks at 25 Hz and out of the plane (0.14 steps a
    // turn there). A 5-degree swing on a road adds too little to the norm
    // for the buzz to leave it any rhythm, and read a gait in up to 0.8 of
    // a ride's frames while it moved in the thigh's plane alone: it is held
    // to the fixed bike's bounds.
    const struct
    {
        const char* name;
        Movement movement;
        double thighSwingRad; ///< 0: drawn
        bool heldEachRide;    ///< to the fixed bike's bounds at every cadence
    } rides[] = {
        {"bicycle", Movement::Bicycle, 0.0, false},
        {"exercise bike", Movement::ExerciseBike, 0.0, true},
        {"exercise bike, 5-degree swing", Movement::ExerciseBike, 0.09, true},
        {"exercise bike, 3.5-degree swing", Movement::ExerciseBike, 0.06, true},
        {"bicycle, 5-degree swing", Movement::Bicycle, 0.09, true},
    };
    double turns = 0, steps = 0;
    double roadTurnsAt[std::size(kPeriodsUs)] = {}, roadStepsAt[std::size(kPeriodsUs)] = {};
    for (const auto& ride : rides) {
        for (double cadenceHz : {0.8, 1.0, 1.2, 1.4, 1.6}) {
            for (std::size_t rate = 0; rate < std::size(kPeriodsUs); ++rate) {
                const std::int32_t periodUs = kPeriodsUs[rate];
                for (std::uint64_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
                    SCOPED_TRACE(testing::Message() << ride.name << ", " << cadenceHz << " turns/s, "
                                                    << periodUs << " us, seed " << seed);
                    BodyMotion motion{ride.movement, Carriage::Pocket, cadenceHz};
                    motion.thighSwingRad = ride.thighSwingRad;
                    const auto v = runTrackerCase({kPhone, 1000000, 0, periodUs},
                                                  bodyRecords(motion, periodUs, kSeconds, seed));
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    ASSERT_GT(v.lda.size(), 50u);
                    const double rideTurns = cadenceHz * kSeconds;
                    if (cadenceHz < 1.0 || ride.heldEachRide) {
                        EXPECT_LE(v.steps, rideTurns / 4);
                        EXPECT_LE(gaitShare(v), 0.1);
                    }
                    if (ride.movement == Movement::Bicycle) {
                        roadStepsAt[rate] += v.steps;
                        roadTurnsAt[rate] += rideTurns;
                    }
                    steps += v.steps;
                    turns += rideTurns;
                }
            }
        }
    }
    for (std::size_t rate = 0; rate < std::size(kPeriodsUs); ++rate)
        EXPECT_LT(roadStepsAt[rate], roadTurnsAt[rate] / 40)
            << roadStepsAt[rate] << " steps counted over " << roadTurnsAt[rate] << " pedal turns on a road, "
            << 1000000 / kPeriodsUs[rate] << " Hz";
    EXPECT_LT(steps, turns / 6) << steps << " steps counted over " << turns << " pedal turns";

    // Beside them, walks and runs with the phone in the pocket, slow to
    // brisk, soft to hard, and stairs, at the same rates and fresh draws:
    // each keeps its steps within 10 % and reads its gait.
    const struct
    {
        const char* name;
        BodyMotion motion;
    } gaits[] = {
        {"slow walk 1.2 Hz", {Movement::Walk, Carriage::Pocket, 1.2, 1.2, 1.0}},
        {"soft walk 1.6 Hz", {Movement::Walk, Carriage::Pocket, 1.6, 1.0, 0.5}},
        {"walk 2.0 Hz", {Movement::Walk, Carriage::Pocket, 2.0, 2.5, 3.0}},
        {"brisk walk 2.4 Hz", {Movement::Walk, Carriage::Pocket, 2.4, 3.0, 2.0}},
        {"stairs down 1.8 Hz", {Movement::StairsDown, Carriage::Pocket, 1.8, 3.0, 3.0}},
        {"jog 2.6 Hz", {Movement::Run, Carriage::Pocket, 2.6, 6.0, 3.0}},
        {"run 3.0 Hz", {Movement::Run, Carriage::Pocket, 3.0, 12.0, 5.0}},
    };
    for (const auto& gait : gaits) {
        for (std::int32_t periodUs : kPeriodsUs) {
            for (std::uint64_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
                SCOPED_TRACE(testing::Message() << gait.name << ", " << periodUs << " us, seed " << seed);
                std::size_t truth = 0;
                const auto v = runTrackerCase({kPhone, 1000000, 0, periodUs},
                                              bodyRecords(gait.motion, periodUs, kSeconds, seed, &truth));
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                ASSERT_GT(truth, 60u);
                EXPECT_NEAR(v.steps, static_cast<double>(truth), 0.1 * static_cast<double>(truth));
                EXPECT_GE(gaitShare(v), 0.9);
            }
        }
    }
}

TEST(PocketCyclist, ASeatedRidersPelvisIsNoWalkBesideSoftWalks)
{
    // A phone in a back trouser pocket on a fixed bike: the pelvis rolls
    // once a pedal turn and bobs twice, so at 0.8 turns a second the norm
    // rises as a soft walk's 1.6 steps a second do, and the tables read a
    // shuffle (in up to 47 % of the frames at a cadence, a step counted for
    // every four turns). On a road the same pelvis also takes the road's
    // buzz and bumps, which blur the tilt's rhythm; the seated body averages
    // the buzz out of the fitted blocks, and the ride read a gait in a draw
    // in nine (a step counted for every 16 turns) where the finer blocks
    // show it. Each cadence and rate, four fresh draws: at most a tenth of
    // the frames read a gait, and the steps stay within the ride's share of
    // the turns. Beside them, what shares the bob's cadence and must keep
    // walking, its steps counted within a tenth: soft and firm walks with
    // the phone in a back or a front pocket, a shuffle and a soft walk in a
    // steady hand.
    constexpr std::uint64_t kRideSeed = 118810;
    const struct
    {
        const char* name;
        Movement movement;
        std::int32_t longestPeriodUs; ///< the slowest input the ride is held to
        double mostStepsPerTurn;
    } rides[] = {
        {"fixed bike", Movement::ExerciseBike, 40000, 0.1},
        {"road", Movement::Bicycle, 10000, 0.025},
    };
    for (const auto& ride : rides) {
        for (std::int32_t periodUs : kPeriodsUs) {
            if (periodUs > ride.longestPeriodUs)
                continue;
            double turns = 0, steps = 0;
            for (double cadenceHz : {0.8, 1.0, 1.2, 1.4, 1.6}) {
                SCOPED_TRACE(testing::Message()
                             << ride.name << ", back pocket, " << cadenceHz << " turns/s, " << periodUs << " us");
                double share = 0;
                for (std::uint64_t seed = kRideSeed; seed < kRideSeed + kSeeds; ++seed) {
                    const auto v =
                        runTrackerCase({kPhone, 1000000, 0, periodUs},
                                       bodyRecords({ride.movement, Carriage::BackPocket, cadenceHz}, periodUs,
                                                   kSeconds, seed));
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    ASSERT_GT(v.lda.size(), 50u);
                    share += gaitShare(v) / kSeeds;
                    steps += static_cast<double>(v.steps);
                    turns += cadenceHz * kSeconds;
                }
                EXPECT_LE(share, 0.1);
            }
            EXPECT_LE(steps, ride.mostStepsPerTurn * turns)
                << steps << " steps counted over " << turns << " pedal turns, " << ride.name << ", " << periodUs
                << " us";
        }
    }
    const struct
    {
        const char* name;
        BodyMotion motion;
        double leastShare; ///< of the frames reading a gait, over the draws
    } walks[] = {
        {"soft walk 1.6 Hz, back pocket", {Movement::Walk, Carriage::BackPocket, 1.6, 1.0, 0.5}, 0.95},
        {"walk 1.6 Hz, back pocket", {Movement::Walk, Carriage::BackPocket, 1.6, 2.0, 2.0}, 0.95},
        {"soft walk 1.6 Hz, pocket", {Movement::Walk, Carriage::Pocket, 1.6, 1.0, 0.5}, 0.7},
        {"shuffle 1.6 Hz, hand", {Movement::Walk, Carriage::Hand, 1.6, 0.6, 0.5}, 0.9},
        {"soft walk 1.3 Hz, hand", {Movement::Walk, Carriage::Hand, 1.3, 0.6, 0.5}, 0.9},
    };
    for (const auto& walk : walks) {
        for (std::int32_t periodUs : kPeriodsUs) {
            SCOPED_TRACE(testing::Message() << walk.name << ", " << periodUs << " us");
            double share = 0, steps = 0, truth = 0;
            for (std::uint64_t seed = kRideSeed; seed < kRideSeed + kSeeds; ++seed) {
                std::size_t taken = 0;
                const auto v = runTrackerCase({kPhone, 1000000, 0, periodUs},
                                              bodyRecords(walk.motion, periodUs, kSeconds, seed, &taken));
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                share += gaitShare(v) / kSeeds;
                steps += static_cast<double>(v.steps);
                truth += static_cast<double>(taken);
            }
            EXPECT_GE(share, walk.leastShare);
            EXPECT_NEAR(steps, truth, 0.1 * truth);
        }
    }
}

/// Of the seconds after the first kSettleS, the share at whose end the
/// tilt reads reversed after each of the norm's rises.
double reversedShare(const BodyMotion& motion, std::int32_t periodUs, std::uint64_t seed)
{
    constexpr double kSettleS = 8.0;
    const auto records = bodyRecords(motion, periodUs, kSeconds, seed);
    vnx::activity::ThighPedalling thigh;
    thigh.setPeriod(periodUs);
    const std::size_t perSecond = static_cast<std::size_t>(1000000 / periodUs);
    double reversed = 0, seconds = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const float* a = records[i].accelerometer;
        thigh.add(a, std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
        if ((i + 1) % perSecond == 0 && static_cast<double>(i + 1) >= kSettleS * static_cast<double>(perSecond)) {
            reversed += thigh.tiltReversedAtEachRise() ? 1.0 : 0.0;
            seconds += 1.0;
        }
    }
    return reversed / seconds;
}

TEST(PocketCyclist, ARoadsDriftLeavesThePelvisRollReversed)
{
    // A seated rider's pelvis rolls once a pedal turn and bobs twice, so
    // the tilt is reversed after each of the norm's rises. On a road the
    // rider also surges and slows over ten to twenty seconds, which moves
    // the tilt further than the small roll does: judged on the whole tilt,
    // the reversal held in about half the road's seconds where the ride
    // read a gait. Less its slow drift, it holds in nearly all of them, at
    // 0.8 to 1.4 turns a second and every rate (at 1.6 the bob's half turn
    // falls between two of the 120-ms blocks and its rhythm is not read;
    // there the bob's quickness alone tells it from a walk). A walk with the phone on the trunk or held in
    // a hand brakes and pushes off at each step, across gravity, and its
    // tilt must stay unreversed however the drift is taken out.
    constexpr std::uint64_t kSeed = 118830;
    for (std::int32_t periodUs : kPeriodsUs) {
        double least = 1.0;
        for (double cadenceHz : {0.8, 1.0, 1.2, 1.4})
            for (std::uint64_t seed = kSeed; seed < kSeed + kSeeds; ++seed)
                least = std::min(
                    least, reversedShare({Movement::Bicycle, Carriage::BackPocket, cadenceHz}, periodUs, seed));
        EXPECT_GE(least, 0.9) << "road, back pocket, " << periodUs << " us";
    }
    const struct
    {
        const char* name;
        BodyMotion motion;
    } walks[] = {
        {"walk 1.6 Hz, trunk", {Movement::Walk, Carriage::Trunk, 1.6, 2.0, 2.0}},
        {"brisk walk 2.6 Hz, hand", {Movement::Walk, Carriage::Hand, 2.6, 5.0, 2.0}},
        {"slow walk 1.2 Hz, trunk", {Movement::Walk, Carriage::Trunk, 1.2, 1.2, 2.0}},
    };
    for (const auto& walk : walks)
        for (std::int32_t periodUs : kPeriodsUs)
            for (std::uint64_t seed = kSeed; seed < kSeed + kSeeds; ++seed)
                EXPECT_EQ(reversedShare(walk.motion, periodUs, seed), 0.0) << walk.name << ", " << periodUs << " us";
}

TEST(PocketCyclist, ADamagedSampleLeavesThePedallingThighKnown)
{
    // The swing's sums fade over seconds and never restart while the
    // period holds: a sample with a NaN or an infinity, were it summed,
    // would leave them undefined, and no later pedalling would be known.
    for (float damaged : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(testing::Message() << "damaged by " << damaged);
        const std::int32_t periodUs = 20000;
        const auto records =
            bodyRecords({Movement::ExerciseBike, Carriage::Pocket, 0.8}, periodUs, 20.0, kFirstSeed);
        vnx::activity::ThighPedalling thigh;
        thigh.setPeriod(periodUs);
        for (std::size_t i = 0; i < records.size(); ++i) {
            float a[3] = {records[i].accelerometer[0], records[i].accelerometer[1],
                          records[i].accelerometer[2]};
            if (i == records.size() / 2)
                a[1] = damaged;
            thigh.add(a, std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
        }
        EXPECT_TRUE(thigh.pedalling());
    }
}

} // namespace
