#pragma once

// Drawing work paced to the screens' refresh: the presenter reports faster
// (125 Hz) than a screen shows frames (typically 60 Hz), so drawing every
// report would draw frames nobody sees. A request runs the work at once when
// it last ran a frame ago or more; otherwise the work runs once, at the next
// frame, for every request made meanwhile (and then sees the latest state).
// Main thread only.

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class PVFramePacer
{
  public:
    using Interval = std::function<std::chrono::nanoseconds()>;

    /// `work` runs on the main thread; `interval` answers the time between
    /// frames when asked (the screens' by default).
    explicit PVFramePacer(std::function<void()> work, Interval interval = screenFrameInterval);
    PVFramePacer(const PVFramePacer&) = delete;
    PVFramePacer& operator=(const PVFramePacer&) = delete;

    /// Asks for the work: at once, or at the next frame.
    void request();
    /// Runs the work at once; a run waiting for the next frame is dropped
    /// (it would do the same).
    void runNow();
    /// True while a run waits for the next frame.
    bool waiting() const { return timer_.isActive(); }

    /// The frame time of the fastest screen of the application, so that no
    /// screen misses a frame; 60 Hz when no screen says.
    static std::chrono::nanoseconds screenFrameInterval();

  private:
    std::function<void()> work_;
    Interval interval_;
    QTimer timer_;
    std::optional<std::chrono::steady_clock::time_point> lastRun_;
};
