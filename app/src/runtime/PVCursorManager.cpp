#include "runtime/PVCursorManager.h"

#include "platform/X11InputLayer.h"
#include "settings/PVGlobalObjectManager.h"

#include <algorithm>
#include <chrono>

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
    // Never destroyed, like the application's other shared objects.
    static PVCursorManager* const manager = [] {
        return new PVCursorManager(*X11InputLayer::shared(), environmentOf(PVGlobalObjectManager::sharedInstance()));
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
                               }};
}

PVCursorManager::PVCursorManager(PVInputLayer& input, PVCursorEnvironment environment)
    : input_(input), environment_(std::move(environment))
{
}

void PVCursorManager::stopControlCursor()
{
    // A drag begun without control would otherwise leave the button down.
    if (dragOpen_) {
        performDragEnd();
    }
    controlling_ = false;
}

bool PVCursorManager::movable() const
{
    return !lastClickTimeUs_ || environment_.nowMicroseconds() - *lastClickTimeUs_ >= kStillAfterClickUs;
}

void PVCursorManager::moveCursorDiffer(QPointF delta, bool drag)
{
    if (controlling_ && movable()) {
        moveCursorCenter(cursorPoint_ + delta, drag);
    }
}

void PVCursorManager::moveCursorCenter(QPointF point, bool drag)
{
    if (controlling_ && movable()) {
        uncheckMoveCursorCenter(point, drag);
    }
}

void PVCursorManager::uncheckMoveCursorCenter(QPointF point, bool drag)
{
    for (const PVScreen& screen : environment_.screens()) {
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
    const QPointF position = eventPosition();
    if (holding_) {
        heldMove_ = Move{position, drag};
    } else {
        input_.motion(position, drag);
    }
}

void PVCursorManager::sendWaitingMove()
{
    if (heldMove_.has_value()) {
        const Move move = *heldMove_;
        heldMove_.reset();
        input_.motion(move.position, move.drag);
    }
}

void PVCursorManager::sendHeldMove()
{
    holding_ = false;
    sendWaitingMove();
}

QPointF PVCursorManager::eventPosition() const
{
    const PVScreenSpace space = environment_.space();
    const QPointF position = space.toDesktop(cursorPoint_);
    if (!currentScreen_) {
        return position;
    }
    // A frame's right and bottom edges on the desktop lie one past its last
    // pixel: there the pointer would show on the neighbouring screen, or
    // nowhere. Hold it on the last pixel of the screen it is confined to.
    const QRectF area = space.desktopAreaOf(currentScreen_->frame);
    const double pixel = 1.0 / std::max(currentScreen_->scaleFactor, 1.0);
    return QPointF(std::clamp(position.x(), area.left(), std::max(area.left(), area.right() - pixel)),
                   std::clamp(position.y(), area.top(), std::max(area.top(), area.bottom() - pixel)));
}

void PVCursorManager::recenterAtScreen(std::optional<QRectF> screenFrame)
{
    uncheckMoveCursorCenter(screenFrame ? screenFrame->center() : QPointF(0, 0), false);
}

QPointF PVCursorManager::mouseLocation()
{
    // The pointer is asked where a held move has put it.
    sendWaitingMove();
    const std::optional<QPointF> position = input_.pointerPosition();
    return position ? environment_.space().fromDesktop(*position) : cursorPoint_;
}

void PVCursorManager::performClick()
{
    cursorPoint_ = mouseLocation();
    const QPointF position = environment_.space().toDesktop(cursorPoint_);
    uint64_t clickState = 0;
    if (!movable()) {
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
    cursorPoint_ = mouseLocation();
    input_.leftButton(environment_.space().toDesktop(cursorPoint_), true, 0);
    dragOpen_ = true;
}

void PVCursorManager::performDragEnd()
{
    if (!controlling_ && !dragOpen_) {
        return;
    }
    cursorPoint_ = mouseLocation();
    input_.leftButton(environment_.space().toDesktop(cursorPoint_), false, 0);
    dragOpen_ = false;
}
