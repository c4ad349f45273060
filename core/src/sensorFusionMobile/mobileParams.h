#pragma once

// Every tunable of the mobile fusion engine, in one place, fixed at build
// time: the engine and its pure helpers read them from kParams, which the
// compiler folds like a literal. Grouped by the stage that uses them; each
// value carries its unit and, where it is not a plain tuning choice, where
// it comes from. Values marked "tuned" have no derivation: they are the
// engine's choices, kept to the bit so that its outputs stay the same.

#include <array>
#include <cstdint>

#include "sensorFusion/SensorFusionWeightedFusion.h"

namespace vnx::mobile {

struct Params
{
    /// Defaults of the client's configuration record.
    struct Configuration
    {
        /// w of the default reorientation; with x = y = z = 0 it means "none",
        /// whatever w is.
        float reorientationW = 10000.0f;
        std::int16_t stabilityTimeS = 3; ///< s of stillness the stability detector needs
        float stabilityThresholdRadPerS = 1.0f;
        float clientThreshold = 0.2f; ///< carried for the client, not read
    } configuration;

    /// Warm-up of BiasCorrectMin from an offset stored in the DCD: that many
    /// samples of a device lying flat, at the given interval and period.
    struct WarmUp
    {
        int samples = 128;
        std::uint32_t intervalUs = 10000;
        float gravityZMps2 = -9.8f; ///< z of a device lying flat; -g, g = 9.8 m/s^2
    } warmUp;

    /// The corrected rate and its uncertainty (pre-accelerometer stage).
    struct Rate
    {
        /// (rad/s)^2: up to this ZRO variance the temperature fit of the still
        /// estimator is trusted over BiasCorrectMin. Tuned.
        float trustedZroVariance = 4.4e-5f;
        /// rad/s: uncertainty of a young still estimate; the float just below
        /// 0.1, kept to the bit.
        float youngEstimateErrorRadPerS = 0.099999994f;
        float settledEstimateErrorRadPerS = 0.01f; ///< of a settled estimate. Tuned.
        /// Estimate weight (0 to 4) above which the still estimate is settled.
        float settledEstimateWeight = 3.5f;
        /// rad/s added for a saturated sample: 150 deg/s (150 x pi / 180).
        float saturatedRateErrorRadPerS = 2.6179938f;
        /// Noise deviations within which a sample at rest reads as the offset;
        /// further out it has begun to turn.
        float restRateBandDeviations = 5.0f;
    } rate;

    /// Adaptive group delay of the gyro-stabilised accelerometer and
    /// magnetometer filters.
    struct Delay
    {
        /// us: an interval this long is a gap in the stream; one beyond the
        /// fusions' 250000 us restart interval.
        std::uint32_t gapUs = 250001;
        float settledS = 0.25f;          ///< settled delay of a quiet sensor. Tuned.
        float quietAccNoiseMps2 = 0.03f; ///< accelerometer noise up to which it is quiet
        float quietMagNoise = 0.003f;    ///< magnetometer noise (field units) likewise
        float longestSettledAccS = 1.0f; ///< cap of the accelerometer's settled delay
        float growthPerStep = 1.01f;     ///< relative growth of a positive delay. Tuned.
        float accDisturbedS = -0.24f;    ///< accelerometer delay after a disturbance. Tuned.
        /// rad/s: gyroscope error above which the delay limits shrink as 1/e.
        float errorForFullDelayRadPerS = 0.22f;
        float accLongestS = 2.0f; ///< accelerometer limit up to that error
        /// s x rad/s: the accelerometer limit above it is this / e, so that it
        /// meets accLongestS at the threshold: 2.0 x 0.22.
        float accLimitErrorProduct = 0.44f;
        float accShortestLimitS = 1.0f; ///< floor of the accelerometer limit
        float magLongestS = 1.0f;       ///< magnetometer limit up to that error
        /// s x rad/s: the magnetometer limit above it, / e: 1.0 x 0.22.
        float magLimitErrorProduct = 0.22f;
    } delay;

    /// Noise levels the accelerometer filter hands to the fusions.
    struct AccFilter
    {
        float gapResidualMps2 = 0.41320428f; ///< after a gap: about 0.042 g. Tuned.
        float stillResidualMps2 = 0.1f;      ///< cap for a still device
    } accFilter;

    /// The magnetometer filter: its disturbance and the noise it hands on.
    struct MagFilter
    {
        /// rad: a heading error beyond 50 deg (50 x pi / 180) is a disturbed field.
        float disturbedHeadingRad = 0.87266463f;
        float gapResidual = 0.014142135f; ///< after a gap: sqrt(2) x 0.01
        float stillResidual = 0.01f;      ///< cap for a still device
        /// Field strength (1.0 = the first field) below which the field is new
        /// and the filter restarts. Tuned.
        float fieldDrop = 0.8f;
    } magFilter;

    /// Reference accelerometer of the magnetometer calibration: a filtered
    /// magnitude strictly between 0.5 g and 2 g (g = 9.8 m/s^2) is gravity.
    struct MagReference
    {
        float minGravityMps2 = 4.9f;
        float maxGravityMps2 = 19.6f;
    } magReference;

    /// Quality of the gyroscope integration and the integration error scale
    /// k that the weighted fusions turn into process noise.
    struct Integration
    {
        /// rad/s below the gyroscope's range beyond which a rate may have
        /// clipped. Tuned.
        float saturationMarginRadPerS = 1.1f;
        float saturationHoldS = 3.0f; ///< how long the frame stays suspect after that
        /// k before anything is learned, and its relaxation target: the
        /// fusions' own default.
        float defaultErrorScale = SensorFusionWeightedFusion::kDefaultIntegrationErrorScale;
        float maxErrorScale = 4095.9f; ///< largest k learning reaches: just below 2^12
        /// A still comparison counts after this much rotation (rad) and with a
        /// deviation (rad) clearly above the noise of the two frames.
        float minAngleRad = 4.0f;
        float minDeviationRad = 0.1f;
        /// Drift per radian of rotation from which k rises, as
        /// default x (1 + driftPenalty x (drift / driftRatio)^2). Tuned.
        float driftRatio = 0.004f;
        float driftPenalty = 2.0f;
        /// rad of rotation over which k relaxes halfway back: 62.8, about ten
        /// turns (20 pi).
        float relaxAngleRad = 62.8f;
    } integration;

    /// The staged scheduler and the fusions it runs.
    struct Scheduler
    {
        /// us: a fusion whose last run is older than this has fallen behind;
        /// its stages run before more outputs (1/8 s).
        std::uint32_t staleFusionUs = 124999;
        std::uint8_t maxPendingFusionTicks = 3; ///< a longer backlog is cut to one
        /// Calls the magnetometer solver spreads one solve over.
        unsigned char backgroundStages = 4;
        /// Magnetometer noise level handed to the game rotation vector's
        /// fusion, which has a fixed reference and no field.
        float noFieldResidual = 10.0f;
    } scheduler;

    /// Outputs and the geomagnetic rotation vector.
    struct Outputs
    {
        /// m/s^2: the accelerometer goes to the rate and stillness paths
        /// clamped to 2 g.
        float accClampMps2 = 19.6f;
        /// m/s^2: gravity the rotation vector carries into the device frame
        /// while the accelerometer filter settles.
        float gravityMps2 = 9.8f;
        float geomagneticTauS = 0.125f;      ///< time constant of each geomagnetic pre-filter stage
        float inclinationHeadingDeg = 20.0f; ///< heading error up to which the field teaches the inclination
        float fieldChangeWeight = 0.25f;     ///< weight of the field change in the geomagnetic accuracy
        float steadyWindowWeight = 0.01f;    ///< a still window must weigh more to count as steady
    } outputs;

    /// 2-bit accuracy of an error angle with hysteresis: angle bins in whole
    /// degrees, and the highest and lowest accuracy each bin allows (between
    /// the two the previous accuracy stays).
    struct Accuracy
    {
        std::array<unsigned, 6> binUpperDeg{8, 16, 30, 45, 60, 90};
        std::array<std::uint8_t, 7> highest{3, 3, 2, 2, 1, 1, 0};
        std::array<std::uint8_t, 7> lowest{3, 2, 2, 1, 1, 0, 0};
    } accuracy;

    /// Sensor periods (us).
    struct Periods
    {
        std::int32_t decimatedUs = 2500;    ///< shortest period the decimated stages run at
        std::int32_t accWithGyroUs = 4000;  ///< slowest accelerometer beside a running gyroscope
        std::int32_t magWithGyroUs = 20000; ///< slowest magnetometer likewise
    } periods;
};

inline constexpr Params kParams{};

} // namespace vnx::mobile
