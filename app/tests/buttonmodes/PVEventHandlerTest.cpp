/*
 * Drives PVEventHandler through each button mode against a live X11 pointer and checks what every
 * hot-button click, hold and release leads to. The fixture wires a real X11InputLayer behind
 * TeeInputLayer, which records each left-button call on its way to the display, and builds a
 * PresenterRuntime, cursor manager and event handler on top of it. Time only moves through
 * runtime.advanceMilliseconds, so click resets and capture delays are stepped exactly. The second
 * program's answers are scripted through runtime.second, and its Pen and AutomaticPointer requests
 * are read back and cleared between steps. Hot-button values follow one pattern throughout: 1 is a
 * click, 2 a hold and 0 its release.
 */
#include "runtime/PVEventHandler.h"
#include "overlays/PVOverlayControl.h"
#include "platform/X11InputLayer.h"
#include "support/LogCapture.h"
#include "support/PresenterRuntime.h"
#include "support/RecordingInputLayer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Op = PVPresentationOperation;
using Calls = std::vector<Op>;
using Kind = RecordingInputLayer::Kind;

// Records the button calls the cursor manager makes and hands every call on
// to the display's real pointer.
class TeeInputLayer final : public PVInputLayer
{
  public:
    // Holds a reference, so the wrapped layer must outlive this object; the fixture declares the
    // X11 layer first for that reason.
    explicit TeeInputLayer(PVInputLayer& real) : real_(real) {}

    bool available() const override { return real_.available(); }
    void motion(QPointF point, bool leftHeld) override { real_.motion(point, leftHeld); }
    // Only left-button calls are recorded; motion and pointer queries pass straight through
    // without a trace.
    void leftButton(QPointF point, bool down, uint64_t clickState) override
    {
        buttons.push_back(down ? Kind::LeftDown : Kind::LeftUp);
        real_.leftButton(point, down, clickState);
    }
    std::optional<QPointF> pointerPosition() override { return real_.pointerPosition(); }

    // Public so the fixture can read and clear it between steps; it grows with each call until
    // cleared.
    std::vector<Kind> buttons;

  private:
    PVInputLayer& real_;
};

// A window that counts the left-button presses, double clicks among them.
class ClickTarget : public QWidget
{
  public:
    int presses = 0;
    int doubleClicks = 0;
    int releases = 0;

  protected:
    // A plain press and a double-click press are delivered by Qt to different handlers, so both
    // must be counted for presses to be the total.
    void mousePressEvent(QMouseEvent* event) override
    {
        presses += event->button() == Qt::LeftButton ? 1 : 0;
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent, hence
    // presses is bumped as well.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            ++presses;
            ++doubleClicks;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        releases += event->button() == Qt::LeftButton ? 1 : 0;
    }
};

// Counts only debug-level entries whose tag and text match exactly; a tag of DXLogAllTags matches
// entries carrying that same tag value, nothing broader is done here.
int countOf(const LogCapture& log, unsigned tag, const std::string& text)
{
    int count = 0;
    for (const DXLogEntry& entry : log.entries()) {
        count += entry.level == DXLogLevelDebug && entry.tag == tag && entry.text == text ? 1 : 0;
    }
    return count;
}

class ButtonModeActions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Aborts the test when no X display can be reached, giving the layer's own reason in the
        // failure message.
        ASSERT_TRUE(x11.available()) << x11.unavailableReason();
        // The scripted screen is the display's own, so that the pointer the
        // cursor manager places is where the display puts it.
        const QRect geometry = QGuiApplication::primaryScreen()->geometry();
        // Using the primary screen's real geometry makes the frame centre the cursor manager
        // computes the same point the X pointer lands on.
        screen = FakeScreenProvider::screen("Virtual-1", 1, QRectF(geometry));
        runtime.model.screens.setScreens({screen});
        // The default script: the show is open, playing and in front, and both pen and
        // automatic-pointer requests succeed.
        secondAnswers(true, true, true);
    }

    /// Stores the mode and starts the observations.
    void start(quint64 mode)
    {
        runtime.settingDevice().buttonSetting.set(mode);
        actions.startObserving();
        // Applying a mode at start can itself send a left-button up; clearing here keeps that out
        // of each test's first check.
        input.buttons.clear();
    }

    void secondAnswers(bool open, bool playing, bool frontmost)
    {
        runtime.second->setAnswer(Op::Installed, PVBackendAnswer::of(true));
        runtime.second->setAnswer(Op::Open, PVBackendAnswer::of(open));
        runtime.second->setAnswer(Op::Playing, PVBackendAnswer::of(playing));
        runtime.second->setAnswer(Op::Frontmost, PVBackendAnswer::of(frontmost));
        runtime.second->setAnswer(Op::Pen, PVBackendAnswer::done());
        runtime.second->setAnswer(Op::AutomaticPointer, PVBackendAnswer::done());
    }

    /// The actions the second program was asked for since the last call.
    Calls takeSecondActions()
    {
        Calls actions;
        for (const Op op : runtime.second->calls()) {
            // Queries such as Open, Playing or Frontmost are dropped; only the two actions that
            // change the show are returned.
            if (op == Op::Pen || op == Op::AutomaticPointer) {
                actions.push_back(op);
            }
        }
        // Clearing makes each call report only what was asked since the previous one.
        runtime.second->clearCalls();
        return actions;
    }

    std::vector<Kind> takeButtons()
    {
        std::vector<Kind> buttons = std::move(input.buttons);
        // A moved-from vector is valid but unspecified, so it is cleared to be sure the next take
        // starts empty.
        input.buttons.clear();
        return buttons;
    }

    /// A hot-button click as the presenter sends it, then the 200-ms reset.
    void click()
    {
        handler.didPressHotButton(1);
        // Advancing past the reset lets the next report count as a fresh press instead of part of
        // this click.
        runtime.advanceMilliseconds(PVHIDEventHandler::kClickResetMs);
    }

    /// The glass overlays shown, and how many of them hide their image.
    int glasses(bool hiddenOnly = false) const
    {
        int count = 0;
        for (const auto& controller :
             runtime.overlays.pwcs().value_or(QList<std::shared_ptr<PVPointerWindowController>>())) {
            count += controller->control() == PVOverlayControlMagnifierGlass &&
                             (!hiddenOnly || controller->shouldHide())
                         ? 1
                         : 0;
        }
        return count;
    }
    int captures() const
    {
        // An absent magnifier-controller list is taken as empty, so no capture yields zero.
        return static_cast<int>(runtime.overlays.mwcs()
                                    .value_or(PVExtraWindowManager::MagnifierControllers::value_type())
                                    .size());
    }

    // Members are built in declaration order: the tee needs the X11 layer, the runtime needs the
    // tee, and the references and handler need the runtime, so reordering these breaks
    // construction.
    X11InputLayer x11;
    TeeInputLayer input{x11};
    PresenterRuntime runtime{input};
    PVHIDEventHandler& handler = runtime.handler;
    PVCursorManager& cursor = runtime.cursor;
    PVEventHandler actions{{runtime.handler, runtime.model.models, runtime.overlays, runtime.cursor}};
    PVScreen screen;
};

TEST_F(ButtonModeActions, TheStoredModeIsAppliedOnceAtStart)
{
    struct
    {
        quint64 mode;
        bool cleanStart;
    } cases[] = {
        {PVButtonModeBlackout, false}, {PVButtonModeMagnifier, true}, {PVButtonModeHighlighter, true}};
    for (const auto& c : cases) {
        // A new handler per case makes each startObserving the first one, with every observed key
        // reported from its initial value.
        PVEventHandler fresh({runtime.handler, runtime.model.models, runtime.overlays, runtime.cursor});
        runtime.settingDevice().buttonSetting.set(c.mode);
        cursor.startControlCursor();
        input.buttons.clear();
        LogCapture log;
        fresh.startObserving();
        // Control is started just before, so only a mode that does not need a clean start, here
        // blackout, leaves it running.
        EXPECT_EQ(cursor.controlling(), !c.cleanStart) << "mode " << c.mode;
        EXPECT_EQ(takeButtons(), c.cleanStart ? std::vector<Kind>{Kind::LeftUp} : std::vector<Kind>{})
            << "mode " << c.mode;
        const std::string modeLine = "keyPath = buttonSetting, old = 0, new = " + std::to_string(c.mode);
        // Each observed key is logged exactly once when observation starts, with 0 as its old
        // value.
        EXPECT_EQ(countOf(log, DXLogAllTags, modeLine), 1) << "mode " << c.mode;
        EXPECT_EQ(countOf(log, DXLogAllTags, "keyPath = activate, old = 0, new = 0"), 1);
        EXPECT_EQ(countOf(log, DXLogAllTags, "keyPath = hotButtonPressed, old = 0, new = 0"), 1);
        EXPECT_EQ(countOf(log, DXLogAllTags, "keyPath = pointerButtonPressed, old = 0, new = 0"), 1);
    }
}

TEST_F(ButtonModeActions, ChangingTheModeEndsWhatTheOldModeStarted)
{
    start(PVButtonModeMagnifier);
    click();
    handler.didPressHotButton(2);
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs);
    ASSERT_EQ(glasses(), 1);
    ASSERT_EQ(captures(), 1);
    cursor.startControlCursor();
    cursor.performDragStart();
    takeButtons();

    // The switch alone, with no click, must remove the glass and capture, end the drag with a
    // button up and give up control.
    runtime.settingDevice().buttonSetting.set(PVButtonModeCursor);
    EXPECT_EQ(glasses(), 0);
    EXPECT_EQ(captures(), 0);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});
    EXPECT_FALSE(cursor.controlling());

    // Setting the same mode again is no change.
    cursor.startControlCursor();
    // Control is retaken first, so a repeated set that did act would show up as control being
    // lost.
    runtime.settingDevice().buttonSetting.set(PVButtonModeCursor);
    EXPECT_TRUE(cursor.controlling());
}

TEST_F(ButtonModeActions, CursorModeTheFirstClickTakesControlTheNextOneClicks)
{
    start(PVButtonModeCursor);
    // Moving the cursor point off centre first makes the following centre check prove that the
    // click recentred it.
    cursor.uncheckMoveCursorCenter(QPointF(10, 10), false);
    click();
    EXPECT_TRUE(cursor.controlling());
    EXPECT_TRUE(handler.activate.value());
    EXPECT_EQ(cursor.cursorPoint(), screen.frame.center());
    // The literal point ties this check to a display whose frame centre is (960, 540).
    EXPECT_EQ(x11.pointerPosition(), QPointF(960, 540));
    EXPECT_TRUE(takeButtons().empty()) << "the first click does not click";

    click();
    EXPECT_EQ(takeButtons(), (std::vector<Kind>{Kind::LeftDown, Kind::LeftUp}));

    // Control lost and taken again by `activate` alone: the next click clicks.
    handler.setActivate(false);
    EXPECT_FALSE(cursor.controlling());
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp}) << "any drag ends";
    // Retaking control through activate alone, without a click, is enough for the next click to
    // press the button.
    handler.setActivate(true);
    EXPECT_TRUE(cursor.controlling());
    runtime.advanceMilliseconds(300);
    click();
    EXPECT_EQ(takeButtons(), (std::vector<Kind>{Kind::LeftDown, Kind::LeftUp}));
}

TEST_F(ButtonModeActions, CursorModeHoldingDragsAndLosingControlLetsGo)
{
    start(PVButtonModeCursor);
    click();
    LogCapture log;
    handler.didPressHotButton(2);
    // Holds and releases are logged under tag 2 with fixed texts, which the later tests count as
    // well.
    EXPECT_EQ(countOf(log, 2, "long pressed start"), 1);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftDown});
    handler.didPressHotButton(0);
    EXPECT_EQ(countOf(log, 2, "long pressed end"), 1);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});

    handler.didPressHotButton(2);
    ASSERT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftDown});
    handler.setActivate(false);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});
    EXPECT_FALSE(cursor.controlling());

    // Held again with control lost: the button goes down, and up at the release.
    handler.didPressHotButton(0);
    takeButtons();
    handler.didPressHotButton(2);
    handler.didPressHotButton(0);
    EXPECT_EQ(takeButtons(), (std::vector<Kind>{Kind::LeftDown, Kind::LeftUp}));
}

TEST_F(ButtonModeActions, HighlighterModeTakesControlWhenTheSecondProgramIsThere)
{
    struct
    {
        bool open, playing;
        bool control;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    start(PVButtonModeHighlighter);
    for (const auto& c : cases) {
        secondAnswers(c.open, c.playing, true);
        cursor.uncheckMoveCursorCenter(QPointF(10, 10), false);
        handler.setActivate(true);
        EXPECT_EQ(cursor.controlling(), c.control) << c.open << c.playing;
        EXPECT_EQ(cursor.cursorPoint(), c.control ? screen.frame.center() : QPointF(10, 10))
            << c.open << c.playing;
        handler.setActivate(false);
        EXPECT_FALSE(cursor.controlling());
        // Every loss of control asks for the automatic pointer, whether or not control had been
        // taken.
        EXPECT_EQ(takeSecondActions(), Calls{Op::AutomaticPointer});
    }
}

TEST_F(ButtonModeActions, HighlighterModeDrawsWithThePenWhileTheShowIsInFront)
{
    start(PVButtonModeHighlighter);
    // Control is taken before the click is seen: the first click draws too.
    click();
    ASSERT_TRUE(cursor.controlling());
    EXPECT_EQ(cursor.cursorPoint(), screen.frame.center());
    EXPECT_EQ(takeSecondActions(), Calls{Op::Pen});
    takeButtons();

    click();
    EXPECT_EQ(takeSecondActions(), Calls{Op::Pen});
    // In this mode a click asks for the pen but presses no button.
    EXPECT_TRUE(takeButtons().empty());

    LogCapture log;
    handler.didPressHotButton(2);
    EXPECT_EQ(takeSecondActions(), Calls{Op::Pen});
    EXPECT_EQ(countOf(log, 2, "long pressed start"), 1);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftDown});
    handler.didPressHotButton(0);
    EXPECT_EQ(countOf(log, 2, "long pressed end"), 1);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});

    // A show that is not in front, or not playing, gets no pen.
    for (const auto& [playing, frontmost] : {std::pair{true, false}, std::pair{false, true}}) {
        secondAnswers(true, playing, frontmost);
        click();
        handler.didPressHotButton(2);
        handler.didPressHotButton(0);
        EXPECT_TRUE(takeSecondActions().empty());
        EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp}) << "the release still lets go";
    }

    secondAnswers(true, true, true);
    handler.didPressHotButton(2);
    takeButtons();
    handler.setActivate(false);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});
    EXPECT_FALSE(cursor.controlling());
    // Pen comes from the hold just made, AutomaticPointer from losing control.
    EXPECT_EQ(takeSecondActions(), (Calls{Op::Pen, Op::AutomaticPointer}));
}

TEST_F(ButtonModeActions, HighlighterOverAProgramWithoutAPenStillDragsButAsksForNoPen)
{
    // The program has neither the pen nor the automatic pointer, as Impress.
    runtime.second->setOperations(
        PVPresentationOperations::all().without(Op::Pen).without(Op::AutomaticPointer));
    start(PVButtonModeHighlighter);
    click();
    ASSERT_TRUE(cursor.controlling());
    takeButtons();

    click();
    handler.didPressHotButton(2);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftDown}) << "the hold drags over the show";
    handler.didPressHotButton(0);
    EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});
    handler.setActivate(false);
    EXPECT_FALSE(cursor.controlling());

    const Calls asked = runtime.second->calls();
    // No clearCalls ran before, so this counts every Frontmost query made since the fixture was
    // set up.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), Op::Frontmost), 3) << "the show was asked about";
    EXPECT_TRUE(takeSecondActions().empty());
}

TEST_F(ButtonModeActions, MagnifierModeGlassAndCapture)
{
    start(PVButtonModeMagnifier);
    handler.setActivate(true);
    EXPECT_EQ(glasses(), 1);
    // Activating alone shows the glass, placed at the handler's chosen centre.
    EXPECT_EQ(runtime.overlays.currentCenter(), handler.pickCenter());

    // A click brings the glass back to the centre of the presentation screen.
    runtime.overlays.setCenter(QPointF(100, 100), false);
    click();
    EXPECT_EQ(glasses(), 1) << "shown once";
    EXPECT_EQ(runtime.overlays.currentCenter(), handler.pickCenter());

    // Held: the glass hides, and 50 ms later the capture shows at the centre.
    runtime.overlays.setCenter(QPointF(300, 200), false);
    LogCapture log;
    handler.didPressHotButton(2);
    EXPECT_EQ(countOf(log, 2, "long pressed start"), 1);
    EXPECT_EQ(glasses(true), 1);
    // One millisecond short of the delay there is still no capture; the next millisecond brings
    // exactly one.
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs - 1);
    EXPECT_EQ(captures(), 0);
    runtime.advanceMilliseconds(1);
    EXPECT_EQ(captures(), 1);
    // The capture opens where the glass was, not at the picked centre.
    EXPECT_EQ(runtime.overlays.currentCenter(), QPointF(300, 200));

    // A hold while the capture shows changes nothing: the button reported
    // clicked while held, then held again.
    handler.didPressHotButton(1);
    runtime.advanceMilliseconds(PVHIDEventHandler::kClickResetMs);
    handler.didPressHotButton(2);
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs);
    EXPECT_EQ(glasses(true), 1);
    EXPECT_EQ(captures(), 1);
    // Still one start in the log: the click-then-hold pair is not taken as a new hold.
    EXPECT_EQ(countOf(log, 2, "long pressed start"), 1);

    handler.didPressHotButton(0);
    EXPECT_EQ(countOf(log, 2, "long pressed end"), 1);
    EXPECT_EQ(glasses(), 1);
    // After the release the glass is shown again with its image, and the capture is gone.
    EXPECT_EQ(glasses(true), 0);
    EXPECT_EQ(captures(), 0);

    handler.didPressHotButton(2);
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs);
    ASSERT_EQ(captures(), 1);
    handler.setActivate(false);
    EXPECT_EQ(glasses(), 0);
    EXPECT_EQ(captures(), 0);
}

TEST_F(ButtonModeActions, MagnifierModeAHoldEndedWithinTheDelayLeavesNoCapture)
{
    start(PVButtonModeMagnifier);
    click();
    handler.didPressHotButton(2);
    // 20 ms is below the capture delay, so the release arrives before any capture could appear.
    runtime.advanceMilliseconds(20);
    handler.didPressHotButton(0);
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs);
    EXPECT_EQ(captures(), 0);
    EXPECT_EQ(glasses(true), 0);

    // Without control a hold does nothing at all.
    handler.setActivate(false);
    handler.didPressHotButton(2);
    runtime.advanceMilliseconds(PVEventHandler::kCaptureDelayMs);
    EXPECT_EQ(captures(), 0);
}

// A hold that follows a click at once (the hand, or the two reports coming
// together after a busy moment) is a hold in every mode that has one, and
// lasts until its release, whenever within the click's 200 ms it comes.
TEST_F(ButtonModeActions, AHoldRightAfterAClickIsHeldUntilItsRelease)
{
    const struct
    {
        const char* what;
        quint64 mode;
    } modes[] = {
        {"cursor", PVButtonModeCursor},
        {"highlighter", PVButtonModeHighlighter},
        {"magnifier", PVButtonModeMagnifier},
    };
    // Gaps run from none to well past the click reset, including one millisecond either side of
    // it.
    const int64_t gapsMs[] = {0, 1, 100, PVHIDEventHandler::kClickResetMs - 1, PVHIDEventHandler::kClickResetMs,
                              1'000};
    // Observation starts once; each pass below only changes the stored mode.
    start(PVButtonModeCursor);
    for (const auto& mode : modes) {
        for (const int64_t gapMs : gapsMs) {
            SCOPED_TRACE(std::string(mode.what) + ", held " + std::to_string(gapMs) + " ms after the click");
            runtime.settingDevice().buttonSetting.set(mode.mode);
            // The previous pass ended control, so each pass's first click takes it again.
            click(); // takes control
            LogCapture log;
            handler.didPressHotButton(1);
            runtime.advanceMilliseconds(gapMs);
            takeButtons(); // the click's own
            handler.didPressHotButton(2);
            // Waiting past both the click reset and the capture delay shows the hold survives the
            // click's own reset.
            runtime.advanceMilliseconds(PVHIDEventHandler::kClickResetMs + PVEventHandler::kCaptureDelayMs);
            EXPECT_EQ(handler.hotButtonPressed.value(), 2u);
            EXPECT_EQ(countOf(log, 2, "long pressed start"), 1);
            EXPECT_EQ(countOf(log, 2, "long pressed end"), 0);
            if (mode.mode == PVButtonModeMagnifier) {
                EXPECT_EQ(captures(), 1);
            } else {
                EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftDown});
            }
            handler.didPressHotButton(0);
            EXPECT_EQ(countOf(log, 2, "long pressed end"), 1);
            if (mode.mode == PVButtonModeMagnifier) {
                EXPECT_EQ(captures(), 0);
            } else {
                EXPECT_EQ(takeButtons(), std::vector<Kind>{Kind::LeftUp});
            }
            // Dropping control and emptying both records leaves the next pass starting from the
            // same state.
            handler.setActivate(false);
            takeButtons();
            takeSecondActions();
        }
    }
}

TEST_F(ButtonModeActions, ModesWithoutActionsAndUnknownModesDoNothing)
{
    // Two modes with no button actions and one value that is no known mode.
    for (const quint64 mode : {quint64{PVButtonModeBlackout}, quint64{PVButtonModeSlideShow}, quint64{9}}) {
        PVEventHandler fresh({runtime.handler, runtime.model.models, runtime.overlays, runtime.cursor});
        runtime.settingDevice().buttonSetting.set(mode);
        // Only this handler observes; the fixture's own handler is never started in this test.
        fresh.startObserving();
        handler.setActivate(true);
        // Setting the value directly skips didPressHotButton and its click handling, so the
        // observers see each raw value.
        handler.hotButtonPressed.set(1);
        handler.hotButtonPressed.set(0);
        handler.hotButtonPressed.set(2);
        handler.hotButtonPressed.set(0);
        handler.pointerButtonPressed.set(true);
        handler.setActivate(false);
        EXPECT_FALSE(cursor.controlling()) << "mode " << mode;
        EXPECT_EQ(glasses(), 0) << "mode " << mode;
        EXPECT_EQ(captures(), 0) << "mode " << mode;
        EXPECT_TRUE(takeButtons().empty()) << "mode " << mode;
        EXPECT_TRUE(takeSecondActions().empty()) << "mode " << mode;
    }
}

TEST_F(ButtonModeActions, ClicksAQuarterSecondApartAreADoubleClick)
{
    ClickTarget target;
    // A 400 by 300 window moved to (760, 390) spans x 760 to 1160 and y 390 to 690, so its centre
    // is (960, 540), where the first click puts the pointer.
    target.setGeometry(QRect(QPoint(0, 0), QSize(400, 300)).translated(QPoint(760, 390)));
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    start(PVButtonModeCursor);
    click(); // takes control and brings the pointer over the window
    ASSERT_TRUE(cursor.controlling());

    handler.didPressHotButton(1);
    // 100 ms is within the click reset, so the value still reads as a click and the next report is
    // not taken as a new press.
    runtime.advanceMilliseconds(100);
    // Still shown as a click: the second one is dropped.
    EXPECT_EQ(handler.hotButtonPressed.value(), 1);
    handler.didPressHotButton(1);
    // Only the first click's down and up reached the display; the dropped report added nothing.
    EXPECT_EQ(takeButtons(), (std::vector<Kind>{Kind::LeftDown, Kind::LeftUp}));
    // 100 plus 150 ms is past the reset, so this report presses again and the cursor manager's
    // count reaches 2.
    runtime.advanceMilliseconds(150);
    handler.didPressHotButton(1);
    EXPECT_EQ(cursor.count(), 2u);
    EXPECT_EQ(takeButtons(), (std::vector<Kind>{Kind::LeftDown, Kind::LeftUp}));

    // X events reach the window asynchronously, so the Qt event loop is spun in real time for up
    // to 5000 ms until both releases arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.releases == 2; }, 5000));
    EXPECT_EQ(target.presses, 2);
    // Of the two presses the window saw, the second came as a double click.
    EXPECT_EQ(target.doubleClicks, 1);
}

} // namespace
