#pragma once

// What an SCD's calibration fields may hold. The block's seal only shows
// that it arrived whole; these rules judge what it says. Every reader of an
// SCD reaches them through scdGen4FloatValidateAndCast, so every reader
// refuses the same blocks.

#include "calibration/scdData.h"

namespace vnx {

/// m/s^2 per full-scale unit of an accelerometer matrix, and the largest
/// accelerometer offset: +-400 g, the widest range accelerometers are made
/// with.
inline constexpr float kMaxAccFullScaleMps2 = 4000.0f;
/// A rate, a zero-rate offset or its uncertainty, rad/s: a turn a second.
/// The engine's own defaults for an unknown offset (1.1 and 1.2) lie below.
inline constexpr float kMaxZeroRateRadPerS = 6.2831855f;

/// True when every float field is a number (not NaN or infinite) that a
/// sensor of its kind can hold: offsets and noises in counts within the
/// 16-bit range, matrices with the gain of a real accelerometer, rate sensor
/// or magnetometer (which fields are the magnetometer's the variant says),
/// offset terms, uncertainties and drifts of the zero rate within a turn a
/// second, temperatures within the engine's span, noises, uncertainties and
/// the aging term not negative, device kind and variant not negative (the
/// kind within its 16 bits); the noise of the calibrated rate at most
/// 0.05 rad/s and of the calibrated acceleration at most 0.5 m/s^2 on every
/// axis; and, where the format word marks them present, a period of 0 (the
/// default) or within the usable band, and a still-detection parameter
/// (a magnetometer noise level) between 0 and 8 field units.
bool scdFieldsAreSane(const scdGen4FloatInnards_s& innards);

} // namespace vnx
