/*
 * Tests PVHIDEventHandler through a PresenterRuntime built on a recording input layer, fake
 * screens, two scripted presentation backends and a clock that only moves when a test advances it.
 * The fixture counts each dongle notification that is posted and records every change of
 * `activate` and `hotButtonPressed` in order. Each test feeds the handler raw device events,
 * advances time so its timers fire, and then checks model state, backend calls, overlays, the
 * cursor and the recorded changes. When a test makes the programs act, it calls `programs()` first
 * so the backends answer the handler's queries and their call lists start empty.
 */
#include "runtime/PVHIDEventHandler.h"
#include "overlays/PVOverlayControl.h"
#include "platform/PVNotFound.h"
#include "platform/PVNotificationNames.h"
#include "support/LogCapture.h"
#include "support/PresenterRuntime.h"
#include "support/RecordingInputLayer.h"

#include <QObject>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using Op = PVPresentationOperation;
using Calls = std::vector<Op>;

// Two screens side by side: the primary one at the origin and an extended one.
const PVScreen kPrimary = FakeScreenProvider::screen("DP-1", 1, {0, 0, 1600, 900});
// The extended screen starts at x 1600, where the primary one ends, so its centre is (1600 + 640,
// 0 + 400) = (2240, 400), the point the pointer overlay test expects.
const PVScreen kExtended = FakeScreenProvider::screen("DP-2", 2, {1600, 0, 1280, 800});

/// What one observed property went through, as "name old>new".
struct Change
{
    // Either "activate" or "hot", as the fixture labels them; both values are held as int so bool
    // and unsigned char changes compare alike.
    std::string property;
    int oldValue;
    int newValue;
    // Defaulted equality lets whole vectors of changes be compared with EXPECT_EQ.
    bool operator==(const Change&) const = default;
};

// Used by gtest to print a failing change, e.g. "hot 1>0".
std::ostream& operator<<(std::ostream& out, const Change& c)
{
    return out << c.property << " " << c.oldValue << ">" << c.newValue;
}

/// The actions among the calls, without the queries that chose them.
Calls actionsOf(const Calls& calls)
{
    Calls actions;
    for (const Op op : calls) {
        // Keeps only the five action operations and drops queries such as Open, Playing and
        // Installed, so the expectations do not depend on how many queries the handler made before
        // acting.
        if (op == Op::Play || op == Op::Stop || op == Op::Black || op == Op::Pen ||
            op == Op::AutomaticPointer) {
            actions.push_back(op);
        }
    }
    return actions;
}

class HIDEventHandler : public ::testing::Test
{
  protected:
    // Two screens are set before any test runs, so screen picking and overlays always see both
    // unless a test replaces them.
    HIDEventHandler()
    {
        runtime.model.screens.setScreens({kPrimary, kExtended});
        for (const QString& name :
             {kPVDongleNotificationNameInsert, kPVDongleNotificationNameHasWaked,
              kPVDongleNotificationNameBattery, kPVDongleNotificationNameFirmwareVersion}) {
            // `name` is captured by value so each observer counts under its own key; every post
            // must carry no object and no userInfo.
            runtime.center.addObserver(&observer, name, [this, name](const PVNotification& n) {
                EXPECT_EQ(n.object, nullptr);
                EXPECT_TRUE(n.userInfo.isEmpty());
                ++posted[name];
            });
        }
        // Appends each `activate` change as it happens; the click test compares these sequences
        // exactly, including their order.
        handler.activate.startObserving(
            &observer,
            [this](bool o, bool n) {
                changes.push_back({"activate", o, n});
            },
            false);
        handler.hotButtonPressed.startObserving(
            &observer,
            [this](unsigned char o, unsigned char n) {
                changes.push_back({"hot", o, n});
            },
            false);
    }

    // Writes the button mode of the runtime's setting device; the handler reads it on each event,
    // so a test can switch modes between presses.
    void setMode(quint64 mode) { runtime.settingDevice().buttonSetting.set(mode); }

    /// Answers of both programs (open and playing or not), with no calls yet.
    void programs(bool firstOpen, bool firstPlaying, bool secondOpen, bool secondPlaying)
    {
        runtime.first->setAnswer(Op::Open, PVBackendAnswer::of(firstOpen));
        runtime.first->setAnswer(Op::Playing, PVBackendAnswer::of(firstPlaying));
        runtime.second->setAnswer(Op::Installed, PVBackendAnswer::of(true));
        runtime.second->setAnswer(Op::Open, PVBackendAnswer::of(secondOpen));
        runtime.second->setAnswer(Op::Playing, PVBackendAnswer::of(secondPlaying));
        for (const Op op : {Op::Play, Op::Stop, Op::Black}) {
            runtime.first->setAnswer(op, PVBackendAnswer::done());
            runtime.second->setAnswer(op, PVBackendAnswer::done());
        }
        runtime.first->clearCalls();
        runtime.second->clearCalls();
    }

    /// The pointer overlays shown of one kind.
    int overlaysOf(quint64 control) const
    {
        int count = 0;
        for (const auto& controller :
             runtime.overlays.pwcs().value_or(QList<std::shared_ptr<PVPointerWindowController>>())) {
            count += controller->control() == control ? 1 : 0;
        }
        return count;
    }

    // Declared before `runtime`, which is built from it; members are constructed in declaration
    // order.
    RecordingInputLayer input;
    PresenterRuntime runtime{input};
    // Bound to the runtime's handler, so it must follow `runtime` in declaration order.
    PVHIDEventHandler& handler = runtime.handler;
    QObject observer;
    // operator[] starts a missing name at zero, so a name that was never posted reads as 0.
    std::map<QString, int> posted;
    std::vector<Change> changes;
};

// Each step passes the same word to both receivers, and the post counts add up over the steps. A
// notification is posted only when its value changes: the repeated 0 and the repeated version add
// nothing. In this table words up to 255 set only the battery and leave the firmware unset, while
// 300 leaves the battery at 255 and sets a version. Going from "1.3bc" to the empty text is still
// a change and posts a fourth time.
TEST_F(HIDEventHandler, InfoWordsBecomeBatteryLevelsOrFirmwareVersions)
{
    struct
    {
        uint64_t info;
        quint64 battery;
        const char* firmware; ///< null: none yet
        int batteryPosts;
        int firmwarePosts;
    } steps[] = {
        {0, PVNotFound, nullptr, 1, 0}, // level unknown
        {0, PVNotFound, nullptr, 1, 0}, // unchanged: nothing posted
        {87, 87, nullptr, 2, 0},
        {255, 255, nullptr, 3, 0},
        // 300 is 0x012C: "," and a control byte, taken as a firmware version.
        {300, 255, ",", 3, 1},
        // "1", ".", "2", NUL, "x", 7, NUL, NUL: the text ends at the NUL.
        {0x0000'0778'0032'2E31ull, 255, "1.2", 3, 2},
        {0x0000'0778'0032'2E31ull, 255, "1.2", 3, 2},
        // "1", BEL, ".", "3", ESC, "b", DEL, "c": control bytes are left out.
        {0x637F'621B'332E'0731ull, 255, "1.3bc", 3, 3},
        // A version whose first byte is NUL is the empty text.
        {0x3200, 255, "", 3, 4},
    };
    for (const auto& s : steps) {
        handler.receiveBattery(s.info);
        handler.receiveFirmwareVersion(s.info);
        const PVDevice& device = runtime.settingDevice();
        EXPECT_EQ(device.battery(), s.battery) << "info " << s.info;
        // A null expected text means the device has no version yet.
        EXPECT_EQ(device.firmwareVersion(), s.firmware ? std::optional<QString>(s.firmware) : std::nullopt)
            << "info " << s.info;
        EXPECT_EQ(posted[kPVDongleNotificationNameBattery], s.batteryPosts) << "info " << s.info;
        EXPECT_EQ(posted[kPVDongleNotificationNameFirmwareVersion], s.firmwarePosts) << "info " << s.info;
    }
}

// The control bytes are dropped before the version is stored, so syncing the device writes "1.3bc"
// under "firmware_version" in the stored general settings.
TEST_F(HIDEventHandler, AVersionWithControlBytesStillReachesTheSettingsFile)
{
    handler.receiveFirmwareVersion(0x637F'621B'332E'0731ull);
    runtime.settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
    EXPECT_EQ(runtime.model.storedGeneral().value("firmware_version").toString(), "1.3bc");
}

// Each case first gives up control and clears the record, so all three start from the same state.
// Checking at 199 ms and then at 200 ms pins the click's display to exactly 200 ms, after which
// `hotButtonPressed` returns to 0.
TEST_F(HIDEventHandler, AClickTakesControlAndShowsForAFifthOfASecond)
{
    struct
    {
        quint64 mode;
        std::vector<Change> changes; ///< up to the click's state
    } cases[] = {
        // Cursor: the actions see the click while control is not yet taken.
        {PVButtonModeCursor, {{"hot", 0, 1}, {"activate", 0, 1}}},
        // Highlighter and magnifier: control first.
        {PVButtonModeHighlighter, {{"activate", 0, 1}, {"hot", 0, 1}}},
        {PVButtonModeMagnifier, {{"activate", 0, 1}, {"hot", 0, 1}}},
    };
    for (const auto& c : cases) {
        handler.setActivate(false);
        changes.clear();
        setMode(c.mode);
        handler.didPressHotButton(1);
        EXPECT_EQ(changes, c.changes) << "mode " << c.mode;
        EXPECT_TRUE(handler.activate.value());
        EXPECT_EQ(handler.hotButtonPressed.value(), 1);
        runtime.advanceMilliseconds(199);
        EXPECT_EQ(handler.hotButtonPressed.value(), 1) << "mode " << c.mode;
        runtime.advanceMilliseconds(1);
        EXPECT_EQ(handler.hotButtonPressed.value(), 0) << "mode " << c.mode;
        EXPECT_EQ(changes.back(), (Change{"hot", 1, 0}));
    }
}

TEST_F(HIDEventHandler, HotButtonStatesByMode)
{
    // Nothing is open, so slide show presses reach no program and only the shown state is checked.
    programs(false, false, false, false);
    struct
    {
        quint64 mode;
        std::vector<unsigned char> states;
        std::vector<unsigned char> shown; ///< hotButtonPressed after each state
        bool activate;
    } cases[] = {
        // Blackout: only a fresh click shows; a hold or a release changes nothing.
        {PVButtonModeBlackout, {2, 0, 1, 0}, {0, 0, 1, 1}, false},
        {PVButtonModeSlideShow, {2, 0, 1, 0}, {2, 0, 1, 0}, false},
        // A hold takes no control; only a click does.
        {PVButtonModeCursor, {2, 0}, {2, 0}, false},
        {PVButtonModeHighlighter, {2, 0}, {2, 0}, false},
        {PVButtonModeMagnifier, {2, 0}, {2, 0}, false},
        // A mode the handler does not know does nothing.
        {7, {1, 2}, {0, 0}, false},
    };
    // The cases share one handler; waiting 200 ms after each case clears the shown state before
    // the next mode. For blackout, the click at step 2 stays shown through the release until that
    // wait.
    for (const auto& c : cases) {
        setMode(c.mode);
        for (size_t i = 0; i < c.states.size(); ++i) {
            handler.didPressHotButton(c.states[i]);
            EXPECT_EQ(handler.hotButtonPressed.value(), c.shown[i]) << "mode " << c.mode << " step " << i;
        }
        EXPECT_EQ(handler.activate.value(), c.activate) << "mode " << c.mode;
        runtime.advanceMilliseconds(200);
        EXPECT_EQ(handler.hotButtonPressed.value(), 0) << "mode " << c.mode;
    }
}

// Levels 0 to 4 scale movement by 0.5 up to 1.5 in steps of 0.25; any other level, including the
// largest 64-bit value, scales by 1.0. A pointer movement then moves the overlay by delta × scale
// × 0.4, e.g. level 4 gives 100 × 1.5 × 0.4 = 60 and -50 × 1.5 × 0.4 = -30. The centre is reset on
// each step, so each movement is measured alone.
TEST_F(HIDEventHandler, PointerSpeedScalesEveryMovement)
{
    const double expected[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.0, 1.0, 1.0};
    const uint64_t levels[] = {0, 1, 2, 3, 4, 5, 7, ~uint64_t{0}};
    for (size_t i = 0; i < std::size(levels); ++i) {
        EXPECT_DOUBLE_EQ(PVHIDEventHandler::speedScale(levels[i]), expected[i]) << "level " << levels[i];
        runtime.settingDevice().pointerSpeed.set(levels[i]);
        runtime.overlays.setCenter(QPointF(800, 450), false);
        handler.receivePointerPosition(100, -50);
        const QPointF moved = runtime.overlays.currentCenter() - QPointF(800, 450);
        EXPECT_DOUBLE_EQ(moved.x(), 100 * expected[i] * 0.4) << "level " << levels[i];
        EXPECT_DOUBLE_EQ(moved.y(), -50 * expected[i] * 0.4) << "level " << levels[i];
    }
}

TEST_F(HIDEventHandler, ControlEndsAHundredSecondsAfterItWasTaken)
{
    setMode(PVButtonModeCursor);
    handler.didPressHotButton(1);
    ASSERT_TRUE(handler.activate.value());
    ASSERT_TRUE(handler.activateDate().has_value());
    const QDateTime taken = *handler.activateDate();
    // Clicks every 20 s keep `activate` but restart nothing.
    for (int i = 0; i < 4; ++i) {
        // Clicks at 20, 40, 60 and 80 s; 19.999 s more reaches 99.999 s after the first click, and
        // control ends at exactly 100 s.
        runtime.advanceMilliseconds(20'000);
        handler.didPressHotButton(1);
        EXPECT_TRUE(handler.activate.value());
    }
    EXPECT_EQ(handler.activateDate(), taken);
    runtime.advanceMilliseconds(19'999);
    EXPECT_TRUE(handler.activate.value());
    runtime.advanceMilliseconds(1);
    EXPECT_FALSE(handler.activate.value());
    EXPECT_FALSE(handler.hasActivateTimer());

    // Control given up and taken again: only the new timer counts.
    runtime.advanceMilliseconds(1000);
    handler.didPressHotButton(1);
    runtime.advanceMilliseconds(10'000);
    // A pointer press ends control at once and removes its timer.
    handler.didPressPointerButton(1);
    EXPECT_FALSE(handler.activate.value());
    EXPECT_FALSE(handler.hasActivateTimer());
    handler.didPressPointerButton(0);
    runtime.advanceMilliseconds(10'000);
    // Control is taken again 20 s after the previous take. The earlier timer would have ended
    // control 80 s into this one, yet `activate` holds until the full 100 s.
    handler.didPressHotButton(1);
    runtime.advanceMilliseconds(99'999);
    EXPECT_TRUE(handler.activate.value()) << "the first timer was stopped";
    runtime.advanceMilliseconds(1);
    EXPECT_FALSE(handler.activate.value());
}

TEST_F(HIDEventHandler, ReceiverAndPairingFollowTheEvents)
{
    // A repeated insert event changes nothing and posts nothing, so one post is counted.
    handler.receiveDongleInsertChanged(1);
    handler.receiveDongleInsertChanged(1);
    EXPECT_TRUE(runtime.model.globals.dongleInsert());
    EXPECT_EQ(posted[kPVDongleNotificationNameInsert], 1);

    PVDongle& dongle = runtime.model.models.currentDongle();
    ASSERT_TRUE(dongle.pairedDevices().empty());
    // Pairing adds one device with serial ID "Development"; the repeated event posts nothing more.
    handler.receivePairStateChanged(1);
    handler.receivePairStateChanged(1);
    EXPECT_TRUE(runtime.model.globals.pairedState());
    ASSERT_EQ(dongle.pairedDevices().size(), 1u);
    EXPECT_EQ(dongle.pairedDevices()[0]->serialID(), "Development");
    EXPECT_EQ(posted[kPVDongleNotificationNameHasWaked], 1);

    setMode(PVButtonModeMagnifier);
    handler.didPressHotButton(1);
    ASSERT_TRUE(handler.activate.value());
    changes.clear();
    // Unpairing empties the paired devices, posts again and ends control; the only recorded change
    // is `activate` going 1>0.
    handler.receivePairStateChanged(0);
    EXPECT_FALSE(runtime.model.globals.pairedState());
    EXPECT_TRUE(dongle.pairedDevices().empty());
    EXPECT_EQ(posted[kPVDongleNotificationNameHasWaked], 2);
    EXPECT_EQ(changes, (std::vector<Change>{{"activate", 1, 0}}));

    handler.receivePairStateChanged(1);
    // A release and then a click take control again before the receiver is removed; removing it
    // also ends control.
    handler.didPressHotButton(0);
    handler.didPressHotButton(1);
    ASSERT_TRUE(handler.activate.value());
    changes.clear();
    handler.receiveDongleInsertChanged(0);
    EXPECT_FALSE(runtime.model.globals.dongleInsert());
    EXPECT_EQ(posted[kPVDongleNotificationNameInsert], 2);
    EXPECT_EQ(changes, (std::vector<Change>{{"activate", 1, 0}}));
}

TEST_F(HIDEventHandler, AMessageArrivingWhileItIsHandledIsDropped)
{
    // An observer of the receiver's notification reports the receiver gone
    // while its arrival is still being handled.
    runtime.center.addObserver(&observer, kPVDongleNotificationNameInsert,
                               [this](const PVNotification&) { handler.receiveDongleInsertChanged(0); });
    // The observer's nested call reporting the receiver gone is dropped, so the receiver stays
    // inserted and only one insert post is counted.
    handler.receiveDongleInsertChanged(1);
    EXPECT_TRUE(runtime.model.globals.dongleInsert());
    EXPECT_EQ(posted[kPVDongleNotificationNameInsert], 1);

    // An observer of the hot button presses it again from inside.
    setMode(PVButtonModeSlideShow);
    programs(false, false, false, false);
    // Presses again from inside the change notification (2 after a 1); the nested press is dropped
    // and the shown state stays 1.
    handler.hotButtonPressed.startObserving(
        &observer, [this](unsigned char, unsigned char n) { handler.didPressHotButton(n == 1 ? 2 : 1); },
        false);
    handler.didPressHotButton(1);
    EXPECT_EQ(handler.hotButtonPressed.value(), 1);
}

// With both programs open only the first is used. A program that is not yet playing is started at
// once and blanked 50 ms later, while one that is already playing is blanked at once. With neither
// open, nothing is asked of either program and no overlay of the app's own is shown. Checking at
// 49 ms and then at 50 ms pins the delay of the blanking.
TEST_F(HIDEventHandler, BlackoutBlanksTheOpenProgramsShow)
{
    struct
    {
        const char* name;
        bool firstOpen, firstPlaying, secondOpen, secondPlaying;
        Calls first, second;           ///< actions at once
        Calls firstLater, secondLater; ///< actions 50 ms later
        const char* line;
    } cases[] = {
        {"first not playing", true, false, true, false, {Op::Play}, {}, {Op::Black}, {}, nullptr},
        {"first playing", true, true, true, true, {Op::Black}, {}, {}, {}, nullptr},
        {"second not playing", false, false, true, false, {}, {Op::Play}, {}, {Op::Black}, "ppt not playing"},
        {"second playing", false, false, true, true, {}, {Op::Black}, {}, {}, nullptr},
        {"neither",
         false,
         false,
         false,
         false,
         {},
         {},
         {},
         {},
         "Neither keynote or PPT is open, directly show blackout screen."},
    };
    setMode(PVButtonModeBlackout);
    for (const auto& c : cases) {
        programs(c.firstOpen, c.firstPlaying, c.secondOpen, c.secondPlaying);
        LogCapture lines;
        handler.didPressHotButton(1);
        EXPECT_EQ(actionsOf(runtime.first->calls()), c.first) << c.name;
        EXPECT_EQ(actionsOf(runtime.second->calls()), c.second) << c.name;
        runtime.advanceMilliseconds(49);
        EXPECT_EQ(actionsOf(runtime.first->calls()), c.first) << c.name;
        EXPECT_EQ(actionsOf(runtime.second->calls()), c.second) << c.name;
        runtime.advanceMilliseconds(1);
        // The expected calls after 50 ms are the immediate ones followed by the delayed ones.
        Calls first = c.first, second = c.second;
        first.insert(first.end(), c.firstLater.begin(), c.firstLater.end());
        second.insert(second.end(), c.secondLater.begin(), c.secondLater.end());
        EXPECT_EQ(actionsOf(runtime.first->calls()), first) << c.name;
        EXPECT_EQ(actionsOf(runtime.second->calls()), second) << c.name;
        if (c.line != nullptr) {
            EXPECT_TRUE(lines.contains(DXLogLevelDebug, c.line)) << c.name;
        } else {
            EXPECT_FALSE(lines.contains(DXLogLevelDebug, "ppt not playing")) << c.name;
        }
        // 150 ms more completes the 200 ms display, so each case starts with the button shown as
        // released.
        runtime.advanceMilliseconds(150);
        EXPECT_EQ(handler.hotButtonPressed.value(), 0) << c.name;
    }
    EXPECT_EQ(runtime.overlays.pwcs(), std::nullopt) << "no black screen of our own";
}

// Slide show acts only when the state leaves 0, whatever the new non-zero state is: states 2, 1, 0
// stop once. The backends keep answering "not playing", so in "second stopped" the press after the
// release plays again. The "neither open" log line appears exactly when no action was taken.
TEST_F(HIDEventHandler, StartStopActsOnThePressEdgeOnly)
{
    struct
    {
        const char* name;
        bool firstOpen, firstPlaying, secondOpen, secondPlaying;
        std::vector<unsigned char> states;
        Calls first, second;
    } cases[] = {
        {"first playing: stop", true, true, true, true, {1, 0}, {Op::Stop}, {}},
        {"first stopped: play", true, false, false, false, {1, 0}, {Op::Play}, {}},
        {"second playing, held", false, false, true, true, {2, 1, 0}, {}, {Op::Stop}},
        {"second stopped", false, false, true, false, {1, 2, 0, 2, 0}, {}, {Op::Play, Op::Play}},
        {"neither", false, false, false, false, {1, 0}, {}, {}},
    };
    setMode(PVButtonModeSlideShow);
    for (const auto& c : cases) {
        programs(c.firstOpen, c.firstPlaying, c.secondOpen, c.secondPlaying);
        LogCapture lines;
        for (const unsigned char state : c.states) {
            handler.didPressHotButton(state);
        }
        EXPECT_EQ(actionsOf(runtime.first->calls()), c.first) << c.name;
        EXPECT_EQ(actionsOf(runtime.second->calls()), c.second) << c.name;
        EXPECT_EQ(lines.contains(DXLogLevelDebug, "Neither keynote or PPT is open"),
                  c.first.empty() && c.second.empty())
            << c.name;
        runtime.advanceMilliseconds(200);
    }
}

// The open program has one operation removed. An action it lacks is skipped while the other
// actions still run, e.g. with Play removed the second program is still blanked after the delay.
// Stop being removed does not matter when the program only needs to be started. Each case restores
// the operations, releases the button and waits 200 ms so the next case starts clean.
TEST_F(HIDEventHandler, AnActionTheOpenProgramLacksIsNotAskedOfItAndTheOthersStillAre)
{
    struct
    {
        const char* name;
        quint64 mode;
        bool firstOpen, firstPlaying, secondOpen, secondPlaying;
        Op lacking;          ///< taken from the open program
        Calls first, second; ///< actions that reached the programs, 50 ms later
    } cases[] = {
        {"blank after start, first lacks blank",
         PVButtonModeBlackout,
         true,
         false,
         true,
         false,
         Op::Black,
         {Op::Play},
         {}},
        {"blank after start, second lacks start",
         PVButtonModeBlackout,
         false,
         false,
         true,
         false,
         Op::Play,
         {},
         {Op::Black}},
        {"stop, second lacks it", PVButtonModeSlideShow, false, false, true, true, Op::Stop, {}, {}},
        {"start, first lacks stop",
         PVButtonModeSlideShow,
         true,
         false,
         false,
         false,
         Op::Stop,
         {Op::Play},
         {}},
    };
    for (const auto& c : cases) {
        setMode(c.mode);
        programs(c.firstOpen, c.firstPlaying, c.secondOpen, c.secondPlaying);
        // The first program if it is open, else the second.
        ScopedPresentationBackend& open = c.firstOpen ? runtime.first : runtime.second;
        open->setOperations(PVPresentationOperations::all().without(c.lacking));
        handler.didPressHotButton(1);
        runtime.advanceMilliseconds(PVHIDEventHandler::kBlackAfterPlayMs);
        EXPECT_EQ(actionsOf(runtime.first->calls()), c.first) << c.name;
        EXPECT_EQ(actionsOf(runtime.second->calls()), c.second) << c.name;
        open->setOperations(PVPresentationOperations::all());
        handler.didPressHotButton(0);
        runtime.advanceMilliseconds(200);
    }
}

TEST_F(HIDEventHandler, ThePointerButtonShowsThePointerOverlayOnThePresentationScreen)
{
    setMode(PVButtonModeCursor);
    // Control is taken by the click and then ended by the pointer press below.
    handler.didPressHotButton(1);
    runtime.settingDevice().setPresentDesktop(PVPresentDesktopExtended);
    handler.didPressPointerButton(1);
    EXPECT_TRUE(handler.pointerButtonPressed.value());
    EXPECT_FALSE(handler.activate.value());
    EXPECT_EQ(overlaysOf(PVOverlayControlPointer), 2) << "one per screen";
    // The centre of the extended screen, picked by the present-desktop setting.
    EXPECT_EQ(runtime.overlays.currentCenter(), QPointF(2240, 400));

    // Held: pointer movements move the overlay; a repeated press shows no more.
    runtime.settingDevice().pointerSpeed.set(2);
    // Level 2 scales by 1.0: 50 × 0.4 = 20 and 25 × 0.4 = 10 give (2260, 410).
    handler.receivePointerPosition(50, 25);
    EXPECT_EQ(runtime.overlays.currentCenter(), QPointF(2260, 410));
    handler.didPressPointerButton(1);
    EXPECT_EQ(overlaysOf(PVOverlayControlPointer), 2);

    // Releasing removes every pointer overlay.
    handler.didPressPointerButton(0);
    EXPECT_FALSE(handler.pointerButtonPressed.value());
    EXPECT_EQ(overlaysOf(PVOverlayControlPointer), 0);
}

TEST_F(HIDEventHandler, ThePresentationScreenFollowsTheSetting)
{
    // The overlay manager's screen is the one its centre was last placed on.
    runtime.overlays.setCenter(QPointF(2000, 100), false);
    struct
    {
        quint64 presentDesktop;
        QList<PVScreen> screens;
        std::optional<PVScreen> picked;
    } cases[] = {
        {PVPresentDesktopPrimary, {kPrimary, kExtended}, kPrimary},
        {PVPresentDesktopExtended, {kPrimary, kExtended}, kExtended},
        {PVPresentDesktopExtended, {kPrimary}, kPrimary},
        {PVPresentDesktopAutomatic, {kPrimary, kExtended}, kExtended},
        {PVPresentDesktopAutomatic, {kPrimary}, kPrimary}, // the overlay's screen is gone
        {9, {kPrimary, kExtended}, kPrimary},
        {PVPresentDesktopExtended, {}, std::nullopt},
    };
    // Extended falls back to the primary screen when only one screen remains, and an unknown
    // setting such as 9 picks the primary. With no screens there is no pick, and the centre is (0,
    // 0).
    for (const auto& c : cases) {
        runtime.model.screens.setScreens(c.screens);
        runtime.settingDevice().setPresentDesktop(c.presentDesktop);
        EXPECT_EQ(handler.pickScreen(), c.picked)
            << "desktop " << c.presentDesktop << ", " << c.screens.size() << " screens";
        EXPECT_EQ(handler.pickCenter(), c.picked ? c.picked->frame.center() : QPointF(0, 0));
    }
}

// The cases run in order on one cursor and overlay, so positions carry over, and each mouse report
// moves by (40, -20). Blackout and slide show move nothing and end control. Cursor moves only the
// system cursor. Highlighter moves it with the left button held because the hot state is 2.
// Magnifier moves only the overlay, from (100, 100) to (140, 80), and an unknown mode such as 8
// moves nothing but keeps control.
TEST_F(HIDEventHandler, MovementFollowsTheButtonMode)
{
    runtime.cursor.startControlCursor();
    runtime.cursor.uncheckMoveCursorCenter(QPointF(800, 450), false);
    runtime.overlays.setCenter(QPointF(100, 100), false);
    struct
    {
        quint64 mode;
        unsigned char hot;
        QPointF cursor;  ///< after the move
        QPointF overlay; ///< after the move
        bool drag;
        bool activate;
    } cases[] = {
        {PVButtonModeBlackout, 0, {800, 450}, {100, 100}, false, false},
        {PVButtonModeSlideShow, 0, {800, 450}, {100, 100}, false, false},
        {PVButtonModeCursor, 0, {840, 430}, {100, 100}, false, true},
        {PVButtonModeHighlighter, 2, {880, 410}, {100, 100}, true, true},
        {PVButtonModeMagnifier, 0, {880, 410}, {140, 80}, false, true},
        {8, 0, {880, 410}, {140, 80}, false, true},
    };
    for (const auto& c : cases) {
        // Control is taken again on each case, so the blackout and slide show rows show those
        // modes dropping it.
        handler.setActivate(true);
        setMode(c.mode);
        handler.hotButtonPressed.set(c.hot);
        input.calls.clear();
        handler.receiveMousePosition(100, -50);
        EXPECT_EQ(runtime.cursor.cursorPoint(), c.cursor) << "mode " << c.mode;
        EXPECT_EQ(runtime.overlays.currentCenter(), c.overlay) << "mode " << c.mode;
        EXPECT_EQ(handler.activate.value(), c.activate) << "mode " << c.mode;
        const bool moved = c.mode == PVButtonModeCursor || c.mode == PVButtonModeHighlighter;
        // Only the modes that move the system cursor send one motion event to the input layer.
        ASSERT_EQ(input.calls.size(), moved ? 1u : 0u) << "mode " << c.mode;
        if (moved) {
            EXPECT_EQ(input.calls[0].kind, RecordingInputLayer::Kind::Motion);
            EXPECT_EQ(input.calls[0].leftHeld, c.drag) << "mode " << c.mode;
        }
    }
}

} // namespace
