/*
 * Tests for Fp32, a float wrapper. Its constructors from floats, doubles and integers clamp into
 * [-2^31, 2^31] and send NaN to the upper bound, while Fp32::raw wraps a float unchanged.
 * Arithmetic, shifts, abs, sqrt, min and max must give exactly the plain float result.
 * isUnknownMark must hold for the two bounds and nothing else. Each test builds its own values and
 * shares no state with the others.
 */
#include "numerics/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vnx {
namespace {

TEST(FloatingPoint, PlainValuesSaturateIntoTheInt32Range)
{
    // Each input is fed once as a float and once as a double, so both constructors must clamp
    // alike. For example, 3e9 exceeds 2^31 and lands on 2147483648, and NaN lands on the upper
    // bound, not the lower.
    const struct
    {
        double in;
        float out;
    } cases[] = {
        {0.25, 0.25f},
        {-7.5, -7.5f},
        {2147483648.0, 2147483648.0f},
        {-2147483648.0, -2147483648.0f},
        {3e9, 2147483648.0f},
        {-3e9, -2147483648.0f},
        {1e300, 2147483648.0f},
        {INFINITY, 2147483648.0f},
        {-INFINITY, -2147483648.0f},
        {NAN, 2147483648.0f},
    };
    for (const auto& c : cases) {
        // Casting 1e300 to float already gives infinity, so this line checks the clamping of
        // infinity. The double path on the next line checks a finite overflow.
        EXPECT_EQ(Fp32(static_cast<float>(c.in)).value(), c.out) << c.in;
        EXPECT_EQ(Fp32(c.in).value(), c.out) << c.in;
    }
    EXPECT_EQ(Fp32(7).value(), 7.0f);
    // The integer constructor saturates too: the largest long long becomes 2^31.
    EXPECT_EQ(Fp32(std::numeric_limits<long long>::max()).value(), 2147483648.0f);
}

TEST(FloatingPoint, ArithmeticIsPlainFloatArithmetic)
{
    const float a = 0.1f, b = 3.7f;
    // EXPECT_EQ rather than NEAR means the wrapper may add no rounding step or clamp to ordinary
    // float operations.
    EXPECT_EQ((Fp32(a) + Fp32(b)).value(), a + b);
    EXPECT_EQ((Fp32(a) - Fp32(b)).value(), a - b);
    EXPECT_EQ((Fp32(a) * Fp32(b)).value(), a * b);
    EXPECT_EQ((Fp32(a) / Fp32(b)).value(), a / b);
    EXPECT_EQ((-Fp32(a)).value(), -a);
    Fp32 c(a);
    c += b;
    c *= 2.0f;
    EXPECT_EQ(c.value(), (a + b) * 2.0f);
    EXPECT_TRUE(Fp32(a) < Fp32(b));
    EXPECT_TRUE(Fp32(b) >= 3.7f);
    // The right-hand side is a bare float or int, so comparisons must accept it directly.
    EXPECT_TRUE(Fp32(1.0f) == 1);
}

TEST(FloatingPoint, ShiftsScaleExactlyByPowersOfTwo)
{
    const float x = 0.3f;
    // n from -160 to 140 takes 0.3·2^n down through the subnormals to zero and up past the float
    // range to infinity. Both shift directions must equal ldexp bit for bit, so shifts are exact
    // scalings and raw results are not clamped.
    for (int n = -160; n <= 140; ++n) {
        EXPECT_EQ((Fp32::raw(x) << n).value(), std::ldexp(x, n)) << n;
        EXPECT_EQ((Fp32::raw(x) >> n).value(), std::ldexp(x, -n)) << n;
    }
    Fp32 y(3.0f);
    y >>= 1;
    EXPECT_EQ(y.value(), 1.5f);
    y <<= 3;
    EXPECT_EQ(y.value(), 12.0f);
    // Into and out of the subnormal range with a single rounding, as ldexp.
    const float tiny = 1.2345e-38f;
    EXPECT_EQ((Fp32::raw(tiny) >> 5).value(), std::ldexp(tiny, -5));
}

TEST(FloatingPoint, MagnitudeOfTheLowerBoundIsTheUpperBound)
{
    // Negating -2^31 gives +2^31, which is still in range, so abs keeps the magnitude instead of
    // wrapping.
    EXPECT_EQ(abs(Fp32(-2147483648.0f)).value(), 2147483648.0f);
    EXPECT_EQ(abs(Fp32(-2.5f)).value(), 2.5f);
    EXPECT_EQ(sqrt(Fp32(2.25f)).value(), 1.5f);
    EXPECT_EQ(min(Fp32(1.0f), Fp32(-1.0f)).value(), -1.0f);
    EXPECT_EQ(max(Fp32(1.0f), Fp32(-1.0f)).value(), 1.0f);
}

TEST(FloatingPoint, OnlyTheTwoBoundsAreUnknownMarks)
{
    const struct
    {
        float value;
        bool mark;
    } cases[] = {
        // 2147483520 is the float just below 2^31.
        {2147483648.0f, true}, {-2147483648.0f, true}, {2147483520.0f, false}, {-2147483520.0f, false},
        {0.0f, false},         {-0.0f, false},         {1.0f, false},          {INFINITY, false},
        {-INFINITY, false},    {NAN, false},
    };
    // raw passes each value through unclamped, so infinities and NaN reach isUnknownMark as they
    // are and must not count as marks.
    for (const auto& c : cases)
        EXPECT_EQ(isUnknownMark(Fp32::raw(c.value)), c.mark) << c.value;
    // What saturates to a bound reads as unknown.
    EXPECT_TRUE(isUnknownMark(Fp32(NAN)));
    EXPECT_TRUE(isUnknownMark(Fp32(-INFINITY)));
}

TEST(FloatingPoint, DefaultIsZero)
{
    Fp32 f;
    EXPECT_EQ(f.value(), 0.0f);
}

} // namespace
} // namespace vnx
