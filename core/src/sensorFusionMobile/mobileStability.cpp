/*
 * Steps the stability class: the stationary, detector-stable and motion flags win in that order,
 * else the previous class decides.
 */
#include "sensorFusionMobile/mobileStability.h"

#include "sensorFusionMobile/mobileParams.h"

namespace vnx::mobile {

std::uint8_t updateStabilityClassification(std::uint8_t previous, const StabilityInputs& in)
{
    if (in.stationary)
        return 1;
    if (in.detectorStable)
        return previous == 1 ? 1 : 3;
    if (in.motion)
        return 4;
    switch (previous) {
    case 1:
    case 2:
        return previous;
    case 3:
        return 4;
    default:
        // Other classes, 0 and 4 among them, become 2 only after a reported window heavier than
        // 0.01.
        return in.windowReported && in.windowWeight > Fp32(kParams.outputs.steadyWindowWeight) ? 2 : previous;
    }
}

} // namespace vnx::mobile
