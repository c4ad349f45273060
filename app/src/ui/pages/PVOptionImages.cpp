/*
 * Draws a 30-point option mark: a white disc inside a ring whose colour follows the state, with a
 * solid blue dot added for Selected.
 */
#include "ui/pages/PVOptionImages.h"

#include "ui/controls/PVColorTheme.h"

#include <QPainter>

namespace {

constexpr int kOptionSize = 30;     // points
constexpr double kRing = 8.0; // radius of the ring's middle line
constexpr double kRingWidth = 1.6;
constexpr double kDot = 4.5;
constexpr qreal kOptionPixelRatio = 2.0;

} // namespace

QImage optionImage(PVOptionImageState state)
{
    // Backed at twice the size, 60 by 60 pixels, which the device pixel ratio of 2 paints as 30 by
    // 30 points.
    QImage image(QSize(kOptionSize, kOptionSize) * kOptionPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kOptionPixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kOptionSize / 2.0, kOptionSize / 2.0);
    QColor ring = themeBorderCircleColor();
    // Any state other than Highlighted or Selected keeps the border colour.
    if (state == PVOptionImageState::Highlighted) {
        ring = themeBlueHighlightedColor();
    } else if (state == PVOptionImageState::Selected) {
        ring = themeBlueColor();
    }
    painter.setPen(QPen(ring, kRingWidth));
    painter.setBrush(Qt::white);
    // The pen is centred on the radius, so the ring spans 7.2 to 8.8 points from the centre at
    // (15, 15).
    painter.drawEllipse(centre, kRing, kRing);
    if (state == PVOptionImageState::Selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBlueColor());
        painter.drawEllipse(centre, kDot, kDot);
    }
    return image;
}
