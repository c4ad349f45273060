/*
 * Checks PVPointerWindowController against three fake screens: the square each size level gives,
 * where each screen's window lies in Qt coordinates, and how the square is clipped to the window's
 * shape. It also covers what hiding, a second showing, dismissing and the debug text do. Every
 * test goes through shownAt, which sets a 70 by 70 red image and a size level before showOnScreen
 * and sets the centre after it. Screen frames and centres use y growing upwards and are turned
 * over on the primary screen's height, while imageFrame and shape are local to the window.
 */
#include "overlays/PVPointerWindowController.h"
#include "settings/PVGlobalObjectManager.h"
#include "support/FakeScreenProvider.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Two screens side by side, 1000 × 800 points each; a third above the first.
class PointerWindowController : public ::testing::Test
{
  protected:
    PointerWindowController()
    {
        // The screens are set before the manager is made from the provider; provider is declared
        // before globals, so it is built before the manager and destroyed after it.
        provider.setScreens({left, right, above});
        globals = std::make_unique<PVGlobalObjectManager>(provider);
    }

    // Returns without settle(): the checks here read the controller's and window's own state, not
    // the screen.
    std::unique_ptr<PVPointerWindowController> shownAt(const PVScreen& screen, QPointF center,
                                                       quint64 level = 2)
    {
        auto controller = std::make_unique<PVPointerWindowController>(*globals);
        controller->setControl(1);
        controller->setPointerImage(solidImage({70, 70}, Qt::red));
        controller->setPointerSizeLevel(level);
        controller->showOnScreen(screen);
        controller->setPointerCenter(center);
        return controller;
    }

    const PVScreen left = FakeScreenProvider::screen("DP-1", 1, {0, 0, 1000, 800});
    const PVScreen right = FakeScreenProvider::screen("DP-2", 2, {1000, 0, 1000, 800});
    // y = 800 in the upward frame space puts this screen directly over left.
    const PVScreen above = FakeScreenProvider::screen("DP-3", 3, {0, 800, 1000, 600});
    FakeScreenProvider provider;
    std::unique_ptr<PVGlobalObjectManager> globals;
};

TEST_F(PointerWindowController, SizeLevelsGiveTheirSquareAndAnyOtherLevelNone)
{
    const struct
    {
        quint64 level;
        double side;
    } cases[] = {{0, 35.0}, {1, 52.5}, {2, 70.0}, {3, 0.0}, {99, 0.0}, {~0ull, 0.0}};
    for (const auto& c : cases) {
        auto controller = shownAt(left, {500, 400}, c.level);
        EXPECT_EQ(controller->pointerSize(), QSizeF(c.side, c.side)) << c.level;
        // The frame is centred on the centre: at level 1 it starts at 500 - 26.25 = 473.75.
        EXPECT_EQ(controller->imageFrame(), QRectF(500 - c.side / 2, 400 - c.side / 2, c.side, c.side)) << c.level;
        // A square of side 0 leaves nothing of the window on screen.
        EXPECT_EQ(controller->window()->shape().isEmpty(), c.side == 0.0) << c.level;
    }
}

TEST_F(PointerWindowController, WindowsCoverTheirScreensInQtCoordinates)
{
    // The primary screen is the one at the origin; frames turn over on its
    // height (800) into Qt's top-left coordinates.
    const struct
    {
        PVScreen screen;
        QRect geometry;
    } cases[] = {{left, {0, 0, 1000, 800}}, {right, {1000, 0, 1000, 800}}, {above, {0, -600, 1000, 600}}};
    for (const auto& c : cases) {
        auto controller = shownAt(c.screen, {0, 0});
        EXPECT_EQ(controller->window()->geometry(), c.geometry) << c.screen.name.toStdString();
        EXPECT_TRUE(controller->window()->isVisible());
    }
}

TEST_F(PointerWindowController, CentreOnTheBorderPutsHalfTheSquareInEachScreensWindow)
{
    auto onLeft = shownAt(left, {1000, 400});
    auto onRight = shownAt(right, {1000, 400});
    EXPECT_EQ(onLeft->imageFrame(), QRectF(965, 365, 70, 70));
    // The frame is local to the window: global x 1000 is x 0 on right, so the frame starts at -35.
    EXPECT_EQ(onRight->imageFrame(), QRectF(-35, 365, 70, 70));
    // The shape is the frame clipped to the window, 35 wide on each side of the border.
    EXPECT_EQ(onLeft->window()->shape(), QRegion(965, 365, 35, 70));
    EXPECT_EQ(onRight->window()->shape(), QRegion(0, 365, 35, 70));

    // The screen above holds the border's upper end: a centre at the corner
    // shows a quarter there.
    auto onAbove = shownAt(above, {1000, 800});
    // On above, global y 800 is its bottom edge, local y 600. The square spans 965 to 1035 across
    // and 565 to 635 down, so 965 to 1000 by 565 to 600 remains.
    EXPECT_EQ(onAbove->window()->shape(), QRegion(965, 565, 35, 35));
}

TEST_F(PointerWindowController, CentreOnAnotherScreenLeavesThisWindowEmpty)
{
    auto controller = shownAt(left, {1500, 400});
    EXPECT_EQ(controller->imageFrame(), QRectF(1465, 365, 70, 70));
    // The frame at 1465 lies wholly past left's width of 1000, so nothing of it remains.
    EXPECT_TRUE(controller->window()->shape().isEmpty());
    controller->setPointerCenter({500, 400});
    EXPECT_EQ(controller->window()->shape(), QRegion(465, 365, 70, 70));
}

TEST_F(PointerWindowController, HidingAndShowingRestoresTheImageWithoutANewLayout)
{
    auto controller = shownAt(left, {500, 400});
    const QImage image = controller->pointerImage();
    const PVOverlayImageView* view = controller->window()->imageView();
    const QRect placed = view->geometry();

    // Hiding drops the view's image and the shape but keeps the view where it was placed.
    controller->setShouldHide(true);
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(controller->window()->shape().isEmpty());
    EXPECT_EQ(view->geometry(), placed);

    controller->setShouldHide(false);
    // Showing again puts back the very same image, as the equal cacheKey shows.
    EXPECT_EQ(view->image().cacheKey(), image.cacheKey());
    EXPECT_EQ(view->geometry(), placed);
    // The solid image covers its whole view, so the shape is the view's rectangle.
    EXPECT_EQ(controller->window()->shape(), QRegion(placed));
}

TEST_F(PointerWindowController, HiddenImageStaysHiddenWhileTheCentreMoves)
{
    auto controller = shownAt(left, {500, 400});
    controller->setShouldHide(true);
    controller->setPointerCenter({300, 300});
    EXPECT_TRUE(controller->window()->imageView()->image().isNull());
    EXPECT_TRUE(controller->window()->shape().isEmpty());
}

TEST_F(PointerWindowController, ShowingASecondTimeDoesNothing)
{
    auto controller = shownAt(left, {500, 400});
    controller->showOnScreen(right);
    // The second showOnScreen is ignored: the window stays on left, display ID 1.
    EXPECT_EQ(controller->onScreen()->displayID, 1u);
    EXPECT_EQ(controller->window()->geometry(), QRect(0, 0, 1000, 800));
}

TEST_F(PointerWindowController, NothingIsLaidOutBeforeAScreenOrWithoutAnImage)
{
    PVPointerWindowController controller(*globals);
    controller.setPointerImage(solidImage({70, 70}, Qt::red));
    controller.setPointerSizeLevel(2);
    controller.setPointerCenter({500, 400});
    // Before showOnScreen a centre lays nothing out, though a window already exists.
    EXPECT_TRUE(controller.imageFrame().isNull());
    EXPECT_FALSE(controller.window()->isVisible());

    auto imageless = shownAt(left, {500, 400});
    // An empty image leaves the shape empty.
    imageless->setPointerImage(QImage());
    EXPECT_TRUE(imageless->window()->shape().isEmpty());
}

TEST_F(PointerWindowController, DismissingReleasesTheWindowForGood)
{
    LogCapture log;
    auto controller = shownAt(left, {500, 400});
    controller->dismissOnScreen();
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_FALSE(controller->onScreen().has_value());
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVPointerWindow dealloc"));

    // No window comes back, and changes of the centre or image are harmless.
    controller->showOnScreen(right);
    controller->setPointerCenter({1500, 400});
    controller->setShouldHide(true);
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_FALSE(controller->onScreen().has_value());

    controller.reset();
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVPointerWindowController dealloc"));
}

TEST_F(PointerWindowController, DebugDescriptionEndsWithTheKind)
{
    auto controller = shownAt(left, {500, 400});
    // setControl after showing still changes the value the description ends with.
    controller->setControl(2);
    const QString text = controller->debugDescription();
    EXPECT_TRUE(text.startsWith("<PVPointerWindowController: 0x")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(">, control = 2")) << text.toStdString();
}

} // namespace
