#pragma once

// What the main thread must see of each presenter event, decided on the
// worker thread that reports it, before the main thread is woken. The noise
// filter runs here, on every event in the order reported, so its state is
// what it would be on the main thread. An event goes on when one of its
// values other than the movement differs from the last event that went on
// (the main thread then has something to change), or when the filter hands
// a movement on that the main thread handles: while the pointer button is
// held (the pointer overlay follows it) and the route gives the overlays no
// scale of their own, or while mouse movement goes to the main thread (see
// PVHIDEventHandler::mouseMovementRoute). Mouse movement that moves the
// system pointer, and with an overlay scale the movement while the pointer
// button is held, are handed out here, scaled, for the reporting thread
// itself to move the pointer or the pointer overlays. Everything else would
// change nothing and stays here: in blackout mode the reports of a moving
// presenter wake nothing.

#include "device/hidCallback.h"
#include "runtime/PVMotionNoiseFilter.h"
#include "runtime/PVMouseMovementRoute.h"

#include <QPointF>
#include <atomic>
#include <mutex>
#include <optional>

/// A presenter event as it goes on to the main thread, with the movement the
/// noise filter handed on (none when it held the movement back or the event
/// has none).
struct PVGatedPresenterEvent
{
    PresenterEvent event;
    std::optional<QPointF> movement;
};

/// Where one presenter event goes.
struct PVPresenterEventPassage
{
    /// What goes on to the main thread, if anything.
    std::optional<PVGatedPresenterEvent> forMainThread;
    /// A move of the system pointer, already scaled, for the reporting
    /// thread; `drag` while the hot button is held.
    std::optional<QPointF> pointerMove;
    bool drag = false;
    /// A move of the pointer overlays, already scaled, for the reporting
    /// thread.
    std::optional<QPointF> overlayMove;
};

class PVPresenterEventGate
{
  public:
    /// Any thread (one call at a time, in the order of reporting: the
    /// caller keeps its lock until the event is queued and the pointer
    /// moved): where the event goes.
    PVPresenterEventPassage pass(const PresenterEvent& event);

    /// Any thread: where mouse movement goes now. The main thread until said
    /// otherwise.
    void setMouseMovementRoute(PVMouseMovementRoute route);
    PVMouseMovementRoute mouseMovementRoute() const;

    /// The filter, for setting up and looking at its state while no worker
    /// thread reports.
    PVMotionNoiseFilter& filter() { return filter_; }
    const PVMotionNoiseFilter& filter() const { return filter_; }

  private:
    PVMotionNoiseFilter filter_;
    std::optional<PresenterEvent> lastPassed_;
    mutable std::mutex routeMutex_;
    PVMouseMovementRoute route_;
};
