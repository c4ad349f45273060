#pragma once

// What the learned fields of a DCD may hold. Its CRC-32 only shows that the
// block arrived as some writer sealed it; these rules judge what it says,
// for every reader at once (through acceptDcd).

#include "calibration/dcdData.h"

namespace vnx {

/// True when the learned gyroscope state holds numbers a rate sensor can
/// have: zero-rate offsets within a turn a second either way, variances not
/// negative and below the engine's "unknown" (2^31), a temperature within
/// the engine's span (-256 to 256 degC, -256 meaning none); and, when given,
/// a magnetometer calibration of finite numbers with an accuracy not
/// negative, and accelerometer offsets within the widest accelerometer's
/// range (4000 m/s^2).
bool dcdLearnedFieldsAreSane(const dcdAlg4MinFixedInnards_s& innards, const dcdMagAmpCal_s* magnetometer,
                             const dcdAccOffsetCal_s* accelerometer);

} // namespace vnx
