/*
 * Checks the X11 input layer under a Qt scale factor of 2. Points given to the layer become
 * root-window pixels at the screen's pixel ratio, and pixels are read back as points. The cursor
 * manager's y-up runtime points land on the matching root pixels, and its four screen corners stay
 * on the screen. rootPointer opens its own Xlib connection, so each check reads where the server
 * actually put the pointer, after a sync.
 */
#include "platform/PVFramePacer.h"
#include "platform/PVQtScreenProvider.h"
#include "platform/X11InputLayer.h"
#include "runtime/PVCursorManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

// Before main builds the QApplication: Qt reads the factor once, at start.
const bool scaleFactorSet = setenv("QT_SCALE_FACTOR", "2", 1) == 0;

QPoint rootPointer()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        // An unopened display gives (-1, -1), which matches none of the expected pixels.
        return QPoint(-1, -1);
    }
    Window root = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    // Only the root coordinates are used; the child window, the window-relative position and the
    // button mask are discarded.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    XCloseDisplay(display);
    return QPoint(x, y);
}

TEST(X11InputScaled, PointsBecomeRootPixelsAtTheScreensPixelRatio)
{
    ASSERT_TRUE(scaleFactorSet);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 2.0);
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 960, 540)) << "the test display is 1920 x 1080 pixels";

    X11InputLayer layer{PVSessionEnvironment{"x11", false}};
    ASSERT_TRUE(layer.available()) << layer.unavailableReason();
    const struct
    {
        QPointF point;
        QPoint pixel;
    } cases[] = {
        {{100, 100}, {200, 200}}, {{0, 0}, {0, 0}}, {{959.5, 539.5}, {1919, 1079}}, {{10.25, 3}, {21, 6}}};
    for (const auto& c : cases) {
        layer.motion(c.point, false);
        layer.sync();
        EXPECT_EQ(rootPointer(), c.pixel) << c.point.x() << ", " << c.point.y();
        EXPECT_EQ(X11InputLayer::rootPixelOf(c.point), c.pixel);
    }
    layer.motion(QPointF(100, 100), false);
    EXPECT_EQ(layer.pointerPosition(), QPointF(100, 100)) << "read back in points";
    // Pixels are halved without rounding: 201 becomes 100.5 and 99 becomes 49.5.
    EXPECT_EQ(X11InputLayer::pointOfRootPixel(QPoint(201, 99)), QPointF(100.5, 49.5));
}

TEST(X11InputScaled, TheCursorManagersPointsLandOnRootPixels)
{
    X11InputLayer layer{PVSessionEnvironment{"x11", false}};
    ASSERT_TRUE(layer.available()) << layer.unavailableReason();
    PVQtScreenProvider screens;
    // Screens and space come from Qt's screens, the clock stays at zero, and the frame interval is
    // the pacer's.
    PVCursorManager manager{layer, PVCursorEnvironment{[&screens] { return screens.screens(); },
                                                       [&screens] { return screens.space(); },
                                                       [] { return int64_t{0}; },
                                                       PVFramePacer::screenFrameInterval}};
    // Runtime points, y up, on a screen of 960 x 540 points.
    const struct
    {
        QPointF point;
        QPoint pixel;
    } cases[] = {
        {{100, 440}, {200, 200}}, // 100 points below the top
        {{480, 270}, {960, 540}}, // the centre
        {{0, 540}, {0, 0}},       // the four corners: each on the screen's own pixels
        {{960, 540}, {1919, 0}},
        {{0, 0}, {0, 1079}},
        {{960, 0}, {1919, 1079}},
    };
    // The y axis is flipped: y 440 is 540 − 440 = 100 points from the top, or 200 pixels. x 960
    // and y 540 land on the last column 1919 and the last row 1079, not one past them.
    for (const auto& c : cases) {
        manager.uncheckMoveCursorCenter(c.point, false);
        layer.sync();
        EXPECT_EQ(rootPointer(), c.pixel) << c.point.x() << ", " << c.point.y();
    }
    manager.uncheckMoveCursorCenter(QPointF(100, 440), false);
    manager.performClick();
    EXPECT_EQ(manager.cursorPoint(), QPointF(100, 440)) << "the pointer read back in runtime points";
}

} // namespace
