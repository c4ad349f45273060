#include "overlays/PVMagnifierWindowController.h"

#include "log/DXLog.h"
#include "overlays/PVMagnifierGeometry.h"
#include "overlays/PVMagnifierLens.h"
#include "overlays/PVOverlayGeometry.h"
#include "platform/X11SharedScreenGrab.h"
#include "settings/PVGlobalObjectManager.h"

#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstring>

namespace {

// The screen's area in top-left display coordinates, in points.
QRectF displayBounds(const PVScreen& screen, const PVGlobalObjectManager& globals)
{
    return globals.screenSpace().desktopAreaOf(screen.frame);
}

// The screen's pixels now: written by the X server into shared memory where
// it can, else grabbed through the connection.
QImage screenPixels(QScreen& screen)
{
    QImage shared = X11GrabScreenShared(screen);
    return shared.isNull() ? screen.grabWindow(0).toImage() : shared;
}

// The pixels of `rect` of the snapshot, with an alpha channel: opaque where
// the snapshot has them, transparent where the square reaches past its edge.
// Only the square is converted, not the whole snapshot.
QImage cutOf(const QImage& snapshot, const QRect& rect)
{
    const QRect inside = rect.intersected(snapshot.rect());
    if (inside == rect) {
        QImage cut = snapshot.copy(rect);
        cut.convertTo(QImage::Format_ARGB32_Premultiplied);
        return cut;
    }
    QImage cut(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (cut.isNull()) {
        return cut;
    }
    cut.fill(Qt::transparent);
    if (inside.isEmpty()) {
        return cut;
    }
    QImage part = snapshot.copy(inside);
    part.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (part.isNull()) {
        return QImage();
    }
    const QPoint at = inside.topLeft() - rect.topLeft();
    const size_t lineBytes = static_cast<size_t>(part.width()) * 4;
    for (int y = 0; y < part.height(); ++y) {
        std::memcpy(cut.scanLine(at.y() + y) + static_cast<ptrdiff_t>(at.x()) * 4, part.constScanLine(y), lineBytes);
    }
    return cut;
}

} // namespace

PVMagnifierWindowController::PVMagnifierWindowController()
    : PVMagnifierWindowController(PVGlobalObjectManager::sharedInstance())
{
}

PVMagnifierWindowController::PVMagnifierWindowController(const PVGlobalObjectManager& globals)
    : globals_(globals), window_(std::make_unique<PVMagnifierWindow>())
{
}

PVMagnifierWindowController::~PVMagnifierWindowController()
{
    window_.reset();
    DXLogDebug("PVMagnifierWindowController dealloc");
}

void PVMagnifierWindowController::showOnScreen(const PVScreen& screen)
{
    if (onScreen_.has_value() || window_ == nullptr) {
        return;
    }
    // Shown while it has nothing to show, so the snapshot sees the screen
    // and not this window.
    setOnScreen(screen);
    window_->show();
    screenCapture(screen.displayID, screen.scaleFactor);
}

void PVMagnifierWindowController::screenCapture(quint32 displayID, double factor)
{
    std::optional<PVScreen> screen;
    for (const PVScreen& candidate : globals_.allScreens()) {
        if (candidate.displayID == displayID) {
            screen = candidate;
            break;
        }
    }
    if (!screen.has_value() && onScreen_.has_value() && onScreen_->displayID == displayID) {
        screen = onScreen_;
    }
    QScreen* qtScreen = screen.has_value() ? PVQtScreenOf(*screen) : nullptr;
    // The grab itself becomes the snapshot: no second screen-sized image.
    QImage snapshot = qtScreen != nullptr ? screenPixels(*qtScreen) : QImage();
    if (snapshot.isNull()) {
        DXLogWarn("Failed to create image from bitmap context");
        return;
    }
    const QRectF bounds = displayBounds(*screen, globals_);
    const QSize pixels = PVMagnifierGeometry::snapshotRect(bounds, factor).size();
    snapshot.setDevicePixelRatio(1.0);
    if (snapshot.size() != pixels) {
        snapshot = snapshot.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (snapshot.isNull()) {
            DXLogWarn("Failed to create a bitmap context");
            return;
        }
    }
    screenCapture_ = std::move(snapshot);
    origin_ = PVMagnifierGeometry::snapshotOrigin(bounds, factor);
    drawnCenter_.reset();
}

void PVMagnifierWindowController::showImageCenter(QPointF point)
{
    if (!onScreen_.has_value() || window_ == nullptr) {
        return;
    }
    // The view is cut and enlarged again only when the centre moved (or
    // the snapshot or the hiding changed since it was drawn).
    if (drawnCenter_ == point && drawnHidden_ == shouldHide_) {
        return;
    }
    PVOverlayImageView* view = window_->imageView();
    if (!PVFrameContainsWithEdges(onScreen_->frame, point)) {
        window_->changeImageView([view] { view->hide(); });
        drawnCenter_ = point;
        drawnHidden_ = shouldHide_;
        return;
    }
    const double factor = onScreen_->scaleFactor;
    pointerCenter_ = point;
    const QPointF center = PVFlipPointOnPrimaryScreen(point.x(), point.y(), globals_);
    const QImage cut = screenCapture_.isNull()
                           ? QImage()
                           : cutOf(screenCapture_, PVMagnifierGeometry::cutRect(center, origin_, factor));
    if (cut.isNull()) {
        DXLogDebug("empty");
        return;
    }
    // The circle and its rim are drawn once per cut size and pixel ratio.
    if (!lens_.has_value() || lens_->cutSize() != cut.size() || lens_->factor() != factor) {
        lens_.emplace(cut.size(), factor);
    }
    const QImage image = lens_->view(cut);
    if (image.isNull()) {
        DXLogWarn("Failed to create image from bitmap context");
        return;
    }
    const QPointF local = PVWindowLocalPoint(*onScreen_, pointerCenter_);
    window_->changeImageView([&] {
        view->setGeometry(PVWholePoint(local.x() - image.width() / 2.0),
                          PVWholePoint(local.y() - image.height() / 2.0), image.width(), image.height());
        view->setImage(image);
        view->setVisible(!shouldHide_);
    });
    drawnCenter_ = point;
    drawnHidden_ = shouldHide_;
}

void PVMagnifierWindowController::dismiss()
{
    if (window_ != nullptr) {
        window_->close();
        window_.reset();
    }
    onScreen_.reset();
}

void PVMagnifierWindowController::setOnScreen(const std::optional<PVScreen>& screen)
{
    onScreen_ = screen;
    drawnCenter_.reset();
    if (window_ != nullptr) {
        window_->setGeometry(screen.has_value() ? PVQtGeometryOf(*screen, globals_) : QRect(),
                             screen.has_value() ? screen->scaleFactor : 1.0);
    }
}
