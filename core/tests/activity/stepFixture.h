#pragma once

// The step configuration of the step tests and of the activity tests that
// count steps, and the walks they run on. Clients supply the step
// configuration; this one was derived from the signals the detectors' double
// leaky integrator produces on the synthetic walks below (gravity on z plus a
// sinusoid on the norm) over cadences of 1.4-3.0 Hz, strengths of
// 1-4 m/s^2 and sample rates of 25-100 Hz:
//   - time constant 0.2 s: long against a step (the integrator still
//     integrates at 2 Hz) yet short enough that the start of a walk settles
//     within a couple of steps (0.25 s and more lose too many steps at the
//     start of a run sampled at 25 Hz);
//   - raw-channel threshold 0.0015: the position of the norm's channel
//     swings about +-0.0027 for steps of 1 m/s^2 at 3.0 Hz, its weakest
//     (+-0.0099 at 1.4 Hz; the swing grows with the strength and falls with
//     the cadence, and hardly depends on the rate), while sensor noise of
//     0.05 m/s^2 stays below 0.0011 at 25 Hz and 0.0005 at 100 Hz;
//   - position-channel threshold 8e-4 (phone): the channel's input is the
//     device's summed absolute speed. A phone that swings with the leg (in a
//     trouser pocket, once per stride) gives one peak of it per step, about
//     1.6e-3 for a swing of 4 m/s^2 at 2 Hz; the bounce of the gait alone
//     gives two small peaks per step (up to 6.6e-4 for 4 m/s^2 at 1.4 Hz),
//     which the channel must not take: below 1.7 Hz they are farther apart
//     than the minimum spacing and would count every step twice;
//   - velocity-channel threshold 0.05 (wrist): that channel swings about
//     +-0.17 at 2.0 Hz and +-0.14 at 2.8 Hz for 2.5 m/s^2 steps;
//   - minimum step spacing 0.2 s: a sprint's 4-4.5 steps a second (0.3 s
//     kept every other step of a run at 3.6 steps a second); the detector's
//     channel on the norm's rate keeps a walk's 0.3 s of its own;
//   - tolerance 0.17 s: same-foot intervals of a gait whose steps vary by
//     +-8 % differ by up to 0.12 s at 1.4 Hz. The counter compares intervals
//     in whole samples, agreeing up to floor(tolerance / period), which
//     leaves 0.16 s at 25 Hz (4 samples) and 50 Hz and 0.17 s at 100 Hz;
//     0.1 s left only 0.08 s at 25 Hz (and 0.04 s while agreement meant
//     strictly within, when a quarter of the steps of such a walk went
//     unconfirmed);
//   - reported steps at least half the chosen channel's period apart, a kept
//     channel up to 1.5 times the best period, and steps reported only within
//     2 s of the raw channel's last counted step.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "activity/stepDetectorApi.h"
#include "numerics/fixedPoint.h"
#include "sensorFusionMobile/mobileRecords.h"
#include "support/GaussianNoise.h"
#include "support/mobileOutputs.h"

namespace vnx::activitytest {

inline vnx_StepDetectorConfig_s stepFixtureConfig()
{
    const auto q = [](float value, int fractionalBits) {
        return vnx::fptToFixed32(value, fractionalBits, true, true);
    };
    vnx_StepDetectorConfig_s c{};
    c.timeConstantQ30 = q(0.2f, 30);
    c.rawThresholdQ31 = q(0.0015f, 31);
    c.toleranceQ31 = q(0.17f, 31);
    c.minSpacingQ31 = q(0.2f, 31);
    c.velocityThresholdQ31 = q(0.05f, 31);
    c.positionThresholdQ31 = q(8e-4f, 31);
    c.reportFractionQ31 = q(0.5f, 31);
    c.keepRatioQ30 = q(1.5f, 30);
    c.rawSilenceQ28 = q(2.0f, 28);
    return c;
}

inline constexpr float kGravityMs2 = 9.81f;
inline constexpr float kGaitAmplitudeMs2 = 2.5f;
inline constexpr float kSensorNoiseMs2 = 0.05f;

/// The accelerometer of a device: the gravity it reads at rest and its
/// noise per axis (m/s^2).
struct Device
{
    float gravityMs2 = kGravityMs2;
    float noiseMs2 = kSensorNoiseMs2;
};

/// A device carried on a walk or run: gravity on z, the gait as a sinusoid
/// of the norm at `cadenceHz`, and sensor noise on every axis.
inline std::vector<vnx_Mobile_Output_s> walk(double seconds, double cadenceHz, std::uint32_t periodUs,
                                             std::uint64_t seed = 7, Device device = {})
{
    vnx::testsupport::GaussianNoise noise(seed);
    const auto count = static_cast<std::size_t>(seconds * 1e6 / periodUs);
    const double n = device.noiseMs2;
    return vnx::testsupport::accelerometerRecords(count, periodUs, [&](std::size_t, double t) {
        const double gait = kGaitAmplitudeMs2 * std::sin(2.0 * std::numbers::pi * cadenceHz * t);
        return vnx::testsupport::Acc{static_cast<float>(n * noise.next()),
                                     static_cast<float>(n * noise.next()),
                                     static_cast<float>(device.gravityMs2 + gait + n * noise.next())};
    });
}

/// A device at rest with gravity along `direction` (unit vector) and noise.
inline std::vector<vnx_Mobile_Output_s> still(double seconds, std::uint32_t periodUs,
                                              const float (&direction)[3], std::uint64_t seed = 11,
                                              std::uint32_t startUs = 0, Device device = {})
{
    vnx::testsupport::GaussianNoise noise(seed);
    const auto count = static_cast<std::size_t>(seconds * 1e6 / periodUs);
    return vnx::testsupport::accelerometerRecords(
        count, periodUs,
        [&](std::size_t, double) {
            vnx::testsupport::Acc a{};
            for (int k = 0; k < 3; ++k)
                a[k] = device.gravityMs2 * direction[k] + static_cast<float>(device.noiseMs2 * noise.next());
            return a;
        },
        startUs);
}

/// A walk as a pedometer meets it: `restS` at rest, then `walkS` of steps
/// at about `cadenceHz` (each step's rate drawn within +-jitter of it), the
/// norm rising and falling by `amplitudeMs2` once per step, with sensor
/// noise, sampled at rateHz.
struct JitteredWalk
{
    std::vector<vnx_Mobile_Output_s> records;
    int steps = 0; ///< steps begun during the walk
};

inline JitteredWalk jitteredWalk(std::int32_t rateHz, double restS, double walkS, double cadenceHz,
                                 double amplitudeMs2, double jitter, std::uint64_t seed)
{
    vnx::testsupport::GaussianNoise noise(seed);
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> spread(-jitter, jitter);
    const double dt = 1.0 / rateHz;
    const auto count = static_cast<std::size_t>((restS + walkS) * rateHz);
    JitteredWalk walk;
    walk.records.resize(count);
    double phase = 0.0; // in steps
    double stepRate = cadenceHz * (1.0 + spread(engine));
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        double gait = 0.0;
        if (t >= restS) {
            gait = amplitudeMs2 * std::sin(2.0 * std::numbers::pi * phase);
            const double next = phase + stepRate * dt;
            if (std::floor(next) > std::floor(phase)) {
                ++walk.steps;
                stepRate = cadenceHz * (1.0 + spread(engine));
            }
            phase = next;
        }
        vnx_Mobile_Output_s& r = walk.records[i];
        r.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
        r.timeUs = static_cast<std::uint32_t>(std::llround(t * 1e6));
        r.accelerometer[0] = static_cast<float>(kSensorNoiseMs2 * noise.next());
        r.accelerometer[1] = static_cast<float>(kSensorNoiseMs2 * noise.next());
        r.accelerometer[2] = static_cast<float>(kGravityMs2 + gait + kSensorNoiseMs2 * noise.next());
    }
    return walk;
}

} // namespace vnx::activitytest
