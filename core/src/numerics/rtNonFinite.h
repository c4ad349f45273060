#pragma once

#include <cstdint>

namespace vnx {

// Non-finite constants of the generated numerical code. They are constants,
// set before any code of the library runs and never written again, so every
// thread reads the same values, also before the first engine exists.
extern const double rtInf;
extern const double rtMinusInf;
extern const double rtNaN; ///< bits 0x7FFFFFFFFFFFFFFF
extern const float rtInfF;
extern const float rtMinusInfF;
extern const float rtNaNF; ///< bits 0x7FFFFFFF

/// The start-up call of the generated code; the constants above already hold
/// their values, so it changes nothing (whatever the size of the real type).
void rt_InitInfAndNaN(std::uint64_t realSizeBytes);

/// True when value equals rtInf or rtMinusInf.
bool rtIsInf(double value);
/// True when value equals rtInfF or rtMinusInfF.
bool rtIsInfF(float value);
/// True when value is unequal to itself.
bool rtIsNaN(double value);
bool rtIsNaNF(float value);

} // namespace vnx
