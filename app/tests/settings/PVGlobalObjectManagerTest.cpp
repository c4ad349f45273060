/*
 * Tests PVGlobalObjectManager against a FakeScreenProvider, whose changes show in the manager's
 * screen lists at once. When eDP-1 is present it is the primary screen even if it comes second;
 * the other screens are the extended ones. PVFlipPointOnPrimaryScreen mirrors y about the main
 * screen's bottom edge, and screenSpace().fromDesktop undoes that flip. Presenter state is kept as
 * a copied struct.
 */
#include "settings/PVGlobalObjectManager.h"
#include "support/FakeScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Collects display IDs in the order the manager lists the screens, so whole lists can be compared.
QList<quint32> numbersOf(const QList<PVScreen>& screens)
{
    QList<quint32> numbers;
    for (const PVScreen& screen : screens) {
        numbers.append(screen.displayID);
    }
    return numbers;
}

TEST(GlobalObjectManager, StartsWithoutReceiverOrPresenterAndWithoutAVersion)
{
    FakeScreenProvider provider;
    PVGlobalObjectManager manager(provider);
    EXPECT_FALSE(manager.dongleInsert());
    EXPECT_FALSE(manager.pairedState());
    // The version is empty but not null.
    EXPECT_EQ(manager.pptVersion(), QString(""));
    EXPECT_FALSE(manager.pptVersion().isNull());
    EXPECT_EQ(manager.primaryScreen(), std::nullopt);
    EXPECT_TRUE(manager.allScreens().isEmpty());
    EXPECT_TRUE(manager.extendedScreens().isEmpty());
}

TEST(GlobalObjectManager, ScreensAreFreshAfterEveryChangeOfTheProvider)
{
    FakeScreenProvider provider;
    provider.setScreens({FakeScreenProvider::screen("HDMI-1", 1, {0, 0, 1920, 1080})});
    PVGlobalObjectManager manager(provider);
    EXPECT_EQ(manager.primaryScreen()->displayID, 1u);
    EXPECT_TRUE(manager.extendedScreens().isEmpty());

    provider.addScreen(FakeScreenProvider::screen("eDP-1", 2, {1920, 0, 1440, 900}));
    EXPECT_EQ(numbersOf(manager.allScreens()), (QList<quint32>{1, 2}));
    // Adding eDP-1 makes it primary although it comes second, and HDMI-1 moves to the extended
    // screens.
    EXPECT_EQ(manager.primaryScreen()->displayID, 2u);
    EXPECT_EQ(numbersOf(manager.extendedScreens()), QList<quint32>{1});

    provider.removeScreen(2);
    EXPECT_EQ(numbersOf(manager.allScreens()), QList<quint32>{1});
    EXPECT_EQ(manager.primaryScreen()->displayID, 1u);
    EXPECT_TRUE(manager.extendedScreens().isEmpty());

    provider.removeScreen(1);
    // With no screens left there is no primary screen.
    EXPECT_EQ(manager.primaryScreen(), std::nullopt);
    EXPECT_TRUE(manager.allScreens().isEmpty());
}

TEST(GlobalObjectManager, FlipMirrorsAboutTheMainScreensBottom)
{
    FakeScreenProvider provider;
    PVGlobalObjectManager manager(provider);
    // With no screens the point comes back unchanged.
    EXPECT_EQ(PVFlipPointOnPrimaryScreen(10, 0, manager), QPointF(10, 0));
    provider.setScreens({FakeScreenProvider::screen("DP-1", 1, {0, 0, 1920, 1080}),
                         FakeScreenProvider::screen("DP-2", 2, {1920, 0, 2560, 1440})});
    // The flip is y' = H − y, with H the first screen's height of 1080. So 0 becomes 1080, and
    // 1440 on the taller second screen becomes 1080 − 1440 = −360.
    EXPECT_EQ(PVFlipPointOnPrimaryScreen(10, 0, manager), QPointF(10, 1080));
    EXPECT_EQ(PVFlipPointOnPrimaryScreen(2000, 1440, manager), QPointF(2000, -360));
    // The laptop's panel is the presenter's primary screen, yet its frame is
    // measured from the main screen: the centre of the panel stays its centre.
    provider.setScreens({FakeScreenProvider::screen("DP-1", 1, {0, 0, 2560, 1440}),
                         FakeScreenProvider::screen("eDP-1", 2, {2560, 360, 1920, 1080})});
    ASSERT_EQ(manager.primaryScreen()->displayID, 2u);
    // Here H is the main screen's 1440 even though eDP-1 is primary: 1440 − 900 = 540.
    EXPECT_EQ(PVFlipPointOnPrimaryScreen(3520, 900, manager), QPointF(3520, 540));
    EXPECT_EQ(manager.screenSpace().fromDesktop(QPointF(3520, 540)), QPointF(3520, 900));
    // The application's own manager reads the display's one screen.
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    // The overload without a manager uses the running application's screens.
    EXPECT_EQ(PVFlipPointOnPrimaryScreen(10, 0), QPointF(10, height));
}

TEST(GlobalObjectManager, PresenterInfoIsKeptAsAWholeCopy)
{
    FakeScreenProvider provider;
    PVGlobalObjectManager manager(provider);
    PVPresenterInfo info;
    info.dongleInsert = 1;
    info.pairState = -1;
    info.dx = 1.5;
    info.battery = 90;
    // Copying six characters takes "1.0.7" with its terminating null, so the array must hold at
    // least six.
    std::copy_n("1.0.7", 6, info.firmwarever);
    manager.setPresenterInfo(info);
    // Changing the local struct after the set must not reach the kept copy.
    info.dx = 0;
    const PVPresenterInfo kept = manager.presenterInfo();
    EXPECT_EQ(kept.dx, 1.5);
    EXPECT_EQ(kept.pairState, -1);
    EXPECT_EQ(kept.battery, 90u);
    EXPECT_STREQ(kept.firmwarever, "1.0.7");
}

} // namespace
