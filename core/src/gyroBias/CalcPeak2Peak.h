#pragma once

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "gyroBias/rsChannels.h"
#include "gyroBias/sharedConstants.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"

namespace vnx {

/// Short-window statistics of the bias corrector: a ring of the last N
/// samples (N = 0.16 s of samples, at most 35) of the active rate channels
/// followed by acceleration x, y, z, with the spread, smallest and largest
/// value of each channel over the window.
class CalcPeak2Peak
{
    VNX_LOG_DEFAULT(CalcPeak2Peak);

  public:
    static constexpr int kMaxEntries = gyroBias::kShortWindowMaxSamples;
    /// Rate channels (2 or 3) then acceleration x, y, z.
    static constexpr int kMaxChannels = 6;

    struct Output
    {
        std::uint8_t valid = 0;    ///< the ring holds a full window
        Fp32 spread[kMaxChannels]; ///< largest - smallest
        Fp32 min[kMaxChannels];
        Fp32 max[kMaxChannels];
    };

    CalcPeak2Peak() = default;

    /// Empties the window: valid again from the N-th sample on.
    void init(const FixedPointCal::Output& cal, std::uint8_t rsChannels = kRsChannelsDefault);
    /// Stores one sample (rsChannels rates, then three accelerations) and
    /// gives the window statistics once the ring is full.
    void process(const Fp32* input, Output& out);
    /// Per rate channel the window sum divided by N, after a process call
    /// that gave valid statistics.
    void calcRsMean(Fp32* mean) const;

    std::uint32_t entries() const { return entries_; }
    int channelCount() const { return rsChannels_ + 3; }

  private:
    /// Floats per ring entry: the channels padded to two vectors of four.
    static constexpr int kRingLanes = 8;
    /// Leading lanes whose window sums are kept: the rate channels.
    static constexpr int kSumLanes = 4;

    /// process with the channel count known at compile time (5 or 6), so
    /// the copies in and out are unrolled.
    template <int kChannels> void processChannels(const Fp32* input, Output& out);
    /// Folds the entry just written at `index` into the newer part.
    void foldNewest(std::uint32_t index);
    /// The older part's smallest and largest from each entry to the end,
    /// once the ring has come round.
    void takeOlderEnds();
    /// The window's statistics with `newest` the entry just written.
    void join(std::uint32_t newest, float* lo, float* hi);

    float ring_[kMaxEntries][kRingLanes] = {};
    // Entries 0 to the newest: smallest, largest and the rate lanes' sum in
    // the ring's order.
    float newerMin_[kRingLanes] = {};
    float newerMax_[kRingLanes] = {};
    float newerSum_[kSumLanes] = {};
    // Per entry i, of the entries i to the end of the ring when it last came
    // round; entry N is the empty end.
    float olderMin_[kMaxEntries + 1][kRingLanes] = {};
    float olderMax_[kMaxEntries + 1][kRingLanes] = {};
    float rsSum_[kSumLanes] = {}; ///< window sums of the last valid statistics
    std::uint32_t entries_ = 1;   ///< N
    std::uint16_t fill_ = 0;
    std::uint8_t position_ = 0;
    Fp32 meanScale_; ///< 1 / N
    std::uint8_t rsChannels_ = kRsChannelsDefault;
};

} // namespace vnx
