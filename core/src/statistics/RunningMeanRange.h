#pragma once

// Count, mean, minimum and maximum of N channels, one sample at a time: the
// part of RunningStats a window needs when its mean and spread (largest -
// smallest) are read but never its variance, without the per-sample M2
// update. The mean moves exactly as RunningStats moves it.

#include <cstdint>

#include "numerics/qdVectorFixed.h"
#include "statistics/RunningUpdate.h"
#include "statistics/StatisticsLogger.h"

namespace vnx {

/// T: FloatingPoint<float> or float. K: tells instances apart for their
/// owners and changes no behaviour. Owners read the fields directly;
/// reset() (count 0) makes the next sample the first.
template <typename T, int N, int K> class RunningMeanRange
{
    using MyLogger_VNX_LOG_DEFAULT = log::DefaultLogger;
    statistics::OwnedLogger dftLog_;

  public:
    /// blockName: logger block of the module that owns these statistics.
    explicit RunningMeanRange(const char* blockName) : dftLog_(blockName, this) {}

    RunningMeanRange(const RunningMeanRange&) = delete;
    RunningMeanRange& operator=(const RunningMeanRange&) = delete;

    void reset() { count = 0; }

    void addSample(const qdVectorFixed::vector<T, N>& x)
    {
        const std::uint32_t c = count++;
        if (c == 0) {
            mean = x;
            statistics::startMinMax(min.data(), max.data(), x.data(), N);
            return;
        }
        const T r = T(statistics::runningReciprocal(c));
        for (int i = 0; i < N; ++i)
            statistics::runningMeanStep(mean[i], x[i], r);
        statistics::updateMinMax(min.data(), max.data(), x.data(), N);
    }

    T range(int i) const { return max[i] - min[i]; }

    std::uint32_t count = 0;
    qdVectorFixed::vector<T, N> mean{};
    qdVectorFixed::vector<T, N> min{};
    qdVectorFixed::vector<T, N> max{};
};

} // namespace vnx
