#include "runtime/PVPresenterEventGate.h"

namespace {

// Equal in every value but the movement.
bool sameState(const PresenterEvent& a, const PresenterEvent& b)
{
    return a.dongleInsert == b.dongleInsert && a.pairState == b.pairState && a.hotState == b.hotState &&
           a.pointerPressed == b.pointerPressed && a.info == b.info;
}

} // namespace

std::optional<PVGatedPresenterEvent> PVPresenterEventGate::pass(const PresenterEvent& event)
{
    const std::optional<QPointF> movement = filter_.filter(event.dx, event.dy);
    const bool changed = !lastPassed_.has_value() || !sameState(*lastPassed_, event);
    const bool moves = movement.has_value() && (event.pointerPressed == 1 || mouseMovementWanted());
    if (!changed && !moves) {
        return std::nullopt;
    }
    lastPassed_ = event;
    return PVGatedPresenterEvent{event, movement};
}
