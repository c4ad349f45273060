#include "calibration/scdFieldRules.h"

#include <cstddef>
#include <cstring>

#include "calibration/scdPeriod.h"

namespace vnx {

namespace {

/// The engine's values saturate at 2^31 and read it as "unknown": a field
/// must lie below it in magnitude, which also keeps the products of two
/// fields (noise through a matrix) finite.
constexpr float kUnknownMark = 2147483648.0f;
/// Device kind: truncated to 16 bits of flags.
constexpr float kDeviceKindLimit = 65536.0f;

/// Allowed values of a run of `count` floats at `offset` in the innards:
/// lowest <= v < above, so that NaN fails too.
struct FieldRule
{
    std::size_t offset;
    std::size_t count;
    float lowest;
    float above;
};

constexpr float kAnySign = -2147483520.0f; // the float just above -2^31
constexpr float kNotNegative = 0.0f;

#define VNX_SCD_FIELD(name, lowest, above)                                                                   \
    FieldRule                                                                                                \
    {                                                                                                        \
        offsetof(scdGen4FloatInnards_s, name), sizeof(scdGen4FloatInnards_s::name) / sizeof(float), lowest,  \
            above                                                                                            \
    }

/// Every float field after the period and still-detection parameter, whose
/// presence depends on the format word.
constexpr FieldRule kRules[] = {
    VNX_SCD_FIELD(accMatrix, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(accOffset, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(accSecondOrder, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(accThirdOrder, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(accNoise, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(nominalMarker, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(rsMatrix, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(rsOffset, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(rsAccSensMatrix, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(zroTempCoef, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(zroTermKind1, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(variant, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(tempNoise, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(zroTermA, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(deviceKind, kNotNegative, kDeviceKindLimit),
    VNX_SCD_FIELD(zroTermB, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(tempScale, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(zroNominalSigma, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(rsNoise, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(tempOffset, kAnySign, kUnknownMark),
    VNX_SCD_FIELD(zroInitSigma, kNotNegative, kUnknownMark),
    VNX_SCD_FIELD(zroAging, kNotNegative, kUnknownMark),
};

#undef VNX_SCD_FIELD

constexpr std::size_t bytesWithRules()
{
    std::size_t bytes = 0;
    for (const FieldRule& rule : kRules)
        bytes += rule.count * sizeof(float);
    return bytes;
}
// The format word, the period and the still-detection parameter are judged
// on their own: every other field has a rule.
static_assert(bytesWithRules() + offsetof(scdGen4FloatInnards_s, accMatrix) == sizeof(scdGen4FloatInnards_s));

bool follows(const scdGen4FloatInnards_s& innards, const FieldRule& rule)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&innards) + rule.offset;
    for (std::size_t i = 0; i < rule.count; ++i) {
        float v;
        std::memcpy(&v, bytes + i * sizeof v, sizeof v);
        if (!(v >= rule.lowest && v < rule.above))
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
        if (!(innards.rsStableParam >= 0.0f && innards.rsStableParam < kUnknownMark))
            return false;
    }
    for (const FieldRule& rule : kRules)
        if (!follows(innards, rule))
            return false;
    return true;
}

} // namespace vnx
