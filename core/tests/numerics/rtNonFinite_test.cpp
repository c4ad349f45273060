/*
 * Tests the non-finite constants rtInf, rtMinusInf and rtNaN, their float forms, and the rtIsInf
 * and rtIsNaN predicates. The constants are compared by bit pattern and must hold those patterns
 * before any call to rt_InitInfAndNaN. Calling it with either size argument must leave them
 * unchanged.
 */
#include "numerics/rtNonFinite.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace vnx {
namespace {

// Nothing in this program builds an engine or calls rt_InitInfAndNaN before
// the first test: the constants must hold their values from the start.
TEST(RtNonFinite, ConstantsHoldTheirBitPatternsFromTheStart)
{
    // Bit casts are needed because NaN never compares equal to itself. They also fix the sign and
    // payload exactly.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rtInf), 0x7FF0000000000000ull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rtMinusInf), 0xFFF0000000000000ull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rtNaN), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rtInfF), 0x7F800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rtMinusInfF), 0xFF800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rtNaNF), 0x7FFFFFFFu);
}

TEST(RtNonFinite, OnlyInfinitiesTestInfiniteWithoutAnyInitialisation)
{
    EXPECT_FALSE(rtIsInf(0.0));
    EXPECT_FALSE(rtIsInfF(0.0f));
    EXPECT_FALSE(rtIsInf(1e308));
    EXPECT_TRUE(rtIsInf(INFINITY));
    EXPECT_TRUE(rtIsInf(-INFINITY));
    EXPECT_TRUE(rtIsInfF(-INFINITY));
    EXPECT_TRUE(rtIsNaN(rtNaN));
    EXPECT_TRUE(rtIsNaNF(rtNaNF));
    EXPECT_FALSE(rtIsNaN(1.0));
    EXPECT_FALSE(rtIsNaNF(INFINITY));
}

TEST(RtNonFinite, InitialisationChangesNothing)
{
    // Both size arguments, 8 and then 4, must leave rtNaN and rtInf with the same patterns they
    // started with.
    for (const std::uint64_t realSize : {8u, 4u}) {
        rt_InitInfAndNaN(realSize);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rtNaN), 0x7FFFFFFFFFFFFFFFull) << realSize;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rtInf), 0x7FF0000000000000ull) << realSize;
        EXPECT_TRUE(rtIsInf(-INFINITY)) << realSize;
    }
}

} // namespace
} // namespace vnx
