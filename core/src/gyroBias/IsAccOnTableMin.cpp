#include "gyroBias/IsAccOnTableMin.h"

#include <cmath>

#include "gyroBias/sharedConstants.h"
#include "numerics/sampleRate.h"

namespace vnx {

void IsAccOnTableMin::init(const FixedPointCal::Output& cal, std::uint8_t rsChannels)
{
    rsChannels_ = clampRsChannels(rsChannels);
    using gyroBias::StillRateSpread;
    const std::int32_t w = roundWindowLength(cal.rate * gyroBias::kShortWindowS);
    window_ = w > 0 ? static_cast<std::uint32_t>(w) : 0u;
    const std::int32_t confirm = roundWindowLength(cal.rate * kParams.confirmS);
    confirmCount_ = confirm > 0 ? static_cast<std::uint32_t>(confirm) : 0u;
    state_.counter = 0;
    accWatched_ = 0;
    // A rate channel is never judged finer than the quiet limit; above it the
    // gyroscope is too noisy and acceleration is watched.
    const Fp32 quietLimit(StillRateSpread::kQuietLimitRadPerS);
    for (int c = 0; c < rsChannels_; ++c) {
        limit_[c] = max(StillRateSpread::of(cal, rsAxisOfChannel(c, rsChannels_)), quietLimit);
        if (limit_[c] > quietLimit)
            accWatched_ = 1;
    }
    // The acceleration's noise deviations grow over a run of more samples
    // as the rates' do.
    const Fp32 accSigmas = Fp32(kParams.accNoiseSigmas) * StillRateSpread::sigmaScale(cal.rate);
    for (int j = 0; j < 3; ++j)
        limit_[rsChannels_ + j] = max(accSigmas * abs(cal.accNoise[j]), Fp32(kParams.accLimitFloorMps2));
}

bool IsAccOnTableMin::process(const CalcPeak2Peak::Output& stats, const Fp32* input, std::uint32_t periods)
{
    bool still = stats.valid != 0;
    for (int c = 0; still && c < rsChannels_; ++c)
        still = !(stats.spread[c] > limit_[c]);
    // The acceleration of every window is checked, also when a quiet
    // gyroscope makes the rates the watched channels: a steady turn keeps the
    // rate spread small, and without this check its rate would be taken for
    // the zero-rate offset of a device lying still. Gravity turning with the
    // device moves the reading far more than noise does, so the unwatched
    // accelerometer gets a looser limit than a watched one.
    const Fp32 accLimitScale(accWatched_ ? 1.0f : kParams.unwatchedAccLimitScale);
    const Fp32 accRange(kParams.accRangeMps2);
    for (int j = rsChannels_; still && j < rsChannels_ + 3; ++j)
        still =
            !(stats.spread[j] > accLimitScale * limit_[j]) && input[j] >= -accRange && input[j] <= accRange;
    State& s = state_;
    if (!still) {
        s.counter = 0;
        return false;
    }

    const int first = watchedFirst();
    const int n = watchedCount();
    if (s.counter == 0) {
        s.counter = window_;
        for (int i = 0; i < n; ++i) {
            s.runMin[i] = stats.min[first + i];
            s.runMax[i] = stats.max[first + i];
        }
        return false;
    }

    // The run is counted in sample periods, so an owner that calls once
    // every few periods (a decimated stream, lost samples) is answered after
    // the same time.
    const std::uint32_t before = s.counter;
    s.counter = before + (periods > confirmCount_ ? confirmCount_ : periods);
    if (s.counter < confirmCount_) {
        if (before < 2 * window_ && s.counter >= 2 * window_)
            evaAndUpdateBuffer(stats.min + first, stats.max + first, n);
        return false;
    }
    evaAndUpdateBuffer(stats.min + first, stats.max + first, n);
    for (int i = 0; i < n; ++i) {
        if (s.runMax[i] - s.runMin[i] > limit_[first + i]) {
            s.counter = 0;
            return false;
        }
    }
    s.counter = window_;
    return true;
}

void IsAccOnTableMin::evaAndUpdateBuffer(const Fp32* smallest, const Fp32* largest, int n)
{
    for (int i = 0; i < n && i < 3; ++i) {
        state_.runMin[i] = min(state_.runMin[i], smallest[i]);
        state_.runMax[i] = max(state_.runMax[i], largest[i]);
    }
}

} // namespace vnx
