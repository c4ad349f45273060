// StepTimeline: the steps of a span of a channel's total by the spacing of
// the changes that confirmed them.

#include <gtest/gtest.h>

#include <cstdint>

#include "activity/StepTimeline.h"

namespace {

using vnx::activity::StepTimeline;

TEST(StepTimeline, CountsTheStepsOfASpanByTheSpacingOfTheirChanges)
{
    // Total 0 -> 1 on sample 10, -> 2 on 17, -> 4 on 24 (two steps at
    // once), -> 5 on 40; the first change's spacing is unknown.
    StepTimeline timeline;
    timeline.note(10, 0);
    timeline.note(17, 1);
    timeline.note(24, 2);
    timeline.note(40, 4);
    const struct
    {
        std::uint32_t from, to;
        std::int64_t shortest, longest;
        std::uint32_t steps;
    } cases[] = {
        {0, 5, 6, 8, 3},   // the changes 7 samples apart, both steps of the double one
        {0, 5, 0, 100, 4}, // every step but the first change's
        {2, 5, 6, 8, 2},   // from the double change on
        {0, 3, 6, 8, 2},   // up to the first step of the double change
        {3, 5, 0, 100, 2}, // the double change's second step and the last
        {4, 5, 6, 8, 0},   // the last change came 16 samples after its previous
        {5, 5, 0, 100, 0}, // an empty span
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to << ", spacing " << c.shortest
                                        << "-" << c.longest);
        const auto within = [&](std::int64_t spacing) {
            return spacing >= c.shortest && spacing <= c.longest;
        };
        EXPECT_EQ(timeline.stepsSpaced(c.from, c.to, 5, within), c.steps);
    }
}

} // namespace
