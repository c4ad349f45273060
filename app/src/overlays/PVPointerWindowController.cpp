/*
 * Keeps one pointer overlay's window in step with its image, square size, centre and screen. Each
 * setter stores its value, then either lays the square out again (designFrame) or only swaps the
 * image (applyImage); both end in a single changeImageView, so the window is reshaped once per
 * change. Layout needs a screen and a window, and after dismissOnScreen every call leaves the
 * absent window alone. The hard-edged image is cached by image key, rounded side and scale factor,
 * so moves reuse it.
 */
#include "overlays/PVPointerWindowController.h"

#include "log/DXLog.h"
#include "overlays/PVHardEdges.h"
#include "overlays/PVOverlayGeometry.h"
#include "settings/PVGlobalObjectManager.h"

#include <cmath>

PVPointerWindowController::PVPointerWindowController()
    : PVPointerWindowController(PVGlobalObjectManager::sharedInstance())
{
}

PVPointerWindowController::PVPointerWindowController(const PVGlobalObjectManager& globals)
    : globals_(globals), window_(std::make_unique<PVPointerWindow>())
{
}

PVPointerWindowController::~PVPointerWindowController()
{
    window_.reset();
    DXLogDebug("PVPointerWindowController dealloc");
}

double PVPointerWindowController::sideOfSizeLevel(quint64 level)
{
    switch (level) {
    case 0:
        return 35.0;
    case 1:
        return 52.5;
    case 2:
        return 70.0;
    default:
        return 0.0;
    }
}

void PVPointerWindowController::setPointerImage(const QImage& image)
{
    pointerImage_ = image;
    designFrame();
}

void PVPointerWindowController::setPointerSizeLevel(quint64 level)
{
    const double side = sideOfSizeLevel(level);
    pointerSize_ = QSizeF(side, side);
    designFrame();
}

void PVPointerWindowController::setPointerCenter(QPointF center)
{
    pointerCenter_ = center;
    designFrame();
}

void PVPointerWindowController::showOnScreen(const PVScreen& screen)
{
    // A screen already set, by an earlier show or by setOnScreen, makes this do nothing, and so
    // does a released window.
    if (onScreen_.has_value() || window_ == nullptr) {
        return;
    }
    // The window covers the screen before it is mapped, so it never shows
    // at another place or size.
    setOnScreen(screen);
    window_->show();
    designFrame();
}

void PVPointerWindowController::dismissOnScreen()
{
    if (window_ != nullptr) {
        window_->close();
        window_.reset();
    }
    onScreen_.reset();
}

void PVPointerWindowController::setShouldHide(bool hide)
{
    shouldHide_ = hide;
    applyImage();
}

void PVPointerWindowController::setOnScreen(const std::optional<PVScreen>& screen)
{
    onScreen_ = screen;
    if (window_ != nullptr) {
        // With no screen the window gets an empty area and a pixel ratio of 1.
        window_->setGeometry(screen.has_value() ? PVQtGeometryOf(*screen, globals_) : QRect(),
                             screen.has_value() ? screen->scaleFactor : 1.0);
    }
}

void PVPointerWindowController::designFrame()
{
    if (!onScreen_.has_value() || window_ == nullptr) {
        return;
    }
    const QPointF local = PVWindowLocalPoint(*onScreen_, pointerCenter_);
    const double side = pointerSize_.width();
    // Example: a local centre (500, 300) with side 52.5 gives the frame (473.75, 273.75, 52.5,
    // 52.5), which is not rounded.
    imageFrame_ = QRectF(local.x() - side / 2.0, local.y() - side / 2.0, side, side);
    // Widgets sit on whole points: the square keeps its centre and its side
    // is rounded (52.5 becomes 53).
    const int wholeSide = static_cast<int>(std::lround(side));
    // Geometry and image are set in one change so the window is shaped once for both.
    window_->changeImageView([&] {
        // For side 52.5, wholeSide is 53 and the left edge is PVWholePoint(473.5) = 474.
        window_->imageView()->setGeometry(PVWholePoint(local.x() - wholeSide / 2.0),
                                          PVWholePoint(local.y() - wholeSide / 2.0), wholeSide, wholeSide);
        window_->imageView()->setImage(shownImage());
    });
}

void PVPointerWindowController::applyImage()
{
    if (window_ == nullptr) {
        return;
    }
    window_->changeImageView([this] { window_->imageView()->setImage(shownImage()); });
}

void PVPointerWindowController::setHardEdges(bool hard)
{
    hardEdges_ = hard;
    applyImage();
}

QImage PVPointerWindowController::shownImage() const
{
    // An empty image makes shapeToImage hide the native window.
    if (shouldHide_ || pointerImage_.isNull()) {
        return {};
    }
    if (!hardEdges_) {
        return pointerImage_;
    }
    // The side is rounded as the view's square is, so the hard image has the pixels the view
    // draws.
    const double side = static_cast<double>(std::lround(pointerSize_.width()));
    const double scale = onScreen_.has_value() ? onScreen_->scaleFactor : 1.0;
    // A move alone leaves the key, side and scale equal, so the cached image is returned.
    if (pointerImage_.cacheKey() != hardImageKey_ || side != hardImageSide_ || scale != hardImageScale_) {
        hardImage_ = PVHardEdges(PVAtDrawnPixels(pointerImage_, side, scale));
        hardImageKey_ = pointerImage_.cacheKey();
        hardImageSide_ = side;
        hardImageScale_ = scale;
    }
    return hardImage_;
}

QString PVPointerWindowController::debugDescription() const
{
    return QStringLiteral("<PVPointerWindowController: %1>, control = %2")
        .arg(QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
        .arg(control_);
}
