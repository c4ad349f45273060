#pragma once

// Per-channel scalar Kalman filter of the gyroscope zero-rate offset. The
// bias corrector runs three of them side by side ("Main", "Check",
// "Check2"); each has a role, a phase (start, restored, running), a
// convergence confidence and per channel an offset estimate x (rad/s) with
// its variance P ((rad/s)^2). Vectors are indexed by rate channel.

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "calibration/dcdData.h"
#include "gyroBias/CalcPeak2Peak.h"
#include "gyroBias/EvaluateRsZroConvergeConfidence.h"
#include "gyroBias/KfRole.h"
#include "gyroBias/RsMoveAverage.h"
#include "gyroBias/rsChannels.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

class ZroKfMin
{
    VNX_LOG_DEFAULT(ZroKfMin);

  public:
    using Vector3 = qdVectorFixed::Vector3;

    enum KfPhase_e : std::int32_t
    {
        KF_PHASE_START = 1,    ///< learning from scratch, gains held up
        KF_PHASE_RESTORED = 2, ///< started from a stored state
        KF_PHASE_RUNNING = 3   ///< converged at least once
    };

    /// The tunables of the filter and of its constants. Values marked
    /// "tuned" have no derivation: they are the filter's choices, kept to
    /// the bit.
    struct Params
    {
        /// The largest gain, 1 - 2^-23: an update never forgets the prior
        /// entirely.
        float maxGain = 0.99999988f;
        /// (rad/s)^2: the smallest variance of an estimate, 2^-28, and of an
        /// offset measured on a table with three channels.
        float minVariance = 3.7252903e-9f;
        /// (rad/s)^2: the smallest measurement variance, 2^-24.
        float minMeasurementVariance = 5.9604645e-8f;
        /// Start phase: a gain above this is held here, so early samples
        /// cannot pull the estimate all the way; below it the 1/n weight
        /// keeps the gain up. Tuned.
        float startGainCap = 0.149f;
        /// An innovation beyond 4 sigma shrinks the start-phase gain by
        /// 16 P / e^2. Tuned.
        float outlierSigmaSq = 16.0f;
        /// rad/s: a window spread above this is motion, not noise, and the
        /// disturbance test does not apply. Tuned.
        float quietSpreadRadPerS = 0.14f;
        /// (m/s^2)^2: acceleration variance of the companion axis that marks
        /// the rate of this axis as disturbed (a spread of 0.25 m/s^2). Tuned.
        float disturbedAccVar = 0.0625f;
        /// The share of the nominal level one offset step is (zroStep), and
        /// the smallest offset term's divisor that also bounds it. Tuned.
        float zroStepNominalShare = 0.1f;
        float zroStepMinTermDivisor = 2.0f;
        /// The running gain floor: one offset step per pi seconds (1 / pi).
        /// Tuned.
        float gainFloorPerStep = 0.31830987f;
        /// A table offset disagrees beyond this many noise deviations of the
        /// noisiest axis. Tuned.
        float consistencyNoiseSigmas = 3.0f;
        /// s: the smallest start-phase weight is one sample's among this
        /// long a run of samples. Tuned.
        float weightFloorS = 25.0f;
        /// (rad/s)^2: the start-phase variance floor is this over (samples
        /// per second - 1). Tuned.
        double startVarianceFloor = 0.01;
        /// An unknown temperature change lets the offset span this many
        /// nominal sigmas. Tuned.
        float unknownChangeSigmas = 4.0f;
        /// A restored estimate further off than sqrt(this x zroSpan) is not
        /// trusted. Tuned.
        float outlierLimitScale = 64.0f;
    };
    static const Params kParams;

    /// The filter's coefficients, drawn once from the calibration and
    /// shared by the three filters. Per-channel words are indexed by rate
    /// channel; "nominal" is the calibration's nominal level (rad/s, 0 for a
    /// per-unit calibration, which makes several words 0).
    struct StaticCalConstants_t
    {
        Fp32 rFloor[3];           ///< (rad/s)^2, smallest measurement variance: noise^2, at least 2^-24
        Fp32 pOnTable[3];         ///< (rad/s)^2, variance of an offset measured on a table: rFloor x pScale
        Fp32 zroStep;             ///< rad/s, one offset step: min(0.1 x nominal, smallest offset term / 2)
        Fp32 gainFloor;           ///< smallest running gain: zroStep / pi per period
        Fp32 tempRateFloor;       ///< degC/s, smallest temperature rate: temperature noise x sqrtTwoPeriod
        std::int32_t gapSamples;  ///< samples x step after which a pause counts as a gap
        std::uint32_t agingLimit; ///< steps from which a caller's 32-bit gap is unknown
        Fp32 consistencyLimit;    ///< rad/s, largest table-offset disagreement
        Fp32 pScale;              ///< 1 / samples in the short window (0.16 s)
        std::int32_t rateSamples; ///< samples per second
        Fp32 sqrtTwoPeriod;       ///< sqrt(s), sqrt(2 x period)
        Fp32 period1;             ///< s, one period
        Fp32 period2;             ///< s, two periods
        Fp32 qNominal;            ///< (rad/s)^2, steady-temperature variance cap: (2 nominal)^2 / (8 rate)
        Fp32 pFloorPhase1;        ///< (rad/s)^2, start-phase variance floor: 0.01 / (rate - 1)
        Fp32 weightFloor;         ///< smallest start-phase weight: one sample in 25 s
        Fp32 driftPerPeriod8;     ///< 8 x nominal x rate; over the temperature coefficient, gapSamples
        Fp32 nominalSq4;          ///< (rad/s)^2, (2 nominal)^2
        Fp32 nominalLevelA;       ///< rad/s, nominal as an offset span: the floor of zroSpan
        Fp32 nominalLevelB;       ///< rad/s per s, nominal as a drift rate: part of qPerSample
        /// Active rate channels the words were computed for (2 or 3).
        std::uint8_t rsChannels = kRsChannelsDefault;

        /// channels: the active rate channels (2 or 3).
        void init(const FixedPointCal::Output& cal, std::uint8_t channels = kRsChannelsDefault);
    };

    /// The static constants plus the words that follow the temperature and
    /// aging situation, rebuilt for every sample.
    struct TimeVaryingConstants_t : StaticCalConstants_t
    {
        Fp32 qPerSample;    ///< (rad/s)^2, process noise of a sample: the drift over two periods, squared
        Fp32 zroSpan;       ///< rad/s the offset may have moved since the reference
        Fp32 invZroSpan;    ///< 1 / zroSpan
        Fp32 qPhase2;       ///< (rad/s)^2, extra process noise while restored: (zroSpan x period)^2 / 3
        Fp32 outlierLimit;  ///< rad/s; a restored estimate this far off is not trusted
        Fp32 gainCapPhase3; ///< largest running gain: one period over the samples the offset needs to move
        Fp32 pCapPhase3;    ///< (rad/s)^2, largest running variance

        /// tempChange: degC since the reference (-256 unknown); tempRate:
        /// degC/s; aging: rad/s.
        TimeVaryingConstants_t(const FixedPointCal::Output& cal, const StaticCalConstants_t& constants,
                               Fp32 tempChange, Fp32 tempRate, Fp32 aging);
    };

    /// What one filter has learned besides its confidence.
    struct State
    {
        KfPhase_e phase = KF_PHASE_START;
        Vector3 x{}; ///< offset per channel, rad/s
        Vector3 p{}; ///< variance of x per channel, (rad/s)^2
    };

    explicit ZroKfMin(KfRole_e role);
    ~ZroKfMin();
    /// Copies the state and the confidence evaluation; the role, the channel
    /// count and the logger stay, so "Main" can take over what "Check"
    /// learned and stay "Main".
    ZroKfMin& operator=(const ZroKfMin& other)
    {
        state_ = other.state_;
        confidence_ = other.confidence_;
        return *this;
    }

    void setRole(KfRole_e role) { role_ = role; }

    /// Phase 1; x = 0, P = rFloor; fresh confidence.
    void init(const FixedPointCal::Output& cal, const StaticCalConstants_t& constants);
    /// P += v on every channel, in phase 1 only.
    void addPDueToPowerGap(Fp32 v);
    /// Restores from a stored state according to the role.
    void setDcd(const FixedPointCal::Output& cal, const StaticCalConstants_t& constants,
                const dcdAlg4MinFixedInnards_s& innards);
    /// Writes this filter's share of a stored state; other bytes stay.
    void getDcd(dcdAlg4MinFixedInnards_s& innards) const;

    /// One filter step. r: rate; d: acceleration variances x, y, z (the
    /// disturbance); w: update weights; stats: the short-window statistics.
    void processNormal(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& d, const Vector3& w,
                       const CalcPeak2Peak::Output& stats);
    /// Start-up step while the short-window statistics are not valid: the
    /// running mean of r becomes x, its spread sets P (or, when the spread
    /// exceeds 2 sqrt(varianceLimit), x falls back to xRef with P = the limit).
    /// moved: the caller knows the device turned, so the running mean is no
    /// offset on any channel.
    void processBeforeBuffersAreFull(const Vector3& xRef, const Vector3& r, const Vector3& w,
                                     Fp32 varianceLimit, RsMoveAverage& average, bool moved = false);
    /// m: offset measured on a table; consistent: m agrees with x.
    void processDeviceOnTable(const TimeVaryingConstants_t& tv, bool consistent, const Vector3& m);
    /// A sample whose window may not move the offset: x and P stay, but the
    /// convergence evaluation still sees how far the rate is from x.
    void processRefused(const Vector3& r);
    /// Start phase only: x = xRef and P = variance per channel, for an
    /// estimate gathered from samples that turned out to be no offset.
    void discardStart(const Vector3& xRef, Fp32 variance);
    /// Whether x lies within centre +- halfWidth on every active channel (as
    /// keepWithin bounds it: there it leaves x as it is).
    bool within(const Vector3& centre, Fp32 halfWidth) const
    {
        for (int c = 0; c < rsChannels_; ++c)
            if (state_.x[c] < centre[c] - halfWidth || centre[c] + halfWidth < state_.x[c])
                return false;
        return true;
    }
    /// x moves into centre +- halfWidth on every active channel; P stays.
    /// Inline: the owner asks every sample.
    void keepWithin(const Vector3& centre, Fp32 halfWidth)
    {
        for (int c = 0; c < rsChannels_; ++c)
            state_.x[c] = min(max(state_.x[c], centre[c] - halfWidth), centre[c] + halfWidth);
    }
    /// Per channel |m - x|; consistent when none exceeds consistencyLimit.
    /// Entries of inactive channels are 0.
    void isZroConsistent(const TimeVaryingConstants_t& tv, const Vector3& m, bool& consistent,
                         Vector3& difference) const;

    /// Measurement variance R and skip flag per channel.
    void calcRsVar(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& d,
                   const CalcPeak2Peak::Output& stats, Vector3& rVar, bool* skip) const;
    void updateWithConstraint(const TimeVaryingConstants_t& tv, const Vector3& r, const Vector3& w,
                              const Vector3& rVar, const bool* skip);
    /// P / (P + R), at most 1 - 2^-23.
    static Fp32 computeKalmanGain(Fp32 p, Fp32 rVar);
    /// Phase 3 once the confidence is not 0; returns the confidence.
    std::uint8_t updatePhase();

    KfRole_e role() const { return role_; }
    KfPhase_e phase() const { return state_.phase; }
    std::uint8_t confidenceLevel() const { return confidence_.get(); }
    const EvaluateRsZroConvergeConfidence& confidence() const { return confidence_; }
    const Vector3& x() const { return state_.x; }
    const Vector3& p() const { return state_.p; }

  private:
    void restoreFrom(const dcdAlg4MinFixedInnards_s& innards);
    /// Phase 1, x = 0, P = rFloor.
    void restart(const StaticCalConstants_t& constants);

    KfRole_e role_;
    std::uint8_t rsChannels_ = kRsChannelsDefault; ///< set by init and setDcd
    State state_;
    EvaluateRsZroConvergeConfidence confidence_;
};

inline constexpr ZroKfMin::Params ZroKfMin::kParams{};

} // namespace vnx
