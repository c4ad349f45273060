#include "overlays/PVOverlayWindow.h"

#include "platform/PVImageView.h"

#include <cmath>
#include <vector>

namespace {

// The runs of pixels of one row of an alpha image whose alpha is not zero,
// as [left, right) pairs.
void coveredRuns(const QRgb* line, int width, std::vector<int>& runs)
{
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && qAlpha(line[x]) == 0) {
            ++x;
        }
        if (x == width) {
            break;
        }
        const int left = x;
        while (x < width && qAlpha(line[x]) != 0) {
            ++x;
        }
        runs.push_back(left);
        runs.push_back(x);
    }
}

// The pixels of `drawn` whose alpha is not zero, in its own coordinates.
// Read row by row: rows whose runs equal the row above extend its
// rectangles, which gives the region's one canonical form directly.
QRegion coveredPixels(const QImage& drawn)
{
    if (drawn.isNull()) {
        return QRegion();
    }
    if (!drawn.hasAlphaChannel()) {
        return QRegion(drawn.rect());
    }
    // Both 32-bit alpha formats keep the alpha in the pixel's top byte.
    const QImage argb = drawn.format() == QImage::Format_ARGB32 || drawn.format() == QImage::Format_ARGB32_Premultiplied
                            ? drawn
                            : drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<QRect> rects;
    std::vector<int> runs;
    std::vector<int> above;
    size_t bandStart = 0;
    for (int y = 0; y < argb.height(); ++y) {
        coveredRuns(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), argb.width(), runs);
        if (y > 0 && runs == above) {
            for (size_t i = bandStart; i < rects.size(); ++i) {
                rects[i].setBottom(y);
            }
            continue;
        }
        bandStart = rects.size();
        for (size_t i = 0; i < runs.size(); i += 2) {
            rects.emplace_back(runs[i], y, runs[i + 1] - runs[i], 1);
        }
        above.swap(runs);
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// `image` drawn at `size` pixels, as the image view draws it scaled.
QImage atSize(const QImage& image, QSize size)
{
    QImage drawn = image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (drawn.format() != QImage::Format_ARGB32_Premultiplied) {
        drawn.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return drawn;
}

} // namespace

QRectF PVOverlayImageView::imageRect() const
{
    return PVImageView::imageRectIn(QRectF(QPointF(0, 0), QSizeF(geometry_.size())),
                                    image_.deviceIndependentSize(), PVImageView::Scaling::ProportionallyDown);
}

void PVOverlayWindow::setGeometry(const QRect& area, double pixelRatio)
{
    geometry_ = area;
    pixelRatio_ = pixelRatio > 0.0 ? pixelRatio : 1.0;
    shapeToImage();
}

void PVOverlayWindow::show()
{
    shown_ = true;
    shapeToImage();
}

void PVOverlayWindow::close()
{
    shown_ = false;
    native_.hide();
    X11OverlayWindow::flush();
}

void PVOverlayWindow::changeImageView(const std::function<void()>& change)
{
    change();
    shapeToImage();
}

void PVOverlayWindow::drawPicture(const QImage& image, const QRectF& rect)
{
    const QRect pixels = QRectF(rect.topLeft() * pixelRatio_, rect.size() * pixelRatio_).toAlignedRect();
    const QRect points = rect.toAlignedRect();
    const bool same = image.cacheKey() == drawnKey_ && pixels.size() == drawnPixels_.size() &&
                      QSizeF(points.size()) == drawnPoints_;
    drawnPixels_ = pixels;
    if (same) {
        return;
    }
    picture_ = atSize(image, pixels.size());
    pictureCovered_ = coveredPixels(picture_);
    // On a screen of one pixel a point the picture is what the points show.
    pointsCovered_ = points.size() == pixels.size() ? pictureCovered_ : coveredPixels(atSize(image, points.size()));
    drawnKey_ = image.cacheKey();
    drawnPoints_ = QSizeF(points.size());
}

void PVOverlayWindow::shapeToImage()
{
    const QImage& image = imageView_.image();
    if (image.isNull() || !imageView_.isVisible() || imageView_.size().isEmpty()) {
        shape_ = QRegion();
        native_.hide();
        X11OverlayWindow::flush();
        return;
    }
    const QRectF rect = imageView_.imageRect().translated(imageView_.pos());
    drawPicture(image, rect);
    shape_ = pointsCovered_.translated(rect.toAlignedRect().topLeft()).intersected(this->rect());
    if (!shown_) {
        return;
    }
    // Only this screen's part of the picture: the window of a neighbouring
    // screen shows the rest.
    const QSize screenPixels(static_cast<int>(std::lround(geometry_.width() * pixelRatio_)),
                             static_cast<int>(std::lround(geometry_.height() * pixelRatio_)));
    const QRegion onScreen = pictureCovered_.intersected(QRect(-drawnPixels_.topLeft(), screenPixels));
    // Qt keeps a screen's origin in root pixels and scales only its size.
    native_.show(picture_, onScreen, geometry_.topLeft() + drawnPixels_.topLeft());
    X11OverlayWindow::flush();
}
