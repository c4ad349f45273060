#pragma once

// Run timers that fire only when the test says, for tests of paced work
// without waiting: the factory's timers note each start, and fire() calls
// the one that is waiting, as the main loop would once its time has come.

#include "platform/PVRunTimer.h"

#include <chrono>
#include <memory>
#include <vector>

class ManualRunTimers
{
  public:
    class Timer final : public PVRunTimer
    {
      public:
        explicit Timer(Fire fire) : fire_(std::move(fire)) {}
        void start(std::chrono::nanoseconds delay) override
        {
            delays.push_back(delay);
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }
        /// Fires when started; false (and nothing) otherwise.
        bool fire()
        {
            if (!active_) {
                return false;
            }
            active_ = false;
            fire_();
            return true;
        }

        /// The delay of every start, in order.
        std::vector<std::chrono::nanoseconds> delays;

      private:
        Fire fire_;
        bool active_ = false;
    };

    PVRunTimer::Factory factory()
    {
        return [this](PVRunTimer::Fire fire) {
            auto timer = std::make_shared<Timer>(std::move(fire));
            timers_.push_back(timer);
            return timer;
        };
    }

    /// The last timer made (null before the first).
    Timer* last() const { return timers_.empty() ? nullptr : timers_.back().get(); }

  private:
    std::vector<std::shared_ptr<Timer>> timers_;
};
