#pragma once

// The unit of every pointer gain of the engine: pointer counts per radian of
// device rotation.

namespace vnx {

/// The two factors of the unit, as an empty ballistics curve applies them
/// one after the other. Only their product is known to mean anything; where
/// each factor comes from is not recorded.
inline constexpr float kCountsPerRadianFactorA = 1.435f;
inline constexpr float kCountsPerRadianFactorB = 1389.6218f;

/// Pointer counts per radian at a gain of 1: 1.435 x 1389.6218, rounded to
/// float.
inline constexpr float kCountsPerRadian = kCountsPerRadianFactorA * kCountsPerRadianFactorB;
static_assert(kCountsPerRadian == 1994.1073f, "the unit is the product of its two factors, to the bit");

} // namespace vnx
