/*
 * Grades one estimator's convergence. init turns the calibration's sample period into three
 * update-count thresholds. Each process call sums the squared rate-minus-estimate error over the
 * active channels, then extends or clears the run of close updates. It raises the level from that
 * run and finally caps the level by role.
 */
#include "gyroBias/EvaluateRsZroConvergeConfidence.h"

#include <cmath>

namespace vnx {

void EvaluateRsZroConvergeConfidence::init(const FixedPointCal::Output& cal, std::uint8_t rsChannels)
{
    state_ = State{};
    rsChannels_ = clampRsChannels(rsChannels);
    const float periodsPerReference = kParams.referenceRateHz * cal.period;
    for (int i = 0; i < 3; ++i) {
        // At 125 Hz the period is 0.008 s, so periodsPerReference is 1 and the thresholds round to
        // 7, 11 and 30; at 250 Hz they become 13, 21 and 60.
        const float t = std::floor(kParams.levelUpdatesAtReference[i] / periodsPerReference + 0.5f);
        // Clamps into the uint32 range; a zero threshold is met on every call.
        threshold_[i] = t >= 4294967295.0f ? 0xFFFFFFFFu : (t > 0.0f ? static_cast<std::uint32_t>(t) : 0u);
    }
}

void EvaluateRsZroConvergeConfidence::process(const qdVectorFixed::Vector3& r,
                                              const qdVectorFixed::Vector3& x, KfRole_e role)
{
    Fp32 q(0.0f);
    for (int c = 0; c < rsChannels_; ++c) {
        const Fp32 e = r[c] - x[c];
        q += e * e;
    }
    const Fp32 limit(role == KF_ROLE_CHECK_RESTORED ? kParams.closeLimitRestored : kParams.closeLimit);
    std::uint32_t& count = state_.count;
    std::uint8_t& level = state_.level;
    // Saturates rather than wrapping back to "not close" after 2^32 updates.
    if (q < limit) {
        if (count != 0xFFFFFFFFu)
            ++count;
    } else {
        count = 0;
    }

    if (count >= threshold_[2]) {
        level = 3;
    } else if (count >= threshold_[1]) {
        if (level < 2)
            level = 2;
    } else if (count >= threshold_[0]) {
        if (level < 1)
            level = 1;
    }

    // Role caps: a restored Check stays at most 1, Check2 holds only 0 or 3, and Check never shows
    // 1.
    switch (role) {
    case KF_ROLE_CHECK_RESTORED:
        if (level >= 2)
            level = 1;
        break;
    case KF_ROLE_CHECK2:
        if (level != 3)
            level = 0;
        break;
    case KF_ROLE_CHECK:
        if (level == 1)
            level = 0;
        break;
    case KF_ROLE_MAIN:
        break;
    }
}

} // namespace vnx
