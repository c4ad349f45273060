#pragma once

// What the main thread must see of each presenter event, decided on the
// worker thread that reports it, before the main thread is woken. The noise
// filter runs here, on every event in the order reported, so its state is
// what it would be on the main thread. An event goes on when one of its
// values other than the movement differs from the last event that went on
// (the main thread then has something to change), or when the filter hands
// a movement on and movement is wanted: while the pointer button is held
// (the pointer overlay follows it), or while the main thread says that
// mouse movement does something (see PVHIDEventHandler::wantsMouseMovement).
// Everything else would change nothing on the main thread and stays here:
// in blackout mode the reports of a moving presenter wake nothing.

#include "device/hidCallback.h"
#include "runtime/PVMotionNoiseFilter.h"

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

class PVPresenterEventGate
{
  public:
    /// Any thread (one call at a time, in the order of reporting: the
    /// caller keeps its lock until the event is queued): the event for the
    /// main thread, or nothing.
    std::optional<PVGatedPresenterEvent> pass(const PresenterEvent& event);

    /// Any thread: whether mouse movement changes anything on the main
    /// thread now. Wanted until said otherwise.
    void setMouseMovementWanted(bool wanted) { mouseMovementWanted_.store(wanted, std::memory_order_relaxed); }
    bool mouseMovementWanted() const { return mouseMovementWanted_.load(std::memory_order_relaxed); }

    /// The filter, for setting up and looking at its state while no worker
    /// thread reports.
    PVMotionNoiseFilter& filter() { return filter_; }
    const PVMotionNoiseFilter& filter() const { return filter_; }

  private:
    PVMotionNoiseFilter filter_;
    std::optional<PresenterEvent> lastPassed_;
    std::atomic<bool> mouseMovementWanted_{true};
};
