/*
 * Builds the callback that worker threads call for each presenter event, and holds the two
 * main-thread steps that feed the device event handler. PVQueueOnMainThread puts the gate, the
 * hand-off queue and the pointer hooks in one shared Road, which the returned callback keeps
 * alive. Each call locks the Road, asks the gate, queues the main-thread part, then moves the
 * pointer and the overlays, in that order. PVSendPresenterEvent and PVHandOnMovement only
 * translate an event or a movement into handler calls.
 */
#include "runtime/PVPresenterEventRoute.h"

#include "log/DXLog.h"
#include "platform/PVMainThreadHandOff.h"
#include "runtime/PVHIDEventHandler.h"
#include "runtime/PVMotionNoiseFilter.h"

#include <mutex>

HidCallback PVQueueOnMainThread(std::shared_ptr<PVPresenterEventGate> gate,
                                std::function<void(const PVGatedPresenterEvent&)> handle,
                                PVHandOffPacing pacing, PVReportingThreadPointer pointer)
{
    struct Road
    {
        Road(std::shared_ptr<PVPresenterEventGate> g, std::function<void(const PVGatedPresenterEvent&)> h,
             PVHandOffPacing p, PVReportingThreadPointer r)
            : gate(std::move(g)), pointer(std::move(r)),
              handOff(
                  [handle = std::move(h), handled = pointer.eventHandled](const PVGatedPresenterEvent& event) {
                      handle(event);
                      // eventHandled runs on the main thread only after handle returns, so the
                      // pointer hook hears of the event only once it is fully handled.
                      if (handled) {
                          handled();
                      }
                  },
                  std::move(p))
        {
        }

        std::shared_ptr<PVPresenterEventGate> gate;
        PVReportingThreadPointer pointer;
        PVMainThreadHandOff<PVGatedPresenterEvent> handOff;
        // The reader and the motion thread both report: the gate sees the
        // events, the hand-off takes them and the pointer moves, in one
        // order.
        std::mutex reporting;
    };
    auto road = std::make_shared<Road>(std::move(gate), std::move(handle), std::move(pacing), std::move(pointer));
    // The values are copied: the caller's record may change once it returns.
    return [road](const PresenterEvent& event) {
        std::lock_guard<std::mutex> lock(road->reporting);
        const PVPresenterEventPassage passage = road->gate->pass(event);
        if (passage.forMainThread.has_value()) {
            // Announced before add: once the event is queued the main thread may handle it at
            // once, and eventHandled must not come before eventQueued.
            if (road->pointer.eventQueued) {
                road->pointer.eventQueued();
            }
            road->handOff.add(*passage.forMainThread);
        }
        if (passage.pointerMove.has_value() && road->pointer.move) {
            road->pointer.move(*passage.pointerMove, passage.drag);
        }
        if (passage.overlayMove.has_value() && road->pointer.moveOverlays) {
            road->pointer.moveOverlays(*passage.overlayMove);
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
    // Only exactly 1 counts as held; 0 and any other value go to mouse movement.
    if (pointerPressed == 1) {
        handler.receivePointerPosition(movement.x(), movement.y());
    } else {
        handler.receiveMousePosition(movement.x(), movement.y());
    }
}
