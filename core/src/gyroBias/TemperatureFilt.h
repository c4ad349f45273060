#pragma once

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"

namespace vnx {

/// Smooths the device temperature with a first-order filter whose gain
/// follows how fast the temperature moves: every half second of samples the
/// block mean is compared with the reference, and a change of 0.1 degC or
/// more sets the gain to 10 x change / samples (0.0001 to 0.01).
class TemperatureFilt
{
    VNX_LOG_DEFAULT(TemperatureFilt);

  public:
    /// The tunables of the filter, all tuned (no derivation; kept to the
    /// bit).
    struct Params
    {
        /// The gain after a restart, and the largest one.
        float initialGain = 0.01f;
        float maxGain = 0.01f;
        float minGain = 0.0001f;
        /// degC: a block-mean change of this or more counts as the
        /// temperature moving...
        float changeThresholdDegC = 0.1f;
        /// ... and sets the gain to this many times the change over the
        /// samples since the last gain update.
        float gainPerChange = 10.0f;
        /// s: the length of a block.
        float blockS = 0.5f;
    };
    static const Params kParams;

    struct Output
    {
        std::uint8_t valid = 0; ///< the filter ran (from the third sample after a restart)
        Fp32 temperature;       ///< smoothed, degC
        Fp32 variance;          ///< of the smoothed value, degC^2
    };

    TemperatureFilt() = default;

    /// Gap limit (one second of samples), block length (half a second),
    /// measurement variance; then reset.
    void init(const FixedPointCal::Output& cal);
    void reset();
    /// gap: samples since the previous call; above one second the filter
    /// restarts at T.
    void process(Fp32 temperatureDegC, std::uint32_t gap, Output& out);

    Fp32 gain() const { return state_.gain; }
    Fp32 reference() const { return state_.reference; }

  private:
    /// Drawn from the calibration by init.
    struct Coefficients
    {
        Fp32 measurementVariance;      ///< R_T, degC^2
        std::uint32_t gapLimit = 0;    ///< samples, one second's
        std::uint32_t blockLength = 1; ///< samples, at least one
    };

    /// What reset starts afresh (the variance from the measurement's).
    struct State
    {
        Fp32 reference;                 ///< T_r, degC at the last gain update
        std::uint32_t sinceUpdate = 0;  ///< n, calls since the last gain update
        Fp32 gain{kParams.initialGain}; ///< g
        Fp32 smoothed;                  ///< T_f, degC
        Fp32 variance;                  ///< V, degC^2
        Fp32 blockSum;                  ///< S, degC
        std::uint32_t startUp = 1;      ///< u: 1 after a restart, filtering from 3 on
        std::uint32_t blockCount = 0;   ///< k
    };

    Coefficients coefficients_;
    State state_;
};

inline constexpr TemperatureFilt::Params TemperatureFilt::kParams{};

} // namespace vnx
