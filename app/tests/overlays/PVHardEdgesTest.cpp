#include "overlays/PVHardEdges.h"
#include "overlays/PVMagnifierGlassImage.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

bool clearAt(const QImage& image, int x, int y)
{
    return x < 0 || y < 0 || x >= image.width() || y >= image.height() || image.pixelColor(x, y).alpha() == 0;
}

/// The covered pixels of `image` next to a clear one: its edge on screen.
template <typename Check>
void forEachEdgePixel(const QImage& image, Check check)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!clearAt(image, x, y) &&
                (clearAt(image, x - 1, y) || clearAt(image, x + 1, y) || clearAt(image, x, y - 1) ||
                 clearAt(image, x, y + 1))) {
                check(x, y, image.pixelColor(x, y));
            }
        }
    }
}

int partlyCovered(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            n += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    return n;
}

// Without a compositor: the glass at the pixels of screens of several pixel
// ratios, each pixel covered or clear, with a light rim of one pixel at
// every edge (outside, round the lens, round the glint) over its dark ring.
TEST(HardEdges, TheGlassWithoutACompositorHasALightRimAtEveryEdgeAndNoHalfCoveredPixel)
{
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const QImage smooth = PVMagnifierGlassImage(35.0, scale);
        const QImage glass = PVHardEdgesWithOutline(smooth, PVMagnifierGlassRimColor()).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(glass.size(), smooth.size());
        EXPECT_EQ(glass.devicePixelRatio(), scale);
        EXPECT_EQ(partlyCovered(glass), 0);
        int edge = 0;
        forEachEdgePixel(glass, [&edge](int x, int y, const QColor& color) {
            ++edge;
            EXPECT_GT(color.lightness(), 200) << "a dark edge pixel at " << x << ", " << y;
        });
        EXPECT_GT(edge, glass.width() * 2);
        // The ring stays dark inside its rim, and the lens clear.
        const double unit = glass.width() / 64.0;
        EXPECT_LT(glass.pixelColor(static_cast<int>(6.5 * unit), static_cast<int>(26 * unit)).lightness(), 80);
        EXPECT_EQ(glass.pixelColor(static_cast<int>(28 * unit), static_cast<int>(28 * unit)).alpha(), 0);
    }
}

// A smooth red dot: its edge pixels keep the dot's colour (not darkened by
// their coverage) and are either covered or clear.
TEST(HardEdges, EdgePixelsKeepTheirOwnColourAndAreCoveredOrClear)
{
    QImage dot(40, 40, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 40, 40));
        painter.drawEllipse(QRectF(3.3, 3.3, 33.4, 33.4));
    }
    ASSERT_GT(partlyCovered(dot), 40);
    const QImage hard = PVHardEdges(dot);
    EXPECT_EQ(partlyCovered(hard), 0);
    int edge = 0;
    forEachEdgePixel(hard, [&edge](int x, int y, const QColor& color) {
        ++edge;
        EXPECT_GE(color.red(), 222) << x << ", " << y;
        EXPECT_LE(color.green(), 48) << x << ", " << y;
    });
    EXPECT_GT(edge, 60);
    // Half covered or more stays, less goes: about the dot's own area.
    int covered = 0;
    for (int y = 0; y < hard.height(); ++y) {
        for (int x = 0; x < hard.width(); ++x) {
            covered += hard.pixelColor(x, y).alpha() == 255 ? 1 : 0;
        }
    }
    EXPECT_NEAR(covered, 3.14159 * 16.7 * 16.7, 30);
}

TEST(HardEdges, ImagesAreTakenToThePixelsTheyAreDrawnWithScaledDownOnly)
{
    const struct
    {
        QSize image;
        double imageScale;
        double sidePt;
        double screenScale;
        QSize pixels;
    } cases[] = {
        {{100, 100}, 1.0, 35.0, 1.0, {35, 35}},
        {{100, 100}, 1.0, 35.0, 2.0, {70, 70}},
        {{100, 100}, 1.0, 52.5, 1.5, {79, 79}},
        {{100, 50}, 1.0, 35.0, 1.0, {35, 18}},
        {{20, 20}, 1.0, 35.0, 1.0, {20, 20}}, // never scaled up
        {{20, 20}, 1.0, 35.0, 2.0, {40, 40}}, // a point is two pixels there
        {{70, 70}, 2.0, 35.0, 2.0, {70, 70}}, // already at the screen's pixels
    };
    for (const auto& c : cases) {
        QImage image(c.image, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        image.setDevicePixelRatio(c.imageScale);
        const QImage drawn = PVAtDrawnPixels(image, c.sidePt, c.screenScale);
        EXPECT_EQ(drawn.size(), c.pixels) << c.image.width() << "x" << c.image.height() << " at " << c.screenScale;
        EXPECT_EQ(drawn.devicePixelRatio(), c.screenScale);
    }
    EXPECT_TRUE(PVAtDrawnPixels(QImage(), 35.0, 1.0).isNull());
    EXPECT_TRUE(PVHardEdges(QImage()).isNull());
}

} // namespace
