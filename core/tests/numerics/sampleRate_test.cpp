#include "numerics/sampleRate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vnx {
namespace {

TEST(SampleRate, SpansBecomeTheNearestWholeNumberOfSamplesAndNeverNone)
{
    const struct
    {
        std::int64_t spanUs;
        std::int32_t periodUs;
        std::int32_t samples;
    } cases[] = {
        {10000, 10000, 1},
        {10000, 40000, 1},
        {10000, 20001, 1}, // shorter than half a sample: one
        {10000, 6667, 2}, // 1.5 samples of 150 Hz, whose period is 6,666.7 us
        {10000, 6666, 2},
        {10000, 4000, 3}, // 2.5 rounds up
        {40000, 2500, 16},
        {40000, 200, 200},
        {200000, 3, 66667},
        {100000, 33333, 3},
        {100000, 40000, 3},
        {0, 1000, 1},
        {INT64_MAX / 2, 1, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(samplesNearest(c.spanUs, c.periodUs), c.samples) << c.spanUs << " us at " << c.periodUs;
    EXPECT_EQ(FittedPeriod(40000).samplesPer(2500), 16);
}

TEST(SampleRate, AShortestSpacingIsTheFewestSamplesThatLastIt)
{
    // An event exactly the spacing after the last is kept: a 0.2-s step
    // spacing is 5 samples at 25 Hz (a sprint's 4.4 steps a second fall 5
    // and 6 samples apart), not the 6 that more than 5 asked for; a
    // spacing between whole samples asks for the next one up.
    const struct
    {
        std::int64_t spanUs;
        std::int32_t periodUs;
        std::int32_t samples;
    } cases[] = {
        {200000, 40000, 5}, {200000, 20000, 10}, {200000, 10000, 20},
        {300000, 40000, 8}, {250000, 20000, 13}, {200001, 40000, 6},
        {199999, 40000, 5}, {0, 10000, 1},       {INT64_MAX / 2, 1, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(samplesAtLeast(c.spanUs, c.periodUs), c.samples) << c.spanUs << " us at " << c.periodUs;
}

TEST(SampleRate, SpansCountedDownAreTheWholeSamplesTheyHold)
{
    // Counts whose definition rounds down: a tap's peak time, a step
    // counter's tolerance. The second of a 150-Hz period in whole
    // microseconds holds 150 of them, as the rate does.
    const struct
    {
        std::int64_t spanUs;
        std::int32_t periodUs;
        std::int32_t samples;
    } cases[] = {
        {30000, 2000, 15},    {30000, 2500, 12}, {1000000, 6667, 150},
        {-130000, 2000, -65}, {5000, 6000, 0},   {INT64_MAX / 2, 1, INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(samplesWithin(c.spanUs, c.periodUs), c.samples) << c.spanUs << " us at " << c.periodUs;
    EXPECT_EQ(samplesPerSecond(6667), 150);
    EXPECT_EQ(samplesPerSecond(40000), 25);
    EXPECT_EQ(samplesWithin(0.17f, 0.04f), 4);
    EXPECT_EQ(samplesWithin(0.3f, 0.01f), 30);
    EXPECT_EQ(samplesWithin(NAN, 0.01f), 0);
    EXPECT_EQ(samplesWithin(1e12f, 1e-3f), INT32_MAX);
    EXPECT_EQ(samplesWithin(0.2f, 0.0f), INT32_MAX); // no period set yet
    EXPECT_EQ(samplesWithin(0.0f, 0.0f), 0);
    EXPECT_EQ(spanMicroseconds(0.25f), 250000);
    EXPECT_EQ(spanMicroseconds(0.03f), 29999); // the float just below 0.03
    EXPECT_EQ(spanSeconds(3600000000), 3600.0);
}

// The periods a device at a whole rate reports: cut or rounded (halves up)
// to whole microseconds.
std::vector<std::int32_t> reportedPeriods(std::int64_t rateHz)
{
    const auto cut = static_cast<std::int32_t>(1000000 / rateHz);
    const auto rounded = static_cast<std::int32_t>((2000000 / rateHz + 1) / 2);
    return cut == rounded ? std::vector<std::int32_t>{cut} : std::vector<std::int32_t>{cut, rounded};
}

// The whole rates that report periodUs (they lie within a dozen of each
// other up to 2 kHz).
std::vector<std::int64_t> ratesReporting(std::int32_t periodUs, std::int64_t nearHz)
{
    std::vector<std::int64_t> rates;
    for (std::int64_t r = std::max<std::int64_t>(1, nearHz - 12); r <= nearHz + 12; ++r) {
        const auto periods = reportedPeriods(r);
        if (std::find(periods.begin(), periods.end(), periodUs) != periods.end())
            rates.push_back(r);
    }
    return rates;
}

TEST(SampleRate, ASpanCountsAtTheWholeRateItsPeriodStandsFor)
{
    // A device at 30 Hz reports 33,333 us, at 60 Hz 16,666 or 16,667: a
    // span of whole samples of the rate divided by that period came out one
    // short or one long (0.2 s at 30 Hz asked for 7 samples, not 6; a
    // second at 150 Hz held 149). Every helper counts at the rate: the
    // span's exact share of samples, rounded down, up or to the nearest as
    // the helper says. The spans are the detectors' own: a tap's peak,
    // settle and slack, the step channels' tolerances and spacings, the
    // norm's spacing, windows of a second and a half. Where several whole
    // rates report one period (above about 850 Hz: 500 us is 1,999 to
    // 2,002 Hz), the count lies within theirs.
    const float spansS[] = {0.006f, 0.03f, 0.045f, 0.05f, 0.08f, 0.12f, 0.17f,
                            0.18f,  0.2f,  0.25f,  0.3f,  0.5f,  1.0f,  1.5f};
    int atTheRate = 0;
    for (std::int64_t rateHz = 1; rateHz <= 2000; ++rateHz) {
        for (const std::int32_t periodUs : reportedPeriods(rateHz)) {
            const auto rates = ratesReporting(periodUs, rateHz);
            for (const float spanS : spansS) {
                const std::int64_t spanUs = std::llround(static_cast<double>(spanS) * 1e6);
                const auto share = [spanUs](std::int64_t r, std::int64_t bias) {
                    return std::max<std::int64_t>(0, (spanUs * r + bias) / 1000000);
                };
                const std::int32_t counted[] = {samplesWithin(spanUs, periodUs),
                                                samplesWithin(spanS, periodSeconds(periodUs)),
                                                samplesAtLeast(spanUs, periodUs), samplesNearest(spanUs, periodUs)};
                const std::int64_t bias[] = {0, 0, 999999, 500000};
                const std::int64_t least[] = {0, 0, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    const std::int64_t fewest = std::max(least[k], share(rates.front(), bias[k]));
                    const std::int64_t most = std::max(least[k], share(rates.back(), bias[k]));
                    if (rates.size() == 1)
                        EXPECT_EQ(counted[k], fewest) << "helper " << k << ", " << spanS << " s at " << rateHz
                                                      << " Hz reported as " << periodUs << " us";
                    else
                        EXPECT_TRUE(counted[k] >= fewest && counted[k] <= most)
                            << "helper " << k << ", " << spanS << " s at " << periodUs << " us: " << counted[k]
                            << " beyond " << fewest << ".." << most;
                }
                atTheRate += rates.size() == 1 ? 1 : 0;
            }
        }
    }
    // Every rate up to 850 Hz is told by its period.
    EXPECT_GE(atTheRate, 850 * static_cast<int>(std::size(spansS)));
}

TEST(SampleRate, ATimeConstantMeansTheSameTimeAtEveryRate)
{
    // A first-order filter from tau at 25 Hz to 5 kHz: after tau seconds of
    // a unit step its output is 1 - 1/e, within a quarter of the share of
    // tau one sample spans (the discrete filter's own error).
    for (float tauS : {0.05f, 0.2f, 5.0f}) {
        for (std::int32_t periodUs : {40000, 10000, 2500, 1000, 200}) {
            const float a = leakFactor(tauS, periodSeconds(periodUs));
            const auto steps = static_cast<int>(std::lround(tauS / periodSeconds(periodUs)));
            double y = 0;
            for (int n = 0; n < steps; ++n)
                y = a * y + (1.0 - a);
            EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 0.25 * periodSeconds(periodUs) / tauS + 1e-3)
                << tauS << " s at " << periodUs << " us";
        }
    }
}

TEST(SampleRate, AFittedPeriodScalesCountsAndConstants)
{
    constexpr FittedPeriod fitted(8000);
    EXPECT_EQ(fitted.rateHz(), 125.0f);
    EXPECT_EQ(fitted.samplesIn(0.4f), 50);
    EXPECT_EQ(fitted.periodsIn(8000), 1.0f);
    EXPECT_EQ(fitted.periodsIn(2000), 0.25f);
    EXPECT_EQ(fitted.samplesPer(1000), 8);
    EXPECT_EQ(roundWindowLength(2.5f), 3);
    EXPECT_EQ(roundWindowLength(-2.5f), -3);
    EXPECT_EQ(roundWindowLength(NAN), 0);
    EXPECT_EQ(roundWindowLength(1e12f), INT32_MAX);
}

} // namespace
} // namespace vnx
