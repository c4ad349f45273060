#include "overlays/PVPointerWindow.h"
#include "settings/PVPointerStyle.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The reference: every pixel of the image as drawn whose alpha is not zero,
// one by one.
QRegion pixelByPixel(const QImage& image, const QRect& drawnAt)
{
    const QImage drawn = image.scaled(drawnAt.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(drawn.pixel(x, y)) != 0) {
                region += QRect(drawnAt.x() + x, drawnAt.y() + y, 1, 1);
            }
        }
    }
    return region;
}

// Rows of one run, of two runs, of none, several alike in a row, partial
// alpha at the edges: a disc with a hole and a bar beside it.
QImage discWithHoleAndBar()
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30, 180));
    painter.drawEllipse(QRectF(2, 2, 34, 34));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QRectF(12, 12, 14, 14));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRect(44, 5, 10, 30), Qt::blue);
    return image;
}

QImage opaque()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

TEST(OverlayWindow, ShapeIsThePixelsTheImageCoversAtAnySize)
{
    const struct
    {
        const char* name;
        QImage image;
        QRect view;
    } cases[] = {
        {"own_size", discWithHoleAndBar(), {100, 50, 60, 40}},
        {"scaled_down", discWithHoleAndBar(), {300, 200, 30, 20}},
        {"ring_style", PVPointerStyle::resourceImage("pointer_blue_ring"), {10, 10, 53, 53}},
        {"opaque", opaque(), {0, 0, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.image.isNull());
        PVPointerWindow window;
        window.setGeometry(QRect(0, 0, 800, 600));
        window.imageView()->setGeometry(c.view);
        window.imageView()->setImage(c.image);
        window.shapeToImage();
        const QRect drawnAt = window.imageView()->imageRect().toAlignedRect().translated(c.view.topLeft());
        // The same pixels, whatever rectangles either is made of.
        const QRegion expected = pixelByPixel(c.image, drawnAt);
        EXPECT_TRUE((window.shape() ^ expected).isEmpty())
            << "differs in " << (window.shape() ^ expected).rectCount() << " rectangles";
        EXPECT_FALSE(window.shape().isEmpty());
    }
}

} // namespace
