#pragma once

// Items handed from any thread to the main thread, a burst at a time: the
// first item of a burst queues one run on the main thread, and items added
// before that run starts join it, so a burst costs the main thread one
// wake-up rather than one per item. The main thread handles every item once,
// in the order added, also when a handler opens a nested event loop (the
// items still waiting are handled there first).

#include "platform/PVMainQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <typename Item>
class PVMainThreadHandOff
{
  public:
    using Handle = std::function<void(const Item&)>;

    /// `handle` runs on the main thread for every item.
    explicit PVMainThreadHandOff(Handle handle) : state_(std::make_shared<State>(std::move(handle))) {}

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
            PVMainQueue::async([state = state_] { run(*state); });
        }
    }

    /// Runs queued on the main thread so far: one per burst.
    uint64_t runsQueued() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->runsQueued;
    }

  private:
    struct State
    {
        explicit State(Handle h) : handle(std::move(h)) {}

        const Handle handle;
        std::mutex mutex;
        // Items from `next` on wait; the vector is emptied (keeping its
        // room) once all are taken, so a steady flow allocates nothing.
        std::vector<Item> waiting;
        size_t next = 0;
        bool runQueued = false;
        uint64_t runsQueued = 0;
    };

    // Takes the items one at a time: a handler that opens a nested event
    // loop lets a later run go on with the items behind it, in order.
    static void run(State& state)
    {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // Items added from now on queue a run of their own, which a
            // nested event loop can carry out.
            state.runQueued = false;
        }
        for (;;) {
            Item item;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                if (state.next == state.waiting.size()) {
                    state.waiting.clear();
                    state.next = 0;
                    return;
                }
                item = std::move(state.waiting[state.next++]);
            }
            state.handle(item);
        }
    }

    std::shared_ptr<State> state_;
};
