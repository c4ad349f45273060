#include "gyroBias/BiasCorrectMin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "biasCorrectRig.h"
#include "common/NodeManager.h"
#include "log/Logger.h"

namespace vnx::biastest {
namespace {

constexpr auto kStart = ZroKfMin::KF_PHASE_START;
constexpr auto kRestored = ZroKfMin::KF_PHASE_RESTORED;
constexpr auto kRunning = ZroKfMin::KF_PHASE_RUNNING;

const float kOffset10mrad[3] = {10, 10, 10}; // counts of 0.001 rad/s

/// One minute at 125 Hz.
constexpr int kOneMinute = 7500;

dcdAlg4MinFixedInnards_s storedState(std::uint32_t state, float zro, float temperature = 25.0f)
{
    dcdAlg4MinFixedInnards_s d;
    dcdAlg4MinFixedInnardsSetEmpty(&d);
    for (int c = 0; c < 3; ++c) {
        d.zro[c] = zro;
        d.zroVariance[c] = 1e-6f;
        d.zro2[c] = -zro;
    }
    d.temperature = temperature;
    d.state = state;
    return d;
}

bool allConverged(const BiasCorrectMin& b)
{
    for (const ZroKfMin* f : {&b.mainEstimator(), &b.checkEstimator(), &b.check2Estimator()})
        if (f->phase() != kRunning || f->confidenceLevel() != 3)
            return false;
    return true;
}

// --- learning state --------------------------------------------------------

TEST(BiasCorrectMin, WorseStateComparison)
{
    struct Case
    {
        std::uint32_t a, b;
        bool worse;
    };
    const Case cases[] = {{12, 28, false}, {11, 28, false}, {10, 11, true}, {6, 9, true},
                          {9, 6, false},   {1, 1, false},   {1, 5, true},   {28, 12, false}};
    for (const Case& c : cases)
        EXPECT_EQ(BiasCorrectMin::isDcdWorseThan(c.a, c.b), c.worse) << c.a << " " << c.b;

    EXPECT_TRUE(BiasCorrectMin::isDcdStateBad(storedState(28, 0, -256.0f)));
    EXPECT_TRUE(BiasCorrectMin::isDcdStateBad(storedState(4, 0)));
    EXPECT_TRUE(BiasCorrectMin::isDcdStateBad(storedState(29, 0)));
    EXPECT_FALSE(BiasCorrectMin::isDcdStateBad(storedState(5, 0)));
}

TEST(BiasCorrectMin, StateValidityChecksTheOpenValuesToo)
{
    struct Case
    {
        std::uint32_t state;
        ZroKfMin::KfPhase_e pm;
        std::uint8_t cm;
        ZroKfMin::KfPhase_e pc;
        std::uint8_t cc;
        ZroKfMin::KfPhase_e p2;
        std::uint8_t c2;
        bool valid;
    };
    const Case cases[] = {
        {1, kStart, 0, kStart, 0, kStart, 0, true},
        {1, kStart, 1, kStart, 0, kStart, 0, false}, // "Main" at confidence 0 in states 1-4
        {2, kStart, 0, kRunning, 1, kStart, 0, true},
        {2, kStart, 0, kRunning, 2, kStart, 0, false},
        {6, kRunning, 1, kRestored, 0, kStart, 0, true},
        {6, kRunning, 1, kRestored, 1, kStart, 0, false},
        {12, kRunning, 3, kRestored, 0, kStart, 0, true},
        {12, kRunning, 3, kRestored, 0, kRestored, 0, false},
        {16, kRunning, 3, kRunning, 3, kStart, 0, true},
        {28, kRunning, 3, kRunning, 3, kRunning, 3, true},
        {28, kRunning, 3, kRunning, 3, kRunning, 2, false},
        {27, kRunning, 3, kRunning, 3, kRunning, 3, false},
        {0, kRunning, 0, kStart, 0, kStart, 0, false},
        {29, kRunning, 3, kRunning, 3, kRunning, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isStateValid(c.state, c.pm, c.cm, c.pc, c.cc, c.p2, c.c2), c.valid) << c.state;
}

TEST(BiasCorrectMin, FreshObjectOffersTheEmptyStateUntilMainRuns)
{
    BiasRig rig(presenterScd());
    dcdAlg4MinFixedInnards_s d;
    EXPECT_TRUE(rig.bias.getDcd(d));
    EXPECT_EQ(d.state, 1u);
    EXPECT_EQ(d.temperature, 0.0f);

    int n = 0;
    for (; n < 200 && rig.bias.mainEstimator().phase() != kRunning; ++n) {
        EXPECT_FALSE(rig.bias.isDcdReady()) << n;
        rig.step(kOffset10mrad, 0.0f);
    }
    ASSERT_EQ(rig.bias.mainEstimator().phase(), kRunning);
    EXPECT_TRUE(rig.bias.isDcdReady());

    // Stored: not offered again while nothing changes...
    EXPECT_TRUE(rig.bias.getDcd(d));
    rig.bias.notifyDcdWritten();
    EXPECT_FALSE(rig.bias.isDcdReady());
    // ...until the learning reaches another state.
    rig.run(kOneMinute, kOffset10mrad, 0.0f);
    ASSERT_EQ(rig.bias.getState(), BCM_STATE_BEST);
    EXPECT_TRUE(rig.bias.isDcdReady());
}

TEST(BiasCorrectMin, BestStateOfTwentyEightGivesWayToALaterLearnedOne)
{
    // A stored state of full confidence whose offset is wrong: the table
    // corrects "Main", and the learning starts over from the rest, through
    // states below 28 (but at 11 or above) that replace the stored best.
    const dcdAlg4MinFixedInnards_s stored = storedState(28, 0.05f);
    BiasRig rig(presenterScd(), &stored);
    ASSERT_EQ(rig.bias.bestDcd().state, 28u);
    int n = 0;
    auto learnedBelowBest = [&] { return rig.bias.getState() >= 11 && rig.bias.getState() < 28; };
    for (; n < 1000 && !learnedBelowBest(); ++n)
        rig.step(kOffset10mrad, 0.0f);
    ASSERT_TRUE(learnedBelowBest()) << "after " << n << " samples, state " << rig.bias.getState();

    dcdAlg4MinFixedInnards_s d;
    EXPECT_TRUE(rig.bias.getDcd(d));
    EXPECT_EQ(d.state, static_cast<std::uint32_t>(rig.bias.getState()));
    EXPECT_EQ(rig.bias.bestDcd().state, d.state);
    EXPECT_NEAR(d.zro[0], 0.01f, 1e-6f);
    EXPECT_EQ(d.temperature, 25.0f);
}

TEST(BiasCorrectMin, LowerStateDoesNotReplaceABetterBest)
{
    // State 9 stored; a fresh run reaches only state 5 or so first.
    dcdAlg4MinFixedInnards_s stored = storedState(9, 0.01f, -256.0f);
    BiasRig rig(presenterScd(), &stored);
    for (int n = 0; n < 100 && rig.bias.getState() < 5; ++n)
        rig.step(kOffset10mrad, 0.0f);
    ASSERT_GE(rig.bias.getState(), 5);
    ASSERT_LT(rig.bias.getState(), 9);
    dcdAlg4MinFixedInnards_s d;
    EXPECT_FALSE(rig.bias.getDcd(d));
    EXPECT_EQ(d.state, 9u);
    EXPECT_EQ(d.temperature, -256.0f);
}

// --- initialisation ----------------------------------------------------------

TEST(BiasCorrectMin, RestoresTheStoredStateAndItsReference)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    struct Case
    {
        std::uint32_t state;
        float temperature;
        ZroKfMin::KfPhase_e mainPhase;
        float reference; // first offset 0.02, second -0.02
        bool fullGap;    // a fully converged state keeps 165 days, the others an unknown gap
    };
    const Case cases[] = {{28, 25.0f, kRestored, 0.02f, true},
                          {12, 25.0f, kRestored, 0.02f, false},
                          {9, 25.0f, kRestored, -0.02f, false},
                          {27, 25.0f, kRestored, -0.02f, false},
                          {28, -256.0f, kStart, 0.02f, true}};
    for (const Case& c : cases) {
        const dcdAlg4MinFixedInnards_s stored = storedState(c.state, 0.02f, c.temperature);
        BiasCorrectMin bias;
        bias.init(cal, &stored, true);
        EXPECT_EQ(bias.mainEstimator().phase(), c.mainPhase) << c.state;
        EXPECT_EQ(bias.mainEstimator().x()[1].value(), c.mainPhase == kRestored ? 0.02f : 0.0f) << c.state;
        EXPECT_EQ(bias.checkEstimator().role(), KF_ROLE_CHECK_RESTORED);
        EXPECT_EQ(bias.checkEstimator().phase(), c.mainPhase);
        EXPECT_EQ(bias.check2Estimator().phase(), kStart);
        EXPECT_EQ(bias.referenceOffset()[2].value(), c.reference) << c.state;
        EXPECT_EQ(bias.referenceTemperature().value(), c.temperature);
        if (c.fullGap)
            EXPECT_NEAR(double(bias.keptGapUs()), 1.4256e13, 8000.0) << c.state;
        else
            EXPECT_EQ(bias.keptGapUs(), BiasCorrectMin::kUnknownGapUs) << c.state;
        EXPECT_EQ(bias.temperatureMode(),
                  c.mainPhase == kRestored ? TemperatureMode::Restored : TemperatureMode::Start);
        EXPECT_TRUE(bias.bestDcdWritten());
        EXPECT_EQ(bias.bestDcd().state, c.state);
    }
}

TEST(BiasCorrectMin, PerUnitSeedStartsFromZeroOffset)
{
    struct Case
    {
        const char* name;
        ScdBuilder scd;
        bool seeded;
    };
    const Case cases[] = {
        {"kind flag 4", presenterScd().deviceKind(4), true},
        // Nominal values but no nominal sigma: the small initial sigma counts.
        {"small initial sigma", presenterScd().nominalMarker(-0.02f).zroInitSigma(0.05f), true},
        {"unit-calibrated", presenterScd(), false},
        {"nominal", presenterScd().nominalMarker(-0.02f).zroNominalSigma(0.05f).zroInitSigma(0.05f), false},
    };
    for (const Case& c : cases) {
        const FixedPointCal::Output cal = c.scd.calibration();
        BiasCorrectMin bias;
        bias.init(cal, nullptr, true);
        EXPECT_EQ(bias.mainEstimator().phase(), c.seeded ? kRestored : kStart) << c.name;
        EXPECT_EQ(bias.mainEstimator().x(), v3(0, 0, 0)) << c.name;
        EXPECT_EQ(bias.mainEstimator().p()[0].value(), bias.constants().rFloor[0].value()) << c.name;
        EXPECT_EQ(bias.bestDcd().state, 1u) << c.name;
    }
}

// --- per sample ----------------------------------------------------------------

TEST(BiasCorrectMin, ConvergedDeviceIsReportedOnTheTableEveryThirtySamples)
{
    BiasRig rig(presenterScd());
    rig.run(kOneMinute, kOffset10mrad);
    ASSERT_TRUE(allConverged(rig.bias));
    std::vector<int> flagged;
    for (int n = 0; n < 300; ++n) {
        const Vector3 mainBefore = rig.bias.mainEstimator().x();
        if (rig.step(kOffset10mrad).onTable) {
            flagged.push_back(n);
            // The table agrees: every filter stays converged.
            EXPECT_TRUE(allConverged(rig.bias));
            EXPECT_EQ(rig.bias.checkEstimator().role(), KF_ROLE_CHECK);
            EXPECT_LT((rig.bias.mainEstimator().x() - mainBefore).infNorm().value(), 1e-4f);
        }
    }
    ASSERT_EQ(flagged.size(), 10u);
    for (std::size_t i = 1; i < flagged.size(); ++i)
        EXPECT_EQ(flagged[i] - flagged[i - 1], 30);
}

TEST(BiasCorrectMin, SaturatedRateSkipsTheEstimation)
{
    BiasRig rig(presenterScd());
    rig.run(100, kOffset10mrad, 0.0f);
    const CalcPeak2Peak::Output statsBefore = rig.bias.statistics();
    const Vector3 xBefore = rig.bias.outputEstimator().x();
    ASSERT_TRUE(statsBefore.valid);

    Interpret::Output fast = rig.sample;
    BiasCorrectMin::Output out{};
    fast.rs = v3(8.71f, 0, 0);
    rig.bias.process(rig.periodUs, rig.periodUs, fast, out);
    EXPECT_EQ(rig.bias.statistics().spread[0].value(), statsBefore.spread[0].value());
    EXPECT_EQ(rig.bias.outputEstimator().x(), xBefore);
    EXPECT_EQ(out.rate[0].value(), (Fp32(8.71f) - xBefore[0]).value());
    EXPECT_EQ(out.onTable, 0);

    fast.rs = v3(8.7f, 0, 0); // 8.7^2 in single precision is just below 75.69
    rig.bias.process(rig.periodUs, rig.periodUs, fast, out);
    EXPECT_GT(rig.bias.statistics().spread[0].value(), 8.0f);
}

TEST(BiasCorrectMin, WithoutTemperatureInputTheStateCarriesTemperatureZero)
{
    BiasRig rig(presenterScd().tempScale(0.0f));
    Interpret::Output fast = rig.sample;
    BiasCorrectMin::Output out{};
    fast.rs = v3(9, 0, 0);
    rig.bias.process(0xFFFFFFFFu, rig.periodUs, fast, out);
    EXPECT_EQ(rig.bias.currentTemperature().value(), -256.0f) << "saturated: no temperature update";
    rig.step(kOffset10mrad, 0.0f);
    EXPECT_EQ(rig.bias.currentTemperature().value(), 0.0f);
    EXPECT_EQ(rig.bias.temperatureMode(), TemperatureMode::NoInput);

    rig.run(100, kOffset10mrad, 0.0f);
    const dcdAlg4MinFixedInnards_s d = rig.dcd();
    EXPECT_EQ(d.temperature, 0.0f);
    EXPECT_GE(d.state, 5u);
    EXPECT_EQ(d.state, static_cast<std::uint32_t>(rig.bias.getState()));
}

TEST(BiasCorrectMin, TwoChannelsPassTheXAxisUnchanged)
{
    BiasRig rig(presenterScd(), nullptr, 7, 2);
    const float rate[3] = {40, 20, -30};
    BiasCorrectMin::Output out{};
    for (int n = 0; n < 1000; ++n)
        out = rig.step(rate, 0.0f);
    EXPECT_EQ(out.rate[0].value(), rig.sample.rs[0].value());
    EXPECT_EQ(out.variance[0].value(), 0.0f);
    EXPECT_LT(std::fabs(out.rate[1].value()), 1e-4f);
    EXPECT_LT(std::fabs(out.rate[2].value()), 1e-4f);
    EXPECT_NEAR(rig.bias.mainEstimator().x()[0].value(), 0.02f, 1e-4f) << "channel 0 is the y axis";
    EXPECT_EQ(rig.bias.getState(), BCM_STATE_BEST);
}

// --- pauses --------------------------------------------------------------------

TEST(BiasCorrectMin, WithoutNominalLevelPausesUpToOneSecondArePlainSamples)
{
    BiasRig rig(presenterScd());
    rig.run(kOneMinute, kOffset10mrad, 0.0f);
    ASSERT_EQ(rig.bias.mainEstimator().phase(), kRunning);
    const std::uint32_t oneSecond = static_cast<std::uint32_t>(rig.bias.constants().gapSamples);
    ASSERT_EQ(oneSecond, static_cast<std::uint32_t>(std::floor(rig.cal.rate)));

    // A pause longer than the statistics window restarts the statistics only.
    rig.skip(oneSecond - 1);
    rig.step(kOffset10mrad, 0.0f);
    EXPECT_EQ(rig.bias.mainEstimator().phase(), kRunning);
    EXPECT_FALSE(rig.bias.statistics().valid);

    // One sample more is a gap: the learned state is restored.
    rig.run(100, kOffset10mrad, 0.0f);
    rig.skip(oneSecond);
    rig.step(kOffset10mrad, 0.0f);
    EXPECT_EQ(rig.bias.mainEstimator().phase(), kRestored);
    EXPECT_EQ(rig.bias.keptGapUs(), (oneSecond + 1) * std::uint64_t{rig.periodUs});
    EXPECT_LT(rig.out.rate.infNorm().value(), 1e-4f);
}

TEST(BiasCorrectMin, KeptGapAgesByItsOwnLengthAtEveryRate)
{
    // The gap kept with the best state is one length in microseconds,
    // whether it came from a fully converged stored state (165 days at any
    // rate) or from the pause that made the current state the best; a later
    // pause that falls back to the best state ages it by that length.
    const double kFullGapUs = 1.4256e13;
    for (double rateHz : {100.0, 125.0, 200.0, 250.0, 400.0, 500.0, 800.0, 1000.0}) {
        SCOPED_TRACE(testing::Message() << rateHz << " Hz");
        const ScdBuilder scd = presenterScd().period(1.0 / rateHz);
        const double agingPerUs = double(scd.calibration().agingRate) / 3.6e9;

        // Loaded: a fully converged stored state, then the first sample.
        const dcdAlg4MinFixedInnards_s stored = storedState(BCM_STATE_BEST, 0.01f);
        BiasRig loaded(scd, &stored);
        EXPECT_NEAR(double(loaded.bias.keptGapUs()), kFullGapUs, loaded.periodUs);
        loaded.step(kOffset10mrad);
        EXPECT_NEAR(loaded.bias.agingEffect().value(), kFullGapUs * agingPerUs,
                    1e-5 * kFullGapUs * agingPerUs);

        // Set from a current gap: pauses up to the longest a caller's 32-bit
        // microseconds can carry.
        const std::uint32_t longestPause = (0xFFFFFFFFu - 2 * loaded.periodUs) / loaded.periodUs;
        for (std::uint32_t pauseSamples : {static_cast<std::uint32_t>(60 * rateHz),
                                           static_cast<std::uint32_t>(600 * rateHz), longestPause}) {
            SCOPED_TRACE(testing::Message() << pauseSamples << " samples lost");
            BiasRig rig(scd);
            rig.run(static_cast<int>(20 * rateHz), kOffset10mrad);
            ASSERT_GE(rig.dcd().state, static_cast<std::uint32_t>(BCM_STATE_PER_UNIT));
            rig.skip(pauseSamples);
            rig.step(kOffset10mrad);
            const std::uint64_t pauseUs = std::uint64_t{pauseSamples + 1} * rig.periodUs;
            EXPECT_EQ(rig.bias.keptGapUs(), pauseUs);
            const double aging = double(pauseUs) * agingPerUs;
            EXPECT_NEAR(rig.bias.agingEffect().value(), aging, 1e-5 * aging);

            // The restored state is worse than the best: the next pause
            // ages the best state by its own gap.
            rig.skip(static_cast<std::uint32_t>(2 * rateHz));
            rig.step(kOffset10mrad);
            EXPECT_EQ(rig.bias.keptGapUs(), pauseUs);
            EXPECT_NEAR(rig.bias.agingEffect().value(), aging, 1e-5 * aging);
        }
    }
}

TEST(BiasCorrectMin, ShortPauseBeyondTheWindowRestartsTheStatistics)
{
    BiasRig rig(presenterScd());
    rig.run(100, kOffset10mrad, 0.0f);
    ASSERT_TRUE(rig.bias.statistics().valid);
    rig.skip(9); // delta 10: not more than 0.08 s
    rig.step(kOffset10mrad, 0.0f);
    EXPECT_TRUE(rig.bias.statistics().valid);
    rig.skip(10); // delta 11
    rig.step(kOffset10mrad, 0.0f);
    EXPECT_FALSE(rig.bias.statistics().valid);
}

TEST(BiasCorrectMin, AgingEffectOfAGap)
{
    BiasRig rig(presenterScd());
    const float initSigma = rig.cal.zroInitSigma;
    const float aging = rig.cal.agingRate;
    constexpr std::uint64_t kUnknown = BiasCorrectMin::kUnknownGapUs;

    // A caller's 32-bit gap within one step of the end of its range is a gap
    // of unknown length: 0xFFFFFFFF, the first call after a reset
    // (0xFFFFFFFE) with a step of 2 us or more, a gap the caller saturated.
    struct Given
    {
        std::uint32_t gapUs, stepUs;
        std::uint64_t kept;
    };
    const Given given[] = {
        {0xFFFFFFFFu, 1, kUnknown},
        {0xFFFFFFFEu, 2, kUnknown},
        {0xFFFFFFFEu, 1, 0xFFFFFFFEu},
        {0xFFFFFFFFu - 7999u, 8000, kUnknown},
        {0xFFFFFFFFu - 8000u, 8000, 0xFFFFFFFFu - 8000u},
        {1000000u, 0, kUnknown},
        {8000u, 8000, 8000u},
    };
    for (const Given& c : given)
        EXPECT_EQ(rig.bias.keptGapOf(c.gapUs, c.stepUs), c.kept) << c.gapUs << " " << c.stepUs;

    // The offset ages by the hours of the gap, whatever the step.
    struct Case
    {
        std::uint64_t gapUs;
        float expected;
    };
    const double hoursIn165Days = 1.4256e7 / 3600.0;
    const Case cases[] = {
        {kUnknown, initSigma},
        {0xFFFFFFFEu, float(0xFFFFFFFEu) * 1e-6f * 0.00027777778f * aging},
        {3600000000u, 3600000000.0f * 1e-6f * 0.00027777778f * aging},
        {14256000000000u, float(hoursIn165Days) * aging},
    };
    for (const Case& c : cases) {
        rig.bias.computeAgingEffect(c.gapUs);
        EXPECT_FLOAT_EQ(rig.bias.agingEffect().value(), c.expected) << c.gapUs;
    }
    // No gap leaves the offset less known than an unknown one: a device
    // that ages fast (1 %/h of 1 rad/s, initial sigma 0.05 rad/s) is at the
    // initial sigma after five hours.
    BiasRig fast(presenterScd().nominalMarker(-0.02f).zroInitSigma(0.05f).zroAging(1.0f));
    fast.bias.computeAgingEffect(3600000000u);
    EXPECT_FLOAT_EQ(fast.bias.agingEffect().value(), 0.01f);
    fast.bias.computeAgingEffect(std::uint64_t{6} * 3600000000u);
    EXPECT_FLOAT_EQ(fast.bias.agingEffect().value(), 0.05f);

    // Offset change a temperature drift of 0.125 degC/s (12.5 degC at most)
    // over the gap could cause.
    EXPECT_FLOAT_EQ(rig.bias.predictZROTEffect(1000000u).value(), 0.125f * rig.cal.zroTempCoef);
    EXPECT_FLOAT_EQ(rig.bias.predictZROTEffect(4000000000u).value(), 12.5f * rig.cal.zroTempCoef);

    BiasRig noInput(presenterScd().tempScale(0.0f));
    noInput.bias.computeAgingEffect(1000000u);
    EXPECT_FLOAT_EQ(noInput.bias.referenceTemperature().value(), 0.125f);
    noInput.bias.computeAgingEffect(200000000u);
    EXPECT_EQ(noInput.bias.referenceTemperature().value(), 12.5f);
}

TEST(BiasCorrectMin, LearningConstantsFollowTemperatureAndAgingSampleBySample)
{
    // A device that warms up and cools down, restored from a stored state so
    // the temperature change since the reference counts, and with a pause
    // that changes the aging allowance: every sample learns with the
    // constants of its own temperature change, temperature rate and aging.
    //
    // After the pause the offset moves by 0.02 rad/s on x, so the rest
    // restarts the filters from its own offset. A restart starts the
    // temperature tracking and the aging allowance afresh after the sample
    // has built its constants from them: the state that sample leaves no
    // longer shows what it learned with, so it is counted apart. The samples
    // after it learn from the restarted tracking, with the change unknown
    // until the statistics are valid again. Noise alone may restart the
    // filters as well, at a sample each seed decides (seed 1 after the
    // pause).
    const float moved[3] = {30, 10, 10};
    for (const std::uint32_t seed : {7u, 1u, 2u, 3u, 6u}) {
        SCOPED_TRACE(testing::Message() << "noise seed " << seed);
        BiasRig rig(presenterScd(), nullptr, seed);
        const dcdAlg4MinFixedInnards_s stored = storedState(12, 0.01f, 20.0f);
        rig.bias.init(rig.cal, &stored, true);
        auto expectedTempChange = [&] {
            const BiasCorrectMin& b = rig.bias;
            if (b.isNominalCal() && b.temperatureMode() == TemperatureMode::Start)
                return Fp32(-256.0f);
            return b.statistics().valid ? abs(b.referenceTemperature() - b.currentTemperature())
                                        : Fp32(-256.0f);
        };
        int samples = 0;
        int matching = 0;
        int restarts = 0;
        int firstDiffering = -1;
        for (int n = 0; n < 4 * kOneMinute; ++n) {
            // 25 degC, up to 45 degC and back within two minutes, in 1/16
            // degC counts, then steady; an hour's pause while steady changes
            // only the aging allowance.
            const double phase = std::min(1.0, static_cast<double>(n) / (2 * kOneMinute));
            rig.temperatureCount = static_cast<std::int16_t>(400 + 320 * std::sin(3.14159265 * phase));
            if (n == 3 * kOneMinute)
                rig.skip(450000);
            rig.step(n < 3 * kOneMinute + kOneMinute / 4 ? kOffset10mrad : moved);
            const ZroKfMin::TimeVaryingConstants_t* used = rig.bias.lastTimeVaryingConstants();
            ASSERT_NE(used, nullptr);
            if (rig.bias.currentTemperature() == Fp32(-256.0f)) {
                ++restarts;
                continue;
            }
            const ZroKfMin::TimeVaryingConstants_t expected(rig.cal, rig.bias.constants(),
                                                            expectedTempChange(), rig.bias.temperatureRate(),
                                                            rig.bias.agingEffect());
            ++samples;
            // To the bit: a constant may be infinite or NaN without a nominal level.
            const Fp32 pairs[][2] = {
                {used->qPerSample, expected.qPerSample},     {used->zroSpan, expected.zroSpan},
                {used->invZroSpan, expected.invZroSpan},     {used->qPhase2, expected.qPhase2},
                {used->outlierLimit, expected.outlierLimit}, {used->gainCapPhase3, expected.gainCapPhase3},
                {used->pCapPhase3, expected.pCapPhase3}};
            bool same = true;
            for (const auto& pair : pairs)
                same = same && std::bit_cast<std::uint32_t>(pair[0].value()) ==
                                   std::bit_cast<std::uint32_t>(pair[1].value());
            matching += same ? 1 : 0;
            if (!same && firstDiffering < 0)
                firstDiffering = n;
        }
        EXPECT_EQ(matching, samples) << "first at sample " << firstDiffering;
        ASSERT_GE(restarts, 1) << "the moved offset did not restart the filters";
        EXPECT_NEAR(rig.bias.mainEstimator().x()[0].value(), 0.03f, 1e-3f);
    }
}

TEST(BiasCorrectMin, InitialVarianceAfterAGap)
{
    BiasRig rig(presenterScd());
    rig.bias.updateInitP(Fp32(-30.0f));
    const float sigma = rig.cal.zroInitSigma + rig.cal.zroTempCoef * 30.0f;
    EXPECT_FLOAT_EQ(rig.bias.initialVariance().value(), sigma * sigma);
    // Only a starting filter takes it.
    EXPECT_FLOAT_EQ(rig.bias.mainEstimator().p()[0].value(), 4e-6f + sigma * sigma);

    BiasRig nominal(presenterScd().nominalMarker(-0.02f).zroNominalSigma(0.05f).zroInitSigma(0.05f));
    nominal.bias.updateInitP(Fp32(80.0f));
    EXPECT_FLOAT_EQ(nominal.bias.initialVariance().value(), 0.0025f);
}

// --- table ---------------------------------------------------------------------

TEST(BiasCorrectMin, RestThatMovedRestartsTheFiltersFromIt)
{
    BiasRig rig(presenterScd());
    rig.run(kOneMinute, kOffset10mrad, 0.0f);
    ASSERT_TRUE(allConverged(rig.bias));
    rig.dcd();
    ASSERT_EQ(rig.bias.bestDcd().state, 28u);

    // The offset jumps by 0.02 rad/s on two axes, far beyond the consistency
    // limit and every window's noise: no table may take it whole (it may be
    // a slow turn) until the rest has held the new rate for two halves of
    // 5 s. In the meantime the estimate follows the rest part of the way as
    // it grows, as far as its length weighs against the aged evidence of the
    // rest behind the old offset (under three quarters of the way). Then it
    // is the offset, as a table that no filter accepts would be.
    const float moved[3] = {30, 30, 10};
    int n = 0;
    float followed = 0.0f;
    float lastX = 0.0f;
    for (; n < kOneMinute && rig.bias.bestDcd().state != 1; ++n) {
        lastX = rig.bias.mainEstimator().x()[0].value();
        ASSERT_LT(lastX, 0.0105f + 0.75f * 0.02f) << "taken whole before the rest held, " << n;
        followed = std::max(followed, lastX);
        rig.step(moved, 0.0f);
    }
    ASSERT_EQ(rig.bias.bestDcd().state, 1u) << "no restart";
    EXPECT_GT(followed, 0.0105f + 0.5f * 0.02f) << "the estimate did not follow the rest as it grew";
    EXPECT_GE(n, 10 * 125);
    EXPECT_FALSE(rig.bias.bestDcdWritten());
    EXPECT_NEAR(rig.bias.referenceOffset()[0].value(), 0.03f, 1e-6f);
    EXPECT_EQ(rig.bias.mainEstimator().x()[0].value(), rig.bias.referenceOffset()[0].value());
    EXPECT_EQ(rig.bias.mainEstimator().confidenceLevel(), 1);
    EXPECT_EQ(rig.bias.mainEstimator().phase(), kRunning);
    EXPECT_LT(rig.out.rate.infNorm().value(), 1e-6f);
    // The restart allows for what the estimate still had to go.
    EXPECT_NEAR(rig.bias.agingEffect().value(), 0.03f - lastX, 1e-3f);
}

// --- node tree -----------------------------------------------------------------

TEST(BiasCorrectMin, NamesItsMembersAndLoggersUnderItsNode)
{
    NodeManager& nodes = NodeManager::getInstance();
    char device = 0;
    ASSERT_NE(nodes.addNode(nullptr, &device, NodeInterface::NODE_MODULE, "device"), nullptr);
    {
        BiasCorrectMin bias;
        ASSERT_NE(nodes.addNode(&device, &bias, NodeInterface::NODE_SUBNODE, "BiasCorrectMin"), nullptr);
        for (const char* name :
             {"IsAccOnTableMin", "CalcPeak2Peak", "IsRsSaturate", "RsMoveAverageMain", "RsMoveAverageChecks",
              "Main", "Check", "Check2", "TemperatureFilt", "Main.EvaluateRsZroConvergeConfidence",
              "Check2.EvaluateRsZroConvergeConfidence"}) {
            const std::string full = std::string("device.BiasCorrectMin.") + name;
            NodeInterface* node = nodes.getNode(full.c_str());
            ASSERT_NE(node, nullptr) << full;
            EXPECT_EQ(node->getNodeType(), NodeInterface::NODE_SUBNODE) << full;
        }
        const std::pair<const char*, const char*> loggers[] = {
            {"device.BiasCorrectMin.dftLog", "vnx_core_BiasCorrectMin"},
            {"device.BiasCorrectMin.Check.dftLog", "vnx_core_ZroKfMin"},
            {"device.BiasCorrectMin.Check.EvaluateRsZroConvergeConfidence.dftLog",
             "vnx_core_EvaluateRsZroConvergeConfidence"},
            {"device.BiasCorrectMin.TemperatureFilt.dftLog", "vnx_core_TemperatureFilt"},
            {"device.BiasCorrectMin.RsMoveAverageMain.dftLog", "vnx_core_RsMoveAverage"},
            {"device.BiasCorrectMin.IsRsSaturate.dftLog", "vnx_core_IsRsSaturate"},
        };
        for (const auto& [name, block] : loggers) {
            NodeInterface* log = nodes.getNode(name);
            ASSERT_NE(log, nullptr) << name;
            EXPECT_EQ(log->getNodeType(), NodeInterface::NODE_LOG);
            EXPECT_STREQ(static_cast<const log::Logger*>(**log)->getBlockName(), block);
        }
    }
    EXPECT_EQ(nodes.getNode("device.BiasCorrectMin.Main"), nullptr);
    EXPECT_EQ(nodes.getNode("device.BiasCorrectMin.dftLog"), nullptr);
    nodes.removeNode(static_cast<const void*>(&device));
}

} // namespace
} // namespace vnx::biastest
