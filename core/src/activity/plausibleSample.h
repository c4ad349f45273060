#pragma once

// Which accelerometer samples the activity engine takes in. A component
// that is not finite, or larger than any accelerometer of a phone or a watch
// can read, is a damaged record: one such value in a filter, sum or running
// statistic would stay there for good (NaN never leaves a leaky integrator,
// 1e30 swamps a window sum). Every entry point drops such a sample before
// anything sees it, counts it, and answers as for a record without a sample.

#include <cmath>
#include <cstdint>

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

/// Widest full scale of phone and wrist accelerometers, m/s^2 (+-32 g per
/// axis): a component beyond it is no reading of such a sensor but a glitch
/// of the bus or the driver. Within it every value is one a body can make:
/// heel strikes reach 10-20 g at the ankle, the hip or the wrist, a phone
/// knocking in a bag more, and a sensor of +-16 g clips at its own range.
inline constexpr float kWidestFullScaleMs2 = 313.8f;

/// Whether every component of a plausible sample `a` lies within the
/// widest full scale.
inline bool isWithinFullScale(const float* a)
{
    return std::fabs(a[0]) <= kWidestFullScaleMs2 && std::fabs(a[1]) <= kWidestFullScaleMs2 &&
           std::fabs(a[2]) <= kWidestFullScaleMs2;
}

/// A glitch is short: a run of samples beyond the full scale that lasts
/// longer than this (us) is a sensor stuck there, and is taken as it reads.
inline constexpr std::int64_t kLongestGlitchUs = 50000;

} // namespace vnx::activity
