#include "application/PVAppDelegate.h"
#include "device/dongleReader.h"
#include "device/hidDevice.h"
#include "device/packetQueue.h"
#include "device/presenterState.h"
#include "device/receiverIds.h"
#include "log/DXLog.h"
#include "log/DXLogConfig.h"
#include "overlays/PVExtraWindowManager.h"
#include "platform/PVNotificationNames.h"
#include "platform/X11OverlayWindow.h"
#include "runtime/PVEventHandler.h"
#include "runtime/PVMotionNoiseFilter.h"
#include "sensor/motionThread.h"
#include "support/FakeHidBackend.h"
#include "support/ManualRunTimer.h"
#include "support/PresenterRuntime.h"
#include "support/RecordingInputLayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPoint>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros would clash with Qt's names.
#include <X11/Xlib.h>

namespace {

using Kind = RecordingInputLayer::Kind;

/// Runs the main loop's queued work until `done` holds (or a minute passed).
template <typename Done>
void processUntil(Done done)
{
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

/// Runs the queued work that is there now.
void processQueued()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

/// A delegate over the test's runtime: every outside call of the launch is
/// recorded in `calls`, the worker threads are not started, and the button-
/// mode actions act on the runtime.
class DelegateLaunch : public ::testing::Test
{
  protected:
    DelegateLaunch()
    {
        runtime.model.screens.setScreens({FakeScreenProvider::screen("DP-1", 1, {0, 0, 1600, 900})});
        runtime.center.addObserver(&observer, kPVDongleNotificationNameInsert,
                                   [this](const PVNotification&) { ++insertPosts; });
        buttonOnlyMode.store(0);
        DXLogSetSink([this](const DXLogEntry& entry) {
            if (entry.text.rfind("profile path", 0) == 0) {
                record("log " + entry.text + (entry.level == DXLogLevelDebug ? " (Debug)" : ""));
            }
            // The main thread logs each presenter event it handles, its
            // four states first.
            if (entry.tagged && entry.tag == PVMotionNoiseFilter::kLogTag && entry.text.rfind("(", 0) == 0) {
                ++eventsHandled;
            }
        });
    }
    ~DelegateLaunch() override
    {
        DXLogSetSink({});
        setHidCallback({});
        buttonOnlyMode.store(0);
    }

    /// Recorded launch parts; the filter's recent movements are marked so
    /// that the steps show when they were cleared.
    void makeDelegate()
    {
        PVLaunchParts parts{
            .globalObjectManager = [this]() -> PVGlobalObjectManager& {
                record("globalObjectManager");
                return runtime.model.globals;
            },
            .documentPath = [this] { return runtime.model.folder.document(); },
            .dcdDocumentPath = [this] { return runtime.model.folder.document() + "/dcd"; },
            .setDcdFolderPath = [this](std::string path) {
                record("dcdFolderPath " + path);
                setDcdFolderPath(std::move(path));
            },
            .settingDevice = [this]() -> PVDevice& { return runtime.settingDevice(); },
            .setButtonOnlyModeForButtonMode = [this](uint64_t mode) {
                setButtonOnlyModeForButtonMode(mode);
                record("buttonOnlyMode " + std::to_string(buttonOnlyMode.load()));
            },
            .setHidCallback = [this](HidCallback callback, HidCallbackTimer timer) {
                record("setHidCallback");
                installed = callback;
                installedTimer = timer;
                setHidCallback(std::move(callback));
            },
            .eventHandler = [this]() -> PVHIDEventHandler& { return runtime.handler; },
            .startObserving = [this] {
                record("startObserving");
                actions.startObserving();
            },
            .getPPTVersion = [this] {
                record("getPPTVersion");
                return pptAnswer;
            },
            .startHidThreads = [this] {
                record("startHidThreads");
                return 0;
            },
            .frameInterval = frameInterval,
            .frameTimer = frameTimer,
        };
        delegate = std::make_unique<PVAppDelegate>(std::move(parts));
        PVMotionNoiseFilter::RecentMoves marked;
        marked.fill(QPointF(9, 9));
        delegate->motionFilter().setRecentDiffer(marked);
    }

    void record(const std::string& call)
    {
        const auto& recent = delegate->motionFilter().recentDiffer();
        const bool cleared = std::all_of(recent.begin(), recent.end(), [](QPointF p) { return p.isNull(); });
        calls.push_back(call + (cleared ? " [cleared]" : ""));
    }

    void launch()
    {
        makeDelegate();
        delegate->launchPresenterRuntime();
    }

    /// `events` reported by a worker thread 8 ms apart, as the presenter
    /// reports, the clock moving with them, then handled on this one.
    void report(const std::vector<PresenterEvent>& events)
    {
        reportOnly(events);
        processQueued();
    }

    /// `events` reported as above, while this thread (the main one) does
    /// nothing. The reporting thread does the callback's held work at its
    /// time, as the motion thread does.
    void reportOnly(const std::vector<PresenterEvent>& events)
    {
        std::thread worker([&] {
            for (const PresenterEvent& event : events) {
                passMilliseconds(kReportMs);
                installed(event);
                installedTimer.run();
            }
        });
        worker.join();
    }

    /// Time passes without reports; the held work is done when it falls due.
    void passMilliseconds(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            runtime.nowUs += 1000;
            const std::optional<int64_t> due = installedTimer.due();
            if (due.has_value() && *due <= runtime.nowUs * 1000) {
                installedTimer.run();
            }
        }
    }

    static constexpr int kReportMs = 8;

    std::vector<RecordingInputLayer::Call> motions() const
    {
        std::vector<RecordingInputLayer::Call> found;
        std::copy_if(input.calls.begin(), input.calls.end(), std::back_inserter(found),
                     [](const auto& call) { return call.kind == Kind::Motion; });
        return found;
    }

    RecordingInputLayer input;
    PresenterRuntime runtime{input};
    PVEventHandler actions{{runtime.handler, runtime.model.models, runtime.overlays, runtime.cursor}};
    QObject observer;
    int insertPosts = 0;
    std::atomic<int> eventsHandled{0};
    std::optional<QString> pptAnswer;
    std::vector<std::string> calls;
    HidCallback installed;
    HidCallbackTimer installedTimer;
    /// No pacing unless a test sets them before the launch.
    std::function<std::chrono::nanoseconds()> frameInterval;
    PVRunTimer::Factory frameTimer;
    std::unique_ptr<PVAppDelegate> delegate;
};

TEST_F(DelegateLaunch, StartsThePresenterRuntimeInOrder)
{
    struct Case
    {
        uint64_t storedMode;
        std::optional<QString> pptAnswer;
        int buttonOnly;
        const char* pptVersion;
    };
    const Case cases[] = {
        {0, QStringLiteral("7.5.9.2"), 1, "7.5.9.2"},
        {1, std::nullopt, 1, ""},
        {2, QStringLiteral(""), 0, ""},
        {3, std::nullopt, 0, ""},
        {4, QStringLiteral("24.2"), 0, "24.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedMode);
        runtime.settingDevice().buttonSetting.set(c.storedMode);
        buttonOnlyMode.store(c.buttonOnly == 1 ? 0 : 1); // the opposite, to see it set
        pptAnswer = c.pptAnswer;
        calls.clear();
        launch();
        const std::string document = runtime.model.folder.document().toStdString();
        EXPECT_EQ(calls, (std::vector<std::string>{
                             "globalObjectManager",
                             "log profile path " + document + " (Debug)",
                             "dcdFolderPath " + document + "/dcd",
                             "buttonOnlyMode " + std::to_string(c.buttonOnly),
                             "setHidCallback [cleared]",
                             "startObserving [cleared]",
                             "getPPTVersion [cleared]",
                             "startHidThreads [cleared]",
                         }));
        EXPECT_EQ(dcdFolderPath(), document + "/dcd");
        EXPECT_EQ(runtime.model.globals.pptVersion(), QString::fromUtf8(c.pptVersion));
        EXPECT_EQ(delegate->motionFilter().recentDiffer().size(), 8u);
        EXPECT_TRUE(static_cast<bool>(delegate->hidcallback()));
    }
}

TEST_F(DelegateLaunch, MovementReachesThePointerOnlyAfterSixMotionEvents)
{
    runtime.settingDevice().buttonSetting.set(2); // cursor
    launch();
    const PresenterEvent click{1, 1, 0, 0, 1, 0, 80};
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    report({click});
    EXPECT_TRUE(runtime.handler.activate.value()) << "the click takes control";
    const size_t recentred = motions().size(); // taking control puts the pointer at the centre
    for (int i = 0; i < 6; ++i) {
        report({motion});
        EXPECT_EQ(motions().size(), recentred) << "motion event " << i;
    }
    report({motion});
    ASSERT_EQ(motions().size(), recentred + 1);
    // dy counts upwards: the pointer, in top-left coordinates, moves right
    // by 10 and down by 5, times 0.4 at speed level 2.
    const auto moved = motions();
    const QPointF from = recentred > 0 ? moved[recentred - 1].point : QPointF(800, 450);
    EXPECT_EQ(moved.back().point - from, QPointF(4, 2));
    EXPECT_FALSE(moved.back().leftHeld);

    // Small movements never reach it; the pointer button's event re-arms
    // the filter and the movement then goes to the pointer overlay.
    report({{1, 1, 1, 1, 0, 0, 80}, {1, 1, -1, 0, 0, 0, 80}});
    EXPECT_EQ(motions().size(), recentred + 1);
    report({{1, 1, 0, 0, 0, 1, 80}});
    const QPointF overlayBefore = runtime.overlays.currentCenter();
    const PresenterEvent held{1, 1, 10, -5, 0, 1, 80};
    report(std::vector<PresenterEvent>(6, held));
    EXPECT_EQ(runtime.overlays.currentCenter(), overlayBefore);
    report({held});
    EXPECT_EQ(runtime.overlays.currentCenter() - overlayBefore, QPointF(4, -2));
    EXPECT_EQ(motions().size(), recentred + 1) << "the cursor stays where it was";
}

TEST_F(DelegateLaunch, OnceTheDelegateIsGoneEventsStillReachTheHandlerWithoutMovement)
{
    runtime.settingDevice().buttonSetting.set(4); // magnifier: movement would move the overlays
    launch();
    std::vector<PresenterEvent> events{{1, 1, 0, 0, 0, 0, 0}};
    events.insert(events.end(), 10, PresenterEvent{1, 1, 30, 30, 0, 0, 42});
    std::thread worker([&] {
        for (const PresenterEvent& event : events) {
            installed(event);
        }
    });
    worker.join();
    const QPointF center = runtime.overlays.currentCenter();
    delegate.reset();
    processQueued();
    EXPECT_TRUE(runtime.model.globals.dongleInsert());
    EXPECT_EQ(runtime.settingDevice().battery(), 42u);
    EXPECT_EQ(runtime.overlays.currentCenter(), center);
}

TEST_F(DelegateLaunch, TheReportingThreadMovesThePointerEverySecondReportAndTheLastWithinAFrame)
{
    runtime.settingDevice().buttonSetting.set(2); // cursor
    launch();
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    // The click takes control, which puts the pointer at the centre; the
    // filter's six events after it move nothing.
    report({{1, 1, 0, 0, 1, 0, 80}});
    report(std::vector<PresenterEvent>(6, motion));
    ASSERT_EQ(motions().size(), 1u);
    const QPointF centre = motions().back().point;
    // Each report moves right 10 and down 5, times 0.4 at speed level 2.
    const QPointF step(4, 2);
    // Points as text, which a failure shows readably.
    const auto textOf = [](QPointF point) { return std::to_string(point.x()) + ", " + std::to_string(point.y()); };

    // Reports every 8 ms while the main thread does nothing: every second
    // one moves the pointer, to where the reports so far put it; the tenth
    // is held.
    reportOnly(std::vector<PresenterEvent>(10, motion));
    std::vector<std::string> expected{textOf(centre)};
    for (const int reports : {1, 3, 5, 7, 9}) {
        expected.push_back(textOf(centre + step * reports));
    }
    const auto pointsOf = [textOf](const std::vector<RecordingInputLayer::Call>& calls) {
        std::vector<std::string> points;
        for (const auto& call : calls) {
            points.push_back(textOf(call.point));
        }
        return points;
    };
    EXPECT_EQ(pointsOf(motions()), expected);

    // The burst ends: the held position goes out a frame (16.7 ms) after the
    // last move, 8.7 ms after its own report.
    passMilliseconds(8);
    EXPECT_EQ(motions().size(), expected.size());
    passMilliseconds(1);
    expected.push_back(textOf(centre + step * 10));
    EXPECT_EQ(pointsOf(motions()), expected);
    // The main thread had none of it.
    processQueued();
    EXPECT_EQ(motions().size(), expected.size());

    // A report 3 ms late holds nothing back: the position held before it
    // goes out at its deadline, a frame after the last move, and the report
    // due 16 ms after the late one moves the pointer again.
    passMilliseconds(500);
    const struct
    {
        int afterMs;
        std::optional<int> movedTo; ///< the reports whose position went out meanwhile
    } reports[] = {{0, 11}, {8, std::nullopt}, {11, 12}, {5, std::nullopt}, {8, 15}};
    int reported = 10;
    for (const auto& r : reports) {
        passMilliseconds(r.afterMs);
        installed(motion);
        ++reported;
        if (r.movedTo.has_value()) {
            expected.push_back(textOf(centre + step * *r.movedTo));
        }
        EXPECT_EQ(pointsOf(motions()), expected) << "report " << reported;
    }
}

TEST_F(DelegateLaunch, MovesAfterAnEventForTheMainThreadWaitForItAndAClickLandsWhereThePointerWas)
{
    runtime.settingDevice().buttonSetting.set(2); // cursor
    launch();
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    report({{1, 1, 0, 0, 1, 0, 80}});
    report(std::vector<PresenterEvent>(6, motion));
    report({motion});
    const size_t before = motions().size();
    const QPointF at = motions().back().point;

    // A battery report with a movement goes to the main thread; the moves
    // after it wait until the main thread has handled it.
    reportOnly({{1, 1, 10, -5, 0, 0, 81}});
    reportOnly(std::vector<PresenterEvent>(4, {1, 1, 10, -5, 0, 0, 81}));
    passMilliseconds(100);
    EXPECT_EQ(motions().size(), before);
    processQueued();
    EXPECT_EQ(runtime.settingDevice().battery(), 81u);
    ASSERT_EQ(motions().size(), before + 1) << "one move, to the newest position";
    EXPECT_EQ(motions().back().point, at + QPointF(4, 2) * 5);

    // A click after a move the pacing held: the move goes first, and the
    // click lands where it put the pointer. The click's own movement and
    // the next report's, reported before the main thread clicks, come after
    // the click, in the stillness that follows it.
    passMilliseconds(500);
    reportOnly({{1, 1, 10, -5, 0, 0, 81}, {1, 1, 10, -5, 0, 0, 81}, {1, 1, 10, -5, 1, 0, 81},
                {1, 1, 10, -5, 1, 0, 81}});
    processQueued();
    const std::vector<RecordingInputLayer::Call>& calls = input.calls;
    ASSERT_GE(calls.size(), 3u);
    const QPointF moved = at + QPointF(4, 2) * 7;
    EXPECT_EQ(calls[calls.size() - 3].kind, Kind::Motion);
    EXPECT_EQ(calls[calls.size() - 3].point, moved);
    EXPECT_EQ(calls[calls.size() - 2], (RecordingInputLayer::Call{Kind::LeftDown, moved}));
    EXPECT_EQ(calls[calls.size() - 1], (RecordingInputLayer::Call{Kind::LeftUp, moved}));
}

TEST_F(DelegateLaunch, InBlackoutModeTheReportsOfAMovingPresenterDoNotReachTheMainThread)
{
    runtime.settingDevice().buttonSetting.set(0); // blackout
    launch();
    int activateCalls = 0;
    runtime.handler.activate.startObserving(&observer, [&](bool, bool) { ++activateCalls; }, false);
    const PresenterEvent motion{1, 1, 10, -5, 0, 0, 80};
    report({{1, 1, 0, 0, 0, 0, 80}});
    report(std::vector<PresenterEvent>(40, motion));
    // A movement handled on the main thread would give up control (a call
    // of setActivate each).
    EXPECT_EQ(activateCalls, 0);

    // With the pointer button held the movement moves the pointer overlay.
    report({{1, 1, 0, 0, 0, 1, 80}});
    EXPECT_EQ(activateCalls, 1) << "the press gives up control";
    const PresenterEvent held{1, 1, 10, -5, 0, 1, 80};
    report(std::vector<PresenterEvent>(6, held));
    const QPointF overlayBefore = runtime.overlays.currentCenter();
    report({held, held});
    EXPECT_EQ(runtime.overlays.currentCenter() - overlayBefore, QPointF(8, -4));
    report({motion});
    EXPECT_EQ(activateCalls, 2) << "the release's movement reaches the main thread";
    report(std::vector<PresenterEvent>(10, motion));
    EXPECT_EQ(activateCalls, 2);

    // Control left from the cursor mode: the next movement gives it up, as
    // a movement in blackout mode does.
    runtime.settingDevice().buttonSetting.set(2);
    report({{1, 1, 0, 0, 1, 0, 80}, motion});
    ASSERT_TRUE(runtime.handler.activate.value());
    runtime.settingDevice().buttonSetting.set(0);
    report(std::vector<PresenterEvent>(7, motion));
    EXPECT_FALSE(runtime.handler.activate.value());
    const int settled = activateCalls;
    report(std::vector<PresenterEvent>(10, motion));
    EXPECT_EQ(activateCalls, settled);

    // A mode that uses the movement takes it again at once.
    runtime.settingDevice().buttonSetting.set(4); // magnifier
    const QPointF centre = runtime.overlays.currentCenter();
    report({motion});
    EXPECT_EQ(runtime.overlays.currentCenter() - centre, QPointF(4, -2));
}

/// The pointer overlay's window on the one screen, once shown.
const X11OverlayWindow* pointerWindowOf(const PVExtraWindowManager& overlays)
{
    const auto& controllers = overlays.pwcs();
    if (!controllers.has_value() || controllers->size() != 1 || controllers->front()->window() == nullptr) {
        return nullptr;
    }
    return &controllers->front()->window()->nativeWindow();
}

/// The window's top left on the X server, once the server shows it at
/// `expected` (or as it is after five seconds): the overlays' requests go on
/// a connection of their own, which the server may read after this one.
QPoint serverPositionOf(unsigned long window, QPoint expected)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {};
    }
    QPoint position;
    QDeadlineTimer deadline(5000);
    do {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        position = QPoint(attributes.x, attributes.y);
    } while (position != expected && !deadline.hasExpired());
    XCloseDisplay(display);
    return position;
}

TEST_F(DelegateLaunch, WithThePointerButtonHeldTheReportingThreadMovesThePointerImageOnceAFrame)
{
    // Each report moves right 10 and down 5, times 0.4 at speed level 2: 4
    // pixels right and 2 down on the screen.
    const QPoint step(4, 2);
    const PresenterEvent held{1, 1, 10, -5, 0, 1, 80};
    const PresenterEvent released{1, 1, 10, -5, 0, 0, 80};
    for (const uint64_t mode : {0, 2, 4}) { // blackout, cursor, magnifier
        SCOPED_TRACE(mode);
        runtime.settingDevice().buttonSetting.set(mode);
        launch();
        report({{1, 1, 0, 0, 0, 0, 80}});
        report({{1, 1, 0, 0, 0, 1, 80}}); // pressed, without movement: six reports filtered
        report(std::vector<PresenterEvent>(6, held));
        const X11OverlayWindow* window = pointerWindowOf(runtime.overlays);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isMapped());
        const QPoint start = window->geometry().topLeft();

        // Reports every 8 ms while the main thread does nothing: the
        // reporting thread moves the window, every second report to where
        // the reports so far put it; the last of the burst goes out a frame
        // (16.7 ms) after the move before it.
        const int handledBefore = eventsHandled;
        std::vector<QPoint> shown;
        std::thread worker([&] {
            for (int i = 0; i < 10; ++i) {
                passMilliseconds(kReportMs);
                installed(held);
                installedTimer.run();
                shown.push_back(window->geometry().topLeft() - start);
            }
            passMilliseconds(8);
            shown.push_back(window->geometry().topLeft() - start);
            passMilliseconds(1);
            shown.push_back(window->geometry().topLeft() - start);
        });
        worker.join();
        const std::vector<QPoint> expected{step,     step,     step * 3, step * 3, step * 5,  step * 5,
                                           step * 7, step * 7, step * 9, step * 9, step * 9, step * 10};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(serverPositionOf(window->id(), start + step * 10), start + step * 10);
        processQueued();
        EXPECT_EQ(eventsHandled, handledBefore) << "no report reached the main thread";
        EXPECT_EQ(window->geometry().topLeft(), start + step * 10);

        // Released, pressed again and moved while the main thread is busy:
        // the old window goes, the new one shows where the moves after the
        // press put it (the press's own included).
        const unsigned long old = window->id();
        reportOnly({held, released, held, held, held});
        processQueued();
        const X11OverlayWindow* again = pointerWindowOf(runtime.overlays);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again->id(), old);
        EXPECT_EQ(again->geometry().topLeft(), start + step * 3);
        EXPECT_EQ(serverPositionOf(again->id(), start + step * 3), start + step * 3);
        report({released});
        EXPECT_EQ(pointerWindowOf(runtime.overlays), nullptr);
        passMilliseconds(500);
    }
}

TEST_F(DelegateLaunch, WithoutAReceiverTheInsertNotificationComesOnlyWithAChange)
{
    launch();
    packetQueue queue{};
    ASSERT_EQ(packetQueueInitSync(&queue), 0);
    ASSERT_EQ(packetQueueInit(&queue), 0);
    FakeHidBackend hid;
    const HidDeviceInfo receiver{"/dev/hidraw3", kReceiverVendorId, kReceiverProductId, 0xFF00, 1};
    {
        DongleReader reader(hid, &queue, ReceiverIds{});
        auto runUntil = [&](int64_t untilUs) {
            reader.run([&] { return hid.nowMicroseconds() >= untilUs; });
            processQueued();
        };
        runUntil(3'000'000); // six looks for the receiver, each reported
        EXPECT_FALSE(runtime.model.globals.dongleInsert());
        EXPECT_EQ(insertPosts, 0);

        hid.plug(receiver);
        runUntil(4'000'000);
        EXPECT_TRUE(runtime.model.globals.dongleInsert());
        EXPECT_EQ(insertPosts, 1);

        hid.unplug(receiver.path);
        runUntil(6'000'000);
        EXPECT_FALSE(runtime.model.globals.dongleInsert());
        EXPECT_EQ(insertPosts, 2);
    }
    hidDeviceAttach(nullptr, sharedPacketQueue());
    packetQueueClose(&queue); // the receiver sent no input: nothing was queued
    packetQueueDestroySync(&queue);
}

} // namespace
