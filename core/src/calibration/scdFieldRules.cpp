#include "calibration/scdFieldRules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "calibration/scdPeriod.h"

namespace vnx {

namespace {

// What a sensor of each kind can hold. Each limit lies well beyond the
// sensors of its kind that exist, so that no real calibration is refused,
// and well before the values that would turn a turn of the device into
// another one.

/// Counts of a 16-bit sample: no offset or noise in counts lies beyond them.
constexpr float kCountsFullScale = 32768.0f;
/// rad/s per count of the rotation-sensor matrix: a full scale of 327 rad/s
/// (18,800 deg/s), beyond any rate sensor (the widest read 4,000 deg/s).
constexpr float kMaxRateRadPerSPerCount = 0.01f;
/// Magnetometer matrix (variant 24601), field units (100 uT) per count: a
/// full scale of 327 units, beyond any compass sensor (the widest read 50).
constexpr float kMaxFieldPerCount = 0.01f;
/// Acceleration sensitivity of the rotation sensor, counts per m/s^2: one g
/// moving the reading by the whole count range.
constexpr float kMaxCountsPerMps2 = kCountsFullScale / 9.80665f;
/// Drift of the zero-rate offset, rad/s per degC: a hundred times that of
/// the worst rate sensor.
constexpr float kMaxZroPerDegC = 0.1f;
/// The aging term is a rate per hour scaled by 0.01: a turn a second per hour.
constexpr float kMaxAgingTerm = kMaxZeroRateRadPerS * 100.0f;
/// degC: the span of temperatures the engine holds (-256 to 256).
constexpr float kTemperatureSpanDegC = 512.0f;
/// Device kind: truncated to 16 bits of flags.
constexpr float kDeviceKindLimit = 65535.0f;
/// Magnetometer noise level (the still-detection parameter), field units:
/// the strongest field the magnetometer calibration takes.
constexpr float kMaxFieldNoise = 8.0f;
/// Noise of the calibrated outputs, per axis: beyond it a sensor could not
/// tell a device at rest from a slow turn (0.05 rad/s, 2.9 deg/s) or feel
/// the tilt of gravity (0.5 m/s^2, 0.05 g). The noisiest parts stay at a
/// quarter of either.
constexpr double kMaxRateNoiseRadPerS = 0.05;
constexpr double kMaxAccNoiseMps2 = 0.5;

/// Allowed values of a run of `count` floats at `offset` in the innards:
/// lowest <= v <= highest, so that NaN fails too.
struct FieldRule
{
    std::size_t offset;
    std::size_t count;
    float lowest;
    float highest;
};

constexpr float kJustBelowUnknown = 2147483520.0f; // the float just below 2^31

#define VNX_SCD_FIELD(name, lowest, highest)                                                                 \
    FieldRule                                                                                                \
    {                                                                                                        \
        offsetof(scdGen4FloatInnards_s, name), sizeof(scdGen4FloatInnards_s::name) / sizeof(float), lowest,  \
            highest                                                                                          \
    }
#define VNX_SCD_MAGNITUDE(name, limit) VNX_SCD_FIELD(name, -(limit), limit)
#define VNX_SCD_AMOUNT(name, limit) VNX_SCD_FIELD(name, 0.0f, limit)

/// Every float field after the period and still-detection parameter whose
/// meaning does not depend on the variant.
constexpr FieldRule kRules[] = {
    VNX_SCD_MAGNITUDE(accMatrix, kMaxAccFullScaleMps2),
    VNX_SCD_MAGNITUDE(accOffset, 1.0f), // full-scale units: the whole range
    VNX_SCD_AMOUNT(accNoise, kCountsFullScale),
    // Negative marks a nominal calibration, whose level is the magnitude
    // below 1; every value has that meaning.
    VNX_SCD_MAGNITUDE(nominalMarker, kJustBelowUnknown),
    VNX_SCD_MAGNITUDE(rsMatrix, kMaxRateRadPerSPerCount),
    VNX_SCD_MAGNITUDE(rsOffset, kCountsFullScale),
    VNX_SCD_MAGNITUDE(zroTempCoef, kMaxZroPerDegC),
    VNX_SCD_AMOUNT(zroTermKind1, kMaxZeroRateRadPerS),
    // Truncated to an integer; every one names a magnetometer layout.
    VNX_SCD_AMOUNT(variant, kJustBelowUnknown),
    VNX_SCD_AMOUNT(tempNoise, kTemperatureSpanDegC),
    VNX_SCD_AMOUNT(zroTermA, kMaxZeroRateRadPerS),
    VNX_SCD_AMOUNT(deviceKind, kDeviceKindLimit),
    VNX_SCD_AMOUNT(zroTermB, kMaxZeroRateRadPerS),
    // degC per count: one count covering the whole span is the coarsest.
    VNX_SCD_MAGNITUDE(tempScale, kTemperatureSpanDegC),
    VNX_SCD_AMOUNT(zroNominalSigma, kMaxZeroRateRadPerS),
    VNX_SCD_AMOUNT(rsNoise, kCountsFullScale),
    VNX_SCD_MAGNITUDE(tempOffset, kCountsFullScale),
    VNX_SCD_AMOUNT(zroInitSigma, kMaxZeroRateRadPerS),
    VNX_SCD_AMOUNT(zroAging, kMaxAgingTerm),
};

/// The fields whose meaning the variant decides: an accelerometer's
/// non-linear terms and the rotation sensor's acceleration sensitivity...
constexpr FieldRule kAccelerometerTerms[] = {
    // Full-scale units: a full-scale reading moved by at most the full scale.
    VNX_SCD_MAGNITUDE(accSecondOrder, 1.0f),
    VNX_SCD_MAGNITUDE(accThirdOrder, 1.0f),
    VNX_SCD_MAGNITUDE(rsAccSensMatrix, kMaxCountsPerMps2),
};
/// ...or, in variant 24601, the magnetometer's offset (counts) and matrix;
/// the second-order terms are then not read.
constexpr FieldRule kMagnetometerTerms[] = {
    VNX_SCD_MAGNITUDE(accSecondOrder, kJustBelowUnknown),
    VNX_SCD_MAGNITUDE(accThirdOrder, kCountsFullScale),
    VNX_SCD_MAGNITUDE(rsAccSensMatrix, kMaxFieldPerCount),
};
constexpr int kMagnetometerVariant = 24601;

#undef VNX_SCD_AMOUNT
#undef VNX_SCD_MAGNITUDE
#undef VNX_SCD_FIELD

template <std::size_t N> constexpr std::size_t bytesWithRules(const FieldRule (&rules)[N])
{
    std::size_t bytes = 0;
    for (const FieldRule& rule : rules)
        bytes += rule.count * sizeof(float);
    return bytes;
}
// The format word, the period and the still-detection parameter are judged
// on their own: every other field has a rule, whatever the variant.
static_assert(bytesWithRules(kRules) + bytesWithRules(kAccelerometerTerms) +
                  offsetof(scdGen4FloatInnards_s, accMatrix) ==
              sizeof(scdGen4FloatInnards_s));
static_assert(bytesWithRules(kMagnetometerTerms) == bytesWithRules(kAccelerometerTerms));

bool follows(const scdGen4FloatInnards_s& innards, const FieldRule& rule)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&innards) + rule.offset;
    for (std::size_t i = 0; i < rule.count; ++i) {
        float v;
        std::memcpy(&v, bytes + i * sizeof v, sizeof v);
        if (!(v >= rule.lowest && v <= rule.highest))
            return false;
    }
    return true;
}

template <std::size_t N> bool followsAll(const scdGen4FloatInnards_s& innards, const FieldRule (&rules)[N])
{
    for (const FieldRule& rule : rules)
        if (!follows(innards, rule))
            return false;
    return true;
}

/// Whether the noise of every calibrated axis stays within `limit`: output
/// axis j carries sqrt(sum over i of (matrix[3i + j] x noise i x scale)^2),
/// as the calibration computes it.
bool calibratedNoiseWithin(const float (&matrix)[9], const float (&noise)[3], double scale, double limit)
{
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double term = static_cast<double>(matrix[3 * i + j]) * noise[i] * scale;
            sum += term * term;
        }
        if (!(std::sqrt(sum) <= limit))
            return false;
    }
    return true;
}

} // namespace

bool scdFieldsAreSane(const scdGen4FloatInnards_s& innards)
{
    if (innards.formatWord == VNX_SCD_FORMAT_WORD) {
        // 0 asks for the default period; any other period must be usable.
        if (innards.period != 0.0f && !isUsableScdPeriodS(innards.period))
            return false;
        if (!(innards.rsStableParam >= 0.0f && innards.rsStableParam <= kMaxFieldNoise))
            return false;
    }
    if (!followsAll(innards, kRules))
        return false;
    const bool magnetometer = static_cast<std::int32_t>(innards.variant) == kMagnetometerVariant;
    if (!followsAll(innards, magnetometer ? kMagnetometerTerms : kAccelerometerTerms))
        return false;
    return calibratedNoiseWithin(innards.rsMatrix, innards.rsNoise, 1.0, kMaxRateNoiseRadPerS) &&
           calibratedNoiseWithin(innards.accMatrix, innards.accNoise, 1.0 / kCountsFullScale,
                                 kMaxAccNoiseMps2);
}

} // namespace vnx
