/*
 * Shows the magnifier controller on the real screen over the fixture's pattern window and checks
 * both the view it cuts and what a screen grab shows. Each test goes through shownAt. There,
 * showOnScreen snaps the screen and showImageCenter then cuts a 200 by 200 view from that
 * snapshot, enlarged twice about view pixel (100, 100), inside a circle with a rim. The pattern's
 * red and green give x and y modulo 256, so a view pixel's colour names the screen pixel it came
 * from. The tests then probe edges, off-screen centres, recutting, stale snapshots and a screen
 * that cannot be snapped.
 */
#include "overlays/PVMagnifierGeometry.h"
#include "overlays/PVMagnifierWindowController.h"
#include "screenFixture.h"
#include "support/FakeScreenProvider.h"
#include "support/LogCapture.h"

#include <cstdlib>

namespace {

// Red and green of two colours within `tolerance` (the pattern's blue cells
// blur at their edges when enlarged; red and green run smoothly).
::testing::AssertionResult samePlace(const QColor& seen, const QColor& expected, int tolerance = 3)
{
    // Screen pixel (600, 400) has red 88 and green 144: a seen 90/143 passes at the default
    // tolerance of 3, while 92/144 fails.
    if (std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << describe(seen) << " instead of about " << describe(expected);
}

class MagnifierOverlayOnScreen : public ScreenFixture
{
  protected:
    // showOnScreen takes the snapshot the view is cut from, so it must come before
    // showImageCenter; settle() lets the X server map and draw the window before a test grabs the
    // screen.
    std::unique_ptr<PVMagnifierWindowController> shownAt(QPoint pixel)
    {
        auto controller = std::make_unique<PVMagnifierWindowController>(*globals);
        controller->showOnScreen(screen);
        controller->showImageCenter(globalOf(pixel));
        settle();
        return controller;
    }

    // Reaches the image through the window, so it can be used only while the controller still has
    // one; after dismiss, window() is null.
    static const QImage& viewOf(const PVMagnifierWindowController& controller)
    {
        return controller.window()->imageView()->image();
    }
};

// View pixels (in steps of two) against the screen pixels they enlarge.
const int kOffsets[] = {-30, -17, 0, 9, 30};

TEST_F(MagnifierOverlayOnScreen, ViewShowsTheScreenUnderTheCentreTwiceAsLarge)
{
    LogCapture log;
    auto controller = shownAt({600, 400});
    // A copy in one known format, so the reads below do not depend on the format the view keeps.
    const QImage view = viewOf(*controller).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(view.size(), QSize(200, 200));
    // The snapshot is the whole 1920 by 1080 screen, not just the part around the centre.
    EXPECT_EQ(controller->screenCaptureRef().size(), QSize(1920, 1080));
    for (const int dx : kOffsets) {
        for (const int dy : kOffsets) {
            // Twice about the view's centre: dx = -30 reads view pixel 40 and expects screen pixel
            // 570, and dx = 30 reads 160 and expects 630.
            EXPECT_TRUE(samePlace(view.pixelColor(100 + 2 * dx, 100 + 2 * dy),
                                  PatternWindow::colorAt(QPoint(600 + dx, 400 + dy))))
                << dx << ", " << dy;
        }
    }
    // Outside the circle the view is transparent.
    for (const QPoint corner : {QPoint(2, 2), QPoint(197, 2), QPoint(2, 197), QPoint(197, 197), QPoint(20, 20)}) {
        // Each probe lies beyond radius 100 from (100, 100); even (20, 20) is about 113 away.
        EXPECT_EQ(view.pixelColor(corner).alpha(), 0) << corner.x() << ", " << corner.y();
    }
    // A rim runs round the circle: the dark band at its edge, the light line
    // inside it; the circle's edge is shaded over partly covered pixels.
    for (const QPoint rim : {QPoint(100, 1), QPoint(1, 100), QPoint(198, 100), QPoint(100, 198)}) {
        EXPECT_TRUE(sameColor(view.pixelColor(rim), PVMagnifierGeometry::kRimColor, 8))
            << rim.x() << ", " << rim.y() << ": " << describe(view.pixelColor(rim));
    }
    for (const QPoint line : {QPoint(100, 2), QPoint(2, 100), QPoint(197, 100), QPoint(100, 197)}) {
        EXPECT_TRUE(sameColor(view.pixelColor(line), PVMagnifierGeometry::kRimLineColor, 8))
            << line.x() << ", " << line.y() << ": " << describe(view.pixelColor(line));
    }
    // Alpha strictly between 0 and 255 marks the shaded edge. A circle of radius 100 has some 600
    // edge pixels, so more than 200 shows the edge is blended, not cut hard.
    int shaded = 0;
    for (int x = 0; x < view.width(); ++x) {
        for (int y = 0; y < view.height(); ++y) {
            const int alpha = view.pixelColor(x, y).alpha();
            shaded += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(shaded, 200) << "the circle's edge";

    // What a user sees: the enlarged circle around the centre, the screen
    // itself outside it.
    const QImage shot = grabScreen("magnifier_at_600_400");
    for (const int d : kOffsets) {
        // The view's top-left lies on screen pixel (500, 300). Rows use d / 2 * 2 to keep the
        // screen offset even: for d = -17, d / 2 is -8, so the grab reads row 384 and expects
        // pattern row 392.
        EXPECT_TRUE(samePlace(shot.pixelColor(600 + 2 * d, 400 + d / 2 * 2),
                              PatternWindow::colorAt(QPoint(600 + d, 400 + d / 2))))
            << d;
    }
    // (505, 305) is about 134 and (499, 400) is 101 from the centre, both past the circle, so the
    // screen shows through.
    for (const QPoint pixel : {QPoint(505, 305), QPoint(695, 495), QPoint(499, 400), QPoint(10, 10)}) {
        EXPECT_TRUE(showsPattern(shot, pixel));
    }
    // Screen pixel (600, 301) is view pixel (100, 1), the dark band at the top of the rim.
    EXPECT_TRUE(sameColor(shot.pixelColor(600, 301), PVMagnifierGeometry::kRimColor, 8)) << "the rim on screen";

    // dismiss releases only the window; the controller logs its own dealloc when the unique_ptr is
    // reset, so the two log checks come in this order.
    controller->dismiss();
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVMagnifierWindow dealloc"));
    controller.reset();
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVMagnifierWindowController dealloc"));
}

TEST_F(MagnifierOverlayOnScreen, CentreOnTheEdgeGivesAFullCircleWithTheOuterHalfTransparent)
{
    // With the centre on column 0, view column 100 lies on screen column 0, so view columns below
    // 100 would come from negative x.
    auto controller = shownAt({0, 400});
    const QImage view = viewOf(*controller).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(view.size(), QSize(200, 200));
    // Left of the screen's edge: nothing; right of it: the screen, enlarged,
    // to the circle's rim.
    for (const QPoint outer : {QPoint(20, 100), QPoint(60, 40), QPoint(98, 160)}) {
        EXPECT_EQ(view.pixelColor(outer).alpha(), 0) << outer.x() << ", " << outer.y();
    }
    for (const QPoint inner : {QPoint(104, 100), QPoint(120, 12), QPoint(196, 100), QPoint(150, 180)}) {
        EXPECT_EQ(view.pixelColor(inner).alpha(), 255) << inner.x() << ", " << inner.y();
    }
    // View column 150 is 50 right of the centre, which is screen x 0 + 50 / 2 = 25.
    EXPECT_TRUE(samePlace(view.pixelColor(150, 100), PatternWindow::colorAt(QPoint(25, 400))));

    const QImage shot = grabScreen("magnifier_on_the_left_edge");
    // The view's left edge sits at screen x -100, so view column 150 appears at screen x 50.
    EXPECT_TRUE(samePlace(shot.pixelColor(50, 400), PatternWindow::colorAt(QPoint(25, 400))));
    // (0, 290) is 110 above the centre, outside the circle.
    EXPECT_TRUE(showsPattern(shot, {0, 290}));
}

TEST_F(MagnifierOverlayOnScreen, CentreOffThisScreenHidesTheView)
{
    auto controller = shownAt({600, 400});
    // x = 2500 lies past this screen's 1920 columns.
    controller->showImageCenter(QPointF(2500, 400));
    settle();
    EXPECT_FALSE(controller->window()->imageView()->isVisible());
    EXPECT_TRUE(controller->window()->shape().isEmpty());
    const QImage shot = grabScreen("magnifier_centre_on_another_screen");
    // (550, 400) lay inside the circle before; the old enlarged picture must not stay there.
    EXPECT_TRUE(showsPattern(shot, {600, 400}));
    EXPECT_TRUE(showsPattern(shot, {550, 400}));

    // The screen's far corner still counts as on the screen.
    controller->showImageCenter(globalOf({1920, 0}));
    // Checked without settle(): visibility and shape follow from showImageCenter at once.
    EXPECT_TRUE(controller->window()->imageView()->isVisible());
    EXPECT_FALSE(controller->window()->shape().isEmpty());
}

TEST_F(MagnifierOverlayOnScreen, TheViewIsCutAgainOnlyWhenTheCentreMoved)
{
    auto controller = shownAt({600, 400});
    const PVOverlayImageView* view = controller->window()->imageView();
    // cacheKey changes whenever the image is replaced, so an equal key means the view was not cut
    // again.
    const qint64 first = viewOf(*controller).cacheKey();

    controller->showImageCenter(globalOf({600, 400}));
    EXPECT_EQ(viewOf(*controller).cacheKey(), first) << "the same centre again";

    controller->showImageCenter(globalOf({601, 400}));
    const qint64 moved = viewOf(*controller).cacheKey();
    EXPECT_NE(moved, first) << "moved by a pixel";
    EXPECT_TRUE(samePlace(viewOf(*controller).pixelColor(100, 100), PatternWindow::colorAt(QPoint(601, 400))));

    // Hiding takes effect at the next centre, even the same one.
    controller->setShouldHide(true);
    controller->showImageCenter(globalOf({601, 400}));
    EXPECT_FALSE(view->isVisible());
    controller->setShouldHide(false);
    controller->showImageCenter(globalOf({601, 400}));
    EXPECT_TRUE(view->isVisible());

    // A new snapshot is cut again at the same centre.
    controller->screenCapture(screen.displayID, screen.scaleFactor);
    controller->showImageCenter(globalOf({601, 400}));
    // screenCapture replaces the snapshot, so even an unchanged centre yields a new image.
    EXPECT_NE(viewOf(*controller).cacheKey(), moved);
}

TEST_F(MagnifierOverlayOnScreen, LaterChangesOfTheScreenAppearOnlyWhenShownAgain)
{
    auto first = shownAt({600, 400});
    pattern.setShifted(true);
    settle();
    // The pattern has been shifted since the snapshot was taken; the first controller keeps
    // cutting from its old snapshot, so it still shows the unshifted colours.
    first->showImageCenter(globalOf({700, 450}));
    EXPECT_TRUE(samePlace(viewOf(*first).pixelColor(100, 100), PatternWindow::colorAt(QPoint(700, 450))));
    first->dismiss();
    settle();

    auto second = shownAt({700, 450});
    // A fresh controller snaps the shifted pattern: at (700, 450), red is 255 - 188 = 67 and green
    // is 255 - 194 = 61.
    EXPECT_TRUE(samePlace(viewOf(*second).pixelColor(100, 100), PatternWindow::colorAt(QPoint(700, 450), true)));
    grabScreen("magnifier_shown_again_after_a_change");
}

TEST_F(MagnifierOverlayOnScreen, ScreenThatCannotBeCapturedLeavesTheWindowEmpty)
{
    // A screen the application has no Qt screen for: it has gone, or was
    // never there.
    FakeScreenProvider provider;
    // Same frame as the real screen, but display ID 7 matches no Qt screen, so showOnScreen cannot
    // snap it.
    const PVScreen gone = FakeScreenProvider::screen("gone-1", 7, screen.frame);
    provider.setScreens({gone});
    PVGlobalObjectManager fakeGlobals(provider);
    LogCapture log;
    PVMagnifierWindowController controller(fakeGlobals);
    controller.showOnScreen(gone);
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "Failed to create image from bitmap context"));
    EXPECT_TRUE(controller.screenCaptureRef().isNull());

    controller.showImageCenter(globalOf({600, 400}));
    settle();
    // With no snapshot, showImageCenter logs a debug message containing "empty" and leaves the
    // view without an image and the window without a shape.
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "empty"));
    EXPECT_TRUE(controller.window()->imageView()->image().isNull());
    EXPECT_TRUE(controller.window()->shape().isEmpty());
    const QImage shot = grabScreen("magnifier_without_a_snapshot");
    EXPECT_TRUE(showsPattern(shot, {600, 400}));
}

} // namespace
