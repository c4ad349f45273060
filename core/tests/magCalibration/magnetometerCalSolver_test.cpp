// The staged ellipsoid solver of the magnetometer calibration: scenarios on
// synthetic traces, the stage schedule and the acceptance test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "magCalTestSupport.h"
#include "numerics/numericConstants.h"

namespace vnx::test {
namespace {

// A magnetometer with different axis gains, some cross-axis coupling and a
// hard-iron offset; the trace of its shape is 3, so the field strength the
// fit reports equals the true one.
constexpr double kShape[9] = {1.1, 0.05, 0.0, 0.05, 0.9, 0.02, 0.0, 0.02, 1.0};
// True field magnitude in sensor units for the scenarios. The trace of kShape is 1.1 + 0.9 + 1.0 =
// 3, so the reported field strength and the calibrated magnitude are both expected within 2% of
// it, i.e. within 0.016.
constexpr double kField = 0.8;
// Hard-iron centre in raw readings. After the matrix it becomes kShape * kRawOffset: x = 1.1*0.3 +
// 0.05*(-0.2) = 0.32, y = 0.015 - 0.18 + 0.01 = -0.155, z = -0.004 + 0.5 = 0.496. This is the
// offset the tests expect.
const Dvec3 kRawOffset{0.3, -0.2, 0.5};

// Euclidean distance between a fixed-point vector and a double vector. Each component is read
// through value(), so all tolerances are in plain sensor units.
double distance(const Vec3& a, const Dvec3& b)
{
    const double dx = a[0].value() - b.x, dy = a[1].value() - b.y, dz = a[2].value() - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One trace scenario, run through runTrace with the given stage count and gravity-reference flag.
struct ScenarioCase
{
    const char* name;
    // Number of backgroundProcess calls one solve is spread over.
    unsigned char stages;
    // Whether the gravity reference is passed as valid, which is what makes a dip estimate
    // possible.
    bool referenceValid;
};

class MagCalScenario : public ::testing::TestWithParam<ScenarioCase>
{
};

// A noisy 10 s trace must end accepted, with the field, offset, field strength and accuracy all
// close to the simulator's truth.
TEST_P(MagCalScenario, TurningDeviceLearnsOffsetAndScale)
{
    const ScenarioCase& c = GetParam();
    MagFieldSimulator sim(kShape, kField, kRawOffset);
    sim.setNoise(0.002);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    MagFieldSimulator::Sample last{};
    // last receives the final simulated sample; its field is the truth that the final calibrated
    // output is compared against.
    const Cal::Output out = runTrace(cal, sim, 10.0, c.stages, c.referenceValid, &last);

    EXPECT_EQ(cal.getCalibrationStatus(), Cal::kAccepted);
    EXPECT_TRUE(cal.isMagAmplitudeCaled());
    EXPECT_TRUE(isFinite(out));
    const double magnitude = out.calibratedField.norm().value();
    EXPECT_NEAR(magnitude, kField, 0.02 * kField);
    // The calibrated vector must match in direction as well as length, so a rotated but correctly
    // scaled result would still fail here.
    EXPECT_LT(distance(out.calibratedField, last.field), 0.02 * kField);
    EXPECT_NEAR(out.fieldStrength.value(), kField, 0.02 * kField);
    // The offset after the matrix, in sensor units: shape * rawOffset.
    const Dvec3 offset{1.1 * 0.3 - 0.05 * 0.2, 0.05 * 0.3 - 0.9 * 0.2 + 0.02 * 0.5, -0.02 * 0.2 + 0.5};
    // Checked against the offset after the matrix, (0.32, -0.155, 0.496), not against the raw
    // centre.
    EXPECT_LT(distance(out.offset, offset), 0.01);
    EXPECT_LT(out.externalAccuracy.value(), 0.05f);
    // The dip is only learned with a valid gravity reference. acos(0.8) is about 0.6435 rad.
    if (c.referenceValid) {
        // The field is 36.9 degrees from gravity.
        EXPECT_NEAR(cal.getActive().dip.value(), std::acos(0.8), 0.02);
    }
}

// Solves spread over 1, 4 and 6 background calls, with and without the gravity reference, must all
// reach the same accepted result.
INSTANTIATE_TEST_SUITE_P(
    Schedules, MagCalScenario,
    ::testing::Values(ScenarioCase{"OneCall", 1, false}, ScenarioCase{"OneCallWithGravity", 1, true},
                      ScenarioCase{"FourCalls", 4, false}, ScenarioCase{"FourCallsWithGravity", 4, true},
                      ScenarioCase{"EightCalls", 6, true}),
    [](const ::testing::TestParamInfo<ScenarioCase>& info) { return std::string(info.param.name); });

TEST(MagCalFieldStrength, RightCalibrationInRangeAndNoneBeyond)
{
    // The same magnetometer read in units that make the field 0.5, 5, 10
    // and 20: in the solver's range the calibration is right, beyond it
    // (past 8 units) there is none, never a wrong one.
    struct Case
    {
        double field;
        bool calibrates;
    };
    // Each field strength is paired with whether a calibration is expected at that scale.
    for (const Case& c : {Case{0.5, true}, Case{5.0, true}, Case{10.0, false}, Case{20.0, false}}) {
        for (unsigned char stages : {1, 4}) {
            SCOPED_TRACE(testing::Message() << c.field << " units, " << int(stages) << " calls a solve");
            // The raw offset is scaled with the field, so every case is the same sensor in
            // different units.
            MagFieldSimulator sim(kShape, c.field, {kRawOffset.x * c.field, kRawOffset.y * c.field, kRawOffset.z * c.field});
            // Noise is 0.25% of the field, so the relative noise is the same at every scale.
            sim.setNoise(0.0025 * c.field);
            Cal cal;
            cal.init(FixedPointCal::Output{}, nullptr);
            MagFieldSimulator::Sample last{};
            // A 30 s trace with a valid reference. The longer run gives the stronger fields every
            // chance to converge, so a missing calibration means refusal rather than too little
            // data.
            const Cal::Output out = runTrace(cal, sim, 30.0, stages, true, &last);
            EXPECT_EQ(cal.isMagAmplitudeCaled(), c.calibrates);
            // Whatever is expected, a calibration that is given must be right.
            if (cal.isMagAmplitudeCaled()) {
                EXPECT_NEAR(out.fieldStrength.value(), c.field, 0.01 * c.field);
                EXPECT_LT(distance(out.calibratedField, last.field), 0.01 * c.field);
            } else {
                // Without a calibration the external accuracy stays at pi, the unknown value that
                // init also starts from.
                EXPECT_EQ(out.externalAccuracy.value(), kPiF);
            }
        }
    }
}

TEST(MagCalFieldStrength, AFieldBeyondRangeIsForgottenWhenTheCalibrationStartsAgain)
{
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    MagFieldSimulator strong(kShape, 10.0, {3.0, -2.0, 5.0});
    runTrace(cal, strong, 30.0, 1, true);
    // A 10-unit field ends with the dedicated beyond-range status rather than a wrong acceptance.
    ASSERT_EQ(cal.getCalibrationStatus(), Cal::kFieldBeyondRange);

    // Started again (a new engine, or the restart command) on a field in
    // range, it learns it.
    cal.init(FixedPointCal::Output{}, nullptr);
    MagFieldSimulator sim(kShape, kField, kRawOffset);
    sim.setNoise(0.002);
    const Cal::Output out = runTrace(cal, sim, 10.0, 1, true);
    EXPECT_TRUE(cal.isMagAmplitudeCaled());
    EXPECT_NEAR(out.fieldStrength.value(), kField, 0.02 * kField);
}

// A learned calibration written out with getDcd and loaded by init into a new instance must map
// identically and write back the same bytes.
TEST(MagCalScenarioStore, LearnedCalibrationSurvivesTheStoredForm)
{
    MagFieldSimulator sim(kShape, kField, kRawOffset);
    Cal learner;
    learner.init(FixedPointCal::Output{}, nullptr);
    runTrace(learner, sim, 10.0, 1, true);
    ASSERT_EQ(learner.getCalibrationStatus(), Cal::kAccepted);
    dcdMagAmpCal_s dcd{};
    learner.getDcd(&dcd);
    // The stored accuracy is below a right angle, so init of a new instance will use it.
    EXPECT_LT(dcd.accuracy, 0.05f);

    Cal restored;
    restored.init(FixedPointCal::Output{}, &dcd);
    EXPECT_TRUE(restored.isMagAmplitudeCaled());
    const Vec3 m{0.9f, -0.4f, 0.2f};
    Vec3 a, b;
    learner.applyCalExternal(m, &a);
    restored.applyCalExternal(m, &b);
    // Exact equality: the stored form loses nothing the external mapping depends on.
    EXPECT_EQ(a, b);
    dcdMagAmpCal_s again{};
    restored.getDcd(&again);
    // Bytewise comparison, so padding and every field of the stored form must round-trip.
    EXPECT_EQ(std::memcmp(&again, &dcd, sizeof dcd), 0);
}

// Each pass changes exactly one input against what runTrace used: the sample period, or the
// reference flag from false to true.
TEST(MagCalScenarioStore, PeriodOrReferenceChangeRestartsLearningButKeepsTheCalibration)
{
    for (const bool changePeriod : {true, false}) {
        MagFieldSimulator sim(kShape, kField, kRawOffset);
        Cal cal;
        cal.init(FixedPointCal::Output{}, nullptr);
        runTrace(cal, sim, 10.0, 1, false);
        ASSERT_EQ(cal.getCalibrationStatus(), Cal::kAccepted);
        const Cal::Calibration before = cal.getActive();
        ASSERT_GT(cal.getPointCount().value(), 0.0f);

        // The sample at the end of the 10 s trace, i.e. one real reading after learning.
        const MagFieldSimulator::Sample s = sim.at(10.0);
        Cal::Output out{};
        // With changePeriod the period is 0.02 instead of kPeriodS and the reference stays
        // invalid. Without it the period is kept and the reference becomes valid.
        cal.process(Fp(changePeriod ? 0.02f : kPeriodS), true, Fp(0.01f), s.raw, Vec3{}, s.q, s.gravity,
                    !changePeriod, &out);
        EXPECT_EQ(cal.getCalibrationStatus(), Cal::kNoCandidate) << changePeriod;
        // Both changes discard every accumulated point, yet the active calibration is compared
        // bytewise and must be untouched.
        EXPECT_EQ(cal.getPointCount().value(), 0.0f) << changePeriod;
        EXPECT_TRUE(cal.isMagAmplitudeCaled()) << changePeriod;
        EXPECT_EQ(std::memcmp(&cal.getActive(), &before, sizeof before), 0) << changePeriod;
    }
}

// Stage schedules: (returned value, stage after the call) for each call of
// one solve, by the number of calls it is spread over.
struct ScheduleCase
{
    // Stage count passed to backgroundProcess.
    unsigned char stages;
    // For each call, the expected return value and the stage after it.
    std::vector<std::pair<bool, unsigned>> calls;
    int accumulatingCall; // index of the call that takes the point
};

class MagCalSchedule : public ::testing::TestWithParam<ScheduleCase>
{
  protected:
    /// Two samples 10 degrees apart: the second asks for the first's point.
    void requestPoint(Cal& cal, float x)
    {
        Cal::Output out{};
        const Quat a = toQuat(axisAngle({0, 0, 1}, turn_));
        turn_ += 0.17;
        const Quat b = toQuat(axisAngle({0, 0, 1}, turn_));
        cal.process(Fp(kPeriodS), true, Fp(0.01f), Vec3{x, 0.1f, 0.2f}, Vec3{}, a, Vec3{}, false, &out);
        cal.process(Fp(kPeriodS), true, Fp(0.01f), Vec3{x, 0.1f, 0.2f}, Vec3{}, b, Vec3{}, false, &out);
    }

    // Starts at 0.17 rad; only the 0.17 rad steps between samples matter.
    double turn_ = 0.17;
};

TEST_P(MagCalSchedule, SolveIsSpreadOverTheRequestedCalls)
{
    const ScheduleCase& c = GetParam();
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);

    // The first point after init is only accumulated, whatever the schedule.
    requestPoint(cal, 0.3f);
    ASSERT_EQ(cal.getStage(), 1u);
    // The first point needs only accumulation. The call returns true and the stage falls straight
    // back to 0 with one point counted.
    EXPECT_TRUE(cal.backgroundProcess(c.stages, true));
    EXPECT_EQ(cal.getStage(), 0u);
    EXPECT_EQ(cal.getPointCount().value(), 1.0f);
    // Nothing pending: false is returned and nothing changes.
    EXPECT_FALSE(cal.backgroundProcess(c.stages, true));

    requestPoint(cal, 0.5f);
    ASSERT_EQ(cal.getStage(), 1u);
    // The returned value, the stage and the point count are checked after every call. The second
    // point joins the count from accumulatingCall on; e.g. with stages 5 that is index 1, so call
    // 0 still shows 1 point and later calls show 2.
    for (size_t i = 0; i < c.calls.size(); ++i) {
        EXPECT_EQ(cal.backgroundProcess(c.stages, true), c.calls[i].first) << "call " << i;
        EXPECT_EQ(cal.getStage(), c.calls[i].second) << "call " << i;
        const float expectedPoints = static_cast<int>(i) >= c.accumulatingCall ? 2.0f : 1.0f;
        EXPECT_EQ(cal.getPointCount().value(), expectedPoints) << "call " << i;
    }
    EXPECT_FALSE(cal.backgroundProcess(c.stages, true));
}

// Zero and one stage both finish in one call that returns false. Larger counts go through stages
// up to 8 before returning to 0. Stages 6 and 200 share one schedule, so counts above 6 split no
// further.
INSTANTIATE_TEST_SUITE_P(
    Stages, MagCalSchedule,
    ::testing::Values(
        ScheduleCase{0, {{false, 0}}, 0}, ScheduleCase{1, {{false, 0}}, 0},
        ScheduleCase{2, {{true, 4}, {false, 0}}, 0}, ScheduleCase{3, {{true, 4}, {true, 6}, {false, 0}}, 0},
        ScheduleCase{4, {{true, 4}, {true, 6}, {true, 8}, {false, 0}}, 0},
        ScheduleCase{5, {{true, 2}, {true, 4}, {true, 6}, {true, 8}, {false, 0}}, 1},
        ScheduleCase{
            6, {{true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}, {true, 7}, {true, 8}, {false, 0}}, 1},
        ScheduleCase{
            200,
            {{true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}, {true, 7}, {true, 8}, {false, 0}},
            1}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) {
        // Names the case by its stage count, as each count appears once.
        return "Stages" + std::to_string(info.param.stages);
    });

TEST(MagCalBackground, RunFalseDropsThePendingStage)
{
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    Cal::Output out{};
    // The second sample, 0.2 rad about z from the first, finishes the first point and moves the
    // stage to 1.
    cal.process(Fp(kPeriodS), true, Fp(0.01f), Vec3{0.3f, 0.1f, 0.2f}, Vec3{}, Quat::identity(), Vec3{},
                false, &out);
    cal.process(Fp(kPeriodS), true, Fp(0.01f), Vec3{0.3f, 0.1f, 0.2f}, Vec3{},
                toQuat(axisAngle({0, 0, 1}, 0.2)), Vec3{}, false, &out);
    ASSERT_EQ(cal.getStage(), 1u);
    // run false returns false and abandons the stage; the finished point is never accumulated.
    EXPECT_FALSE(cal.backgroundProcess(1, false));
    EXPECT_EQ(cal.getStage(), 0u);
    EXPECT_EQ(cal.getPointCount().value(), 0.0f);
    // Nothing is left pending, so running afterwards adds no point.
    EXPECT_FALSE(cal.backgroundProcess(1, true));
    EXPECT_EQ(cal.getPointCount().value(), 0.0f);
}

TEST(MagCalBackground, APointIsAccumulatedOnce)
{
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    Cal::Output out{};
    cal.process(Fp(kPeriodS), true, Fp(0.01f), Vec3{0.3f, 0.1f, 0.2f}, Vec3{}, Quat::identity(), Vec3{},
                false, &out);
    // Moves the one-sample point into the fit: the point count becomes 1 and the statistics are
    // emptied.
    cal.doAccumulation();
    EXPECT_EQ(cal.getPointCount().value(), 1.0f);
    EXPECT_EQ(cal.getPointStatistics().count, 0u);
    // With the statistics empty, a second accumulation adds nothing.
    cal.doAccumulation();
    EXPECT_EQ(cal.getPointCount().value(), 1.0f);
}

TEST(MagCalExactFit, ExactEllipsoidPointsGiveTheExactCalibration)
{
    ExactPointFeeder feeder(kShape, kRawOffset);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    // Thirty exact points on the ellipsoid.
    feeder.feed(cal, 30);
    ASSERT_TRUE(cal.isMagAmplitudeCaled());
    // The fitted I + D must equal kShape element by element within 1e-4.
    const Cal::Mat3& m = cal.getEyePlusD();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m(i, j).value(), kShape[3 * i + j], 1e-4) << i << "," << j;
    // Same expected offset as the scenarios, (0.32, -0.155, 0.496), here within 1e-4.
    const Dvec3 offset{1.1 * 0.3 - 0.05 * 0.2, 0.05 * 0.3 - 0.9 * 0.2 + 0.02 * 0.5, -0.02 * 0.2 + 0.5};
    EXPECT_LT(distance(cal.getOffset(), offset), 1e-4);
    EXPECT_NEAR(cal.getActive().fieldStrength.value(), 1.0f, 1e-4f);
    EXPECT_LT(cal.getActive().accuracy.value(), 1e-4f);
}

// Fits of exact points of an implausible sensor are refused with the code of
// the first test they fail; the calibration stays uncalibrated.
struct ImplausibleCase
{
    // Name of the test case.
    const char* name;
    // Row-major I + D of the simulated sensor.
    double shape[9];
    // Status expected once all points are fed.
    std::uint32_t code;
};

class MagCalImplausible : public ::testing::TestWithParam<ImplausibleCase>
{
};

TEST_P(MagCalImplausible, CandidateIsRejectedWithTheFirstFailingTest)
{
    // The exact points of an implausible shape are fed one at a time.
    const ImplausibleCase& c = GetParam();
    ExactPointFeeder feeder(c.shape, kRawOffset);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    // Every status after each point is recorded, so an acceptance that is later withdrawn would
    // still be caught.
    std::set<std::uint32_t> seen;
    for (int k = 0; k < 40; ++k) {
        feeder.feed(cal, 1);
        seen.insert(cal.getCalibrationStatus());
    }
    EXPECT_EQ(cal.getCalibrationStatus(), c.code);
    EXPECT_EQ(seen.count(Cal::kAccepted), 0u);
    EXPECT_FALSE(cal.isMagAmplitudeCaled());
    // The refused candidate never reaches the active matrix, which stays the identity.
    EXPECT_EQ(cal.getEyePlusD(), Cal::Mat3::identity());
}

// Diagonal 10 in FieldTooWeak means a field of a tenth of a unit; z gain 0.25 in TooAnisotropic is
// a quarter of the others. The cross-axis cases use 0.5 against a 0.4 gain, 1.2 against gains of
// 3, and 0.35 against unit gains.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MagCalImplausible,
    ::testing::Values(
        // (I + D) = 10: a field of a tenth of a unit.
        ImplausibleCase{"FieldTooWeak", {10, 0, 0, 0, 10, 0, 0, 0, 10}, Cal::kDiagonalTooLarge},
        ImplausibleCase{"TooAnisotropic", {1, 0, 0, 0, 1, 0, 0, 0, 0.25}, Cal::kTooAnisotropic},
        ImplausibleCase{
            "CrossAxisAboveAGain", {1, 0.5, 0, 0.5, 1, 0, 0, 0, 0.4}, Cal::kOffDiagonalOverDiagonal},
        ImplausibleCase{"CrossAxisAboveOne", {3, 1.2, 0, 1.2, 3, 0, 0, 0, 3}, Cal::kOffDiagonalTooLarge},
        ImplausibleCase{"TooSkewed", {1, 0.35, 0, 0.35, 1, 0, 0, 0, 1}, Cal::kTooSkewed}),
    [](const ::testing::TestParamInfo<ImplausibleCase>& info) { return std::string(info.param.name); });

TEST(MagCalExactFit, HyperboloidIsNotAPositiveCalibration)
{
    // Readings on x^2 + y^2 - z^2 = 1 fit a matrix with a negative axis.
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    bool flip = false;
    for (int k = 0; k < 40; ++k) {
        // 13 and 40 share no factor, so (k*13)%40 visits each of 40 z levels in [-1, 1] once, in a
        // scattered order.
        const double z = -1.0 + 2.0 * ((k * 13) % 40) / 39.0;
        // r*r - z*z = 1, so every reading lies on the hyperboloid.
        const double r = std::sqrt(1.0 + z * z);
        const double phi = k * 2.399963229728653;
        // Shifted by the same centre as kRawOffset.
        const Vec3 m = toVec({r * std::cos(phi) + 0.3, r * std::sin(phi) - 0.2, z + 0.5});
        // The orientation alternates between 0 and 0.17 rad, so each sample finishes the point
        // before it.
        flip = !flip;
        Cal::Output out{};
        cal.process(Fp(kPeriodS), true, Fp(0.01f), m, Vec3{}, toQuat(axisAngle({0, 0, 1}, flip ? 0.0 : 0.17)),
                    Vec3{}, false, &out);
        // Each finished point is solved in a single background call.
        cal.backgroundProcess(1, true);
    }
    EXPECT_EQ(cal.getCalibrationStatus(), Cal::kDiagonalNegative);
    EXPECT_FALSE(cal.isMagAmplitudeCaled());
}

// Points that cover only part of the sphere fit well but are refused: the
// cube faces do not span it.
struct CoverageCase
{
    // Name of the coverage case.
    const char* name;
    // Field direction in the simulator's frame.
    Dvec3 fieldDirection;
    // Tilt swing passed to the simulator, limiting how much of the sphere the readings cover.
    double tiltSwingRad;
};

class MagCalCoverage : public ::testing::TestWithParam<CoverageCase>
{
};

// Exact sphere data that covers only a cap or a band must never be accepted.
TEST_P(MagCalCoverage, PartialCoverageIsRefused)
{
    const CoverageCase& c = GetParam();
    const double sphere[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MagFieldSimulator sim(sphere, 1.0, kRawOffset);
    sim.setRates(1.6, 1.1, 0.0);
    sim.setTiltSwing(c.tiltSwingRad);
    sim.setFieldDirection(c.fieldDirection);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    std::set<std::uint32_t> seen;
    // One sample per period; each is solved at once with one stage, so every status on the way is
    // recorded.
    for (int k = 0; k < 1000; ++k) {
        Cal::Output out{};
        const MagFieldSimulator::Sample s = sim.at(k * static_cast<double>(kPeriodS));
        cal.process(Fp(kPeriodS), true, Fp(0.01f), s.raw, Vec3{}, s.q, s.gravity, false, &out);
        cal.backgroundProcess(1, true);
        seen.insert(cal.getCalibrationStatus());
    }
    EXPECT_FALSE(cal.isMagAmplitudeCaled());
    EXPECT_EQ(seen.count(Cal::kAccepted), 0u);
    const std::uint32_t status = cal.getCalibrationStatus();
    // Either extent test may be the one that refuses, depending on the shape of the covered
    // region.
    EXPECT_TRUE(status == Cal::kExtentTooSmall || status == Cal::kExtentTooFlat) << status;
}

INSTANTIATE_TEST_SUITE_P(Traces, MagCalCoverage,
                         ::testing::Values(CoverageCase{"CapAroundTheField", {0.6, 0.0, 0.8}, 0.26},
                                           CoverageCase{"BandAroundTheEquator", {1.0, 0.0, 0.0}, 0.21}),
                         [](const ::testing::TestParamInfo<CoverageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MagCalExactFit, RestartedLearningMustSettleAndMatchTheQuality)
{
    // A sensor read at about half a unit, where more points mean a higher
    // quality: a fit of 130 points, then a restart.
    const double shape[9] = {2.2, 0.1, 0.0, 0.1, 1.8, 0.04, 0.0, 0.04, 2.0};
    ExactPointFeeder feeder(shape, kRawOffset);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    // The feeder's points are enough for an accepted fit before the restart.
    feeder.feed(cal, 132);
    ASSERT_TRUE(cal.isMagAmplitudeCaled());
    // reset restarts learning; before is taken afterwards, so it holds the calibration that reset
    // left active.
    cal.reset();
    const Cal::Calibration before = cal.getActive();

    // The first fits wait for five steady candidate accuracies; fits of up
    // to 55 points are good but far below the quality in use.
    std::set<std::uint32_t> seen;
    for (int k = 0; k < 55; ++k) {
        feeder.feed(cal, 1);
        seen.insert(cal.getCalibrationStatus());
    }
    // Both refusal reasons must appear at least once over the 55 points; a set holds each status
    // at most once.
    EXPECT_EQ(seen.count(Cal::kAccuracyUnsteady), 1u);
    EXPECT_EQ(seen.count(Cal::kQualityDrop), 1u);
    EXPECT_EQ(seen.count(Cal::kAccepted), 0u);
    // No candidate of the restarted learning may replace the calibration in use.
    EXPECT_EQ(std::memcmp(&cal.getActive(), &before, sizeof before), 0);
}

TEST(MagCalExactFit, TooManyPointsWithoutAFitRestart)
{
    // At 0.2 s per sample ten points are two seconds' worth. Each sample
    // closes the point before it.
    const double sphere[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ExactPointFeeder feeder(sphere, kRawOffset);
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    feeder.feed(
        cal, 11, [](const Dvec3&) { return true; }, 1, 0.2f);
    EXPECT_EQ(cal.getPointCount().value(), 10.0f);
    feeder.feed(
        cal, 1, [](const Dvec3&) { return true; }, 1, 0.2f);
    // One more point with no fit in between discards them all, and no candidate is left.
    EXPECT_EQ(cal.getPointCount().value(), 0.0f);
    EXPECT_EQ(cal.getCalibrationStatus(), Cal::kNoCandidate);
}

TEST(MagCalDegenerate, SolvingAnEmptySystemLeavesEverythingFinite)
{
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    // The three solver steps run directly on an empty system.
    cal.doCalibrationA();
    cal.doCalibrationB();
    cal.doCalibrationC();
    // No points, no quality: the candidate is marked invalid and not graded.
    EXPECT_EQ(cal.getCalibrationStatus(), Cal::kNoCandidate);
    // An eyePlusD element of 10000 is how the invalid candidate shows.
    EXPECT_EQ(cal.getCandidate().eyePlusD[0].value(), 10000.0f);
    EXPECT_EQ(cal.getCandidate().quality.value(), 0.0f);
    EXPECT_FALSE(cal.isMagAmplitudeCaled());
    Vec3 u;
    // The internal mapping uses the candidate, so it must stay finite even after an empty solve.
    cal.applyCalInternal(Vec3{0.1f, 0.2f, 0.3f}, &u);
    EXPECT_TRUE(isFinite(u));
}

TEST(MagCalDegenerate, IdenticalPointsGiveNoCandidate)
{
    // The field along the turning axis reads the same at every orientation.
    const double sphere[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    MagFieldSimulator sim(sphere, 1.0, kRawOffset);
    // Turning only about z with the field along z gives the same reading at every orientation.
    sim.setRates(1.6, 0.0, 0.0);
    sim.setFieldDirection({0.0, 0.0, 1.0});
    Cal cal;
    cal.init(FixedPointCal::Output{}, nullptr);
    const Cal::Output out = runTrace(cal, sim, 3.0, 1, false);
    // Many points were collected, so the missing candidate comes from their sameness, not from too
    // little data.
    EXPECT_GT(cal.getPointCount().value(), 10.0f);
    EXPECT_EQ(cal.getCalibrationStatus(), Cal::kNoCandidate);
    EXPECT_FALSE(cal.isMagAmplitudeCaled());
    EXPECT_TRUE(isFinite(out));
}

TEST(MagCalMath, FieldStrengthFromTheDiagonal)
{
    struct Case
    {
        float diagonal[3];
        float expected;
    };
    // The strength is 3 over the sum of absolute diagonal elements: 2, 1, 3 sum to 6 and give 0.5.
    // A sum of 0.375 would give 8, and like a zero sum yields 10000.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f}, 1.0f},     {{-1.0f, 1.0f, 1.0f}, 1.0f},          // magnitudes count
        {{2.0f, 1.0f, 3.0f}, 0.5f},     {{0.125f, 0.125f, 0.125f}, 10000.0f}, // sum 0.375: no plausible field
        {{0.0f, 0.0f, 0.0f}, 10000.0f},
    };
    for (const Case& c : cases) {
        Cal::Mat3 m = Cal::Mat3::zeros();
        for (int i = 0; i < 3; ++i)
            m(i, i) = Fp(c.diagonal[i]);
        // A large off-diagonal element shows that only the diagonal enters the strength.
        m(0, 1) = Fp(5.0f); // off-diagonal elements do not count
        EXPECT_FLOAT_EQ(Cal::computeFieldStrength(m).value(), c.expected) << c.diagonal[0];
    }
}

TEST(MagCalMath, SquareRootOfTheEllipsoidMatrix)
{
    Cal::Theta theta = Cal::Theta::zeros();
    const float values[5] = {0.2f, 0.1f, 0.15f, -0.05f, 0.1f};
    for (int i = 0; i < 5; ++i)
        theta[i] = Fp(values[i]);
    // V from five parameters with its trace fixed at 3; theta[2] and theta[4] land directly off
    // the diagonal.
    const Cal::Mat3 v = Cal::magnetometerformV(theta);
    EXPECT_NEAR((v(0, 0) + v(1, 1) + v(2, 2)).value(), 3.0f, 1e-6f);
    EXPECT_EQ(v(0, 1), theta[2]);
    EXPECT_EQ(v(2, 1), theta[4]);
    const Cal::Mat3 root = Cal::magnetometerComputeSqrtV(theta);
    // The root must square back to V within 1e-5 in every element.
    const Cal::Mat3 square = root * root;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(square[i].value(), v[i].value(), 1e-5f) << i;
    // Zero parameters give the identity as the root.
    EXPECT_EQ(Cal::magnetometerComputeSqrtV(Cal::Theta::zeros()), Cal::Mat3::identity());
}

TEST(MagCalMath, ScaleOfAZeroSizedFitSaturates)
{
    // A zero-sized fit saturates at 2^31 instead of dividing by zero.
    EXPECT_EQ(Cal::magnetometerComputeCo(Vec3::zeros(), Fp(0.0f)).value(), 2147483648.0f);
    EXPECT_FLOAT_EQ(Cal::magnetometerComputeCo(Vec3{1.0f, 1.0f, 0.0f}, Fp(1.5f)).value(), 2.0f);
    // The amplitude error is |1 - norm|: a norm of 0.6 gives 0.4 and a norm of 1.5 gives 0.5,
    // whatever the direction or sign.
    EXPECT_FLOAT_EQ(Cal::computeAmplitudeErr(Vec3{0.0f, 0.6f, 0.0f}).value(), 0.4f);
    EXPECT_FLOAT_EQ(Cal::computeAmplitudeErr(Vec3{0.0f, 0.0f, -1.5f}).value(), 0.5f);
}

} // namespace
} // namespace vnx::test
