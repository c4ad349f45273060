#include "runtime/PVPresenterEventGate.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

TEST(PresenterEventGate, PassesChangesAndWantedMovementOnly)
{
    struct Step
    {
        const char* what;
        PresenterEvent event;
        bool mouseMovementWanted;
        bool passes;
        std::optional<QPointF> movement; ///< of a passing event
    };
    const PresenterEvent still{1, 1, 0, 0, 0, 0, 80};
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    const PresenterEvent held{1, 1, 10, -5, 0, 1, 80};
    std::vector<Step> steps{{"the first event", still, true, true, std::nullopt}};
    for (int i = 0; i < 6; ++i) {
        steps.push_back({"motion the filter holds back after an event without movement", motion, true, false,
                         std::nullopt});
    }
    steps.insert(steps.end(), {
        {"filtered movement, wanted", motion, true, true, QPointF(10, -5)},
        {"filtered movement, not wanted", motion, false, false, std::nullopt},
        {"a small movement, wanted but filtered out", {1, 1, 1, -1, 0, 0, 80}, true, false, std::nullopt},
        {"the pointer button pressed: a change, with its movement", held, false, true, QPointF(10, -5)},
        {"movement with the pointer button held moves the overlay", held, false, true, QPointF(10, -5)},
        {"released: a change, with its movement", motion, false, true, QPointF(10, -5)},
        {"again not wanted", motion, false, false, std::nullopt},
        {"a battery change", {1, 1, 10, -5, 0, 0, 81}, false, true, QPointF(10, -5)},
        {"a hot-button click", {1, 1, 0, 0, 1, 0, 81}, false, true, std::nullopt},
        {"the click's end", {1, 1, 0, 0, 0, 0, 81}, false, true, std::nullopt},
        {"the receiver pulled out", {0, 0, 0, 0, 0, 0, 0}, false, true, std::nullopt},
        {"its report again", {0, 0, 0, 0, 0, 0, 0}, false, false, std::nullopt},
        {"the pairing back", {1, 1, 0, 0, 0, 0, 0}, false, true, std::nullopt},
    });

    PVPresenterEventGate gate;
    EXPECT_TRUE(gate.mouseMovementWanted()) << "wanted until said otherwise";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        gate.setMouseMovementWanted(step.mouseMovementWanted);
        const std::optional<PVGatedPresenterEvent> gated = gate.pass(step.event);
        ASSERT_EQ(gated.has_value(), step.passes);
        if (gated.has_value()) {
            EXPECT_EQ(gated->event, step.event);
            EXPECT_EQ(gated->movement, step.movement);
        }
    }
}

TEST(PresenterEventGate, TheFilterSeesEveryEventAlsoThoseKeptBack)
{
    // Kept back or not, each event counts toward the six the filter drops
    // after an event without movement: the main thread's filter would have
    // seen them all.
    PVPresenterEventGate gate;
    gate.setMouseMovementWanted(false);
    gate.pass({1, 1, 0, 0, 0, 0, 80});
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(gate.pass({1, 1, 10, -5, 0, 0, 80}).has_value());
    }
    gate.setMouseMovementWanted(true);
    const std::optional<PVGatedPresenterEvent> gated = gate.pass({1, 1, 10, -5, 0, 0, 80});
    ASSERT_TRUE(gated.has_value());
    EXPECT_EQ(gated->movement, QPointF(10, -5));
    EXPECT_EQ(gate.filter().recentDiffer().back(), QPointF(10, -5));
}

} // namespace
