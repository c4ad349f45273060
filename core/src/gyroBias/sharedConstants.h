#pragma once

// Values several classes of the gyroscope offset estimation share: the marks
// of a value that is not known, unit conversions, the short window of the
// bias corrector's statistics, the largest offset a calibration allows, and
// the rule by which a rate channel is quiet enough to judge an offset
// measured on a table.

#include <cmath>
#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "calibration/dcdData.h"
#include "numerics/FloatingPoint.h"
#include "numerics/sampleRate.h"

namespace vnx::gyroBias {

/// A variance, rate or weight that is not known: 2^31, the upper
/// saturation of Fp32.
inline constexpr float kUnknown = Fp32::kMax;
/// A block or sample that does not exist: -2^31, the lower saturation.
inline constexpr float kUnknownLow = Fp32::kMin;
/// degC: a temperature that is not known, as a stored state keeps it.
inline constexpr float kNoTemperatureDegC = VNX_DCD_NO_TEMPERATURE;
/// The smallest value a single-precision test treats as nonzero: 2^-23,
/// one unit in the last place of 1.
inline constexpr float kSmallValue = 1.1920929e-7f;

inline constexpr float kSecondsPerUs = 1e-6f;
inline constexpr float kHoursPerS = 0.00027777778f; // 1 / 3600

/// degC/s: the temperature rate assumed for a device that reports no
/// temperature (or before one is measured), up to a change of
/// kAssumedMaxTemperatureChangeDegC (100 s of it). Tuned.
inline constexpr float kAssumedTemperatureRateDegCPerS = 0.125f;
inline constexpr float kAssumedMaxTemperatureChangeDegC = 12.5f;

/// degC the temperature may have changed by in `seconds` without a reading.
inline Fp32 assumedTemperatureChange(Fp32 seconds)
{
    return min(seconds * Fp32(kAssumedTemperatureRateDegCPerS), Fp32(kAssumedMaxTemperatureChangeDegC));
}

/// degC: the largest temperature (magnitude) the offset uncertainty accounts
/// for, and the one assumed without a reading. Tuned.
inline constexpr float kLargestTemperatureSpanDegC = 50.0f;

/// The largest zero-rate offset a calibration allows on any axis, rad/s:
/// three times its initial uncertainty, plus its temperature coefficient over
/// the largest temperature span, and at least its smallest offset term. An
/// offset that follows the declared coefficient from 0 to 50 degC stays
/// within it, a nominal calibration's included.
struct OffsetRange
{
    /// The initial uncertainty counts this many times. Tuned.
    static constexpr float kInitSigmas = 3.0f;

    static Fp32 of(const FixedPointCal::Output& cal)
    {
        const Fp32 bound = Fp32(kInitSigmas) * abs(Fp32(cal.zroInitSigma)) +
                           abs(Fp32(cal.zroTempCoef)) * Fp32(kLargestTemperatureSpanDegC);
        return max(bound, abs(Fp32(cal.zroMinTerm)));
    }
};

/// s: the short window of the bias corrector. Its statistics, its on-table
/// detector and its offset-window check look at the last 0.16 s of samples
/// (20 at 125 Hz), and an offset measured on a table over it has the
/// measurement variance divided by that many samples.
inline constexpr float kShortWindowS = 0.16f;
/// The most samples the short window keeps: the whole 0.16 s up to 218.75
/// samples per second, less above.
inline constexpr int kShortWindowMaxSamples = 35;

/// The spread a still rate channel shows over a still run, in its noise or
/// in the smallest offset term, and the channel quieter than that which can
/// judge an offset measured on a table by its own noise (else the
/// acceleration, or the nominal level, has to). The on-table detector
/// limits its channels by it and the offset filter judges table offsets by
/// it: both take it from here, at the calibration's rate.
struct StillRateSpread
{
    /// Times the calibration's smallest zero-rate-offset term.
    static constexpr float kMinTermFactor = 1.2f;
    /// Noise standard deviations of the channel over a still run at the
    /// fitted rate.
    static constexpr float kNoiseSigmas = 5.0f;
    /// rad/s: a channel whose spread exceeds this is too noisy to judge by
    /// (about 1 deg/s).
    static constexpr float kQuietLimitRadPerS = 0.017f;
    /// The still run the deviations were fitted to: 0.4 s (the on-table
    /// detector's confirmation) at 125 Hz.
    static constexpr FittedPeriod kFittedPeriod{8000};
    static constexpr float kRunS = 0.4f;

    /// How many more noise deviations a still run of kRunS spans at rateHz
    /// than at the fitted rate. The largest excursion of Gaussian noise over
    /// N samples grows about as sqrt(2 ln N): the same 0.4 s holds eight
    /// times the samples at 1 kHz, and at the fitted deviations a device
    /// lying still there would seldom be answered. Fewer samples keep the
    /// fitted deviations (1).
    static Fp32 sigmaScale(float rateHz)
    {
        const std::int32_t fitted = kFittedPeriod.samplesIn(kRunS);
        const std::int32_t run = roundWindowLength(rateHz * kRunS);
        if (fitted < 2 || run <= fitted)
            return Fp32(1.0f);
        return Fp32(static_cast<float>(
            std::sqrt(std::log(static_cast<double>(run)) / std::log(static_cast<double>(fitted)))));
    }

    /// rad/s: max(1.2 x smallest offset term, the run's noise deviations x
    /// |noise| of the axis), at the calibration's rate.
    static Fp32 of(const FixedPointCal::Output& cal, int axis)
    {
        return max(Fp32(kMinTermFactor) * Fp32(cal.zroMinTerm),
                   Fp32(kNoiseSigmas) * sigmaScale(cal.rate) * abs(cal.rsNoise[axis]));
    }
};

} // namespace vnx::gyroBias
