/*
 * Tests for two stillness detectors. IsStable is set up from a rate in hertz, or from a period in
 * seconds, together with a time in seconds. These fix a required count of still samples and a
 * largest accepted gap. Each process call then adds to, keeps or restarts its counter, and reports
 * stable once the counter reaches the required count. IsStableMultiRate instead accumulates
 * elapsed microseconds while every vector component stays below a threshold, and it raises its
 * event once that time reaches the required seconds.
 */
#include "statistics/IsStable.h"

#include <gtest/gtest.h>

#include <limits>

#include "statistics/IsStableMultiRate.h"

namespace vnx {
namespace {

using Fp = FloatingPoint<float>;
using Vec3 = qdVectorFixed::vector<Fp, 3>;

// 125 Hz for 60 s gives 125 × 60 = 7500 required samples. The gap limit of 375 is a twentieth of
// that, as in every case of these tests. The first 7499 still samples leave stable false, and the
// 7500th sets it.
TEST(IsStable, SixtySecondsAt125HzNeed7500StillSamples)
{
    IsStable s;
    s.init(Fp(125.0f), 60);
    EXPECT_EQ(s.requiredCount(), 7500u);
    EXPECT_EQ(s.maximumGap(), 375u);
    bool stable = true;
    for (int k = 1; k < 7500; ++k) {
        s.process(1, 1, 0, 0, &stable);
        ASSERT_FALSE(stable) << k;
    }
    s.process(1, 1, 0, 0, &stable);
    EXPECT_TRUE(stable);
    EXPECT_TRUE(s.getIsStable());
}

TEST(IsStable, EitherMovingFlagRestartsTheCount)
{
    // The three pairs are a nonzero first flag, a nonzero second flag, and both flags negative, so
    // any nonzero flag counts as motion. At 1 s and 125 Hz, 200 still samples exceed the 125
    // required.
    for (const auto& flags : {std::pair<std::int16_t, std::int16_t>{1, 0}, {0, 1}, {-1, -1}}) {
        IsStable s;
        s.init(Fp(125.0f), 1);
        bool stable = false;
        for (int k = 0; k < 200; ++k)
            s.process(1, 1, 0, 0, &stable);
        ASSERT_TRUE(stable);
        s.process(1, 1, flags.first, flags.second, &stable);
        EXPECT_FALSE(stable);
        EXPECT_EQ(s.counter(), 0u);
    }
}

TEST(IsStable, SampleStepsAddOneForNeighboursAndNothingForLongerGaps)
{
    struct Case
    {
        std::uint32_t step;
        std::uint32_t counterAfter; // from 10
    };
    // After ten single steps the counter is 10. Steps of 1 and 2 each add one sample. Steps from 3
    // up to the gap of 375 add nothing but keep the count. A zero step restarts the count at 0.
    for (const Case& c : {Case{1, 11}, Case{2, 11}, Case{3, 10}, Case{375, 10}, Case{0, 0}}) {
        IsStable s;
        s.init(Fp(125.0f), 60);
        bool stable = false;
        for (int k = 0; k < 10; ++k)
            s.process(1, 1, 0, 0, &stable);
        s.process(c.step, 1, 0, 0, &stable);
        EXPECT_EQ(s.counter(), c.counterAfter) << c.step;
    }
}

// A zero step with a zero unit would divide by zero; it restarts instead.
TEST(IsStable, ZeroStepWithZeroUnitRestarts)
{
    IsStable s;
    s.init(Fp(125.0f), 60);
    bool stable = true;
    s.process(1, 1, 0, 0, &stable);
    s.process(0, 0, 0, 0, &stable);
    EXPECT_EQ(s.counter(), 0u);
    EXPECT_FALSE(stable);
}

TEST(IsStable, InitAgainRestartsTheCount)
{
    IsStable s;
    s.init(Fp(125.0f), 60);
    bool stable = false;
    for (int k = 0; k < 100; ++k)
        s.process(1, 1, 0, 0, &stable);
    // Calling init again clears the counter and recomputes both limits: 50 Hz × 2 s = 100
    // required, with a gap of 100 / 20 = 5.
    s.init(Fp(50.0f), 2);
    EXPECT_EQ(s.counter(), 0u);
    EXPECT_EQ(s.requiredCount(), 100u);
    EXPECT_EQ(s.maximumGap(), 5u);
}

TEST(IsStable, CountsFromThePeriodAreItsWholeSamples)
{
    // A float period is a hair off the period it stands for (0.008f is
    // 3.8e-10 s long): that costs no sample, while a true partial sample
    // (60 s at 7 ms are 8571.4) is not counted.
    const struct
    {
        float periodS;
        std::uint16_t timeS;
        std::uint32_t required, gap;
    } cases[] = {
        {0.008f, 60, 7500, 375},
        {0.0075f, 60, 8000, 400},
        {1.0f / 120.0f, 600, 72000, 3600},
        {0.007f, 60, 8571, 428},
        {0.004f, 3600, 900000, 45000},
        {1.0f / 104.0f, 60, 6240, 312},
        {0.0f, 60, 0, 0},
        {-0.008f, 60, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 60, 0, 0},
        {std::numeric_limits<float>::denorm_min(), 60, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    // Zero, negative and NaN periods give zero limits. A denormal period saturates both limits at
    // the largest 32-bit value. Every case starts with an empty counter.
    for (const auto& c : cases) {
        IsStable s;
        s.initFromPeriod(c.periodS, c.timeS);
        EXPECT_EQ(s.requiredCount(), c.required) << c.periodS << " s, " << c.timeS << " s";
        EXPECT_EQ(s.maximumGap(), c.gap) << c.periodS << " s, " << c.timeS << " s";
        EXPECT_EQ(s.counter(), 0u);
    }
}

TEST(IsStable, UnknownRateDoesNotOverflowTheRequiredCount)
{
    IsStable s;
    // 2147483648 Hz × 60 s does not fit in 32 bits, so the required count saturates at 0xFFFFFFFF
    // instead of wrapping.
    s.init(Fp(2147483648.0f), 60);
    EXPECT_EQ(s.requiredCount(), 0xFFFFFFFFu);
}

TEST(IsStableMultiRate, FifteenSecondsOf8msStepsRaiseTheEventAtStep1875)
{
    IsStableMultiRate s;
    // 15 s of 8000 µs steps is 15 / 0.008 = 1875 steps. Components of magnitude 0.0199 stay below
    // the threshold of 0.02, so only step 1875 raises the event.
    s.init(15, Fp(0.02f));
    const Vec3 quiet{Fp(0.0199f), Fp(-0.0199f), Fp(0.0f)};
    bool event = true;
    for (int k = 1; k < 1875; ++k) {
        s.process(8000, quiet, &event);
        ASSERT_FALSE(event) << k;
    }
    s.process(8000, quiet, &event);
    EXPECT_TRUE(event);
    // The accumulated time stops at the required time.
    for (int k = 0; k < 100; ++k)
        s.process(8000, quiet, &event);
    EXPECT_EQ(s.accumulatedS(), 15.0f);
    EXPECT_TRUE(event);
}

TEST(IsStableMultiRate, MotionLongGapsAndMissingValuesRestart)
{
    const float unknown = -2147483648.0f;
    struct Case
    {
        const char* what;
        std::uint32_t elapsedUs;
        Vec3 v;
        bool restarts;
    };
    // Each case follows one quiet 8000 µs step. 250000 µs is the longest gap still accepted, and
    // 250001 µs restarts. A component equal in magnitude to the threshold counts as motion, and
    // the missing value restarts as well. No case reaches the 15 s the event needs.
    const Case cases[] = {
        {"quiet", 8000, {Fp(0.01f), Fp(0.01f), Fp(0.01f)}, false},
        {"longest gap", 250000, {Fp(0.0f), Fp(0.0f), Fp(0.0f)}, false},
        {"gap too long", 250001, {Fp(0.0f), Fp(0.0f), Fp(0.0f)}, true},
        {"at threshold", 8000, {Fp(0.0f), Fp(-0.02f), Fp(0.0f)}, true},
        {"missing value", 8000, {Fp(0.0f), Fp(unknown), Fp(0.0f)}, true},
    };
    for (const Case& c : cases) {
        IsStableMultiRate s;
        s.init(15, Fp(0.02f));
        bool event = false;
        s.process(8000, Vec3{}, &event);
        s.process(c.elapsedUs, c.v, &event);
        EXPECT_EQ(s.accumulatedS() == 0.0f, c.restarts) << c.what;
        EXPECT_FALSE(event) << c.what;
    }
}

TEST(IsStableMultiRate, ZeroRequiredTimeIsStableEvenWhileMoving)
{
    IsStableMultiRate s;
    // With zero required time the event is raised on the first call, however large the components
    // are.
    s.init(0, Fp(0.02f));
    bool event = false;
    s.process(8000, Vec3{Fp(5.0f), Fp(5.0f), Fp(5.0f)}, &event);
    EXPECT_TRUE(event);
    EXPECT_TRUE(s.getIsStable());
}

} // namespace
} // namespace vnx
