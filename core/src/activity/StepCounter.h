#pragma once

// Confirms the peaks of one step channel as steps only when their intervals
// form a rhythm: each interval is compared with the one two steps away (the
// same foot), and a step counts when its neighbours on both sides agree
// within the tolerance and it is longer than the minimum interval. Until
// five intervals are known the total is recomputed from the whole history,
// so early steps are counted once a rhythm emerges (the first peak counts
// one at once); after that each peak adds at most one, with a one-time
// correction at the seventh interval.

#include <cstdint>

#include "log/DefaultLogger.h"

struct vnx_StepCounterConfig_s
{
    float toleranceS;   ///< largest difference of two same-foot intervals
    float minIntervalS; ///< shortest interval that can be a step
};

namespace vnx::activity {

class StepCounter
{
    VNX_LOG_DEFAULT(StepCounter);

  public:
    static constexpr int kVersion = 1;
    static constexpr int kHistory = 9;
    /// Intervals before the total grows one step at a time.
    static constexpr int kRecomputeBelow = 5;
    /// Intervals at the one-time correction.
    static constexpr int kCorrectionAt = 7;

    StepCounter() = default;
    ~StepCounter();

    /// Fresh state: empty history, total 0.
    void init(const vnx_StepCounterConfig_s& config);
    /// Derives the sample counts T and M for samples dtS seconds apart.
    void setSamplePeriod(float dtS);
    /// A new shortest interval for samples dtS seconds apart; the history stays.
    void setMinInterval(float minIntervalS, float dtS);
    /// One peak, intervalSamples after the previous one; the change of the total.
    std::int32_t process(std::int32_t intervalSamples);

    std::int32_t total() const { return total_; }
    /// Whether the total grows only one step at a time from now on: the
    /// recomputations of the first intervals and the one-time correction
    /// are behind it (either may confirm several earlier peaks at once).
    bool settled() const { return recorded_ >= kCorrectionAt; }
    /// Whether a peak intervalSamples after the last would keep the same
    /// foot's interval (the one before the last).
    bool sameFootInterval(std::int32_t intervalSamples) const
    {
        return intervals_[kHistory - 2] > 0 && agree(intervalSamples + 1, intervals_[kHistory - 2]);
    }
    /// 0 to 3: how many of the three newest steps were confirmed.
    int rank() const;
    /// Mean of the three newest intervals, in samples.
    float averagePeriod() const;
    /// The newest interval, in samples (0 before the first).
    std::int32_t newestInterval() const { return intervals_[kHistory - 1]; }

    std::int32_t toleranceSamples() const { return toleranceSamples_; }
    std::int32_t minIntervalSamples() const { return minIntervalSamples_; }

  private:
    /// Consistency flags of the history after a new interval.
    void steadyFlags(int* f) const;
    void warmUpFlags(int* f) const;
    bool agree(std::int32_t a, std::int32_t b) const;

    vnx_StepCounterConfig_s config_{};
    std::int32_t toleranceSamples_ = 0;     ///< T
    std::int32_t minIntervalSamples_ = 0;   ///< M
    std::int32_t intervals_[kHistory] = {}; ///< newest last, 0 = empty
    int recorded_ = 0;                      ///< intervals seen, saturating at 8
    std::int32_t total_ = 0;
    std::uint8_t confirmed_[kHistory] = {}; ///< per-step confirmation, newest last
};

} // namespace vnx::activity
