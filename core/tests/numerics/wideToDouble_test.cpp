/*
 * Tests that vnx::wideToDouble converts an unsigned 128-bit integer to double with exactly the
 * result of the compiler's own cast, compared bit for bit. Cases cover the edges of each 64-bit
 * half, values on or next to a rounding tie at every shift from 1 to 75 bits, and seeded
 * pseudo-random values of every bit length from 1 to 128.
 */
#include "numerics/wideToDouble.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

using vnx::wideToDouble;
using U128 = unsigned __int128;

U128 wide(std::uint64_t high, std::uint64_t low)
{
    // high fills bits 64–127 and low fills bits 0–63.
    return (static_cast<U128>(high) << 64) | low;
}

void expectSameAsCast(U128 x)
{
    // The bit patterns are compared, so the sign of zero and the exact rounding both count.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(wideToDouble(x)),
              std::bit_cast<std::uint64_t>(static_cast<double>(x)))
        << "high " << static_cast<std::uint64_t>(x >> 64) << " low " << static_cast<std::uint64_t>(x);
}

TEST(WideToDouble, EdgesOfEachWidthRoundAsTheCast)
{
    const U128 cases[] = {0,
                          1,
                          ~std::uint64_t{0},
                          wide(1, 0),
                          wide(1, ~std::uint64_t{0}),
                          wide(~std::uint64_t{0}, ~std::uint64_t{0}),
                          wide(std::uint64_t{1} << 63, 0),
                          wide(std::uint64_t{1} << 63, 1),
                          wide(0x1FFFFFFFFFFFFF, ~std::uint64_t{0})};
    for (U128 x : cases)
        expectSameAsCast(x);
}

TEST(WideToDouble, TiesAndNearTiesAtEveryShiftRoundAsTheCast)
{
    // A 53-bit significand (odd and even) followed by exactly half a unit,
    // half a unit and one more bit anywhere below, or just under half.
    for (int width = 54; width <= 128; ++width) {
        // For example, width 60 gives spare 7: the top 53 bits are kept and the 7 below them
        // decide the rounding.
        const int spare = width - 53; // bits below the kept ones
        for (std::uint64_t significand :
             {(std::uint64_t{1} << 52) | 1u, (std::uint64_t{1} << 52) | 2u, (std::uint64_t{1} << 53) - 1u}) {
            const U128 base = static_cast<U128>(significand) << spare;
            // half is the lowest dropped bit position that is worth half a unit of the kept
            // significand.
            const U128 half = static_cast<U128>(1) << (spare - 1);
            expectSameAsCast(base + half);
            expectSameAsCast(base + half - 1);
            // bit stays below spare - 1, so the extra bit sits under the half bit and pushes the
            // value just past the tie.
            for (int bit = 0; bit < spare - 1; ++bit)
                expectSameAsCast(base + half + (static_cast<U128>(1) << bit));
        }
    }
}

TEST(WideToDouble, RandomValuesOfEveryLengthRoundAsTheCast)
{
    // The xorshift generator starts from a fixed state, so the same values come out on every run.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int length = 1; length <= 128; ++length) {
        for (int k = 0; k < 200; ++k) {
            U128 x = wide(next(), next());
            if (length < 128)
                x &= (static_cast<U128>(1) << length) - 1;
            // Setting bit length - 1 makes the value exactly length bits long, so every length
            // gets 200 values.
            x |= static_cast<U128>(1) << (length - 1);
            expectSameAsCast(x);
        }
    }
}

} // namespace
