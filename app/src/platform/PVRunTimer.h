#pragma once

// A one-shot timer of the main thread whose delay is kept to the nanosecond.
// Qt's timers count whole milliseconds, which a frame of 16.67 ms is not: a
// frame timer on them either comes a little early (two runs in one frame) or
// a little late (work held longer than a frame). The program's timer is a
// timerfd watched by the main loop; tests put in a timer they fire
// themselves.

#include <chrono>
#include <functional>
#include <memory>

class PVRunTimer
{
  public:
    using Fire = std::function<void()>;
    using Factory = std::function<std::shared_ptr<PVRunTimer>(Fire fire)>;

    virtual ~PVRunTimer() = default;
    /// Calls the timer's function once on the main thread, `delay` from now
    /// (at once for a delay of zero or less); a start while the timer waits
    /// moves it to the new time.
    virtual void start(std::chrono::nanoseconds delay) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    /// The program's timer: made on the main thread; it may be let go of on
    /// any thread (it is then deleted on the main thread).
    static std::shared_ptr<PVRunTimer> precise(Fire fire);
};
