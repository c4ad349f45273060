/*
 * Carries out the button modes' actions by watching three observable properties of the HID handler
 * and the settings device's button setting, all routed into observeValueForKeyPath. A change of
 * the button setting dismisses the magnifier overlays and gives up control. Changes of activate
 * and of the hot-button state go to the cursor, highlighter or magnifier routine of the current
 * mode. Those routines drive the cursor manager, the presentation program in the pen role and the
 * overlay manager. hotTransition reduces each pair of hot-button values to a click, a hold or a
 * release.
 */
#include "runtime/PVEventHandler.h"

#include "log/DXLog.h"
#include "overlays/PVExtraWindowManager.h"
#include "overlays/PVOverlayControl.h"
#include "platform/PVMainQueue.h"
#include "runtime/PVCursorManager.h"
#include "runtime/PVHIDEventHandler.h"
#include "runtime/PVPresentationControl.h"
#include "settings/PVDevice.h"
#include "settings/PVModelManager.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Keys handed to observeValueForKeyPath with each change, so one routine can tell the four
// observed properties apart.
const QString kActivate = QStringLiteral("activate");
const QString kPointerButtonPressed = QStringLiteral("pointerButtonPressed");
const QString kHotButtonPressed = QStringLiteral("hotButtonPressed");
const QString kButtonSetting = QStringLiteral("buttonSetting");

// Tag of the long-press lines.
constexpr unsigned kLongPressTag = 2;

enum class Hot
{
    Other,
    Click,    ///< 0 → 1
    Hold,     ///< 0 or 1 → 2
    Released, ///< 2 → 0
};

// Example: 1 → 0 (the click's own reset) and 2 → 1 are Other and trigger nothing, while 0 → 2
// counts as a hold with no click first.
Hot hotTransition(uint64_t oldValue, uint64_t newValue)
{
    if (oldValue == 0 && newValue == 1) {
        return Hot::Click;
    }
    // A click shows as 1 for a moment only: a hold right after it is a hold.
    if ((oldValue == 0 || oldValue == 1) && newValue == 2) {
        return Hot::Hold;
    }
    if (oldValue == 2 && newValue == 0) {
        return Hot::Released;
    }
    return Hot::Other;
}

// The program whose show the highlighter draws on with its pen.
constexpr PVPresentationRole kPenRole = PVPresentationRole::Second;

} // namespace

// Created on first use over the shared managers and parented to the application object; nothing is
// observed until startObserving is called.
PVEventHandler& PVEventHandler::sharedInstance()
{
    static PVEventHandler* const actions = new PVEventHandler(
        PVEventHandlerParts{PVHIDEventHandler::sharedInstance(), PVModelManager::sharedInstance(),
                            PVExtraWindowManager::sharedInstance(), PVCursorManager::sharedInstance()},
        qApp);
    return *actions;
}

PVEventHandler::PVEventHandler(PVEventHandlerParts parts, QObject* parent) : QObject(parent), parts_(parts) {}

// Each lambda passes the old and new values widened to uint64_t, so bools arrive as 0 or 1, with
// the key and the object that changed.
void PVEventHandler::startObserving()
{
    PVHIDEventHandler* handler = &parts_.handler;
    handler->activate.startObserving(this, [this, handler](bool oldValue, bool newValue) {
        observeValueForKeyPath(kActivate, handler, oldValue, newValue);
    });
    handler->pointerButtonPressed.startObserving(this, [this, handler](bool oldValue, bool newValue) {
        observeValueForKeyPath(kPointerButtonPressed, handler, oldValue, newValue);
    });
    handler->hotButtonPressed.startObserving(
        this, [this, handler](unsigned char oldValue, unsigned char newValue) {
            observeValueForKeyPath(kHotButtonPressed, handler, oldValue, newValue);
        });
    PVDevice* device = &parts_.models.settingDevice();
    device->buttonSetting.startObserving(this, [this, device](quint64 oldValue, quint64 newValue) {
        observeValueForKeyPath(kButtonSetting, device, oldValue, newValue);
    });
}

void PVEventHandler::observeValueForKeyPath(const QString& keyPath, const void* object, uint64_t oldValue,
                                            uint64_t newValue)
{
    DXLogDebug("keyPath = %s, old = %llu, new = %llu", qPrintable(keyPath),
               static_cast<unsigned long long>(oldValue), static_cast<unsigned long long>(newValue));

    // The equality test skips notifications that carry the same setting again, so only a real mode
    // change dismisses overlays and control.
    if ((object == &parts_.models.settingDevice() || keyPath == kButtonSetting) && oldValue != newValue) {
        // A new mode starts clean: no magnifier, no drag, no control.
        parts_.overlays.dismissControl(PVOverlayControlMagnifierGlass);
        parts_.overlays.dismissControl(PVOverlayControlMagnifiedCapture);
        releaseControl();
    }

    // Only the HID handler's activate and hot-button changes reach the mode routines: a setting
    // change ends here after the reset above, and a pointer-button change is only logged.
    if (object != &parts_.handler || keyPath == kPointerButtonPressed) {
        return;
    }
    const std::optional<PVButtonMode> mode = parts_.handler.buttonMode();
    if (!mode.has_value()) {
        return;
    }
    switch (*mode) {
    case PVButtonModeBlackout:
    case PVButtonModeSlideShow:
        // No actions here: the handler drives the presentation program.
        break;
    case PVButtonModeCursor:
        cursorMode(keyPath, oldValue, newValue);
        break;
    case PVButtonModeHighlighter:
        highlighterMode(keyPath, oldValue, newValue);
        break;
    case PVButtonModeMagnifier:
        magnifierMode(keyPath, oldValue, newValue);
        break;
    }
}

// Without a screen from pickScreen, the pointer goes to (0, 0); recenterAtScreen moves whatever
// the control state.
void PVEventHandler::takeControlAtPresentationScreen()
{
    parts_.cursor.startControlCursor();
    const std::optional<PVScreen> screen = parts_.handler.pickScreen();
    parts_.cursor.recenterAtScreen(screen.has_value() ? std::optional<QRectF>(screen->frame) : std::nullopt);
}

// A missing controller list counts as empty, so no capture is reported.
bool PVEventHandler::noCapture() const
{
    return parts_.overlays.mwcs()
        .value_or(PVExtraWindowManager::MagnifierControllers::value_type())
        .isEmpty();
}

bool PVEventHandler::glassShown() const
{
    for (const auto& controller :
         parts_.overlays.pwcs().value_or(PVExtraWindowManager::PointerControllers::value_type())) {
        if (controller->control() == PVOverlayControlMagnifierGlass) {
            return true;
        }
    }
    return false;
}

void PVEventHandler::showGlassIfNeeded()
{
    // Every click of this mode takes control anew: a glass already shown is
    // kept rather than stacked with another one on every screen.
    if (noCapture() && !glassShown()) {
        parts_.overlays.startShowingAtPoint(parts_.handler.pickCenter(), PVOverlayControlMagnifierGlass);
    }
}

// Lifts the left button before control ends, while performDragEnd still acts for a controlled
// pointer.
void PVEventHandler::releaseControl()
{
    parts_.cursor.performDragEnd();
    parts_.cursor.stopControlCursor();
}

void PVEventHandler::startLongPressDrag()
{
    DXLogTaggedDebug(kLongPressTag, "long pressed start");
    parts_.cursor.performDragStart();
}

void PVEventHandler::endLongPressDrag()
{
    DXLogTaggedDebug(kLongPressTag, "long pressed end");
    parts_.cursor.performDragEnd();
}

// The two can differ: in the highlighter mode activate goes on without control when the pen-role
// program is neither open nor playing.
bool PVEventHandler::controllingWhileActive() const
{
    return parts_.handler.activate.value() && parts_.cursor.controlling();
}

// In this mode the HID handler sets the hot-button state before activate, so the first click finds
// no control and takes it at the presentation screen instead of clicking. The activate change that
// follows then finds control already taken. Later clicks, while activate lasts, click where the
// pointer is.
void PVEventHandler::cursorMode(const QString& keyPath, uint64_t oldValue, uint64_t newValue)
{
    PVCursorManager& cursor = parts_.cursor;
    if (keyPath == kActivate) {
        if (newValue != 0) {
            if (!cursor.controlling()) {
                cursor.startControlCursor();
            }
        } else if (oldValue != 0) {
            releaseControl();
        }
        return;
    }
    switch (hotTransition(oldValue, newValue)) {
    case Hot::Click:
        if (controllingWhileActive()) {
            cursor.performClick();
        } else {
            // The first click takes control and brings the pointer to the
            // presentation screen instead of clicking.
            takeControlAtPresentationScreen();
        }
        break;
    case Hot::Hold:
        startLongPressDrag();
        break;
    case Hot::Released:
        endLongPressDrag();
        break;
    case Hot::Other:
        break;
    }
}

// Here activate is set before the hot-button state, so a click already sees any control that
// activate took. Giving activate up hands the pen-role program back its automatic pointer.
void PVEventHandler::highlighterMode(const QString& keyPath, uint64_t oldValue, uint64_t newValue)
{
    PVCursorManager& cursor = parts_.cursor;
    if (keyPath == kActivate) {
        if (newValue != 0) {
            if (!cursor.controlling() &&
                (PVPresentationControl::isOpen(kPenRole) || PVPresentationControl::isPlaying(kPenRole))) {
                takeControlAtPresentationScreen();
            }
        } else if (oldValue != 0) {
            releaseControl();
            PVPresentationControl::run(kPenRole, PVPresentationOperation::AutomaticPointer);
        }
        return;
    }
    switch (hotTransition(oldValue, newValue)) {
    case Hot::Click:
        if (controllingWhileActive() && PVPresentationControl::isShowInFront(kPenRole)) {
            PVPresentationControl::run(kPenRole, PVPresentationOperation::Pen);
        }
        break;
    case Hot::Hold:
        // The hold drags over a show in front even where its program has
        // no pen: the drag is the presenter's own.
        if (controllingWhileActive() && PVPresentationControl::isShowInFront(kPenRole)) {
            PVPresentationControl::run(kPenRole, PVPresentationOperation::Pen);
            startLongPressDrag();
        }
        break;
    case Hot::Released:
        endLongPressDrag();
        break;
    case Hot::Other:
        break;
    }
}

// Moves no pointer: it shows, hides and recentres the glass and capture overlays.
void PVEventHandler::magnifierMode(const QString& keyPath, uint64_t oldValue, uint64_t newValue)
{
    PVExtraWindowManager& overlays = parts_.overlays;
    if (keyPath == kActivate) {
        if (newValue != 0) {
            showGlassIfNeeded();
        } else if (oldValue != 0) {
            overlays.dismissControl(PVOverlayControlMagnifierGlass);
            overlays.dismissControl(PVOverlayControlMagnifiedCapture);
        }
        return;
    }
    switch (hotTransition(oldValue, newValue)) {
    case Hot::Click:
        // Each click recentres the overlays on the presentation screen's centre.
        showGlassIfNeeded();
        overlays.setCenter(parts_.handler.pickCenter(), false);
        break;
    case Hot::Hold:
        // Only while control is held and no capture is up. The QPointer drops the delayed work if
        // this handler is deleted first.
        if (parts_.handler.activate.value() && noCapture()) {
            DXLogTaggedDebug(kLongPressTag, "long pressed start");
            overlays.hide(true, PVOverlayControlMagnifierGlass);
            const QPointer<PVEventHandler> self(this);
            PVMainQueue::afterMilliseconds(kCaptureDelayMs, [self] {
                // A release or a mode change within the delay has already
                // ended the hold: a capture shown now would stay behind.
                if (self.isNull() || self->parts_.handler.hotButtonPressed.value() != 2 ||
                    self->parts_.handler.buttonMode() != PVButtonModeMagnifier) {
                    return;
                }
                self->parts_.overlays.startShowingAtPoint(self->parts_.overlays.currentCenter(),
                                                          PVOverlayControlMagnifiedCapture);
            });
        }
        break;
    case Hot::Released:
        DXLogTaggedDebug(kLongPressTag, "long pressed end");
        // Shows the glass again and removes the capture, whether or not the delayed capture was
        // shown yet.
        overlays.hide(false, PVOverlayControlMagnifierGlass);
        overlays.dismissControl(PVOverlayControlMagnifiedCapture);
        break;
    case Hot::Other:
        break;
    }
}
