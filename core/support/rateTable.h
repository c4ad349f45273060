#pragma once

// The tilt accuracy of the fusion main road at sample rates from 100 Hz to
// 1 kHz: the same motion at every rate, and the same noise per sample or
// the same noise density, so that a rate can be compared with another.
// Shared by the accuracy test of the rates and the fusion_accuracy report
// program.
//
//   for (const RateScenario& s : kRateScenarios)
//       tiltRmsDeg(RateRoad_e::kSensorFusion, s, 500.0, seed) ...

#include <cstdint>

#include "support/MotionTrace.h"
#include "support/ScdBuilder.h"
#include "support/motionMath.h"

namespace vnx::testsupport {

/// The rates of the table, Hz.
inline constexpr double kTableRatesHz[] = {100.0, 125.0, 200.0, 250.0, 400.0, 500.0, 800.0, 1000.0};

/// The accuracy tests' six-axis device at another sample period:
/// accelerometer 2 g full scale (noise 4 counts), gyroscope 1 mrad/s per
/// count (noise 4 counts), three gyroscope axes.
ScdBuilder accuracyTestDevice(double periodS);

struct RateScenario
{
    const char* name;
    Vec3d gyroOffset; ///< rad/s
    /// Appends the motion to a trace.
    void (*build)(MotionTrace& trace);
};

/// Hand-like presenter motion for 60 s between 5 s at rest, offset about
/// 1.5 deg/s; and 10 s at rest with an offset of about 3 deg/s, then 30 s
/// of motion and 5 s at rest.
extern const RateScenario kRateScenarios[2];

enum class RateRoad_e
{
    kSensorFusion, ///< the SensorFusion module on its DeviceSupport6AG interface
    kMobile,       ///< vnx_Mobile_* in six-axis mode
};

/// How the sensor's noise changes with the rate.
enum class RateNoise_e
{
    /// The same noise per sample at every rate (0.02 m/s^2, 0.002 rad/s);
    /// the device declares the accuracy tests' noise at every rate.
    kPerSample,
    /// A constant noise density, as a real sensor has: the noise per sample
    /// is 0.02 m/s^2 and 0.005 rad/s at 125 Hz and grows with the square
    /// root of the rate, and the device declares that noise.
    kDensity,
};

/// Tilt error RMS (degrees) of the scenario at the rate, with the noise of
/// the seed. The core library must be started; throws std::runtime_error
/// when the road refuses the device.
double tiltRmsDeg(RateRoad_e road, const RateScenario& scenario, double rateHz, std::uint64_t seed,
                  RateNoise_e noise = RateNoise_e::kPerSample);

} // namespace vnx::testsupport
