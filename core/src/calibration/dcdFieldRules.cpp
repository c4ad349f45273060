/*
 * Judges the learned numbers of a DCD after its seal has passed. Each field is compared with a
 * closed range or tested for finiteness, and the first value out of bounds fails the whole block.
 */
#include "calibration/dcdFieldRules.h"

#include <cmath>

#include "calibration/scdFieldRules.h"

namespace vnx {

namespace {

// This is 2^31, the engine's mark for an unknown variance or accuracy; the mark itself passes, and
// anything above it fails.
constexpr float kUnknownMark = 2147483648.0f;
constexpr float kTemperatureLimitDegC = 256.0f;

bool within(float v, float lowest, float highest)
{
    return v >= lowest && v <= highest; // NaN is not
}

template <int N> bool allWithin(const float (&values)[N], float lowest, float highest)
{
    for (float v : values)
        if (!within(v, lowest, highest))
            return false;
    return true;
}

template <int N> bool allFinite(const float (&values)[N])
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

bool dcdLearnedFieldsAreSane(const dcdAlg4MinFixedInnards_s& innards, const dcdMagAmpCal_s* magnetometer,
                             const dcdAccOffsetCal_s* accelerometer)
{
    if (!allWithin(innards.zro, -kMaxZeroRateRadPerS, kMaxZeroRateRadPerS) ||
        !allWithin(innards.zro2, -kMaxZeroRateRadPerS, kMaxZeroRateRadPerS) ||
        !allWithin(innards.zroVariance, 0.0f, kUnknownMark) ||
        !within(innards.temperature, -kTemperatureLimitDegC, kTemperatureLimitDegC))
        return false;
    // Magnetometer offsets and matrix only need to be finite; accuracy alone gets a range, and a
    // NaN there fails within.
    if (magnetometer != nullptr &&
        (!allFinite(magnetometer->offset) || !allFinite(magnetometer->iPlusD) ||
         !std::isfinite(magnetometer->fieldStrength) || !std::isfinite(magnetometer->dipAngle) ||
         !within(magnetometer->accuracy, 0.0f, kUnknownMark)))
        return false;
    if (accelerometer != nullptr &&
        !allWithin(accelerometer->offset, -kMaxAccFullScaleMps2, kMaxAccFullScaleMps2))
        return false;
    return true;
}

} // namespace vnx
