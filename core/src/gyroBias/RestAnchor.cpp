#include "gyroBias/RestAnchor.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gyroBias/sharedConstants.h"

namespace vnx {

namespace {

using Vector3 = RestAnchor::Vector3;

const Fp32 kNoTemperature(gyroBias::kNoTemperatureDegC);
/// m/s^2: one g, as the offset estimators take it.
constexpr float kOneGMps2 = 9.8f;

bool isZero(const Vector3& v)
{
    return v[0] == Fp32(0.0f) && v[1] == Fp32(0.0f) && v[2] == Fp32(0.0f);
}

Fp32 clamped(Fp32 v, Fp32 limit)
{
    return min(max(v, -limit), limit);
}

/// Whether every component is a rate within the value type's range (not NaN).
bool inRange(const Vector3& v)
{
    for (int i = 0; i < 3; ++i)
        if (!(abs(v[i]) < Fp32(gyroBias::kUnknown)))
            return false;
    return true;
}

/// The angle (rad) between two directions given as sums of vectors along
/// them.
double angleBetween(const double a[3], const double b[3])
{
    double crossSq = 0.0;
    double dotProduct = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const double cross = a[j] * b[k] - a[k] * b[j];
        crossSq += cross * cross;
        dotProduct += a[i] * b[i];
    }
    return std::atan2(std::sqrt(crossSq), dotProduct);
}

double seconds(std::uint64_t us)
{
    return static_cast<double>(us) * 1e-6;
}

/// seconds() of a time that saturates (at 2^60, far below 2^63): the
/// signed conversion gives the same value in fewer instructions.
double secondsSaturated(std::uint64_t us)
{
    return static_cast<double>(static_cast<std::int64_t>(us)) * 1e-6;
}

} // namespace

RestAnchor::Vector3 RestAnchor::Half::mean() const
{
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    return Vector3{Fp32(static_cast<float>(rateSum[0] / n)), Fp32(static_cast<float>(rateSum[1] / n)),
                   Fp32(static_cast<float>(rateSum[2] / n))};
}

void RestAnchor::init(const FixedPointCal::Output& cal)
{
    terms_.tempCoef = abs(Fp32(cal.zroTempCoef));
    terms_.agingPerS = abs(Fp32(cal.agingRate)) * Fp32(gyroBias::kHoursPerS);
    // A part that declares no coefficient drifts as such parts do, not at
    // the calibration's floor.
    const Fp32 unreadCoef = terms_.tempCoef > Fp32(FixedPointCal::kSmallestTempCoef)
                                ? terms_.tempCoef
                                : Fp32(kParams.undeclaredTempCoefRadPerSPerDegC);
    terms_.unreadDriftPerS =
        min(unreadCoef * Fp32(gyroBias::kAssumedTemperatureRateDegCPerS), Fp32(kParams.gentlestRampRadPerS2));
    terms_.largestOffset = gyroBias::OffsetRange::of(cal);
    terms_.largestMove = min(Fp32(kParams.largestMoveRadPerS), terms_.largestOffset);
    const Fp32 noise = cal.rsNoise.infNorm();
    terms_.noiseVariance = noise * noise;
    terms_.jumpLimit = Fp32(kParams.jumpSigmas) * noise;
    terms_.gravityAngleNoise = cal.accNoise.infNorm() / Fp32(kOneGMps2);
    terms_.temperature = cal.tempScale != 0.0f;
    clockUs_ = 0;
    startOffset_ = Vector3{};
    driftMemo_ = DriftMemo{};
    judgedAxes_ = 0x7;
    reset();
}

void RestAnchor::reset()
{
    state_ = State{};
    challenge_ = Challenge{};
    drifting_ = false;
    alongWithAcross_ = false;
    driftPairs_ = 0;
    run_ = Half{};
    rateNoise_ = RateNoise{};
    rateNoise_.variance = terms_.noiseVariance;
}

void RestAnchor::pause(std::uint64_t pauseUs)
{
    state_.sinceUs = later(state_.sinceUs, pauseUs);
    state_.pausedUs = later(state_.pausedUs, pauseUs);
    clockUs_ = later(clockUs_, pauseUs);
    // A pause no longer than a touch is one: the rest goes on if gravity
    // and the rate come back.
    observeMotion();
}

Fp32 RestAnchor::drift(Fp32 temperatureDegC) const
{
    DriftMemo& memo = driftMemo_;
    const std::uint32_t temperatureBits = std::bit_cast<std::uint32_t>(temperatureDegC.value());
    const std::uint32_t anchorTemperatureBits = std::bit_cast<std::uint32_t>(state_.temperatureDegC.value());
    const std::uint32_t unreadDriftBits = std::bit_cast<std::uint32_t>(unreadDriftPerS().value());
    if (!memo.valid || memo.sinceUs != state_.sinceUs || memo.pausedUs != state_.pausedUs ||
        memo.temperatureBits != temperatureBits || memo.anchorTemperatureBits != anchorTemperatureBits ||
        memo.unreadDriftBits != unreadDriftBits) {
        memo = DriftMemo{true,
                         state_.sinceUs,
                         state_.pausedUs,
                         temperatureBits,
                         anchorTemperatureBits,
                         unreadDriftBits,
                         driftFromTerms(temperatureDegC)};
    }
    return memo.value;
}

Fp32 RestAnchor::driftFromTerms(Fp32 temperatureDegC) const
{
    const Fp32 elapsedS(static_cast<float>(secondsSaturated(state_.sinceUs)));
    const Fp32 pausedS(static_cast<float>(secondsSaturated(state_.pausedUs)));
    Fp32 change;
    if (readsTemperature(temperatureDegC)) {
        change = terms_.tempCoef * abs(temperatureDegC - state_.temperatureDegC);
    } else {
        // Unread: the assumed change across pauses; while samples come in,
        // the rest itself shows a moved offset (rule 2), and the drift is no
        // faster than the gentlest turn that must stay a turn, or than the
        // rest shows it drifting across gravity.
        change = terms_.tempCoef * gyroBias::assumedTemperatureChange(pausedS) +
                 unreadDriftPerS() * (elapsedS - pausedS);
    }
    return min(change + terms_.agingPerS * elapsedS, terms_.largestOffset);
}

Fp32 RestAnchor::driftOver(std::uint64_t startUs, Fp32 temperatureDegC) const
{
    const Fp32 sinceTaken = drift(temperatureDegC);
    if (readsTemperature(temperatureDegC))
        return sinceTaken;
    // The windows that agreed during the rest each took the anchor, and the
    // drift since it was taken starts over with each: the offset may still
    // have drifted across the whole rest.
    const Fp32 restS(static_cast<float>(seconds(clockUs_ - startUs)));
    return min(max(sinceTaken, terms_.unreadDriftPerS * restS), terms_.largestOffset);
}

bool RestAnchor::readsTemperature(Fp32 temperatureDegC) const
{
    return terms_.temperature && temperatureDegC != kNoTemperature &&
           state_.temperatureDegC != kNoTemperature;
}

bool RestAnchor::driftIsNumber(Fp32 temperatureDegC) const
{
    if (!readsTemperature(temperatureDegC))
        return true;
    const Fp32 change = terms_.tempCoef * abs(temperatureDegC - state_.temperatureDegC);
    return change == change;
}

Fp32 RestAnchor::tolerance(Fp32 variance, Fp32 temperatureDegC) const
{
    if (!state_.set)
        return Fp32(gyroBias::kUnknown);
    return Fp32(kParams.gateSigmas) * sqrt(state_.variance + variance) + drift(temperatureDegC);
}

Fp32 RestAnchor::estimateBand(Fp32 temperatureDegC) const
{
    if (!state_.set)
        return Fp32(gyroBias::kUnknown);
    Fp32 measured = terms_.agingPerS * Fp32(static_cast<float>(secondsSaturated(state_.sinceUs)));
    if (readsTemperature(temperatureDegC))
        measured += terms_.tempCoef * abs(temperatureDegC - state_.temperatureDegC);
    return noiseBand() + min(measured, terms_.largestOffset);
}

bool RestAnchor::agrees(const Vector3& m, Fp32 variance, Fp32 temperatureDegC) const
{
    // A rate beyond the value type's range (or NaN) is no offset, and must
    // never become the anchor.
    if (!inRange(m))
        return false;
    if (!state_.set)
        return true;
    Vector3 difference = m - state_.offset;
    // Every axis is judged but on a gyroscope of fewer axes (the owners ask
    // every sample).
    if (judgedAxes_ != 0x7)
        for (int i = 0; i < 3; ++i)
            if (!judges(i))
                difference[i] = Fp32(0.0f);
    const Fp32 distance = difference.infNorm();
    // The drift is never negative, and it is a number unless the temperature
    // change it reads is none: evidence within the noise alone agrees
    // whatever the drift, which a still device then never works out.
    const Fp32 noiseBand = Fp32(kParams.gateSigmas) * sqrt(state_.variance + variance);
    if (distance <= noiseBand && driftIsNumber(temperatureDegC))
        return true;
    return distance <= noiseBand + drift(temperatureDegC);
}

bool RestAnchor::plausibleBeforeRest(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC,
                                     std::uint32_t samples) const
{
    return state_.set || plausibleAtStart(rate, gravity, temperatureDegC, samples);
}

bool RestAnchor::plausibleAtStart(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC,
                                  std::uint32_t samples) const
{
    if (isZero(gravity))
        return true;
    const double along[3] = {static_cast<double>(gravity[0].value()), static_cast<double>(gravity[1].value()),
                             static_cast<double>(gravity[2].value())};
    const double noise =
        samples > 0 ? static_cast<double>(kParams.startSigmas) *
                          std::sqrt(static_cast<double>(terms_.noiseVariance.value()) / static_cast<double>(samples))
                    : 0.0;
    return plausibleMove(startOffset_, rate, along, temperatureDegC, noise);
}

void RestAnchor::accept(const Vector3& m, Fp32 variance, Fp32 temperatureDegC)
{
    if (state_.set) {
        // Evidence that agrees but lies beyond a closer band leaves the anchor
        // where it is: a turn that starts within the noise would otherwise
        // pull it along window by window.
        const Fp32 allowed = drift(temperatureDegC);
        const Fp32 band = Fp32(kParams.takeSigmas) * sqrt(state_.variance + variance);
        for (int i = 0; i < 3; ++i) {
            const Fp32 d = m[i] - state_.offset[i];
            if (abs(d - clamped(d, allowed)) > band)
                return;
        }
        take(m, variance, temperatureDegC, allowed);
        return;
    }
    take(m, variance, temperatureDegC, Fp32(0.0f));
}

void RestAnchor::take(const Vector3& m, Fp32 variance, Fp32 temperatureDegC, Fp32 allowed)
{
    State& s = state_;
    if (!s.set) {
        s.set = true;
        s.offset = m;
        s.variance = variance;
        s.confirmed = false;
        s.firstEvidenceUs = clockUs_;
    } else {
        const Fp32 total = s.variance + variance;
        const Fp32 weight = total > Fp32(0.0f) ? s.variance / total : Fp32(0.0f);
        // The drift is taken whole, the rest weighed against the noise.
        for (int i = 0; i < 3; ++i) {
            const Fp32 d = m[i] - s.offset[i];
            const Fp32 free = clamped(d, allowed);
            s.offset[i] += free + weight * (d - free);
        }
        s.variance = (Fp32(1.0f) - weight) * s.variance;
    }
    s.temperatureDegC = temperatureDegC;
    s.sinceUs = 0;
    s.pausedUs = 0;
    s.lastEvidenceUs = clockUs_;
}

bool RestAnchor::complete(const Half& half) const
{
    if (half.count < kParams.minHalfSamples)
        return false;
    const std::uint64_t ageUs = clockUs_ - half.startUs;
    if (seconds(ageUs) < static_cast<double>(kParams.minHalfS))
        return false;
    // The half means of a ramp a apart by a x age differ by more than the
    // noise of their difference, k x sigma x sqrt(2 / count), once
    // (a x age)^2 reaches 2 (k sigma)^2 / count.
    const double ramp = static_cast<double>(kParams.gentlestRampRadPerS2) * seconds(ageUs);
    const double k = static_cast<double>(kParams.gateSigmas);
    const double noise = 2.0 * k * k * static_cast<double>(rateNoise_.variance.value()) / half.count;
    return ramp * ramp >= noise;
}

RestAnchor::Verdict RestAnchor::observeRest(const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC)
{
    if (!inRange(rate) || isZero(gravity)) {
        observeMotion();
        return Verdict::kNone;
    }
    Challenge& c = challenge_;
    // A window holds only rest that followed on: after motion longer than
    // the grace it starts over.
    if (c.window.count == 0 || clockUs_ - c.lastRestUs > kParams.restGraceUs) {
        if (c.window.count > 0)
            c.vibrating = Half{};
        c.window = Half{};
        c.window.startUs = clockUs_;
        // After a break the first step is from the window's first sample.
        c.clearSpread();
        for (int i = 0; i < 3; ++i)
            c.lastRate[i] = static_cast<double>(rate[i].value());
    }
    add(c, rate, gravity, temperatureDegC);
    c.lastRestUs = clockUs_;
    if (clockUs_ - c.window.startUs < kParams.shortWindowUs)
        return Verdict::kNone;
    return closeShortWindow();
}

bool RestAnchor::vibrates(const Challenge& c) const
{
    // A zero-mean vibration of amplitude A leaves up to A in the mean of a
    // window shorter than its period, and A / (pi f T) in one of T seconds:
    // where the samples spread by more than the jump over sqrt(2) (a
    // sinusoid's amplitude over its spread), a short window's mean may jump
    // by the vibration alone. White noise as loud (a gyroscope noisier than
    // declared) is no vibration: its steps between samples spread twice as
    // far as its samples, a vibration slower than a sixth of the sample
    // rate's steps less than as far. A window of few samples cannot tell
    // the two apart, and is taken for a vibration.
    const double n = static_cast<double>(c.window.count);
    const double limit = static_cast<double>(jumpLimit().value());
    const bool tellsNoise = c.window.count >= kParams.vibrationTestSamples;
    for (int i = 0; i < 3; ++i) {
        const double spread = c.windowRateSq[i] - c.window.rateSum[i] * c.window.rateSum[i] / n;
        if (2.0 * spread > n * limit * limit && (!tellsNoise || c.windowStepSq[i] < spread))
            return true;
    }
    return false;
}

RestAnchor::Verdict RestAnchor::closeShortWindow()
{
    Challenge& c = challenge_;
    Half window = c.window;
    const bool vibrating = vibrates(c);
    c.clearSpread();
    c.window = Half{};
    closeWindow(window);
    const double n = static_cast<double>(window.count);
    // Its samples are taken at its middle: over a window a ramp moves the
    // rate by next to nothing.
    const double midS = 0.5 * (seconds(window.startUs) + seconds(c.lastRestUs));
    window.timeSum = n * midS;
    window.timeSq = n * midS * midS;
    for (int i = 0; i < 3; ++i)
        window.rateTimeSum[i] = window.rateSum[i] * midS;
    return observeWindow(window, vibrating);
}

RestAnchor::Verdict RestAnchor::observeWindow(const Half& shortWindow, bool vibrating)
{
    Challenge& c = challenge_;
    const Fp32 temperatureDegC = shortWindow.temperatureDegC;
    measureRate(shortWindow);
    if (followRun(shortWindow, temperatureDegC) == Verdict::kMoved)
        return Verdict::kMoved;
    // Short windows that spread as a vibration are judged together, once
    // they span vibrationWindowUs: over that the vibration has averaged out.
    Half window = shortWindow;
    if (c.vibrating.count > 0) {
        window = c.vibrating;
        merge(window, shortWindow);
        c.vibrating = Half{};
    }
    if (vibrating && clockUs_ - window.startUs < kParams.vibrationWindowUs) {
        c.vibrating = window;
        return Verdict::kNone;
    }
    if (c.active && c.touched) {
        duringTouch(window);
        return Verdict::kNone;
    }
    if (c.active && jumped(reference(), window)) {
        // A new rate, or the start of a touch: which one, the windows after
        // it tell.
        touch(window.startUs);
        duringTouch(window);
        return Verdict::kNone;
    }
    if (!c.active) {
        // A rest that was followed part of the way and ended left the
        // anchor there: a new rest is weighed from it.
        state_.following = false;
        const std::uint64_t lastRestUs = c.lastRestUs;
        const Challenge before = c;
        c = Challenge{};
        c.active = true;
        c.lastRestUs = lastRestUs;
        c.older.startUs = window.startUs;
        // A ramp goes on across the rests it spans (a filter restart or a
        // touch ends one): where the pairs showed it along gravity with the
        // drift across from the pair it began in, the new rest's pairs are
        // judged beside the last ones and it is followed as soon as they show
        // it, not three pairs later. A drift across alone, which a start
        // about gravity may follow, starts over.
        if (drifting_ && alongWithAcross_)
            c.keepDrift(before);
    }
    Half& half = c.olderComplete ? c.newer : c.older;
    merge(half, window);
    if (!c.olderComplete) {
        if (complete(c.older)) {
            c.olderComplete = true;
            c.newer = Half{};
            c.newer.startUs = clockUs_;
            if (returned(c.older, temperatureDegC))
                return Verdict::kMoved;
        }
        return Verdict::kNone;
    }
    if (!complete(c.newer))
        return follow(temperatureDegC);
    return judge(temperatureDegC);
}

RestAnchor::Verdict RestAnchor::follow(Fp32 temperatureDegC)
{
    const Challenge& c = challenge_;
    State& s = state_;
    if (!s.set || !s.confirmed || s.restUs == 0 || clockUs_ - c.newer.startUs < kParams.shortestRunUs)
        return Verdict::kNone;
    Half rest = c.older;
    merge(rest, c.newer);
    const Vector3 m = rest.mean();
    const Fp32 variance = meanVariance(rest.count);
    if (!s.following && agrees(m, variance, temperatureDegC))
        return Verdict::kNone;
    // Both halves so far must show one rate: a start that grows is no rest.
    // Only the calibration's drift counts here: a rest that the drift the
    // pairs showed keeps steady is that drift, which the allowance already
    // follows, or a start about gravity that began with it.
    if (!steady(c.older, c.newer, temperatureDegC, terms_.unreadDriftPerS))
        return Verdict::kNone;
    const Vector3 anchor = s.following ? s.before : s.offset;
    if (!(m.infNorm() <= terms_.largestOffset) ||
        (!plausibleMove(anchor, m, rest.gravitySum, temperatureDegC) &&
         !plausibleMove(startOffset_, m, rest.gravitySum, temperatureDegC)))
        return Verdict::kNone;
    const double restS = seconds(clockUs_ - c.older.startUs);
    const double anchorS = evidenceWeightS(c.newer.startUs - c.older.startUs);
    const Fp32 weight(static_cast<float>(restS / (restS + anchorS)));
    if (!s.following) {
        s.hasBefore = true;
        s.before = s.offset;
        s.beforeVariance = s.variance;
        s.followedTo = s.offset;
        s.following = true;
    }
    const Vector3 to = anchor + (m - anchor) * weight;
    moveTo(to, variance, temperatureDegC);
    lastMove_ = to - s.followedTo;
    s.followedTo = to;
    // The filters keep to the anchor by themselves while the rest goes on:
    // restarting them would start the rest over.
    return Verdict::kNone;
}

RestAnchor::Verdict RestAnchor::followRun(const Half& window, Fp32 temperatureDegC)
{
    State& s = state_;
    // Only an anchor on windows alone needs the run.
    if (!s.set || s.confirmed) {
        run_.count = 0;
        return Verdict::kNone;
    }
    if (run_.count == 0 || window.startUs - runLastUs_ > kParams.restGraceUs ||
        !rateStayed(run_, window, rateNoise_.variance)) {
        run_ = window;
    } else {
        merge(run_, window);
    }
    runLastUs_ = clockUs_;
    if (clockUs_ - run_.startUs < kParams.shortestRunUs)
        return Verdict::kNone;
    // Only an anchor on less evidence than one half gives way so: one that
    // windows have held longer is left to the two halves of a steady rest.
    const std::uint64_t evidenceUs = s.lastEvidenceUs - s.firstEvidenceUs;
    if (seconds(evidenceUs) >= static_cast<double>(kParams.minHalfS))
        return Verdict::kNone;
    const std::uint64_t sinceUs = clockUs_ - std::max(run_.startUs, s.lastEvidenceUs);
    if (sinceUs < evidenceUs)
        return Verdict::kNone;
    const Vector3 m = run_.mean();
    const Fp32 variance = meanVariance(run_.count);
    if (agrees(m, variance, temperatureDegC) || !(m.infNorm() <= terms_.largestOffset))
        return Verdict::kNone;
    if (!plausibleMove(s.offset, m, run_.gravitySum, temperatureDegC) &&
        !plausibleMove(startOffset_, m, run_.gravitySum, temperatureDegC))
        return Verdict::kNone;
    // The run outweighs the windows behind the anchor: its mean is the
    // offset now, on evidence as long as the run.
    const std::uint64_t runStartUs = run_.startUs;
    s.hasBefore = true;
    s.before = s.offset;
    s.beforeVariance = s.variance;
    moveTo(m, variance, temperatureDegC);
    s.confirmed = false;
    s.firstEvidenceUs = runStartUs;
    s.lastEvidenceUs = clockUs_;
    run_ = Half{};
    return Verdict::kMoved;
}

void RestAnchor::add(Challenge& c, const Vector3& rate, const Vector3& gravity, Fp32 temperatureDegC)
{
    Half& window = c.window;
    for (int i = 0; i < 3; ++i) {
        const double g = static_cast<double>(gravity[i].value());
        const double r = static_cast<double>(rate[i].value());
        // A window's first step is from the rest's sample before it.
        const double step = r - c.lastRate[i];
        window.rateSum[i] += r;
        window.gravitySum[i] += g;
        window.gravitySq += g * g;
        c.windowRateSq[i] += r * r;
        c.windowStepSq[i] += step * step;
        c.lastRate[i] = r;
    }
    ++window.count;
    window.temperatureDegC = temperatureDegC;
}

void RestAnchor::closeWindow(Half& window)
{
    const double n = static_cast<double>(window.count);
    double spread = window.gravitySq;
    for (const double g : window.gravitySum)
        spread -= g * g / n;
    // Rounding never makes a spread negative.
    window.gravitySpread = spread > 0.0 ? spread : 0.0;
    window.spreadDof = window.count - 1;
}

double RestAnchor::gravityAngleVariance(const Half& half) const
{
    const double declared = static_cast<double>(terms_.gravityAngleNoise.value());
    double sq = 0.0;
    for (const double g : half.gravitySum)
        sq += g * g;
    if (half.spreadDof == 0 || !(sq > 0.0))
        return declared * declared;
    // The spread on each of three axes, as an angle against the length of
    // the mean gravity.
    const double n = static_cast<double>(half.count);
    const double measured = half.gravitySpread / (3.0 * static_cast<double>(half.spreadDof)) / (sq / (n * n));
    return measured > declared * declared ? measured : declared * declared;
}

void RestAnchor::merge(Half& into, const Half& from)
{
    for (int i = 0; i < 3; ++i) {
        into.rateSum[i] += from.rateSum[i];
        into.gravitySum[i] += from.gravitySum[i];
    }
    into.timeSum += from.timeSum;
    into.timeSq += from.timeSq;
    for (int i = 0; i < 3; ++i)
        into.rateTimeSum[i] += from.rateTimeSum[i];
    into.gravitySpread += from.gravitySpread;
    into.spreadDof += from.spreadDof;
    into.count += from.count;
    into.temperatureDegC = from.temperatureDegC;
}

void RestAnchor::measureRate(const Half& window)
{
    RateNoise& r = rateNoise_;
    // Chunks hold rest that followed on.
    if (r.chunk.count > 0 && window.startUs - r.lastWindowUs > kParams.restGraceUs) {
        r.chunk = Half{};
        r.chunks = 0;
    }
    r.lastWindowUs = clockUs_;
    if (r.chunk.count == 0)
        r.chunk.startUs = window.startUs;
    merge(r.chunk, window);
    if (clockUs_ - r.chunk.startUs < kRateChunkUs)
        return;
    const Vector3 mean = r.chunk.mean();
    const double count = static_cast<double>(r.chunk.count);
    if (r.chunks >= 2) {
        // The second difference of three chunk means: a ramp (a drifting
        // offset, a gentle start) leaves none of it. Of white noise it has
        // the variance of one sample times 1/a + 4/b + 1/c.
        const double scale = 1.0 / (1.0 / r.counts[0] + 4.0 / r.counts[1] + 1.0 / count);
        for (int i = 0; i < 3; ++i) {
            // An axis the gyroscope does not measure is fed zero: its steps
            // are no noise, and among the others' they would pull the
            // median down to a fraction of the noise the measured axes show.
            if (!judges(i))
                continue;
            const double second =
                static_cast<double>((mean[i] - r.means[1][i] * Fp32(2.0f) + r.means[0][i]).value());
            r.secondSq[r.next] = static_cast<float>(second * second * scale);
            r.next = (r.next + 1) % kRateStepsKept;
            r.kept = std::min(r.kept + 1, kRateStepsKept);
        }
        const bool shown = r.variance > terms_.noiseVariance;
        r.variance = terms_.noiseVariance;
        if (r.kept >= kFewestRateSteps) {
            const Fp32 measured(mostAxesRateStep());
            const float threshold = shown ? kStillNoisierThanDeclared : kNoisierThanDeclared;
            if (measured > Fp32(threshold) * terms_.noiseVariance)
                r.variance = measured;
        }
    }
    r.means[0] = r.means[1];
    r.counts[0] = r.counts[1];
    r.means[1] = mean;
    r.counts[1] = count;
    r.chunks = std::min(r.chunks + 1, 2u);
    r.chunk = Half{};
}

namespace {

/// The variance that `count` squared deviates (each of one sample's
/// variance) show, from the quieter half of them: a touch or a moved offset
/// between two chunks moves the few it leaves out. Their median would do as
/// well, but scatters further: over the dozen steps an axis holds once the
/// noise is first measured, that of a gyroscope as noisy as declared lands
/// above kNoisierThanDeclared on one rest in fifty, and the wider noise is
/// then held.
float quieterHalfVariance(float* steps, std::uint32_t count)
{
    const std::uint32_t quieter = std::max(1U, count / 2);
    std::nth_element(steps, steps + quieter - 1, steps + count);
    double sum = 0.0;
    for (std::uint32_t k = 0; k < quieter; ++k)
        sum += steps[k];
    // The mean of the quieter half of n squared normal deviates is 0.143
    // of their variance, and more by about 0.51 / n for few.
    const double expected = 0.143 + 0.51 / static_cast<double>(count);
    return static_cast<float>(sum / quieter / expected);
}

} // namespace

float RestAnchor::mostAxesRateStep() const
{
    // A vibration about one axis (a car's, a table's) leaves in that axis's
    // chunk means what no white noise does. Among the steps of three axes
    // it moves a third, which the quieter half leaves out; of two
    // it moves half, and there the quieter axis counts. Each chunk adds one
    // step per measured axis in the same order, and the ring's length is
    // even: on two axes the even slots hold one axis, the odd ones the other.
    static_assert(kRateStepsKept % 2 == 0);
    const RateNoise& r = rateNoise_;
    if (judgedAxes_ == 0x7 || (judgedAxes_ & (judgedAxes_ - 1U)) == 0) {
        float sorted[kRateStepsKept] = {};
        std::copy(r.secondSq, r.secondSq + r.kept, sorted);
        return quieterHalfVariance(sorted, r.kept);
    }
    float axis[2][kRateStepsKept / 2] = {};
    const std::uint32_t count = r.kept / 2;
    for (std::uint32_t k = 0; k < 2 * count; ++k)
        axis[k % 2][k / 2] = r.secondSq[k];
    return std::min(quieterHalfVariance(axis[0], count), quieterHalfVariance(axis[1], count));
}

void RestAnchor::touch(std::uint64_t atUs)
{
    Challenge& c = challenge_;
    c.touched = true;
    c.touchUs = atUs;
    c.since = Half{};
}

void RestAnchor::duringTouch(const Half& window)
{
    Challenge& c = challenge_;
    if (c.since.count == 0 || jumped(c.since, window)) {
        c.since = Half{};
        c.since.startUs = window.startUs;
    }
    merge(c.since, window);
    // A rest has lasted since the touch once it has lasted the grace: then
    // it shows whether gravity and the rate came back.
    const bool settled = clockUs_ - c.since.startUs >= kParams.restGraceUs;
    const bool sameGravity = settled && gravityStayed(reference(), c.since);
    if (sameGravity && rateStayed(reference(), c.since, rateNoise_.variance)) {
        // Back where it was: the rest goes on, the touch left out of its time.
        Half& paused = c.olderComplete ? c.newer : c.older;
        paused.startUs = later(paused.startUs, c.since.startUs - c.touchUs);
        merge(paused, c.since);
        c.touched = false;
        return;
    }
    // Gravity came back but the rate did not: the offset moved at this rest,
    // which goes on from the new rate.
    if (sameGravity || clockUs_ - c.touchUs > kParams.longestTouchUs)
        handOver();
}

void RestAnchor::handOver()
{
    Challenge& c = challenge_;
    if (c.since.count == 0 || clockUs_ - c.lastRestUs > kParams.restGraceUs) {
        interruptRest();
        return;
    }
    // Not back in time: the rest since the touch is the rest now.
    const Half since = c.since;
    const std::uint64_t lastRestUs = c.lastRestUs;
    c = Challenge{};
    c.active = true;
    c.lastRestUs = lastRestUs;
    c.older = since;
}

bool RestAnchor::gravityStayed(const Half& before, const Half& after) const
{
    if (before.count == 0)
        return true;
    // Within the noise of one sample: a device put back otherwise lies
    // degrees away, while the first windows after a touch may still hold a
    // little of it.
    const double angleNoise =
        std::sqrt(gravityAngleVariance(before) * (1.0 + 1.0 / static_cast<double>(before.count)));
    return angleBetween(before.gravitySum, after.gravitySum) <=
           static_cast<double>(kParams.gateSigmas) * angleNoise;
}

bool RestAnchor::rateStayed(const Half& before, const Half& after, Fp32 variance) const
{
    if (before.count == 0)
        return true;
    const Fp32 noise = sqrt(variance / Fp32(static_cast<float>(before.count)) +
                            variance / Fp32(static_cast<float>(after.count)));
    return (after.mean() - before.mean()).infNorm() <= Fp32(kParams.gateSigmas) * noise;
}

bool RestAnchor::jumped(const Half& half, const Half& window) const
{
    if (half.count == 0 || window.count == 0)
        return false;
    const double n = static_cast<double>(half.count);
    const double w = static_cast<double>(window.count);
    const double limit = static_cast<double>(jumpLimit().value());
    for (int i = 0; i < 3; ++i)
        if (std::fabs(window.rateSum[i] / w - half.rateSum[i] / n) > limit)
            return true;
    return false;
}

Fp32 RestAnchor::jumpLimit() const
{
    // A gyroscope noisier than declared moves its windows' means further.
    const Fp32 measuredLimit = rateNoise_.variance > terms_.noiseVariance
                                   ? Fp32(kParams.jumpSigmas) * sqrt(rateNoise_.variance)
                                   : Fp32(0.0f);
    return max(terms_.jumpLimit, measuredLimit);
}

Fp32 RestAnchor::unreadDriftPerS() const
{
    const Challenge& c = challenge_;
    if (!c.active)
        return terms_.unreadDriftPerS;
    return max(terms_.unreadDriftPerS, c.shownDriftPerS);
}

bool RestAnchor::gravityStill(const Half& older, const Half& newer) const
{
    // A turn across gravity, however slow, moves it between the halves.
    const double a = static_cast<double>(older.count), b = static_cast<double>(newer.count);
    const double angle = angleBetween(older.gravitySum, newer.gravitySum);
    const double angleNoise = std::sqrt(gravityAngleVariance(older) / a + gravityAngleVariance(newer) / b);
    return angle <= static_cast<double>(kParams.gateSigmas) * angleNoise;
}

double RestAnchor::apartS(const Half& older, const Half& newer)
{
    return seconds(newer.startUs - older.startUs);
}

double RestAnchor::changeVariance(const Half& older, const Half& newer) const
{
    const double a = static_cast<double>(older.count), b = static_cast<double>(newer.count);
    return static_cast<double>(rateNoise_.variance.value()) * (1.0 / a + 1.0 / b);
}

Fp32 RestAnchor::acrossDrift(const Half& older, const Half& newer, Fp32& alongPerS) const
{
    alongPerS = Fp32(0.0f);
    if (!gravityStill(older, newer))
        return Fp32(0.0f);
    const double a = static_cast<double>(older.count), b = static_cast<double>(newer.count);
    double gravitySq = 0.0;
    for (int i = 0; i < 3; ++i)
        gravitySq += newer.gravitySum[i] * newer.gravitySum[i];
    if (!(gravitySq > 0.0))
        return Fp32(0.0f);
    double change[3];
    double along = 0.0;
    for (int i = 0; i < 3; ++i) {
        change[i] = newer.rateSum[i] / b - older.rateSum[i] / a;
        along += change[i] * newer.gravitySum[i];
    }
    double acrossSq = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double across = change[i] - along * newer.gravitySum[i] / gravitySq;
        acrossSq += across * across;
    }
    const double noise = static_cast<double>(kDriftSigmas) * std::sqrt(changeVariance(older, newer));
    const double spanS = apartS(older, newer);
    if (!(std::sqrt(acrossSq) > noise) || !(spanS > 0.0))
        return Fp32(0.0f);
    // Along gravity only a change beyond the noise counts.
    const double alongChange = std::fabs(along) / std::sqrt(gravitySq);
    if (alongChange > noise)
        alongPerS = Fp32(static_cast<float>(alongChange / spanS));
    return Fp32(static_cast<float>(std::sqrt(acrossSq) / spanS));
}

bool RestAnchor::oneRatio(const Half& older, const Half& newer) const
{
    const Challenge& c = challenge_;
    const double spanS = apartS(older, newer);
    if (!(spanS > 0.0))
        return true;
    // Each rate of change has this noise; the ratios of the two pairs
    // agree when along0 x across1 and along1 x across0 do, within the
    // noise that it carries into their difference.
    const double sigma = std::sqrt(changeVariance(older, newer)) / spanS;
    const double along0 = static_cast<double>(c.alongDriftPerS[0].value());
    const double along1 = static_cast<double>(c.alongDriftPerS[1].value());
    const double across0 = static_cast<double>(c.acrossDriftPerS[0].value());
    const double across1 = static_cast<double>(c.acrossDriftPerS[1].value());
    const double spread =
        sigma * std::sqrt(along0 * along0 + along1 * along1 + across0 * across0 + across1 * across1);
    return std::fabs(along0 * across1 - along1 * across0) <= static_cast<double>(kParams.gateSigmas) * spread;
}

bool RestAnchor::driftsEvenly(const Half& older, const Half& newer) const
{
    const double a = static_cast<double>(older.count), b = static_cast<double>(newer.count);
    const double spanS = apartS(older, newer);
    double gravitySq = 0.0;
    for (int i = 0; i < 3; ++i)
        gravitySq += newer.gravitySum[i] * newer.gravitySum[i];
    if (!(gravitySq > 0.0) || !(spanS > 0.0))
        return false;
    const double variance = static_cast<double>(rateNoise_.variance.value());
    const double betweenVariance = changeVariance(older, newer) / (spanS * spanS);
    for (const Half* half : {&older, &newer}) {
        const double n = static_cast<double>(half->count);
        const double spreadSq = half->timeSq - half->timeSum * half->timeSum / n;
        if (!(spreadSq > 0.0))
            return false;
        // The half's own slope less the one between the halves, across
        // gravity.
        double excess[3];
        double along = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double within = (half->rateTimeSum[i] - half->rateSum[i] * half->timeSum / n) / spreadSq;
            const double between = (newer.rateSum[i] / b - older.rateSum[i] / a) / spanS;
            excess[i] = within - between;
            along += excess[i] * newer.gravitySum[i];
        }
        double acrossSq = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double across = excess[i] - along * newer.gravitySum[i] / gravitySq;
            acrossSq += across * across;
        }
        const double noise = std::sqrt(variance / spreadSq + betweenVariance);
        if (!(std::sqrt(acrossSq) <= static_cast<double>(kDriftSigmas) * noise))
            return false;
    }
    return true;
}

bool RestAnchor::steady(const Half& older, const Half& newer, Fp32 temperatureDegC, Fp32 unreadDriftRate) const
{
    if (!gravityStill(older, newer))
        return false;

    // The rate must have stayed what it was, within the noise of the half
    // means and the drift a real offset makes in between.
    const Fp32 spanS(static_cast<float>(apartS(older, newer)));
    Fp32 allowed = terms_.agingPerS * spanS;
    if (terms_.temperature && older.temperatureDegC != kNoTemperature && temperatureDegC != kNoTemperature) {
        allowed += terms_.tempCoef * abs(temperatureDegC - older.temperatureDegC);
    } else {
        allowed += unreadDriftRate * spanS;
    }
    const Fp32 variance = rateNoise_.variance;
    const Fp32 noise = sqrt(variance / Fp32(static_cast<float>(older.count)) +
                            variance / Fp32(static_cast<float>(newer.count)));
    return (newer.mean() - older.mean()).infNorm() <= Fp32(kParams.gateSigmas) * noise + allowed;
}

RestAnchor::Vector3 RestAnchor::ledByDrift(const Half& older, const Half& newer, Fp32 temperatureDegC) const
{
    Vector3 m = newer.mean();
    if (readsTemperature(temperatureDegC))
        return m;
    const double spanS = apartS(older, newer);
    const double n = static_cast<double>(newer.count);
    if (!(spanS > 0.0) || !(n > 0.0))
        return m;
    // The mean lies where the offset was at the half's middle (in time):
    // a slope between the halves that the calibration lets the offset drift
    // unshown carries it to now. A steeper one (a start about gravity, or a
    // drift the pairs of halves show and the allowance follows) leaves it.
    const double lagS = seconds(clockUs_) - newer.timeSum / n;
    const double limit = static_cast<double>(terms_.unreadDriftPerS.value());
    const Vector3 olderMean = older.mean();
    double slope[3];
    for (int i = 0; i < 3; ++i) {
        slope[i] = static_cast<double>((m[i] - olderMean[i]).value()) / spanS;
        if (!(std::fabs(slope[i]) <= limit))
            return m;
    }
    for (int i = 0; i < 3; ++i)
        m[i] += Fp32(static_cast<float>(slope[i] * lagS));
    return m;
}

bool RestAnchor::plausibleMove(const Vector3& from, const Vector3& m, const double gravitySum[3],
                               Fp32 temperatureDegC, double noise) const
{
    double along = 0.0;
    double gravitySq = 0.0;
    for (int i = 0; i < 3; ++i) {
        along += static_cast<double>((m[i] - from[i]).value()) * gravitySum[i];
        gravitySq += gravitySum[i] * gravitySum[i];
    }
    const double limit = static_cast<double>(max(terms_.largestMove, drift(temperatureDegC)).value()) + noise;
    return std::fabs(along) <= limit * std::sqrt(gravitySq);
}

bool RestAnchor::returned(const Half& half, Fp32 temperatureDegC)
{
    State& s = state_;
    if (!s.hasBefore)
        return false;
    const Vector3 m = half.mean();
    const Fp32 variance = meanVariance(half.count);
    const Fp32 limit = Fp32(kParams.gateSigmas) * sqrt(s.beforeVariance + variance) + drift(temperatureDegC);
    if (!((m - s.before).infNorm() <= limit))
        return false;
    s.hasBefore = false;
    moveTo(m, variance, temperatureDegC);
    s.confirmed = true;
    return true;
}

void RestAnchor::moveTo(const Vector3& m, Fp32 variance, Fp32 temperatureDegC)
{
    State& s = state_;
    lastMove_ = m - s.offset;
    ++moves_;
    s.set = true;
    s.offset = m;
    s.variance = variance;
    s.temperatureDegC = temperatureDegC;
    s.sinceUs = 0;
    s.pausedUs = 0;
}

double RestAnchor::agingS(std::uint64_t halfUs)
{
    const double minHalfS = static_cast<double>(kParams.minHalfS);
    return static_cast<double>(kParams.evidenceAgingS) * std::max(1.0, seconds(halfUs) / minHalfS);
}

double RestAnchor::aged(double weightS, double forS, double scaleS)
{
    if (!(weightS > 0.0))
        return 0.0;
    const double ratio = forS / scaleS;
    return 1.0 / (1.0 / weightS + ratio * ratio * ratio / scaleS);
}

double RestAnchor::evidenceWeightS(std::uint64_t halfUs) const
{
    const State& s = state_;
    return aged(seconds(s.restUs), secondsSaturated(clockUs_ - s.confirmedUs), agingS(halfUs));
}

void RestAnchor::countRest(std::uint64_t olderUs, std::uint64_t newerUs, bool keep)
{
    State& s = state_;
    double weightS = keep ? evidenceWeightS(newerUs) : 0.0;
    // The older half, aged across the newer one.
    if (olderUs > 0)
        weightS = aged(weightS + seconds(olderUs), seconds(newerUs), agingS(newerUs));
    weightS += seconds(newerUs);
    s.confirmed = true;
    s.restUs = static_cast<std::uint64_t>(std::llround(weightS * 1e6));
    s.confirmedUs = clockUs_;
}

RestAnchor::Verdict RestAnchor::judge(Fp32 temperatureDegC)
{
    Challenge& c = challenge_;
    for (int i = kDriftPairs - 1; i > 0; --i) {
        c.acrossDriftPerS[i] = c.acrossDriftPerS[i - 1];
        c.alongDriftPerS[i] = c.alongDriftPerS[i - 1];
    }
    c.acrossDriftPerS[0] = acrossDrift(c.older, c.newer, c.alongDriftPerS[0]);
    c.shownDriftPerS = c.acrossDriftPerS[0];
    Fp32 alongShown = c.alongDriftPerS[0];
    Fp32 evenShown = c.acrossDriftPerS[0];
    for (int i = 0; i < kDriftPairs; ++i) {
        c.shownDriftPerS = min(c.shownDriftPerS, c.acrossDriftPerS[i]);
        alongShown = min(alongShown, c.alongDriftPerS[i]);
        if (i < kEvenDriftPairs)
            evenShown = min(evenShown, c.acrossDriftPerS[i]);
    }
    // A drift is the part's coefficients times the temperature's rate: it
    // moves the offset along gravity from the same pair on as across it.
    // Where every pair since the drift across began showed the rate along
    // gravity moving too, that is the same drift, followed as fast as the
    // slowest of the last pairs showed it; a start about gravity that
    // begins while the drift goes on is left to the drift across, through
    // the touches and motion that the start may bring.
    // A pair across which gravity moved (a slow turn across it, or its
    // noise) shows no drift, neither that one ended nor that one began: a
    // drift may have begun in it, so the next pair that shows one is no
    // beginning, and a start about gravity in that pair stays a turn.
    const bool alongMoved = c.alongDriftPerS[0] > Fp32(0.0f);
    // A drift moves the rate along and across gravity in one ratio in every
    // pair; a start about gravity that began within its first pair grows
    // along gravity alone, so the ratio grows over its first pairs, which
    // are judged against the pair before each.
    driftPairs_ = drifting_ ? std::min(driftPairs_ + 1, kDriftPairs + 1) : 1;
    if (!gravityStill(c.older, c.newer)) {
        drifting_ = true;
    } else if (!(c.acrossDriftPerS[0] > Fp32(0.0f))) {
        drifting_ = false;
        alongWithAcross_ = false;
    } else {
        alongWithAcross_ = (alongWithAcross_ || !drifting_) && alongMoved &&
                           (driftPairs_ == 1 || driftPairs_ > kDriftPairs || oneRatio(c.older, c.newer));
        drifting_ = true;
    }
    if (alongWithAcross_ && c.shownDriftPerS > Fp32(0.0f))
        c.shownDriftPerS =
            max(c.shownDriftPerS, min(alongShown, Fp32(kLargestAlongPerAcross) * c.shownDriftPerS));
    if (alongWithAcross_ && evenShown > Fp32(0.0f) && driftsEvenly(c.older, c.newer))
        c.shownDriftPerS = max(c.shownDriftPerS, evenShown);
    const bool isSteady = steady(c.older, c.newer, temperatureDegC, unreadDriftPerS());
    const std::uint64_t olderUs = c.newer.startUs - c.older.startUs;
    const std::uint64_t restStartUs = c.older.startUs;
    const std::uint64_t newerUs = clockUs_ - c.newer.startUs;
    const bool olderCounted = c.olderCounted;
    c.olderCounted = false;
    const bool followed = state_.following;
    state_.following = false;
    const Vector3 newer = c.newer.mean();
    const Vector3 led = ledByDrift(c.older, c.newer, temperatureDegC);
    const Fp32 newerVariance = meanVariance(c.newer.count);
    // The newer half is the older one of the next verdict.
    c.older = c.newer;
    c.newer = Half{};
    c.newer.startUs = clockUs_;
    if (!isSteady || !(newer.infNorm() <= terms_.largestOffset))
        return Verdict::kNone;
    if (!state_.set || agrees(newer, newerVariance, temperatureDegC)) {
        // A steady rest is surer than any window: taken whole (the first
        // evidence of rest sets the anchor, and moves nothing yet).
        take(led, newerVariance, temperatureDegC, driftOver(restStartUs, temperatureDegC));
        countRest(olderCounted ? 0 : olderUs, newerUs, state_.confirmed);
        c.olderCounted = true;
        if (followed) {
            // The confirm ends the move the follow began.
            lastMove_ = state_.offset - state_.followedTo;
            ++moves_;
        }
        return Verdict::kConfirmed;
    }
    if (!plausibleMove(state_.offset, newer, c.older.gravitySum, temperatureDegC) &&
        !plausibleMove(startOffset_, newer, c.older.gravitySum, temperatureDegC))
        return Verdict::kNone;
    // The rest has moved: its own mean is the offset now.
    state_.hasBefore = true;
    if (!followed) {
        state_.before = state_.offset;
        state_.beforeVariance = state_.variance;
    }
    moveTo(newer, newerVariance, temperatureDegC);
    if (followed)
        lastMove_ = newer - state_.followedTo;
    countRest(olderUs, newerUs, false);
    c.olderCounted = true;
    return Verdict::kMoved;
}

} // namespace vnx
