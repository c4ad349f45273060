/*
 * Checks which screen PVScreenSelection picks as the presenter's primary and which it lists as
 * extended, building a FakeScreenProvider for each case. The table expects a built-in panel to
 * win, the first of two if there are two. Failing that, it expects the screen at the desktop
 * origin, and otherwise the provider's main screen with a warning. The remaining screens are
 * expected as extended, in the provider's order. An empty provider gives no answer and no log, and
 * removing a screen signals exactly one change.
 */
#include "runtime/PVScreenSelection.h"
#include "support/FakeScreenProvider.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using S = PVScreenSelection;

// Reduces screens to their display IDs, so a QList comparison checks both which screens are
// present and their order.
QList<quint32> numbersOf(const QList<PVScreen>& screens)
{
    QList<quint32> numbers;
    for (const PVScreen& screen : screens) {
        numbers.append(screen.displayID);
    }
    return numbers;
}

TEST(ScreenSelection, PrimaryAndExtendedScreens)
{
    struct Case
    {
        const char* name;
        QList<PVScreen> screens;
        // Index in screens of the provider's main screen; for example, 1 in the three-display case
        // marks DP-1, which sits at the origin.
        int mainIndex;
        std::optional<quint32> primary;
        QList<quint32> extended;
    };
    const auto screen = &FakeScreenProvider::screen;
    const Case cases[] = {
        {"laptop panel beside the external display that is main",
         {screen("HDMI-1", 1, {0, 0, 1920, 1080}), screen("eDP-1", 2, {1920, 0, 1440, 900})},
         0,
         2,
         {1}},
        {"two external displays",
         {screen("DP-1", 1, {1920, 0, 2560, 1440}), screen("DP-2", 2, {0, 0, 1920, 1080})},
         0,
         2,
         {1}},
        {"three displays keep the provider's order",
         {screen("DP-3", 3, {-1280, 0, 1280, 1024}), screen("DP-1", 1, {0, 0, 1920, 1080}),
          screen("HDMI-1", 2, {1920, 100, 1920, 1080})},
         1,
         1,
         {3, 2}},
        {"two built-in panels: the first",
         {screen("DSI-1", 4, {0, 0, 800, 1280}), screen("eDP-1", 5, {800, 0, 1920, 1080})},
         0,
         4,
         {5}},
        {"single screen", {screen("HDMI-1", 1, {0, 0, 1920, 1080})}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScreenProvider provider;
        provider.setScreens(c.screens, c.mainIndex);
        const std::optional<PVScreen> primary = S::primaryScreen(provider);
        ASSERT_TRUE(primary.has_value());
        EXPECT_EQ(primary->displayID, *c.primary);
        const std::optional<QList<PVScreen>> extended = S::extendedScreens(provider);
        ASSERT_TRUE(extended.has_value());
        EXPECT_EQ(numbersOf(*extended), c.extended);
    }
}

// Neither screen is a panel or sits at the origin (DP-1 starts at x 100), so main index 1 makes
// DP-2 (ID 2) primary and leaves DP-1 as the only extended screen.
TEST(ScreenSelection, NoReasonableScreenFallsBackToTheMainOneWithAnAlert)
{
    FakeScreenProvider provider;
    provider.setScreens({FakeScreenProvider::screen("DP-1", 1, {100, 0, 1920, 1080}),
                         FakeScreenProvider::screen("DP-2", 2, {2020, 0, 1920, 1080})},
                        1);
    LogCapture log;
    EXPECT_EQ(S::primaryScreen(provider)->displayID, 2u);
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "No reasonable screen!"));
    EXPECT_EQ(numbersOf(*S::extendedScreens(provider)), QList<quint32>{1});
}

TEST(ScreenSelection, NoScreensAnswerNothing)
{
    FakeScreenProvider provider;
    LogCapture log;
    EXPECT_EQ(S::primaryScreen(provider), std::nullopt);
    EXPECT_EQ(S::extendedScreens(provider), std::nullopt);
    EXPECT_TRUE(log.entries().empty());
}

// Once ID 2 is removed only eDP-1 remains, so the extended list is empty.
TEST(ScreenSelection, RemovingAScreenEmitsOneChange)
{
    FakeScreenProvider provider;
    provider.setScreens({FakeScreenProvider::screen("eDP-1", 1, {0, 0, 1440, 900}),
                         FakeScreenProvider::screen("HDMI-1", 2, {1440, 0, 1920, 1080})});
    QSignalSpy spy(&provider, &PVScreenProvider::changed);
    provider.removeScreen(2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(S::extendedScreens(provider)->isEmpty());
}

} // namespace
