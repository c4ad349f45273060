// The delegate's launch of the presenter runtime and its routing of presenter
// events to the device event handler.

#include "application/PVAppDelegate.h"

#include "log/DXLog.h"
#include "log/PVTimingTrace.h"
#include "overlays/PVExtraWindowManager.h"
#include "platform/PVMainThreadHandOff.h"
#include "runtime/PVCursorManager.h"
#include "runtime/PVHIDEventHandler.h"
#include "runtime/PVPresenterEventRoute.h"
#include "settings/PVDevice.h"
#include "settings/PVGlobalObjectManager.h"

#include <QObject>

namespace {

// The earlier of two times, either of which may be absent.
std::optional<int64_t> PVEarlierDue(std::optional<int64_t> a, std::optional<int64_t> b)
{
    if (!a.has_value()) {
        return b;
    }
    return b.has_value() ? std::min(*a, *b) : a;
}

} // namespace

void PVAppDelegate::applicationDidFinishLaunching()
{
    launchPresenterRuntime();
    finishLaunching();
}

void PVAppDelegate::launchPresenterRuntime()
{
    createGlobalObjectManager();
    logProfilePath();
    setCalibrationFolder();
    setButtonOnlyModeFromSettings();
    clearRecentMovements();
    installEventCallback();
    startObservingSettings();
    askPresentationProgramVersion();
    startWorkerThreads();
}

void PVAppDelegate::createGlobalObjectManager()
{
    globals_ = &launchParts.globalObjectManager();
}

void PVAppDelegate::logProfilePath()
{
    DXLogDebug("profile path %s", launchParts.documentPath().toUtf8().constData());
}

void PVAppDelegate::setCalibrationFolder()
{
    launchParts.setDcdFolderPath(launchParts.dcdDocumentPath().toStdString());
}

void PVAppDelegate::setButtonOnlyModeFromSettings()
{
    launchParts.setButtonOnlyModeForButtonMode(launchParts.settingDevice().buttonSetting.value());
}

void PVAppDelegate::clearRecentMovements()
{
    gate_->filter().clearRecentDiffer();
}

void PVAppDelegate::installEventCallback()
{
    PVHIDEventHandler* handler = &launchParts.eventHandler();
    PVCursorManager* cursor = &handler->cursor();
    PVExtraWindowManager* overlays = &handler->overlays();
    const std::weak_ptr<char> life = life_;
    // The pointer moves and overlay drawings of a run's events are done once,
    // at its end.
    PVHandOffPacing pacing{launchParts.frameInterval, [handler] { handler->holdMovements(); },
                           [handler] { handler->sendHeldMovements(); }, launchParts.frameTimer};
    // Mouse movement that moves the system pointer, and movement that moves
    // the pointer overlays, do so on the reporting thread, paced to the
    // screens' frames; the main thread hears only of what changes there.
    const auto eventQueued = [cursor, overlays] {
        cursor->presenterEventQueued();
        overlays->presenterEventQueued();
    };
    const auto eventHandled = [cursor, overlays] {
        cursor->presenterEventHandled();
        overlays->presenterEventHandled();
    };
    PVReportingThreadPointer pointer{[cursor](QPointF delta, bool drag) { cursor->moveCursorDifferPaced(delta, drag); },
                                     [overlays](QPointF delta) { overlays->followPresenter(delta); }, eventQueued,
                                     eventHandled};
    hidcallback_ = PVQueueOnMainThread(
        gate_,
        [handler, life](const PVGatedPresenterEvent& gated) {
            PVTimingTrace::mark(PVTimingStep::Handled, gated.event.dx, gated.event.dy);
            PVSendPresenterEvent(*handler, gated.event);
            if (gated.movement.has_value() && !life.expired()) {
                PVHandOnMovement(*handler, *gated.movement, gated.event.pointerPressed);
            }
        },
        std::move(pacing), std::move(pointer));
    watchMouseMovementRoute(*handler);
    // The reporting thread sends the held moves of both when they fall due.
    const auto due = [cursor, overlays] { return PVEarlierDue(cursor->dueTime(), overlays->dueTime()); };
    const auto sendDue = [cursor, overlays] {
        cursor->sendDueMove();
        overlays->showDueMove();
    };
    launchParts.setHidCallback(hidcallback_, HidCallbackTimer{due, sendDue});
}

void PVAppDelegate::watchMouseMovementRoute(PVHIDEventHandler& handler)
{
    movementWatch_ = std::make_unique<QObject>();
    const std::shared_ptr<PVPresenterEventGate> gate = gate_;
    PVHIDEventHandler* watched = &handler;
    const auto tell = [gate, watched] { gate->setMouseMovementRoute(watched->mouseMovementRoute()); };
    handler.activate.startObserving(movementWatch_.get(), [tell](bool, bool) { tell(); }, false);
    PVDevice& device = launchParts.settingDevice();
    device.buttonSetting.startObserving(movementWatch_.get(), [tell](quint64, quint64) { tell(); }, false);
    device.pointerSpeed.startObserving(movementWatch_.get(), [tell](quint64, quint64) { tell(); }, false);
    tell();
}

void PVAppDelegate::startObservingSettings()
{
    launchParts.startObserving();
}

void PVAppDelegate::askPresentationProgramVersion()
{
    const std::optional<QString> version = launchParts.getPPTVersion();
    if (globals_ != nullptr) {
        globals_->setPptVersion(version.value_or(QStringLiteral("")));
    }
}

void PVAppDelegate::startWorkerThreads()
{
    launchParts.startHidThreads();
}
