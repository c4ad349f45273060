/*
 * Records status and button reports against the number of motion samples scripted so far, then
 * plays them back interleaved with the motion's samples. Every report-building call goes through
 * mark, which stamps the report with the motion's current sample count. next hands out each marked
 * report once its stamp is reached, and only then draws the next sample from the motion. The
 * playing state is kept apart from the script, so rewind restarts playback without losing what was
 * scripted.
 */
#include "simulation/PresenterScenario.h"

#include "device/presenterCodes.h"
#include "sensor/defaultScd.h"

PresenterScenario::PresenterScenario(const Options& options)
    : options_(options), motion_(kDefaultScdBlock, options.motion)
{
}

PresenterScenario& PresenterScenario::mark(PresenterReport report)
{
    // The stamp is the sample count at this point of the script, so reports scripted before any
    // motion get 0 and come first.
    marked_.push_back({motion_.sampleCount(), report});
    return *this;
}

PresenterScenario& PresenterScenario::identity()
{
    return mark(statusReport(options_.deviceNumber, receiverStatusIdentity));
}

PresenterScenario& PresenterScenario::paired()
{
    return mark(statusReport(options_.deviceNumber, receiverStatusPaired));
}

PresenterScenario& PresenterScenario::battery(uint8_t level)
{
    const uint8_t data[] = {level};
    return mark(statusReport(options_.deviceNumber, receiverStatusBattery, data));
}

PresenterScenario& PresenterScenario::firmware(const std::array<uint8_t, 8>& version)
{
    return mark(statusReport(options_.deviceNumber, receiverStatusFirmware, version));
}

PresenterScenario& PresenterScenario::button(uint8_t code)
{
    return mark(buttonReport(options_.deviceNumber, code));
}

PresenterScenario& PresenterScenario::still(double seconds)
{
    motion_.still(seconds);
    return *this;
}

PresenterScenario& PresenterScenario::turn(const PresenterMotion::Vector& axis, double rateRadPerS,
                                           double seconds)
{
    motion_.turn(axis, rateRadPerS, seconds);
    return *this;
}

PresenterScenario& PresenterScenario::gap(int samples)
{
    motion_.gap(samples);
    return *this;
}

int64_t PresenterScenario::reportCount() const
{
    return motion_.sampleCount() + static_cast<int64_t>(marked_.size());
}

void PresenterScenario::rewind()
{
    // Only the playing state is reset; marked_ and the motion's script stay, and the motion itself
    // is rewound lazily by the next call to next.
    nextMarked_ = 0;
    samplesSent_ = 0;
    lastSampleTimeUs_ = 0;
    motionStarted_ = false;
}

std::optional<PresenterScenario::TimedReport> PresenterScenario::next()
{
    // marked_ is in script order, so stamps never decrease and only the front one needs checking.
    // With stamps 0, 0, 2, the first two calls return both stamp-0 reports at time 0, then samples
    // 1 and 2, then the stamp-2 report at sample 2's time.
    if (nextMarked_ < marked_.size() && marked_[nextMarked_].afterSamples <= samplesSent_) {
        return TimedReport{lastSampleTimeUs_, marked_[nextMarked_++].report};
    }
    if (!motionStarted_) {
        motion_.rewind();
        motionStarted_ = true;
    }
    const PresenterMotion::Sample* sample = motion_.next();
    if (sample == nullptr) {
        return std::nullopt;
    }
    ++samplesSent_;
    // Time comes from the sample number, so numbers skipped by a gap leave a longer interval; with
    // a 10000 us period, sample 3 comes at 30000 us.
    lastSampleTimeUs_ = sample->number * motion_.periodUs();
    // The cast wraps: firstCounter 0xFFFF with sample 2 gives 0x10000, which becomes 0.
    const auto counter =
        static_cast<uint16_t>(options_.firstCounter + static_cast<uint64_t>(sample->number - 1));
    return TimedReport{lastSampleTimeUs_, motionReport(options_.deviceNumber, counter, sample->counts)};
}
