#pragma once

// The road of a presenter event from the worker threads to the device event
// handler: the callback filters the movement, leaves out what would change
// nothing (PVPresenterEventGate), moves the system pointer itself when the
// movement is for it, and queues the rest on the main thread; there the
// seven values are logged and handed to the handler one message per value,
// and a filtered movement goes on as pointer-overlay movement or as mouse
// movement.

#include "device/hidCallback.h"
#include "platform/PVMainThreadHandOff.h"
#include "runtime/PVPresenterEventGate.h"

#include <QPointF>
#include <functional>
#include <memory>

class PVHIDEventHandler;

/// The system pointer and the pointer overlays as the reporting thread
/// moves them (the cursor manager's and the overlay manager's paced moves).
struct PVReportingThreadPointer
{
    /// Moves the pointer by `delta` (scaled), as a drag while `drag`.
    std::function<void(QPointF delta, bool drag)> move;
    /// Moves the pointer overlays by `delta` (scaled).
    std::function<void(QPointF delta)> moveOverlays;
    /// An event went to the main thread: the moves that follow wait until
    /// it is handled there (eventHandled, on the main thread), so that a
    /// button it carries lands where the pointer was before them.
    std::function<void()> eventQueued;
    std::function<void()> eventHandled;
};

/// An event callback for the worker threads: each call passes the event
/// through `gate` on the calling thread, moves `pointer` there when the gate
/// hands out a pointer or overlay move, and copies what goes on for `handle` on the
/// main thread, where events run in the order they were reported. A burst
/// of events costs the main thread one wake-up: the first queues a run
/// behind the work queued before, the others join it; with a frame in
/// `pacing`, the main thread runs at most once a frame while events keep
/// coming. Events reported before the main loop runs wait in the queue.
/// Made on the main thread.
HidCallback PVQueueOnMainThread(std::shared_ptr<PVPresenterEventGate> gate,
                                std::function<void(const PVGatedPresenterEvent&)> handle,
                                PVHandOffPacing pacing = {}, PVReportingThreadPointer pointer = {});

/// Logs the event's values (Debug) and hands them to `handler` in this
/// order: receiver, pairing, battery, firmware, hot button, pointer button.
void PVSendPresenterEvent(PVHIDEventHandler& handler, const PresenterEvent& event);

/// A filtered movement: to the overlays while the pointer button is held
/// (`pointerPressed` 1), as mouse movement otherwise.
void PVHandOnMovement(PVHIDEventHandler& handler, QPointF movement, unsigned char pointerPressed);
