/*
 * Keeps the overlays drawn over the screens: one pointer or magnifier controller per screen for
 * each kind shown, all sharing a single centre. A move goes from setCenterDiffer or setCenter
 * through placeCenter, which picks the screen, clamps the point and sets the edge state, then to
 * the frame pacer, which calls showCenter at most once a frame. holdFrames and showHeldFrame let a
 * caller defer that drawing and get one draw at the latest centre. Style and size notifications
 * restyle the pointer overlays. Every method that touches this state takes the recursive mutex_,
 * so nested calls lock again without deadlock.
 */
#include "overlays/PVExtraWindowManager.h"

#include "overlays/PVHardEdges.h"
#include "overlays/PVMagnifierGlassImage.h"

#include "log/DXLog.h"
#include "overlays/PVOverlayGeometry.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "settings/PVDevice.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Tag of the manager's movement lines.
constexpr unsigned kMovementTag = 2;

// Without a pointer style the result is a null QImage, and the controllers are given that.
QImage pointerStyleImage(const PVDevice& device)
{
    return device.pointerStyle().has_value() ? device.pointerStyle()->image() : QImage();
}

// The pointer and the magnifier glass both use PVPointerWindowController and live in pwcs_; the
// magnified capture uses the other controller type and mwcs_.
bool isPointerKind(quint64 control)
{
    return control == PVOverlayControlPointer || control == PVOverlayControlMagnifierGlass;
}

} // namespace

// The static local is built once, even with concurrent first calls, and is never deleted, so
// references to it stay valid until the process ends.
PVExtraWindowManager& PVExtraWindowManager::sharedInstance()
{
    // Lives for the whole run, like the windows it shows.
    static PVExtraWindowManager* const manager = new PVExtraWindowManager(
        PVGlobalObjectManager::sharedInstance(),
        []() -> const PVDevice& { return PVModelManager::sharedInstance().settingDevice(); },
        PVNotificationCenter::defaultCenter(), qApp);
    return *manager;
}

PVExtraWindowManager::PVExtraWindowManager(const PVGlobalObjectManager& globals, SettingDevice settingDevice,
                                           PVNotificationCenter& center, QObject* parent,
                                           PVFramePacer::Interval frameInterval)
    : QObject(parent), globals_(globals), settingDevice_(std::move(settingDevice)), center_(center),
      frame_([this] { showCenter(); }, frameInterval), frameInterval_(std::move(frameInterval)), nowNs_([] {
          using namespace std::chrono;
          return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
      })
{
    // Reads the screens before any placement, so screenContaining has a list from the first move
    // on.
    screensChanged();
    connect(&globals_, &PVGlobalObjectManager::screensUpdated, this, [this] { screensChanged(); });
    // Both notifications lead to the same restyle; the destructor removes the observers by `this`.
    for (const QString& name : {kPVUINotificationNameChangeStyle, kPVUINotificationNameChangeSize}) {
        center_.addObserver(this, name, [this](const PVNotification&) { updatePointerNotification(); });
    }
}

PVExtraWindowManager::~PVExtraWindowManager()
{
    // Without this, the centre could later call lambdas that capture a destroyed `this`.
    center_.removeObserver(this);
}

void PVExtraWindowManager::startShowingAtPoint(QPointF point, quint64 control)
{
    const Lock lock(mutex_);
    // The screen list is refreshed first, so the new overlays and the centre use the current
    // layout.
    screensChanged();
    if (isPointerKind(control)) {
        // Without a compositor a half-covered pixel shows darkened by black:
        // the images get hard edges, and the glass a light rim that reads
        // on any background.
        const bool plainX = !compositorRuns_();
        QList<std::shared_ptr<PVPointerWindowController>> created;
        for (const PVScreen& screen : globals_.allScreens()) {
            auto controller = std::make_shared<PVPointerWindowController>(globals_);
            controller->setControl(control);
            controller->setHardEdges(plainX);
            if (control == PVOverlayControlPointer) {
                const PVDevice& device = settingDevice_();
                controller->setPointerImage(pointerStyleImage(device));
                controller->setPointerSizeLevel(device.pointerSize());
            } else {
                const QImage glass =
                    PVMagnifierGlassImage(PVPointerWindowController::sideOfSizeLevel(0), screen.scaleFactor);
                controller->setPointerImage(plainX ? PVHardEdgesWithOutline(glass, PVMagnifierGlassRimColor()) : glass);
                controller->setPointerSizeLevel(0);
            }
            controller->showOnScreen(screen);
            created.append(controller);
        }
        // A pointer and a glass can be shown together, so new controllers join a non-empty list;
        // an absent or empty list is replaced.
        if (pwcs_.has_value() && !pwcs_->isEmpty()) {
            pwcs_->append(created);
        } else {
            pwcs_ = created;
        }
    } else if (control == PVOverlayControlMagnifiedCapture) {
        QList<std::shared_ptr<PVMagnifierWindowController>> created;
        for (const PVScreen& screen : globals_.allScreens()) {
            auto controller = std::make_shared<PVMagnifierWindowController>(globals_);
            controller->showOnScreen(screen);
            created.append(controller);
        }
        // Controllers of an earlier capture left undismissed go with their
        // windows rather than staying on screen.
        mwcs_ = created;
    } else {
        return;
    }
    // Unbounded placement takes the screen that contains the point, whatever the previous one.
    currentCenter_ = point;
    placeCenter(point, false);
    // New overlays start in place, whatever the frame.
    frameHeld_ = false;
    // Draws at once instead of waiting for the pacer's next frame.
    frame_.runNow();
}

void PVExtraWindowManager::dismissControl(quint64 control)
{
    const Lock lock(mutex_);
    if (isPointerKind(control)) {
        if (pwcs_.has_value()) {
            QList<std::shared_ptr<PVPointerWindowController>> kept;
            for (const auto& controller : *pwcs_) {
                if (controller->control() == control) {
                    controller->dismissOnScreen();
                } else {
                    kept.append(controller);
                }
            }
            // Controllers of other kinds stay; a list left empty becomes nullopt, so this method
            // leaves no empty list behind.
            pwcs_ = kept.isEmpty() ? PointerControllers() : PointerControllers(kept);
            // A move held for the reporting thread has no overlay left to show
            // it on.
            moveHeld_ = moveHeld_ && pwcs_.has_value();
        }
    } else if (control == PVOverlayControlMagnifiedCapture) {
        if (mwcs_.has_value()) {
            for (const auto& controller : *mwcs_) {
                controller->dismiss();
            }
        }
        mwcs_.reset();
    } else {
        return;
    }
    // The edge state is cleared for either known kind, even when nothing of that kind was shown.
    isOnEdge_ = false;
    isInterior_ = false;
}

void PVExtraWindowManager::hide(bool hide, quint64 control)
{
    const Lock lock(mutex_);
    // The magnified capture has no hidden state here; only the two pointer kinds are affected.
    if (!isPointerKind(control) || !pwcs_.has_value()) {
        return;
    }
    for (const auto& controller : *pwcs_) {
        if (controller->control() == control) {
            controller->setShouldHide(hide);
        }
    }
}

void PVExtraWindowManager::updatePointerNotification()
{
    const Lock lock(mutex_);
    if (!pwcs_.has_value()) {
        return;
    }
    const PVDevice& device = settingDevice_();
    // The image is made once and given to every controller in the list.
    const QImage image = pointerStyleImage(device);
    for (const auto& controller : *pwcs_) {
        controller->setPointerImage(image);
        controller->setPointerSizeLevel(device.pointerSize());
    }
}

void PVExtraWindowManager::setCenterDiffer(QPointF displacement, bool bounded)
{
    DXLogTaggedDebug(kMovementTag, "differ (%.0f, %.0f)", displacement.x(), displacement.y());
    // Reading currentCenter_ and placing the sum happen under one lock; setCenter locks the same
    // recursive mutex again.
    const Lock lock(mutex_);
    setCenter(currentCenter_ + displacement, bounded);
}

void PVExtraWindowManager::setCenter(QPointF point, bool bounded)
{
    const Lock lock(mutex_);
    placeCenter(point, bounded);
    // While frames are held, a move only marks that a draw is owed; otherwise the pacer merges the
    // requests into one draw per frame.
    if (holdingFrames_) {
        frameHeld_ = true;
    } else {
        frame_.request();
    }
}

void PVExtraWindowManager::showHeldFrame()
{
    const Lock lock(mutex_);
    // Cleared first, so later moves request frames again even when none was held.
    holdingFrames_ = false;
    if (frameHeld_) {
        frameHeld_ = false;
        frame_.runNow();
    }
}

// Caller holds mutex_. On frame (0,0,1920,1080) with the centre interior, a move to (2000,500)
// keeps the screen and clamps to (1920,500): on the edge. A further unbounded move to (2000,500)
// now searches again; with a neighbour at x 1920–3840 the screen switches and the point is kept as
// is, and with none the centre leaves the frame and both flags go false.
void PVExtraWindowManager::placeCenter(QPointF point, bool bounded)
{
    const bool wasInterior = isInterior_;
    std::optional<PVScreen> screen = currentScreen_;
    // A bounded move from the interior keeps the current screen, so it passes to a neighbour only
    // from an edge.
    if (!bounded || !wasInterior) {
        if (std::optional<PVScreen> containing = screenContaining(point)) {
            screen = containing;
        }
    }

    // No screen known and none containing the point: the point is taken unclamped and the edge
    // state is cleared.
    if (!screen.has_value()) {
        currentCenter_ = point;
        isOnEdge_ = false;
        isInterior_ = false;
    } else {
        const QRectF& frame = screen->frame;
        const double right = frame.x() + frame.width();
        // With y up, the frame's top is its y plus its height.
        const double top = frame.y() + frame.height();
        if (bounded || wasInterior) {
            currentCenter_ = QPointF(std::max(frame.x(), std::min(point.x(), right)),
                                     std::max(frame.y(), std::min(point.y(), top)));
        } else {
            currentCenter_ = point;
        }
        const QPointF center = currentCenter_;
        // An unclamped point can lie outside the frame; it is then neither on the edge nor inside.
        if (!PVFrameContainsWithEdges(frame, center)) {
            isOnEdge_ = false;
            isInterior_ = false;
        } else {
            isOnEdge_ = center.x() == frame.x() || center.x() == right || center.y() == frame.y() || center.y() == top;
            isInterior_ = !isOnEdge_;
        }
        if (isOnEdge_) {
            DXLogDebug("on the edge!");
        }
    }
    // The screen is kept even when the centre has left it, so the next bounded move clamps against
    // it.
    currentScreen_ = screen;
    DXLogTaggedDebug(kMovementTag, "currentCenter (%.0f, %.0f)", currentCenter_.x(), currentCenter_.y());
}

void PVExtraWindowManager::showCenter()
{
    // Run by the pacer; the lock keeps the centre and the lists from changing during the draw.
    const Lock lock(mutex_);
    if (pwcs_.has_value()) {
        for (const auto& controller : *pwcs_) {
            controller->setPointerCenter(currentCenter_);
        }
    }
    if (mwcs_.has_value()) {
        for (const auto& controller : *mwcs_) {
            controller->showImageCenter(currentCenter_);
        }
    }
}

QPointF PVExtraWindowManager::currentCenter() const
{
    const Lock lock(mutex_);
    return currentCenter_;
}

bool PVExtraWindowManager::isInterior() const
{
    const Lock lock(mutex_);
    return isInterior_;
}

bool PVExtraWindowManager::isOnEdge() const
{
    const Lock lock(mutex_);
    return isOnEdge_;
}

std::optional<PVScreen> PVExtraWindowManager::currentScreen() const
{
    const Lock lock(mutex_);
    if (!currentScreen_.has_value()) {
        return std::nullopt;
    }
    // The same display, by its number, even when its geometry changed since.
    for (const PVScreen& screen : globals_.allScreens()) {
        if (screen.displayID == currentScreen_->displayID) {
            // The stored geometry is returned, not the screen's current one.
            return currentScreen_;
        }
    }
    return std::nullopt;
}

std::optional<PVScreen> PVExtraWindowManager::screenContaining(QPointF point) const
{
    // Caller holds mutex_. On a shared edge the screen listed first in screens_ wins.
    for (const PVScreen& screen : screens_) {
        if (PVFrameContainsWithEdges(screen.frame, point)) {
            return screen;
        }
    }
    return std::nullopt;
}
