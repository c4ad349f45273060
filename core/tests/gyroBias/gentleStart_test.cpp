// A device at rest whose rate then grows gently, by less than the noise from
// one sample, or one window, to the next. Both offset estimators must judge
// it against the rest it left, from which a real offset can have drifted
// only as far as the calibration's temperature and aging terms allow, and
// never take it for the offset; an offset that does drift with the
// temperature as the calibration allows is still followed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "biasCorrectRig.h"
#include "gyroBias/ZroFromStable.h"
#include "zroFromStableRig.h"

namespace vnx::gentletest {
namespace {

using biastest::BiasRig;
using biastest::presenterScd;
using testsupport::ZroRig;
using Vec3 = ZroFromStable::Vec3;

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double kAtRestS = 10.0;
constexpr double kAfterTurnS = 2.0;
/// rad/s: a device at 125 Hz whose gyroscope counts 1 mrad/s, noise 2 counts.
constexpr double kRadPerCount = 0.001;
constexpr double kNoiseCounts = 2.0;
/// rad/s, per axis: the offset the device really has.
constexpr double kOffset[3] = {0.003, -0.004, 0.002};

/// The rate about z of a turn t seconds after it began.
struct Turn
{
    const char* name;
    double seconds;
    double (*rate)(double t); ///< rad/s
};

const Turn kTurns[] = {
    {"ramp to 9 deg/s in 10 s", 10.0, [](double t) { return 0.9 * kRadPerDeg * t; }},
    {"smooth 45 deg in 10 s", 10.0,
     [](double t) { return 45.0 * kRadPerDeg * kPi / 20.0 * std::sin(kPi * t / 10.0); }},
    {"smooth 5 deg in 5 s", 5.0,
     [](double t) { return 5.0 * kRadPerDeg * kPi / 10.0 * std::sin(kPi * t / 5.0); }},
    // Below the noise of a table window from one quarter second to the next.
    {"ramp to 1.2 deg/s in 20 s", 20.0, [](double t) { return 0.06 * kRadPerDeg * t; }},
};

/// What a run measures, rad/s: the largest distance of the removed offset
/// from the true one, and the fastest true rate at which the estimator
/// still said the device lay on a table.
struct Figures
{
    double largestOffsetError = 0.0;
    double fastestTableRate = 0.0;
};

/// Runs rest, turn and rest through `step`, which takes the true rate about
/// z and the sample's counts and answers the offset it removed and whether
/// it flags a table.
template <class Step> Figures runTurn(const Turn& turn, double noiseCounts, Step step)
{
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const int samples = static_cast<int>(std::lround((kAtRestS + turn.seconds + kAfterTurnS) * 125.0));
    const int restSamples = static_cast<int>(std::lround(kAtRestS * 125.0));
    Figures f;
    for (int n = 1; n <= samples; ++n) {
        const double t = (n - restSamples) * 0.008;
        const double rate = t > 0.0 && t <= turn.seconds ? turn.rate(t) : 0.0;
        float counts[3];
        for (int a = 0; a < 3; ++a) {
            const double truth = kOffset[a] + (a == 2 ? rate : 0.0);
            counts[a] = static_cast<float>(std::round(truth / kRadPerCount + noiseCounts * gauss(random)));
        }
        bool table = false;
        const Vec3 removed = step(counts, table);
        if (table)
            f.fastestTableRate = std::fmax(f.fastestTableRate, rate);
        if (n <= restSamples)
            continue; // learning the offset at rest
        for (int a = 0; a < 3; ++a)
            f.largestOffsetError =
                std::fmax(f.largestOffsetError, std::fabs(removed[a].value() - kOffset[a]));
    }
    return f;
}

/// One sample of gyroscope counts through the bias corrector of a device
/// lying flat: the offset it removed, and whether it flags a table.
Vec3 biasStep(BiasRig& rig, const float* counts, bool& table)
{
    const BiasCorrectMin::Output& out =
        rig.stepRaw({static_cast<std::int16_t>(counts[0]), static_cast<std::int16_t>(counts[1]),
                     static_cast<std::int16_t>(counts[2])},
                    {0, 0, biastest::kOneGCounts});
    table = out.onTable != 0;
    return rig.sample.rs - out.rate;
}

/// The same through the still-period estimator, at the rig's temperature.
Vec3 zroStep(ZroRig& rig, const float* counts, bool& table)
{
    const Vec3 rate{Fp32(counts[0] * 0.001f), Fp32(counts[1] * 0.001f), Fp32(counts[2] * 0.001f)};
    const ZroFromStable::Output& out = rig.step(rate, testsupport::v3(0.0f, 0.0f, -9.80665f));
    table = out.onTableOverride != 0;
    return out.zro;
}

/// Every estimator that learns at rest, in every form its owners run it.
struct Estimator
{
    const char* name;
    bool bias;             ///< BiasCorrectMin, else ZroFromStable
    std::uint8_t channels; ///< BiasCorrectMin's rate channels
    bool stillEstimate;    ///< ZroFromStable answers with its still estimate, else its fit
};
const Estimator kEstimators[] = {
    {"BiasCorrectMin, three channels", true, 3, false},
    {"BiasCorrectMin, y and z", true, 2, false},
    {"ZroFromStable, still estimate", false, 3, true},
    {"ZroFromStable, temperature fit", false, 3, false},
};

TEST(OffsetEstimatorsAtRest, GentlyGrowingTurnIsNeverTakenForTheOffset)
{
    for (const Estimator& e : kEstimators) {
        for (const double noise : {0.0, kNoiseCounts}) {
            for (const Turn& turn : kTurns) {
                SCOPED_TRACE(::testing::Message() << e.name << ", " << turn.name << ", "
                                                  << (noise == 0.0 ? "exact counts" : "2-count noise"));
                BiasRig bias(presenterScd(), nullptr, 7, e.channels);
                ZroRig zro(presenterScd().period(0.008).calibration());
                zro.useStillEstimate = e.stillEstimate;
                const Figures f = runTurn(turn, noise, [&](const float* counts, bool& table) {
                    if (!e.bias)
                        return zroStep(zro, counts, table);
                    Vec3 removed = biasStep(bias, counts, table);
                    if (e.channels == 2)
                        removed[0] = Fp32(static_cast<float>(kOffset[0])); // x goes through uncorrected
                    return removed;
                });
                std::printf("[ %s, %s, %g counts ] offset error %.4f rad/s, table up to %.4f rad/s\n", e.name,
                            turn.name, noise, f.largestOffsetError, f.fastestTableRate);
                // Two counts: the noise of a table window's mean, and then some.
                EXPECT_LT(f.largestOffsetError, 0.002);
                // A table may stand for a rate within the sensor's noise (5
                // sigma) of the offset.
                EXPECT_LE(f.fastestTableRate, 5.0 * kNoiseCounts * kRadPerCount);
            }
        }
    }
}

/// Rest, then an offset step of `stepCounts` (counts of 1 mrad/s per axis)
/// after kBeforeS, for afterS more seconds, through estimator e: the
/// largest distance of the removed offset from the true one from judgeFromS
/// after the step on.
double largestErrorAfterAStep(const Estimator& e, double noise, const double* stepCounts, unsigned seed,
                              double afterS, double judgeFromS)
{
    constexpr double kBeforeS = 40.0;
    BiasRig bias(presenterScd(), nullptr, 7, e.channels);
    ZroRig zro(presenterScd().period(0.008).calibration());
    zro.useStillEstimate = e.stillEstimate;
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const int samples = static_cast<int>(std::lround((kBeforeS + afterS) * 125.0));
    const int moveAt = static_cast<int>(std::lround(kBeforeS * 125.0));
    const int judgeFrom = moveAt + static_cast<int>(std::lround(judgeFromS * 125.0));
    double largestError = 0.0;
    for (int n = 1; n <= samples; ++n) {
        double offset[3];
        float counts[3];
        for (int a = 0; a < 3; ++a) {
            offset[a] = kOffset[a] + (n > moveAt ? stepCounts[a] * kRadPerCount : 0.0);
            counts[a] = static_cast<float>(std::round(offset[a] / kRadPerCount + noise * gauss(random)));
        }
        bool table = false;
        Vec3 removed = e.bias ? biasStep(bias, counts, table) : zroStep(zro, counts, table);
        if (n < judgeFrom)
            continue;
        // x goes through a two-channel corrector uncorrected.
        for (int a = e.channels == 2 ? 1 : 0; a < 3; ++a)
            largestError = std::fmax(largestError, std::fabs(removed[a].value() - offset[a]));
    }
    return largestError;
}

TEST(OffsetEstimatorsAtRest, OffsetThatMovedIsLearnedAfterASteadyRest)
{
    // The other side of the rule above: an offset that moved at rest by more
    // than any drift the calibration allows (a knock, aging, a device that
    // was off) must still be learned, once the rest has held its rate for two
    // halves of 15 s. With the temperature read and steady, nothing else
    // could ever let it in.
    constexpr double kAfterS = 55.0;
    // A move within a half spoils that half and the next comparison: three
    // halves, and a little.
    constexpr double kLearnedByS = 47.0;
    struct Step
    {
        const char* name;
        double counts[3]; ///< by how much the offset moves, counts of 1 mrad/s
    };
    const Step steps[] = {
        {"10 counts along gravity", {0.0, 0.0, 10.0}},
        {"1 count along gravity", {0.0, 0.0, 1.0}},
        {"10 counts across it", {0.0, -10.0, 0.0}},
    };
    for (const Estimator& e : kEstimators) {
        for (const double noise : {0.0, kNoiseCounts}) {
            for (const Step& step : steps) {
                SCOPED_TRACE(::testing::Message() << e.name << ", " << step.name << ", "
                                                  << (noise == 0.0 ? "exact counts" : "2-count noise"));
                const double largestError = largestErrorAfterAStep(e, noise, step.counts, 5, kAfterS, kLearnedByS);
                std::printf("[ %s, %s, %g counts ] offset error %.5f rad/s from %.0f s after the move\n",
                            e.name, step.name, noise, largestError, kLearnedByS);
                // Within the noise of a table window's mean (and not the
                // whole step, as before the rest could win).
                EXPECT_LT(largestError, 0.6 * kRadPerCount);
            }
        }
    }
}

TEST(OffsetEstimatorsAtRest, TheTemperatureFitMovesWithARestFollowedInParts)
{
    // A rest at another rate moves the anchor in many small parts while it
    // grows, and windows that agree refine the anchor between the parts; a
    // rest that then agrees is confirmed, not moved. The fit must end where
    // one whole move would leave it, at the new offset: only the moves shift
    // it, and the refinements between them are none.
    constexpr double kAfterS = 60.0;
    // Two halves after the step, and a few seconds for the confirm.
    constexpr double kJudgedFromS = 30.0;
    const Estimator fit{"ZroFromStable, temperature fit", false, 3, false};
    struct Step
    {
        const char* name;
        double counts[3]; ///< counts of 1 mrad/s
    };
    const Step steps[] = {
        {"half a count along gravity", {0.0, 0.0, 0.5}}, {"1 count along gravity", {0.0, 0.0, 1.0}},
        {"2 counts along gravity", {0.0, 0.0, 2.0}},     {"-3 counts along gravity", {0.0, 0.0, -3.0}},
        {"1 count across it", {0.0, 1.0, 0.0}},          {"-2 counts across it", {0.0, -2.0, 0.0}},
    };
    for (const Step& step : steps) {
        for (const unsigned seed : {5u, 6u, 7u}) {
            SCOPED_TRACE(::testing::Message() << step.name << ", seed " << seed);
            const double largestError =
                largestErrorAfterAStep(fit, kNoiseCounts, step.counts, seed, kAfterS, kJudgedFromS);
            std::printf("[ %s, seed %u ] fit error %.5f rad/s from %.0f s after the step\n", step.name, seed,
                        largestError, kJudgedFromS);
            // Within the noise of a table window's mean, as a whole move
            // leaves it.
            EXPECT_LT(largestError, 0.6 * kRadPerCount);
        }
    }
}

TEST(OffsetEstimatorsAtRest, OffsetDriftingAsTheCalibrationAllowsIsFollowed)
{
    // presenterScd(): 0.0003 rad/s per degC on every axis, temperature in
    // 1/16 degC counts from 400 (25 degC).
    constexpr double kPerDegC = 0.0003;
    constexpr double kDriftS = 180.0;
    constexpr double kHeldS = 20.0; // at the new temperature
    struct Case
    {
        const char* name;
        bool reading;    ///< the device reports its temperature
        double degCPerS; ///< how fast the temperature (and with it the offset) moves
    };
    // Without a reading the temperature may move at 0.125 degC/s.
    const Case cases[] = {
        {"30 degC in three minutes, read", true, 30.0 / kDriftS},
        {"unread, 0.1 degC/s", false, 0.1},
    };
    struct Estimator
    {
        const char* name;
        bool bias; ///< BiasCorrectMin, else ZroFromStable's still estimate
    };
    for (const Case& c : cases) {
        for (const Estimator& e : {Estimator{"BiasCorrectMin", true}, Estimator{"ZroFromStable", false}}) {
            SCOPED_TRACE(::testing::Message() << e.name << ", " << c.name);
            const biastest::ScdBuilder scd = c.reading ? presenterScd() : presenterScd().tempScale(0.0f);
            BiasRig bias(scd);
            ZroRig zro(scd.calibration());
            std::mt19937 random(9);
            std::normal_distribution<double> gauss(0.0, 1.0);
            double largestError = 0.0;
            double finalError = 0.0;
            const int samples = static_cast<int>(std::lround((kAtRestS + kDriftS + kHeldS) * 125.0));
            for (int n = 1; n <= samples; ++n) {
                const double t = std::clamp(n * 0.008 - kAtRestS, 0.0, kDriftS);
                const double degC = 25.0 + c.degCPerS * t;
                const double offset = kPerDegC * c.degCPerS * t;
                float counts[3];
                for (int a = 0; a < 3; ++a)
                    counts[a] = static_cast<float>(
                        std::round((kOffset[a] + offset) / kRadPerCount + kNoiseCounts * gauss(random)));
                bias.temperatureCount = static_cast<std::int16_t>(std::lround(400.0 + 16.0 * (degC - 25.0)));
                zro.temperature = c.reading ? static_cast<float>(degC) : 0.0f;
                bool table = false;
                const Vec3 removed = e.bias ? biasStep(bias, counts, table) : zroStep(zro, counts, table);
                // Along gravity, where no accelerometer tells a drift from a turn.
                finalError = std::fabs(removed[2].value() - kOffset[2] - offset);
                if (t > 0.0)
                    largestError = std::fmax(largestError, finalError);
            }
            std::printf("[ %s, %s ] offset error of a drift of %.4f rad/s: largest %.5f, at the end %.5f\n",
                        e.name, c.name, kPerDegC * c.degCPerS * kDriftS, largestError, finalError);
            // The estimators follow with a lag, but they follow: an offset
            // held back at its last rest would be off by the whole drift.
            const double drift = kPerDegC * c.degCPerS * kDriftS;
            EXPECT_LT(largestError, 0.6 * drift);
            EXPECT_LT(finalError, 0.6 * drift);
        }
    }
}

} // namespace
} // namespace vnx::gentletest
