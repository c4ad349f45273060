/*
 * Drives a PVPresenterEventGate through a scripted run of presenter events and movement routes. At
 * each event it checks what goes on to the main thread and with which movement, and what the
 * reporting thread moves by itself: the pointer, with or without a drag, or the pointer overlays.
 * The route is set anew before every event, but the gate's own state, such as the last event seen
 * and the filter's count of held-back moves, carries from step to step, so the order of the steps
 * matters. A second case shows that events kept from the main thread still count in the filter.
 */
#include "runtime/PVPresenterEventGate.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

TEST(PresenterEventGate, PassesChangesAndMainThreadMovementOnAndHandsOutPointerAndOverlayMoves)
{
    using Target = PVMouseMovementTarget;
    // One scripted event: the target it is passed under and what the resulting passage must hold.
    struct Step
    {
        const char* what;
        PresenterEvent event;
        Target target;
        bool passes;
        std::optional<QPointF> movement;    ///< of a passing event
        std::optional<QPointF> pointerMove; ///< for the reporting thread
        bool drag = false;
        /// With an overlay scale the reporting thread moves the pointer
        /// overlays too.
        std::optional<double> overlayScale = std::nullopt;
        std::optional<QPointF> overlayMove = std::nullopt;
    };
    // The script varies the third and fourth numbers for movement, the fifth for the hot button,
    // the sixth for the pointer button and the seventh (80 to 81) as a battery change.
    const PresenterEvent still{1, 1, 0, 0, 0, 0, 80};
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    const PresenterEvent held{1, 1, 10, -5, 0, 1, 80};
    const QPointF moved(10, -5);
    // The route's scale 0.4 applied to the movement (10, −5) gives (4, −2), the move the reporting
    // thread makes itself.
    const QPointF scaled(4, -2);
    std::vector<Step> steps{{"the first event", still, Target::MainThread, true, std::nullopt, std::nullopt}};
    // After an event without movement the filter drops the next six moving events, and while held
    // back they move no pointer even under the Pointer target.
    for (int i = 0; i < 6; ++i) {
        steps.push_back({"motion the filter holds back after an event without movement", motion, Target::Pointer,
                         false, std::nullopt, std::nullopt});
    }
    steps.insert(steps.end(), {
        {"movement for the main thread", motion, Target::MainThread, true, moved, std::nullopt},
        {"movement that changes nothing", motion, Target::Nowhere, false, std::nullopt, std::nullopt},
        {"movement of the pointer: moved here, scaled", motion, Target::Pointer, false, std::nullopt, scaled},
        {"a small movement, filtered out", {1, 1, 1, -1, 0, 0, 80}, Target::MainThread, false, std::nullopt,
         std::nullopt},
        {"the pointer button pressed: a change, with its movement", held, Target::Nowhere, true, moved,
         std::nullopt},
        {"with the pointer button held the overlay moves, whatever the mode", held, Target::Pointer, true, moved,
         std::nullopt},
        {"released: a change, with its movement", motion, Target::Nowhere, true, moved, std::nullopt},
        {"again nowhere", motion, Target::Nowhere, false, std::nullopt, std::nullopt},
        {"a battery change: it goes on, its movement moves the pointer here", {1, 1, 10, -5, 0, 0, 81},
         Target::Pointer, true, std::nullopt, scaled},
        {"the hot button held: a change, and the pointer drags", {1, 1, 10, -5, 2, 0, 81}, Target::Pointer, true,
         std::nullopt, scaled, true},
        {"dragging on", {1, 1, 10, -5, 2, 0, 81}, Target::Pointer, false, std::nullopt, scaled, true},
        {"a hot-button click", {1, 1, 0, 0, 1, 0, 81}, Target::Nowhere, true, std::nullopt, std::nullopt},
        {"the click's end", {1, 1, 0, 0, 0, 0, 81}, Target::Nowhere, true, std::nullopt, std::nullopt},
        {"the receiver pulled out", {0, 0, 0, 0, 0, 0, 0}, Target::Nowhere, true, std::nullopt, std::nullopt},
        {"its report again", {0, 0, 0, 0, 0, 0, 0}, Target::Nowhere, false, std::nullopt, std::nullopt},
        {"the pairing back", {1, 1, 0, 0, 0, 0, 0}, Target::Nowhere, true, std::nullopt, std::nullopt},
    });
    // After "the pairing back", an event without movement, the filter again holds back six moves.
    const PresenterEvent unpowered{1, 1, 10, -5, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        steps.push_back({"motion the filter holds back again", unpowered, Target::Pointer, false, std::nullopt,
                         std::nullopt});
    }
    // In every mode the reporting thread moves the pointer overlays: only a
    // change goes on to the main thread, without the movement.
    const double overlayScale = 0.5;
    // The overlay scale 0.5 applied to (10, −5) gives (5, −2.5), while the pointer move keeps the
    // route's 0.4.
    const QPointF overlayScaled(5, -2.5);
    const PresenterEvent heldAgain{1, 1, 10, -5, 0, 1, 0};
    steps.insert(steps.end(), {
        {"with an overlay scale, mouse movement of the pointer", unpowered, Target::Pointer, false, std::nullopt,
         scaled, false, overlayScale},
        {"the pointer button pressed: the change goes on, the movement stays", heldAgain, Target::Pointer, true,
         std::nullopt, std::nullopt, false, overlayScale, overlayScaled},
        {"held in the cursor mode", heldAgain, Target::Pointer, false, std::nullopt, std::nullopt, false,
         overlayScale, overlayScaled},
        {"held in the magnifier mode", heldAgain, Target::MainThread, false, std::nullopt, std::nullopt, false,
         overlayScale, overlayScaled},
        {"held in the blackout mode", heldAgain, Target::Nowhere, false, std::nullopt, std::nullopt, false,
         overlayScale, overlayScaled},
        {"held, a hot-button click", {1, 1, 10, -5, 1, 1, 0}, Target::Nowhere, true, std::nullopt, std::nullopt,
         false, overlayScale, overlayScaled},
        {"released: mouse movement again", {1, 1, 10, -5, 1, 0, 0}, Target::MainThread, true, moved, std::nullopt,
         false, overlayScale},
    });

    PVPresenterEventGate gate;
    // Before any route is set, movement goes to the main thread.
    EXPECT_EQ(gate.mouseMovementRoute().target, Target::MainThread) << "the main thread until said otherwise";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Scale 0.4 throughout; a step's target and overlay scale apply to its own event.
        gate.setMouseMovementRoute({step.target, 0.4, step.overlayScale});
        const PVPresenterEventPassage passage = gate.pass(step.event);
        // Stops at the first wrong step, since every later step depends on the state this one
        // leaves.
        ASSERT_EQ(passage.forMainThread.has_value(), step.passes);
        if (passage.forMainThread.has_value()) {
            EXPECT_EQ(passage.forMainThread->event, step.event);
            EXPECT_EQ(passage.forMainThread->movement, step.movement);
        }
        EXPECT_EQ(passage.pointerMove, step.pointerMove);
        EXPECT_EQ(passage.drag, step.drag);
        EXPECT_EQ(passage.overlayMove, step.overlayMove);
    }
}

TEST(PresenterEventGate, TheFilterSeesEveryEventAlsoThoseKeptBack)
{
    // Kept back or not, each event counts toward the six the filter drops
    // after an event without movement: the main thread's filter would have
    // seen them all.
    PVPresenterEventGate gate;
    // Under the Nowhere target the moves reach neither the main thread nor the pointer, yet the
    // filter still counts them.
    gate.setMouseMovementRoute({PVMouseMovementTarget::Nowhere, 1.0, std::nullopt});
    gate.pass({1, 1, 0, 0, 0, 0, 80});
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(gate.pass({1, 1, 10, -5, 0, 0, 80}).forMainThread.has_value());
    }
    gate.setMouseMovementRoute({PVMouseMovementTarget::MainThread, 1.0, std::nullopt});
    // This is the seventh moving event after the still one, so it passes only if the six kept back
    // were counted. At scale 1.0 its movement is the raw (10, −5), which is also the last one the
    // filter recorded.
    const PVPresenterEventPassage passage = gate.pass({1, 1, 10, -5, 0, 0, 80});
    ASSERT_TRUE(passage.forMainThread.has_value());
    EXPECT_EQ(passage.forMainThread->movement, QPointF(10, -5));
    EXPECT_EQ(gate.filter().recentDiffer().back(), QPointF(10, -5));
}

} // namespace
