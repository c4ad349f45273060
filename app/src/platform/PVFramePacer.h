#pragma once

// Drawing work paced to the screens' refresh: the presenter reports faster
// (125 Hz) than a screen shows frames (typically 60 Hz), so drawing every
// report would draw frames nobody sees. The work runs at most once per
// frame: a request in a frame that has not run it runs it at once; requests
// in a frame that has wait for the first request of a later frame, which
// runs it once for all of them (with the latest state). While requests keep
// coming, no timer wakes the thread between them (on a virtual machine a
// timer's expiry costs more than the drawing); when they stop, a timer runs
// the waiting work one frame after the next frame began. Main thread only.

#include "platform/PVRunTimer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PVFramePacer
{
  public:
    using Interval = std::function<std::chrono::nanoseconds()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// `work` runs on the main thread; `interval` answers the time between
    /// frames when asked (the screens' by default). The frames are counted
    /// on `now` and the waiting run is started by `timer` (the steady clock
    /// and the program's precise timer by default; tests put in their own).
    explicit PVFramePacer(std::function<void()> work, Interval interval = screenFrameInterval,
                          Clock now = std::chrono::steady_clock::now, const PVRunTimer::Factory& timer = {});
    PVFramePacer(const PVFramePacer&) = delete;
    PVFramePacer& operator=(const PVFramePacer&) = delete;

    /// Asks for the work: at once, or with a request of a later frame.
    void request();
    /// Runs the work at once; a run waiting for the next frame is dropped
    /// (it would do the same).
    void runNow();
    /// True while a run waits for the next frame.
    bool waiting() const { return timer_->isActive(); }

    /// The frame time of the fastest screen of the application, so that no
    /// screen misses a frame; 60 Hz when no screen says.
    static std::chrono::nanoseconds screenFrameInterval();

  private:
    std::function<void()> work_;
    Interval interval_;
    Clock now_;
    std::shared_ptr<PVRunTimer> timer_;
    /// The beginning of the frame in which the work last ran.
    std::optional<std::chrono::steady_clock::time_point> frameStart_;
};
