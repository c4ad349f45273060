#pragma once

// Gyroscope zero-rate offset (ZRO) from still periods. Per sample the owner
// reports the rotation rate, the acceleration and the magnetometer, then
// calls process(). Three mechanisms feed the estimate:
//  - still windows of the 9-channel stillness detector, each weighted by how
//    well its spread matches the expected in-hand noise (the estimate blends
//    them, its weight capped at 4 and fading with temperature change);
//  - the on-table detectors: once every sensor has been on the table for
//    over 1 s, the estimate becomes the mean of the on-table window means,
//    and confirmed on-table windows teach a temperature fit of the ZRO;
//  - long stillness (over 20 s in hand): the mean rate since the last change.
// Each of them must agree with the offset of the last rest (RestAnchor),
// within its noise and the drift a real offset can make in the time since:
// a turn that starts gently is still, window by window, but leaves that
// rest. A rest at another rate that holds steady long enough becomes the
// anchor, and the temperature fit moves with it. Its own anchor takes each
// sample once: overlapping windows and a run's mean, offered again and
// again, would make it look surer than its samples allow. The estimate, the noise
// levels and the fit are kept in the gyroscope part of the DCD.

#include <cstddef>
#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "calibration/dcdData.h"
#include "gyroBias/RestAnchor.h"
#include "gyroBias/ZroIsStable.h"
#include "gyroBias/ZroOnTable.h"
#include "gyroBias/ZroOnTableSensor.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "statistics/RunningStats.h"
#include "statistics/StabilityDetect.h"

namespace vnx {

class ZroFromStable
{
    VNX_LOG_DEFAULT(ZroFromStable);

  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;
    using Vec9 = qdVectorFixed::vector<Fp, 9>;
    using OnTableSensor = zroFromStable::OnTableSensor;
    using OnTable = zroFromStable::OnTable;
    using IsStableSensor = zroFromStable::IsStableSensor;
    using IsStable = zroFromStable::IsStable;
    using Detector = StabilityDetect<Fp, 9, 10>;

    /// The tunables of the estimator. Values marked "tuned" have no
    /// derivation: they are the estimator's choices, kept to the bit.
    struct Params
    {
        /// The largest weight of the estimate, in windows of full weight.
        /// Tuned.
        float maxEstimateWeight = 4.0f;
        /// A window weighing less than this is too unlike sensor noise to
        /// learn from. Tuned.
        float minWindowWeight = 0.15f;
        /// degC: the temperature change over which the estimate's weight
        /// halves. Tuned.
        float weightFadeDegC = 1.5f;
        /// us: still in hand for over 20 s, the mean rate since the last
        /// change becomes the estimate (as the table's mean does once every
        /// sensor confirms the table). Tuned.
        std::uint32_t longStillOverrideUs = 20000001;

        /// The noise a hand adds to a still device: (rad/s)^2, a tremor of
        /// 0.03 rad/s; (m/s^2)^2, 0.1 m/s^2. Tuned.
        float handRateVariance = 0.0009f;
        float handAccVariance = 0.010000001f;
        /// The expected in-hand deviation, in noise deviations. Tuned.
        float inHandSigmas = 1.3f;
        /// A stored noise level enters the in-hand expectation this many
        /// times over, but never above the calibration's level. Tuned.
        float storedNoiseFactor = 1.3f;
        /// Stillness thresholds of the detector, in in-hand variances.
        /// Tuned.
        float stillVariances = 8.0f;
        /// A window whose rate range is below this many rate noise levels
        /// (the learned one, or the one the rest shows where larger) is as
        /// quiet as a table and measures the sensors' own noise. Tuned.
        float quietRateRanges = 10.0f;
        /// (rad/s)^2: a quiet window's rate variance below this (2^-20) is
        /// too fine to trust; half its range stands in for the noise.
        float minRateVariance = 9.536743e-7f;
        /// While the table holds the estimate, its rates are gathered into
        /// windows that can teach the rate noise only where the rest shows a
        /// rate variance above this many learned ones: a gyroscope noisier
        /// than learned (the rest's own measure is coarser than a window's;
        /// a gyroscope at its learned noise shows more than twice it by
        /// chance rarely). Tuned.
        float tableNoiseRise = 2.0f;
        /// Such a window teaches the noise only while its rate variance is
        /// at most this many times what the steps between its samples show
        /// (half their variance): more is a tremor. Tuned.
        float tableSpreadPerStepNoise = 1.5f;
        /// The magnetometer's z score is scaled by 1 / (s x sigma), at most
        /// by 65535 (where s x sigma is 1.6e-5 or less). Tuned.
        float magScoreMinDeviation = 1.6e-5f;
        float magScoreMaxScale = 65535.0f;

        /// The drift a still window may show per second: 0.01 g of
        /// acceleration, half of 0.01 of the normalised field, times
        /// 1 / sqrt(12), the deviation of a value spread evenly over one
        /// unit. Tuned.
        float driftPerS = 0.01f;
        float magDriftShare = 0.5f;
        float uniformDeviation = 0.28867513f;
        /// The magnetometer's table detector starts from this many noise
        /// levels. Tuned.
        float magTableSigmas = 2.0f;
        /// m/s^2: one g, as the estimator converts to and from it, and its
        /// inverse.
        float gravityMps2 = 9.8f;
        float gPerMps2 = 0.10204082f;
        /// s: sensors faster than 100 Hz are decimated to it; a sample period
        /// below 1 ms is no period.
        float decimatedPeriodS = 0.01f;
        float minSamplePeriodS = 0.001f;
    };
    static const Params kParams;

    struct Output
    {
        Vec3 zro;                       // rad/s
        Vec3 zroVariance;               // written only when the temperature fit supplies the ZRO
        Vec3 accMean;                   // m/s^2, mean acceleration of a reported window, else 0
        Fp estimateWeight;              // written only when the still-period estimate is used
        Fp windowWeight;                // this sample's window; 4 when an override fired
        std::uint8_t motion;            // the stillness detector saw motion
        std::uint8_t onTableOverride;   // on the table for over 1 s
        std::uint8_t windowReported;    // a still window whose mean rate the last rest explains
        std::uint8_t longStillOverride; // still in hand for over 20 s
    };

    ZroFromStable();

    ZroFromStable(const ZroFromStable&) = delete;
    ZroFromStable& operator=(const ZroFromStable&) = delete;

    /// Sets every constant from the calibration and restores the estimate,
    /// the noise levels and the fit from the DCD innards when given.
    /// dcdFlag: initial value of the pending-DCD flag (1 without a DCD).
    void init(const FixedPointCal::Output& cal, const dcdAlg4MinFixedInnards_s* dcd, bool dcdFlag);
    /// Judges evidence against `owner`, the rest anchor another estimator
    /// of the same engine keeps and feeds (its clock, its steady-rest test,
    /// the windows that move it), once that anchor is set: one engine, one
    /// answer to "is this the offset of the last rest". This estimator then
    /// runs no steady-rest test, and its windows only consult the anchor:
    /// they see the same samples as the owner's, so they would count the
    /// same evidence twice. Until the owner has found a rest, its windows
    /// judge by and set an anchor of their own (windows only, no
    /// steady-rest test), so that a turn after a short first rest is still
    /// no still window; once the owner holds a rest that one is dropped.
    /// The fit follows the owner's moves. nullptr: no owner.
    void consultRest(const RestAnchor* owner);
    /// Sensor periods and the sample period, in s; restarts the windows.
    /// Sample periods below 1 ms are ignored.
    void updatePeriods(Fp rsPeriodS, Fp accPeriodS, Fp magPeriodS, Fp samplePeriodS);
    /// Scales the per-sample magnetometer drift allowance.
    void updateMagWorstDrift(Fp x) { coefficients_.driftMag = Fp(2.0f) * coefficients_.driftHalf * x; }

    void reportRs(std::uint32_t timeUs, bool magPresent, const Vec3& rateRadPerS, Fp temperatureDegC);
    /// rawOr: OR of every raw accelerometer sample so far (-1 when unknown);
    /// its zero low bits reveal a coarser effective resolution.
    void reportAcc(std::uint32_t timeUs, bool magPresent, const Vec3& accMps2, std::int16_t rawOr);
    void reportMag(std::uint32_t timeUs, const Vec3& mag, Fp fieldNorm);
    /// useStillEstimate: answer with the still-period estimate, else with the
    /// temperature fit.
    void process(std::uint32_t timeUs, Fp temperatureDegC, bool useStillEstimate, bool magPresent,
                 Output* out);

    /// Restores the estimate temperature and, when the stored estimate is
    /// not all zero, blends it in with weight 4.
    void setDcd(const dcdAlg4MinFixedInnards_s& innards);
    /// Writes the whole gyroscope part of an empty innards block.
    bool getDcd(dcdAlg4MinFixedInnards_s* innards);
    /// Writes only the estimate temperature, the noise levels and the fit
    /// (bytes 36-39 and 44-171), leaving the rest to other algorithms.
    bool getPartialDcd(dcdAlg4MinFixedInnards_s* innards);

    /// Set by init, cleared when a DCD is written.
    bool dcdPending() const { return state_.dcdPending; }
    std::uint32_t windowLength() const { return coefficients_.windowLength; }
    /// Magnetometer noise level (normalised field) learned from still windows.
    Fp magNoiseLevel() const { return state_.noiseM; }
    const Detector& detector() const { return detector_; }
    const OnTable& onTable() const { return onTable_; }
    /// The anchor this estimator's evidence is judged against.
    const RestAnchor& restAnchor() const { return rest(); }

  private:
    struct Estimate
    {
        Fp weight{}; // W, at most maxEstimateWeight
        bool empty = false;
        Vec3 value{};     // e, rad/s
        Fp temperature{}; // T_e, degC

        void reset(Fp temperatureDegC);
        /// Blends m in with weight w; the total weight stays at most 4.
        void blend(const Vec3& m, Fp w);
        /// The value moves into centre +- halfWidth on every axis.
        void keepWithin(const Vec3& centre, Fp halfWidth);
    };

    /// Drawn from the sample period (and the calibration) by init and
    /// updatePeriods.
    struct Coefficients
    {
        std::uint32_t minCount = 8;      ///< samples a window needs to count
        std::uint32_t windowLength = 64; ///< N_w, samples
        std::uint32_t periodUs = 10000;  ///< us, one sample
        std::uint32_t windowUs = 640000; ///< us, N_w samples
        Fp driftAcc{};                   ///< per-sample drift allowance, m/s^2
        Fp driftMag{};                   ///< per-sample drift allowance of the normalised field
        Fp driftHalf{};                  ///< the base of driftMag
        Fp accStepG{};                   ///< one accelerometer count, g
    };

    /// What the stillness test expects of a device held in the hand,
    /// worked out from the noise levels.
    struct InHandNoise
    {
        Fp thresholds[9]{};  ///< variances of the detector's channels
        Fp sigmaG{};         ///< rad/s
        Fp sigmaA{};         ///< m/s^2
        Fp sigmaM{};         ///< normalised field
        Fp quietGyroLimit{}; ///< rad/s, largest rate range of a window as quiet as a table
    };

    /// The field normaliser: v = (mag - reference) / norm.
    struct MagNormaliser
    {
        Fp norm{1.0f};
        Fp reciprocal{1.0f};
        Vec3 reference{};
    };

    /// What the estimator learns and keeps from sample to sample; the
    /// detector and the table and stillness companions keep their own.
    struct State
    {
        Vec9 sample{}; ///< the last report: rate (rad/s), acceleration (m/s^2), magnetometer
        Estimate estimate;
        // Noise levels, stored with the estimate.
        Fp noiseG{}; ///< rad/s
        Fp noiseA{}; ///< m/s^2
        Fp noiseM{}; ///< normalised field
        MagNormaliser mag;
        dcdAlg4MinFixedInnards_s dcd{}; ///< the last innards read or written
        bool dcdPending = false;
        std::uint32_t lastProcessUs = 0; ///< time of the last process call
        bool processed = false;          ///< process has run since init
        // What the rest has taken already. A report of the detector holds
        // every sample of the reports before it in the same window, and a
        // run's mean every sample of the run: counted again, the same
        // samples would make the rest look surer than they allow.
        std::uint32_t windowTaken = 0;     ///< samples of the window the rest last took
        Vec3 windowTakenMean{};            ///< rad/s, their mean
        std::uint32_t windowTakenUs = 0;   ///< when it took them
        std::uint32_t tableRatesAgeUs = 0; ///< the table time when its rates were last gathered
        Vec3 tableLastRate{};              ///< rad/s, the last rate gathered
        std::uint32_t runTakenUs = 0;      ///< when a run last joined it
    };

    void setPeriodConstants(float periodS, float rateHz);
    void updateInHandNoise(Fp g, Fp a, Fp m);
    /// rad/s: the largest rate range of a window as quiet as a table.
    Fp quietRateLimit() const;
    void updateOnTableNoise();
    /// rad/s: the rate noise a quiet window of rate variance varG and
    /// largest range rangeG measures.
    static Fp quietRateNoise(Fp varG, Fp rangeG);
    /// While the table holds the estimate (and restarts the detector's
    /// window every sample), where the rest shows the gyroscope noisier than
    /// learned: gathers the table's rates into windows of the detector's
    /// length, and a quiet one teaches the rate noise.
    void learnRateNoiseOnTable(std::uint32_t onTableAgeUs);
    void overrideEstimate(const Vec3& m, Fp temperatureDegC, Output* out);
    /// Weight of a reported still window of count samples (0 to 1).
    Fp windowWeight(std::uint32_t count) const;
    /// Variance of one rate sample of the detector's window: its spread, at
    /// least the rate noise.
    Fp windowSampleVariance() const;
    /// Variance of the mean rate of the detector's window: the above over
    /// its count.
    Fp windowMeanVariance() const;
    /// Whether the mean rate of the detector's window can be the offset of
    /// the last rest (always before the first rest).
    bool windowAgreesWithRest(Fp temperatureDegC) const;
    /// The last reported acceleration, m/s^2.
    Vec3 lastAcc() const;
    /// Whether the mean rate of the detector's window can be the offset of
    /// the last rest; when it can, the samples of the window that the rest
    /// has not taken yet join it.
    bool joinRestWithWindow(Fp temperatureDegC);
    /// The same for the mean rate m of a run of still samples (a table, a
    /// long stillness), no more certain than the noise over a still window
    /// (of samples of at least `sampleVariance`, what the run shows): it
    /// joins once a window's time has passed since it last did.
    /// Inlined into process: a long stillness asks every sample.
    [[gnu::always_inline]] inline bool joinRestOfRun(const Vec3& m, Fp sampleVariance, Fp temperatureDegC);
    /// The anchor of this estimator's own takes m as evidence; one it only
    /// consults takes its evidence from its owner's windows.
    void giveEvidence(const Vec3& m, Fp variance, Fp temperatureDegC);
    /// Without an owner: feeds the last reported rate to the test of a
    /// moved rest while gravity (and the field) stay where they are; a rest
    /// that moved moves the temperature fit with it.
    void observeRest(std::uint32_t timeUs, bool magPresent, Fp temperatureDegC);
    /// The owner's anchor moved: the fit moves with it.
    void followOwner();
    void writeLearnedFields(dcdAlg4MinFixedInnards_s* innards) const;
    /// The anchor evidence is judged against: the owner's, or this one's.
    const RestAnchor& rest() const { return owner_ != nullptr && owner_->isSet() ? *owner_ : rest_; }
    /// The offset the innards hold, when they hold a learned one.
    static bool learnedOffset(const dcdAlg4MinFixedInnards_s& innards, Vec3& offset);

    Coefficients coefficients_;
    InHandNoise inHand_;
    State state_;
    Detector detector_;
    /// The table's rates, while learnRateNoiseOnTable gathers them.
    RunningStats<Fp, 3, 10> tableRates_;
    /// ... and the steps between them.
    RunningStats<Fp, 3, 10> tableSteps_;
    OnTable onTable_;
    IsStable isStable_;
    RestAnchor rest_;
    /// The anchor another estimator keeps, when this one consults it, and
    /// how many of its moves the fit has followed.
    const RestAnchor* owner_ = nullptr;
    std::uint32_t followedMoves_ = 0;
};

// The gyroscope part of the DCD as this estimator reads and writes it.
static_assert(sizeof(dcdAlg4MinFixedInnards_s) == 172);
static_assert(offsetof(dcdAlg4MinFixedInnards_s, zro) == 0);          // estimate e
static_assert(offsetof(dcdAlg4MinFixedInnards_s, temperature) == 36); // T_e
static_assert(offsetof(dcdAlg4MinFixedInnards_s, state) == 40);       // 1
static_assert(offsetof(dcdAlg4MinFixedInnards_s, algSpecific) == 44); // n_g, n_a (48), n_m (52)
static_assert(sizeof(dcdAlg4MinFixedInnards_s::algSpecific) == 12);
static_assert(offsetof(dcdAlg4MinFixedInnards_s, zroTemperatureFit) == 56);
static_assert(sizeof(dcdAlg4MinFixedInnards_s::zroTemperatureFit) == sizeof(dcdZroTemperatureFit_s));
static_assert(offsetof(dcdAlg4MinFixedInnards_s, zroTemperatureFit) +
                  offsetof(dcdZroTemperatureFit_s, blockVariance) ==
              156);

inline constexpr ZroFromStable::Params ZroFromStable::kParams{};

} // namespace vnx
