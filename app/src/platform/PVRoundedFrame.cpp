#include "platform/PVRoundedFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

bool paints(const QColor& color)
{
    return color.isValid() && color.alpha() > 0;
}

} // namespace

QPainterPath roundedShape(const QRectF& bounds, double radius)
{
    QPainterPath path;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

QRegion roundedRegion(const QSize& size, double radius)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0) {
        return QRegion();
    }
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
    QRegion region(0, 0, width, height);
    // Row by row down the corners: the pixels left of the arc go, and the
    // same count on the right and in the mirrored rows at the bottom.
    for (int row = 0; row < static_cast<int>(std::ceil(r)); ++row) {
        const double dy = r - (row + 0.5);
        const double reach = std::sqrt(std::max(0.0, r * r - dy * dy));
        // Pixels whose centre lies left of the arc: centre x < r - reach.
        const int cut = std::max(0, static_cast<int>(std::ceil(r - reach - 0.5)));
        if (cut == 0) {
            continue;
        }
        for (const int y : {row, height - 1 - row}) {
            region -= QRegion(0, y, cut, 1);
            region -= QRegion(width - cut, y, cut, 1);
        }
    }
    return region;
}

void paintRoundedFrame(QPainter& painter, const QRectF& bounds, double radius, double borderWidth,
                       const QColor& borderColor, const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = roundedShape(bounds, radius);
    if (paints(background)) {
        painter.fillPath(outer, background);
    }
    if (borderWidth > 0.0 && paints(borderColor)) {
        const QRectF innerBounds = bounds.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
        const QPainterPath inner = roundedShape(innerBounds, std::max(0.0, radius - borderWidth));
        painter.fillPath(outer.subtracted(inner), borderColor);
    }
    painter.restore();
}
