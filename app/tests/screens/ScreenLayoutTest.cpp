// The presenter's pointer on monitor layouts of several screens, through the
// application's real road: Qt's screens (played by the offscreen platform),
// the screen provider, the global object manager, the cursor manager and the
// X input layer's conversion to root pixels. The program runs one layout,
// named by its argument --screens=<name>; the layouts are written in root
// pixels, as X arranges the monitors.

#include "platform/PVQtScreenProvider.h"
#include "platform/X11InputLayer.h"
#include "runtime/PVCursorManager.h"
#include "runtime/PVScreenSelection.h"
#include "settings/PVGlobalObjectManager.h"
#include "support/RecordingInputLayer.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryFile>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// One X monitor: its output name, its rectangle in root-window pixels and its integer scale.
struct Monitor
{
    const char* name;
    QRect pixels; ///< on the root window
    int scale;    ///< device pixels per point
};

// A named monitor arrangement, together with the Qt and presenter screens each test expects to be
// chosen from it.
struct Layout
{
    const char* name;
    std::vector<Monitor> monitors;
    /// Qt's primary screen: the offscreen platform makes the screen whose
    /// name sorts first the primary one.
    const char* main;
    /// The presenter's primary screen: a laptop's panel, else the main one.
    const char* presenterPrimary;
};

// Each layout is picked by name through --screens=. The two scaled layouts differ only in which
// side carries scale 2, and NegativeDesktopOrigin puts HDMI-1 to the left of and above the root
// origin.
const Layout kLayouts[] = {
    {"RightMonitorIsMain",
     {{"HDMI-1", {0, 0, 1920, 1080}, 1}, {"DP-1", {1920, 0, 1920, 1080}, 1}},
     "DP-1",
     "DP-1"},
    {"ExternalMainWithLaptopRight",
     {{"DP-1", {0, 0, 2560, 1440}, 1}, {"eDP-1", {2560, 0, 1920, 1080}, 1}},
     "DP-1",
     "eDP-1"},
    {"LaptopMainAtOrigin",
     {{"DSI-1", {0, 0, 1920, 1080}, 1}, {"HDMI-1", {1920, 0, 2560, 1440}, 1}},
     "DSI-1",
     "DSI-1"},
    {"StackedMainOnTop",
     {{"DP-1", {0, 0, 1920, 1080}, 1}, {"HDMI-1", {0, 1080, 1920, 1080}, 1}},
     "DP-1",
     "DP-1"},
    {"StackedMainBelow",
     {{"DP-1", {320, 1200, 1280, 1024}, 1}, {"HDMI-1", {0, 0, 1920, 1200}, 1}},
     "DP-1",
     "DP-1"},
    {"NegativeDesktopOrigin",
     {{"DP-1", {0, 0, 1920, 1080}, 1}, {"HDMI-1", {-1280, -200, 1280, 1024}, 1}},
     "DP-1",
     "DP-1"},
    {"ScaledMainWithPlainRight",
     {{"DP-1", {0, 0, 3840, 2160}, 2}, {"HDMI-1", {3840, 0, 1920, 1080}, 1}},
     "DP-1",
     "DP-1"},
    {"PlainMainWithScaledLeft",
     {{"HDMI-1", {0, 0, 3840, 2160}, 2}, {"DP-1", {3840, 0, 1920, 1080}, 1}},
     "DP-1",
     "DP-1"},
};

// Set by main from --screens= before any test runs. It stays null for a missing or unknown name,
// which SetUp reports.
const Layout* chosenLayout = nullptr;

/// The offscreen platform's configuration of a layout: the geometry in
/// pixels, the scale as a logical DPI over the base one (what Qt reads from
/// an X display too).
QByteArray configurationOf(const Layout& layout)
{
    // For DP-1 in ScaledMainWithPlainRight this writes x 0, y 0, width 3840, height 2160 and
    // logicalDpi 192 over base 96. The first test expects that to come back as a device pixel
    // ratio of 2.
    QJsonArray screens;
    for (const Monitor& monitor : layout.monitors) {
        screens.append(QJsonObject{{"name", monitor.name},
                                   {"x", monitor.pixels.x()},
                                   {"y", monitor.pixels.y()},
                                   {"width", monitor.pixels.width()},
                                   {"height", monitor.pixels.height()},
                                   {"logicalDpi", 96 * monitor.scale},
                                   {"logicalBaseDpi", 96}});
    }
    return QJsonDocument(QJsonObject{{"screens", screens}}).toJson();
}

// Returns null when Qt has no screen of that name, which the callers assert against.
QScreen* qtScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    return nullptr;
}

class ScreenLayout : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_NE(chosenLayout, nullptr) << "start the program with --screens=<layout>"; }

    // Same lookup as qtScreenNamed, but among the runtime's screens held by globals.
    const PVScreen* screenNamed(const char* name) const
    {
        for (const PVScreen& screen : globals.allScreens()) {
            if (screen.name == QLatin1String(name)) {
                return &screen;
            }
        }
        return nullptr;
    }

    /// Where the last move put the pointer, in root pixels.
    QPoint lastRootPixel()
    {
        // Returns (-1, -1) when nothing was moved since the last call. Clearing the record means
        // each check sees only the moves made after the previous one.
        if (input.calls.empty()) {
            return QPoint(-1, -1);
        }
        const QPoint pixel = X11InputLayer::rootPixelOf(input.calls.back().point);
        input.calls.clear();
        return pixel;
    }

    PVQtScreenProvider provider;
    PVGlobalObjectManager globals{provider};
    RecordingInputLayer input;
    int64_t nowUs = 0;
    // Members initialise in declaration order, so globals and input exist before cursor. The
    // lambda runs once: it takes the environment globals would give and swaps its clock for a
    // reader of nowUs, so tests advance time by hand.
    PVCursorManager cursor{input, [this] {
                               PVCursorEnvironment environment = PVCursorManager::environmentOf(globals);
                               environment.nowMicroseconds = [this] { return nowUs; };
                               return environment;
                           }()};
};

TEST_F(ScreenLayout, EveryMonitorIsAScreenWhoseFrameGoesBackToItsArea)
{
    ASSERT_EQ(QGuiApplication::screens().size(), static_cast<qsizetype>(chosenLayout->monitors.size()));
    ASSERT_EQ(QGuiApplication::primaryScreen()->name(), QLatin1String(chosenLayout->main));
    for (const Monitor& monitor : chosenLayout->monitors) {
        SCOPED_TRACE(monitor.name);
        const QScreen* qtScreen = qtScreenNamed(monitor.name);
        const PVScreen* screen = screenNamed(monitor.name);
        ASSERT_NE(qtScreen, nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(qtScreen->devicePixelRatio(), monitor.scale);
        EXPECT_EQ(screen->scaleFactor, monitor.scale);
        EXPECT_EQ(screen->frame.size(), QSizeF(monitor.pixels.size()) / monitor.scale);
        // desktopAreaOf maps the runtime frame back to Qt's desktop geometry. For a scale 2
        // monitor the frame is half the pixel size, 1920 by 1080 for 3840 by 2160.
        EXPECT_EQ(globals.screenSpace().desktopAreaOf(screen->frame), QRectF(qtScreen->geometry()));
    }
    const PVScreen* main = screenNamed(chosenLayout->main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->frame.topLeft(), QPointF(0, 0)) << "the runtime's origin: the main screen's bottom left";
}

TEST_F(ScreenLayout, ThePresentersPrimaryScreenAndTheOthers)
{
    const std::optional<PVScreen> primary = globals.primaryScreen();
    ASSERT_TRUE(primary.has_value());
    EXPECT_EQ(primary->name, QLatin1String(chosenLayout->presenterPrimary));
    // Expects one primary, with every other monitor listed as extended and none of them equal to
    // the primary.
    ASSERT_EQ(globals.extendedScreens().size(), static_cast<qsizetype>(chosenLayout->monitors.size() - 1));
    for (const PVScreen& extended : globals.extendedScreens()) {
        EXPECT_NE(extended.name, primary->name);
    }
}

TEST_F(ScreenLayout, RecentringLandsInTheMiddleOfEachMonitorAndEveryCornerIsReached)
{
    cursor.startControlCursor();
    // Far moves from the middle, on the desktop: left or right, up or down.
    constexpr double kFar = 1e6;
    const struct
    {
        double right;
        double down;
    } corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const Monitor& monitor : chosenLayout->monitors) {
        SCOPED_TRACE(monitor.name);
        const PVScreen* screen = screenNamed(monitor.name);
        ASSERT_NE(screen, nullptr);
        const QRect& pixels = monitor.pixels;
        cursor.recenterAtScreen(screen->frame);
        // The integer middle of the monitor's pixels; for example, StackedMainBelow's DP-1 gives
        // (320 + 640, 1200 + 512) = (960, 1712).
        EXPECT_EQ(lastRootPixel(), QPoint(pixels.x() + pixels.width() / 2, pixels.y() + pixels.height() / 2))
            << "the middle";

        for (const auto& corner : corners) {
            cursor.recenterAtScreen(screen->frame);
            // The runtime's y grows upwards.
            cursor.moveCursorDiffer(QPointF(corner.right * kFar, -corner.down * kFar), false);
            // A move of a million points overshoots every layout, so the expected pixel is the
            // monitor's own edge. QRect's right and bottom are the last pixels inside, so
            // NegativeDesktopOrigin's HDMI-1 gives (-1, 823) towards right and down.
            const QPoint expected(corner.right < 0 ? pixels.left() : pixels.right(),
                                  corner.down < 0 ? pixels.top() : pixels.bottom());
            EXPECT_EQ(lastRootPixel(), expected) << "towards " << corner.right << ", " << corner.down;
        }
    }
}

TEST_F(ScreenLayout, TheManagerReadsThePointerBackWhereItPutIt)
{
    for (const Monitor& monitor : chosenLayout->monitors) {
        SCOPED_TRACE(monitor.name);
        const PVScreen* screen = screenNamed(monitor.name);
        ASSERT_NE(screen, nullptr);
        // frame.topLeft() is the monitor's bottom-left corner, since the runtime's y grows
        // upwards, so the point lies 100 right of and 50 up from it.
        const QPointF point = screen->frame.topLeft() + QPointF(100, 50);
        cursor.uncheckMoveCursorCenter(point, false);
        const QPoint pixel = lastRootPixel();
        // The offset is scaled into pixels and counted up from the bottom row;
        // ScaledMainWithPlainRight's DP-1 gives (0 + 200, 2159 + 1 - 100) = (200, 2060).
        EXPECT_EQ(pixel, QPoint(monitor.pixels.left() + 100 * monitor.scale,
                                monitor.pixels.bottom() + 1 - 50 * monitor.scale));
        // Reports the pointer where the move put it, then advances the fake clock one second
        // before the click. The manager is expected to read back exactly point and to click at the
        // same pixel.
        input.pointer = X11InputLayer::pointOfRootPixel(pixel);
        nowUs += 1'000'000;
        cursor.performClick();
        EXPECT_EQ(cursor.cursorPoint(), point);
        ASSERT_FALSE(input.calls.empty());
        EXPECT_EQ(X11InputLayer::rootPixelOf(input.calls.front().point), pixel) << "the click lands there too";
        input.calls.clear();
    }
}

} // namespace

// Removes --screens= from the arguments before Google Test parses them. It then points the
// offscreen platform at a configuration of the chosen layout before the application starts.
int main(int argc, char** argv)
{
    bool listing = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        constexpr const char* kOption = "--screens=";
        if (std::strncmp(argv[i], kOption, std::strlen(kOption)) == 0) {
            const char* name = argv[i] + std::strlen(kOption);
            for (const Layout& layout : kLayouts) {
                // Keeps the earlier pick unless this layout's name matches, so an unknown name
                // leaves chosenLayout null.
                chosenLayout = std::strcmp(layout.name, name) == 0 ? &layout : chosenLayout;
            }
            continue;
        }
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
        arguments.push_back(argv[i]);
    }
    // InitGoogleTest lowers count as it removes its own flags, and QGuiApplication then receives
    // the same shortened count and array.
    int count = static_cast<int>(arguments.size());
    // Like argv, the list ends in a null entry, which the parsers move too.
    arguments.push_back(nullptr);
    ::testing::InitGoogleTest(&count, arguments.data());
    // With --gtest_list_tests Google Test only lists the tests, so the run skips both the platform
    // configuration and the QGuiApplication.
    if (listing) {
        return RUN_ALL_TESTS();
    }
    // Declared before the application, so the file still exists when the application starts. A
    // failed open, write or flush exits with 2 before any test runs.
    QTemporaryFile configuration;
    if (chosenLayout != nullptr) {
        if (!configuration.open() || configuration.write(configurationOf(*chosenLayout)) < 0 ||
            !configuration.flush()) {
            return 2;
        }
        // Set before QGuiApplication is built, because the platform is chosen when the application
        // starts. With no layout chosen, the default platform is used.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configuration.fileName().toLocal8Bit());
    }
    QGuiApplication application(count, arguments.data());
    return RUN_ALL_TESTS();
}
