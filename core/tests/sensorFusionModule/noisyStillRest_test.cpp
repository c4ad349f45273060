// A device lying still whose accelerometer or gyroscope is noisier than its
// calibration declares (the bench trace's accelerometer is eight times as
// noisy), and whose offset steps in the middle of the rest: its rest must
// confirm as a quiet one's does, so that the step is learned from the rest
// that shows it, in the same time. Both roads, 25 Hz to 1 kHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "fusionRig.h"
#include "gyroBias/RestAnchor.h"
#include "restRoads.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace noisyStillRest_test {

using namespace restRoads;

constexpr double kBeforeStepS = 40.0;
constexpr double kAfterStepS = 120.0;
/// s: the drift is read over the end of the rest.
constexpr double kDriftS = 30.0;

/// The heading from the step to the end, and the drift over the last kDriftS.
using Outcome = RestOutcome;

Outcome stepInNoisyRest(const scdGen4Float_s& scd, double accNoiseTimesDeclared, double stepDegPerS,
                        double gyroNoiseTimesDeclared = 1.0, std::uint64_t seed = declaredNoise().seed)
{
    ts::MotionTraceOptions options = declaredNoise();
    options.seed = seed;
    options.accNoise *= accNoiseTimesDeclared;
    options.gyroNoise *= gyroNoiseTimesDeclared;
    ts::MotionTrace trace(scd, options);
    trace.still(kBeforeStepS);
    const long step = static_cast<long>(trace.sampleCount());
    trace.offsetStep({0.0, 0.0, stepDegPerS * kRadPerDeg}).still(kAfterStepS);
    return restAtEnd(scd, trace, step, kDriftS);
}

TEST(NoisyStillRest, AnOffsetStepAtRestIsLearnedWhateverTheAccelerometersNoise)
{
    CoreLibrary core;
    const Terms devices[] = {defaultTerms(), declaredWithReading()};
    constexpr double kStepDegPerS = 0.5;
    /// deg: how much more heading a noisy accelerometer's row may lose than
    /// the quiet one's of the same device and rate (fresh noise draws move
    /// the learning by a window or two).
    constexpr double kMarginDeg = 1.5;
    constexpr double kDriftLimitDegPerMin = 1.0;
    for (const Terms& device : devices) {
        for (const double hz : {25.0, 125.0, 1000.0}) {
            const scdGen4Float_s scd = ScdBuilder(device.scd).period(1.0 / hz).build();
            Outcome quiet;
            for (const double noise : {1.0, 4.0, 8.4}) {
                char what[120];
                std::snprintf(what, sizeof what, "%s, %.0f Hz, accelerometer noise %.1f x declared", device.name,
                              hz, noise);
                SCOPED_TRACE(what);
                const Outcome o = stepInNoisyRest(scd, noise, kStepDegPerS);
                std::printf("[ %s ] lost %.2f / %.2f deg, drift %.3f / %.3f deg/min\n", what, o.lostDeg[0],
                            o.lostDeg[1], o.driftDegPerMin[0], o.driftDegPerMin[1]);
                if (noise == 1.0)
                    quiet = o;
                for (int r = 0; r < Roads::kCount; ++r) {
                    EXPECT_LE(std::fabs(o.lostDeg[r]), std::fabs(quiet.lostDeg[r]) + kMarginDeg)
                        << Roads::kNames[r];
                    EXPECT_LE(std::fabs(o.driftDegPerMin[r]), kDriftLimitDegPerMin) << Roads::kNames[r];
                }
            }
        }
    }
}

/// s: how long a half of a rest lasts for a gyroscope of noise `rateNoise`
/// (rad/s) at `hz`: its shortest length, its fewest samples, or until its
/// mean tells the gentlest start from a constant rate, which takes age^3 =
/// 2 (k sigma)^2 / (rate a^2).
double halfS(double rateNoise, double hz)
{
    const double k = vnx::RestAnchor::kParams.gateSigmas;
    const double gentlest = vnx::RestAnchor::kParams.gentlestRampRadPerS2;
    const double rampS = std::cbrt(2.0 * k * k * rateNoise * rateNoise / (hz * gentlest * gentlest));
    return std::max({static_cast<double>(vnx::RestAnchor::kParams.minHalfS),
                     vnx::RestAnchor::kParams.minHalfSamples / hz, rampS});
}

/// deg/s: one deviation of the heading that white rate noise `rateNoise`
/// (rad/s) at `hz` turns over `spanS`, a random walk no estimator takes
/// back.
double walkDeg(double rateNoise, double hz, double spanS)
{
    return rateNoise * std::sqrt(spanS / hz) / kRadPerDeg;
}

/// The noise draw (seed) of the trace.
class NoisyGyroscopeRest : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(NoisyGyroscopeRest, AnOffsetStepAtRestIsLearnedWhateverTheGyroscopesNoise)
{
    // A gyroscope noisier than declared moves the half means and the short
    // windows' means by its own noise: the rest must still confirm, and the
    // step be learned within three halves (the one it falls in and the two
    // that show the new rate), each as long as that noise needs to tell the
    // gentlest start from a constant rate; beyond that the heading moves
    // only by what the noise itself turns. Several noise draws: a rest
    // that misjudges the noise fails on some draws only (an unused axis of
    // a two-channel gyroscope read as noise-free hides most of the noise
    // from the rest; windows judged by the declared noise alone are mostly
    // refused). Every SCD kind, two and three gyroscope channels.
    CoreLibrary core;
    const Terms devices[] = {defaultTerms(),
                             declaredWithReading(),
                             {"undeclared, no reading", testDevice()},
                             {"three axes", testDevice().deviceKind(1)}};
    const unsigned seed = GetParam();
    constexpr double kStepDegPerS = 0.5;
    /// deg: fresh draws move the learning by a window or two.
    constexpr double kMarginDeg = 2.0;
    constexpr double kHalvesToLearn = 3.0;
    constexpr double kDriftLimitDegPerMin = 1.0;
    constexpr double kWalkDeviations = 3.0;
    const double declared = declaredNoise().gyroNoise;
    for (const Terms& device : devices) {
        for (const double hz : {25.0, 125.0, 1000.0}) {
            const scdGen4Float_s scd = ScdBuilder(device.scd).period(1.0 / hz).build();
            for (const double noise : {1.0, 2.0, 4.0, 8.0}) {
                char what[160];
                std::snprintf(what, sizeof what, "%s, %.0f Hz, gyroscope noise %.1f x declared, seed %u",
                              device.name, hz, noise, seed);
                SCOPED_TRACE(what);
                const Outcome o = stepInNoisyRest(scd, 1.0, kStepDegPerS, noise, seed);
                std::printf("[ %s ] lost %.2f / %.2f deg, drift %.3f / %.3f deg/min\n", what, o.lostDeg[0],
                            o.lostDeg[1], o.driftDegPerMin[0], o.driftDegPerMin[1]);
                const double rateNoise = noise * declared;
                const double lostLimit = kStepDegPerS * kHalvesToLearn * halfS(rateNoise, hz) + kMarginDeg +
                                         kWalkDeviations * walkDeg(rateNoise, hz, kAfterStepS);
                const double driftLimit =
                    kDriftLimitDegPerMin + kWalkDeviations * walkDeg(rateNoise, hz, kDriftS) * 60.0 / kDriftS;
                for (int r = 0; r < Roads::kCount; ++r) {
                    EXPECT_LE(std::fabs(o.lostDeg[r]), lostLimit) << Roads::kNames[r];
                    EXPECT_LE(std::fabs(o.driftDegPerMin[r]), driftLimit) << Roads::kNames[r];
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NoisyStillRest, NoisyGyroscopeRest, ::testing::Values(3u, 4u, 9u, 10u));

} // namespace noisyStillRest_test
} // namespace sensorFusionTest
