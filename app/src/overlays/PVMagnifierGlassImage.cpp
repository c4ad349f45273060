/*
 * Draws the magnifier glass with QPainter into a transparent premultiplied image. Shapes are laid
 * out in a 64-unit design square that is scaled to the image's pixel side, so they keep their
 * proportions at any size. The light rim colour is the glint's colour.
 */
#include "overlays/PVMagnifierGlassImage.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

// The glass in a 64-unit square: the lens's centre and the middle of its
// ring, the ring's and the handle's widths, the handle's ends and the glint.
constexpr double kDesignSide = 64.0;
constexpr QPointF kLensCentre(26.0, 26.0);
constexpr double kRingRadius = 19.5;
constexpr double kRingWidth = 5.0;
constexpr double kHandleWidth = 7.0;
constexpr QPointF kHandleFrom(42.0, 42.0);
constexpr QPointF kHandleTo(57.0, 57.0);
constexpr QPointF kGlintCentre(19.0, 18.0);
constexpr double kGlintRadius = 3.0;

const QColor kRingColor(56, 56, 69);
const QColor kHandleColor(51, 51, 61);
const QColor kGlintColor(245, 248, 255);

} // namespace

QColor PVMagnifierGlassRimColor()
{
    return kGlintColor;
}

QImage PVMagnifierGlassImage(double sidePt, double scale)
{
    const double factor = scale > 0.0 ? scale : 1.0;
    // Example: 32 points at scale 2 gives 64 pixels, and the painter's scale is 1.
    const int pixels = std::max(1, static_cast<int>(std::lround(sidePt * factor)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / kDesignSide, pixels / kDesignSide);

    // The handle is drawn first, so the ring drawn after it covers the spot where the two meet,
    // and the glint comes last, on top.
    painter.setPen(QPen(kHandleColor, kHandleWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(kHandleFrom, kHandleTo);
    painter.setPen(QPen(kRingColor, kRingWidth));
    // No brush: the lens inside the ring stays fully transparent.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(kLensCentre, kRingRadius, kRingRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGlintColor);
    painter.drawEllipse(kGlintCentre, kGlintRadius, kGlintRadius);
    painter.end();

    // The ratio makes the image draw at `sidePt` points.
    image.setDevicePixelRatio(factor);
    return image;
}
