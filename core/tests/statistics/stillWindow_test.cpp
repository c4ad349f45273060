/*
 * Tests how stillWindowSamples turns a sample rate into a window length in samples. Every count
 * shown is a power of two from 64 upward, and it doubles as the rate rises so the window spans
 * about 1.7 to 3.4 s. For example, 100 Hz gives 256 samples (2.56 s) and 151 Hz gives 512 (3.39
 * s). Zero, negative and NaN rates fall back to 64, and huge or infinite rates give
 * kMaxStillWindowSamples.
 */
#include "statistics/stillWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vnx {
namespace {

TEST(StillWindow, SpansTheSameTimeAtEveryRate)
{
    struct Case
    {
        float rateHz;
        std::uint32_t samples;
    };
    const Case cases[] = {
        {20.0f, 64},    {37.5f, 64},     {40.0f, 128},    {75.0f, 128},     {76.0f, 256},  {100.0f, 256},
        {125.0f, 256},  {150.0f, 256},   {151.0f, 512},   {250.0f, 512},    {300.0f, 512}, {301.0f, 1024},
        {500.0f, 1024}, {1000.0f, 2048}, {3000.0f, 8192}, {8000.0f, 16384},
    };
    for (const Case& c : cases) {
        const std::uint32_t samples = stillWindowSamples(c.rateHz);
        EXPECT_EQ(samples, c.samples) << c.rateHz << " Hz";
        // Above the shortest window, 1.7 to 3.4 s of samples at any rate.
        if (c.rateHz > 37.5f) {
            const double seconds = samples / static_cast<double>(c.rateHz);
            EXPECT_GT(seconds, 1.7) << c.rateHz << " Hz";
            EXPECT_LE(seconds, 3.42) << c.rateHz << " Hz";
        }
    }
}

TEST(StillWindow, RatesWithoutMeaningGiveTheShortestOrTheLongestWindow)
{
    EXPECT_EQ(stillWindowSamples(0.0f), 64u);
    EXPECT_EQ(stillWindowSamples(-125.0f), 64u);
    EXPECT_EQ(stillWindowSamples(std::nanf("")), 64u);
    EXPECT_EQ(stillWindowSamples(1e9f), kMaxStillWindowSamples);
    EXPECT_EQ(stillWindowSamples(std::numeric_limits<float>::infinity()), kMaxStillWindowSamples);
}

} // namespace
} // namespace vnx
