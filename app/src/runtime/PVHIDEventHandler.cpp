/*
 * Turns each value of a presenter event into state. It records receiver, pairing, battery and
 * firmware, and posts a notification for each change. It turns button presses and movement into
 * presentation-program commands, the pointer overlay, cursor or overlay moves, and the three
 * observable properties the button-mode actions watch. Each message routine holds its own re-entry
 * flag through Guard, so a call arriving while the same message is still handled is dropped and
 * returns 0. Delayed work goes through later, and generation counters drop timers that a newer
 * click or a newer taking of control has superseded.
 */
#include "runtime/PVHIDEventHandler.h"

#include "log/DXLog.h"
#include "overlays/PVExtraWindowManager.h"
#include "overlays/PVOverlayControl.h"
#include "platform/PVMainQueue.h"
#include "platform/PVNotFound.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "runtime/PVCursorManager.h"
#include "runtime/PVPresentationControl.h"
#include "settings/PVDevice.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"

#include <iterator>

namespace {

QPointF centreOf(const std::optional<PVScreen>& screen)
{
    return screen.has_value() ? screen->frame.center() : QPointF(0, 0);
}

} // namespace

// Only the Guard that set the flag clears it, so a nested Guard reports not entered and leaves the
// outer scope's flag set when it ends.
class PVHIDEventHandler::Guard
{
  public:
    explicit Guard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~Guard()
    {
        if (entered_) {
            flag_ = false;
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    bool entered() const { return entered_; }

  private:
    bool& flag_;
    bool entered_;
};

PVHIDEventHandler& PVHIDEventHandler::sharedInstance()
{
    // Lives for the whole run: delayed work may still reach it at exit.
    static PVHIDEventHandler* const handler = new PVHIDEventHandler(
        PVHIDEventHandlerParts{PVGlobalObjectManager::sharedInstance(), PVModelManager::sharedInstance(),
                               PVExtraWindowManager::sharedInstance(), PVCursorManager::sharedInstance(),
                               PVNotificationCenter::defaultCenter()});
    return *handler;
}

PVHIDEventHandler::PVHIDEventHandler(PVHIDEventHandlerParts parts) : parts_(parts) {}

// Posts only on a real change, but gives up control on every report of an absent receiver, changed
// or not.
int PVHIDEventHandler::receiveDongleInsertChanged(char dongleInsert)
{
    const Guard guard(dongleLock_);
    if (!guard.entered()) {
        return 0;
    }
    const bool inserted = dongleInsert != 0;
    if (parts_.globals.dongleInsert() != inserted) {
        parts_.globals.setDongleInsert(inserted);
        parts_.center.post(kPVDongleNotificationNameInsert);
    }
    if (!parts_.globals.dongleInsert()) {
        setActivate(false);
    }
    return 0;
}

// On a change, the dongle's list follows the pairing: pairing with no device listed adds the
// Development entry, and unpairing with any listed removes that entry. Control is given up on
// every unpaired report.
int PVHIDEventHandler::receivePairStateChanged(short pairState)
{
    const Guard guard(pairedStateLock_);
    if (!guard.entered()) {
        return 0;
    }
    const bool paired = pairState != 0;
    if (parts_.globals.pairedState() != paired) {
        parts_.globals.setPairedState(paired);
        PVDongle& dongle = parts_.models.currentDongle();
        const bool anyPaired = !dongle.pairedDevices().empty();
        if (paired && !anyPaired) {
            dongle.addDevice(kDevelopmentDevice);
        } else if (!paired && anyPaired) {
            dongle.removeDevice(kDevelopmentDevice);
        }
        parts_.center.post(kPVDongleNotificationNameHasWaked);
    }
    if (!parts_.globals.pairedState()) {
        setActivate(false);
    }
    return 0;
}

int PVHIDEventHandler::receiveBattery(uint64_t info)
{
    // Words of 256 and more are firmware bytes for receiveFirmwareVersion; this bound splits each
    // word between the two routines.
    if (info >= 256) {
        return 0;
    }
    const Guard guard(batteryLock_);
    if (!guard.entered()) {
        return 0;
    }
    const quint64 level = info != 0 ? info : PVNotFound;
    PVDevice& device = parts_.models.settingDevice();
    if (device.battery() != level) {
        device.setBattery(level);
        parts_.center.post(kPVDongleNotificationNameBattery);
    }
    return 0;
}

// Example: bytes 0x41, 0x0A, 0x42, 0x00 (lowest first) give "AB": 0x0A is a control character and
// is dropped, and the NUL ends the text.
QString PVFirmwareVersionOfInfo(uint64_t info)
{
    // The settings file keeps the text as XML, which holds no NUL and no
    // control characters: the text ends at the first NUL, and control bytes
    // inside it are left out.
    QString version;
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>((info >> (8 * i)) & 0xFF);
        if (byte == 0) {
            break;
        }
        const QChar character = QChar::fromLatin1(static_cast<char>(byte));
        if (character.category() != QChar::Other_Control) {
            version.append(character);
        }
    }
    return version;
}

int PVHIDEventHandler::receiveFirmwareVersion(uint64_t info)
{
    if (info < 256) {
        return 0;
    }
    const Guard guard(fmverLock_);
    if (!guard.entered()) {
        return 0;
    }
    const QString version = PVFirmwareVersionOfInfo(info);
    PVDevice& device = parts_.models.settingDevice();
    if (device.firmwareVersion() != version) {
        device.setFirmwareVersion(version);
        parts_.center.post(kPVDongleNotificationNameFirmwareVersion);
    }
    return 0;
}

void PVHIDEventHandler::blackout(unsigned char previous, unsigned char state)
{
    // Acts only on a fresh click (0 → 1), the only state written here; the click reset returns the
    // property to 0 later.
    if (state != 1 || previous != 0) {
        return;
    }
    hotButtonPressed.set(1);
    namespace Control = PVPresentationControl;
    const std::optional<PVPresentationRole> role = Control::openRole();
    if (!role.has_value()) {
        DXLogDebug("Neither keynote or PPT is open, directly show blackout screen.");
        return;
    }
    if (Control::isPlaying(*role)) {
        Control::run(*role, PVPresentationOperation::Black);
        return;
    }
    if (*role == PVPresentationRole::Second) {
        DXLogDebug("ppt not playing");
    }
    // A show blanks only once it runs: start it, then blank it a moment
    // later.
    Control::run(*role, PVPresentationOperation::Play);
    // The role is captured by value, and later drops the blanking if the handler is gone within
    // the 50 ms.
    later(kBlackAfterPlayMs, [role = *role] { Control::run(role, PVPresentationOperation::Black); });
}

void PVHIDEventHandler::startStop(unsigned char previous, unsigned char state)
{
    hotButtonPressed.set(state);
    // Every state is recorded, but only a press from released, 0 → 1 or 0 → 2, toggles the show.
    if (state == 0 || previous != 0) {
        return;
    }
    namespace Control = PVPresentationControl;
    const std::optional<PVPresentationRole> role = Control::openRole();
    if (!role.has_value()) {
        DXLogDebug("Neither keynote or PPT is open");
        return;
    }
    Control::run(*role,
                 Control::isPlaying(*role) ? PVPresentationOperation::Stop : PVPresentationOperation::Play);
}

int PVHIDEventHandler::didPressHotButton(unsigned char state)
{
    // The hotButtonLock_ test drops a report arriving while another is still handled, since the
    // Guard below sets that flag. With no mode nothing changes, not even the property.
    if (hotButtonPressed.value() == state || hotButtonLock_) {
        return 0;
    }
    const std::optional<PVButtonMode> mode = buttonMode();
    if (!mode.has_value()) {
        return 0;
    }
    const Guard guard(hotButtonLock_);
    const unsigned char previous = hotButtonPressed.value();
    const bool freshClick = state == 1 && previous == 0;
    switch (*mode) {
    case PVButtonModeBlackout:
        blackout(previous, state);
        break;
    case PVButtonModeSlideShow:
        startStop(previous, state);
        break;
    case PVButtonModeCursor:
        // The button-mode actions see the click before control is taken.
        hotButtonPressed.set(state);
        if (freshClick) {
            setActivate(true);
        }
        break;
    case PVButtonModeHighlighter:
    case PVButtonModeMagnifier:
        // Control is taken before the button-mode actions see the click.
        if (freshClick) {
            setActivate(true);
        }
        hotButtonPressed.set(state);
        break;
    }
    if (state == 1) {
        // Only this click goes back to 0: a hold that followed it at once
        // (the hand, or reports that came together after a busy moment)
        // stays held until its release.
        const uint64_t click = ++clickGeneration_;
        later(kClickResetMs, [this, click] {
            if (clickGeneration_ == click && hotButtonPressed.value() == 1) {
                hotButtonPressed.set(0);
            }
        });
    }
    return 0;
}

int PVHIDEventHandler::didPressPointerButton(unsigned char pressed)
{
    const Guard guard(pointerButtonLock_);
    if (!guard.entered()) {
        return 0;
    }
    // Compared with the state before this report, since the property is set last; any nonzero
    // value records a press, but only 1 shows the overlay.
    if (pressed == 1 && !pointerButtonPressed.value()) {
        parts_.overlays.startShowingAtPoint(centreOf(pickScreen()), PVOverlayControlPointer);
        setActivate(false);
    } else if (pressed == 0 && pointerButtonPressed.value()) {
        parts_.overlays.dismissControl(PVOverlayControlPointer);
    }
    pointerButtonPressed.set(pressed != 0);
    return 0;
}

QPointF PVHIDEventHandler::scaled(double dx, double dy) const
{
    // Example: speed level 2 gives 1.0 × 0.4 = 0.4, so (10, −5) becomes (4, −2); level 4 gives
    // 0.6.
    const double factor = speedScale(parts_.models.settingDevice().pointerSpeed.value()) * kMovementFactor;
    return QPointF(dx * factor, dy * factor);
}

void PVHIDEventHandler::receivePointerPosition(double dx, double dy)
{
    parts_.overlays.setCenterDiffer(scaled(dx, dy), false);
}

void PVHIDEventHandler::receiveMousePosition(double dx, double dy)
{
    const std::optional<PVButtonMode> mode = buttonMode();
    if (!mode.has_value()) {
        return;
    }
    switch (*mode) {
    case PVButtonModeBlackout:
    case PVButtonModeSlideShow:
        setActivate(false);
        break;
    case PVButtonModeCursor:
    case PVButtonModeHighlighter:
        // A hot button held (state 2) makes the move a drag.
        parts_.cursor.moveCursorDiffer(scaled(dx, dy), hotButtonPressed.value() == 2);
        break;
    case PVButtonModeMagnifier:
        parts_.overlays.setCenterDiffer(scaled(dx, dy), false);
        break;
    }
}

PVMouseMovementRoute PVHIDEventHandler::mouseMovementRoute() const
{
    PVMouseMovementRoute route = mouseTargetRoute();
    route.overlayScale = scaled(1.0, 1.0).x();
    return route;
}

PVMouseMovementRoute PVHIDEventHandler::mouseTargetRoute() const
{
    using Target = PVMouseMovementTarget;
    const std::optional<PVButtonMode> mode = buttonMode();
    if (!mode.has_value()) {
        return {Target::Nowhere, 1.0, std::nullopt};
    }
    switch (*mode) {
    case PVButtonModeBlackout:
    case PVButtonModeSlideShow:
        // Movement reaches the main thread only while control or its timer lasts, so that
        // receiveMousePosition can give control up there.
        return {activate.value() || hasActivateTimer() ? Target::MainThread : Target::Nowhere, 1.0,
                std::nullopt};
    case PVButtonModeCursor:
    case PVButtonModeHighlighter:
        return {Target::Pointer, scaled(1.0, 1.0).x(), std::nullopt};
    case PVButtonModeMagnifier:
        return {Target::MainThread, 1.0, std::nullopt};
    }
    // Reached only by a mode value none of the cases matches.
    return {Target::MainThread, 1.0, std::nullopt};
}

void PVHIDEventHandler::holdMovements()
{
    parts_.cursor.holdMoves();
    parts_.overlays.holdFrames();
}

void PVHIDEventHandler::sendHeldMovements()
{
    parts_.cursor.sendHeldMove();
    parts_.overlays.showHeldFrame();
}

std::optional<PVButtonMode> PVHIDEventHandler::buttonMode() const
{
    return buttonModeOf(parts_.models.settingDevice().buttonSetting.value());
}

std::optional<PVScreen> PVHIDEventHandler::pickScreen() const
{
    std::optional<PVScreen> screen;
    switch (parts_.models.settingDevice().presentDesktop()) {
    case PVPresentDesktopAutomatic:
        screen = parts_.overlays.currentScreen();
        break;
    case PVPresentDesktopExtended:
        if (!parts_.globals.extendedScreens().isEmpty()) {
            screen = parts_.globals.extendedScreens().first();
        }
        break;
    default:
        break;
    }
    // Either choice finding no screen, and any other choice, falls back to the primary screen,
    // which may itself be absent.
    return screen.has_value() ? screen : parts_.globals.primaryScreen();
}

QPointF PVHIDEventHandler::pickCenter() const
{
    return centreOf(pickScreen());
}

double PVHIDEventHandler::speedScale(uint64_t speed)
{
    static constexpr double kScales[] = {0.5, 0.75, 1.0, 1.25, 1.5};
    return speed < std::size(kScales) ? kScales[speed] : 1.0;
}

// Taking control again while held keeps the first timer, so the 100 s count from the first taking.
// Giving up clears activateTimer_, which disarms the pending timer through its generation.
// Example: take at 0 s (generation 1), give up at 30 s, take at 40 s (generation 2): the first
// timer fires at 100 s and does nothing, and the second ends control at 140 s.
void PVHIDEventHandler::setActivate(bool flag)
{
    if (flag && !activate.value()) {
        const uint64_t generation = ++timerGeneration_;
        activateTimer_ = generation;
        activateDate_ = QDateTime::currentDateTimeUtc();
        later(kActivateTimeoutMs, [this, generation] {
            if (activateTimer_ == generation) {
                activateTimerAction();
            }
        });
    } else if (!flag) {
        activateTimer_.reset();
    }
    activate.set(flag);
}

void PVHIDEventHandler::activateTimerAction()
{
    setActivate(false);
}

void PVHIDEventHandler::later(int64_t delayMs, std::function<void()> work)
{
    // life_ is destroyed with the handler, which expires this weak pointer, so work that captured
    // this does not run afterwards.
    PVMainQueue::afterMilliseconds(delayMs, [alive = std::weak_ptr<char>(life_), work = std::move(work)] {
        if (!alive.expired()) {
            work();
        }
    });
}
