#pragma once

// Which accelerometer samples the activity engine takes in. A component
// that is not finite, or larger than any accelerometer of a phone or a watch
// can read, is a damaged record: one such value in a filter, sum or running
// statistic would stay there for good (NaN never leaves a leaky integrator,
// 1e30 swamps a window sum). Every entry point drops such a sample before
// anything sees it, counts it, and answers as for a record without a sample.

#include <cmath>

namespace vnx::activity {

/// Largest magnitude of one acceleration component taken in, m/s^2 (about
/// 100 g): three times the widest full scale of phone and wrist
/// accelerometers (+-32 g), far beyond any motion they can report.
inline constexpr float kLargestAccelerationMs2 = 1000.0f;

/// Whether every component of `a` is finite and within the bound.
inline bool isPlausibleAcceleration(const float* a)
{
    // A NaN fails every comparison, so it fails here too.
    return std::fabs(a[0]) <= kLargestAccelerationMs2 && std::fabs(a[1]) <= kLargestAccelerationMs2 &&
           std::fabs(a[2]) <= kLargestAccelerationMs2;
}

/// Largest acceleration norm a body's own motion gives a phone or a watch
/// it carries, m/s^2 (16 g): a hard landing from a jump reaches about 10 g
/// at the hip, a heel strike or a punch 10-15 g at the ankle or the wrist.
/// More is a knock on something hard, a fall of the device or a glitch of
/// the sensor: no gait.
inline constexpr float kLargestBodyAccelerationMs2 = 156.9f;

/// Whether a plausible sample `a` is one a body's own motion can give.
inline bool isBodilyAcceleration(const float* a)
{
    return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] <=
           kLargestBodyAccelerationMs2 * kLargestBodyAccelerationMs2;
}

} // namespace vnx::activity
