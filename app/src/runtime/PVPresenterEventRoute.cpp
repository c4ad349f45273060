#include "runtime/PVPresenterEventRoute.h"

#include "log/DXLog.h"
#include "platform/PVMainThreadHandOff.h"
#include "runtime/PVHIDEventHandler.h"
#include "runtime/PVMotionNoiseFilter.h"

#include <mutex>

HidCallback PVQueueOnMainThread(std::shared_ptr<PVPresenterEventGate> gate,
                                std::function<void(const PVGatedPresenterEvent&)> handle,
                                PVHandOffPacing pacing)
{
    struct Road
    {
        Road(std::shared_ptr<PVPresenterEventGate> g, std::function<void(const PVGatedPresenterEvent&)> h,
             PVHandOffPacing p)
            : gate(std::move(g)), handOff(std::move(h), std::move(p))
        {
        }

        std::shared_ptr<PVPresenterEventGate> gate;
        PVMainThreadHandOff<PVGatedPresenterEvent> handOff;
        // The reader and the motion thread both report: the gate sees the
        // events, and the hand-off takes them, in one order.
        std::mutex reporting;
    };
    auto road = std::make_shared<Road>(std::move(gate), std::move(handle), std::move(pacing));
    // The values are copied: the caller's record may change once it returns.
    return [road](const PresenterEvent& event) {
        std::lock_guard<std::mutex> lock(road->reporting);
        if (const std::optional<PVGatedPresenterEvent> gated = road->gate->pass(event)) {
            road->handOff.add(*gated);
        }
    };
}

void PVSendPresenterEvent(PVHIDEventHandler& handler, const PresenterEvent& event)
{
    constexpr unsigned tag = PVMotionNoiseFilter::kLogTag;
    DXLogTaggedDebug(tag, "(%d, %d, %d, %d)", event.dongleInsert, event.pairState, event.hotState,
                     event.pointerPressed);
    DXLogTaggedDebug(tag, "%.0f, %.0f", static_cast<double>(event.dx), static_cast<double>(event.dy));
    handler.receiveDongleInsertChanged(event.dongleInsert);
    handler.receivePairStateChanged(event.pairState);
    handler.receiveBattery(event.info);
    handler.receiveFirmwareVersion(event.info);
    handler.didPressHotButton(event.hotState);
    handler.didPressPointerButton(event.pointerPressed);
}

void PVHandOnMovement(PVHIDEventHandler& handler, QPointF movement, unsigned char pointerPressed)
{
    if (pointerPressed == 1) {
        handler.receivePointerPosition(movement.x(), movement.y());
    } else {
        handler.receiveMousePosition(movement.x(), movement.y());
    }
}
