#include "runtime/PVCursorManager.h"

#include "platform/PVFramePacer.h"
#include "platform/X11InputLayer.h"
#include "settings/PVGlobalObjectManager.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// The framework's point-in-rectangle test: lower edges in, upper edges out.
bool frameContains(const QRectF& frame, QPointF point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
           point.y() < frame.bottom();
}

} // namespace

PVCursorManager& PVCursorManager::sharedInstance()
{
    // Never destroyed, like the application's other shared objects: the
    // reporting thread moves the pointer until the process ends.
    static PVCursorManager* const manager = [] {
        PVGlobalObjectManager& globals = PVGlobalObjectManager::sharedInstance();
        auto* made = new PVCursorManager(*X11InputLayer::shared(), environmentOf(globals));
        QObject::connect(&globals, &PVGlobalObjectManager::screensUpdated, qApp, [made] { made->screensChanged(); });
        return made;
    }();
    return *manager;
}

PVCursorEnvironment PVCursorManager::environmentOf(const PVGlobalObjectManager& globals)
{
    const PVGlobalObjectManager* source = &globals;
    return PVCursorEnvironment{[source] { return source->allScreens(); },
                               [source] { return source->screenSpace(); },
                               [] {
                                   using namespace std::chrono;
                                   return duration_cast<microseconds>(steady_clock::now().time_since_epoch())
                                       .count();
                               },
                               PVFramePacer::screenFrameInterval};
}

PVCursorManager::PVCursorManager(PVInputLayer& input, PVCursorEnvironment environment)
    : input_(input), environment_(std::move(environment))
{
    screensChanged();
}

void PVCursorManager::refreshScreens(const Lock&)
{
    screens_ = environment_.screens();
    space_ = environment_.space();
    if (environment_.frameInterval) {
        pacer_.setFrame(environment_.frameInterval());
    }
}

void PVCursorManager::screensChanged()
{
    const Lock lock(mutex_);
    refreshScreens(lock);
}

int64_t PVCursorManager::nowNs() const
{
    return environment_.nowMicroseconds() * 1000;
}

void PVCursorManager::startControlCursor()
{
    const Lock lock(mutex_);
    controlling_ = true;
}

void PVCursorManager::stopControlCursor()
{
    const Lock lock(mutex_);
    // A drag begun without control would otherwise leave the button down.
    if (dragOpen_) {
        performDragEnd(lock);
    }
    controlling_ = false;
}

bool PVCursorManager::controlling() const
{
    const Lock lock(mutex_);
    return controlling_;
}

QPointF PVCursorManager::cursorPoint() const
{
    const Lock lock(mutex_);
    return cursorPoint_;
}

uint64_t PVCursorManager::count() const
{
    const Lock lock(mutex_);
    return count_;
}

bool PVCursorManager::movableNow(const Lock&) const
{
    return !lastClickTimeUs_ || environment_.nowMicroseconds() - *lastClickTimeUs_ >= kStillAfterClickUs;
}

bool PVCursorManager::movable() const
{
    const Lock lock(mutex_);
    return movableNow(lock);
}

void PVCursorManager::moveCursorDiffer(QPointF delta, bool drag)
{
    Lock lock(mutex_);
    refreshScreens(lock);
    if (moveBy(delta, drag, lock) && !movesWait(lock)) {
        sendWaitingMove(lock);
    }
}

void PVCursorManager::moveCursorCenter(QPointF point, bool drag)
{
    Lock lock(mutex_);
    refreshScreens(lock);
    if (controlling_ && movableNow(lock)) {
        placeAt(point, drag, lock);
        if (!movesWait(lock)) {
            sendWaitingMove(lock);
        }
    }
}

void PVCursorManager::uncheckMoveCursorCenter(QPointF point, bool drag)
{
    Lock lock(mutex_);
    refreshScreens(lock);
    placeAt(point, drag, lock);
    if (!movesWait(lock)) {
        sendWaitingMove(lock);
    }
}

void PVCursorManager::placeAt(QPointF point, bool drag, const Lock& lock)
{
    for (const PVScreen& screen : screens_) {
        if (frameContains(screen.frame, point)) {
            currentScreen_ = screen;
            break;
        }
    }
    if (currentScreen_) {
        // Upper bounds inclusive, as the platform's pointer allows.
        const QRectF& frame = currentScreen_->frame;
        cursorPoint_ = QPointF(std::clamp(point.x(), frame.left(), frame.right()),
                               std::clamp(point.y(), frame.top(), frame.bottom()));
    }
    heldMove_ = Move{eventPosition(lock), drag};
}

bool PVCursorManager::movesWait(const Lock&) const
{
    // The held move was made before any event still waiting for the main
    // thread (the movements after those wait in their own queue): it need
    // not wait for them.
    return holding_;
}

bool PVCursorManager::moveBy(QPointF delta, bool drag, const Lock& lock)
{
    if (!controlling_ || !movableNow(lock)) {
        return false;
    }
    placeAt(cursorPoint_ + delta, drag, lock);
    return true;
}

void PVCursorManager::moveCursorDifferPaced(QPointF delta, bool drag)
{
    Lock lock(mutex_);
    if (!waiting_.empty()) {
        // Made once the event before it is handled: a click there must land
        // where the pointer was, and the stillness after it and the control
        // it takes apply to this movement.
        waiting_.push_back(WaitingStep{false, delta, drag});
        return;
    }
    if (moveBy(delta, drag, lock) && !movesWait(lock) && pacer_.offer(nowNs())) {
        sendWaitingMove(lock);
    }
}

std::optional<int64_t> PVCursorManager::pacedDeadline(const Lock& lock) const
{
    if (!heldMove_.has_value() || movesWait(lock)) {
        return std::nullopt;
    }
    return pacer_.deadline();
}

std::optional<int64_t> PVCursorManager::dueTime() const
{
    const Lock lock(mutex_);
    const std::optional<int64_t> deadline = pacedDeadline(lock);
    if (!deadline.has_value()) {
        return std::nullopt;
    }
    // On the clock's next microsecond, which sendDueMove reads.
    return (*deadline + 999) / 1000 * 1000;
}

void PVCursorManager::sendDueMove()
{
    Lock lock(mutex_);
    const std::optional<int64_t> deadline = pacedDeadline(lock);
    if (deadline.has_value() && nowNs() >= *deadline) {
        sendWaitingMove(lock);
    }
}

void PVCursorManager::presenterEventQueued()
{
    const Lock lock(mutex_);
    waiting_.push_back(WaitingStep{true, {}, false});
}

void PVCursorManager::presenterEventHandled()
{
    Lock lock(mutex_);
    if (!waiting_.empty()) {
        waiting_.pop_front();
    }
    while (!waiting_.empty() && !waiting_.front().event) {
        const WaitingStep step = waiting_.front();
        waiting_.pop_front();
        moveBy(step.delta, step.drag, lock);
    }
    // Sent at once: the reporting thread learns of no deadline set here.
    if (!movesWait(lock)) {
        sendWaitingMove(lock);
    }
}

void PVCursorManager::sendWaitingMove(const Lock&)
{
    if (heldMove_.has_value()) {
        const Move move = *heldMove_;
        heldMove_.reset();
        input_.motion(move.position, move.drag);
        pacer_.sentHeld(nowNs());
    }
}

void PVCursorManager::holdMoves()
{
    const Lock lock(mutex_);
    holding_ = true;
}

void PVCursorManager::sendHeldMove()
{
    Lock lock(mutex_);
    holding_ = false;
    sendWaitingMove(lock);
}

QPointF PVCursorManager::eventPosition(const Lock&) const
{
    const QPointF position = space_.toDesktop(cursorPoint_);
    if (!currentScreen_) {
        return position;
    }
    // A frame's right and bottom edges on the desktop lie one past its last
    // pixel: there the pointer would show on the neighbouring screen, or
    // nowhere. Hold it on the last pixel of the screen it is confined to.
    const QRectF area = space_.desktopAreaOf(currentScreen_->frame);
    const double pixel = 1.0 / std::max(currentScreen_->scaleFactor, 1.0);
    return QPointF(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - pixel)),
                   std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - pixel)));
}

void PVCursorManager::recenterAtScreen(std::optional<QRectF> screenFrame)
{
    uncheckMoveCursorCenter(screenFrame ? screenFrame->center() : QPointF(0, 0), false);
}

QPointF PVCursorManager::mouseLocation(const Lock& lock)
{
    // The pointer is asked where a held move has put it.
    sendWaitingMove(lock);
    const std::optional<QPointF> position = input_.pointerPosition();
    return position ? space_.fromDesktop(*position) : cursorPoint_;
}

void PVCursorManager::performClick()
{
    Lock lock(mutex_);
    refreshScreens(lock);
    cursorPoint_ = mouseLocation(lock);
    const QPointF position = space_.toDesktop(cursorPoint_);
    uint64_t clickState = 0;
    if (!movableNow(lock)) {
        count_ = std::min<uint64_t>(count_ + 1, 3);
        clickState = count_;
    } else {
        count_ = 1;
    }
    input_.leftButton(position, true, clickState);
    input_.leftButton(position, false, clickState);
    lastClickTimeUs_ = environment_.nowMicroseconds();
}

void PVCursorManager::performDragStart()
{
    Lock lock(mutex_);
    refreshScreens(lock);
    cursorPoint_ = mouseLocation(lock);
    input_.leftButton(space_.toDesktop(cursorPoint_), true, 0);
    dragOpen_ = true;
}

void PVCursorManager::performDragEnd()
{
    Lock lock(mutex_);
    refreshScreens(lock);
    performDragEnd(lock);
}

void PVCursorManager::performDragEnd(const Lock& lock)
{
    if (!controlling_ && !dragOpen_) {
        return;
    }
    cursorPoint_ = mouseLocation(lock);
    input_.leftButton(space_.toDesktop(cursorPoint_), false, 0);
    dragOpen_ = false;
}
