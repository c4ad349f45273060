/*
 * Tests for running statistics over fixed-size vectors. For each channel below an optional channel
 * count, RunningStats keeps a sample count, mean, minimum, maximum, and M2, the sum of squared
 * deviations. addSample updates these one sample at a time. Variance is M2 divided by count minus
 * one, and range is maximum minus minimum. RunningMeanStd, RunningMean and RunningMeanRange each
 * keep a subset of these fields and must match RunningStats exactly on the same data. reset
 * empties a window, and restart replaces it with one sample.
 */
#include "statistics/RunningStats.h"

#include <gtest/gtest.h>

#include <vector>

#include "statistics/RunningMean.h"
#include "statistics/RunningMeanRange.h"
#include "statistics/RunningMeanStd.h"

namespace vnx {
namespace {

using Fp = FloatingPoint<float>;
using Vec3 = qdVectorFixed::vector<Fp, 3>;

Vec3 v3(float x, float y, float z)
{
    return {Fp(x), Fp(y), Fp(z)};
}

TEST(RunningStats, FirstSampleIsMeanMinAndMaxWithZeroVariance)
{
    RunningStats<Fp, 3, 9> s("vnx_core_test");
    s.addSample(v3(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.mean, v3(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(s.min, v3(1.5f, -2.0f, 3.0f));
    EXPECT_EQ(s.max, v3(1.5f, -2.0f, 3.0f));
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.M2[i], 0.0);
        EXPECT_EQ(s.variance(i).value(), 0.0f); // count 1: no division by zero
        EXPECT_EQ(s.range(i).value(), 0.0f);
    }
}

TEST(RunningStats, MeanVarianceAndExtremesOfAKnownSeries)
{
    RunningStats<Fp, 3, 9> s("vnx_core_test");
    // The series has mean 5 and squared deviations 9+1+1+1+0+0+4+16 = 32, so its sample variance
    // is 32/7. The negated channel has the same variance, and the tenfold channel has 100 × 32/7.
    // Its range is 90 − 20 = 70.
    for (float x : {2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f})
        s.addSample(v3(x, -x, 10.0f * x));
    EXPECT_EQ(s.count, 8u);
    EXPECT_FLOAT_EQ(s.mean[0].value(), 5.0f);
    EXPECT_FLOAT_EQ(s.mean[1].value(), -5.0f);
    EXPECT_FLOAT_EQ(s.mean[2].value(), 50.0f);
    EXPECT_FLOAT_EQ(s.variance(0).value(), 32.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.variance(1).value(), 32.0f / 7.0f);
    EXPECT_FLOAT_EQ(s.variance(2).value(), 3200.0f / 7.0f);
    EXPECT_EQ(s.min[0].value(), 2.0f);
    EXPECT_EQ(s.max[0].value(), 9.0f);
    EXPECT_EQ(s.min[1].value(), -9.0f);
    EXPECT_EQ(s.range(2).value(), 70.0f);
}

TEST(RunningStats, OnlyChannelsBelowTheChannelCountAreUpdated)
{
    // The second constructor argument limits updates to channels 0 and 1, so channel 2 keeps its
    // initial zeros. Channel 1 averages 2 and 4 to 3.
    RunningStats<Fp, 3, 9> s("vnx_core_test", 2);
    s.addSample(v3(1.0f, 2.0f, 3.0f));
    s.addSample(v3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(s.mean[1].value(), 3.0f);
    EXPECT_EQ(s.mean[2].value(), 0.0f);
    EXPECT_EQ(s.max[2].value(), 0.0f);
    EXPECT_EQ(s.M2[2], 0.0);
}

TEST(RunningStats, LargestVarianceAndRangeOfAChannelGroup)
{
    RunningStats<Fp, 6, 10> s("vnx_core_test");
    using Vec6 = qdVectorFixed::vector<Fp, 6>;
    // There are two samples and the first is all zero, so each channel's variance is x²/2 and its
    // range is x. Channels 0 to 2 give variances 0.5, 4.5 and 2 and ranges 1, 3 and 2, so the
    // largest are 4.5 and 3. The three channels from channel 3 include the 10. Channels 4 and 5
    // never move.
    s.addSample(Vec6{Fp(0.0f), Fp(0.0f), Fp(0.0f), Fp(0.0f), Fp(0.0f), Fp(0.0f)});
    s.addSample(Vec6{Fp(1.0f), Fp(3.0f), Fp(2.0f), Fp(10.0f), Fp(0.0f), Fp(0.0f)});
    EXPECT_EQ(s.largestRange(0, 3).value(), 3.0f);
    EXPECT_EQ(s.largestVariance(0, 3).value(), 4.5f);
    EXPECT_EQ(s.largestRange(3, 3).value(), 10.0f);
    EXPECT_EQ(s.largestVariance(4, 2).value(), 0.0f);
}

TEST(RunningStats, PlainFloatInstanceTakesAPointerAndKeepsSinglePrecisionSums)
{
    // The plain float instance is fed through pointers and keeps M2 as a float. Values 1 to 4 give
    // a mean of 2.5 and squared deviations 2.25+0.25+0.25+2.25 = 5, so the variance is 5/3.
    RunningStats<float, 1, 9> s("vnx_core_test", 1);
    const float xs[] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (const float& x : xs)
        s.addSample(&x);
    EXPECT_FLOAT_EQ(s.mean[0], 2.5f);
    EXPECT_FLOAT_EQ(s.variance(0), 5.0f / 3.0f);
    static_assert(std::is_same_v<decltype(s.M2[0]), float&>);
}

TEST(RunningStats, ResetMakesTheNextSampleTheFirst)
{
    RunningStats<Fp, 3, 9> s("vnx_core_test");
    s.addSample(v3(100.0f, 100.0f, 100.0f));
    s.addSample(v3(-100.0f, 0.0f, 0.0f));
    // After reset the next sample is the first again. The old extremes of ±100 are gone and M2
    // restarts at zero.
    s.reset();
    s.addSample(v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.mean, v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.min, v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.max, v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.M2[0], 0.0);
}

// Long windows of tiny deviations: the double M2 of the FloatingPoint
// instance keeps the variance where a float sum would drift.
TEST(RunningStats, LongWindowOfSmallDeviationsKeepsItsVariance)
{
    RunningStats<Fp, 3, 9> s("vnx_core_test");
    const int n = 2000000;
    for (int k = 0; k < n; ++k) {
        // Alternating 1 ± 0.001 puts every sample 0.001 from the mean of 1. The variance is
        // therefore 1e-6 × n/(n−1), which is about 1e-6.
        const float x = 1.0f + ((k & 1) ? 1e-3f : -1e-3f);
        s.addSample(v3(x, x, x));
    }
    EXPECT_NEAR(s.variance(0).value(), 1e-6, 1e-9); // a float sum ends 2 % low
}

// The templates share one update: on the same data they agree exactly.
TEST(RunningStats, MeanStdAndMeanTemplatesAgreeWithTheFullStatistics)
{
    RunningStats<Fp, 3, 10> full("vnx_core_test");
    RunningMeanStd<Fp, 3, 10> meanStd("vnx_core_test");
    RunningMean<Fp, 3> mean("vnx_core_test");
    RunningMeanRange<Fp, 3, 10> meanRange("vnx_core_test");
    // Results are compared with EXPECT_EQ rather than within a tolerance, so the templates must
    // produce identical values.
    const std::vector<Vec3> samples = {v3(0.1f, 9.8f, -3.0f), v3(0.2f, 9.7f, -3.1f), v3(-0.4f, 9.9f, -2.7f),
                                       v3(0.05f, 9.81f, -3.3f), v3(0.3f, 9.6f, -2.9f)};
    for (const Vec3& x : samples) {
        full.addSample(x);
        meanStd.addSample(x);
        mean.addSample(x);
        meanRange.addSample(x);
    }
    EXPECT_EQ(meanStd.count, 5u);
    EXPECT_EQ(mean.count, 5u);
    EXPECT_EQ(meanRange.count, 5u);
    EXPECT_EQ(meanStd.mean, full.mean);
    EXPECT_EQ(mean.mean, full.mean);
    EXPECT_EQ(meanRange.mean, full.mean);
    EXPECT_EQ(meanRange.min, full.min);
    EXPECT_EQ(meanRange.max, full.max);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(meanStd.M2[i], full.M2[i]);
        EXPECT_EQ(meanStd.variance(i), full.variance(i));
        EXPECT_EQ(meanRange.range(i), full.range(i));
    }
}

TEST(RunningStats, MeanRangeWindowsAfterAResetAgreeWithTheFullStatistics)
{
    RunningStats<Fp, 3, 9> full("vnx_core_test");
    RunningMeanRange<Fp, 3, 9> meanRange("vnx_core_test");
    for (float x : {3.0f, -1.0f, 8.0f})
        meanRange.addSample(v3(x, x, x));
    meanRange.reset();
    EXPECT_EQ(meanRange.count, 0u);
    // The first sample after the reset replaces the extremes of the old
    // window, however far outside the new one they lie.
    for (float x : {0.25f, 0.5f, -0.125f, 0.375f}) {
        full.addSample(v3(x, 2.0f * x, -x));
        meanRange.addSample(v3(x, 2.0f * x, -x));
        EXPECT_EQ(meanRange.count, full.count);
        EXPECT_EQ(meanRange.mean, full.mean);
        EXPECT_EQ(meanRange.min, full.min);
        EXPECT_EQ(meanRange.max, full.max);
    }
    // Channel 0 runs from −0.125 to 0.5, a range of 0.625. The old maximum of 8 plays no part.
    EXPECT_EQ(meanRange.range(0).value(), 0.625f);
}

TEST(RunningStats, RestartMakesOneSampleWindows)
{
    RunningMeanStd<Fp, 3, 10> meanStd("vnx_core_test");
    RunningMean<Fp, 3> mean("vnx_core_test");
    meanStd.addSample(v3(5.0f, 5.0f, 5.0f));
    meanStd.addSample(v3(7.0f, 7.0f, 7.0f));
    mean.addSample(v3(5.0f, 5.0f, 5.0f));
    // restart both empties the window and adds the sample, so the earlier 5 and 7 leave no trace
    // in the mean or M2.
    meanStd.restart(v3(1.0f, 2.0f, 3.0f));
    mean.restart(v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(meanStd.count, 1u);
    EXPECT_EQ(meanStd.mean, v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(meanStd.M2[0], 0.0);
    EXPECT_EQ(mean.count, 1u);
    EXPECT_EQ(mean.mean, v3(1.0f, 2.0f, 3.0f));
}

} // namespace
} // namespace vnx
