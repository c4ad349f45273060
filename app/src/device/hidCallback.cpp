/*
 * Holds one process-wide slot with the event callback and its timer, each behind a shared pointer
 * under one mutex. Callers copy the pointer under the lock and call through it after releasing the
 * lock, so a callback replaced meanwhile stays alive until its call returns. Clearing the callback
 * also clears the timer.
 */
#include "device/hidCallback.h"

#include <memory>
#include <mutex>

namespace {

struct CallbackSlot
{
    std::mutex mutex;
    std::shared_ptr<const HidCallback> callback;
    std::shared_ptr<const HidCallbackTimer> timer;
};

// Never destroyed: the worker threads report until they are stopped, which
// a process need not do before it ends (a test's).
CallbackSlot& slot()
{
    static CallbackSlot* const instance = new CallbackSlot;
    return *instance;
}

} // namespace

void setHidCallback(HidCallback callback)
{
    auto replacement = callback ? std::make_shared<const HidCallback>(std::move(callback)) : nullptr;
    CallbackSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!replacement) {
        // The timer's work belongs to the callback that goes.
        s.timer.reset();
    }
    s.callback = std::move(replacement);
}

bool reportPresenterEvent(const PresenterEvent& event)
{
    std::shared_ptr<const HidCallback> callback;
    {
        CallbackSlot& s = slot();
        std::lock_guard<std::mutex> lock(s.mutex);
        callback = s.callback;
    }
    if (!callback) {
        return false;
    }
    (*callback)(event);
    return true;
}

void setHidCallbackTimer(HidCallbackTimer timer)
{
    // A timer missing either function counts as empty and removes the one installed.
    auto replacement = timer.due && timer.run ? std::make_shared<const HidCallbackTimer>(std::move(timer)) : nullptr;
    CallbackSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.timer = std::move(replacement);
}

namespace {

std::shared_ptr<const HidCallbackTimer> currentTimer()
{
    CallbackSlot& s = slot();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.timer;
}

} // namespace

std::optional<int64_t> hidCallbackDueTime()
{
    const std::shared_ptr<const HidCallbackTimer> timer = currentTimer();
    // Answers nothing both when no timer is installed and when the installed one has no work
    // waiting.
    return timer ? timer->due() : std::nullopt;
}

void runHidCallbackTimer()
{
    if (const std::shared_ptr<const HidCallbackTimer> timer = currentTimer()) {
        timer->run();
    }
}
