#include "platform/PVRunTimer.h"

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

class PreciseTimer final : public QObject, public PVRunTimer
{
  public:
    explicit PreciseTimer(Fire fire) : fire_(std::move(fire))
    {
        descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (descriptor_ >= 0) {
            notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
            QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
        }
    }

    ~PreciseTimer() override
    {
        delete notifier_;
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }

    void start(std::chrono::nanoseconds delay) override
    {
        active_ = true;
        ++generation_;
        // A zero time disarms a timerfd: the shortest wait stands for "at once".
        const int64_t ns = std::max<int64_t>(delay.count(), 1);
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (descriptor_ < 0 || timerfd_settime(descriptor_, 0, &when, nullptr) != 0) {
            // Without a timerfd the work must still run: on Qt's timer, late by
            // under a millisecond.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(ns));
            QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, generation = generation_] {
                if (generation == generation_) {
                    expired();
                }
            });
        }
    }

    void stop() override
    {
        active_ = false;
        ++generation_;
        if (descriptor_ >= 0) {
            const itimerspec disarmed{};
            timerfd_settime(descriptor_, 0, &disarmed, nullptr);
        }
    }

    bool isActive() const override { return active_; }

  private:
    void expired()
    {
        if (descriptor_ >= 0) {
            uint64_t expirations = 0;
            // Empties the descriptor; after a stop there is nothing to read
            // (EAGAIN), which changes nothing.
            if (read(descriptor_, &expirations, sizeof expirations) < 0) {
                expirations = 0;
            }
        }
        if (!active_) {
            return;
        }
        active_ = false;
        if (fire_) {
            fire_();
        }
    }

    Fire fire_;
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
    uint64_t generation_ = 0; ///< the start a fallback timer belongs to
};

} // namespace

std::shared_ptr<PVRunTimer> PVRunTimer::precise(Fire fire)
{
    auto* timer = new PreciseTimer(std::move(fire));
    // The notifier belongs to the main thread: deleted there, whichever
    // thread lets go of the timer last.
    return std::shared_ptr<PVRunTimer>(timer, [](PVRunTimer* released) {
        auto* object = static_cast<PreciseTimer*>(released);
        if (QThread::currentThread() == object->thread()) {
            delete object;
        } else {
            object->deleteLater();
        }
    });
}
