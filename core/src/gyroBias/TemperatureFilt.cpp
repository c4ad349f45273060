/*
 * Smooths temperature with a first-order filter whose gain adapts to the rate of change, and
 * reports the smoothed value with its variance. init derives sample counts from the calibration
 * rate. process restarts on long gaps, passes the first two samples through, then filters and
 * adapts the gain once per full block.
 */
#include "gyroBias/TemperatureFilt.h"

#include <cmath>

namespace vnx {

namespace {

std::uint32_t floorToCount(float v)
{
    const float f = std::floor(v);
    // Zero, negative and NaN values give 0.
    if (!(f > 0.0f))
        return 0;
    return f >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(f);
}

} // namespace

void TemperatureFilt::init(const FixedPointCal::Output& cal)
{
    coefficients_.gapLimit = floorToCount(cal.rate);
    // At least one sample, so a block mean never divides by zero.
    const std::uint32_t block = floorToCount(cal.rate * kParams.blockS);
    coefficients_.blockLength = block > 0 ? block : 1;
    coefficients_.measurementVariance = Fp32(cal.tempNoise) * Fp32(cal.tempNoise);
    reset();
}

void TemperatureFilt::reset()
{
    state_ = State{};
    state_.variance = coefficients_.measurementVariance;
}

void TemperatureFilt::process(Fp32 temperatureDegC, std::uint32_t gap, Output& out)
{
    const Fp32 t = temperatureDegC;
    State& s = state_;
    if (gap > coefficients_.gapLimit) {
        reset();
        s.smoothed = s.reference = t;
    } else if (s.startUp == 1) {
        s.smoothed = s.reference = t;
    }
    ++s.sinceUpdate;

    // startUp goes from 1 to 2 to 3 over the first two calls, which pass t through, so the third
    // call is the first to filter.
    const bool filtering = s.startUp > 2;
    if (filtering) {
        s.smoothed += (t - s.smoothed) * s.gain;
        const Fp32 keep = Fp32(1.0f) - s.gain;
        s.variance = keep * keep * s.variance + s.gain * s.gain * coefficients_.measurementVariance;
        s.blockSum += t;
        ++s.blockCount;
    } else {
        s.smoothed = t;
        s.variance = coefficients_.measurementVariance;
        ++s.startUp;
    }
    out.valid = filtering ? 1 : 0;
    out.temperature = s.smoothed;
    out.variance = s.variance;

    if (s.blockCount >= coefficients_.blockLength) {
        const Fp32 blockMean = s.blockSum / Fp32(static_cast<float>(coefficients_.blockLength));
        s.blockSum = Fp32(0.0f);
        s.blockCount = 0;
        const Fp32 change = abs(blockMean - s.reference);
        if (change >= Fp32(kParams.changeThresholdDegC)) {
            // Example: a 0.2 degC change over 1000 calls gives 10*0.2/1000 = 0.002, while the same
            // change over 100 calls gives 0.02, clamped to 0.01.
            const Fp32 g = Fp32(kParams.gainPerChange) * change / Fp32(static_cast<float>(s.sinceUpdate));
            s.gain = max(min(g, Fp32(kParams.maxGain)), Fp32(kParams.minGain));
            s.reference = s.smoothed;
            s.sinceUpdate = 0;
        }
    }
}

} // namespace vnx
