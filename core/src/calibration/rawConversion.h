#pragma once

// Conversion of raw 16-bit sensor counts into physical values with the
// constants of an SCD. Pure functions: Interpret wraps them with its range
// flags, and FixedPointCal uses them to measure the full-scale values.

#include <array>
#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// Three raw counts x, y, z of one sensor.
using RawTriple = std::array<std::int16_t, 3>;

/// A count at either end of the 16-bit range (32767 or -32768) may have been
/// clipped by the sensor. Inline and without branches: every sample asks it
/// of each sensor. As 16-bit patterns the two ends are 0x7FFF and 0x8000,
/// the only patterns that lie at most 1 above 0x7FFF.
inline bool isRawAtRangeEnd(const RawTriple& raw)
{
    const auto atEnd = [](std::int16_t v) -> unsigned {
        return static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) - 0x7FFFu) <= 1u;
    };
    return (atEnd(raw[0]) | atEnd(raw[1]) | atEnd(raw[2])) != 0u;
}

/// out_j = sum over i of m[3i + j] * in_i: the SCD's matrices take input axis
/// i into output axis j. Sums accumulate from i = 0 and are not limited.
inline qdVectorFixed::Vector3 applyScdMatrix(const qdVectorFixed::Matrix3& m,
                                             const qdVectorFixed::Vector3& in)
{
    // The products of m.transpose() * in, read in place: no transposed copy.
    qdVectorFixed::Vector3 out;
    for (int j = 0; j < 3; ++j) {
        Fp32 acc = m(0, j) * in[0];
        acc += m(1, j) * in[1];
        acc += m(2, j) * in[2];
        out[j] = acc;
    }
    return out;
}

// The conversions are inline: each runs once per sample of its sensor.

namespace detail {

inline qdVectorFixed::Vector3 toVector(const RawTriple& raw)
{
    return {Fp32(raw[0]), Fp32(raw[1]), Fp32(raw[2])};
}

/// Limits each component to [-2^31, 2^31] (NaN to 2^31).
inline qdVectorFixed::Vector3 saturated(qdVectorFixed::Vector3 v)
{
    for (int i = 0; i < 3; ++i)
        v[i] = Fp32(v[i].value());
    return v;
}

inline constexpr float kTemperatureLimitDegC = 255.99f;

} // namespace detail

/// m/s^2: the counts in full-scale units (x 2^-15), the offset and, when the
/// SCD has them, the second- and third-order terms, then the accelerometer
/// matrix. No limit.
inline qdVectorFixed::Vector3 accFromRaw(const FixedPointCal::Output& cal, const RawTriple& raw)
{
    qdVectorFixed::Vector3 b;
    for (int i = 0; i < 3; ++i) {
        const Fp32 a = Fp32(raw[i]) >> 15; // full-scale units, exact
        b[i] = a + cal.accOffset[i];
        if (cal.hasAccNonlinear) {
            const Fp32 a2 = a * a;
            b[i] += cal.accSecondOrder[i] * a2;
            b[i] += cal.accThirdOrder[i] * (a2 * a);
        }
    }
    return applyScdMatrix(cal.accMatrix, b);
}

/// rad/s: counts plus offset plus, when the SCD has it, the acceleration
/// sensitivity applied to `accMps2`, then the rotation-sensor matrix; each
/// component limited to [-2^31, 2^31].
inline qdVectorFixed::Vector3 rsFromRaw(const FixedPointCal::Output& cal, const RawTriple& raw,
                                        const qdVectorFixed::Vector3& accMps2)
{
    qdVectorFixed::Vector3 x = detail::toVector(raw) + cal.rsOffset;
    if (cal.hasRsAccSens)
        x += applyScdMatrix(cal.rsAccSensMatrix, accMps2);
    return detail::saturated(applyScdMatrix(cal.rsMatrix, x));
}

/// degC, limited to [-255.99, 255.99].
inline Fp32 tempFromRaw(const FixedPointCal::Output& cal, std::int16_t raw)
{
    constexpr float limit = detail::kTemperatureLimitDegC;
    const float t = (static_cast<float>(raw) - cal.tempOffset) * cal.tempScale;
    if (t >= -limit)
        return t <= limit ? t : limit;
    return t < -limit ? -limit : limit; // NaN: upper
}

/// Calibrated magnetic field: counts plus offset, then the magnetometer
/// matrix, each component limited to [-2^31, 2^31]. A sample with a count at
/// the end of the range is unusable and gives -2^31 ("unknown") on all axes.
inline qdVectorFixed::Vector3 magFromRaw(const FixedPointCal::Output& cal, const RawTriple& raw)
{
    if (isRawAtRangeEnd(raw))
        return {Fp32::kMin, Fp32::kMin, Fp32::kMin};
    return detail::saturated(applyScdMatrix(cal.magMatrix, detail::toVector(raw) + cal.magOffset));
}

} // namespace vnx
