/*
 * Advances one filter's group-delay state by one step and tells the owner how to feed its filter.
 * A gap or disturbance resets the delay and state; a still window jumps just below the settled
 * delay with coefficient 0. Otherwise the state picks the delay, and the coefficient changes only
 * when the delay did.
 */
#include "sensorFusionMobile/mobileGroupDelay.h"

#include "numerics/numericConstants.h"

namespace vnx::mobile {

GroupDelayInput_e updateGroupDelay(GroupDelay& g, const GroupDelayStep& step)
{
    const Fp32 halfStep = step.stepS >> 1;
    const Fp32 before = g.delayS;
    Fp32 d = g.delayS;

    if (step.intervalUs >= kParams.delay.gapUs) {
        d = -halfStep;
        g.state = GroupDelay::kGrowingAfterGap;
    }
    // Checked after the gap, so a disturbance wins when both apply.
    if (step.disturbed) {
        d = step.disturbedDelayS;
        g.state = GroupDelay::kGrowingAfterDisturbance;
    }

    const bool settledState = g.state == GroupDelay::kStill || g.state == GroupDelay::kSettled;
    if (settledState && step.motion) {
        g.state = GroupDelay::kAtLimit;
    } else if (!settledState && step.still) {
        // A still window: its mean is as good as a long filter, at once.
        g.state = GroupDelay::kStill;
        // Kept just below settledS, so the next step in kStill sees a changed delay and computes
        // the coefficient for settledS.
        g.delayS = g.settledS - Fp32(kSmallValueF);
        g.coefficient = Fp32(0.0f);
        return GroupDelayInput_e::kStillMean;
    }

    switch (g.state) {
    case GroupDelay::kGrowingAfterGap:
    case GroupDelay::kGrowingAfterDisturbance:
        // From the gap value -T/2, adding T/2 gives 0, a restart. The next step gives T/2, and
        // from then on positive delays are scaled before adding.
        if (d > Fp32(0.0f))
            d = d * Fp32(kParams.delay.growthPerStep);
        d = min(d + halfStep, step.limitS);
        if (d == step.limitS)
            g.state = GroupDelay::kAtLimit;
        break;
    case GroupDelay::kStill:
    case GroupDelay::kSettled:
        d = g.settledS;
        break;
    default:
        d = step.limitS;
        break;
    }

    g.delayS = d;
    if (d == before)
        return GroupDelayInput_e::kCurrent;
    if (d > Fp32(0.0f)) {
        const Fp32 half = d >> 1;
        // For d = T this gives -(T/2)/(3T/2) = -1/3.
        g.coefficient = -half / (step.stepS + half);
        return GroupDelayInput_e::kCurrent;
    }
    g.coefficient = Fp32(0.0f);
    return GroupDelayInput_e::kRestartCurrent;
}

} // namespace vnx::mobile
