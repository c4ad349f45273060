#pragma once

#include <array>
#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "gyroBias/KfRole.h"
#include "gyroBias/rsChannels.h"
#include "log/DefaultLogger.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// Grades how far one zero-rate-offset estimator has converged: a level 0-3
/// that rises with the number of consecutive updates whose estimate stays
/// close to the measured rate. Rates and estimates are indexed by channel.
class EvaluateRsZroConvergeConfidence
{
    VNX_LOG_DEFAULT(EvaluateRsZroConvergeConfidence);

  public:
    /// The tunables of the grading. Tuned (no derivation, kept to the bit)
    /// unless a line says where a value comes from.
    struct Params
    {
        /// (rad/s)^2: an update whose squared distance to the rate, summed
        /// over the channels, is below this counts as close; a restored
        /// "Check" is judged more loosely.
        float closeLimit = 0.00026f;
        float closeLimitRestored = 0.0006f;
        /// Close updates for levels 1, 2 and 3, counted at the reference
        /// rate: 52, 84 and 240 ms of updates.
        float levelUpdatesAtReference[3] = {6.5f, 10.5f, 30.0f};
        float referenceRateHz = 125.0f;
    };
    static const Params kParams;

    EvaluateRsZroConvergeConfidence() = default;
    /// Copies the count, the level and the thresholds; the channel count and
    /// the logger stay.
    EvaluateRsZroConvergeConfidence& operator=(const EvaluateRsZroConvergeConfidence& other)
    {
        state_ = other.state_;
        threshold_ = other.threshold_;
        return *this;
    }

    /// Count and level 0; thresholds of about 0.052, 0.084 and 0.24 s of
    /// close updates (7, 11 and 30 updates at 125 Hz).
    void init(const FixedPointCal::Output& cal, std::uint8_t rsChannels = kRsChannelsDefault);
    /// Count 0; the level stays.
    void reset() { state_.count = 0; }
    std::uint8_t get() const { return state_.level; }
    /// Level = min(level, 3).
    void set(std::uint8_t level) { state_.level = level < 3 ? level : 3; }

    /// One update: rate r and the updated estimate x (rad/s, per channel).
    void process(const qdVectorFixed::Vector3& r, const qdVectorFixed::Vector3& x, KfRole_e role);

    std::uint32_t count() const { return state_.count; }
    std::uint32_t threshold(int i) const { return threshold_[i]; }

  private:
    /// What init starts afresh.
    struct State
    {
        std::uint32_t count = 0; ///< consecutive close updates
        std::uint8_t level = 0;
    };

    // Drawn from the calibration by init.
    std::array<std::uint32_t, 3> threshold_{}; ///< T1, T2, T3: close updates of levels 1, 2, 3
    std::uint8_t rsChannels_ = kRsChannelsDefault;

    State state_;
};

inline constexpr EvaluateRsZroConvergeConfidence::Params EvaluateRsZroConvergeConfidence::kParams{};

} // namespace vnx
