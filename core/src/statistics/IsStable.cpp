#include "statistics/IsStable.h"

#include <cmath>
#include <limits>

namespace vnx {

namespace {

/// floor(x) as an unsigned count, clamped to the 32-bit range (an unknown
/// rate of 2^31 must not overflow the conversion).
std::uint32_t floorToCount(float x)
{
    const float f = std::floor(x);
    if (!(f > 0.0f))
        return 0;
    if (f >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(f);
}

/// The whole samples in `samples` (time / period): floor, but a value that
/// lies within the period's float precision of a whole number is that
/// number. A period stored as float is off by up to 2^-24 of itself (8 ms
/// is stored 3.8e-10 s long, 7.5 ms 1.7e-10 s short), which puts time /
/// period a hair off the whole count the period stands for; floored, 60 s at
/// 8 ms would be 7499 samples. The margin of 2^-22 is four times that error.
std::uint32_t wholeSamples(double samples)
{
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    const double nearest = std::round(samples);
    const double whole = std::fabs(samples - nearest) <= samples * 0x1p-22 ? nearest : std::floor(samples);
    return static_cast<std::uint32_t>(whole);
}

} // namespace

void IsStable::initFromPeriod(float periodS, std::uint16_t timeS)
{
    const double period = periodS;
    const double samples = std::isfinite(period) && period > 0.0 ? timeS / period : 0.0;
    requiredCount_ = wholeSamples(samples);
    // The tolerated sample-number step is 5 % of the required run.
    maximumGap_ = wholeSamples(samples * 0.05);
    counter_ = 0;
}

void IsStable::init(FloatingPoint<float> rateHz, std::uint16_t timeS)
{
    const float time = static_cast<float>(timeS);
    requiredCount_ = floorToCount(time * rateHz.value());
    // The tolerated sample-number step is 5 % of the required run.
    maximumGap_ = floorToCount(time * 0.05f * rateHz.value());
    counter_ = 0;
}

void IsStable::process(std::uint32_t a, std::uint32_t b, std::int16_t moving1, std::int16_t moving2,
                       bool* stable)
{
    // a == 0 restarts the count: it would divide by zero below, and a
    // repeated sample number is no evidence of stillness.
    if (a != 0 && maximumGap_ * a >= b && moving1 == 0 && moving2 == 0) {
        const std::uint32_t step = (a / 2 + b) / a;
        const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - counter_;
        // Saturate: a wrapped counter would report motion after years of rest.
        counter_ += step < room ? step : room;
    } else {
        counter_ = 0;
    }
    *stable = getIsStable();
}

} // namespace vnx
