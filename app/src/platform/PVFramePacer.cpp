#include "platform/PVFramePacer.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

constexpr double kFallbackRefreshHz = 60.0;

} // namespace

PVFramePacer::PVFramePacer(std::function<void()> work, Interval interval, Clock now,
                           const PVRunTimer::Factory& timer)
    : work_(std::move(work)), interval_(std::move(interval)), now_(std::move(now)),
      timer_((timer ? timer : PVRunTimer::precise)([this] { runNow(); }))
{
}

void PVFramePacer::request()
{
    const auto now = now_();
    const std::chrono::nanoseconds interval = interval_ ? interval_() : std::chrono::nanoseconds(0);
    if (!frameStart_ || now - *frameStart_ >= interval) {
        // Frames follow each other at the screens' pace while requests keep
        // coming; after a quiet while the request begins a frame of its own.
        const auto previous = frameStart_;
        runNow();
        if (previous && now - *previous < 2 * interval) {
            frameStart_ = *previous + interval;
        }
        return;
    }
    if (timer_->isActive()) {
        return; // the waiting run takes this request along
    }
    // Later than the next request at any pace faster than frames: it only
    // runs once the requests have stopped.
    timer_->start(*frameStart_ + 2 * interval - now);
}

void PVFramePacer::runNow()
{
    timer_->stop();
    // A run of the timer, or one out of turn, begins a frame of its own.
    frameStart_ = now_();
    if (work_) {
        work_();
    }
}

std::chrono::nanoseconds PVFramePacer::screenFrameInterval()
{
    double fastestHz = 0.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            fastestHz = std::max(fastestHz, screen->refreshRate());
        }
    }
    const double hz = fastestHz > 1.0 ? fastestHz : kFallbackRefreshHz;
    return std::chrono::nanoseconds(static_cast<int64_t>(1e9 / hz));
}
