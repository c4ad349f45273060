/*
 * Checks the minimal zero-rate-offset Kalman filter ZroKfMin against calibrations built with
 * ScdBuilder: first the static and time-varying constants derived from a calibration, then single
 * update steps, stored-state restore and save, and the handling of table offsets. Each test builds
 * a calibration, fills StaticCalConstants_t from it and then initialises the filter from both,
 * which the Kf helper does in that order. TimeVaryingConstants_t come from a temperature change, a
 * temperature rate and an aging value and go with every filter call. Expected values are traced by
 * hand from the calibration numbers, so many comparisons are exact or FLOAT_EQ.
 */
#include "gyroBias/ZroKfMin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "biasCorrectRig.h"
#include "gyroBias/IsAccOnTableMin.h"

namespace vnx::biastest {
namespace zroKfMin_test {

using Static = ZroKfMin::StaticCalConstants_t;
using Varying = ZroKfMin::TimeVaryingConstants_t;

// Variance value the tests expect for a channel that cannot be measured, e.g. from calcRsVar on
// invalid statistics or an outlier estimate.
constexpr float kUnknown = 2147483648.0f;
// Temperature change passed as tempChange to reach the unknown-temperature case of the
// time-varying constants.
constexpr float kNoTemperature = -256.0f;

/// Gyroscope with one count = 2^-10 rad/s and noise 8 counts: rsNoise is
/// exactly 2^-7, so rFloor is exactly 2^-14.
ScdBuilder exactNoiseScd()
{
    // Power-of-two sizes keep P exact in float, which the StartPhaseGain assert that P starts at
    // 1/16384 relies on.
    return presenterScd().gyroMatrix((1.0f / 1024.0f) * I).gyroNoise(8, 8, 8);
}

// The marker -0.02 comes out as cal.nominalLevel 0.02, and the sigma 0.05 sets the
// unknown-temperature zroSpan of 0.2.
ScdBuilder nominalScd()
{
    return presenterScd().nominalMarker(-0.02f).zroNominalSigma(0.05f).zroInitSigma(0.05f);
}

// Bundles a calibration, its static constants and a filter; members are declared in the order they
// must be filled: cal, then constants, then filter.
struct Kf
{
    explicit Kf(const ScdBuilder& scd, KfRole_e role = KF_ROLE_MAIN, std::uint8_t channels = 3)
        : cal(scd.calibration()), filter(role)
    {
        // With 2 channels the third slot is left out: rFloor[2] stays 0 and the filter never
        // writes x[2].
        constants.init(cal, channels);
        // Must follow constants.init because the filter takes the constants; a fresh filter's P
        // equals rFloor, 1/16384 for exactNoiseScd.
        filter.init(cal, constants);
    }
    Varying tv(float tempChange, float tempRate, float aging = 0.0f) const
    {
        // Arguments are temperature change, temperature rate and aging, in that order.
        return Varying(cal, constants, Fp32(tempChange), Fp32(tempRate), Fp32(aging));
    }

    FixedPointCal::Output cal;
    Static constants{};
    ZroKfMin filter;
};

// Stored-state record for setDcd with the same offset and variance on all axes; zro2 holds the
// negated offset, so a value written by getDcd differs from what was stored.
dcdAlg4MinFixedInnards_s storedState(std::uint32_t state, float zro, float variance,
                                     float temperature = 25.0f)
{
    dcdAlg4MinFixedInnards_s d;
    // Starts from the empty record so every field not set below keeps its empty value.
    dcdAlg4MinFixedInnardsSetEmpty(&d);
    for (int c = 0; c < 3; ++c) {
        d.zro[c] = zro;
        d.zroVariance[c] = variance;
        d.zro2[c] = -zro;
    }
    d.temperature = temperature;
    // Whether setDcd restores depends on state and role: per RestoreFollowsTheRole, 11 restores
    // only for the main and check-restored roles, while 12 and 28 restore for the check role too.
    d.state = state;
    return d;
}

const bool kNoSkip[3] = {false, false, false};

// --- constants -------------------------------------------------------------

TEST(ZroKfMinConstants, PresenterAt125HzWithoutNominalLevel)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    Static k{};
    k.init(cal);
    EXPECT_FLOAT_EQ(k.rFloor[0].value(), 4e-6f); // 0.002^2
    EXPECT_FLOAT_EQ(k.pScale.value(), 0.05f);    // 20 samples in 0.16 s
    EXPECT_FLOAT_EQ(k.pOnTable[2].value(), 2e-7f);
    EXPECT_EQ(k.zroStep.value(), 0.0f);
    EXPECT_EQ(k.gainFloor.value(), 0.0f);
    EXPECT_EQ(k.qNominal.value(), 0.0f);
    EXPECT_EQ(k.rateSamples, 125);
    // 0.01 spread over rateSamples - 1 = 124 samples.
    EXPECT_FLOAT_EQ(k.pFloorPhase1.value(), 0.01f / 124.0f);
    // 0.008 is the 125-Hz sample period, divided by 25.
    EXPECT_FLOAT_EQ(k.weightFloor.value(), 0.008f / 25.0f);
    EXPECT_FLOAT_EQ(k.tempRateFloor.value(), 0.05f * std::sqrt(0.016f));
    EXPECT_EQ(k.agingLimit, 0xFFFFFFFFu);
    // Quiet gyroscope: three times its noise.
    EXPECT_FLOAT_EQ(k.consistencyLimit.value(), 0.006f);
    // Without a nominal level the drift rule gives 0: one second of samples
    // (1 / 0.008f is just below 125).
    EXPECT_EQ(k.gapSamples, static_cast<std::int32_t>(std::floor(cal.rate)));
    // The float rate sits just below 125, so its floor may be 124.
    EXPECT_GE(k.gapSamples, 124);
}

TEST(ZroKfMinConstants, NominalLevelSetsGapStepAndCaps)
{
    const FixedPointCal::Output cal = nominalScd().calibration();
    ASSERT_FLOAT_EQ(cal.nominalLevel, 0.02f);
    Static k{};
    k.init(cal);
    EXPECT_FLOAT_EQ(k.driftPerPeriod8.value(), 20.0f);
    // 20 / 0.0003 = 66666.7, floored to 66666 samples.
    EXPECT_EQ(k.gapSamples, static_cast<std::int32_t>(std::floor(20.0f / 0.0003f)));
    EXPECT_FLOAT_EQ(k.zroStep.value(), 0.002f); // min(0.1 x level, term / 2)
    // 0.002 x 0.31830987 x 0.008 is about 5.09e-6.
    EXPECT_FLOAT_EQ(k.gainFloor.value(), 0.002f * 0.31830987f * 0.008f);
    // 0.0016 / 1000 = 1.6e-6.
    EXPECT_FLOAT_EQ(k.qNominal.value(), 0.04f * 0.04f / 1000.0f);
    // (2 x 0.02)^2 = 0.0016.
    EXPECT_FLOAT_EQ(k.nominalSq4.value(), 0.0016f);
}

TEST(ZroKfMinConstants, NoisyGyroscopeJudgesTablesByTheNominalLevel)
{
    Static k{};
    k.init(nominalScd().gyroNoise(4, 4, 4).calibration()); // 5 x 0.004 > 0.017
    // Three times the 0.004 noise would give 0.012; the nominal level 0.02 is used instead.
    EXPECT_FLOAT_EQ(k.consistencyLimit.value(), 0.02f);
}

TEST(ZroKfMinConstants, TablesAreJudgedByTheNominalLevelExactlyWhereTheOnTableDetectorWatchesAcceleration)
{
    // A gyroscope too noisy to judge a table offset by its noise is one
    // whose still spread the on-table detector cannot tell from a turn, so
    // that it watches the acceleration instead: both read the spread of a
    // still run at the device's rate. Over the 0.4-s run a faster rate shows
    // more of the noise's tail; read at 125 Hz by one and at the device's
    // rate by the other, a gyroscope of 3.3 counts at 1 kHz was watched by
    // its acceleration but judged by its noise.
    int watched = 0, notWatched = 0;
    // Sweeps six periods against six noise levels; consistencyLimit equal to nominalLevel marks
    // the nominal-level branch, which must hold exactly when IsAccOnTableMin watches acceleration.
    for (double periodS : {0.02, 0.008, 0.004, 0.002, 0.001, 0.0005}) {
        for (float counts : {2.0f, 3.0f, 3.3f, 3.4f, 3.6f, 4.0f}) {
            SCOPED_TRACE(testing::Message() << periodS << " s, noise " << counts << " counts");
            const FixedPointCal::Output cal =
                nominalScd().period(periodS).gyroNoise(counts, counts, counts).calibration();
            IsAccOnTableMin table;
            table.init(cal);
            Static k{};
            k.init(cal);
            const bool byNominalLevel = k.consistencyLimit.value() == cal.nominalLevel;
            EXPECT_EQ(byNominalLevel, table.accelerationWatched());
            (table.accelerationWatched() ? watched : notWatched) += 1;
        }
    }
    // The table holds gyroscopes on both sides at most rates.
    EXPECT_GT(watched, 10);
    // Both counts must be well filled, or the equality above could hold by having only one kind of
    // case.
    EXPECT_GT(notWatched, 10);
}

TEST(ZroKfMinConstants, TwoChannelsReadYAndZWithoutTableVarianceFloor)
{
    // Axis x noisy and tiny noise on y and z.
    const FixedPointCal::Output cal = presenterScd().gyroNoise(100, 0.01f, 0.02f).calibration();
    Static three{};
    three.init(cal, 3);
    Static two{};
    two.init(cal, 2);
    EXPECT_FLOAT_EQ(two.rFloor[0].value(), 5.9604645e-8f); // 1e-10 lifted to 2^-24
    // pOnTable is rFloor scaled by pScale 0.05.
    EXPECT_FLOAT_EQ(two.pOnTable[0].value(), 5.9604645e-8f * 0.05f);
    EXPECT_EQ(two.rFloor[2].value(), 0.0f);
    // With three channels the table variance is at least 2^-28.
    EXPECT_FLOAT_EQ(three.pOnTable[1].value(), 3.7252903e-9f);
    // The noisy x axis does not count with two channels, but still sets the
    // limit through the largest noise. With three channels it would judge
    // tables by the nominal level, which a per-unit calibration does not
    // have: three times the noise then too, not a limit of 0 that no table
    // offset could meet.
    EXPECT_FLOAT_EQ(two.consistencyLimit.value(), 0.3f);
    EXPECT_FLOAT_EQ(three.consistencyLimit.value(), 0.3f);
}

TEST(ZroKfMinConstants, TimeVaryingWordsFollowTemperatureAndAging)
{
    const FixedPointCal::Output cal = nominalScd().calibration();
    Static k{};
    k.init(cal);

    // Temperature change 2, rate 0 and aging 1e-4.
    const Varying still(cal, k, Fp32(2.0f), Fp32(0.0f), Fp32(1e-4f));
    // Zero temperature rate adds no process noise per sample.
    EXPECT_EQ(still.qPerSample.value(), 0.0f);
    EXPECT_FLOAT_EQ(still.zroSpan.value(), 0.02f); // 2 x 0.0003 + 1e-4, lifted to the level
    // With zero rate the phase-3 caps collapse to the static gainFloor and qNominal.
    EXPECT_EQ(still.gainCapPhase3.value(), k.gainFloor.value());
    EXPECT_EQ(still.pCapPhase3.value(), k.qNominal.value());
    // sqrt(64 x 0.02) = sqrt(1.28), about 1.131.
    EXPECT_FLOAT_EQ(still.outlierLimit.value(), std::sqrt(64.0f * 0.02f));

    const Varying unknown(cal, k, Fp32(kNoTemperature), Fp32(0.125f), Fp32(0.0f));
    EXPECT_FLOAT_EQ(unknown.zroSpan.value(), 0.2f); // 4 x nominal sigma
    // Rate times 0.0003 plus the level, over 0.016: (3.75e-5 + 0.02) x 0.016 = 3.206e-4, so q is
    // about 1.03e-7.
    const float drift = (0.125f * 0.0003f + 0.02f) * 0.016f;
    EXPECT_FLOAT_EQ(unknown.qPerSample.value(), drift * drift);
    // n = min(8, 0.02 / (2 x 0.125 x 0.0003), max(4, 0.002 / (0.125 x 0.0003))) = 8.
    EXPECT_FLOAT_EQ(unknown.gainCapPhase3.value(), 0.008f / 8.0f);
}

TEST(ZroKfMinConstants, WithoutNominalLevelTheRunningCapsFallAway)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    Static k{};
    k.init(cal);
    const Varying tv(cal, k, Fp32(1.0f), Fp32(0.125f), Fp32(0.0f));
    // An infinite gain cap and a NaN variance cap; the step below shows that neither changes K or
    // P.
    EXPECT_TRUE(std::isinf(tv.gainCapPhase3.value()));
    EXPECT_TRUE(std::isnan(tv.pCapPhase3.value()));

    // Running phase: P and K pass unchanged by the caps.
    Kf kf(presenterScd());
    // One table offset moves a fresh filter to the running phase.
    kf.filter.processDeviceOnTable(tv, true, v3(0, 0, 0));
    ASSERT_EQ(kf.filter.phase(), ZroKfMin::KF_PHASE_RUNNING);
    // The update adds qPerSample before computing the gain, so the expected gain uses the widened
    // P.
    const Fp32 p = kf.filter.p()[0] + tv.qPerSample;
    // R = 3P on x gives K = P / (P + R) = 0.25; the other axes see zero error.
    const Vector3 rVar = v3(3 * p.value(), 1, 1);
    kf.filter.updateWithConstraint(tv, v3(0.01f, 0, 0), v3(0, 0, 0), rVar, kNoSkip);
    const Fp32 k0 = ZroKfMin::computeKalmanGain(p, rVar[0]);
    EXPECT_EQ(kf.filter.x()[0].value(), (k0 * Fp32(0.01f)).value());
    EXPECT_EQ(kf.filter.p()[0].value(), ((Fp32(1.0f) - k0) * p).value());
}

// --- one filter step -------------------------------------------------------

struct StartGainCase
{
    const char* name;
    float p;      // variance before the step (after the phase-1 floor)
    float rOverP; // R as a multiple of P
    float error;  // r - x
    float expectedK;
};

// Empty fixture that carries StartGainCase parameters.
class StartPhaseGain : public ::testing::TestWithParam<StartGainCase>
{
};

TEST_P(StartPhaseGain, IsHeldBetweenWeightAndCap)
{
    const StartGainCase& c = GetParam();
    Kf kf(exactNoiseScd());
    const Varying tv = kf.tv(0.0f, 0.0f); // no process noise
    ASSERT_EQ(kf.filter.p()[0].value(), 1.0f / 16384.0f);
    // Adds the difference so P lands exactly on c.p; all three cases use values whose float sum is
    // exact.
    kf.filter.addPDueToPowerGap(Fp32(c.p - 1.0f / 16384.0f));
    ASSERT_EQ(kf.filter.p()[0].value(), c.p);

    const Vector3 rVar = v3(c.p * c.rOverP, c.p * c.rOverP, c.p * c.rOverP);
    kf.filter.updateWithConstraint(tv, v3(c.error, 0, 0), v3(0.01f, 0.01f, 0.01f), rVar, kNoSkip);
    // x started at 0, so the new x is K times the error and P shrinks by the factor 1 - K.
    EXPECT_FLOAT_EQ(kf.filter.x()[0].value(), c.expectedK * c.error) << c.name;
    EXPECT_FLOAT_EQ(kf.filter.p()[0].value(), (1.0f - c.expectedK) * c.p) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ZroKfMin, StartPhaseGain,
    ::testing::Values(StartGainCase{"gain 0.5 is capped at 0.149", 0.001f, 1.0f, 0.01f, 0.149f},
                      StartGainCase{"gain 0.001 is lifted to the weight", 0.001f, 999.0f, 0.01f, 0.01f},
                      // e^2 = 64 P: 0.5 x 16/64 = 0.125, between weight and cap.
                      StartGainCase{"a 4-sigma innovation scales the gain", 1.0f / 4096.0f, 1.0f, 0.125f,
                                    0.125f}),
    [](const ::testing::TestParamInfo<StartGainCase>& info) { return std::to_string(info.index); });

TEST(ZroKfMin, RunningWithSteadyTemperatureUsesTheGainFloor)
{
    Kf kf(nominalScd());
    const Varying tv = kf.tv(1.0f, 0.0f);
    kf.filter.processDeviceOnTable(tv, true, v3(0, 0, 0));
    ASSERT_EQ(kf.filter.phase(), ZroKfMin::KF_PHASE_RUNNING);
    // P above qNominal means the variance cap, equal to qNominal at zero rate, is the one that
    // binds.
    ASSERT_GT(kf.filter.p()[0].value(), tv.qNominal.value());

    // R far below and far above P give the same result: the gain is pinned to gainFloor and P to
    // the cap whatever R is.
    for (float rVar : {1e-9f, 1e3f}) {
        ZroKfMin f(KF_ROLE_MAIN);
        // Copies the running filter on each pass so both R values start from the same state.
        f = kf.filter;
        f.updateWithConstraint(tv, v3(0.01f, 0, 0), v3(0, 0, 0), v3(rVar, rVar, rVar), kNoSkip);
        EXPECT_FLOAT_EQ(f.x()[0].value(), tv.gainFloor.value() * 0.01f) << rVar;
        EXPECT_FLOAT_EQ(f.p()[0].value(), (1.0f - tv.gainFloor.value()) * tv.qNominal.value()) << rVar;
    }
}

TEST(ZroKfMin, SkippedChannelGetsNoProcessNoiseButIsUpdated)
{
    Kf kf(presenterScd());
    // State 12 restores for the main role as well, with P = 1e-5.
    kf.filter.setDcd(kf.cal, kf.constants, storedState(12, 0.0f, 1e-5f));
    ASSERT_EQ(kf.filter.phase(), ZroKfMin::KF_PHASE_RESTORED);
    const Varying tv = kf.tv(1.0f, 0.5f, 1e-3f);
    ASSERT_GT(tv.qPerSample.value(), 0.0f);
    const bool skip[3] = {true, false, false};
    const Vector3 rVar = v3(1e-5f, 1e-5f, 1e-5f);
    // Channel 0 is skipped, so its P gets no process noise before the gain, while channel 1 adds
    // qPerSample and qPhase2 first.
    kf.filter.updateWithConstraint(tv, v3(0.001f, 0.001f, 0), v3(0, 0, 0), rVar, skip);

    const Fp32 p0(1e-5f);
    const Fp32 k0 = ZroKfMin::computeKalmanGain(p0, rVar[0]);
    EXPECT_EQ(kf.filter.x()[0].value(), (k0 * Fp32(0.001f)).value());
    EXPECT_EQ(kf.filter.p()[0].value(), ((Fp32(1.0f) - k0) * p0).value());
    const Fp32 p1 = p0 + tv.qPerSample + tv.qPhase2;
    const Fp32 k1 = ZroKfMin::computeKalmanGain(p1, rVar[1]);
    EXPECT_EQ(kf.filter.p()[1].value(), ((Fp32(1.0f) - k1) * p1).value());
}

TEST(ZroKfMin, VarianceNeverDropsBelowTwoPowMinus28)
{
    Kf kf(presenterScd());
    kf.filter.setDcd(kf.cal, kf.constants, storedState(12, 0.0f, 1e-12f));
    // A tiny R drives P toward zero; it stops at 2^-28, 3.7252903e-9.
    kf.filter.updateWithConstraint(kf.tv(0, 0), v3(0, 0, 0), v3(0, 0, 0), v3(1e-12f, 1e-12f, 1e-12f),
                                   kNoSkip);
    EXPECT_EQ(kf.filter.p()[0].value(), 3.7252903e-9f);
}

TEST(ZroKfMin, KalmanGainStaysBelowOne)
{
    // Zero P and R, or an R negligible against P, both give the same fixed value below 1 instead
    // of 1 or NaN.
    EXPECT_EQ(ZroKfMin::computeKalmanGain(Fp32(0.0f), Fp32(0.0f)).value(), 0.99999988f);
    EXPECT_EQ(ZroKfMin::computeKalmanGain(Fp32(1.0f), Fp32(1e-12f)).value(), 0.99999988f);
    // 1 / (1 + 3) = 0.25.
    EXPECT_EQ(ZroKfMin::computeKalmanGain(Fp32(1.0f), Fp32(3.0f)).value(), 0.25f);
}

TEST(ZroKfMin, MeasurementVarianceFromWindowSpreadAndError)
{
    Kf kf(presenterScd());
    const Varying tv = kf.tv(0.0f, 0.125f, 1e-4f);
    CalcPeak2Peak::Output stats{};
    Vector3 rVar{};
    bool skip[3] = {true, true, true};

    // Invalid statistics give the unknown variance on every axis and clear every skip flag.
    kf.filter.calcRsVar(tv, v3(0, 0, 0), v3(0, 0, 0), stats, rVar, skip);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(rVar[c].value(), kUnknown) << "statistics not valid";
        EXPECT_FALSE(skip[c]);
    }

    stats.valid = 1;
    stats.spread[0] = Fp32(0.01f);
    stats.spread[1] = Fp32(0.003f);
    stats.spread[2] = Fp32(0.01f);
    // Start phase: half the spread, squared, at least rFloor. The shaken z
    // accelerometer axis marks the y rate; the x rate is never marked.
    kf.filter.calcRsVar(tv, v3(0, 0, 0), v3(1, 1, 0.07f), stats, rVar, skip);
    // (0.01 / 2)^2 = 2.5e-5.
    EXPECT_FLOAT_EQ(rVar[0].value(), 2.5e-5f);
    // (0.003 / 2)^2 = 2.25e-6 is below rFloor, so it is raised to 4e-6.
    EXPECT_FLOAT_EQ(rVar[1].value(), 4e-6f);
    EXPECT_FALSE(skip[0]);
    EXPECT_TRUE(skip[1]);
    EXPECT_TRUE(skip[2]) << "z looks at the y accelerometer axis";

    // Restored: an estimate beyond the outlier limit is not measured, one
    // between the span and the limit gets R inflated by e^2 / span, one
    // within the span plain (spread + e)^2.
    kf.filter.setDcd(kf.cal, kf.constants, storedState(12, 0.0f, 1e-5f));
    const Varying aged = kf.tv(0.0f, 0.125f, 1e-3f);
    // With no temperature change and aging 1e-3, zroSpan comes out at 1e-3.
    ASSERT_NEAR(aged.zroSpan.value(), 1e-3f, 1e-9f);
    // x at 0.4 is past the outlier limit sqrt(64 x 1e-3), about 0.253; y at 0.0005 is within the
    // span; z at 0.01 lies between the two.
    kf.filter.calcRsVar(aged, v3(0.4f, 0.0005f, 0.01f), v3(0, 0, 0), stats, rVar, skip);
    EXPECT_EQ(rVar[0].value(), kUnknown);
    EXPECT_TRUE(skip[0]);
    // (0.0035)^2 = 1.225e-5.
    EXPECT_FLOAT_EQ(rVar[1].value(), (0.003f + 0.0005f) * (0.003f + 0.0005f));
    EXPECT_FALSE(skip[1]);
    // 0.01 + 1e-4 / 1e-3 = 0.11, so R is 0.0121.
    const float inflated = 0.01f + 0.01f * 0.01f / aged.zroSpan.value();
    EXPECT_FLOAT_EQ(rVar[2].value(), inflated * inflated);
    EXPECT_FALSE(skip[2]);
}

TEST(ZroKfMin, PowerGapWidensOnlyAStartingFilter)
{
    Kf kf(presenterScd());
    kf.filter.addPDueToPowerGap(Fp32(1.0f));
    // A fresh filter's P is rFloor 4e-6 plus the gap: 1.000004.
    EXPECT_FLOAT_EQ(kf.filter.p()[1].value(), 1.000004f);

    kf.filter.setDcd(kf.cal, kf.constants, storedState(12, 0.0f, 1e-5f));
    kf.filter.addPDueToPowerGap(Fp32(1.0f));
    // A restored filter keeps its stored variance, and so does a running one below.
    EXPECT_EQ(kf.filter.p()[1].value(), 1e-5f);

    kf.filter.processDeviceOnTable(kf.tv(0, 0), true, v3(0, 0, 0));
    ASSERT_EQ(kf.filter.phase(), ZroKfMin::KF_PHASE_RUNNING);
    kf.filter.addPDueToPowerGap(Fp32(1.0f));
    EXPECT_EQ(kf.filter.p()[1].value(), 1e-5f);
}

// --- stored state ----------------------------------------------------------

struct RestoreCase
{
    KfRole_e role;
    std::uint32_t state;
    ZroKfMin::KfPhase_e phase;
    float x; // restored offset, 0 for a restart
};

TEST(ZroKfMin, RestoreFollowsTheRole)
{
    const RestoreCase cases[] = {
        {KF_ROLE_MAIN, 11, ZroKfMin::KF_PHASE_RESTORED, 0.02f},
        {KF_ROLE_CHECK_RESTORED, 11, ZroKfMin::KF_PHASE_RESTORED, 0.02f},
        {KF_ROLE_CHECK, 11, ZroKfMin::KF_PHASE_START, 0.0f},
        {KF_ROLE_CHECK, 5, ZroKfMin::KF_PHASE_START, 0.0f},
        {KF_ROLE_CHECK, 19, ZroKfMin::KF_PHASE_START, 0.0f},
        {KF_ROLE_CHECK, 12, ZroKfMin::KF_PHASE_RESTORED, 0.02f},
        {KF_ROLE_CHECK, 28, ZroKfMin::KF_PHASE_RESTORED, 0.02f},
        {KF_ROLE_CHECK2, 28, ZroKfMin::KF_PHASE_START, 0.0f},
    };
    for (const RestoreCase& c : cases) {
        Kf kf(presenterScd(), c.role);
        kf.filter.setDcd(kf.cal, kf.constants, storedState(c.state, 0.02f, 3e-6f));
        EXPECT_EQ(kf.filter.phase(), c.phase) << c.role << " " << c.state;
        EXPECT_EQ(kf.filter.x()[2].value(), c.x) << c.role << " " << c.state;
        // A restarted filter starts P at rFloor; a restored one keeps the stored 3e-6.
        EXPECT_EQ(kf.filter.p()[2].value(), c.x != 0.0f ? 3e-6f : kf.constants.rFloor[2].value());
        // Restoring, or failing to, always leaves confidence at 0.
        EXPECT_EQ(kf.filter.confidenceLevel(), 0);
    }
}

TEST(ZroKfMin, StoredStateBytesFollowTheRole)
{
    for (KfRole_e role : {KF_ROLE_MAIN, KF_ROLE_CHECK, KF_ROLE_CHECK2, KF_ROLE_CHECK_RESTORED}) {
        Kf kf(presenterScd(), role);
        kf.filter.setDcd(kf.cal, kf.constants, storedState(28, 0.03f, 2e-6f));
        dcdAlg4MinFixedInnards_s before;
        // A byte pattern that getDcd never produces by chance, so any byte it leaves alone stays
        // recognisable.
        std::memset(&before, 0xA5, sizeof before);
        dcdAlg4MinFixedInnards_s after = before;
        kf.filter.getDcd(after);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&before);
        const unsigned char* a = reinterpret_cast<const unsigned char*>(&after);
        for (std::size_t i = 0; i < sizeof before; ++i) {
            // Main writes the first 36 bytes, the check role only bytes 24 to 35, where the CHECK
            // assertion below finds zro2; the other roles write nothing.
            const bool written =
                (role == KF_ROLE_MAIN && i < 36) || (role == KF_ROLE_CHECK && i >= 24 && i < 36);
            if (!written) {
                EXPECT_EQ(a[i], b[i]) << "role " << role << " byte " << i;
            }
        }
        if (role == KF_ROLE_MAIN) {
            EXPECT_EQ(after.zro[0], 0.03f);
            EXPECT_EQ(after.zroVariance[1], 2e-6f);
            // Main writes its own offset into zro2 too, replacing the -0.03 the record held.
            EXPECT_EQ(after.zro2[2], 0.03f);
        }
        if (role == KF_ROLE_CHECK) {
            EXPECT_EQ(after.zro2[0], 0.03f);
        }
    }
}

TEST(ZroKfMin, CopyTakesStateButKeepsRole)
{
    Kf a(presenterScd(), KF_ROLE_MAIN);
    Kf b(presenterScd(), KF_ROLE_CHECK2);
    a.filter.processDeviceOnTable(a.tv(0, 0), true, v3(0.1f, 0.2f, 0.3f));
    b.filter = a.filter;
    EXPECT_EQ(b.filter.role(), KF_ROLE_CHECK2);
    EXPECT_EQ(b.filter.phase(), ZroKfMin::KF_PHASE_RUNNING);
    // One table offset sets confidence to 1, and the copy keeps it.
    EXPECT_EQ(b.filter.confidenceLevel(), 1);
    EXPECT_EQ(b.filter.x(), a.filter.x());
    EXPECT_EQ(b.filter.p(), a.filter.p());
}

// --- table offsets ----------------------------------------------------------

TEST(ZroKfMin, ConsistentTableOffsetsRaiseConfidenceToThree)
{
    Kf kf(presenterScd());
    const Varying tv = kf.tv(0, 0);
    const Vector3 first = v3(0.01f, 0.02f, 0.03f);
    kf.filter.processDeviceOnTable(tv, true, first);
    kf.filter.processDeviceOnTable(tv, true, v3(0.011f, 0.021f, 0.031f));
    kf.filter.processDeviceOnTable(tv, true, v3(0.012f, 0.022f, 0.032f));
    kf.filter.processDeviceOnTable(tv, true, v3(0.013f, 0.023f, 0.033f));
    // Each consistent offset after the first raises confidence by one; the estimate stays at the
    // first offset.
    EXPECT_EQ(kf.filter.confidenceLevel(), 3);
    EXPECT_EQ(kf.filter.phase(), ZroKfMin::KF_PHASE_RUNNING);
    EXPECT_EQ(kf.filter.x(), first);
}

TEST(ZroKfMin, InconsistentTableOffsetRestartsByRole)
{
    struct Case
    {
        KfRole_e role;
        std::uint8_t confidence;
        ZroKfMin::KfPhase_e phase;
    };
    const Case cases[] = {{KF_ROLE_MAIN, 1, ZroKfMin::KF_PHASE_RUNNING},
                          {KF_ROLE_CHECK, 0, ZroKfMin::KF_PHASE_RESTORED},
                          {KF_ROLE_CHECK2, 0, ZroKfMin::KF_PHASE_START},
                          {KF_ROLE_CHECK_RESTORED, 3, ZroKfMin::KF_PHASE_RUNNING}};
    for (const Case& c : cases) {
        Kf kf(presenterScd(), c.role);
        const Varying tv = kf.tv(0, 0);
        // Three zero offsets reach confidence 3, as the ASSERT below checks.
        for (int i = 0; i < 3; ++i)
            kf.filter.processDeviceOnTable(tv, true, v3(0, 0, 0));
        ASSERT_EQ(kf.filter.confidenceLevel(), 3);
        const Vector3 m = v3(0.05f, -0.05f, 0.01f);
        // 0.05 differs from 0 by more than the presenter's limit of 0.006.
        kf.filter.processDeviceOnTable(tv, false, m);
        EXPECT_EQ(kf.filter.confidenceLevel(), c.confidence) << c.role;
        EXPECT_EQ(kf.filter.phase(), c.phase) << c.role;
        // Every role takes the new offset and resets P to pOnTable; only confidence and phase
        // depend on the role.
        EXPECT_EQ(kf.filter.x(), m) << c.role;
        EXPECT_EQ(kf.filter.p()[1].value(), kf.constants.pOnTable[1].value()) << c.role;
    }
}

TEST(ZroKfMin, DifferenceAtTheConsistencyLimitIsConsistent)
{
    Kf kf(presenterScd());
    const Varying tv = kf.tv(0, 0);
    const float limit = tv.consistencyLimit.value();
    ASSERT_GT(limit, 0.0f);
    bool consistent = false;
    Vector3 diff{};
    // A difference exactly at the limit still counts as consistent; diff[1] reads limit though the
    // offset given was -limit.
    kf.filter.isZroConsistent(tv, v3(limit, -limit, 0), consistent, diff);
    EXPECT_TRUE(consistent);
    EXPECT_EQ(diff[1].value(), limit);
    // One float step past the limit fails.
    kf.filter.isZroConsistent(tv, v3(0, 0, std::nextafter(limit, 1.0f)), consistent, diff);
    EXPECT_FALSE(consistent);
}

TEST(ZroKfMin, TwoChannelsLeaveTheThirdSlotAlone)
{
    Kf kf(presenterScd(), KF_ROLE_MAIN, 2);
    const Varying tv = kf.tv(0, 0);
    // Only x and y take the offset; x[2] stays 0.
    kf.filter.processDeviceOnTable(tv, false, v3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(kf.filter.x(), v3(0.1f, 0.2f, 0.0f));
    bool consistent = false;
    Vector3 diff{};
    // A z offset of 5.0 is ignored, so the pair stays consistent and diff[2] is 0.
    kf.filter.isZroConsistent(tv, v3(0.1f, 0.2f, 5.0f), consistent, diff);
    EXPECT_TRUE(consistent);
    EXPECT_EQ(diff[2].value(), 0.0f);
}

} // namespace zroKfMin_test
} // namespace vnx::biastest
