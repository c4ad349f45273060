#include <algorithm>
#include <bit>
#include <cmath>

#include "gyroBias/BiasCorrectMin.h"

namespace vnx {

namespace {

using gyroBias::kNoTemperatureDegC;
using gyroBias::kUnknown;

} // namespace

std::uint64_t BiasCorrectMin::keptGapOf(std::uint32_t gapUs, std::uint32_t stepUs) const
{
    // The aging limit in steps, as the 32-bit product it is: it wraps to the
    // last step of the range (and to 0 without a step).
    const std::uint32_t limit = stepUs * coefficients_.constants.agingLimit;
    return gapUs >= limit ? kUnknownGapUs : gapUs;
}

void BiasCorrectMin::computeAgingEffect(std::uint64_t gapUs)
{
    const FixedPointCal::Output& cal = *coefficients_.cal;
    const Fp32 initSigma(cal.zroInitSigma);
    if (gapUs == kUnknownGapUs) {
        state_.agingEffect = initSigma;
    } else {
        // Gaps above 2^31 us are real values here, not "unknown": the first
        // product is taken in plain float before it enters the value type.
        // No pause leaves the offset less known than an unknown one does.
        state_.agingEffect = min(Fp32(static_cast<float>(gapUs) * gyroBias::kSecondsPerUs) *
                                     Fp32(gyroBias::kHoursPerS) * Fp32(cal.agingRate),
                                 initSigma);
    }
    if (isNoTInput())
        predictDeltaTUsingSampleGap(gapUs);
}

void BiasCorrectMin::updateInitP(Fp32 temperatureDegC)
{
    const FixedPointCal::Output& cal = *coefficients_.cal;
    Fp32 sigma;
    if (isNominalCal()) {
        sigma = Fp32(cal.zroNominalSigma);
    } else {
        const Fp32 maxSpan(kParams.maxTemperatureSpanDegC);
        const Fp32 span = isNoTInput() ? maxSpan : min(abs(temperatureDegC), maxSpan);
        sigma = Fp32(cal.zroInitSigma) + Fp32(cal.zroTempCoef) * span;
    }
    state_.initialVariance = abs(sigma) < Fp32(kUnknown) ? sigma * sigma : Fp32(kUnknown);
    main_.addPDueToPowerGap(state_.initialVariance);
    check_.addPDueToPowerGap(state_.initialVariance);
    check2_.addPDueToPowerGap(state_.initialVariance);
}

void BiasCorrectMin::calcAccVar(const CalcPeak2Peak::Output& stats, Vector3& d) const
{
    for (int j = 0; j < 3; ++j) {
        const Fp32 spread = stats.spread[coefficients_.rsChannels + j];
        d[j] = stats.valid && spread < Fp32(kParams.accSpreadLimitMps2) ? spread * spread
                                                                        : Fp32(kParams.accVarDisturbed);
    }
}

void BiasCorrectMin::chooseBestZroToOutputInRunPhase(std::uint8_t mainBefore, std::uint8_t checkBefore,
                                                     std::uint8_t check2Before)
{
    const std::uint8_t cMain = main_.confidenceLevel();
    const std::uint8_t cCheck = check_.confidenceLevel();
    const std::uint8_t cCheck2 = check2_.confidenceLevel();
    std::uint8_t best = cMain > cCheck ? cMain : cCheck;
    if (cCheck2 > best)
        best = cCheck2;

    switch (best) {
    case 3:
        // The filter that has just become fully converged takes over.
        if (cCheck2 == 3 && check2Before != 3) {
            output_ = &check2_;
        } else if (cCheck == 3 && checkBefore != 3) {
            output_ = &check_;
        } else if (cMain == 3 && mainBefore != 3) {
            output_ = &main_;
        }
        break;
    case 2:
        output_ = cCheck == 2 ? &check_ : &main_;
        break;
    case 1:
        output_ = &main_;
        break;
    default:
        break;
    }
}

void BiasCorrectMin::process(std::uint32_t gapUs, std::uint32_t stepUs, const Interpret::Output& sample,
                             Output& out)
{
    const Coefficients& derived = coefficients_;
    const std::uint32_t gapThreshold = stepUs * static_cast<std::uint32_t>(derived.constants.gapSamples);
    // Sample periods since the previous call, for what counts time in
    // periods: one for a plain stream, more for lost samples or an owner that
    // calls once every few periods; a pause restarts those counts anyway.
    std::uint32_t periods = 1;
    if (gapThreshold >= gapUs) {
        if (stepUs != 0 && gapUs > stepUs)
            periods = static_cast<std::uint32_t>((std::uint64_t{gapUs} + stepUs / 2) / stepUs);
        if (gapUs > stepUs * static_cast<std::uint32_t>(derived.restartLimit)) {
            peak2Peak_.init(*derived.cal, derived.rsChannels);
            windowCheck_.reset();
            state_.startMoved = false;
            state_.startRateSum = Vector3{};
            state_.startSamples = 0;
            state_.startRunEnded = state_.startRunEnded || state_.judgedStart;
        }
        restAnchor_.advance(gapUs);
    } else {
        // A pause: continue from the best knowledge, with the uncertainty the
        // pause may have added.
        dcdAlg4MinFixedInnards_s innards;
        const bool current = getDcd(innards);
        if (state_.hasRun)
            setDcd(innards);
        // The best state's own gap, or this pause's when the current state
        // is the best: both in microseconds.
        if (current)
            state_.keptGapUs = keptGapOf(gapUs, stepUs);
        if (current || !state_.hasRun)
            updateReferenceFromBestDcd();
        computeAgingEffect(state_.keptGapUs);
        updateInitP(sample.temperature);
        windowCheck_.reset();
        // The offset may have drifted through the pause as far as its length
        // allows; after one of unknown length the last rest says nothing.
        const std::uint64_t pauseUs = keptGapOf(gapUs, stepUs);
        if (pauseUs == kUnknownGapUs) {
            restAnchor_.reset();
            state_.shownWindowMeanVariance = Fp32(0.0f);
        } else {
            restAnchor_.pause(pauseUs);
        }
    }

    state_.hasRun = 1;
    bool saturated = false;
    saturation_.process(sample.rs, saturated);
    out.onTable = 0;
    if (saturated) {
        restAnchor_.interruptRest();
        writeOutput(sample, out);
        return;
    }

    Vector3 filtered{};
    preFilter_.process(sample.rs, filtered);
    Vector3 r{};
    Fp32 statsInput[CalcPeak2Peak::kMaxChannels];
    for (int c = 0; c < derived.rsChannels; ++c) {
        const int axis = rsAxisOfChannel(c, derived.rsChannels);
        r[c] = derived.preFilterFlags[axis] ? filtered[axis] : sample.rs[axis];
        statsInput[c] = sample.rs[axis];
    }
    const bool accUsed = !(derived.cal->accNoise[1] > Fp32(kParams.noisyAccelerometerMps2));
    for (int j = 0; j < 3; ++j)
        statsInput[derived.rsChannels + j] = accUsed ? sample.acc[j] : Fp32(0.0f);

    CalcPeak2Peak::Output& stats = state_.stats;
    peak2Peak_.process(statsInput, stats);
    windowCheck_.process(sample.acc);
    updateTemperature(sample.temperature, stats);

    Fp32 tempChange;
    if (isNoTInput()) {
        tempChange = state_.referenceTemperature;
    } else {
        tempChange = stats.valid ? abs(state_.referenceTemperature - state_.temperature.current)
                                 : Fp32(kNoTemperatureDegC);
    }
    if (isNominalCal() && state_.temperature.mode == TemperatureMode::Start)
        tempChange = Fp32(kNoTemperatureDegC);
    const ZroKfMin::TimeVaryingConstants_t& tv = timeVaryingConstants(tempChange);

    int p = getPhase();
    std::uint8_t before[3] = {main_.confidenceLevel(), check_.confidenceLevel(), check2_.confidenceLevel()};
    Vector3 wMain{};
    Vector3 wChecks{};
    averageMain_.process(wMain);
    if (p == 1 || !stats.valid)
        averageChecks_.process(wChecks);

    if (stats.valid) {
        Vector3 d{};
        calcAccVar(stats, d);
        Vector3 m{};
        peak2Peak_.calcRsMean(m.data());
        const bool table = onTable_.process(stats, statsInput, periods);
        if (!state_.startRunEnded)
            judgeStartRun(r, m);
        Vector3 rest{};
        bool tookRest = false;
        if (restOverrulesFilters(statsInput, sample.acc, rest)) {
            // The rest has shown an offset the filters would not reach by
            // themselves: they start over from it, as from a table none of
            // them accepts.
            Vector3 distance{};
            for (int c = 0; c < derived.rsChannels; ++c)
                distance[c] = abs(main_.x()[c] - rest[c]);
            tableRestart(tv, rest, distance);
            tookRest = true;
        } else if (table && windowMayMoveOffset(m) && joinRest(m, rest)) {
            handleOnTable(tv, rest, out.onTable);
            tookRest = true;
        }
        if (tookRest) {
            if (main_.confidenceLevel() == 0) {
                // The table restart ran: take the table offset as the
                // restored filters' first running value.
                before[1] = check_.confidenceLevel();
                before[2] = check2_.confidenceLevel();
                handleOnTable(tv, rest, out.onTable);
                p = 0;
                before[0] = 0;
            }
        }
        // No filter learns from a window that has left the last rest.
        // Before the first rest of a device that turned from the first
        // sample, a rate no offset plausibly has is no rest either.
        // While the run that turned lasts, none of its windows is: their
        // noise brings some inside the bound.
        const bool atRest =
            restAgrees(m) && (!turnedFromStart() || (state_.startRunEnded && plausibleBeforeRest(m)));
        const OffsetReference reference = offsetReference();
        // Only the verdicts that a filter learning below asks for are worked
        // out: once every filter runs, the start phase's never is.
        const Phases learning = learningPhases(p);
        Window window;
        window.isOffset =
            atRest && learning.starting && windowCheck_.plausible(m, reference.offset, reference.bound);
        // A running filter weighs motion down by itself; it only needs the
        // rate it is given to be a plausible offset.
        window.isPlausible =
            atRest && learning.running && windowCheck_.plausible(r, reference.offset, reference.bound, false);
        window.rest = restAnchor_.isSet();
        if (window.rest) {
            window.restOffset = channelsOf(restAnchor_.offset());
            window.restNoiseBand = restAnchor_.noiseBand();
        }
        learn(main_, window, tv, r, d, wMain);
        if (p == 1) {
            learn(check_, window, tv, r, d, wChecks);
            learn(check2_, window, tv, r, d, wChecks);
            chooseBestZroToOutputInRunPhase(before[0], before[1], before[2]);
            if (main_.confidenceLevel() == 3 && check_.confidenceLevel() == 3 &&
                check2_.confidenceLevel() == 3) {
                main_ = *output_;
                output_ = &main_;
            }
        } else if (p == 0 && main_.confidenceLevel() != 0) {
            // "Main" has converged for the first time: "Check" starts over as
            // an independent second opinion.
            const dcdAlg4MinFixedInnards_s& best = state_.best;
            check_.setRole(KF_ROLE_CHECK);
            check_.init(*derived.cal, derived.constants);
            if (best.state >= BCM_STATE_PER_UNIT && best.state <= BCM_STATE_BEST &&
                Fp32(best.temperature) != Fp32(kNoTemperatureDegC))
                check_.setDcd(*derived.cal, derived.constants, best);
            check_.addPDueToPowerGap(state_.initialVariance);
            output_ = &main_;
        } else if (p == 0) {
            learn(check_, window, tv, r, d, wMain);
            output_ = check_.phase() == ZroKfMin::KF_PHASE_RUNNING ? &check_ : &main_;
        }
    } else {
        // No verdict while the window statistics fill again (after a
        // restart of the filters, or samples lost): no motion either. The
        // rest leaves out a short stretch and pauses across a longer one.
        restAnchor_.observeMotion();
        state_.startRunEnded = state_.startRunEnded || state_.judgedStart;
    }
    if (!stats.valid && main_.phase() == ZroKfMin::KF_PHASE_START) {
        // The first samples are no offset either once the device turned or
        // left the range of offsets the calibration allows.
        bool& moved = state_.startMoved;
        for (int c = 0; c < derived.rsChannels; ++c)
            moved = moved || abs(r[c]) > windowCheck_.calibrationBound();
        // A turn about gravity faster than an offset plausibly moves, too,
        // judged from the first sample on: at a low rate the short window
        // is full before it knows gravity, and a mean taken until then
        // would stand as the offset through the whole turn. Judged by the
        // mean of the samples so far, not sample by sample: the noise of
        // one sample crosses the bound at random when the offset lies just
        // inside it.
        Vector3& sum = state_.startRateSum;
        std::uint32_t& samples = state_.startSamples;
        for (int c = 0; c < derived.rsChannels; ++c)
            sum[c] += r[c];
        samples = samples < 0xFFFFFFFFu ? samples + 1 : samples;
        const Vector3 mean = sum / Fp32(static_cast<float>(samples));
        moved =
            moved || windowCheck_.turning() || !plausibleBeforeRest(mean, startGravity(sample.acc), samples);
        main_.processBeforeBuffersAreFull(state_.referenceOffset, r, wMain, state_.initialVariance,
                                          averageMain_, moved);
        check_ = main_;
    }
    writeOutput(sample, out);
}

BiasCorrectMin::Phases BiasCorrectMin::learningPhases(int p) const
{
    // "Main" always learns; in phase 1 both checks, in phase 0 "Check"
    // (unless "Main" converges first). No filter learns another's phase.
    const ZroKfMin* const checks[2] = {&check_, &check2_};
    const int learningChecks = p == 1 ? 2 : (p == 0 ? 1 : 0);
    Phases phases;
    const bool mainStarting = main_.phase() == ZroKfMin::KF_PHASE_START;
    phases.starting = mainStarting;
    phases.running = !mainStarting;
    for (int i = 0; i < learningChecks; ++i) {
        const bool starting = checks[i]->phase() == ZroKfMin::KF_PHASE_START;
        phases.starting = phases.starting || starting;
        phases.running = phases.running || !starting;
    }
    return phases;
}

BiasCorrectMin::OffsetReference BiasCorrectMin::offsetReference() const
{
    // The estimate that goes out, once it has one. A restored one that this
    // run has not confirmed yet is trusted only as far as the calibration
    // trusts any offset: a stored state may be wrong.
    const ZroKfMin* reference = output_->phase() != ZroKfMin::KF_PHASE_START ? output_ : nullptr;
    if (reference == nullptr && main_.phase() != ZroKfMin::KF_PHASE_START)
        reference = &main_;
    if (reference == nullptr)
        return {nullptr, Fp32(0.0f)};
    Fp32 largestP(0.0f);
    for (int c = 0; c < coefficients_.rsChannels; ++c)
        largestP = max(largestP, reference->p()[c]);
    // Twice the table consistency limit, so that a table offset one limit
    // away, which restarts the learning, is still accepted.
    Fp32 bound = Fp32(kParams.consistencyMargin) * coefficients_.constants.consistencyLimit +
                 Fp32(kParams.referenceSigmas) * sqrt(largestP);
    if (reference->phase() == ZroKfMin::KF_PHASE_RESTORED)
        bound = max(bound, windowCheck_.calibrationBound());
    return {&reference->x(), bound};
}

const ZroKfMin::TimeVaryingConstants_t& BiasCorrectMin::timeVaryingConstants(Fp32 tempChange)
{
    // The constants follow from the calibration, the static constants and
    // three values that stay put for long stretches: worked out again only
    // when one of them changes (compared to the bit, as the constants
    // depend even on the sign of a zero).
    const FixedPointCal::Output* cal = coefficients_.cal;
    const Fp32 rate = state_.temperature.rate;
    const TimeVaryingInputs inputs{
        cal,
        {std::bit_cast<std::uint32_t>(cal->zroTempCoef), std::bit_cast<std::uint32_t>(cal->zroNominalSigma),
         std::bit_cast<std::uint32_t>(tempChange.value()), std::bit_cast<std::uint32_t>(rate.value()),
         std::bit_cast<std::uint32_t>(state_.agingEffect.value())}};
    if (!timeVarying_ || !(inputs == timeVaryingInputs_)) {
        timeVarying_.emplace(*cal, coefficients_.constants, tempChange, rate, state_.agingEffect);
        timeVaryingInputs_ = inputs;
    }
    return *timeVarying_;
}

bool BiasCorrectMin::windowMayMoveOffset(const Vector3& m) const
{
    const OffsetReference reference = offsetReference();
    return windowCheck_.plausible(m, reference.offset, reference.bound);
}

BiasCorrectMin::Vector3 BiasCorrectMin::axesOf(const Vector3& m) const
{
    const int rsChannels = coefficients_.rsChannels;
    if (rsChannels == 3)
        return m; // channel c is axis c
    Vector3 v{};
    for (int c = 0; c < rsChannels; ++c)
        v[rsAxisOfChannel(c, rsChannels)] = m[c];
    return v;
}

BiasCorrectMin::Vector3 BiasCorrectMin::channelsOf(const Vector3& v) const
{
    const int rsChannels = coefficients_.rsChannels;
    if (rsChannels == 3)
        return v;
    Vector3 m{};
    for (int c = 0; c < rsChannels; ++c)
        m[c] = v[rsAxisOfChannel(c, rsChannels)];
    return m;
}

bool BiasCorrectMin::restAgrees(const Vector3& m) const
{
    return restAnchor_.agrees(axesOf(m), windowMeanVariance(), state_.temperature.current);
}

Fp32 BiasCorrectMin::shownWindowMeanVariance() const
{
    // A gyroscope noisier than it declares spreads its windows' means as
    // far beyond the declared noise: judged by that alone, most of its
    // windows at rest would leave the rest, and "Main" would start over at
    // each of them and never converge.
    const Fp32 shown = restAnchor_.shownRateVariance();
    return shown > Fp32(0.0f) ? shown / Fp32(static_cast<float>(peak2Peak_.entries())) : shown;
}

bool BiasCorrectMin::turnedFromStart() const
{
    return state_.turnedFromStart && !restAnchor_.isSet();
}

bool BiasCorrectMin::plausibleBeforeRest(const Vector3& m) const
{
    return plausibleBeforeRest(m, windowCheck_.gravity(), 0);
}

bool BiasCorrectMin::plausibleBeforeRest(const Vector3& m, const Vector3& gravity,
                                         std::uint32_t samples) const
{
    if (restAnchor_.isSet())
        return true;
    return restAnchor_.plausibleBeforeRest(axesOf(m), gravity, state_.temperature.current, samples);
}

void BiasCorrectMin::judgeStartRun(const Vector3& r, const Vector3& m)
{
    State& s = state_;
    const Vector3 mean =
        s.startRateSum / Fp32(static_cast<float>(std::max<std::uint32_t>(s.startSamples, 1)));
    // A window beyond the noise of its mean from the run's rate, or gravity
    // moving, ends the run: the device turned otherwise or came to rest.
    bool left = windowCheck_.turning();
    const Fp32 gate = Fp32(RestAnchor::kParams.gateSigmas) * sqrt(windowMeanVariance());
    for (int c = 0; s.judgedStart && c < coefficients_.rsChannels; ++c)
        left = left || abs(m[c] - mean[c]) > gate;
    if (left || s.startSamples == 0xFFFFFFFFu) {
        s.startRunEnded = true;
        return;
    }
    s.startRateSum += r;
    ++s.startSamples;
    // Beyond the noise of its mean: a still device whose offset lies just
    // inside the bound is no turn by chance. Judged afresh each sample, so
    // a still device that crossed it early comes back as its mean settles.
    const Vector3 now = s.startRateSum / Fp32(static_cast<float>(s.startSamples));
    const bool turned = !restAnchor_.plausibleAtStart(axesOf(now), windowCheck_.gravity(),
                                                      s.temperature.current, s.startSamples);
    if (turned && !s.turnedFromStart) {
        // What the run gathered is then the turn, even where its mean
        // stayed within the bound for a while: the anchor its windows set
        // is forgotten (no steady rest has set one while it lasts), and the
        // filters drop it before a refused window would let "Main" converge
        // on it.
        restAnchor_.reset();
        s.shownWindowMeanVariance = Fp32(0.0f);
        if (main_.phase() != ZroKfMin::KF_PHASE_START) {
            main_.init(*coefficients_.cal, coefficients_.constants);
            check2_.init(*coefficients_.cal, coefficients_.constants);
            output_ = &main_;
        }
        main_.discardStart(s.referenceOffset, s.initialVariance);
        check_ = main_;
    }
    s.turnedFromStart = turned;
    s.judgedStart = true;
}

BiasCorrectMin::Vector3 BiasCorrectMin::startGravity(const Vector3& acc) const
{
    if (windowCheck_.knowsGravity())
        return windowCheck_.gravity();
    // Too few samples for the window: the sample's own direction, once it
    // holds as much of gravity as the window asks of its mean (and is a
    // number).
    const Fp32 norm = acc.norm();
    if (!(norm >= Fp32(OffsetWindowCheck::kParams.minGravityMps2)) || !std::isfinite(norm.value()))
        return Vector3{};
    return acc / norm;
}

bool BiasCorrectMin::restOverrulesFilters(const Fp32* rates, const Vector3& acc, Vector3& rest)
{
    // At rest: gravity known and not turning. A turn about gravity is left
    // to the test itself, which takes only a steady rate.
    if (windowCheck_.turning() || !windowCheck_.knowsGravity()) {
        restAnchor_.observeMotion();
        return false;
    }
    Vector3 r{rates[0], rates[1], rates[2]};
    if (coefficients_.rsChannels < 3)
        r[2] = Fp32(0.0f); // the third entry is an acceleration
    const RestAnchor::Verdict verdict = restAnchor_.observeRest(axesOf(r), acc, state_.temperature.current);
    state_.shownWindowMeanVariance = shownWindowMeanVariance();
    if (verdict == RestAnchor::Verdict::kNone)
        return false;
    state_.startRunEnded = true;
    rest = channelsOf(restAnchor_.offset());
    // A rest that confirms the last holds the filters by itself: they stay
    // within its band. A first rest that "Main" has not learned from (a
    // vibration kept each of its windows from the filters) starts them
    // from it.
    return verdict == RestAnchor::Verdict::kMoved || main_.phase() == ZroKfMin::KF_PHASE_START;
}

bool BiasCorrectMin::joinRest(const Vector3& m, Vector3& rest)
{
    if (!restAgrees(m) || turnedFromStart())
        return false;
    const Vector3 evidence = restAnchor_.isSet() ? m : startRunMeanOr(m);
    restAnchor_.accept(axesOf(evidence), windowMeanVariance(), state_.temperature.current);
    rest = channelsOf(restAnchor_.offset());
    return true;
}

BiasCorrectMin::Vector3 BiasCorrectMin::startRunMeanOr(const Vector3& m) const
{
    const State& s = state_;
    if (s.startRunEnded || !s.judgedStart || s.startSamples <= peak2Peak_.entries())
        return m;
    // Every window since the first sample kept the run's rate (one that
    // left it ended the run): the run's mean has less noise than the
    // window's. It is still taken with the noise of one window: an offset
    // that drifted through the run leaves its mean behind, by up to the
    // gate that would have ended the run.
    return s.startRateSum / Fp32(static_cast<float>(s.startSamples));
}

void BiasCorrectMin::learn(ZroKfMin& filter, const Window& window, const ZroKfMin::TimeVaryingConstants_t& tv,
                           const Vector3& r, const Vector3& d, const Vector3& w)
{
    const bool start = filter.phase() == ZroKfMin::KF_PHASE_START;
    if (start ? window.isOffset : window.isPlausible) {
        filter.processNormal(tv, r, d, w, state_.stats);
        // Windows that each agree with the rest can still walk the estimate
        // away from it (a turn whose rate grows within their noise): the
        // estimate stays where the rest agrees with it. The whole band
        // (never narrower than the noise band) is worked out only for an
        // estimate beyond the noise band.
        if (window.rest && !filter.within(window.restOffset, window.restNoiseBand))
            filter.keepWithin(window.restOffset, restAnchor_.estimateBand(state_.temperature.current));
        return;
    }
    filter.processRefused(r);
    // A window that is no rest leaves the estimate at the rest's offset, not
    // where the windows before it, still within the noise, had taken it.
    if (!start && window.rest)
        filter.keepWithin(window.restOffset, Fp32(0.0f));
    // What the start phase of "Main" has gathered so far may be the turn
    // itself; the checks restart from "Main" anyway.
    if (start && &filter == &main_)
        filter.discardStart(state_.referenceOffset, state_.initialVariance);
}

void BiasCorrectMin::writeOutput(const Interpret::Output& sample, Output& out) const
{
    out.rate = sample.rs;
    out.variance = Vector3{};
    const int rsChannels = coefficients_.rsChannels;
    for (int c = 0; c < rsChannels; ++c) {
        const int axis = rsAxisOfChannel(c, rsChannels);
        out.rate[axis] = sample.rs[axis] - output_->x()[c];
        out.variance[axis] = output_->p()[c];
    }
    out.converged = out.variance.infNorm() < Fp32(kParams.convergedVariance) ? 1 : 0;
}

} // namespace vnx
