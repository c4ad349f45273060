/*
 * Checks the two-bit accuracy helpers of the mobile outputs. An angle in degrees maps to a level
 * from 3 for small angles down to 0 at 90 degrees and above, with hysteresis, so each result is
 * fed back as the next call's previous level. A weight maps to a level by its whole part. A level
 * is written into one bit of an output, split over two words.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sensorFusionMobile/mobileAccuracy.h"

namespace {

using vnx::mobile::get2BitAccuracyWithHysteresis;
using vnx::mobile::get2BitZroAccuracy;
using vnx::mobile::updateAccuracy;

// Each band has an exit edge and a lower re-entry edge: 3 is left at 16 and regained below 8, 2 is
// left at 45 and regained below 30, 1 is left at 90 and regained below 60. So 10 keeps 2 once 16
// has dropped to it, and 59 lifts 0 to 1.
TEST(MobileAccuracy, HysteresisBetweenLevels)
{
    // angle (deg) -> accuracy, each from the previous row's accuracy.
    const std::pair<float, int> walk[] = {
        {5.0f, 3},   {15.9f, 3}, {16.0f, 2}, {10.0f, 2}, {8.0f, 2},  {7.9f, 3},  {50.0f, 1},
        {20.0f, 2},  {35.0f, 2}, {44.9f, 2}, {45.0f, 1}, {60.0f, 1}, {89.9f, 1}, {90.0f, 0},
        {120.0f, 0}, {70.0f, 0}, {59.0f, 1}, {31.0f, 1}, {29.0f, 2}, {3.0f, 3},
    };
    std::uint8_t accuracy = 3;
    for (const auto& [angle, expected] : walk) {
        SCOPED_TRACE(angle);
        accuracy = get2BitAccuracyWithHysteresis(angle, accuracy);
        EXPECT_EQ(accuracy, expected);
    }
}

// Angles outside every overlap fix the level from any start: 50 is past 45 but under 60, so always
// 1; NaN gives 0.
TEST(MobileAccuracy, FixedLevelsWhateverThePrevious)
{
    for (std::uint8_t previous = 0; previous < 4; ++previous) {
        SCOPED_TRACE(previous);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(50.0f, previous), 1);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(90.0f, previous), 0);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(180.0f, previous), 0);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(1.0f, previous), 3);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(-1.0f, previous), 3);
        EXPECT_EQ(get2BitAccuracyWithHysteresis(std::nanf(""), previous), 0);
    }
}

TEST(MobileAccuracy, EveryAngleTakesTheLevelsOfItsWholeDegree)
{
    // The levels follow floor(angle), clamped to 0..255: fractions, signs,
    // the ends of the range and the infinities.
    const auto byWholeDegree = [](float angle, std::uint8_t previous) {
        const float whole = std::floor(angle);
        // The expected level is the function's own result at the floored angle, clamped to 0..255,
        // with NaN sent to 255. So 7.999 acts as 7 (below 8) and 15.99 acts as 15.
        const float clamped = std::isnan(whole) ? 255.0f : std::fmin(std::fmax(whole, 0.0f), 255.0f);
        return get2BitAccuracyWithHysteresis(clamped, previous);
    };
    const float edges[] = {-INFINITY, -1e30f, -1.5f,  -0.5f,  -0.0f,  0.0f,    1e-30f,  0.999f, 7.999f,
                           8.0f,      15.99f, 16.0f,  29.99f, 30.0f,  44.999f, 45.0f,   59.99f, 60.0f,
                           89.99f,    90.0f,  254.9f, 255.0f, 255.5f, 1e30f,   INFINITY};
    for (std::uint8_t previous = 0; previous < 4; ++previous) {
        for (float angle : edges) {
            SCOPED_TRACE(angle);
            EXPECT_EQ(get2BitAccuracyWithHysteresis(angle, previous), byWholeDegree(angle, previous));
        }
        for (float angle = -3.0f; angle < 260.0f; angle += 0.25f) {
            SCOPED_TRACE(angle);
            EXPECT_EQ(get2BitAccuracyWithHysteresis(angle, previous), byWholeDegree(angle, previous));
        }
    }
}

// The level is the floor of the weight, limited to 0..3. For example 2.999 gives 2 and infinity
// gives 3.
TEST(MobileAccuracy, ZroAccuracyIsTheWholeWeightClamped)
{
    const std::pair<float, int> cases[] = {
        {-INFINITY, 0}, {-1.0f, 0},  {-0.5f, 0}, {0.0f, 0}, {0.99f, 0}, {1.0f, 1},     {1.99f, 1},
        {2.5f, 2},      {2.999f, 2}, {3.0f, 3},  {3.5f, 3}, {4.0f, 3},  {INFINITY, 3}, {std::nanf(""), 0}};
    for (const auto& [x, expected] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(get2BitZroAccuracy(x), expected);
    }
}

// Level bit 0 goes to accuracyLow and bit 1 to accuracyHigh, at the mask only. Level 2 at 0x20
// clears the low bit and sets the high one.
TEST(MobileAccuracy, UpdateAccuracySetsAndClearsOnlyItsBit)
{
    vnx_Mobile_Output_s out{};
    out.accuracyLow = 0xFFFFFFFFu;
    out.accuracyHigh = 0xFFFFFFFFu;
    updateAccuracy(out, 0x20, 1);
    EXPECT_EQ(out.accuracyLow, 0xFFFFFFFFu);
    EXPECT_EQ(out.accuracyHigh, ~0x20u);
    updateAccuracy(out, 0x20, 2);
    EXPECT_EQ(out.accuracyLow, ~0x20u);
    EXPECT_EQ(out.accuracyHigh, 0xFFFFFFFFu);
    updateAccuracy(out, 0x2, 0);
    EXPECT_EQ(out.accuracyLow, ~0x22u);
    EXPECT_EQ(out.accuracyHigh, ~0x2u);
}

} // namespace
