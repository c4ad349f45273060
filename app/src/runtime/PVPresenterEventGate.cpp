/*
 * Sorts each presenter event on the reporting thread. The noise filter sees every event, the route
 * is read once under its mutex, and the filtered movement becomes either a scaled pointer move, a
 * scaled overlay move or a movement for the main thread. An event reaches the main thread when its
 * state other than movement differs from the last event passed on, or when the main thread must
 * handle its movement.
 */
#include "runtime/PVPresenterEventGate.h"

namespace {

// Equal in every value but the movement.
bool sameState(const PresenterEvent& a, const PresenterEvent& b)
{
    // dx and dy are left out, so a run of pure moves counts as unchanged state.
    return a.dongleInsert == b.dongleInsert && a.pairState == b.pairState && a.hotState == b.hotState &&
           a.pointerPressed == b.pointerPressed && a.info == b.info;
}

} // namespace

void PVPresenterEventGate::setMouseMovementRoute(PVMouseMovementRoute route)
{
    const std::lock_guard<std::mutex> lock(routeMutex_);
    route_ = route;
}

PVMouseMovementRoute PVPresenterEventGate::mouseMovementRoute() const
{
    const std::lock_guard<std::mutex> lock(routeMutex_);
    return route_;
}

PVPresenterEventPassage PVPresenterEventGate::pass(const PresenterEvent& event)
{
    const std::optional<QPointF> movement = filter_.filter(event.dx, event.dy);
    // A single copy is taken under the lock, so the whole event uses one route even if
    // setMouseMovementRoute runs meanwhile.
    const PVMouseMovementRoute route = mouseMovementRoute();
    PVPresenterEventPassage passage;
    const bool overlays = event.pointerPressed == 1;
    if (movement.has_value() && !overlays && route.target == PVMouseMovementTarget::Pointer) {
        passage.pointerMove = *movement * route.scale;
        passage.drag = event.hotState == 2;
    }
    if (movement.has_value() && overlays && route.overlayScale.has_value()) {
        passage.overlayMove = *movement * *route.overlayScale;
    }
    // With the pointer button held and no overlay scale, the main thread moves the overlays. With
    // the button up and target Nowhere, nothing moves, and the event passes only if its state
    // changed.
    const bool mainMoves =
        movement.has_value() &&
        (overlays ? !passage.overlayMove.has_value() : route.target == PVMouseMovementTarget::MainThread);
    // With no event passed yet, the first one always goes on.
    const bool changed = !lastPassed_.has_value() || !sameState(*lastPassed_, event);
    if (changed || mainMoves) {
        lastPassed_ = event;
        // A change carries its movement along unless the reporting thread
        // makes it here.
        const bool movedHere = passage.pointerMove.has_value() || passage.overlayMove.has_value();
        // The movement goes on only when neither move was made here, so the main thread never
        // applies it a second time.
        passage.forMainThread = PVGatedPresenterEvent{event, movedHere ? std::nullopt : movement};
    }
    return passage;
}
