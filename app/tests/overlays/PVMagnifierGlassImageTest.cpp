#include "overlays/PVMagnifierGlassImage.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The glass at the pixels of screens of several pixel ratios: as many pixels
// as the screen has for its side, a clear lens, a dark opaque ring and
// smoothly shaded edges.
TEST(MagnifierGlassImage, IsDrawnAtTheScreensPixelsWithAClearLensAndSmoothEdges)
{
    constexpr double kSidePt = 35.0;
    int previousEdges = 0;
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const QImage glass = PVMagnifierGlassImage(kSidePt, scale).convertToFormat(QImage::Format_ARGB32);
        const int side = static_cast<int>(std::lround(kSidePt * scale));
        ASSERT_EQ(glass.size(), QSize(side, side));
        EXPECT_EQ(glass.devicePixelRatio(), scale);
        // Whole pixels: within one pixel of the side in points.
        EXPECT_NEAR(glass.deviceIndependentSize().width(), kSidePt, 1.0 / scale);

        // Where the lens is (the upper left part of the square), the screen
        // shows through; its ring, left of the lens, is dark and opaque.
        const double unit = side / 64.0;
        const QPoint lens(static_cast<int>(28 * unit), static_cast<int>(28 * unit));
        EXPECT_EQ(glass.pixelColor(lens).alpha(), 0);
        const QColor ring = glass.pixelColor(static_cast<int>(6.5 * unit), static_cast<int>(26 * unit));
        EXPECT_EQ(ring.alpha(), 255);
        EXPECT_LT(ring.lightness(), 80);
        // The corners outside the glass are clear too.
        EXPECT_EQ(glass.pixelColor(side - 1, 0).alpha(), 0);
        EXPECT_EQ(glass.pixelColor(0, side - 1).alpha(), 0);

        // Smooth: the ring and the handle fade out over partly covered
        // pixels, more of them the more pixels the screen has.
        int edges = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int alpha = glass.pixelColor(x, y).alpha();
                edges += alpha > 0 && alpha < 255 ? 1 : 0;
            }
        }
        EXPECT_GT(edges, side * 2);
        EXPECT_GT(edges, previousEdges);
        previousEdges = edges;
    }
}

} // namespace
