/*
 * Turns an accepted Gen4 float SCD into the calibration record out_. verifyAndInit checks the
 * block, keeps its CRC and hands the inner data to init. init fills out_ with period and rate, a
 * magnetometer matrix chosen by variant, accelerometer and rate-sensor terms, and noise carried
 * through the sensor matrices. It also sets a zero-rate-offset model (defaulted, nominal or
 * measured) and full-scale magnitudes, which it finds by sending probe counts through the raw
 * conversions. applyReorientation may then rotate the sensor matrices, and isNominal and is9Axis
 * read the result.
 */
#include "calibration/FixedPointCal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calibration/rawConversion.h"
#include "calibration/scdPeriod.h"
#include "common/statusCode.h"

namespace vnx {

using qdVectorFixed::Matrix3;
using qdVectorFixed::Vector3;

namespace {

// Matrix and second-order entries whose magnitude is not above this count as absent when the
// has-flags are set.
constexpr float kEpsilon = 1.1920929e-7f;
/// Terms below this are read as "not calibrated".
constexpr float kZroTermFloor = 3e-7f;

/// Magnetometer scale of the variants without a stored magnetometer matrix.
constexpr float kMagScale = 0.0016666667f;
// Pins the exact bit pattern, so the decimal literal cannot round to a different float.
static_assert(std::bit_cast<std::uint32_t>(kMagScale) == 0x3ADA740Eu);

/// Variant whose SCD carries a magnetometer matrix and offset in the slots of
/// the gyro acceleration sensitivity and the accelerometer third-order terms.
constexpr std::int32_t kVariantStoredMag = 24601;

/// One production batch was calibrated with wrong accelerometer noise and
/// offset-uncertainty terms. An SCD carrying exactly these five values gets
/// the corrected ones (the SCD itself is left as it is).
constexpr float kFaultyNoise[3] = {63.1446f, 99.3907f, 84.5787f};
constexpr float kFaultyInitSigma = 1.1001753f;
constexpr float kFaultyAging = 0.0036669367f;
constexpr float kCorrectedNoise[3] = {75.715897f, 121.98770f, 115.3635f};
constexpr float kCorrectedInitSigma = 0.09583166f;
constexpr float kCorrectedAging = 0.00039929643f;
// The exact float patterns are pinned; the faulty-batch match depends on exact equality, so the
// literals must not drift.
static_assert(std::bit_cast<std::uint32_t>(kCorrectedNoise[0]) == 0x42976E8Au);
static_assert(std::bit_cast<std::uint32_t>(kCorrectedNoise[1]) == 0x42F3F9B4u);

/// Full-scale magnitudes stay strictly below 2^31, the "unknown" mark.
constexpr float kFullScaleLimit = 2147483520.0f; // largest float below 2^31
static_assert(kFullScaleLimit < 2147483648.0f);

// Constants of the default (uncalibrated) zero-rate-offset model.
constexpr float kDefaultNominalSigma = 1.2f;
constexpr float kDefaultMinTerm = 0.00421f;
constexpr float kDefaultTempCoef = 0.0123f;
constexpr float kDefaultAgingRate = 3.6669e-5f;
constexpr float kDefaultInitSigma = 1.1f;
constexpr float kDefaultNominalLevel = 0.02f;

// These fallbacks apply when the SCD gives no usable stable parameter, or when the propagated
// noise comes out zero.
constexpr float kDefaultRsStableParam = 0.003f;
constexpr float kDefaultRsNoise = 0.01f;
constexpr float kDefaultAccNoise = 0.098f;

/// Truncation toward zero that is defined for every float: NaN gives 0,
/// values beyond the int32 range give its ends.
std::int32_t truncToInt32(float v)
{
    // NaN compares false with everything, so it is caught first; the range checks keep the cast
    // defined, because converting an out-of-range float to an integer is undefined.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

/// A float count as a 16-bit raw sample, saturated (NaN gives 0).
std::int16_t toRawCount(float v)
{
    const std::int32_t t = truncToInt32(v);
    // E.g. 40000.7 truncates to 40000 and saturates to 32767, while -3.9 gives -3.
    if (t > INT16_MAX)
        return INT16_MAX;
    if (t < INT16_MIN)
        return INT16_MIN;
    return static_cast<std::int16_t>(t);
}

Vector3 vec3(const float (&v)[3])
{
    return {Fp32(v[0]), Fp32(v[1]), Fp32(v[2])};
}

Matrix3 mat3(const float (&m)[9])
{
    Matrix3 out;
    for (int k = 0; k < 9; ++k)
        out[k] = Fp32(m[k]);
    return out;
}

template <int N> bool anyAbove(const Fp32 (&e)[N], float limit)
{
    // This is a magnitude test, so large negative entries count as present; a NaN entry never
    // exceeds the limit.
    for (const Fp32& v : e)
        if (std::fabs(v.value()) > limit)
            return true;
    return false;
}

/// Per output axis j: sqrt(sum over i of (m[3i + j] * noise_i)^2).
Vector3 noiseThrough(const Matrix3& m, const float (&noise)[3], float noiseScale)
{
    Vector3 out;
    // Each output axis takes the root-sum-square of the input noises weighted by column j; e.g. a
    // column (0.5, 0, 0) with noise 4 and scale 1 gives 2.
    for (int j = 0; j < 3; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float t = m[3 * i + j].value() * (noise[i] * noiseScale);
            sum += t * t;
        }
        out[j] = std::sqrt(sum);
    }
    return out;
}

float limitedFullScale(const Vector3& v)
{
    const float len = v.norm().value();
    return len < kFullScaleLimit ? len : kFullScaleLimit; // NaN too
}

void setDefaultMagMatrix(Matrix3& m, std::int32_t variant)
{
    const Fp32 c = kMagScale;
    // Only three entries are written, so the caller must pass a zeroed matrix. Any variant not
    // listed gets the positive scaled identity.
    switch (variant) {
    case 2:
        m[0] = -c;
        m[4] = -c;
        m[8] = -c;
        break;
    case 3:
    case 4:
        m[1] = -c;
        m[3] = -c;
        m[8] = -c;
        break;
    case 5:
        m[1] = c;
        m[3] = c;
        m[8] = -c;
        break;
    case 6:
        m[0] = c;
        m[4] = -c;
        m[8] = -c;
        break;
    case 7:
        m[1] = -c;
        m[3] = c;
        m[8] = c;
        break;
    default:
        m[0] = c;
        m[4] = c;
        m[8] = c;
        break;
    }
}

} // namespace

float FixedPointCal::getPeriod(const scdGen4FloatInnards_s& innards)
{
    return scdSamplePeriodS(innards);
}

int FixedPointCal::verifyAndInit(const vnx_scdData_s* scd)
{
    // The block's own size word is all that is known of its length.
    return verifyAndInit(acceptScd(scd, SIZE_MAX));
}

int FixedPointCal::verifyAndInit(const AcceptedScd& scd)
{
    // An invalid block leaves out_ untouched, its CRC included.
    if (!scd.valid())
        return VNX_STATUS_INVALID_SCD;
    out_.scdCrc = scd.crc();
    return init(*scd.innards());
}

int FixedPointCal::init(const scdGen4FloatInnards_s& in)
{
    Output& o = out_;
    // Without the format word, the SCD's stable-parameter field is ignored and the default is
    // used.
    const bool hasFormatWord = in.formatWord == VNX_SCD_FORMAT_WORD;

    // deviceKind is held as a float in the SCD, and truncToInt32 keeps NaN or huge values defined
    // before the narrowing to 16 bits.
    o.deviceKind = static_cast<std::uint16_t>(truncToInt32(in.deviceKind));
    o.period = getPeriod(in);
    o.rate = 1.0f / o.period;
    const float stable = hasFormatWord && in.rsStableParam != 0.0f ? in.rsStableParam : kDefaultRsStableParam;
    o.rsStableParam = {stable, stable, stable};
    o.isNominalCal = false;
    o.nominalLevel = 0.0f; // not left over from an earlier SCD
    o.rsScaleErrorRatio = 0.015f;
    o.periodScale = 1.0f;

    float accNoiseRaw[3] = {in.accNoise[0], in.accNoise[1], in.accNoise[2]};
    float initSigmaTerm = in.zroInitSigma;
    float agingTerm = in.zroAging;
    // All five values must match exactly, so an SCD that differs in any one of them keeps its own
    // terms.
    if (accNoiseRaw[0] == kFaultyNoise[0] && accNoiseRaw[1] == kFaultyNoise[1] &&
        accNoiseRaw[2] == kFaultyNoise[2] && initSigmaTerm == kFaultyInitSigma && agingTerm == kFaultyAging) {
        for (int i = 0; i < 3; ++i)
            accNoiseRaw[i] = kCorrectedNoise[i];
        initSigmaTerm = kCorrectedInitSigma;
        agingTerm = kCorrectedAging;
    }

    o.variant = truncToInt32(in.variant);
    // A variant of 0 is inferred from the period: exactly 0.00875 s gives 2, and any other period
    // gives 3.
    if (o.variant == 0)
        o.variant = o.period == 0.00875f ? 2 : 3;
    o.magMatrix = Matrix3::zeros();
    o.magOffset = Vector3::zeros();
    // Because those slots hold magnetometer data, the gyro sensitivity and accelerometer nonlinear
    // terms are zeroed, so both has-flags below read false for this variant.
    if (o.variant == kVariantStoredMag) {
        o.magMatrix = mat3(in.rsAccSensMatrix);
        o.magOffset = vec3(in.accThirdOrder);
        o.rsAccSensMatrix = Matrix3::zeros();
        o.accSecondOrder = Vector3::zeros();
        o.accThirdOrder = Vector3::zeros();
    } else {
        setDefaultMagMatrix(o.magMatrix, o.variant);
        o.accSecondOrder = vec3(in.accSecondOrder);
        o.accThirdOrder = vec3(in.accThirdOrder);
        o.rsAccSensMatrix = mat3(in.rsAccSensMatrix);
    }
    o.accOffset = vec3(in.accOffset);

    o.accMatrix = mat3(in.accMatrix);
    o.rsOffset = vec3(in.rsOffset);
    o.rsMatrix = mat3(in.rsMatrix);
    o.hasRsAccSens = anyAbove(o.rsAccSensMatrix.e, kEpsilon);
    // The third-order terms are only ever present together with second-order ones.
    o.hasAccNonlinear = anyAbove(o.accSecondOrder.e, kEpsilon);

    // Rate noise falls back to the default on all three axes only when every axis is zero, whereas
    // accelerometer noise below falls back axis by axis.
    o.rsNoise = noiseThrough(o.rsMatrix, in.rsNoise, 1.0f);
    if (o.rsNoise[0] == 0.0f && o.rsNoise[1] == 0.0f && o.rsNoise[2] == 0.0f)
        o.rsNoise = {kDefaultRsNoise, kDefaultRsNoise, kDefaultRsNoise};
    // Raw accelerometer noise is scaled by 1/32768 first; e.g. noise 32768 through a column
    // holding only 0.5 gives 0.5.
    o.accNoise = noiseThrough(o.accMatrix, accNoiseRaw, 1.0f / 32768.0f);
    for (int j = 0; j < 3; ++j)
        if (o.accNoise[j] == 0.0f)
            o.accNoise[j] = kDefaultAccNoise;

    o.tempScale = in.tempScale;
    o.tempOffset = in.tempOffset;
    o.tempNoise = in.tempNoise;
    // The smallest magnitude among the offset terms decides whether a zero-rate model exists;
    // deviceKind 1 adds a third term to the comparison.
    float minTerm = std::fmin(std::fabs(in.zroTermA), std::fabs(in.zroTermB));
    if (o.deviceKind == 1)
        minTerm = std::fmin(minTerm, std::fabs(in.zroTermKind1));
    // E.g. terms 0.002 and 2e-7 give a minimum of 2e-7, which is under the floor, so every model
    // constant takes its default.
    if (minTerm < kZroTermFloor) {
        o.zroNominalSigma = kDefaultNominalSigma;
        o.zroMinTerm = kDefaultMinTerm;
        o.zroTempCoef = kDefaultTempCoef;
        o.agingRate = kDefaultAgingRate;
        o.zroInitSigma = kDefaultInitSigma;
    } else {
        // This takes the largest temperature-coefficient magnitude and never goes below
        // kSmallestTempCoef.
        o.zroTempCoef = std::fmax(std::fmax(std::fabs(in.zroTempCoef[0]), std::fabs(in.zroTempCoef[1])),
                                  std::fmax(std::fabs(in.zroTempCoef[2]), FixedPointCal::kSmallestTempCoef));
        o.zroMinTerm = minTerm;
        // A negative marker flags a nominal calibration. A marker in (-1, 0) gives its magnitude
        // as the level (-0.05 gives 0.05), and -1 or below gives the default level.
        if (in.nominalMarker < 0.0f) {
            o.isNominalCal = true;
            o.nominalLevel = in.nominalMarker > -1.0f ? -in.nominalMarker : kDefaultNominalLevel;
            const float nominalSigma = std::fabs(in.zroNominalSigma);
            // A sigma at or below the floor is stored as 0, which makes isNominal false even
            // though isNominalCal is set.
            o.zroNominalSigma = nominalSigma > kZroTermFloor ? nominalSigma : 0.0f;
            o.zroInitSigma = std::fabs(initSigmaTerm);
            o.agingRate = std::fabs(agingTerm) * 0.01f;
        } else {
            // For a measured calibration, the largest of the three magnitudes serves as nominal
            // sigma, and aging and initial sigma take their defaults.
            o.zroNominalSigma = std::fmax(std::fmax(std::fabs(in.zroNominalSigma), std::fabs(initSigmaTerm)),
                                          std::fabs(agingTerm));
            o.agingRate = kDefaultAgingRate;
            o.zroInitSigma = kDefaultInitSigma;
        }
    }

    // This must come after every matrix, offset and nonlinear term is set, because the probes pass
    // through conversions that are given o.
    o.accFullScale = limitedFullScale(accFromRaw(o, {INT16_MAX, 0, 0}));
    o.rsFullScale = limitedFullScale(rsFromRaw(o, {INT16_MAX, 0, 0}, Vector3::zeros()));
    // The probe subtracts the floored offset on each axis and adds 4096 counts on x; e.g. offset
    // (10.4, -3.2, 0) gives (4086, 4, 0).
    const RawTriple magProbe = {toRawCount(4096.0f - std::floor(o.magOffset[0].value())),
                                toRawCount(-std::floor(o.magOffset[1].value())),
                                toRawCount(-std::floor(o.magOffset[2].value()))};
    o.magFullScale = limitedFullScale(magFromRaw(o, magProbe));
    // The result is always 0, because init has no failing path.
    return 0;
}

bool FixedPointCal::isNominal() const
{
    return out_.isNominalCal && out_.zroNominalSigma != 0.0f;
}

bool FixedPointCal::is9Axis() const
{
    // Only the diagonal is checked, yet every default variant sets m[8], so each counts as 9-axis;
    // a stored matrix with only off-diagonal entries would not.
    return out_.magMatrix[0] != 0.0f || out_.magMatrix[4] != 0.0f || out_.magMatrix[8] != 0.0f;
}

void FixedPointCal::applyReorientation(const qdVectorFixed::Quaternion& q)
{
    // Right-multiplies each sensor matrix by the rotation's DCM; offsets are not rotated. Repeated
    // calls compose the rotations, and init replaces the matrices.
    Matrix3 r;
    q.asDcm(r);
    out_.accMatrix = out_.accMatrix * r;
    out_.rsAccSensMatrix = out_.rsAccSensMatrix * r;
    out_.rsMatrix = out_.rsMatrix * r;
    out_.magMatrix = out_.magMatrix * r;
}

} // namespace vnx
