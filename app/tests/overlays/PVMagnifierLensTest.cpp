#include "overlays/PVMagnifierGeometry.h"
#include "overlays/PVMagnifierLens.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A cut with detail in every pixel (so a sample off by a pixel shows) and,
// like a cut reaching past the screen's edge, a transparent band on the left.
QImage detailedCut(QSize size)
{
    QImage cut(size, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 8; x < size.width(); ++x) {
            const unsigned hash = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761U;
            cut.setPixelColor(x, y, QColor((hash >> 8) & 0xff, (hash >> 16) & 0xff, (x * 5 + y * 3) & 0xff));
        }
    }
    return cut;
}

// The magnified view as the raster engine draws it: the cut as a smoothly
// scaled brush filling a smooth circle, the rim's two rings over it.
QImage paintedView(const QImage& cut, double factor)
{
    const QSizeF viewSize = PVMagnifierGeometry::viewSize(cut.size(), factor);
    QImage view(static_cast<int>(viewSize.width()), static_cast<int>(viewSize.height()),
                QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::transparent);
    QPainter painter(&view);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double scale = PVMagnifierGeometry::kEnlargement / factor;
    QBrush enlarged(cut);
    enlarged.setTransform(QTransform::fromScale(scale, scale));
    const QPointF centre(view.width() / 2.0, view.height() / 2.0);
    const double radius = view.width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(enlarged);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(PVMagnifierGeometry::kRimColor, PVMagnifierGeometry::kRimWidthPt));
    painter.drawEllipse(centre, radius - PVMagnifierGeometry::kRimWidthPt / 2.0,
                        radius - PVMagnifierGeometry::kRimWidthPt / 2.0);
    painter.setPen(QPen(PVMagnifierGeometry::kRimLineColor, PVMagnifierGeometry::kRimLineWidthPt));
    const double lineRadius =
        radius - PVMagnifierGeometry::kRimWidthPt - PVMagnifierGeometry::kRimLineWidthPt / 2.0;
    painter.drawEllipse(centre, lineRadius, lineRadius);
    return view;
}

int largestChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The lens gives the view the raster engine draws, pixel for pixel within
// rounding, on screens of several pixel ratios, and again for a second cut.
TEST(MagnifierLens, ViewMatchesTheCutPaintedThroughASmoothCircleWithTheRim)
{
    for (const double factor : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(factor);
        const QSize cutSize = PVMagnifierGeometry::cutRect(QPointF(640, 400), QPointF(), factor).size();
        const PVMagnifierLens lens(cutSize, factor);
        for (const bool mirrored : {false, true}) {
            const QImage cut = mirrored ? detailedCut(cutSize).mirrored(true, false) : detailedCut(cutSize);
            const QImage expected = paintedView(cut, factor);
            const QImage seen = lens.view(cut);
            ASSERT_EQ(seen.size(), expected.size());
            ASSERT_EQ(seen.format(), QImage::Format_ARGB32_Premultiplied);
            int worst = 0;
            QPoint worstAt;
            for (int y = 0; y < seen.height(); ++y) {
                const auto* seenLine = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
                const auto* expectedLine = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
                for (int x = 0; x < seen.width(); ++x) {
                    const int difference = largestChannelDifference(seenLine[x], expectedLine[x]);
                    if (difference > worst) {
                        worst = difference;
                        worstAt = QPoint(x, y);
                    }
                }
            }
            // Only rounding apart: a sample a pixel off differs by far more
            // on this cut.
            EXPECT_LE(worst, 3) << "at " << worstAt.x() << ", " << worstAt.y();
        }
    }
}

TEST(MagnifierLens, ACutOfAnotherSizeGivesNoView)
{
    const PVMagnifierLens lens(QSize(100, 100), 1.0);
    EXPECT_EQ(lens.viewSize(), QSize(200, 200));
    EXPECT_TRUE(lens.view(detailedCut(QSize(150, 150))).isNull());
    EXPECT_TRUE(lens.view(QImage()).isNull());
    EXPECT_FALSE(lens.view(detailedCut(QSize(100, 100))).isNull());
}

} // namespace
