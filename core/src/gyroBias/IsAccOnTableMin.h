#pragma once

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "gyroBias/CalcPeak2Peak.h"
#include "gyroBias/rsChannels.h"
#include "gyroBias/sharedConstants.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"

namespace vnx {

/// Tells a device lying on a table from one held in the hand: every window
/// of the short-window statistics must stay within per-channel limits (an
/// unwatched accelerometer within looser ones), and the watched channels
/// (acceleration when the gyroscope is too noisy to judge, else the rates)
/// must keep their spread over a longer run of windows. While the device
/// stays still it answers true once every 0.24 s: after 0.4 s of samples
/// (50 at 125 Hz), counted again from W = 0.16 s of samples.
class IsAccOnTableMin
{
    VNX_LOG_DEFAULT(IsAccOnTableMin);

  public:
    /// The tunables of the detector; the rate limits follow the still-rate
    /// rule of sharedConstants.h, the window is the short window. Tuned (no
    /// derivation, kept to the bit) unless a line says where a value comes
    /// from.
    struct Params
    {
        /// m/s^2: an acceleration channel is never judged finer than this;
        /// above it, its limit is this many noise deviations.
        float accLimitFloorMps2 = 0.0096f;
        float accNoiseSigmas = 5.0f;
        /// The limit of an unwatched accelerometer's window spread, in
        /// watched limits: far above noise, far below what a turn of a few
        /// degrees per second about a tilted axis moves gravity by within
        /// one window.
        float unwatchedAccLimitScale = 4.0f;
        /// m/s^2: an accelerometer reading beyond 1.5 g is no device at rest.
        float accRangeMps2 = 14.7f;
        /// s: from the start of a still run to the first answer; each answer
        /// restarts the count at the window, so a device lying still is
        /// answered every 0.4 - 0.16 = 0.24 s whatever its sample rate. The
        /// run the noise deviations are fitted to: a run of more samples is
        /// judged by more of them (StillRateSpread::sigmaScale).
        float confirmS = gyroBias::StillRateSpread::kRunS;
    };
    static const Params kParams;

    IsAccOnTableMin() = default;

    void init(const FixedPointCal::Output& cal, std::uint8_t rsChannels = kRsChannelsDefault);
    void reset() { state_ = State{}; }
    /// stats: the window statistics; input: the sample they were built from
    /// (rates, then acceleration x, y, z); periods: sample periods since the
    /// previous call (1 for a plain stream).
    bool process(const CalcPeak2Peak::Output& stats, const Fp32* input, std::uint32_t periods = 1);
    /// Widens the running smallest and largest of the first n watched
    /// channels by the given values.
    void evaAndUpdateBuffer(const Fp32* smallest, const Fp32* largest, int n);

    Fp32 limit(int channel) const { return limit_[channel]; }
    bool accelerationWatched() const { return accWatched_ != 0; }
    std::uint32_t window() const { return window_; }
    std::uint32_t confirmCount() const { return confirmCount_; }

  private:
    /// The still run, restarted by reset.
    struct State
    {
        std::uint32_t counter = 0; ///< sample periods of the run, from the window on; 0 none
        Fp32 runMin[3];            ///< per watched channel, the smallest of the run
        Fp32 runMax[3];            ///< per watched channel, the largest of the run
    };

    /// First statistics channel and count of the watched channels.
    int watchedFirst() const { return accWatched_ ? rsChannels_ : 0; }
    int watchedCount() const { return accWatched_ ? 3 : rsChannels_; }

    // Drawn from the calibration by init.
    Fp32 limit_[CalcPeak2Peak::kMaxChannels]; ///< per statistics channel
    std::uint8_t accWatched_ = 0;
    std::uint32_t window_ = 0;       ///< W, samples
    std::uint32_t confirmCount_ = 0; ///< samples of a still run until it is answered
    std::uint8_t rsChannels_ = kRsChannelsDefault;

    State state_;
};

inline constexpr IsAccOnTableMin::Params IsAccOnTableMin::kParams{};

} // namespace vnx
