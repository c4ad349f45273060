#pragma once

// Removes the gyroscope zero-rate offset from the angular velocity of every
// interpreted sample and learns that offset while the device is used. Three
// offset filters run side by side: "Main", "Check" (a second opinion,
// restarted when "Main" first converges) and "Check2" (which counts only
// full convergence). Their convergence levels grade the learning state
// (0-28, higher is better) and pick the filter whose estimate goes out. The
// best state seen is kept, so a stored calibration is never replaced by a
// worse one. Pauses between samples (the offset may have drifted with age and
// temperature), a device lying on a table and saturated rotation each have
// their own handling. The offset of the last rest (RestAnchor) holds the
// learning: a table, and any window the filters learn from, must agree with
// it, the filters' estimates stay within its band, and a rest at another
// rate that holds steady long enough restarts them from it. A turn that
// starts gently is never taken for an offset that moved faster than a real
// one drifts, and an offset that moved is learned in bounded time. No
// allocation after construction.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "calibration/FixedPointCal.h"
#include "calibration/dcdData.h"
#include "gyroBias/CalcPeak2Peak.h"
#include "gyroBias/IsAccOnTableMin.h"
#include "gyroBias/IsRsSaturate.h"
#include "gyroBias/OffsetWindowCheck.h"
#include "gyroBias/RestAnchor.h"
#include "gyroBias/RsMoveAverage.h"
#include "gyroBias/TemperatureFilt.h"
#include "gyroBias/ZroKfMin.h"
#include "gyroBias/ZroPreFilter.h"
#include "gyroBias/rsChannels.h"
#include "gyroBias/sharedConstants.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "sensorInterpretation/Interpret.h"

namespace vnx {

/// Learning state 0-28 (see BiasCorrectMin::getState); higher is better.
enum BiasCorrectMinState_e : std::uint32_t
{
    BCM_STATE_NONE = 0,     ///< a combination of phases no learning path produces
    BCM_STATE_EMPTY = 1,    ///< nothing learned
    BCM_STATE_PER_UNIT = 5, ///< seeded from the per-unit calibration
    BCM_STATE_LEARNED = 11, ///< from here on two states are never worse than each other
    BCM_STATE_BEST = 28     ///< all three filters fully converged
};

/// How far the bias corrector knows the rate of the temperature change.
enum class TemperatureMode : std::int32_t
{
    Start = 0,         ///< nothing measured yet
    Restored = 1,      ///< restored from a stored state with a known temperature
    RestoredValid = 2, ///< the short-window statistics have become valid since that restore
    RateKnown = 3,     ///< the rate measured over one second of samples
    NoInput = 4        ///< the device reports no temperature
};

class BiasCorrectMin
{
    VNX_LOG_DEFAULT(BiasCorrectMin);

  public:
    using Vector3 = qdVectorFixed::Vector3;

    /// The tunables of the corrector; the filters, the companions and the
    /// statistics window have their own. Values marked "tuned" have no
    /// derivation: they are the corrector's choices, kept to the bit.
    struct Params
    {
        /// rad/s: a gyroscope axis at least this noisy is low-pass filtered
        /// before the offset filters see it (a presenter's, 0.002, is not).
        /// Tuned.
        float preFilterNoiseRadPerS = 0.005f;
        /// s: a pause longer than this, half the statistics window, leaves
        /// the short-window statistics stale.
        float statisticsRestartS = 0.08f;
        /// rad/s: an offset change after which a stored state is offered for
        /// storing again; divided by the offset temperature coefficient, the
        /// temperature change that does the same. Tuned.
        float storedOffsetChangeRadPerS = 0.01f;
        /// rad/s: the offset of "Main" this far from the stored one offers
        /// the state again. Tuned.
        float storedOffsetLimitRadPerS = 0.02f;
        /// s: the gap a fully converged state keeps, the time after which
        /// aging has used up the nominal uncertainty: 165 days exactly.
        /// Tuned.
        double keptGapS = 1.4256e7;
        /// rad/s: an offset uncertainty below this is trusted as a per-unit
        /// calibration and seeds the filters. Tuned.
        float perUnitSigmaRadPerS = 0.1f;
        /// degC: without temperature input, the drift the per-unit seed
        /// allows for on top of its uncertainty. Tuned.
        float noInputDriftDegC = 25.0f;
        /// degC: the largest temperature (magnitude) the initial variance
        /// accounts for, and the one assumed without temperature input.
        float maxTemperatureSpanDegC = gyroBias::kLargestTemperatureSpanDegC;
        /// m/s^2: an accelerometer noisier than this (y axis) stays out of
        /// the window statistics. Tuned.
        float noisyAccelerometerMps2 = 0.07f;
        /// m/s^2: an acceleration spread beyond this counts as fully
        /// disturbed (sqrt(8)), and its variance as accVarDisturbed.
        float accSpreadLimitMps2 = 2.828427f;
        /// (m/s^2)^2: the disturbance of a fully disturbed axis. Tuned.
        float accVarDisturbed = 8.0f;
        /// (rad/s)^2: the largest offset variance of a converged estimate.
        /// Tuned.
        float convergedVariance = 0.01f;
        /// A window may move the offset along gravity by this many table
        /// consistency limits (twice, so that a table offset one limit away,
        /// which restarts the learning, is still accepted)...
        float consistencyMargin = 2.0f;
        /// ... plus this many standard deviations of the estimate. Tuned.
        float referenceSigmas = 3.0f;
        /// degC/s: the temperature rate assumed without a measurement, also
        /// over a pause without temperature input (up to the change
        /// gyroBias::assumedTemperatureChange allows).
        float assumedRateDegCPerS = gyroBias::kAssumedTemperatureRateDegCPerS;
        /// The share by which a falling temperature rate follows the
        /// measurement, and the smaller one of a device-kind flag 8. Tuned.
        float rateDecay = 0.25f;
        float rateDecaySlow = 0.0625f;
    };
    static const Params kParams;

    struct Output
    {
        Vector3 rate;               ///< corrected angular velocity, rad/s
        Vector3 variance;           ///< offset variance, (rad/s)^2
        std::uint8_t converged = 0; ///< the largest variance is below 0.01
        std::uint8_t onTable = 0;   ///< the device lies still and the offset agrees with the table
    };

    BiasCorrectMin();
    ~BiasCorrectMin();
    BiasCorrectMin(const BiasCorrectMin&) = delete;
    BiasCorrectMin& operator=(const BiasCorrectMin&) = delete;

    /// innards: learned state to restore, or null. written: whether that
    /// state counts as stored already (without innards it always does).
    /// rsChannels: 3 (x, y, z) or 2 (y, z) active gyroscope channels.
    void init(const FixedPointCal::Output& cal, const dcdAlg4MinFixedInnards_s* innards, bool written,
              std::uint8_t rsChannels = kRsChannelsDefault);
    /// Restarts every member and restores the filters from the innards. The
    /// best state, its written flag, the reference, the kept gap, the aging
    /// effect and the initial variance stay.
    void setDcd(const dcdAlg4MinFixedInnards_s& innards);
    /// out = the current state, or the best state when the current one is
    /// worse. True when the current state became the best one.
    bool getDcd(dcdAlg4MinFixedInnards_s& out);

    BiasCorrectMinState_e getState() const;
    /// 0 until "Main" converges; 1 while "Main" or "Check" is not fully
    /// converged, or "Check2" is not; 2 when all three are.
    int getPhase() const
    {
        if (main_.confidenceLevel() == 0)
            return 0;
        if (main_.confidenceLevel() < 3 || check_.confidenceLevel() < 3)
            return 1;
        return check2_.confidenceLevel() == 3 ? 2 : 1;
    }
    /// True when the best state should be stored (then call notifyDcdWritten).
    bool isDcdReady();
    void notifyDcdWritten() { state_.written = 1; }

    /// Nominal calibration with a known nominal offset uncertainty.
    bool isNominalCal() const
    {
        return coefficients_.cal->isNominalCal && coefficients_.cal->zroNominalSigma != 0.0f;
    }
    /// The device reports no temperature.
    bool isNoTInput() const { return coefficients_.cal->tempScale == 0.0f; }

    /// A pause of unknown length, in the 64-bit microseconds a gap is kept in.
    static constexpr std::uint64_t kUnknownGapUs = UINT64_MAX;

    /// One sample. gapUs: microseconds since the previous call, 0xFFFFFFFF
    /// unknown; stepUs: one sample period in microseconds.
    void process(std::uint32_t gapUs, std::uint32_t stepUs, const Interpret::Output& sample, Output& out);

    /// The 32-bit gap a caller gives, as the gap is kept: unknown when it
    /// lies within one step of the end of the 32-bit range (0xFFFFFFFF
    /// unknown, 0xFFFFFFFE the first call after a reset, or a gap the caller
    /// saturated), or when there is no step; else the same microseconds.
    std::uint64_t keptGapOf(std::uint32_t gapUs, std::uint32_t stepUs) const;

    // Steps of process and init. Gaps in microseconds, kUnknownGapUs unknown.
    /// The offset ages by the hours of the gap, at most to the initial
    /// uncertainty, which an unknown gap gives.
    void computeAgingEffect(std::uint64_t gapUs);
    void predictDeltaTUsingSampleGap(std::uint64_t gapUs);
    void updateInitP(Fp32 temperatureDegC);
    void updateTemperature(Fp32 temperatureDegC, const CalcPeak2Peak::Output& stats);
    /// Per acceleration axis the window spread squared (8 for a spread of
    /// 2.828427 m/s^2 or more, or when the statistics are not valid).
    void calcAccVar(const CalcPeak2Peak::Output& stats, Vector3& d) const;
    void handleOnTable(const ZroKfMin::TimeVaryingConstants_t& tv, const Vector3& m, std::uint8_t& onTable);
    /// Confidences of "Main", "Check" and "Check2" before this sample.
    void chooseBestZroToOutputInRunPhase(std::uint8_t mainBefore, std::uint8_t checkBefore,
                                         std::uint8_t check2Before);
    void updateReferenceFromBestDcd();
    /// Restores the per-unit seed: offset 0 with variance rFloor, state 5.
    void updateDcdForPerUnitCalibratedDevices(const ZroKfMin::StaticCalConstants_t& constants);
    /// Offset change a temperature drift over the gap could cause, rad/s.
    Fp32 predictZROTEffect(std::uint64_t gapUs) const;

    /// a is worse than b when it is lower and at least one of them is below 11.
    static bool isDcdWorseThan(std::uint32_t a, std::uint32_t b);
    /// No temperature, or a state outside 5-28.
    static bool isDcdStateBad(const dcdAlg4MinFixedInnards_s& innards);

    const ZroKfMin& mainEstimator() const { return main_; }
    const ZroKfMin& checkEstimator() const { return check_; }
    const ZroKfMin& check2Estimator() const { return check2_; }
    const ZroKfMin& outputEstimator() const { return *output_; }
    const dcdAlg4MinFixedInnards_s& bestDcd() const { return state_.best; }
    bool bestDcdWritten() const { return state_.written != 0; }
    const Vector3& referenceOffset() const { return state_.referenceOffset; }
    Fp32 referenceTemperature() const { return state_.referenceTemperature; }
    Fp32 currentTemperature() const { return state_.temperature.current; }
    Fp32 temperatureRate() const { return state_.temperature.rate; }
    TemperatureMode temperatureMode() const { return state_.temperature.mode; }
    Fp32 agingEffect() const { return state_.agingEffect; }
    Fp32 initialVariance() const { return state_.initialVariance; }
    /// The gap of the best state in microseconds (kUnknownGapUs unknown).
    std::uint64_t keptGapUs() const { return state_.keptGapUs; }
    const ZroKfMin::StaticCalConstants_t& constants() const { return coefficients_.constants; }
    const CalcPeak2Peak::Output& statistics() const { return state_.stats; }
    const OffsetWindowCheck& windowCheck() const { return windowCheck_; }
    /// The offset of the last rest, which this estimator feeds and keeps
    /// on its clock: another estimator of the same engine may consult it.
    const RestAnchor& restAnchor() const { return restAnchor_; }
    /// The learning constants the last sample used (null before any).
    const ZroKfMin::TimeVaryingConstants_t* lastTimeVaryingConstants() const
    {
        return timeVarying_ ? &*timeVarying_ : nullptr;
    }

  private:
    /// Drawn from the calibration and the channel count by init.
    struct Coefficients
    {
        const FixedPointCal::Output* cal = nullptr; ///< not owned
        std::uint8_t rsChannels = kRsChannelsDefault;
        std::int32_t restartLimit = 0; ///< samples; a longer pause restarts the statistics
        /// Per axis x, y, z: the filters see the pre-filtered rate.
        std::uint8_t preFilterFlags[3] = {0, 0, 0};
        Fp32 tempChangeLimit;                       ///< degC after which a stored state is offered again
        ZroKfMin::StaticCalConstants_t constants{}; ///< shared by the three filters
        /// (rad/s)^2, variance of a window mean rate: the noisiest channel's
        /// over the window's samples.
        Fp32 windowMeanVariance;
    };

    /// The temperature tracking, started afresh by init and setDcd.
    struct TemperatureTracking
    {
        Fp32 last{gyroBias::kNoTemperatureDegC};    ///< degC of the last rate estimate; -256 none
        Fp32 rate{kParams.assumedRateDegCPerS};     ///< degC/s
        Fp32 current{gyroBias::kNoTemperatureDegC}; ///< filtered, degC; -256 none yet, 0 without input
        std::uint16_t updateCount = 0;              ///< temperature updates since the last rate estimate
        TemperatureMode mode = TemperatureMode::Start;
    };

    /// What the corrector keeps from sample to sample besides its filters
    /// and companions. init starts the temperature tracking, startMoved and
    /// hasRun afresh and sets the best state, its gap and its reference;
    /// setDcd starts the temperature tracking and startMoved afresh and
    /// keeps the rest. The samples alone move the aging effect, the initial
    /// variance and the statistics.
    struct State
    {
        TemperatureTracking temperature;
        /// (rad/s)^2: shownWindowMeanVariance, renewed with each sample of
        /// rest (the rest measures the noise over a second at a time).
        Fp32 shownWindowMeanVariance{};
        bool startMoved = false; ///< the device turned since the short-window statistics restarted
        /// The rates (per channel) since then, summed, and how many: the
        /// first samples are judged by their mean, whose noise shrinks with
        /// their number.
        Vector3 startRateSum{};
        std::uint32_t startSamples = 0;
        /// The mean of the first samples since init, over the windows that
        /// kept their rate, shows a rate no offset plausibly has: the
        /// device turned from the first sample. Until a steady rest sets
        /// the rest anchor, no window of that run is rest, no window beyond
        /// the bound after it either, and no window sets the anchor.
        bool turnedFromStart = false;
        bool judgedStart = false; ///< the first window since init was seen
        /// The rate of the first samples no longer holds: a window left it,
        /// gravity moved, the samples broke off or a steady rest gave its
        /// verdict. Until then the windows are summed into the first
        /// samples' mean, and the start is judged afresh by it.
        bool startRunEnded = false;
        std::uint8_t hasRun = 0; ///< a sample has been processed since init
        // What a pause or a table restart allows for.
        Fp32 agingEffect;     ///< rad/s the offset may have aged since the reference
        Fp32 initialVariance; ///< (rad/s)^2 added at a gap or a table restart
        // The best state seen and the reference drawn from it.
        dcdAlg4MinFixedInnards_s best{};
        std::uint8_t written = 0;    ///< the best state counts as stored
        std::uint64_t keptGapUs = 0; ///< gap of the best state, us
        Vector3 referenceOffset{};   ///< rad/s per channel
        Fp32 referenceTemperature;   ///< degC of the best state (predicted change without input)
        /// The window statistics of the last sample that was not saturated.
        CalcPeak2Peak::Output stats{};
    };

    /// What the time-varying constants were worked out from.
    struct TimeVaryingInputs
    {
        const FixedPointCal::Output* cal;
        /// Bits of the calibration's offset temperature coefficient and
        /// nominal sigma, the temperature change and rate and the aging.
        std::uint32_t bits[5];
        bool operator==(const TimeVaryingInputs&) const = default;
    };

    void setDcdRestore(const dcdAlg4MinFixedInnards_s& innards);
    void seedPerUnitIfNeeded();
    void tableRestart(const ZroKfMin::TimeVaryingConstants_t& tv, const Vector3& m,
                      const Vector3& difference);
    void writeOutput(const Interpret::Output& sample, Output& out) const;
    /// The estimate a window's rate is judged against (see
    /// OffsetWindowCheck::plausible): null before any, and how far along
    /// gravity a window may lie from it.
    struct OffsetReference
    {
        const Vector3* offset;
        Fp32 bound;
    };
    OffsetReference offsetReference() const;
    /// Whether the window whose mean rate is m may set or move the offset,
    /// judged against the estimate that goes out.
    bool windowMayMoveOffset(const Vector3& m) const;
    /// Per-channel rates m in the sensor's axes (the x axis 0 with two
    /// channels), and back.
    Vector3 axesOf(const Vector3& m) const;
    Vector3 channelsOf(const Vector3& v) const;
    /// Whether the window whose mean rate is m can be the offset of the last
    /// rest (always, before any).
    bool restAgrees(const Vector3& m) const;
    /// (rad/s)^2: the noise variance of a window's mean rate, from the
    /// declared noise or the one the rest shows where that is well above it
    /// (state_.shownWindowMeanVariance). Inline: asked every sample.
    Fp32 windowMeanVariance() const
    {
        return max(coefficients_.windowMeanVariance, state_.shownWindowMeanVariance);
    }
    /// (rad/s)^2: the noise variance of a window's mean rate as the rest
    /// shows the gyroscope's noise, zero while the declared noise stands.
    Fp32 shownWindowMeanVariance() const;
    /// Whether the rates m (per channel) can be the offset before any rest
    /// set the anchor: a turn about gravity from the first sample on is no
    /// offset once it is faster than an offset plausibly moves.
    bool plausibleBeforeRest(const Vector3& m) const;
    /// The same, gravity along `gravity` (zero when unknown), m the mean of
    /// `samples` samples, which may lie beyond the bound by their noise (0:
    /// held to the bound itself).
    bool plausibleBeforeRest(const Vector3& m, const Vector3& gravity, std::uint32_t samples) const;
    /// Adds the sample's rates r (per channel) to the run of the first
    /// samples while the window's mean m keeps their rate, and judges the
    /// start by the run's mean: a turn just past the bound shows beyond it
    /// once more samples than the first window's narrow its noise. A run
    /// judged turned forgets what its windows set.
    void judgeStartRun(const Vector3& r, const Vector3& m);
    /// The direction of gravity for the first samples: the window's, else
    /// that of the acceleration `acc` (m/s^2) alone; zero when neither
    /// holds enough of gravity.
    Vector3 startGravity(const Vector3& acc) const;
    /// The device turned from the first sample and no steady rest has set
    /// the rest anchor since.
    bool turnedFromStart() const;
    /// Feeds the rates (per channel) and the acceleration (m/s^2) of this
    /// sample to the test of a moved rest when the device is at rest: true
    /// when the rest has shown an offset the filters must start over from,
    /// `rest` per channel. The acceleration goes in as measured, not the
    /// window's mean direction, so that the rest sees its noise. Inlined
    /// into process: it runs every sample.
    [[gnu::always_inline]] inline bool restOverrulesFilters(const Fp32* rates, const Vector3& acc,
                                                            Vector3& rest);
    /// A table window whose mean rate is m: false when it cannot be the
    /// offset of the last rest; else it joins that rest, and `rest` is the
    /// rest's offset per channel.
    bool joinRest(const Vector3& m, Vector3& rest);
    /// The evidence that sets the first anchor of a device still since its
    /// first sample: a table window is short, and where the gyroscope is
    /// noisy its mean m lies far from the offset by chance. While the run
    /// of the first samples lasts, its mean; otherwise m.
    Vector3 startRunMeanOr(const Vector3& m) const;
    /// Whether a filter that learns this sample (in the owner's phase p) is
    /// in its start phase, and whether one runs.
    struct Phases
    {
        bool starting = false;
        bool running = false;
    };
    [[gnu::always_inline]] inline Phases learningPhases(int p) const;
    /// What the filters may learn from this sample's window.
    struct Window
    {
        bool isOffset = false;    ///< may set or move a starting filter's offset
        bool isPlausible = false; ///< may move a running filter's offset
        bool rest = false;        ///< there is a last rest to hold them to
        Vector3 restOffset{};     ///< its offset, per channel
        Fp32 restNoiseBand;       ///< how far from it an estimate may always stray
    };
    /// Runs processNormal when the window may move this filter's offset: a
    /// filter in its start phase follows the rate closely and needs the whole
    /// rule (else it drops back to the reference); a running one weighs
    /// motion down by itself and needs only a plausible offset.
    /// Inlined into process: it runs on every sample.
    [[gnu::always_inline]] inline void learn(ZroKfMin& filter, const Window& window,
                                             const ZroKfMin::TimeVaryingConstants_t& tv, const Vector3& r,
                                             const Vector3& d, const Vector3& w);
    /// The learning constants of this sample for the temperature change
    /// since the reference (degC, -256 unknown). Inlined into process, its
    /// one caller per sample.
    [[gnu::always_inline]] inline const ZroKfMin::TimeVaryingConstants_t&
    timeVaryingConstants(Fp32 tempChange);

    // The companions and the three filters, each with its own state.
    ZroPreFilter preFilter_;
    IsAccOnTableMin onTable_;
    CalcPeak2Peak peak2Peak_;
    IsRsSaturate saturation_;
    RsMoveAverage averageMain_;
    RsMoveAverage averageChecks_;
    ZroKfMin main_;
    ZroKfMin check_;
    ZroKfMin check2_;
    TemperatureFilt temperatureFilt_;
    OffsetWindowCheck windowCheck_;
    RestAnchor restAnchor_;
    ZroKfMin* output_; ///< the filter that supplies the output

    Coefficients coefficients_;
    State state_;
    // The time-varying constants of the last sample, worked out again only
    // when what they follow from changes.
    TimeVaryingInputs timeVaryingInputs_{};
    std::optional<ZroKfMin::TimeVaryingConstants_t> timeVarying_;
};

inline constexpr BiasCorrectMin::Params BiasCorrectMin::kParams{};

// Output layout as the interpretation modules read it.
static_assert(offsetof(BiasCorrectMin::Output, rate) == 0);
static_assert(offsetof(BiasCorrectMin::Output, variance) == 12);
static_assert(offsetof(BiasCorrectMin::Output, converged) == 24);
static_assert(offsetof(BiasCorrectMin::Output, onTable) == 25);

/// Whether the phases and confidences of "Main", "Check" and "Check2" are the
/// one combination that the learning produces for the state.
bool isStateValid(std::uint32_t state, ZroKfMin::KfPhase_e mainPhase, std::uint8_t mainConfidence,
                  ZroKfMin::KfPhase_e checkPhase, std::uint8_t checkConfidence,
                  ZroKfMin::KfPhase_e check2Phase, std::uint8_t check2Confidence);

} // namespace vnx
