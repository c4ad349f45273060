/*
 * Computes the next integration error scale from one still comparison. A drift ratio at or above
 * driftRatio raises k quadratically in that ratio, capped at maxErrorScale and never lowered below
 * k. Otherwise k closes relaxAngleRad/(angle+relaxAngleRad) of its distance to the default.
 */
#include "sensorFusionMobile/mobileIntegrationScale.h"

#include "sensorFusionMobile/mobileParams.h"

namespace vnx::mobile {

Fp32 updateIntegrationErrorScale(Fp32 k, Fp32 deviationRad, Fp32 angleRad)
{
    constexpr const Params::Integration& p = kParams.integration;
    const Fp32 base(p.defaultErrorScale);
    if (deviationRad >= Fp32(p.minDeviationRad) && angleRad >= Fp32(p.minAngleRad)) {
        const Fp32 r = deviationRad / angleRad;
        if (r >= Fp32(p.driftRatio)) {
            const Fp32 x = r / Fp32(p.driftRatio);
            const Fp32 candidate = base * (Fp32(1.0f) + Fp32(p.driftPenalty) * x * x);
            if (candidate >= Fp32(p.maxErrorScale))
                return Fp32(p.maxErrorScale);
            return max(k, candidate);
        }
    }
    return base + Fp32(p.relaxAngleRad) / (angleRad + Fp32(p.relaxAngleRad)) * (k - base);
}

} // namespace vnx::mobile
