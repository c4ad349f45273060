#include "gyroBias/ZroFromStable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "calibration/rawConversion.h"
#include "gyroBias/sharedConstants.h"
#include "numerics/normalTail.h"
#include "statistics/stillWindow.h"

namespace vnx {

namespace {

using Fp = ZroFromStable::Fp;
using Vec3 = ZroFromStable::Vec3;

using gyroBias::kSmallValue;
constexpr const ZroFromStable::Params& kStableParams = ZroFromStable::kParams;

// Channels of the 9-vector.
constexpr int kRate = 0;
constexpr int kAcc = 3;
constexpr int kMag = 6;

/// Three channels from `first` on of a 9-channel sample.
Vec3 channelsOf(const ZroFromStable::Vec9& v, int first)
{
    return {v[first], v[first + 1], v[first + 2]};
}

/// Rounded decimation factor for a sensor period, at most 255.
std::uint8_t decimationFactor(Fp periodS)
{
    // Decimate sensors faster than 100 Hz to 100 Hz.
    if (!(periodS > Fp(0.0f)) || !(periodS < Fp(kStableParams.decimatedPeriodS)))
        return 1;
    const float factor = std::round(kStableParams.decimatedPeriodS / periodS.value());
    return factor >= 255.0f ? 255 : static_cast<std::uint8_t>(factor);
}

} // namespace

void ZroFromStable::Estimate::reset(Fp temperatureDegC)
{
    weight = Fp(0.0f);
    empty = false;
    value.fill(Fp(0.0f));
    temperature = temperatureDegC;
}

void ZroFromStable::Estimate::keepWithin(const Vec3& centre, Fp halfWidth)
{
    for (int i = 0; i < 3; ++i)
        value[i] = min(max(value[i], centre[i] - halfWidth), centre[i] + halfWidth);
}

void ZroFromStable::Estimate::blend(const Vec3& m, Fp w)
{
    if (empty) {
        value = m;
        weight = w;
        empty = false;
        return;
    }
    const Fp total = weight + w;
    for (int i = 0; i < 3; ++i)
        value[i] = value[i] + (m[i] - value[i]) * w / total;
    weight = total < Fp(kStableParams.maxEstimateWeight) ? total : Fp(kStableParams.maxEstimateWeight);
}

ZroFromStable::ZroFromStable()
    : detector_("vnx_core_ZroFromStable"), tableRates_("vnx_core_ZroFromStable"),
      tableSteps_("vnx_core_ZroFromStable")
{
}

void ZroFromStable::setPeriodConstants(float periodS, float rateHz)
{
    Coefficients& k = coefficients_;
    k.driftHalf =
        Fp(kStableParams.magDriftShare * kStableParams.driftPerS * periodS * kStableParams.uniformDeviation);
    k.driftMag = k.driftHalf;
    k.driftAcc =
        Fp(kStableParams.gravityMps2 * kStableParams.driftPerS * periodS * kStableParams.uniformDeviation);

    k.windowLength = stillWindowSamples(rateHz);
    k.minCount = k.windowLength / 8;
    k.periodUs = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(periodS * 1e6f + 0.5f));
    k.windowUs = k.windowLength * k.periodUs;

    detector_.testedChannels = 9;
    detector_.reportInterval = k.windowLength / 8;
    detector_.minCount = k.windowLength / 8;
    detector_.maxCount = k.windowLength;
    detector_.stats.reset();
    detector_.resetPending = 1;
    detector_.state = Detector::kMoving;
}

void ZroFromStable::updateInHandNoise(Fp g, Fp a, Fp m)
{
    InHandNoise& n = inHand_;
    const Fp eps(kSmallValue);
    const Fp sigmas(kStableParams.inHandSigmas);
    const Fp variances(kStableParams.stillVariances);
    if (g >= eps) {
        // In-hand tremor adds about 0.03 rad/s to the sensor noise.
        const Fp x = max(eps, g * g + Fp(kStableParams.handRateVariance));
        n.sigmaG = sigmas * sqrt(x);
        n.quietGyroLimit = Fp(kStableParams.quietRateRanges) * g;
        for (int i = kRate; i < kRate + 3; ++i)
            n.thresholds[i] = variances * x;
    }
    if (a >= eps) {
        // ... and about 0.1 m/s^2 to the accelerometer noise.
        const Fp x = max(eps, a * a + Fp(kStableParams.handAccVariance));
        n.sigmaA = sigmas * sqrt(x);
        for (int i = kAcc; i < kAcc + 3; ++i)
            n.thresholds[i] = variances * x;
    }
    if (m >= eps) {
        n.sigmaM = sigmas * m;
        for (int i = kMag; i < kMag + 3; ++i)
            n.thresholds[i] = variances * max(eps, n.sigmaM * n.sigmaM);
    }
    for (int i = 0; i < 9; ++i)
        detector_.threshold[i] = n.thresholds[i];
}

void ZroFromStable::init(const FixedPointCal::Output& cal, const dcdAlg4MinFixedInnards_s* dcd, bool dcdFlag)
{
    setPeriodConstants(cal.period, cal.rate);

    // A sensor's noise is its noisiest axis (2^31 when unknown).
    const Fp calG = cal.rsNoise.infNorm();
    const Fp calA = cal.accNoise.infNorm();
    const Fp calM = cal.rsStableParam.infNorm();
    state_.noiseG = calG;
    state_.noiseA = calA;
    state_.noiseM = calM;
    Fp inHandG = calG, inHandA = calA, inHandM = calM;
    if (dcd != nullptr) {
        // Learned levels replace the calibration's; the in-hand thresholds
        // never exceed what the calibration allows.
        const Fp stored[3] = {Fp(dcd->algSpecific[0]), Fp(dcd->algSpecific[1]), Fp(dcd->algSpecific[2])};
        Fp* noise[3] = {&state_.noiseG, &state_.noiseA, &state_.noiseM};
        Fp* inHand[3] = {&inHandG, &inHandA, &inHandM};
        for (int k = 0; k < 3; ++k) {
            if (stored[k] > Fp(0.0f)) {
                *noise[k] = stored[k];
                *inHand[k] = min(Fp(kStableParams.storedNoiseFactor) * stored[k], *inHand[k]);
            }
        }
    }
    updateInHandNoise(inHandG, inHandA, inHandM);

    state_.estimate.reset(Fp(0.0f));
    if (dcd != nullptr) {
        state_.dcd = *dcd;
        state_.dcdPending = dcdFlag;
    } else {
        dcdAlg4MinFixedInnardsSetEmpty(&state_.dcd);
        state_.dcdPending = true;
    }
    setDcd(state_.dcd);

    dcdZroTemperatureFit_s storedFit;
    if (dcd != nullptr)
        std::memcpy(&storedFit, dcd->zroTemperatureFit, sizeof storedFit);
    onTable_.init(Fp(state_.noiseG.value()), state_.noiseA / Fp(kStableParams.gravityMps2),
                  Fp(kStableParams.magTableSigmas) * state_.noiseM, dcd != nullptr ? &storedFit : nullptr);
    isStable_.init();
    rest_.init(cal);
    Vec3 stored{};
    if (learnedOffset(state_.dcd, stored))
        rest_.startFrom(stored);
    state_.processed = false;
    state_.windowTaken = 0;
    // The first run joins at once.
    state_.runTakenUs = 0u - coefficients_.windowUs;
    state_.tableRatesAgeUs = 0;
    tableRates_.reset();

    // One accelerometer count, in g: the resolution below which no window
    // variance can fall.
    const Vec3 oneCount = accFromRaw(cal, RawTriple{1, 0, 0}) - accFromRaw(cal, RawTriple{0, 0, 0});
    coefficients_.accStepG = oneCount.norm() * Fp(kStableParams.gPerMps2);

    state_.mag = MagNormaliser{};
}

void ZroFromStable::updatePeriods(Fp rsPeriodS, Fp accPeriodS, Fp magPeriodS, Fp samplePeriodS)
{
    if (!(samplePeriodS >= Fp(kStableParams.minSamplePeriodS)))
        return;
    setPeriodConstants(samplePeriodS.value(), 1.0f / samplePeriodS.value());
    isStable_.setPeriods(rsPeriodS, accPeriodS, magPeriodS);
    onTable_.updatePeriods(decimationFactor(rsPeriodS), decimationFactor(accPeriodS));
}

void ZroFromStable::reportRs(std::uint32_t timeUs, bool magPresent, const Vec3& rateRadPerS,
                             Fp temperatureDegC)
{
    Vec3 clamped;
    for (int i = 0; i < 3; ++i) {
        state_.sample[kRate + i] = rateRadPerS[i];
        clamped[i] = Fp(rateRadPerS[i].value());
    }
    onTable_.reportRs(timeUs, magPresent, clamped, temperatureDegC, &rest());
    isStable_.reportRs(timeUs, rateRadPerS);
}

void ZroFromStable::reportAcc(std::uint32_t timeUs, bool magPresent, const Vec3& accMps2, std::int16_t rawOr)
{
    for (int i = 0; i < 3; ++i)
        state_.sample[kAcc + i] = accMps2[i];
    const Vec3 accG = accMps2 * Fp(kStableParams.gPerMps2);
    // Raw samples that were all multiples of 16 (or 4) show a sensor that
    // really resolves only every 16th (4th) count.
    Fp step = coefficients_.accStepG;
    if ((rawOr & 0xF) == 0)
        step = step * Fp(16.0f);
    else if ((rawOr & 0x3) == 0)
        step = step * Fp(4.0f);
    onTable_.reportAcc(timeUs, magPresent, accG, step);
    isStable_.reportAcc(timeUs, accG);
}

void ZroFromStable::reportMag(std::uint32_t timeUs, const Vec3& mag, Fp fieldNorm)
{
    MagNormaliser& normaliser = state_.mag;
    for (int i = 0; i < 3; ++i)
        state_.sample[kMag + i] = mag[i];
    if (!(fieldNorm == normaliser.norm) && !(fieldNorm == Fp(0.0f))) {
        normaliser.reciprocal = Fp(1.0f) / fieldNorm;
        onTable_.updateMagNoise(state_.noiseM * normaliser.reciprocal);
        normaliser.norm = fieldNorm;
    }
    Vec3 v;
    bool vUnknown = false;
    bool magUnknown = false;
    for (int i = 0; i < 3; ++i) {
        v[i] = Fp(((mag[i] - normaliser.reference[i]) * normaliser.reciprocal).value());
        if (isUnknownMark(v[i]))
            vUnknown = true;
        if (isUnknownMark(mag[i]))
            magUnknown = true;
    }
    if (magUnknown) {
        // An unusable sample tells nothing: it must neither look like motion
        // nor become the reference of the samples after it.
        v.fill(Fp(0.0f));
    } else if (vUnknown) {
        // The field left the normalised range: start again from here.
        normaliser.reference = mag;
        v.fill(Fp(0.0f));
    }
    onTable_.reportMag(timeUs, v);
    isStable_.reportMag(timeUs, v);
}

void ZroFromStable::overrideEstimate(const Vec3& m, Fp temperatureDegC, Output* out)
{
    out->windowWeight = Fp(kStableParams.maxEstimateWeight);
    state_.estimate.reset(temperatureDegC);
    state_.estimate.blend(m, Fp(kStableParams.maxEstimateWeight));
    detector_.resetPending = 1;
}

ZroFromStable::Vec3 ZroFromStable::lastAcc() const
{
    return channelsOf(state_.sample, kAcc);
}

void ZroFromStable::consultRest(const RestAnchor* owner)
{
    owner_ = owner;
    if (owner != nullptr)
        followedMoves_ = owner->moves();
}

void ZroFromStable::giveEvidence(const Vec3& m, Fp variance, Fp temperatureDegC)
{
    if (&rest() == &rest_)
        rest_.accept(m, variance, temperatureDegC);
}

bool ZroFromStable::joinRestWithWindow(Fp temperatureDegC)
{
    const auto& stats = detector_.stats;
    const Vec3 m = channelsOf(stats.mean, kRate);
    if (!rest().agrees(m, windowMeanVariance(), temperatureDegC))
        return false;
    // An anchor this estimator only consults takes its evidence from its
    // owner's windows.
    if (&rest() != &rest_)
        return true;
    // Only the samples since the last report the rest took are new, where
    // the window went on since: it grew by as many samples as came (within
    // a sixteenth of the time, for uneven stamps). A window that started
    // over since holds at most eight times the samples of a report, and
    // at least as many as came since it started: never so few.
    State& s = state_;
    const std::uint64_t elapsedUs = s.lastProcessUs - s.windowTakenUs;
    const std::uint64_t periodUs = coefficients_.periodUs;
    const bool wentOn = s.windowTaken > 0 && stats.count > s.windowTaken &&
                        16 * elapsedUs <= 17 * (stats.count - s.windowTaken) * periodUs + 16 * periodUs;
    const std::uint32_t taken = wentOn ? s.windowTaken : 0;
    const Fp count(static_cast<float>(stats.count));
    const Fp fresh = count - Fp(static_cast<float>(taken));
    Vec3 freshMean = m;
    if (taken > 0)
        for (int i = 0; i < 3; ++i)
            freshMean[i] = (m[i] * count - s.windowTakenMean[i] * Fp(static_cast<float>(taken))) / fresh;
    s.windowTaken = stats.count;
    s.windowTakenMean = m;
    s.windowTakenUs = s.lastProcessUs;
    rest_.accept(freshMean, windowSampleVariance() / fresh, temperatureDegC);
    return true;
}

bool ZroFromStable::joinRestOfRun(const Vec3& m, Fp sampleVariance, Fp temperatureDegC)
{
    const Fp variance = max(state_.noiseG * state_.noiseG, sampleVariance) /
                        Fp(static_cast<float>(coefficients_.windowLength));
    if (!rest().agrees(m, variance, temperatureDegC))
        return false;
    if (state_.lastProcessUs - state_.runTakenUs >= coefficients_.windowUs) {
        state_.runTakenUs = state_.lastProcessUs;
        giveEvidence(m, variance, temperatureDegC);
    }
    return true;
}

void ZroFromStable::followOwner()
{
    followedMoves_ = owner_->moves();
    onTable_.shiftFit(owner_->lastMove());
}

void ZroFromStable::observeRest(std::uint32_t timeUs, bool magPresent, Fp temperatureDegC)
{
    // At rest: gravity has not moved since the low-pass settled after its
    // last change.
    if (isStable_.gravityStillAgeUs(timeUs, magPresent) <= zroFromStable::kIsStableParams.holdUs) {
        rest_.observeMotion();
        return;
    }
    const bool wasSet = rest_.isSet();
    const std::uint32_t movesBefore = rest_.moves();
    rest_.observeRest(channelsOf(state_.sample, kRate), lastAcc(), temperatureDegC);
    // A rest at another rate moves the anchor part of the way while it
    // grows, and all of it once it holds.
    if (rest_.moves() != movesBefore && wasSet)
        onTable_.shiftFit(rest_.lastMove());
}

Fp ZroFromStable::windowSampleVariance() const
{
    return max(detector_.stats.largestVariance(kRate, 3), state_.noiseG * state_.noiseG);
}

Fp ZroFromStable::windowMeanVariance() const
{
    return windowSampleVariance() / Fp(static_cast<float>(detector_.stats.count));
}

bool ZroFromStable::windowAgreesWithRest(Fp temperatureDegC) const
{
    const auto& stats = detector_.stats;
    return rest().agrees(channelsOf(stats.mean, kRate), windowMeanVariance(), temperatureDegC);
}

Fp ZroFromStable::windowWeight(std::uint32_t count) const
{
    // Each sensor's spread is compared with the noise expected in hand: z
    // scores of the window deviations, graded by the normal tail.
    const auto& stats = detector_.stats;
    const Fp c(static_cast<float>(count));
    const Fp s = Fp(1.0f) / sqrt(Fp(2.0f) * c);
    const Fp devG = sqrt(stats.largestVariance(kRate, 3));
    const Fp devA = sqrt(stats.largestVariance(kAcc, 3));
    const Fp devM = sqrt(stats.largestVariance(kMag, 3));

    const InHandNoise& n = inHand_;
    const Fp zG = (devG - n.sigmaG) / (n.sigmaG * s);
    const Fp driftA = coefficients_.driftAcc * c;
    const Fp zA = (devA - sqrt(driftA * driftA + n.sigmaA * n.sigmaA)) / (s * n.sigmaA);
    const Fp driftM = coefficients_.driftMag * c;
    const Fp kM = s * n.sigmaM > Fp(kStableParams.magScoreMinDeviation) ? Fp(1.0f) / (s * n.sigmaM)
                                                                        : Fp(kStableParams.magScoreMaxScale);
    const Fp zM = (devM - sqrt(driftM * driftM + n.sigmaM * n.sigmaM)) * kM;

    float p = normalUpperTail(zG.value()) * normalUpperTail(zA.value()) * normalUpperTail(zM.value());
    p = !(p > 0.0f) ? 0.0f : (p > 1.0f ? 1.0f : p);
    return Fp(c.value() / static_cast<float>(coefficients_.windowLength)) * Fp(p) * Fp(p - kSmallValue);
}

Fp ZroFromStable::quietRateLimit() const
{
    // Measured against the noise learned so far alone, a gyroscope well
    // noisier than it declares never shows a window that quiet, and its
    // noise is never learned. The rest's own measure of its noise (from
    // means over a second, which a hand's tremor leaves alone) widens it.
    const RestAnchor& feeder = owner_ != nullptr ? *owner_ : rest_;
    const Fp shown = feeder.shownRateVariance();
    if (!(shown > Fp(0.0f)))
        return inHand_.quietGyroLimit;
    return max(inHand_.quietGyroLimit, Fp(kStableParams.quietRateRanges) * sqrt(shown));
}

Fp ZroFromStable::quietRateNoise(Fp varG, Fp rangeG)
{
    // Below single-precision resolution half the range stands in for it.
    return varG > Fp(kStableParams.minRateVariance) ? sqrt(varG) : Fp(0.5f) * rangeG;
}

void ZroFromStable::updateOnTableNoise()
{
    // A window quiet enough to be on a table measures the sensors' own noise.
    const auto& stats = detector_.stats;
    state_.noiseG = quietRateNoise(stats.largestVariance(kRate, 3), stats.largestRange(kRate, 3));
    const Fp varA = stats.largestVariance(kAcc, 3);
    state_.noiseA = varA > Fp(kSmallValue) ? sqrt(varA) : Fp(0.5f) * stats.largestRange(kAcc, 3);
    const Fp varM = stats.largestVariance(kMag, 3);
    if (varM > Fp(kSmallValue))
        state_.noiseM = sqrt(varM);
    updateInHandNoise(state_.noiseG, state_.noiseA, state_.noiseM);
}

void ZroFromStable::learnRateNoiseOnTable(std::uint32_t onTableAgeUs)
{
    // Where the rest (from means over a second, which a hand's tremor and a
    // steady turn leave alone) shows the rate noise well above the learned
    // one, the detector's windows were too loud for its quiet test before
    // the table was confirmed, and the table now restarts them every
    // sample: without this the noise would never be learned.
    const RestAnchor& feeder = owner_ != nullptr ? *owner_ : rest_;
    if (!(feeder.shownRateVariance() > Fp(kStableParams.tableNoiseRise) * state_.noiseG * state_.noiseG)) {
        tableRates_.reset();
        return;
    }
    // A table time that started over is another table.
    if (onTableAgeUs < state_.tableRatesAgeUs)
        tableRates_.reset();
    state_.tableRatesAgeUs = onTableAgeUs;
    const Vec3 rate = channelsOf(state_.sample, kRate);
    if (tableRates_.count == 0)
        tableSteps_.reset();
    else
        tableSteps_.addSample(rate - state_.tableLastRate);
    state_.tableLastRate = rate;
    tableRates_.addSample(rate);
    if (tableRates_.count < coefficients_.windowLength)
        return;
    const Fp range = tableRates_.largestRange(0, 3);
    const Fp variance = tableRates_.largestVariance(0, 3);
    // Of white noise, a step between two samples has twice the variance of
    // one; a hand's tremor, far slower than the samples, barely moves from
    // one to the next, yet spreads the window's rates. A window that
    // spreads well beyond what its steps show is a tremor, not the sensor.
    const Fp stepNoiseVariance = Fp(0.5f) * tableSteps_.largestVariance(0, 3);
    if (quietRateLimit() > range &&
        Fp(kStableParams.tableSpreadPerStepNoise) * stepNoiseVariance >= variance) {
        state_.noiseG = quietRateNoise(variance, range);
        updateInHandNoise(state_.noiseG, state_.noiseA, state_.noiseM);
    }
    tableRates_.reset();
}

void ZroFromStable::process(std::uint32_t timeUs, Fp temperatureDegC, bool useStillEstimate, bool magPresent,
                            Output* out)
{
    const std::uint32_t onTableAgeUs = onTable_.onTableTimeUs(magPresent);
    const std::uint32_t stillAgeUs = isStable_.stillAgeUs(timeUs, magPresent);
    if (owner_ != nullptr && owner_->isSet()) {
        // Its own anchor serves only until the owner holds a rest; then it
        // is forgotten and its clock stops, so that it starts afresh should
        // the owner forget its rest (after a pause of unknown length).
        if (rest_.isSet()) {
            rest_.reset();
            state_.windowTaken = 0;
        }
    } else if (state_.processed) {
        rest_.advance(timeUs - state_.lastProcessUs);
    }
    state_.lastProcessUs = timeUs;
    state_.processed = true;

    // The owner feeds its rest test; the fit follows where it moved.
    if (owner_ == nullptr)
        observeRest(timeUs, magPresent, temperatureDegC);
    else if (owner_->moves() != followedMoves_)
        followOwner();

    Detector::Output det;
    detector_.process(state_.sample, &det);
    out->windowWeight = Fp(0.0f);
    out->accMean.fill(Fp(0.0f));
    // The detector sees only spread: a steady turn is as steady as a rest.
    // A window whose mean rate the last rest cannot explain is a turn, and
    // its mean acceleration no measure of gravity.
    out->windowReported = det.report != 0 && windowAgreesWithRest(temperatureDegC) ? 1 : 0;
    out->motion = det.motion;
    out->onTableOverride = 0;
    out->longStillOverride = 0;

    if (onTableAgeUs >= OnTable::kParams.confirmedUs &&
        joinRestOfRun(onTable_.windowMeansMean(), onTable_.rateSampleVariance(), temperatureDegC)) {
        out->onTableOverride = 1;
        overrideEstimate(onTable_.windowMeansMean(), temperatureDegC, out);
        learnRateNoiseOnTable(onTableAgeUs);
    }
    if (stillAgeUs >= kStableParams.longStillOverrideUs &&
        joinRestOfRun(isStable_.rsMean(), Fp(0.0f), temperatureDegC)) {
        out->longStillOverride = 1;
        overrideEstimate(isStable_.rsMean(), temperatureDegC, out);
    }

    if (out->windowReported != 0) {
        const auto& stats = detector_.stats;
        for (int i = 0; i < 3; ++i)
            out->accMean[i] = stats.mean[kAcc + i];

        if (quietRateLimit() > stats.largestRange(kRate, 3))
            updateOnTableNoise();

        const std::uint32_t c = stats.count;
        if (useStillEstimate && c > coefficients_.minCount) {
            const Fp w = windowWeight(c);
            out->windowWeight = w;
            const Vec3 m = channelsOf(stats.mean, kRate);
            if (w > Fp(kStableParams.minWindowWeight) && joinRestWithWindow(temperatureDegC)) {
                // Old evidence fades with the temperature change since it was
                // gathered: half its weight per 1.5 degC.
                Estimate& estimate = state_.estimate;
                const Fp dT = (temperatureDegC - estimate.temperature) / Fp(kStableParams.weightFadeDegC);
                estimate.weight = estimate.weight / (dT * dT + Fp(1.0f));
                estimate.temperature = temperatureDegC;
                estimate.blend(m, w);
                // Windows that each agree with the rest can still walk the
                // estimate away from it: it stays where the rest agrees.
                // On an axis the anchor does not judge, nothing holds it.
                Vec3 centre = rest().offset();
                for (int i = 0; i < 3; ++i)
                    if (!rest().judges(i))
                        centre[i] = estimate.value[i];
                estimate.keepWithin(centre, rest().estimateBand(temperatureDegC));
            }
        }
    }

    if (useStillEstimate) {
        out->zro = state_.estimate.value;
        out->estimateWeight = state_.estimate.weight;
    } else {
        onTable_.fit().getZro(temperatureDegC, &out->zro, &out->zroVariance);
    }
}

void ZroFromStable::setDcd(const dcdAlg4MinFixedInnards_s& innards)
{
    state_.estimate.temperature = Fp(innards.temperature);
    Vec3 stored{};
    if (learnedOffset(innards, stored))
        state_.estimate.blend(stored, Fp(kStableParams.maxEstimateWeight));
}

bool ZroFromStable::learnedOffset(const dcdAlg4MinFixedInnards_s& innards, Vec3& offset)
{
    offset = Vec3{Fp(innards.zro[0]), Fp(innards.zro[1]), Fp(innards.zro[2])};
    // An all-zero estimate was never learned; one holding the unknown mark
    // is not an estimate either.
    for (int i = 0; i < 3; ++i)
        if (isUnknownMark(offset[i]))
            return false;
    return offset.infNorm() != Fp(0.0f);
}

void ZroFromStable::writeLearnedFields(dcdAlg4MinFixedInnards_s* innards) const
{
    innards->temperature = state_.estimate.temperature.value();
    innards->algSpecific[0] = state_.noiseG.value();
    innards->algSpecific[1] = state_.noiseA.value();
    innards->algSpecific[2] = state_.noiseM.value();
    dcdZroTemperatureFit_s fit;
    onTable_.getDcd(&fit);
    std::memcpy(innards->zroTemperatureFit, &fit, sizeof fit);
}

bool ZroFromStable::getDcd(dcdAlg4MinFixedInnards_s* innards)
{
    if (innards == nullptr)
        return false;
    dcdAlg4MinFixedInnardsSetEmpty(innards);
    for (int i = 0; i < 3; ++i)
        innards->zro[i] = state_.estimate.value[i].value();
    writeLearnedFields(innards);
    state_.dcd = *innards;
    state_.dcdPending = false;
    return true;
}

bool ZroFromStable::getPartialDcd(dcdAlg4MinFixedInnards_s* innards)
{
    if (innards == nullptr)
        return false;
    writeLearnedFields(innards);
    state_.dcd = *innards;
    state_.dcdPending = false;
    return true;
}

} // namespace vnx
