#pragma once

#include <cstdint>

namespace vnx {

/// Turns the sample numbers of a device's stream into the time stamps its
/// estimators take: unsigned 32-bit microseconds that wrap, period x sample
/// number, so that each step between two samples is the time between them.
///
/// A pause of 2^31 us (about 36 minutes) or more does not fit such a step:
/// as a wrapping difference it reads as a step back, and from 2^32 us on it
/// may read as a short step forward, which would carry the orientation of
/// before the pause over as if nothing had happened. The same holds for a
/// sample number that steps back. Such a sample is stamped one period before
/// the previous one instead: every estimator takes a step back as a pause of
/// unknown length and starts over from it. The stamps then run on from
/// there, period by period.
class SampleClock
{
  public:
    /// The longest step the stamps carry as it is, us.
    static constexpr std::uint64_t kLongestStepUs = 0x7FFFFFFFu;

    /// The next sample starts the stamps afresh.
    void restart() { started_ = false; }

    /// The stamp of the sample numbered `sampleNumber` at `periodUs`. The same
    /// number again (another sensor of the same sample) gets the same stamp.
    std::uint32_t stampUs(std::uint32_t sampleNumber, std::uint32_t periodUs)
    {
        const std::uint32_t plainUs = periodUs * sampleNumber;
        if (!started_) {
            started_ = true;
            offsetUs_ = 0;
        } else if (std::uint64_t{sampleNumber - lastSampleNumber_} * periodUs > kLongestStepUs) {
            offsetUs_ = lastStampUs_ - periodUs - plainUs;
        }
        lastSampleNumber_ = sampleNumber;
        lastStampUs_ = plainUs + offsetUs_;
        return lastStampUs_;
    }

  private:
    bool started_ = false;
    std::uint32_t lastSampleNumber_ = 0;
    std::uint32_t lastStampUs_ = 0;
    /// Added to period x sample number since the last long pause.
    std::uint32_t offsetUs_ = 0;
};

} // namespace vnx
