#pragma once

// The gait matrix: walks, a run and a still device, each through the
// activity tracker on a phone and on a watch, in classification frames of
// 1 and 2 s, windows of 1 to 4 frames and input every 20 and 40 ms. The
// activity tests check it and the activity benchmark prints it as a
// confusion table.
//
// The traces come from a generator of their own, not from the scenarios
// the gait tables are fitted on: a pure vertical bounce with a random
// second harmonic, each step's rate within +-8 % of the cadence, strengths
// drawn around 2.5 m/s^2, the device mounted at a random orientation, and,
// with arm swing, the hand on an arm of random length swinging once per
// stride, in step with the feet at a random phase. Gravity and sensor noise
// differ per trace.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "activity/activityTrackerApi.h"
#include "common/statusCode.h"
#include "support/GaussianNoise.h"
#include "trackerFixture.h"

namespace vnx::activitytest {

/// One motion of the matrix and the activity code it must read as.
struct MatrixMotion
{
    const char* name;
    double cadenceHz; ///< steps per second; 0: at rest
    bool armSwing;    ///< the device in a hand swinging with the stride
    std::uint8_t activity;
};

inline constexpr MatrixMotion kMatrixMotions[] = {
    {"walk 1.6 Hz", 1.6, false, 6}, {"walk 1.6 Hz, arm swing", 1.6, true, 6},
    {"walk 2.0 Hz", 2.0, false, 6}, {"walk 2.0 Hz, arm swing", 2.0, true, 6},
    {"walk 2.4 Hz", 2.4, false, 6}, {"walk 2.4 Hz, arm swing", 2.4, true, 6},
    {"run 2.8 Hz", 2.8, false, 7},  {"still", 0.0, false, 4},
};
inline constexpr std::int32_t kMatrixDevices[] = {0, 1}; ///< phone, watch
inline constexpr std::uint32_t kMatrixFramesUs[] = {1000000, 2000000};
inline constexpr std::uint8_t kMatrixWindows[] = {1, 2, 3, 4};
inline constexpr std::int32_t kMatrixPeriodsUs[] = {20000, 40000};
inline constexpr double kMatrixSeconds = 80.0;
/// A gait must read as itself in more than this share of the frames after
/// the gait classifier's warm-up; a still device in every one of them.
inline constexpr double kMatrixMajority = 2.0 / 3.0;

/// Accelerometer records of one motion sampled every periodUs.
inline std::vector<vnx_Mobile_Output_s> matrixTrace(const MatrixMotion& motion, std::int32_t periodUs,
                                                    double seconds, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const auto between = [&](double low, double high) { return low + (high - low) * uniform(random); };
    vnx::testsupport::GaussianNoise noise(seed ^ 0x5eedu);

    const double pi = std::numbers::pi;
    const double gravity = between(9.78, 9.84);
    const double noiseMs2 = between(0.02, 0.08);
    const double bounce = between(2.2, 2.8);
    const double harmonic = between(0.0, 0.25);
    const double harmonicPhase = between(0.0, 2.0 * pi);
    const double swingRad = between(0.2, 0.35);
    const double armM = between(0.55, 0.7);
    const double swingPhase = between(0.0, 2.0 * pi);
    // The device's mounting: a random rotation (axis-angle) from the world
    // frame (z up, x forward, y across the body) to the device frame.
    double axis[3] = {noise.next(), noise.next(), noise.next()};
    const double axisNorm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& a : axis)
        a /= axisNorm;
    const double mountRad = between(0.0, pi);
    const auto mount = [&](const double(&v)[3], float* out) {
        // Rodrigues' rotation of v about axis by mountRad.
        const double c = std::cos(mountRad), s = std::sin(mountRad);
        const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
        const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                                 axis[0] * v[1] - axis[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<float>(v[k] * c + cross[k] * s + axis[k] * dot * (1.0 - c) +
                                        noiseMs2 * noise.next());
    };

    const double dt = periodUs * 1e-6;
    const auto count = static_cast<std::size_t>(seconds / dt);
    std::vector<vnx_Mobile_Output_s> records(count);
    double stepPhase = 0.0; // in steps
    double stepRate = motion.cadenceHz * between(0.92, 1.08);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        // Specific force in the world frame: the bounce of the gait on top of
        // holding the device up against gravity.
        double f[3] = {0.0, 0.0, gravity};
        // The hand at armM below the shoulder swings forward and back once
        // per stride (two steps), in step with the feet; the device turns
        // with the arm.
        const double swing = pi * stepPhase + swingPhase;
        const double w = pi * stepRate; // rad/s of the swing's phase
        if (motion.cadenceHz > 0) {
            const double p = 2.0 * pi * stepPhase;
            f[2] += bounce * (std::sin(p) + harmonic * std::sin(2.0 * p + harmonicPhase));
            const double next = stepPhase + stepRate * dt;
            if (std::floor(next) > std::floor(stepPhase))
                stepRate = motion.cadenceHz * between(0.92, 1.08);
            stepPhase = next;
        }
        if (motion.armSwing) {
            const double theta = swingRad * std::sin(swing);
            const double rate = swingRad * w * std::cos(swing);
            const double angular = -swingRad * w * w * std::sin(swing);
            const double c = std::cos(theta), s = std::sin(theta);
            const double hand[3] = {armM * (angular * c - rate * rate * s), 0.0,
                                    armM * (angular * s + rate * rate * c)};
            const double world[3] = {f[0] + hand[0], f[1], f[2] + hand[2]};
            // Into the arm's frame, which turns by theta about y.
            f[0] = c * world[0] + s * world[2];
            f[1] = world[1];
            f[2] = -s * world[0] + c * world[2];
        }
        vnx_Mobile_Output_s& r = records[i];
        r.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
        r.timeUs = static_cast<std::uint32_t>(std::llround(t * 1e6));
        mount(f, r.accelerometer);
    }
    return records;
}

/// The traces of the matrix, one per motion and input period, made once.
struct MatrixTraces
{
    std::vector<vnx_Mobile_Output_s> byMotionAndPeriod[std::size(kMatrixMotions)]
                                                      [std::size(kMatrixPeriodsUs)];

    explicit MatrixTraces(std::uint64_t seed)
    {
        for (std::size_t m = 0; m < std::size(kMatrixMotions); ++m)
            for (std::size_t p = 0; p < std::size(kMatrixPeriodsUs); ++p)
                byMotionAndPeriod[m][p] =
                    matrixTrace(kMatrixMotions[m], kMatrixPeriodsUs[p], kMatrixSeconds, seed + 10 * m + p);
    }
};

/// Per classification frame: the gait classifier's verdict (LDA activity)
/// and the most likely activity; the steps reported by the end.
struct MatrixVerdicts
{
    int status = VNX_STATUS_SUCCESS; ///< of the tracker's set-up
    std::vector<std::uint8_t> lda, mostLikely;
    std::uint32_t steps = 0;
    /// Each record that changed the reported total: its time and the total.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stepReports;
};

/// One tracker's settings: the fixture's configuration with these changes,
/// asked for steps and the classes.
struct TrackerSetup
{
    std::int32_t deviceKind = 0;
    std::uint32_t frameUs = 1000000;
    std::uint8_t window = 0; ///< frames per gait window; 0: the device's fitted window
    std::int32_t periodUs = 40000;
    std::uint32_t classes = (1u << 4) | (1u << 6) | (1u << 7); ///< still, walking, running
    vnx_ActivityClassifier_InVehicle_Config_s inVehicle{3, 6, 0};
};

/// The verdicts of a tracker set up so, fed the records.
inline MatrixVerdicts runTrackerCase(const TrackerSetup& setup,
                                     const std::vector<vnx_Mobile_Output_s>& records)
{
    MatrixVerdicts v;
    auto config = trackerFixtureConfig(setup.deviceKind, setup.frameUs);
    if (setup.window != 0)
        config.innards.classifier.lda.windowLength = setup.window;
    config.innards.classifier.inVehicle = setup.inVehicle;
    const auto scd = phoneScd();
    vnx_ActivityTracker_Handle handle = nullptr;
    v.status = vnx_ActivityTracker_initialize(&handle, &config, scd.data(), scd.size());
    if (v.status != VNX_STATUS_SUCCESS)
        return v;
    vnx_ActivityTracker_OutputCategoriesPeriods_s categories{setup.classes, 100000};
    auto periods = accelerometerPeriod(setup.periodUs);
    std::int32_t pressure = 0;
    vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(handle, &categories, 0, &periods, &pressure);
    const auto granted = accelerometerPeriod(setup.periodUs);
    v.status = vnx_ActivityTracker_setInputPeriods(handle, &granted, 100000);
    if (v.status == VNX_STATUS_SUCCESS) {
        vnx_ActivityTracker_Output_s out{};
        std::uint8_t flag = 0;
        for (const auto& in : records) {
            if (vnx_ActivityTracker_process(handle, &in, &out, &flag) != VNX_STATUS_SUCCESS)
                continue;
            if (out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION) {
                v.lda.push_back(out.classification.ldaActivity);
                v.mostLikely.push_back(out.classification.mostLikely);
            }
            if ((out.valid & VNX_ACTIVITY_TRACKER_NEW_STEPS) && out.steps.changed)
                v.stepReports.emplace_back(out.steps.timeUs, out.steps.totalSteps);
            if (out.valid & VNX_ACTIVITY_TRACKER_NEW_STEPS)
                v.steps = out.steps.totalSteps;
        }
    }
    vnx_ActivityTracker_finalize(handle);
    return v;
}

/// One tracker of the device kind with the frame and window lengths,
/// asked for steps and the gait classes, fed the records at periodUs.
inline MatrixVerdicts runMatrixCase(std::int32_t deviceKind, std::uint32_t frameUs, std::uint8_t window,
                                    std::int32_t periodUs, const std::vector<vnx_Mobile_Output_s>& records)
{
    return runTrackerCase({deviceKind, frameUs, window, periodUs}, records);
}

/// Share of the frames from `from` on that read `activity`.
inline double matrixShare(const std::vector<std::uint8_t>& frames, std::size_t from, std::uint8_t activity)
{
    if (frames.size() <= from)
        return 0.0;
    int n = 0;
    for (std::size_t f = from; f < frames.size(); ++f)
        n += frames[f] == activity;
    return static_cast<double>(n) / static_cast<double>(frames.size() - from);
}

/// Whether the frames from `from` on read as the motion's activity: a
/// still device in every frame, a gait in more than kMatrixMajority.
inline bool matrixReadsAs(const std::vector<std::uint8_t>& frames, std::size_t from, std::uint8_t activity)
{
    const double share = matrixShare(frames, from, activity);
    return activity == 4 ? share == 1.0 : share > kMatrixMajority;
}

} // namespace vnx::activitytest
