/*
 * Draws one image in a widget and keeps its layout and painting current as properties change. Each
 * setter ignores a value equal to the current one and otherwise schedules a repaint; a new image
 * also refreshes the geometry, since the size hint follows it. Painting places the image with
 * imageRectIn and then draws the rounded frame over it.
 */
#include "platform/PVImageView.h"

#include "platform/PVRoundedFrame.h"

#include <QPainter>
#include <cmath>

PVImageView::PVImageView(QWidget* parent) : QWidget(parent) {}

void PVImageView::setImage(const QImage& image)
{
    // Owners set the image on every repaint of theirs; the same image again
    // must not repaint, or the two would keep repainting each other.
    if (image.cacheKey() == image_.cacheKey()) {
        return;
    }
    image_ = image;
    // The size hint follows the image, so layouts must ask for it again.
    updateGeometry();
    update();
}

void PVImageView::setScaling(Scaling scaling)
{
    if (scaling_ == scaling) {
        return;
    }
    scaling_ = scaling;
    update();
}

void PVImageView::setBorderColor(const QColor& color)
{
    if (borderColor_ == color) {
        return;
    }
    borderColor_ = color;
    update();
}

void PVImageView::setBorderWidth(double width)
{
    if (borderWidth_ == width) {
        return;
    }
    borderWidth_ = width;
    update();
}

void PVImageView::setCornerRadius(double radius)
{
    if (cornerRadius_ == radius) {
        return;
    }
    cornerRadius_ = radius;
    update();
}

QSize PVImageView::sizeHint() const
{
    // Device-independent size: a 200 × 100 pixel image with a device pixel ratio of 2 hints 100 ×
    // 50.
    return image_.isNull() ? QSize(0, 0) : image_.deviceIndependentSize().toSize();
}

QRectF PVImageView::imageRect() const
{
    return imageRectIn(rect(), image_.deviceIndependentSize(), scaling_);
}

// Example: in 100 × 50 bounds, a 200 × 100 image with ProportionallyDown is too large and scales
// to 100 × 50 at (0, 0). With None it keeps 200 × 100 at (-50, -25), so the bounds cut it.
QRectF PVImageView::imageRectIn(const QRectF& bounds, QSizeF imageSize, Scaling scaling)
{
    QSizeF size = imageSize;
    const bool tooLarge = size.width() > bounds.width() || size.height() > bounds.height();
    if (scaling == Scaling::ProportionallyUpOrDown || (scaling == Scaling::ProportionallyDown && tooLarge)) {
        size.scale(bounds.size(), Qt::KeepAspectRatio);
    }
    // Whole-pixel origin: an image at its own size stays sharp.
    const QPointF origin(std::round((bounds.width() - size.width()) / 2.0),
                         std::round((bounds.height() - size.height()) / 2.0));
    return QRectF(origin, size);
}

void PVImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        painter.drawImage(imageRect(), image_);
    }
    // Drawn after the image, so the frame lies over its edges.
    paintRoundedFrame(painter, rect(), cornerRadius_, borderWidth_, borderColor_, QColor());
}
