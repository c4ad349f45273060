// The whole presenter runtime as the program launches it: the delegate's
// launch on the application's shared parts, the reader and motion threads on
// a simulated receiver playing in real time, the engine, the X11 input layer
// and the overlays. Each case runs in a child process of its own (the worker
// threads start once per process) and exits 0 once it saw what it waits for.

#include "application/PVAppDelegate.h"
#include "device/presenterCodes.h"
#include "overlays/PVExtraWindowManager.h"
#include "overlays/PVMagnifierWindow.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "settings/PVPointerStyle.h"
#include "simulation/SimulatedPresenterBackend.h"
#include "support/SettingsFolder.h"
#include "ui/controls/PVPointStyleItem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

/// The X pointer's position on the root window, from the server.
QPointF queryPointer(Display* display)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return QPointF(rootX, rootY);
}

/// A presenter that pairs and rests while the engine settles, then the rest.
PresenterScenario settledPresenter(uint8_t deviceNumber)
{
    PresenterScenario scenario(
        {.deviceNumber = deviceNumber, .motion = {.seed = 3, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().battery(70).still(2.0);
    return scenario;
}

/// In the child: launches the runtime in `buttonMode` on the simulated
/// presenter, then asks `seen` every 10 ms; exits 0 once it answers true,
/// 3 after a minute (with `describe` on standard error).
[[noreturn]] void launchAndWatch(uint64_t buttonMode, PresenterScenario scenario, const std::function<bool()>& seen,
                                 const std::function<std::string()>& describe)
{
    setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
    static SettingsFolder folder; // the document folder: fresh, before any shared part reads it
    PVModelManager::sharedInstance().settingDevice().buttonSetting.set(buttonMode);
    PVAppDelegate& delegate = PVAppDelegate::shareInstance();
    delegate.launchParts = PVLaunchParts::application(new SimulatedPresenterBackend(std::move(scenario)));
    delegate.applicationDidFinishLaunching();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen()) {
            std::fflush(nullptr);
            _exit(0);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "not seen: %s\n", describe().c_str());
            std::fflush(nullptr);
            _exit(3);
        }
    });
    poll.start(10);
    QCoreApplication::exec();
    _exit(4);
}

[[noreturn]] void clickTakesControlAndATurnMovesThePointer()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        _exit(5);
    }
    // Away from the centre, to see the click bring the pointer there.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 100, 100);
    XSync(display, False);
    const QPointF start = queryPointer(display);

    PresenterScenario scenario = settledPresenter(0x31);
    scenario.button(presenterButtonHotClick).still(1.0).turn({0, 0, 1}, 0.3, 1.0).still(30.0);
    QPointF now;
    // Taking control puts the pointer at the centre of the screen, and the
    // turn moves it right from there: the pointer ends well right of the
    // centre at about its height, far from where it started. The moment it
    // stood at the centre is not sampled: under load the poll may miss it.
    const auto centre = [] { return QPointF(QGuiApplication::primaryScreen()->geometry().center()); };
    launchAndWatch(
        2,
        std::move(scenario),
        [&] {
            now = queryPointer(display);
            const QPointF moved = now - centre();
            return moved.x() > 100 && std::abs(moved.y()) < 0.3 * moved.x();
        },
        [&] {
            return "start " + std::to_string(start.x()) + "," + std::to_string(start.y()) + ", centre " +
                   std::to_string(centre().x()) + "," + std::to_string(centre().y()) + ", now " +
                   std::to_string(now.x()) + "," + std::to_string(now.y());
        });
}

// The launch's tray check connects to the session bus while the reader and
// motion threads run. Without a bus address libdbus forks the process to
// start a bus, and in the sanitizer build that child can hang on an
// allocator lock held at the fork, and the launch with it: the test wrapper
// gives every test an address.
TEST(PresenterEndToEnd, RunsWithASessionBusAddressSoTheLaunchForksNoBusStarter)
{
    EXPECT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
}

TEST(PresenterEndToEnd, InCursorModeAClickTakesControlAndATurnRightMovesTheXPointerRight)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(clickTakesControlAndATurnMovesThePointer(), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void holdShowsTheMagnifiedCapture()
{
    PresenterScenario scenario = settledPresenter(0x32);
    scenario.button(presenterButtonHotClick).still(1.0).button(presenterButtonHotDown).still(30.0);
    launchAndWatch(
        4,
        std::move(scenario),
        [] {
            const auto& captures = PVExtraWindowManager::sharedInstance().mwcs();
            return captures.has_value() && !captures->isEmpty() && captures->first()->window() != nullptr &&
                   captures->first()->window()->isVisible();
        },
        [] { return std::string("no visible capture window"); });
}

TEST(PresenterEndToEnd, InMagnifierModeAHoldShowsTheCaptureWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(holdShowsTheMagnifiedCapture(), ::testing::ExitedWithCode(0), "");
}

/// Which menu the user has open while the presenter moves.
enum class OpenMenu
{
    Tray,
    PointerStyle,
};

/// The presenter moves on and on and, now and then, holds its pointer
/// button, which shows the pointer overlay and takes it away again; no hot
/// button. The user opens a menu once the presenter is paired: it stays open
/// until the overlay has come and gone twice.
[[noreturn]] void menuStaysOpenWhileThePresenterMoves(OpenMenu which)
{
    PresenterScenario scenario = settledPresenter(0x33);
    for (int i = 0; i < 20; ++i) {
        scenario.turn({0, 0.2, 1}, 0.3, 0.3)
            .button(presenterButtonPointerDown)
            .turn({0, -0.2, -1}, 0.3, 0.3)
            .button(presenterButtonPointerUp);
    }
    // The pointer style's menu deletes itself once closed.
    static QPointer<QMenu> menu;
    static bool opened = false;
    static PVPointStyleItem* tile = nullptr;
    static bool overlayShown = false;
    static int overlaysGone = 0;
    launchAndWatch(
        0, std::move(scenario),
        [which] {
            if (!opened) {
                if (!PVGlobalObjectManager::sharedInstance().pairedState()) {
                    return false;
                }
                if (which == OpenMenu::Tray) {
                    menu = PVAppDelegate::shareInstance().statusMenu();
                    menu->popup(QPoint(700, 300));
                } else {
                    tile = new PVPointStyleItem;
                    tile->setPointerTag(PVPointerTagCustom);
                    tile->rightMouseDown(QPoint(700, 300));
                    menu = tile->contextMenu();
                }
                opened = true;
                return false;
            }
            if (menu == nullptr || !menu->isVisible()) {
                std::fprintf(stderr, "the menu closed after %d overlays\n", overlaysGone);
                std::fflush(nullptr);
                _exit(7);
            }
            const auto& overlays = PVExtraWindowManager::sharedInstance().pwcs();
            const bool shown = overlays.has_value() && !overlays->isEmpty();
            if (overlayShown && !shown) {
                ++overlaysGone;
            }
            overlayShown = shown;
            return overlaysGone >= 2;
        },
        [] { return "the menu stayed open while " + std::to_string(overlaysGone) + " overlays came and went"; });
}

TEST(PresenterEndToEnd, MenusStayOpenWhileThePresenterMovesAndShowsItsPointer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const OpenMenu which : {OpenMenu::Tray, OpenMenu::PointerStyle}) {
        SCOPED_TRACE(which == OpenMenu::Tray ? "tray menu" : "pointer style menu");
        EXPECT_EXIT(menuStaysOpenWhileThePresenterMoves(which), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
