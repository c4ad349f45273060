// Step counter: only peaks whose intervals form a rhythm become steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "activity/StepCounter.h"
#include "activity/stepDetectorApi.h"

namespace {

using vnx::activity::StepCounter;

struct Rhythm
{
    float dtS;
    float toleranceS;
    float minIntervalS;
    std::int32_t intervalSamples; // samples between two peaks
};

TEST(StepCounter, RegularRhythmCountsEveryPeakOnceWarmedUp)
{
    const Rhythm rhythms[] = {
        {0.02f, 0.1f, 0.3f, 25},  // walking at 2 Hz sampled at 50 Hz: T 5, M 15
        {0.04f, 0.1f, 0.3f, 12},  // the same at 25 Hz: T 2, M 7
        {0.02f, 0.02f, 0.3f, 17}, // T 1: intervals at most one sample apart agree
        {0.01f, 0.05f, 0.25f, 40},
    };
    for (const Rhythm& r : rhythms) {
        SCOPED_TRACE(testing::Message() << "dt " << r.dtS << ", interval " << r.intervalSamples);
        StepCounter counter;
        counter.init({r.toleranceS, r.minIntervalS});
        counter.setSamplePeriod(r.dtS);
        ASSERT_GE(counter.toleranceSamples(), 1);
        ASSERT_GT(r.intervalSamples + 1, counter.minIntervalSamples());

        std::vector<std::int32_t> totals;
        for (int peak = 1; peak <= 9; ++peak) {
            const std::int32_t before = counter.total();
            const std::int32_t delta = counter.process(r.intervalSamples);
            EXPECT_EQ(delta, counter.total() - before);
            totals.push_back(counter.total());
        }
        EXPECT_EQ(totals[0], 1) << "the first peak counts at once";
        // From the fifth interval on: at most one per peak, except for the
        // one-time correction at the seventh.
        for (int peak : {5, 6, 8, 9}) {
            const std::int32_t growth = totals[peak - 1] - totals[peak - 2];
            EXPECT_GE(growth, 0) << "peak " << peak;
            EXPECT_LE(growth, 1) << "peak " << peak;
        }
        EXPECT_EQ(totals[8], 9);
        EXPECT_EQ(counter.rank(), 3);
        EXPECT_FLOAT_EQ(counter.averagePeriod(), static_cast<float>(r.intervalSamples + 1));
        // A steady rhythm goes on one step per peak.
        for (int peak = 10; peak <= 40; ++peak)
            EXPECT_EQ(counter.process(r.intervalSamples), 1) << "peak " << peak;
    }
}

TEST(StepCounter, AStepOffTheRhythmByUpToTheToleranceAndBeyondCounts)
{
    // One quick step inside a steady walk (the first of a restart comes
    // early): its interval differs from those of the same foot around it by
    // just under, just at or just over the tolerance T. Under it the step
    // keeps the rhythm; at or over it the rhythm on either side of it still
    // holds. A step just T away was judged by neither test (one read
    // agreement as under T, the other as at most T) and never counted: at
    // 25 Hz T is 4 samples, and a wrist's restarts lost a step each.
    const struct
    {
        float dtS;
        std::int32_t intervalSamples;
    } rates[] = {{0.04f, 13}, {0.02f, 27}, {0.01f, 54}};
    for (const auto& rate : rates) {
        StepCounter counter;
        counter.init({0.17f, 0.3f});
        counter.setSamplePeriod(rate.dtS);
        const std::int32_t T = counter.toleranceSamples();
        for (std::int32_t off : {T - 1, T, T + 1}) {
            SCOPED_TRACE(testing::Message() << "dt " << rate.dtS << ", T " << T << ", off by " << off);
            counter.init({0.17f, 0.3f});
            counter.setSamplePeriod(rate.dtS);
            ASSERT_GT(rate.intervalSamples - off, counter.minIntervalSamples());
            for (int peak = 0; peak < 30; ++peak)
                counter.process(rate.intervalSamples);
            ASSERT_EQ(counter.total(), 30);
            counter.process(rate.intervalSamples - off);
            for (int peak = 0; peak < 20; ++peak)
                counter.process(rate.intervalSamples);
            EXPECT_EQ(counter.total(), 51);
        }
    }
}

TEST(StepCounter, SameFootIntervalsDifferingByUpToTheToleranceKeepTheRhythm)
{
    // A walk at 1.4 steps a second whose one foot's steps vary: every
    // other step of that foot is longer by d than the one before it. Up to
    // the tolerance (0.17 s, whole samples of it) every step counts; beyond
    // it that foot's steps break the rhythm and most go unconfirmed.
    // Agreement once meant strictly under the tolerance's whole samples,
    // which left 0.12 s of it at 25 Hz, 0.14 s at 50 Hz and 0.16 s at
    // 100 Hz, and a slow real walk in the hand lost one step in twenty at
    // 25 Hz.
    for (float dtS : {0.04f, 0.02f, 0.01f}) {
        StepCounter counter;
        counter.init({0.17f, 0.2f});
        counter.setSamplePeriod(dtS);
        const std::int32_t T = counter.toleranceSamples();
        const auto base = static_cast<std::int32_t>(0.714f / dtS);
        const struct
        {
            std::int32_t d;
            bool allCount;
        } cases[] = {{T - 1, true}, {T, true}, {T + 1, false}, {2 * T, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "dt " << dtS << ", T " << T << ", d " << c.d);
            counter.init({0.17f, 0.2f});
            counter.setSamplePeriod(dtS);
            const int peaks = 60;
            for (int peak = 0; peak < peaks; ++peak)
                counter.process(peak % 4 == 2 ? base + c.d : base);
            if (c.allCount)
                EXPECT_GE(counter.total(), peaks - 1);
            else
                EXPECT_LE(counter.total(), peaks * 7 / 8);
        }
    }
}

TEST(StepCounter, IntervalsShorterThanTheMinimumAreNoSteps)
{
    StepCounter counter;
    counter.init({0.1f, 0.3f});
    counter.setSamplePeriod(0.02f); // M = 15
    for (int peak = 0; peak < 30; ++peak)
        counter.process(10);
    EXPECT_EQ(counter.rank(), 0);
    EXPECT_LE(counter.total(), 1);
}

TEST(StepCounter, IrregularIntervalsConfirmFarFewerStepsThanPeaks)
{
    // Intervals drawn between 0.2 s and 1.2 s, far beyond the 0.1 s tolerance.
    StepCounter counter;
    counter.init({0.1f, 0.3f});
    counter.setSamplePeriod(0.02f);
    std::mt19937 random(5);
    std::uniform_int_distribution<std::int32_t> interval(10, 60);
    const int peaks = 400;
    for (int peak = 0; peak < peaks; ++peak)
        counter.process(interval(random));
    EXPECT_LT(counter.total(), peaks / 4);
}

TEST(StepCounter, VersionsAreExported)
{
    EXPECT_EQ(vnx_StepDetector_getCounterVersion(), 1);
    EXPECT_EQ(vnx_StepDetectorWatch_getCounterVersion(), 1);
    EXPECT_EQ(vnx_StepDetector_getDetectorVersion(), 2);
    EXPECT_EQ(vnx_StepDetectorWatch_getDetectorVersion(), 2);
}

} // namespace
