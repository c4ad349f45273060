#pragma once

// Unsigned 128-bit integers to double in a few instructions, where the
// compiler calls a library routine.

#include <bit>
#include <cstdint>

namespace vnx {

/// x rounded once to the nearest double (ties to even), as
/// static_cast<double>(x) rounds it. Beyond 64 bits the top 64 go through the
/// 64-bit conversion with any lower bit that is set folded into their last
/// bit: eleven places below the last bit a double keeps, it breaks a tie as
/// the lower bits would and changes nothing else. The power of two put back
/// is exact.
inline double wideToDouble(unsigned __int128 x)
{
    const auto high = static_cast<std::uint64_t>(x >> 64);
    if (high == 0)
        return static_cast<double>(static_cast<std::uint64_t>(x));
    const int shift = 64 - std::countl_zero(high);
    const auto low = static_cast<std::uint64_t>(x);
    const std::uint64_t below = shift == 64 ? low : low & ((std::uint64_t{1} << shift) - 1u);
    const std::uint64_t top = static_cast<std::uint64_t>(x >> shift) | (below != 0 ? 1u : 0u);
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + shift) << 52); // 2^shift
    return static_cast<double>(top) * scale;
}

} // namespace vnx
