#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "calibration/FixedPointCal.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// The zero-rate offset a device showed at rest, kept as the reference that
/// later evidence is judged against, and the rule that tells a new offset
/// from a turn. This is the rule's one statement; docs/engine-interface.md
/// ("What the engine takes for a gyroscope offset") points here and gives
/// embedders its price, measured.
///
/// A gyroscope and an accelerometer cannot tell a turn about gravity at a
/// constant rate from an offset that moved by that rate: both leave gravity
/// where it is and the rate steady. Across gravity the accelerometer can
/// tell, but only over time: a slow turn moves gravity by less than its
/// noise within any one window. So the rule judges every axis alike:
///
/// 1. Evidence (the mean rate of a still window or a table) agrees with the
///    anchor when it lies within gateSigmas deviations of their joint noise
///    plus the drift the calibration allows since the anchor was taken: the
///    offset temperature coefficient times the measured temperature change,
///    plus aging. Without a reading the temperature is assumed to change by
///    0.125 degC/s (up to 12.5 degC) across a pause; while samples come in the
///    offset may drift as fast as the coefficient at that rate (one a part
///    plausibly has, undeclaredTempCoefRadPerSPerDegC, where the calibration
///    declares none) but no faster than the gentlest start the rule keeps a
///    turn (gentlestRampRadPerS2), or as fast as this rest shows the offset
///    across gravity drifting, where that is faster: at rest the accelerometer
///    vouches that a rate across gravity is offset, and the part's axes share
///    one temperature. It must show it between every one of the last
///    kDriftPairs pairs of halves (rule 2), beyond kDriftSigmas deviations of
///    the noise of their means and with gravity still: a step shows between two
///    at most (the pairs of the rests before count where they showed a ramp,
///    the drift along gravity with the drift across from the pair it began in:
///    a restart of the rest does not hide one; a pair across which gravity
///    moved shows neither that a drift ended nor that one began, so the pair
///    after it begins none). Such a ramp shows in kEvenDriftPairs pairs where
///    the rate across gravity also moved within each half of the last pair as
///    fast as between them (a step within a half does not). Where every pair
///    since that drift began also showed the rate along gravity moving beyond
///    that noise, its first kDriftPairs in one ratio to the drift across, each
///    pair against the one before (a drift keeps one ratio; a start about
///    gravity that began within the drift's first pair grows along gravity
///    alone, so its ratio grows), the offset may drift as fast as the slowest
///    of the last kDriftPairs showed it along gravity (no faster than
///    kLargestAlongPerAcross times the drift across): a drift is the part's
///    coefficients times one temperature's rate, and moves the offset along
///    gravity from the same pair on, while a start about gravity that begins
///    during the drift left the pairs before it still along gravity. Agreeing
///    evidence is rest: the estimators may learn from it, but their estimates
///    stay within the anchor's own noise and the measured drift (estimateBand),
///    and only evidence within takeSigmas moves the anchor (a steady rest, rule
///    2, that agrees is taken whole, as far as the offset may have drifted
///    across that rest, driftOver: without a reading its newer half's mean
///    carried to the half's end by the slope between the halves, where no axis
///    moved faster than the calibration lets the offset drift unshown, since a
///    rest's mean lags a slow ramp). Evidence that does not agree is a turn.
/// 2. A rest at another rate wins in bounded time. A device at rest
///    (gravity known and not turning, interruptions up to restGraceUs left
///    out) is watched in two halves of at least minHalfS and minHalfSamples
///    samples each, longer where the gyroscope's noise needs it to tell a
///    ramp of gentlestRampRadPerS2 from a constant rate, a short window
///    (shortWindowUs) at a time: a vibration has zero mean over it and is
///    rest. Short windows whose samples spread as a vibration slower than
///    the window does (vibrates) are judged together over
///    vibrationWindowUs. The gyroscope's noise is the declared one, or the one the rest
///    shows where that is well above it (kNoisierThanDeclared), measured
///    from the second differences of the means of chunks of rest
///    (kRateChunkUs): a vibration has averaged out over a chunk, a ramp
///    leaves nothing, and a touch or a step moves only the few that the
///    quieter half of them leaves out (of a two-axis gyroscope, the
///    quieter axis's: a vibration about one axis moves half its steps). A
///    touch (motion, a pause, or a window whose mean rate left the
///    half's mean) pauses the rest: once a
///    rest has lasted restGraceUs after it, it goes on if gravity and the
///    mean rate came back where they were, starts over from the new rate if
///    only gravity did (the offset moved at rest), and starts over from the
///    rest since the touch if neither came back within longestTouchUs. When
///    gravity and the mean rate stayed the same from one half to the next
///    (within the noise of the half means, gravity's as its samples show it
///    where that exceeds the declared, the rate's as above, and the
///    calibrated drift), the
///    newer half's mean is the offset, whatever the anchor said, up to the
///    largest offset the calibration allows (gyroBias::OffsetRange). Across
///    gravity the accelerometer vouches for any such move; along gravity a
///    turn looks the same, so there the newer mean may lie no further than
///    an offset plausibly moves (largestMoveRadPerS, within that range, or
///    the drift when it is larger) from the anchor or from the offset the
///    run started from (startFrom). A first half back at the anchor before
///    the last move returns the anchor there at once: that move may have
///    been a steady turn. Such a rest counts as it grows: once the newer
///    half holds shortestRunUs and the halves so far show one rate (within
///    the same bounds, the drift only as the calibration allows it: a rest
///    that only the drift the pairs of halves showed keeps steady is that
///    drift, which the allowance follows, or a start about gravity that
///    began with it), the anchor lies L / (L + A) of the way from a
///    confirmed anchor to their mean, L the length of the rest so far and
///    A what the steady rests behind the anchor weigh now (follow): each
///    half that confirmed it added its length, and the evidence fades as
///    the offset may have drifted since (evidenceAgingS), as a filter's
///    would. About two thirds of the way when the newer half is complete
///    (a half behind a long rest confirmed just before), all of it then.
/// 3. Evidence counts by its length. An anchor that no steady rest has set
///    or confirmed stands on the windows that set it; while they span less
///    than minHalfS, a run of rest at another rate (short windows whose
///    means stay within their noise of one another) that has lasted, after
///    the last of them, as long as they did and at least shortestRunUs
///    outweighs them: its mean is the anchor, within rule 2's
///    bound. So a device switched on while it turns slowly, which took the
///    turn for its offset, comes back to the rest after it once that rest
///    is as long as the turn was seen (followRun).
///
/// The price on the turn side: a turn about gravity slower than
/// largestMoveRadPerS (2.5 deg/s) whose rate stays constant within the
/// noise of the half means (about 0.04 deg/s for a gyroscope of 0.005 rad/s
/// noise at 125 Hz) for two halves at rest (10 s) is taken for an offset
/// from then on, followed part of the way from the sixth second, and the
/// rest after it counts as a turn back for one half (5 s); a faster one
/// stays a turn however long it lasts. A rate that
/// keeps changing (a gentle start, a sway) and any turn across gravity are
/// never taken whole; what a start grows within the noise of a window and
/// the drift allowance is followed (a start of 0.01 deg/s^2 almost wholly
/// over its first 30 s). A start about gravity while the offset across it
/// drifts is followed as fast as that drift, once it has shown between
/// kDriftPairs pairs of halves (20 s at 125 Hz).
/// Before the first steady rest the turn side pays more: a steady turn about
/// gravity below largestMoveRadPerS that begins while windows have held
/// the anchor for less than minHalfS is taken once it has lasted as long
/// as they did (at least shortestRunUs), not after two halves.
/// The price on the offset side: an offset that moved beyond the drift is
/// learned whole only after two such halves of rest (10 s at 125 Hz, from
/// the step when it moves within a rest, across touches; longer for a noisy
/// gyroscope at a low rate, or one noisier than it declares), and in the
/// meantime the device seems to turn at the difference, from the sixth
/// second on at the part of it not yet followed (about 1/2 at 8 s, 1/3
/// at 10 s; behind a long rest confirmed just before, 5/8 and 1/2).
/// Without a temperature reading, an offset that drifts
/// along gravity faster than the gentlest start is followed from the third
/// pair of halves of the ramp on (the second where it drifts evenly): as
/// fast as it drifts where it showed
/// along gravity with the drift across from the pair that drift began in,
/// else as fast as the drift across (none where that stays within
/// kDriftSigmas of the noise of the half means); the rest of it is
/// learned once the ramp ends. On the turn side, a start about gravity
/// that begins with such a drift is followed as the drift along gravity
/// (up to kLargestAlongPerAcross times the drift across): at 125 Hz, over
/// 94 noise draws, a start of 0.1 deg/s^2 that begins with a drift of
/// 0.03 deg/s^2 across gravity loses up to 30.5 deg (2.5 s or more after
/// it, below 1), one of 0.03 deg/s^2 with a drift of 0.0075 deg/s^2 up to 11.0
/// deg (docs/engine-interface.md gives every row).
///
/// Vectors are in the sensor's axes (x, y, z), rad/s. Fixed storage, no
/// allocation.
class RestAnchor
{
  public:
    using Vector3 = qdVectorFixed::Vector3;

    struct Params
    {
        /// Evidence further from the anchor than this many deviations of
        /// their joint noise, beyond the drift, is no rest; two half means
        /// further apart than as many deviations of theirs are no steady
        /// rate. Tuned.
        float gateSigmas = 4.0f;
        /// Evidence that agrees moves the anchor only within this many
        /// deviations of their joint noise beyond the drift. Tuned.
        float takeSigmas = 2.0f;
        /// s: the shortest half of a rest that can move the offset: the
        /// heading a moved offset costs grows with it, the steady turns
        /// below largestMoveRadPerS that are taken for an offset shrink
        /// with it. Tuned.
        float minHalfS = 5.0f;
        /// Samples: the fewest in each half (minHalfS at 25 Hz). Below
        /// 125 Hz the half lasts as long as its noise needs to tell the
        /// gentlest ramp (8.8 s at 25 Hz, 7 s at 50 Hz for a gyroscope of
        /// 0.002 rad/s), no longer: a temperature ramp is shown between
        /// pairs of halves, and longer halves show it after it ended.
        std::uint32_t minHalfSamples = 125;
        /// rad/s^2 (0.005 deg/s^2): the gentlest start of a turn the rule
        /// keeps a turn. A half lasts until its mean tells a ramp this
        /// gentle from a constant rate; without a temperature reading the
        /// offset may drift no faster than this, unless the rest shows it
        /// drifting across gravity.
        float gentlestRampRadPerS2 = 8.7266463e-5f;
        /// rad/s per degC (0.03 deg/s per degC): the coefficient by which
        /// the offset of a part whose calibration declares none may drift
        /// while samples come in without a reading, at the assumed
        /// temperature rate. The calibration's own floor lies below what
        /// such parts show (0.01-0.05 deg/s per degC), and a ramp that
        /// outruns the allowance is followed only once the pairs of halves
        /// show it, if ever. Tuned: more takes gentle starts about gravity
        /// for a drift as on an SCD that keeps the default terms.
        float undeclaredTempCoefRadPerSPerDegC = 5.2359878e-4f;
        /// rad/s (2.5 deg/s): the largest move along gravity that a steady
        /// rest may show an offset to have made, beyond the drift the
        /// calibration allows (and never beyond its declared offset range).
        /// Above the steps a part shows from a knock, aging or a pause in
        /// which it cooled (up to 2 deg/s), below the slowest turntable
        /// (3 deg/s). Tuned.
        float largestMoveRadPerS = 0.043633231f;
        /// The mean of the first samples, before any rest, may lie beyond
        /// largestMoveRadPerS by this many deviations of its noise: a still
        /// device at the bound crosses it by chance in under 1 % of
        /// power-ons (and then loses about 1 deg). The mean goes on over
        /// the windows that keep its rate, so a turn just beyond the bound
        /// crosses it once enough samples narrow the noise: 0.25 deg/s
        /// beyond it within 0.7 to 1.6 s at 25 Hz, whose first window
        /// holds 4 samples, costing up to 9 deg for a 3 s turn (taken
        /// whole, 16 deg, where only the first window judged). More
        /// deviations take longer to show it. Tuned.
        float startSigmas = 2.5f;
        /// A short window whose mean lies this many deviations of a
        /// sample's noise from its half's mean is no noise: the rate jumped,
        /// and a new rest begins with it. Tuned.
        float jumpSigmas = 6.0f;
        /// us: the rest is judged by the mean rate of windows this long, not
        /// by single samples: a vibration (a table's, a car's) moves each
        /// sample by degrees per second but has zero mean, so it turns the
        /// heading by nothing; over this window at 25 Hz and above it leaves
        /// less than a jump (0.4 deg/s of 3 deg/s). A touch or a new rate
        /// moves the mean.
        std::uint64_t shortWindowUs = 100000;
        /// us: a short window whose samples spread more than a jump could
        /// come from a vibration below 25 Hz (a car's, a desk fan's), which
        /// leaves up to its amplitude in the mean of a window shorter than
        /// its period: the window goes on this long, over which one of 5 Hz
        /// or more leaves less than a third of its amplitude, under a jump
        /// up to 3 deg/s. A touch or a turn still moves the mean; it shows
        /// up to this much later. Below 5 Hz a vibration of a few deg/s
        /// is a rocking of a fraction of a degree, and this window keeps
        /// 0.64 of its amplitude at 1 Hz, 0.32 at 2 Hz: beyond a jump at
        /// 3 deg/s, so the rest is not found under it (the first turn is
        /// then lost, 47 to 506 deg over a minute). At 3 and 4 Hz it is
        /// found in most rows. A half whose length is not a whole number of
        /// the vibration's cycles keeps the part over in its mean: at 1 kHz
        /// (halves of 5.25 s) 3 deg/s at 18 Hz leaves two halves 0.020 deg/s
        /// apart, beyond their noise, and only the drift allowance of a
        /// device without a temperature reading covers that.
        std::uint64_t vibrationWindowUs = 500000;
        /// A short window of this many samples or more tells a vibration
        /// from white noise by how far its samples step (below: 25 and
        /// 50 Hz, whose windows hold 3 to 5 samples).
        std::uint32_t vibrationTestSamples = 8;
        /// us: a step between two samples longer than this is a pause, in
        /// which the device may have been anywhere.
        std::uint64_t pauseUs = 1000000;
        /// us: samples that are not at rest for longer than this touch the
        /// rest; shorter runs of them (a detector's noise, a knock) are left
        /// out of it. The length of a table window.
        std::uint64_t restGraceUs = 250000;
        /// us: a touch (motion, a pause, or a rate that left the half's
        /// mean) after which gravity and the rate come back where they were
        /// within this time pauses the rest, which goes on without counting
        /// it (a click tips the device for a few tenths of a second; a
        /// device picked up and put back the same way lies as it did); a
        /// longer one ends it, and the rest found since the touch goes on
        /// from where it began. Tuned.
        std::uint64_t longestTouchUs = 10000000;
        /// s: the evidence behind a confirmed anchor ages as the offset may
        /// have drifted since: t after it was counted, rest of W seconds
        /// weighs 1 / (1 / W + (t / evidenceAgingS)^3 / evidenceAgingS), as
        /// a filter's variance grows under a drift whose rate wanders.
        /// Halves that confirm an anchor add up, each aged from its end: a
        /// rest of a minute weighs about 28 s, a fresh two-half rest 10 s.
        /// Against it a rest at another rate weighs its length, so the
        /// anchor follows it further the older its evidence: at 125 Hz,
        /// 0.6-0.7 of the way when the newer half completes (then whole).
        /// The time scales with halves longer than minHalfS (a noisy
        /// gyroscope, a low rate): they hold no more evidence. Tuned:
        /// shorter takes a steady turn about gravity sooner and weighs a
        /// long-standing anchor hardly more than a fresh one (at 8 s a new
        /// rest takes 0.6 of the way from either in 8 s); longer leaves a
        /// larger jump at two halves and an offset step costs more heading.
        float evidenceAgingS = 11.0f;
        /// us: the shortest run of rest at another rate that outweighs the
        /// windows behind an anchor no steady rest confirmed (rule 3):
        /// longer than a click or a knock. Tuned.
        std::uint64_t shortestRunUs = 1000000;
    };
    static const Params kParams;

    /// What a sample of rest showed.
    enum class Verdict
    {
        kNone,      ///< nothing yet: the rest has not lasted two halves
        kConfirmed, ///< a steady rest that agrees with the anchor, which took it
        kMoved,     ///< a steady rest at another rate: the anchor is now that rate
    };

    /// Takes the calibration's drift, noise and offset terms and forgets
    /// the rest.
    void init(const FixedPointCal::Output& cal);
    /// Forgets the rest: the next evidence sets the anchor.
    void reset();
    /// The axes (bit i: axis i) whose offset the feeder learns; evidence is
    /// judged on them only. A gyroscope that estimates fewer axes feeds zero
    /// on the others, where an estimator that consults this anchor sees the
    /// offset it never learns. init judges every axis.
    void judgeAxes(std::uint8_t axes) { judgedAxes_ = axes; }
    bool judges(int axis) const { return ((judgedAxes_ >> axis) & 1U) != 0; }
    /// The offset the run starts from (a stored one; zero after init): a
    /// steady rest may move the anchor as far from it as from the anchor
    /// itself, so an anchor first set while the device moved still gives
    /// way to a rest. A reset keeps it.
    void startFrom(const Vector3& offset) { startOffset_ = offset; }
    /// Time passes between two samples. A step beyond kParams.pauseUs is a
    /// pause. Time saturates far beyond any drift that still matters.
    void advance(std::uint64_t elapsedUs)
    {
        if (elapsedUs > kParams.pauseUs) {
            pause(elapsedUs);
            return;
        }
        state_.sinceUs = later(state_.sinceUs, elapsedUs);
        clockUs_ = later(clockUs_, elapsedUs);
    }
    /// A pause without samples: the offset may have drifted as far as its
    /// length allows, and no rest goes on through it.
    void pause(std::uint64_t pauseUs);

    bool isSet() const { return state_.set; }
    const Vector3& offset() const { return state_.offset; }
    /// How often a steady rest (or a run) has moved the anchor since it was
    /// made, wrapping, and by how much the last move shifted it: an
    /// estimator that consults an anchor another one feeds follows its
    /// moves by these. A rest followed in parts reports each part, and the
    /// confirm that ends it what it adds: together, the one move from
    /// where the anchor stood to where the rest left it.
    std::uint32_t moves() const { return moves_; }
    const Vector3& lastMove() const { return lastMove_; }
    std::uint64_t sinceUs() const { return state_.sinceUs; }
    /// (rad/s)^2: the variance of one rate sample as the rest has shown it,
    /// once well above the declared one (kNoisierThanDeclared); zero while
    /// the declared noise stands.
    Fp32 shownRateVariance() const
    {
        return rateNoise_.variance > terms_.noiseVariance ? rateNoise_.variance : Fp32(0.0f);
    }

    /// rad/s a real offset may have moved since the anchor was last taken,
    /// at the temperature `temperatureDegC` (VNX_DCD_NO_TEMPERATURE or a
    /// device without a temperature reading: the assumed change).
    Fp32 drift(Fp32 temperatureDegC) const;
    /// rad/s: how far evidence of variance `variance` may lie from the
    /// anchor and still agree with it (before any rest, unbounded).
    Fp32 tolerance(Fp32 variance, Fp32 temperatureDegC) const;
    /// rad/s: how far an estimate learned from windows that agree with the
    /// anchor may stray from it: the anchor's own noise and the drift that
    /// was measured (aging, and the temperature change where it is read).
    /// The drift merely assumed without a reading moves the anchor only
    /// where evidence of rest takes it there (before any rest, unbounded).
    Fp32 estimateBand(Fp32 temperatureDegC) const;
    /// rad/s: the part of estimateBand that the anchor's own noise makes,
    /// below which the band never falls: an estimate within it stays.
    Fp32 noiseBand() const { return Fp32(kParams.gateSigmas) * sqrt(state_.variance); }
    /// Whether a mean rate m whose variance is `variance` ((rad/s)^2) can be
    /// the offset of this rest, on every axis. Before any rest, true for any
    /// rate within the value type's range.
    bool agrees(const Vector3& m, Fp32 variance, Fp32 temperatureDegC) const;
    /// Whether a rate seen before any rest set the anchor can be the offset,
    /// gravity along `gravity` (zero when unknown): a move an offset
    /// plausibly makes from the offset the run started from, as rule 2
    /// bounds it. Once the anchor is set, true: rule 1 judges then. A rate
    /// that is the mean of `samples` samples may lie beyond that bound by
    /// startSigmas deviations of such a mean's noise: the first samples of a
    /// still device whose offset lies just inside the bound cross it by
    /// their noise alone, their mean ever less.
    bool plausibleBeforeRest(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC,
                             std::uint32_t samples = 0) const;
    /// The same whether or not the anchor is set: the rate the run started
    /// with is judged by the mean of all its samples, however many windows
    /// have set the anchor meanwhile.
    bool plausibleAtStart(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC,
                          std::uint32_t samples) const;
    /// Takes m as evidence of rest: the anchor moves freely by the drift and
    /// averages the rest of the difference with its own noise, unless that
    /// rest lies beyond takeSigmas of their joint noise (then it stays). The
    /// first evidence sets it.
    void accept(const Vector3& m, Fp32 variance, Fp32 temperatureDegC);

    /// One sample of a device at rest: its rate (rad/s) and gravity (the
    /// acceleration itself, or its direction, sample by sample and not
    /// filtered: only the direction of its half sums counts, and its
    /// spread over each short window measures its noise; zero when
    /// unknown) go into the test of a moved rest
    /// (rule 2), a short window (kParams.shortWindowUs) at a time. The owner
    /// calls it for every sample its own detectors find at rest, and
    /// observeMotion for every other.
    Verdict observeRest(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC);
    /// A sample that is not at rest: left out of the rest, which is touched
    /// once such samples have lasted kParams.restGraceUs and ends once the
    /// touch has lasted kParams.longestTouchUs.
    void observeMotion()
    {
        Challenge& c = challenge_;
        if (!c.active || clockUs_ - c.lastRestUs <= kParams.restGraceUs)
            return;
        if (!c.touched)
            touch(c.lastRestUs);
        // A rest since the touch that motion broke again is none.
        c.since = Half{};
        if (clockUs_ - c.touchUs > kParams.longestTouchUs)
            interruptRest();
    }
    /// The rest is over: the test of a moved rest starts over.
    void interruptRest() { challenge_.active = false; }

  private:
    /// us: far beyond the time in which any offset drifts by its whole range.
    static constexpr std::uint64_t kLongestUs = std::uint64_t{1} << 60;
    static std::uint64_t later(std::uint64_t us, std::uint64_t elapsedUs)
    {
        return elapsedUs >= kLongestUs - us ? kLongestUs : us + elapsedUs;
    }

    /// The calibration's terms, from init.
    struct Terms
    {
        Fp32 tempCoef{};          ///< rad/s per degC
        Fp32 agingPerS{};         ///< rad/s per s
        Fp32 unreadDriftPerS{};   ///< rad/s per s without a reading while samples come in
        Fp32 largestOffset{};     ///< rad/s, the largest offset the calibration allows
        Fp32 largestMove{};       ///< rad/s, along gravity, beyond the drift (Params::largestMoveRadPerS)
        Fp32 noiseVariance{};     ///< (rad/s)^2 of one rate sample
        Fp32 jumpLimit{};         ///< rad/s, jumpSigmas noise deviations
        Fp32 gravityAngleNoise{}; ///< rad, of the direction of one acceleration sample
        bool temperature = false; ///< the device reports its temperature
    };
    struct State
    {
        bool set = false;
        Vector3 offset{};
        Fp32 variance{};            ///< (rad/s)^2 of the offset
        Fp32 temperatureDegC{};     ///< when the anchor was last taken
        std::uint64_t sinceUs = 0;  ///< since the anchor was last taken
        std::uint64_t pausedUs = 0; ///< of it in pauses
        /// The anchor before the last move: a rest back at it is taken
        /// after one half (the move may have been a steady turn).
        bool hasBefore = false;
        Vector3 before{};
        Fp32 beforeVariance{};
        /// A steady rest (two halves) set or confirmed the anchor; until
        /// then it stands on the windows that set it, from firstEvidenceUs
        /// to lastEvidenceUs (clock), and a longer run gives it up.
        bool confirmed = false;
        std::uint64_t firstEvidenceUs = 0;
        std::uint64_t lastEvidenceUs = 0;
        /// us: the steady rest behind a confirmed anchor, which a rest at
        /// another rate is weighed against while it grows (evidenceWeightS),
        /// and the clock at which the last half of it was counted.
        std::uint64_t restUs = 0;
        std::uint64_t confirmedUs = 0;
        /// A rest at another rate has moved the anchor part of the way from
        /// `before`, the confirmed anchor, and goes on moving it.
        bool following = false;
        /// Where the follow last put the anchor. Its moves are reported
        /// along this path: the evidence that refines the anchor between
        /// them moves no offset, and undoing it is no move either.
        Vector3 followedTo{};
    };
    /// The rates of one half of a rest.
    struct Half
    {
        double rateSum[3] = {0.0, 0.0, 0.0};
        double gravitySum[3] = {0.0, 0.0, 0.0}; ///< of gravity as the owner gives it
        /// Of the squares of the gravity samples of a window that fills.
        double gravitySq = 0.0;
        /// Of the squared deviations of gravity from the mean of each short
        /// window of the half, and their degrees of freedom: the
        /// accelerometer's own noise, which may be well above the declared
        /// one (over a short window a slow turn adds next to nothing).
        double gravitySpread = 0.0;
        std::uint32_t spreadDof = 0;
        std::uint32_t count = 0;
        std::uint64_t startUs = 0;
        Fp32 temperatureDegC{}; ///< at its last sample
        /// Of the time (s since init) of each sample, taken at its window's
        /// middle, of its square, and of the rates times it: how the rate
        /// moved within the half.
        double timeSum = 0.0;
        double timeSq = 0.0;
        double rateTimeSum[3] = {0.0, 0.0, 0.0};

        Vector3 mean() const;
    };
    /// Pairs of halves that must all show the rate across gravity moving
    /// before the offset is taken to drift: a step moves the means of at
    /// most two pairs, a temperature ramp those of every pair.
    static constexpr int kDriftPairs = 3;
    /// Fewer pairs do for a ramp that moved the rate along gravity with the
    /// drift across from the pair it began in, where the rate across moved
    /// within each half of the last pair as fast as from one to the other:
    /// a ramp moves it evenly, while a step within a half moves that half's
    /// rate by more than the pair's and the next half's by nothing.
    static constexpr int kEvenDriftPairs = 2;
    /// A pair shows the rate moving beyond this many deviations of the
    /// noise of its half means: fewer than gateSigmas, since the drift must
    /// show between every one of kDriftPairs pairs, which noise alone does
    /// about once in a million. Tuned: a ramp of 0.5 degC/s on a part of
    /// 0.03 deg/s per degC tilted 60 deg shows at 125 Hz.
    static constexpr float kDriftSigmas = 3.0f;
    /// The drift along gravity that came with the drift across it is
    /// followed no faster than this many times that: a part whose two axes
    /// drift alike, tilted 60 deg, drifts 3.7 times as fast along gravity
    /// as across it (more the nearer the tilt is to 45 deg), and the
    /// slowest pairs of its ramps show up to 4.9 through the noise; what it
    /// bounds is how fast a start about gravity that begins with a drift is
    /// taken for it. Tuned: just above 4.9.
    static constexpr float kLargestAlongPerAcross = 5.0f;
    /// The test of a moved rest: the older half is complete, the newer one
    /// fills.
    struct Challenge
    {
        bool active = false;
        bool olderComplete = false;
        bool touched = false;         ///< a touch paused the rest
        std::uint64_t lastRestUs = 0; ///< clock of the last sample at rest
        std::uint64_t touchUs = 0;    ///< clock at which the touch began
        Half older;
        Half newer;
        Half since; ///< the rest found since the touch began, should it end the rest
        /// rad/s per s: how fast the rate across gravity moved between each
        /// of the last kDriftPairs pairs of halves, the newest first, and
        /// the slowest of them: the drift the rest shows.
        Fp32 acrossDriftPerS[kDriftPairs]{};
        Fp32 shownDriftPerS{};
        /// The last verdict counted the older half into the anchor's
        /// evidence.
        bool olderCounted = false;
        /// rad/s per s: how fast the rate along gravity moved beyond the
        /// noise between the same pairs, where the rate across moved.
        Fp32 alongDriftPerS[kDriftPairs]{};
        /// The short window of rest samples that fills; it joins the rest
        /// once complete.
        Half window;
        /// Of the squares of the window's rates and of its steps from one
        /// sample to the next, and its last rate: how far its samples spread
        /// and how fast they change.
        double windowRateSq[3] = {0.0, 0.0, 0.0};
        double windowStepSq[3] = {0.0, 0.0, 0.0};
        double lastRate[3] = {0.0, 0.0, 0.0};
        /// Short windows that spread as a vibration, judged together once
        /// they span vibrationWindowUs.
        Half vibrating;

        /// A new short window: its spread starts over.
        void clearSpread()
        {
            std::fill(std::begin(windowRateSq), std::end(windowRateSq), 0.0);
            std::fill(std::begin(windowStepSq), std::end(windowStepSq), 0.0);
        }
        /// Takes the drift the pairs of halves of an earlier rest showed.
        void keepDrift(const Challenge& from)
        {
            std::copy(std::begin(from.acrossDriftPerS), std::end(from.acrossDriftPerS), acrossDriftPerS);
            std::copy(std::begin(from.alongDriftPerS), std::end(from.alongDriftPerS), alongDriftPerS);
        }
    };
    /// us: the rate's noise is measured from the means of chunks of rest
    /// this long: a vibration has averaged out over one.
    static constexpr std::uint64_t kRateChunkUs = 1000000;
    /// The squared second differences (one per axis) of successive chunk
    /// means kept.
    static constexpr std::uint32_t kRateStepsKept = 48;
    /// The rate's noise is measured once this many of them show it...
    static constexpr std::uint32_t kFewestRateSteps = 24;
    /// ...as a variance more than this many times the declared one: a
    /// gyroscope as noisy as declared keeps the declared noise, whatever its
    /// chunks show by chance.
    static constexpr float kNoisierThanDeclared = 3.0f;
    /// ...and, once it has, as long as it stays above this many times the
    /// declared one: the measure of a gyroscope twice as noisy as declared
    /// wanders on both sides of kNoisierThanDeclared, and every judgement
    /// that reads the noise would switch with it from second to second.
    static constexpr float kStillNoisierThanDeclared = 1.5f;
    /// The gyroscope's own noise, as the second differences of successive
    /// chunks of every rest window show it (it may be well above the
    /// declared one).
    struct RateNoise
    {
        Half chunk; ///< fills
        /// The means and sample counts of the last two complete chunks
        /// (the newest at 1) since motion, and how many there are.
        Vector3 means[2]{};
        double counts[2]{};
        std::uint32_t chunks = 0;
        std::uint64_t lastWindowUs = 0;
        /// Each over its expected noise in one sample's variance, newest at
        /// next - 1.
        float secondSq[kRateStepsKept]{};
        std::uint32_t next = 0;
        std::uint32_t kept = 0;
        /// (rad/s)^2 of one rate sample: the declared, or the measured once
        /// well above it.
        Fp32 variance{};
    };

    /// Whether a half that began at startUs and holds `count` samples is
    /// long enough: it tells the gentlest ramp from a constant rate.
    bool complete(const Half& half) const;
    /// Takes m into the anchor (the drift `allowed` since it was taken
    /// whole, the rest weighed against the noise), or sets it.
    void take(const Vector3& m, Fp32 variance, Fp32 temperatureDegC, Fp32 allowed);
    /// The half that the next sample of the rest is judged against: the
    /// filling one, or the older before the newer has a sample.
    const Half& reference() const
    {
        const Challenge& c = challenge_;
        return c.olderComplete && c.newer.count > 0 ? c.newer : c.older;
    }
    /// The touch lasted too long: the rest since it, if any, is the rest
    /// now, and it is touched from its last sample on.
    void handOver();
    /// The rest is paused from atUs on.
    void touch(std::uint64_t atUs);
    /// The short window that fills is complete: it goes to observeWindow,
    /// out of the per-sample path.
    Verdict closeShortWindow();
    /// A complete short window of rest: the test of a moved rest.
    Verdict observeWindow(const Half& shortWindow, bool vibrating);
    /// A window at rest during a touch goes into the rest since the touch.
    /// Once that has lasted the grace, it joins the paused rest when gravity
    /// and the rate came back, and replaces it when they did not; it also
    /// replaces it when the touch lasts too long.
    void duringTouch(const Half& window);
    /// Adds one sample to the short window and its spread.
    static void add(Challenge& c, const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC);
    /// The spread of gravity about a complete window's mean, in its half
    /// sums.
    static void closeWindow(Half& window);
    /// (rad)^2: the variance of the direction of one gravity sample of a
    /// half, the declared noise or the one its samples show, the larger.
    double gravityAngleVariance(const Half& half) const;
    /// Adds the samples of `from` to `into`.
    static void merge(Half& into, const Half& from);
    /// A complete window of rest fills a chunk; the step from the last
    /// chunk to a complete one measures the rate's noise (rateNoise_).
    void measureRate(const Half& window);
    /// The variance one rate sample shows in the quieter half of
    /// the squared second differences of the chunk means (of a two-axis
    /// gyroscope, the quieter axis's).
    float mostAxesRateStep() const;
    /// Whether gravity after a touch lies where it lay before, within a
    /// sample's noise (as the rest before it shows it).
    bool gravityStayed(const Half& before, const Half& after) const;
    /// Whether the mean rate after a touch is the one before, within the
    /// noise of the two means, for samples of rate variance `variance`.
    bool rateStayed(const Half& before, const Half& after, Fp32 variance) const;
    /// Whether the mean rate of a short window left the half's mean by more
    /// than noise or a vibration can.
    bool jumped(const Half& half, const Half& window) const;
    /// rad/s: how far a short window's mean may lie from its half's before
    /// the rate jumped.
    Fp32 jumpLimit() const;
    /// The short window's samples spread as a vibration that can move its
    /// mean by a jump.
    bool vibrates(const Challenge& c) const;

    /// The newer half's mean, carried from the half's middle to now by the
    /// slope from the older one where no axis moved faster than the
    /// calibration lets the offset drift unshown (without a temperature
    /// reading; with one, or a steeper slope, the mean itself): a rest's
    /// mean lags a ramp by half the half.
    Vector3 ledByDrift(const Half& older, const Half& newer, Fp32 temperatureDegC) const;
    /// Whether a steady rest at mean rate m, gravity along the direction
    /// of `gravitySum`, is a move an offset can make from `from`: across
    /// gravity the accelerometer vouches for any; along it a turn about
    /// gravity would look the same, so only a plausible move is, beyond
    /// which m may lie by `noise` (rad/s).
    bool plausibleMove(const Vector3& from, const Vector3& m, const double gravitySum[3],
                       Fp32 temperatureDegC, double noise = 0.0) const;
    /// Whether gravity stayed where it was from one half to the next,
    /// within the noise of their means, as their samples show it: a noisier
    /// accelerometer than declared, or a vibration, moves them further.
    bool gravityStill(const Half& older, const Half& newer) const;
    /// s from the start of one half to the start of the next.
    static double apartS(const Half& older, const Half& newer);
    /// (rad/s)^2: the noise variance of the change of mean rate from one
    /// half to the next, on each axis.
    double changeVariance(const Half& older, const Half& newer) const;
    /// rad/s per s: how fast the rate across gravity moved from one half to
    /// the next while gravity stayed, beyond the noise of their means (else
    /// zero). At rest the accelerometer vouches that it is the offset.
    /// Also how fast the rate along gravity moved beyond that noise
    /// (alongPerS; zero where the rate across did not move).
    Fp32 acrossDrift(const Half& older, const Half& newer, Fp32& alongPerS) const;
    /// Whether the rate across gravity moved within each of two halves as
    /// fast as from one to the other, within the noise of those slopes.
    bool driftsEvenly(const Half& older, const Half& newer) const;
    /// Whether the last two pairs of halves, the newer of them between
    /// these halves, show the rate along gravity moving in one ratio to the
    /// rate across it, within the noise of those rates.
    bool oneRatio(const Half& older, const Half& newer) const;
    /// rad/s per s the offset may drift while samples come in without a
    /// temperature reading.
    Fp32 unreadDriftPerS() const;
    /// Whether two halves show one rest: gravity and the rate stayed, the
    /// rate within the noise and the drift, at `unreadDriftRate` (rad/s per
    /// s) where there is no reading.
    bool steady(const Half& older, const Half& newer, Fp32 temperatureDegC, Fp32 unreadDriftRate) const;
    /// s: what the evidence behind the confirmed anchor weighs now, aged
    /// since it was counted (Params::evidenceAgingS).
    double evidenceWeightS(std::uint64_t halfUs) const;
    /// s: Params::evidenceAgingS for halves of halfUs: a half longer than
    /// minHalfS (a noisy gyroscope, a low rate) holds no more evidence, so
    /// the evidence ages as much slower.
    static double agingS(std::uint64_t halfUs);
    /// s: evidence of weightS, forS later.
    static double aged(double weightS, double forS, double scaleS);
    /// A steady rest of the two halves judged confirmed or set the anchor:
    /// what they add to its evidence (the older half only where the last
    /// verdict has not counted it), the prior evidence kept where `keep`.
    void countRest(std::uint64_t olderUs, std::uint64_t newerUs, bool keep);
    /// (rad/s)^2: the variance of the mean of `count` rate samples of the
    /// rest, with the noise it shows where that is well above the declared:
    /// a rest's mean is no surer than its samples.
    Fp32 meanVariance(std::uint32_t count) const { return rateNoise_.variance / Fp32(static_cast<float>(count)); }
    /// The anchor is now m, a rest of variance `variance`.
    void moveTo(const Vector3& m, Fp32 variance, Fp32 temperatureDegC);
    /// Whether a complete half is a rest back at the anchor before the last
    /// move; if so the anchor returns there.
    bool returned(const Half& half, Fp32 temperatureDegC);
    /// The two complete halves of a rest: the verdict, and the newer half
    /// becomes the older.
    Verdict judge(Fp32 temperatureDegC);
    /// While the newer half fills: a steady rest at another rate than a
    /// confirmed anchor moves the anchor toward its mean by its length
    /// against the anchor's (kMoved), as a filter whose offset may drift
    /// would, rather than all at once when the newer half is complete.
    Verdict follow(Fp32 temperatureDegC);

    /// The last drift worked out, with what it was worked out from: the
    /// owner asks for it several times a sample at one temperature.
    struct DriftMemo
    {
        bool valid = false;
        std::uint64_t sinceUs = 0;
        std::uint64_t pausedUs = 0;
        std::uint32_t temperatureBits = 0;
        std::uint32_t anchorTemperatureBits = 0;
        /// The drift rate a rest showed without a reading: it changes as
        /// pairs of halves are judged.
        std::uint32_t unreadDriftBits = 0;
        Fp32 value{};
    };

    /// drift without the memo.
    Fp32 driftFromTerms(Fp32 temperatureDegC) const;
    /// rad/s the offset may have drifted across a rest that began at
    /// startUs: without a reading, the drift the calibration lets it make
    /// unshown over the whole rest, where that is more than the drift since
    /// the anchor was last taken.
    Fp32 driftOver(std::uint64_t startUs, Fp32 temperatureDegC) const;
    /// Whether the drift follows the measured temperature change.
    bool readsTemperature(Fp32 temperatureDegC) const;
    /// Whether drift(temperatureDegC) is a number (not NaN).
    bool driftIsNumber(Fp32 temperatureDegC) const;
    /// An anchor that no steady rest confirmed gives way to a run of rest
    /// at another rate once the run, after the anchor's last evidence, has
    /// lasted as long as that evidence did (and at least shortestRunUs):
    /// kMoved, the run's mean the anchor, still unconfirmed.
    Verdict followRun(const Half& window, Fp32 temperatureDegC);

    Terms terms_;
    mutable DriftMemo driftMemo_;
    Vector3 startOffset_{}; ///< the offset the run started from
    State state_;
    Challenge challenge_;
    /// Consecutive short windows of rest whose means stay within their noise
    /// of one another, and the clock of its last window.
    Half run_;
    std::uint64_t runLastUs_ = 0;
    RateNoise rateNoise_;
    /// The last pair of halves judged showed the offset across gravity
    /// drifting (or could not show it: gravity moved between its halves),
    /// and every pair since that drift began showed the rate along gravity
    /// moving with it. Kept across the rests the drift spans.
    bool drifting_ = false;
    bool alongWithAcross_ = false;
    /// Pairs of halves the drift has spanned while drifting_, up to
    /// kDriftPairs + 1.
    int driftPairs_ = 0;
    std::uint64_t clockUs_ = 0; ///< time passed since init, saturating
    std::uint8_t judgedAxes_ = 0x7;
    std::uint32_t moves_ = 0;
    Vector3 lastMove_{};
};

inline constexpr RestAnchor::Params RestAnchor::kParams{};

} // namespace vnx
