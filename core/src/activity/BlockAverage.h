#pragma once

// Input brought to the rate a detector was fitted at: samples faster than
// the fitted period are averaged over blocks of the whole number of samples
// nearest to it (FittedPeriod::samplesPer), and the detector runs on the
// block means, at about its own rate whatever the input's. At the fitted
// period and slower a block is one sample and nothing changes.
//
// The sums are kept in double precision: a block of a 5 kHz input holds up
// to a thousand samples.

#include <cstdint>

#include "numerics/sampleRate.h"

namespace vnx::activity {

template <int Channels> class BlockAverage
{
  public:
    /// Blocks of the samples of periodUs nearest to the fitted period; the
    /// block in progress starts afresh.
    void setPeriod(FittedPeriod fitted, std::int32_t periodUs)
    {
        samples_ = fitted.samplesPer(periodUs);
        blockUs_ = static_cast<std::int64_t>(samples_) * periodUs;
        restart();
    }

    /// Adds one sample; true when it completes a block, whose mean is then
    /// in mean.
    bool add(const float* sample, float* mean)
    {
        // At the fitted period and slower a block is the sample itself.
        if (samples_ == 1) {
            for (int k = 0; k < Channels; ++k)
                mean[k] = sample[k];
            return true;
        }
        for (int k = 0; k < Channels; ++k)
            sum_[k] += sample[k];
        if (++count_ < samples_)
            return false;
        for (int k = 0; k < Channels; ++k)
            mean[k] = static_cast<float>(sum_[k] / samples_);
        restart();
        return true;
    }

    void restart()
    {
        count_ = 0;
        for (double& s : sum_)
            s = 0;
    }

    /// Input samples per block (1 until a period is set).
    std::int32_t samples() const { return samples_; }
    /// Samples of the block in progress.
    std::int32_t pending() const { return count_; }
    /// The span of one block in microseconds (0 until a period is set).
    std::int64_t blockUs() const { return blockUs_; }

  private:
    double sum_[Channels] = {};
    std::int32_t count_ = 0;
    std::int32_t samples_ = 1;
    std::int64_t blockUs_ = 0;
};

} // namespace vnx::activity
