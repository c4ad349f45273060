#include "overlays/PVOverlayWindow.h"

#include <QBackingStore>
#include <algorithm>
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

// The pixels of `image`, drawn into `rect`, whose alpha is not zero. Read
// row by row from the image's own pixels (scaled first only when it is not
// drawn at its own size): rows whose runs equal the row above extend its
// rectangles, which gives the region's one canonical form directly.
QRegion coveredPixels(const QImage& image, const QRectF& rect)
{
    const QRect target = rect.toAlignedRect();
    if (target.isEmpty()) {
        return QRegion();
    }
    if (!image.hasAlphaChannel()) {
        return QRegion(target);
    }
    QImage drawn = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both 32-bit alpha formats keep the alpha in the pixel's top byte.
    if (drawn.format() != QImage::Format_ARGB32 && drawn.format() != QImage::Format_ARGB32_Premultiplied) {
        drawn.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    std::vector<QRect> rects;
    std::vector<int> runs;
    std::vector<int> above;
    size_t bandStart = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        coveredRuns(reinterpret_cast<const QRgb*>(drawn.constScanLine(y)), drawn.width(), runs);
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
    return region.translated(target.topLeft());
}

} // namespace

// A tool window, not a plain one: Qt closes every open menu (the tray's, a
// context menu) when a plain window is shown, and the presenter shows and
// takes away its overlays while the user works in such a menu.
PVOverlayWindow::PVOverlayWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                           Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      imageView_(new PVImageView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    imageView_->setScaling(PVImageView::Scaling::ProportionallyDown);
    imageView_->setGeometry(0, 0, 0, 0);
    setShape(QRegion());
}

void PVOverlayWindow::shapeToImage()
{
    const QImage& image = imageView_->image();
    if (image.isNull() || !imageView_->isVisibleTo(this) || imageView_->size().isEmpty()) {
        setShape(QRegion());
        return;
    }
    const QRectF rect = imageView_->imageRect();
    if (image.cacheKey() != coveredKey_ || rect != coveredRect_) {
        covered_ = coveredPixels(image, rect);
        coveredKey_ = image.cacheKey();
        coveredRect_ = rect;
    }
    setShape(covered_.translated(imageView_->pos()));
}

void PVOverlayWindow::changeImageView(const std::function<void()>& change)
{
    if (!isVisible() || !updatesEnabled()) {
        change();
        shapeToImage();
        return;
    }
    // While updates are off, the view's moves mark nothing; turning them on
    // again marks the whole window, which is painted only within the cut.
    setUpdatesEnabled(false);
    change();
    shapeToImage();
    setUpdatesEnabled(true);
}

void PVOverlayWindow::setShape(const QRegion& region)
{
    shape_ = region.intersected(QRect(0, 0, std::max(width(), 1), std::max(height(), 1)));
    // An empty mask would mean "no mask", the whole window: a one-pixel
    // area left of the window's origin shows nothing and catches nothing.
    setMask(shape_.isEmpty() ? QRegion(-1, -1, 1, 1) : shape_);
}

void PVOverlayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sizeBuffer();
}

void PVOverlayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeBuffer();
}

void PVOverlayWindow::sizeBuffer()
{
    // A buffer of another size than its window is repainted whole at the
    // next paint, ignoring the cut; one of the window's size is painted
    // only where the cut and the changes meet.
    QBackingStore* store = backingStore();
    if (store != nullptr && store->size() != size()) {
        store->resize(size());
    }
}
