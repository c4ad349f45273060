#pragma once

namespace vnx::activity {

/// m/s^2: the norm of the acceleration a device at rest reads, as every
/// activity detector takes it.
inline constexpr float kGravityMs2 = 9.8f;

} // namespace vnx::activity
