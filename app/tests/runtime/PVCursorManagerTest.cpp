/*
 * Drives PVCursorManager through a RecordingInputLayer and an environment whose screens,
 * main-screen height, clock and frame time are fixture fields read through lambdas. A test changes
 * them in place, and the manager sees the change on its next read or after screensChanged(). The
 * manager's points have y measured up from the main screen's bottom, while every recorded event is
 * on the desktop with y = main height − y, so (500, 500) posts at (500, 580). takeCalls drains the
 * recording between steps. presenterEventQueued and presenterEventHandled mark an event going to
 * the main thread and being handled there.
 */
#include "runtime/PVCursorManager.h"
#include "settings/PVGlobalObjectManager.h"
#include "support/FakeScreenProvider.h"
#include "support/RecordingInputLayer.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using Call = RecordingInputLayer::Call;
using Kind = RecordingInputLayer::Kind;

// Height of the main screen: the environment's space flips y with it, and so does every expected
// event below.
constexpr double kPrimaryHeight = 1080;
// A 60 Hz frame, returned as the frame time until a test sets frame.
constexpr std::chrono::nanoseconds kFrame(16'666'667);

class CursorManager : public ::testing::Test
{
  protected:
    // Every lambda captures this and reads the fields on each call; each frame in screens becomes
    // a PVScreen with the same name and index.
    PVCursorEnvironment environment()
    {
        return PVCursorEnvironment{[this] {
                                       QList<PVScreen> list;
                                       for (const QRectF& frame : screens) {
                                           list.append(FakeScreenProvider::screen("DP", 1, frame));
                                       }
                                       return list;
                                   },
                                   // The main screen at the desktop's origin.
                                   [this] { return PVScreenSpace(QRectF(0, 0, 1920, mainHeight)); },
                                   [this] { return nowUs; },
                                   [this] { return frame; }};
    }

    /// The event positions of the calls so far, then forgets them.
    std::vector<Call> takeCalls()
    {
        std::vector<Call> calls = std::move(input.calls);
        // A moved-from vector is valid but unspecified, so clear() makes sure the next step
        // records alone.
        input.calls.clear();
        return calls;
    }

    // Sets the clock absolutely (ms to µs) for each click, so only the list's own gaps matter. It
    // checks that a click is a down then an up that share one click state, and returns that state.
    std::vector<uint64_t> clickStatesAt(const std::vector<int64_t>& timesMs)
    {
        std::vector<uint64_t> states;
        for (const int64_t timeMs : timesMs) {
            nowUs = timeMs * 1000;
            manager.performClick();
            const std::vector<Call> calls = takeCalls();
            EXPECT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls.at(0).kind, Kind::LeftDown);
            EXPECT_EQ(calls.at(1).kind, Kind::LeftUp);
            EXPECT_EQ(calls.at(0).clickState, calls.at(1).clickState);
            states.push_back(calls.at(0).clickState);
        }
        return states;
    }

    QList<QRectF> screens = {QRectF(0, 0, 1920, kPrimaryHeight)};
    double mainHeight = kPrimaryHeight;
    std::chrono::nanoseconds frame = kFrame;
    int64_t nowUs = 100'000'000;
    RecordingInputLayer input;
    // Declared last, so the recorder and every field its environment reads exist before it is
    // built.
    PVCursorManager manager{input, environment()};
};

// Worked through the cases: 0, 100, 200 and 300 ms count 0, 2, 3 and then stay at 3. A 500 ms gap
// starts over each time. A 299 ms gap still counts, but the 300 ms gap after it starts over. In
// the last case a 400 ms gap breaks the series and the next click, 100 ms later, starts a new one
// at 2.
TEST_F(CursorManager, RepeatedClicksWithinAThirdOfASecondCountUpToThree)
{
    struct
    {
        std::vector<int64_t> timesMs;
        std::vector<uint64_t> states; ///< 0: the platform's own count
    } cases[] = {{{0, 100, 200, 300}, {0, 2, 3, 3}},
                 {{10'000, 10'500}, {0, 0}},
                 {{20'000, 20'299, 20'599}, {0, 2, 0}},
                 {{30'000, 30'100, 30'500, 30'600}, {0, 2, 0, 2}}};
    for (const auto& c : cases) {
        EXPECT_EQ(clickStatesAt(c.timesMs), c.states) << "clicks from " << c.timesMs[0] << " ms";
    }
    // Ends at 2, the state of the last click at 30'600 ms.
    EXPECT_EQ(manager.count(), 2u);
}

TEST_F(CursorManager, MovesWaitAThirdOfASecondAfterAClick)
{
    manager.startControlCursor();
    manager.uncheckMoveCursorCenter(QPointF(500, 500), false);
    // The layer reports desktop (500, 580), which is (500, 500) in the manager's space, so the
    // click leaves the point where it was.
    input.pointer = QPointF(500, kPrimaryHeight - 500);
    manager.performClick();
    takeCalls();

    // 200 ms after the click both moves are dropped, not held: nothing is posted, and the later
    // move still starts from (500, 500).
    nowUs += 200'000;
    EXPECT_FALSE(manager.movable());
    manager.moveCursorDiffer(QPointF(10, 0), false);
    manager.moveCursorCenter(QPointF(700, 700), false);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(manager.cursorPoint(), QPointF(500, 500));

    nowUs += 100'000;
    EXPECT_TRUE(manager.movable());
    // At 300 ms moves count again: (10, −20) gives (510, 480), posted at desktop y 1080 − 480 =
    // 600 with the dragging flag set.
    manager.moveCursorDiffer(QPointF(10, -20), true);
    EXPECT_EQ(manager.cursorPoint(), QPointF(510, 480));
    const QPointF event(510, kPrimaryHeight - 480);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, event, true}}));
}

TEST_F(CursorManager, CheckedMovesNeedControlRecenteringDoesNot)
{
    // Without control both checked moves do nothing, while each recenterAtScreen moves the point
    // and posts one motion: to the screen's centre (960, 540), or to (0, 0) when given no screen.
    manager.moveCursorDiffer(QPointF(10, 10), false);
    manager.moveCursorCenter(QPointF(300, 300), false);
    EXPECT_TRUE(takeCalls().empty());
    manager.recenterAtScreen(screens[0]);
    EXPECT_EQ(manager.cursorPoint(), QPointF(960, 540));
    manager.recenterAtScreen(std::nullopt);
    EXPECT_EQ(manager.cursorPoint(), QPointF(0, 0));
    EXPECT_EQ(takeCalls().size(), 2u);
}

TEST_F(CursorManager, PointsAreConfinedToTheScreenTheyLieOnOrTheLastOne)
{
    // A second screen, 1280 by 1024, to the right of the primary.
    screens.append(QRectF(1920, 0, 1280, 1024));
    manager.startControlCursor();
    struct
    {
        QPointF requested;
        // Where the point lies on no screen, it is clamped to the screen the previous point was
        // on, edges included.
        QPointF confined;
        QPointF event; ///< on the desktop, never past the screen's last pixel
    } cases[] = {
        {{2500, 500}, {2500, 500}, {2500, 580}},   // on the second screen
        {{4000, 1500}, {3200, 1024}, {3199, 56}},  // off every screen: the second bounds it, edges included
        {{100, 100}, {100, 100}, {100, 980}},      // back on the primary
        {{2500, -50}, {1920, 0}, {1919, 1079}},    // off every screen: the primary bounds it now
        {{1920, 1000}, {1920, 1000}, {1920, 80}},  // the second screen's left edge is its own
        {{-1, 1080}, {1920, 1024}, {1920, 56}},    // off every screen: still the second
        {{3199.5, 1.5}, {3199.5, 1.5}, {3199, 1078.5}}, // within the second's last pixel
    };
    // A confined point may lie on a far edge, such as (3200, 1024), but the event is pulled in to
    // the last pixel: x 3199 and desktop y 1080 − 1024 = 56. For (2500, −50) the primary bounds
    // it: (1920, 0) posts at (1919, 1079). Each move posts exactly one call.
    for (const auto& c : cases) {
        manager.moveCursorCenter(c.requested, false);
        EXPECT_EQ(manager.cursorPoint(), c.confined) << c.requested.x() << ", " << c.requested.y();
        const std::vector<Call> calls = takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].point, c.event) << c.requested.x() << ", " << c.requested.y();
    }
}

TEST_F(CursorManager, WithoutAnyScreenThePointerStaysWhereItWas)
{
    screens.clear();
    manager.startControlCursor();
    manager.moveCursorCenter(QPointF(300, 300), false);
    EXPECT_EQ(manager.cursorPoint(), QPointF(0, 0));
    // With no screen there is no last row to pull the event in to, so it posts at desktop y 1080,
    // where the corner test below posts at 1079.
    EXPECT_EQ(takeCalls().at(0).point, QPointF(0, kPrimaryHeight));
}

TEST_F(CursorManager, TheBottomLeftCornerIsPostedOnTheScreensLastRow)
{
    // At the screen's height the pointer would lie past the screen's last
    // row: on a screen below it, or nowhere.
    manager.uncheckMoveCursorCenter(QPointF(0, 0), false);
    const QPointF corner(0, kPrimaryHeight - 1);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, corner, false}}));
    // Only the posted event is pulled in; the manager's own point stays at the corner.
    EXPECT_EQ(manager.cursorPoint(), QPointF(0, 0));
}

TEST_F(CursorManager, ClicksAndDragsHappenWhereThePointerIs)
{
    input.pointer = QPointF(300, 200);
    manager.performClick();
    // The click takes the layer's desktop pointer as its own point, 1080 − 200 = 880, and posts
    // its events where the layer said.
    EXPECT_EQ(manager.cursorPoint(), QPointF(300, kPrimaryHeight - 200));
    EXPECT_EQ(takeCalls().at(0).point, QPointF(300, 200));

    // A layer that cannot tell keeps the manager's own idea.
    input.isAvailable = false;
    nowUs += 1'000'000;
    manager.performClick();
    EXPECT_EQ(manager.cursorPoint(), QPointF(300, kPrimaryHeight - 200));
}

TEST_F(CursorManager, HeldMovesGoOutOnceAtTheNewestPosition)
{
    manager.startControlCursor();
    manager.holdMoves();
    // Held moves go from (0, 0) to (10, 0), then (20, 0), then (700, 300); only the newest is kept
    // for sending.
    manager.moveCursorDiffer(QPointF(10, 0), false);
    manager.moveCursorDiffer(QPointF(10, 0), true);
    manager.moveCursorCenter(QPointF(700, 300), true);
    EXPECT_TRUE(takeCalls().empty()) << "held";
    EXPECT_EQ(manager.cursorPoint(), QPointF(700, 300)) << "the position itself changes at once";

    manager.sendHeldMove();
    // One motion at the newest point, carrying the last move's dragging flag (true) and not the
    // first's.
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, QPointF(700, kPrimaryHeight - 300), true}}));
    manager.sendHeldMove();
    EXPECT_TRUE(takeCalls().empty()) << "nothing held, nothing sent";

    // The hold ended with the send: (700, 300) + (0, 10) posts at once at desktop y 1080 − 310 =
    // 770.
    manager.moveCursorDiffer(QPointF(0, 10), false);
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, QPointF(700, kPrimaryHeight - 310), false}}))
        << "once sent, moves go out at once again";
}

TEST_F(CursorManager, AButtonWhileMovesAreHeldLandsWhereThePointerWasMoved)
{
    // (400, 600) in the manager's space, posted at desktop y 1080 − 600 = 480.
    const QPointF moved(400, kPrimaryHeight - 600);
    const struct
    {
        const char* name;
        std::function<void()> press;
        std::vector<Kind> buttons;
    } cases[] = {
        {"click", [this] { manager.performClick(); }, {Kind::LeftDown, Kind::LeftUp}},
        {"drag start", [this] { manager.performDragStart(); }, {Kind::LeftDown}},
        {"drag end", [this] { manager.performDragEnd(); }, {Kind::LeftUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nowUs += 1'000'000; // well after any click
        manager.uncheckMoveCursorCenter(QPointF(100, 100), false);
        manager.startControlCursor();
        manager.holdMoves();
        takeCalls();
        manager.moveCursorCenter(QPointF(400, 600), false);
        c.press();
        std::vector<Call> expected{{Kind::Motion, moved, false}};
        for (const Kind button : c.buttons) {
            // The trailing 0 is the click state: each press comes a second after the one before,
            // so none is part of a series.
            expected.push_back({button, moved, false, 0});
        }
        // The held motion is posted first, and the button or buttons land at the same point.
        EXPECT_EQ(takeCalls(), expected);
        EXPECT_EQ(manager.cursorPoint(), QPointF(400, 600));
        manager.sendHeldMove();
        EXPECT_TRUE(takeCalls().empty()) << "already sent before the button";
    }
}

TEST_F(CursorManager, PacedMovesGoOutEverySecondReportAndTheHeldOneAtItsDeadline)
{
    manager.moveCursorDifferPaced(QPointF(10, 0), false);
    EXPECT_TRUE(takeCalls().empty()) << "not controlling";
    manager.startControlCursor();
    manager.uncheckMoveCursorCenter(QPointF(500, 500), false);
    takeCalls();
    nowUs += 1'000'000;

    // Reports 8 ms apart, each 10 points to the right; the fifth drags.
    const struct
    {
        // The report's dragging flag, which the motion it posts carries.
        bool drag;
        std::optional<double> sentX; ///< where it puts the pointer, when it goes out at once
    } reports[] = {{false, 510}, {false, std::nullopt}, {false, 530}, {false, std::nullopt}, {true, 550},
                   {true, std::nullopt}};
    // At 8 ms apart against a frame of 16.67 ms, reports 1, 3 and 5 post at once and 2, 4 and 6
    // are held. Each posted motion is at the sum of all moves so far (530 includes the held 520),
    // and the fifth posts as a drag.
    for (const auto& report : reports) {
        manager.moveCursorDifferPaced(QPointF(10, 0), report.drag);
        const std::vector<Call> calls = takeCalls();
        if (report.sentX.has_value()) {
            EXPECT_EQ(calls, (std::vector<Call>{{Kind::Motion, QPointF(*report.sentX, kPrimaryHeight - 500),
                                                 report.drag}}));
        } else {
            EXPECT_TRUE(calls.empty());
        }
        nowUs += 8'000;
    }
    EXPECT_EQ(manager.cursorPoint(), QPointF(560, 500)) << "the position itself changes at once";

    // The held one goes out a frame after the last move (on the clock's
    // next microsecond), not before.
    const int64_t lastMoveNs = (nowUs - 16'000) * 1000;
    const std::optional<int64_t> due = manager.dueTime();
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(*due, (lastMoveNs + kFrame.count() + 999) / 1000 * 1000);
    // One microsecond before the deadline nothing goes; at the deadline the held move goes, with
    // the sixth report's dragging flag.
    nowUs = *due / 1000 - 1;
    manager.sendDueMove();
    EXPECT_TRUE(takeCalls().empty());
    nowUs += 1;
    manager.sendDueMove();
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, QPointF(560, kPrimaryHeight - 500), true}}));
    EXPECT_FALSE(manager.dueTime().has_value()) << "nothing held";
}

TEST_F(CursorManager, PacedMovesWaitForEventsOnTheirWayToTheMainThreadAndButtonsForNone)
{
    manager.startControlCursor();
    manager.uncheckMoveCursorCenter(QPointF(500, 500), false);
    takeCalls();
    nowUs += 1'000'000;

    // Two events go to the main thread; the moves after them wait, however
    // long, until both are handled, then the newest goes out.
    manager.presenterEventQueued();
    manager.presenterEventQueued();
    // While events wait, four reports 100 ms apart are all held and no deadline is set, so
    // sendDueMove posts nothing.
    for (int i = 0; i < 4; ++i) {
        manager.moveCursorDifferPaced(QPointF(10, 0), false);
        nowUs += 100'000;
    }
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(manager.dueTime().has_value());
    manager.sendDueMove();
    manager.presenterEventHandled();
    EXPECT_TRUE(takeCalls().empty()) << "one still waits";
    manager.presenterEventHandled();
    // Only when the second event is handled does the newest point, 500 + 40 = 540, go out.
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, QPointF(540, kPrimaryHeight - 500), false}}));

    // A move the pacing holds goes out before a click, which lands there.
    nowUs += 1'000'000;
    // After a second's pause the first report posts at once at 550 and the second is held;
    // performClick posts the held one at 560 before its down and up there.
    manager.moveCursorDifferPaced(QPointF(10, 0), false);
    manager.moveCursorDifferPaced(QPointF(10, 0), false);
    manager.performClick();
    const QPointF at(560, kPrimaryHeight - 500);
    // The button calls give only kind and point; the other fields take their defaults.
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, QPointF(550, kPrimaryHeight - 500), false},
                                              {Kind::Motion, at, false},
                                              {Kind::LeftDown, at},
                                              {Kind::LeftUp, at}}));
}

// In each case the two reports (4 and 6 points) arrive while the button's event waits. They are
// merged into one 10-point movement, made only when presenterEventHandled runs, under the state
// the press left. After the click it falls within 300 ms and is dropped, so the point ends at
// from. After a drag start it drags, and after a drag end it is a plain move. When the press takes
// control, the movement reported without control counts and starts from the centre.
TEST_F(CursorManager, MovementsAfterAWaitingButtonAreMadeAfterItUnderItsRules)
{
    const QPointF from(500, 500);
    const QPointF centre(960, 540);
    // Manager point to desktop event: (500, 500) becomes (500, 580).
    const auto at = [](QPointF point) { return QPointF(point.x(), kPrimaryHeight - point.y()); };
    const struct
    {
        const char* name;
        bool controlling;
        bool dragOpen;
        bool dragging; ///< the movement's own flag: the hot button held
        std::function<void()> press;
        // Calls posted by the press itself.
        std::vector<Call> atPress;
        // Calls posted when the waiting event is handled.
        std::vector<Call> afterHandled;
        QPointF ends;
    } cases[] = {
        {"click: the movement falls in the stillness after it", true, false, false,
         [this] { manager.performClick(); }, {{Kind::LeftDown, at(from)}, {Kind::LeftUp, at(from)}}, {}, from},
        {"drag start: down where the pointer was, then the movement drags", true, false, true,
         [this] { manager.performDragStart(); }, {{Kind::LeftDown, at(from)}},
         {{Kind::Motion, at(from + QPointF(10, 0)), true}}, from + QPointF(10, 0)},
        {"drag end: up where the pointer was, then the movement", true, true, false,
         [this] { manager.performDragEnd(); }, {{Kind::LeftUp, at(from)}},
         {{Kind::Motion, at(from + QPointF(10, 0)), false}}, from + QPointF(10, 0)},
        {"the click that takes control: the movement starts from the centre", false, false, false,
         [this] {
             manager.startControlCursor();
             manager.recenterAtScreen(screens[0]);
         },
         {{Kind::Motion, at(centre), false}}, {{Kind::Motion, at(centre + QPointF(10, 0)), false}},
         centre + QPointF(10, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nowUs += 1'000'000; // well after any click
        manager.startControlCursor();
        // Opens a drag so that the press ends it; the down it posts is discarded at the next
        // takeCalls.
        if (c.dragOpen) {
            manager.performDragStart();
        }
        manager.uncheckMoveCursorCenter(from, false);
        // Control stops after the unchecked move, so the point is at from even though control is
        // off.
        if (!c.controlling) {
            manager.stopControlCursor();
        }
        takeCalls();

        // The button's event goes to the main thread; its own movement and
        // the next report's come on the reporting thread before it is
        // handled there.
        manager.presenterEventQueued();
        manager.moveCursorDifferPaced(QPointF(4, 0), c.dragging);
        manager.moveCursorDifferPaced(QPointF(6, 0), c.dragging);
        EXPECT_TRUE(takeCalls().empty());
        c.press();
        EXPECT_EQ(takeCalls(), c.atPress);
        manager.presenterEventHandled();
        EXPECT_EQ(takeCalls(), c.afterHandled);
        EXPECT_EQ(manager.cursorPoint(), c.ends);
        // The next case starts without control; after the drag-start case this also lets go of the
        // open drag, and the next case's takeCalls discards that call.
        manager.stopControlCursor();
    }
}

TEST_F(CursorManager, MovementsBetweenTwoWaitingEventsAreMadeBetweenThem)
{
    manager.startControlCursor();
    manager.uncheckMoveCursorCenter(QPointF(500, 500), false);
    nowUs += 1'000'000;
    takeCalls();

    // A hold, a dragging movement, the release and a movement after it,
    // all reported before the main thread handles the hold.
    manager.presenterEventQueued();
    manager.moveCursorDifferPaced(QPointF(10, 0), true);
    manager.presenterEventQueued();
    manager.moveCursorDifferPaced(QPointF(10, 0), false);

    // Each movement is made right after the event queued before it is handled: the down at 500,
    // the dragging motion to 510, the up there, then the plain motion to 520, all at desktop y
    // 580.
    manager.performDragStart();
    manager.presenterEventHandled();
    manager.performDragEnd();
    manager.presenterEventHandled();
    const double y = kPrimaryHeight - 500;
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::LeftDown, QPointF(500, y)},
                                              {Kind::Motion, QPointF(510, y), true},
                                              {Kind::LeftUp, QPointF(510, y)},
                                              {Kind::Motion, QPointF(520, y), false}}));
}

TEST_F(CursorManager, PacedMovesFollowTheScreensOnceReadAgain)
{
    const QRectF primary(0, 0, 1920, kPrimaryHeight);
    const QRectF second(1920, 0, 1280, 1024);
    const struct
    {
        const char* name;
        QPointF from; ///< on the screens before the change
        QList<QRectF> screens;
        // Height of the main screen, which the space gets for this case.
        double mainHeight;
        QPointF delta;
        QPointF ends;  ///< confined by the new screens
        QPointF event; ///< on the new desktop
    } cases[] = {
        {"the second removed: the primary bounds the move", {1910, 500}, {primary}, kPrimaryHeight, {100, 0},
         {1920, 500}, {1919, 580}},
        {"the second moved to the primary's left", {10, 500}, {primary, QRectF(-1280, 0, 1280, 1024)},
         kPrimaryHeight, {-100, 0}, {-90, 500}, {-90, 580}},
        {"the second grown", {3190, 500}, {primary, QRectF(1920, 0, 2560, 1440)}, kPrimaryHeight, {100, 0},
         {3290, 500}, {3290, 580}},
        {"a third added on the right", {3190, 500}, {primary, second, QRectF(3200, 0, 1920, 1080)},
         kPrimaryHeight, {100, 0}, {3290, 500}, {3290, 580}},
        {"the main screen taller: the desktop's y follows", {100, 500}, {QRectF(0, 0, 1920, 1200), second}, 1200,
         {10, 0}, {110, 500}, {110, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens = {primary, second};
        mainHeight = kPrimaryHeight;
        manager.startControlCursor();
        manager.uncheckMoveCursorCenter(c.from, false);
        nowUs += 1'000'000;
        takeCalls();

        screens = c.screens;
        mainHeight = c.mainHeight;
        // screensChanged() makes the manager read the screens and the space again. When the second
        // screen is removed, 1910 + 100 is pulled back to the primary's edge at 1920 and posts at
        // 1919. With a 1200 main screen, y 500 posts at 1200 − 500 = 700.
        manager.screensChanged();
        manager.moveCursorDifferPaced(c.delta, false);
        EXPECT_EQ(manager.cursorPoint(), c.ends);
        EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::Motion, c.event, false}}));
    }

    // The frame time too: at 120 Hz a report 8 ms after the last move goes
    // out at once, where at 60 Hz it waits.
    nowUs += 1'000'000;
    manager.moveCursorDifferPaced(QPointF(1, 0), false);
    nowUs += 8'000;
    frame = std::chrono::nanoseconds(8'333'333);
    // screensChanged() reads the frame again. At 8'333'333 ns a report 8 ms after a posted move
    // goes out at once, where in the paced test at 60 Hz the report 8 ms later was held; two calls
    // means neither move waits.
    manager.screensChanged();
    manager.moveCursorDifferPaced(QPointF(1, 0), false);
    EXPECT_EQ(takeCalls().size(), 2u);
}

TEST_F(CursorManager, ADragStartedWithoutControlIsStillReleased)
{
    // Without control, buttons go where the layer says, taken as they are.
    input.pointer = QPointF(40, 50);
    const QPointF at(40, 50);
    manager.performDragEnd();
    EXPECT_TRUE(takeCalls().empty()) << "no control, no open drag: nothing to release";

    manager.performDragStart();
    manager.performDragEnd();
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::LeftDown, at}, {Kind::LeftUp, at}}));
    // No drag is open any more, so a second end posts nothing.
    manager.performDragEnd();
    EXPECT_TRUE(takeCalls().empty());

    // Control ending with a drag open lets go of the button too.
    manager.startControlCursor();
    manager.performDragStart();
    // Ending control with a drag open posts the up and clears control.
    manager.stopControlCursor();
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::LeftDown, at}, {Kind::LeftUp, at}}));
    EXPECT_FALSE(manager.controlling());

    // While controlling, a drag end releases even without a start, as before.
    manager.startControlCursor();
    // While controlling, an end posts an up even though no drag is open.
    manager.performDragEnd();
    EXPECT_EQ(takeCalls(), (std::vector<Call>{{Kind::LeftUp, at}}));
}

TEST(CursorManagerEnvironment, FollowsTheScreensOfTheGlobalObjectManager)
{
    FakeScreenProvider provider;
    provider.setScreens({FakeScreenProvider::screen("HDMI-1", 1, {0, 0, 1920, 1080}),
                         FakeScreenProvider::screen("eDP-1", 2, {1920, 0, 1440, 900})});
    PVGlobalObjectManager globals(provider);
    const PVCursorEnvironment environment = PVCursorManager::environmentOf(globals);
    // The screens are read from the manager on each call, so later setScreens calls show without a
    // new environment.
    EXPECT_EQ(environment.screens(), globals.allScreens());
    ASSERT_EQ(environment.screens().size(), 2);
    // The laptop's own panel is the presenter's primary screen, but the
    // frames are measured from the main screen: so is the way to the desktop.
    EXPECT_EQ(environment.space().toDesktop(QPointF(10, 0)), QPointF(10, 1080));

    // Another main screen: the space follows at once.
    provider.setScreens({FakeScreenProvider::screen("HDMI-1", 1, {0, 0, 1920, 1200})});
    EXPECT_EQ(environment.screens().size(), 1);
    EXPECT_EQ(environment.space().toDesktop(QPointF(10, 0)), QPointF(10, 1200));
    provider.setScreens({});
    EXPECT_TRUE(environment.screens().isEmpty());
    // With no screen the height is 0, so y is only negated: 0 − 30 = −30.
    EXPECT_EQ(environment.space().toDesktop(QPointF(10, 30)), QPointF(10, -30));

    const int64_t before = environment.nowMicroseconds();
    // A second read is not earlier than the first.
    EXPECT_GE(environment.nowMicroseconds(), before);
}

} // namespace
