// The heading an offset step costs while the rest that shows it fills,
// against a reference filter (VQF 6D, default parameters) on the same rows:
// the step between two rests, in the middle of a rest and across a pause of
// a second; and the heading a device switched on while it turns loses
// before the rest after the turn shows its offset. Both roads, the declared
// noise.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace offsetStepTimeline_test {

using namespace restRoads;

constexpr double kMarginDeg = 2.0;
constexpr double kFinalRestS = 75.0;

/// Where the offset steps.
enum class Step
{
    kBetweenRests, ///< while still, then a tilt and back before the final rest
    kMidRest,      ///< in the middle of the final rest
    kAcrossAGap,   ///< in a second without samples, the final rest after it
};

struct Row
{
    Step where;
    double stepDegPerS;
    /// deg of heading the reference filter loses on the row.
    double referenceDeg;
};

/// The heading (deg) each road loses from the step to the end of the final
/// rest. Across a gap it is counted from the first sample after it: there
/// vnx_Mobile_*'s game rotation vector starts again from the accelerometer,
/// at the heading it had at power-on (a pause in which the accelerometer
/// too was silent leaves it no heading), which is no loss of the rest rule.
void run(const scdGen4Float_s& scd, const Row& row, double lostDeg[Roads::kCount])
{
    ts::MotionTrace trace(scd, declaredNoise());
    trace.still(30.0).smoothTurn({0, 0, 1}, 90.0 * kRadPerDeg, 3.0).still(5.0);
    // The sample that both roads count from.
    long step = static_cast<long>(trace.sampleCount());
    if (row.where == Step::kAcrossAGap)
        ++step;
    trace.offsetStep({0.0, 0.0, row.stepDegPerS * kRadPerDeg});
    if (row.where == Step::kBetweenRests) {
        trace.still(5.0);
        trace.smoothTurn({1, 0, 0}, 30.0 * kRadPerDeg, 2.0).smoothTurn({1, 0, 0}, -30.0 * kRadPerDeg, 2.0);
    }
    if (row.where == Step::kAcrossAGap)
        trace.gap(static_cast<int>(std::lround(1.0 / trace.periodS())));
    trace.still(kFinalRestS);
    const RestOutcome out = restAtEnd(scd, trace, step);
    for (int r = 0; r < Roads::kCount; ++r)
        lostDeg[r] = out.lostDeg[r];
}

TEST(OffsetStepTimeline, CostsNoMoreHeadingThanAReferenceFilter)
{
    CoreLibrary core;
    const scdGen4Float_s scd = testDevice().zroTerms(0.0f, 0.0f).build();
    // The reference's figures: between rests 2.7, 6.7 and 13.5 deg; in the
    // middle of a rest about 9.5 s of the step. Across a gap it was not
    // measured: its figures between rests stand for it (the rest after the
    // step is as long).
    const Row rows[] = {
        {Step::kBetweenRests, 0.2, 2.7}, {Step::kBetweenRests, 0.5, 6.7}, {Step::kBetweenRests, 1.0, 13.5},
        {Step::kMidRest, 0.2, 1.9},      {Step::kMidRest, 0.5, 4.75},     {Step::kMidRest, 1.0, 9.5},
        {Step::kAcrossAGap, 0.2, 2.7},   {Step::kAcrossAGap, 0.5, 6.7},   {Step::kAcrossAGap, 1.0, 13.5}};
    const char* const where[] = {"between rests", "mid-rest", "across a 1-s gap"};
    for (const Row& row : rows) {
        char what[120];
        std::snprintf(what, sizeof what, "%s, %.1f deg/s", where[static_cast<int>(row.where)],
                      row.stepDegPerS);
        SCOPED_TRACE(what);
        double lost[Roads::kCount]{};
        run(scd, row, lost);
        std::printf("[ %s ] heading lost %.1f / %.1f deg (reference %.2f)\n", what, lost[0], lost[1],
                    row.referenceDeg);
        for (int r = 0; r < Roads::kCount; ++r)
            EXPECT_LE(std::fabs(lost[r]), row.referenceDeg + kMarginDeg) << Roads::kNames[r];
    }
}

// The evidence counts as it grows: through the rest after a step in the
// middle of a rest, the heading is lost ever slower, not at the whole step
// until the rest has lasted two halves (10 s) and then not at all. Read on
// both roads from 7 to 9 s after the step, before the two halves are
// complete: by then the rest weighs 7 s against the aged evidence of the
// rests that confirmed the offset, which have aged since the turn before
// the step: the anchor has followed most of the way, and the heading is
// lost at well under half the step (all of it counted against two halves
// alone, the anchor had followed 7/17 and lost it at about 0.6).
TEST(OffsetStepTimeline, TheRestIsFollowedAsItGrows)
{
    CoreLibrary core;
    const scdGen4Float_s scd = testDevice().zroTerms(0.0f, 0.0f).build();
    constexpr double kFromS = 7.0, kToS = 9.0;
    constexpr double kLargestShare = 0.4;
    for (const double stepDegPerS : {0.2, 0.5, 1.0}) {
        char what[80];
        std::snprintf(what, sizeof what, "mid-rest, %.1f deg/s", stepDegPerS);
        SCOPED_TRACE(what);
        ts::MotionTrace trace(scd, declaredNoise());
        trace.still(30.0).smoothTurn({0, 0, 1}, 90.0 * kRadPerDeg, 3.0).still(5.0);
        const long step = static_cast<long>(trace.sampleCount());
        trace.offsetStep({0.0, 0.0, stepDegPerS * kRadPerDeg}).still(kToS);
        // The drift over the trace's last seconds is the heading lost then.
        const RestOutcome out = restAtEnd(scd, trace, step, kToS - kFromS);
        for (int r = 0; r < Roads::kCount; ++r) {
            const double share = std::fabs(out.driftDegPerMin[r]) / 60.0 / stepDegPerS;
            std::printf("[ %s, %s ] heading lost from %.0f to %.0f s at %.2f of the step\n", what,
                        Roads::kNames[r], kFromS, kToS, share);
            EXPECT_LE(share, kLargestShare) << Roads::kNames[r];
        }
    }
}

// --- switched on while it turns -------------------------------------------------

/// The SCD kinds a device is switched on with.
std::array<Terms, 3> powerOnDevices()
{
    return {defaultTerms(), declaredWithReading(), Terms{"undeclared, no reading", testDevice()}};
}

/// The heading (deg) each road loses when the device turns about the
/// vertical at `rateDegPerS` for 3 s from the first sample, then rests
/// kFinalRestS.
void powerOnDuringATurn(const scdGen4Float_s& scd, double rateDegPerS, double lostDeg[Roads::kCount])
{
    ts::MotionTrace trace(scd, declaredNoise());
    trace.turn({0, 0, 1}, rateDegPerS * kRadPerDeg, 3.0).still(kFinalRestS);
    const RestOutcome out = restAtEnd(scd, trace, 1);
    for (int r = 0; r < Roads::kCount; ++r)
        lostDeg[r] = out.lostDeg[r];
}

TEST(PowerOnDuringATurn, CostsNoMoreHeadingThanAReferenceFilter)
{
    CoreLibrary core;
    const std::array<Terms, 3> devices = powerOnDevices();
    struct Turn
    {
        double rateDegPerS;
        double referenceDeg; ///< what the reference filter loses
    };
    const Turn turns[] = {{0.3, 0.9}, {1.0, 6.1}, {3.0, 5.0}};
    for (const Terms& device : devices) {
        for (const double hz : {25.0, 50.0, 125.0, 1000.0}) {
            const scdGen4Float_s scd = ScdBuilder(device.scd).period(1.0 / hz).build();
            for (const Turn& turn : turns) {
                char what[120];
                std::snprintf(what, sizeof what, "%s, %.0f Hz, %.1f deg/s for 3 s from the first sample",
                              device.name, hz, turn.rateDegPerS);
                SCOPED_TRACE(what);
                double lost[Roads::kCount]{};
                powerOnDuringATurn(scd, turn.rateDegPerS, lost);
                std::printf("[ %s ] heading lost %.1f / %.1f deg (reference %.1f)\n", what, lost[0], lost[1],
                            turn.referenceDeg);
                for (int r = 0; r < Roads::kCount; ++r)
                    EXPECT_LE(std::fabs(lost[r]), turn.referenceDeg + kMarginDeg) << Roads::kNames[r];
            }
        }
    }
}

// Both sides of the plausible bound at power-on (2.5 deg/s about gravity on
// these devices), one table: a device that lies still from the first sample
// with an offset about gravity inside it is no turn, and its offset is
// learned; a turn about gravity beyond it, from the first sample for 3 s,
// stays a turn. The trace's own offset about gravity (-0.17 deg/s) lies
// under each turn, so the sensor turns that much slower: 2.6 deg/s is inside
// the bound there, 2.7 just beyond it. The first window's few samples (4 at
// 25 Hz, 35 at 1 kHz) tell only a turn well beyond the bound from an offset;
// closer to it the mean of the samples since power-on, whose noise shrinks
// as they last, shows the turn within its first second or so, which it
// then costs (up to 9 deg). Inside the bound a turn is taken for the offset
// while it lasts, as a slower one is: it costs its 3 s and the rest after
// it until that rest corrects it (about 16 deg), never more. The first
// samples' noise decides, so each row draws the noise afresh: the fixed seed
// of the other tables and eight more where the first samples are few (at
// 1 kHz one more: each draw is 78,000 samples). One instance per rate and
// SCD kind, so that the table's many long draws run side by side.
struct PowerOnRate
{
    double hz;
    /// deg/s: the slowest turn the mean since power-on shows a turn.
    double shownFromDegPerS;
    /// deg/s: the slowest turn the first window tells from an offset.
    double keptFromDegPerS;
};

constexpr PowerOnRate kPowerOnRates[] = {
    {25.0, 2.75, 2.9}, {50.0, 2.75, 2.8}, {125.0, 2.7, 2.75}, {1000.0, 2.7, 2.75}};

constexpr std::size_t kPowerOnDeviceCount = std::tuple_size_v<decltype(powerOnDevices())>;

class PowerOnNearThePlausibleBound : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>>
{
};

TEST_P(PowerOnNearThePlausibleBound, AStillOffsetIsLearnedAndATurnStaysATurn)
{
    CoreLibrary core;
    const PowerOnRate& rate = kPowerOnRates[std::get<0>(GetParam())];
    const Terms device = powerOnDevices()[std::get<1>(GetParam())];
    constexpr std::uint64_t kSeeds[] = {3, 11, 12, 13, 14, 15, 16, 17, 18};
    // deg: a turn kept a turn, within the reference filter's loss on a
    // 3 deg/s turn at power-on (5.0 deg) and the margin; one that the mean
    // since power-on shows a turn, what it turned until then; one taken for
    // the offset, its 3 s and the rest that corrects it.
    constexpr double kKeptDeg = 5.0 + kMarginDeg;
    constexpr double kShownDeg = 10.0;
    constexpr double kTakenDeg = 17.0;
    struct Row
    {
        bool turns;     ///< a turn for 3 s, else still with the offset
        double degPerS; ///< the offset about gravity, or the turn's rate
    };
    const Row rows[] = {{false, 1.5}, {false, 2.0}, {false, 2.2}, {false, 2.3}, {false, 2.4}, {false, 2.45},
                        {true, 2.6},  {true, 2.7},  {true, 2.75}, {true, 2.8},  {true, 2.9},  {true, 3.0}};
    const scdGen4Float_s scd = ScdBuilder(device.scd).period(1.0 / rate.hz).build();
    const std::size_t seeds = rate.hz > 125.0 ? 2 : std::size(kSeeds);
    for (const Row& row : rows) {
        const double largestDeg = !row.turns                              ? kMarginDeg
                                  : row.degPerS >= rate.keptFromDegPerS  ? kKeptDeg
                                  : row.degPerS >= rate.shownFromDegPerS ? kShownDeg
                                                                         : kTakenDeg;
        double worstLostDeg = 0.0, worstDriftDegPerMin = 0.0;
        for (std::size_t i = 0; i < seeds; ++i) {
            const std::uint64_t seed = kSeeds[i];
            char what[140];
            std::snprintf(what, sizeof what, "%s, %.0f Hz, %s %.2f deg/s about gravity, seed %llu", device.name,
                          rate.hz, row.turns ? "turning at" : "still with", row.degPerS,
                          static_cast<unsigned long long>(seed));
            SCOPED_TRACE(what);
            ts::MotionTraceOptions noise = declaredNoise();
            noise.seed = seed;
            ts::MotionTrace trace(scd, noise);
            if (row.turns) {
                trace.turn({0, 0, 1}, row.degPerS * kRadPerDeg, 3.0);
            } else {
                // The whole offset about gravity, the trace's own included.
                trace.offsetStep({0.0, 0.0, row.degPerS * kRadPerDeg - kOffset[2]});
            }
            trace.still(kFinalRestS);
            const RestOutcome out = restAtEnd(scd, trace, 1);
            for (int r = 0; r < Roads::kCount; ++r) {
                // Learned either way: no drift in the final rest.
                EXPECT_LE(std::fabs(out.driftDegPerMin[r]), 1.0) << Roads::kNames[r];
                EXPECT_LE(std::fabs(out.lostDeg[r]), largestDeg) << Roads::kNames[r];
                worstLostDeg = std::max(worstLostDeg, std::fabs(out.lostDeg[r]));
                worstDriftDegPerMin = std::max(worstDriftDegPerMin, std::fabs(out.driftDegPerMin[r]));
            }
        }
        std::printf("[ %s, %.0f Hz, %s %.2f deg/s about gravity ] worst of %zu seeds x 2 roads: "
                    "heading lost %.1f deg (bound %.0f), drift %.2f deg/min\n",
                    device.name, rate.hz, row.turns ? "turning at" : "still with", row.degPerS, seeds,
                    worstLostDeg, largestDeg, worstDriftDegPerMin);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRateAndScdKind, PowerOnNearThePlausibleBound,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kPowerOnRates)),
                                            ::testing::Range<std::size_t>(0, kPowerOnDeviceCount)),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
                             const std::size_t rate = std::get<0>(info.param);
                             const std::size_t device = std::get<1>(info.param);
                             std::string name = std::to_string(static_cast<int>(kPowerOnRates[rate].hz)) + "Hz_";
                             for (const char* c = powerOnDevices()[device].name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace offsetStepTimeline_test
} // namespace sensorFusionTest
