#pragma once

// Adaptive group delay of the gyro-stabilised accelerometer and magnetometer
// filters of the mobile fusion engine. After a gap or a disturbance the delay
// restarts short and grows step by step toward a limit set by the gyroscope
// error; a still device jumps to the settled delay at once and feeds the
// filter the still window's mean. Pure state and functions; the engine
// applies the result to its filter.

#include <cstdint>

#include "numerics/FloatingPoint.h"
#include "numerics/numericConstants.h"
#include "sensorFusionMobile/mobileParams.h"

namespace vnx::mobile {

struct GroupDelay
{
    enum State_e : std::uint8_t
    {
        kGrowingAfterGap = 0,
        kGrowingAfterDisturbance = 1,
        kStill = 2,
        kSettled = 3,
        kAtLimit = 4,
    };

    Fp32 delayS{};      ///< current group delay; 0 or below runs the filter as a pass-through
    Fp32 settledS{};    ///< delay of a still, settled device
    Fp32 coefficient{}; ///< filter coefficient of the current delay
    std::uint8_t state = kGrowingAfterGap;

    /// The delay is the settled one (within the float epsilon).
    bool isSettled() const { return abs(delayS - settledS) <= Fp32(kSmallValueF); }
};

/// What the owner knows about this filter step.
struct GroupDelayStep
{
    std::uint32_t intervalUs; ///< since the previous step; kParams.delay.gapUs or more is a gap
    Fp32 stepS;               ///< T: decimated gyroscope period
    bool disturbed;           ///< the input is out of range or unreliable
    Fp32 disturbedDelayS;     ///< delay to restart from after a disturbance
    Fp32 limitS;              ///< L: longest delay the gyroscope error allows
    bool motion;              ///< the stillness detector saw motion
    bool still;               ///< the stillness detector reported a still window
};

/// How the owner runs its filter after an update.
enum class GroupDelayInput_e
{
    kCurrent,        ///< filter the current vector
    kRestartCurrent, ///< re-initialise the filter, then filter the current vector
    kStillMean,      ///< filter the still window's mean (coefficient 0)
};

GroupDelayInput_e updateGroupDelay(GroupDelay& g, const GroupDelayStep& step);

/// The noise level a filter hands to the fusions, from its own `level`: a
/// fixed `gapResidual` while the delay grows after a gap; while still, the
/// level capped at `stillCap`, the delay settling once the level is within
/// the cap; else the level itself. Inline: asked once per filter step.
inline Fp32 handedResidual(GroupDelay& g, Fp32 level, Fp32 gapResidual, Fp32 stillCap)
{
    if (g.state == GroupDelay::kGrowingAfterGap)
        return gapResidual;
    if (g.state == GroupDelay::kStill) {
        if (level <= stillCap)
            g.state = GroupDelay::kSettled;
        return min(level, stillCap);
    }
    return level;
}

/// Delay limits from the gyroscope error e (rad/s): the larger the error,
/// the less the filters may lean on the integrated rotation. Inline: each
/// is asked once per sample.
inline Fp32 accelerometerDelayLimit(Fp32 gyroErrorRadPerS)
{
    constexpr const Params::Delay& p = kParams.delay;
    if (gyroErrorRadPerS > Fp32(p.errorForFullDelayRadPerS))
        return max(Fp32(p.accShortestLimitS), Fp32(p.accLimitErrorProduct) / gyroErrorRadPerS);
    return Fp32(p.accLongestS);
}

inline Fp32 magnetometerDelayLimit(Fp32 gyroErrorRadPerS)
{
    constexpr const Params::Delay& p = kParams.delay;
    if (gyroErrorRadPerS > Fp32(p.errorForFullDelayRadPerS))
        return Fp32(p.magLimitErrorProduct) / gyroErrorRadPerS;
    return Fp32(p.magLongestS);
}

} // namespace vnx::mobile
