#include "platform/X11SharedScreenGrab.h"
#include "screenFixture.h"

#include <QScreen>

namespace {

using SharedScreenGrab = ScreenFixture;

// The pixels read through shared memory are those of a grab through the
// connection, every one of them, and they are the screen's (the pattern).
TEST_F(SharedScreenGrab, ReadsEveryPixelAsTheConnectionsGrab)
{
    QScreen& qtScreen = *QGuiApplication::primaryScreen();
    const QImage shared = X11GrabScreenShared(qtScreen);
    ASSERT_FALSE(shared.isNull()) << "the test display shares memory with local clients";
    EXPECT_EQ(shared.format(), QImage::Format_RGB32);
    ASSERT_EQ(shared.size(), geometry.size());

    const QImage through = qtScreen.grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(through.size(), shared.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < shared.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shared.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(through.constScanLine(y));
        for (int x = 0; x < shared.width(); ++x) {
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF) && differing++ == 0) {
                first = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << first.x() << ", " << first.y() << ")";
    for (const QPoint pixel : {QPoint(0, 0), QPoint(333, 71), QPoint(geometry.width() - 1, geometry.height() - 1)}) {
        EXPECT_TRUE(showsPattern(shared, pixel));
    }
}

// A snapshot keeps the pixels of its moment after the screen changed and
// was grabbed again: each grab has memory of its own.
TEST_F(SharedScreenGrab, EachGrabKeepsItsOwnPixels)
{
    QScreen& qtScreen = *QGuiApplication::primaryScreen();
    const QImage first = X11GrabScreenShared(qtScreen);
    ASSERT_FALSE(first.isNull());
    pattern.setShifted(true);
    settle();
    const QImage second = X11GrabScreenShared(qtScreen);
    ASSERT_FALSE(second.isNull());
    const QPoint pixel(100, 50);
    EXPECT_TRUE(showsPattern(first, pixel));
    EXPECT_TRUE(showsPattern(second, pixel, true));
}

} // namespace
