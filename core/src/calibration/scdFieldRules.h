#pragma once

// What an SCD's calibration fields may hold. The block's seal only shows
// that it arrived whole; these rules judge what it says. Every reader of an
// SCD reaches them through scdGen4FloatValidateAndCast, so every reader
// refuses the same blocks.

#include "calibration/scdData.h"

namespace vnx {

/// True when every float field is a number the engine can compute with
/// (finite and below 2^31 in magnitude, the value the engine reserves for
/// "unknown") and lies within its physical sense: noises, uncertainties,
/// offset terms and the aging term not negative; device kind and variant
/// not negative, the kind within its 16 bits; and, where the format word
/// marks them present, a period of 0 (the default) or within the usable
/// band, and a still-detection parameter not negative.
bool scdFieldsAreSane(const scdGen4FloatInnards_s& innards);

} // namespace vnx
