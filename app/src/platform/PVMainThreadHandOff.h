#pragma once

// Items handed from any thread to the main thread, a burst at a time: the
// first item of a burst queues one run on the main thread, and items added
// before that run starts join it, so a burst costs the main thread one
// wake-up rather than one per item. The main thread handles every item once,
// in the order added, also when a handler opens a nested event loop (the
// items still waiting are handled there first).
//
// Paced by a frame (the screens' refresh, say), the main thread runs at most
// once a frame while items keep coming: the first item after a quiet while
// runs at once, and each run starts the timer of the next frame's run, which
// takes whatever came meanwhile. No item waits longer than a frame, and the
// timer's run that finds nothing ends the flow without starting another.

#include "platform/PVMainQueue.h"
#include "platform/PVRunTimer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct PVHandOffPacing
{
    /// Time between frames, asked at each run; zero (or no function): every
    /// burst runs at once, however close to the last.
    std::function<std::chrono::nanoseconds()> frame;
    /// Main thread, before a run handles its first item and after it handled
    /// its last: work that the run's items only prepare (a pointer move, a
    /// drawing) is held and then done once for all of them.
    std::function<void()> beforeRun;
    std::function<void()> afterRun;
    /// The timer of the next frame's run (the program's precise one when
    /// empty).
    PVRunTimer::Factory timer;
};

template <typename Item>
class PVMainThreadHandOff
{
  public:
    using Handle = std::function<void(const Item&)>;

    /// `handle` runs on the main thread for every item. Made on the main
    /// thread.
    explicit PVMainThreadHandOff(Handle handle, PVHandOffPacing pacing = {})
        : state_(std::make_shared<State>(std::move(handle), std::move(pacing)))
    {
        if (state_->pacing.frame) {
            const PVRunTimer::Factory make = state_->pacing.timer ? state_->pacing.timer : PVRunTimer::precise;
            // The timer holds the state weakly: the state owns the timer.
            state_->timer = make([weak = std::weak_ptr<State>(state_)] {
                if (const std::shared_ptr<State> state = weak.lock()) {
                    run(*state, true);
                }
            });
        }
    }

    /// Any thread: copies the item for the main thread.
    void add(const Item& item) const
    {
        bool queueRun = false;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->waiting.push_back(item);
            queueRun = !state_->runQueued;
            state_->runQueued = true;
            state_->runsQueued += queueRun ? 1 : 0;
        }
        if (queueRun) {
            PVMainQueue::async([state = state_] { run(*state, false); });
        }
    }

    /// Runs queued on the main thread so far: one per burst (the runs of a
    /// frame's timer not counted).
    uint64_t runsQueued() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->runsQueued;
    }

  private:
    struct State
    {
        State(Handle h, PVHandOffPacing p) : handle(std::move(h)), pacing(std::move(p)) {}

        const Handle handle;
        const PVHandOffPacing pacing;
        std::shared_ptr<PVRunTimer> timer;
        std::mutex mutex;
        // Items from `next` on wait; the vector is emptied (keeping its
        // room) once all are taken, so a steady flow allocates nothing.
        std::vector<Item> waiting;
        size_t next = 0;
        /// A run is queued or the next frame's timer waits: items added now
        /// are taken along.
        bool runQueued = false;
        uint64_t runsQueued = 0;
    };

    static std::chrono::nanoseconds frameOf(const State& state)
    {
        return state.pacing.frame ? state.pacing.frame() : std::chrono::nanoseconds(0);
    }

    // Takes the items one at a time: a handler that opens a nested event
    // loop lets a later run go on with the items behind it, in order.
    static void run(State& state, bool ofTimer)
    {
        const std::chrono::nanoseconds frame = frameOf(state);
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (frame.count() <= 0 || state.timer == nullptr) {
                // Items added from now on queue a run of their own, which a
                // nested event loop can carry out.
                state.runQueued = false;
            } else if (state.next == state.waiting.size()) {
                // Nothing came in the last frame: the flow has stopped, and
                // the next item runs at once.
                if (ofTimer) {
                    state.runQueued = false;
                }
                return;
            }
        }
        if (frame.count() > 0 && state.timer != nullptr) {
            // Started before the items are handled: what comes meanwhile,
            // also while a handler runs a nested loop, runs a frame from now.
            state.timer->start(frame);
        }
        bool began = false;
        for (;;) {
            Item item;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                if (state.next == state.waiting.size()) {
                    state.waiting.clear();
                    state.next = 0;
                    break;
                }
                item = std::move(state.waiting[state.next++]);
            }
            if (!began && state.pacing.beforeRun) {
                state.pacing.beforeRun();
            }
            began = true;
            state.handle(item);
        }
        if (began && state.pacing.afterRun) {
            state.pacing.afterRun();
        }
    }

    std::shared_ptr<State> state_;
};
