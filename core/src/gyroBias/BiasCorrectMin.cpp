/*
 * Sets up the gyroscope offset corrector and handles its stored state. The constructor registers
 * the companions and the three filters as subnodes, and the destructor removes the same nine in
 * reverse order. init derives the coefficients from the calibration and restarts every companion
 * and filter. It then restores or empties the best state, seeds from the per-unit calibration
 * where that applies, sets the kept gap and draws the reference offset from the best state. setDcd
 * restarts the per-sample members and loads "Main" and "Check" from stored innards, while getDcd
 * and isDcdReady decide what goes to storage, so state_.best is never replaced by a worse state.
 */
#include "gyroBias/BiasCorrectMin.h"

#include <cmath>
#include <cstring>

#include "common/NodeManager.h"
#include "numerics/sampleRate.h"

namespace vnx {

namespace {

using gyroBias::kNoTemperatureDegC;

// Flags of the calibration's device kind: always start from the per-unit
// seed.
constexpr std::uint16_t kKindPerUnitSeed = 4;

} // namespace

BiasCorrectMin::BiasCorrectMin()
    : main_(KF_ROLE_MAIN), check_(KF_ROLE_CHECK), check2_(KF_ROLE_CHECK2), output_(&main_)
{
    // The best state stays empty until init sets it.
    dcdAlg4MinFixedInnardsSetEmpty(&state_.best);
    NodeManager& nodes = NodeManager::getInstance();
    nodes.addNode(this, &onTable_, NodeInterface::NODE_SUBNODE, "IsAccOnTableMin");
    nodes.addNode(this, &peak2Peak_, NodeInterface::NODE_SUBNODE, "CalcPeak2Peak");
    nodes.addNode(this, &saturation_, NodeInterface::NODE_SUBNODE, "IsRsSaturate");
    nodes.addNode(this, &averageMain_, NodeInterface::NODE_SUBNODE, "RsMoveAverageMain");
    nodes.addNode(this, &averageChecks_, NodeInterface::NODE_SUBNODE, "RsMoveAverageChecks");
    nodes.addNode(this, &main_, NodeInterface::NODE_SUBNODE, "Main");
    nodes.addNode(this, &check_, NodeInterface::NODE_SUBNODE, "Check");
    nodes.addNode(this, &check2_, NodeInterface::NODE_SUBNODE, "Check2");
    nodes.addNode(this, &temperatureFilt_, NodeInterface::NODE_SUBNODE, "TemperatureFilt");
}

BiasCorrectMin::~BiasCorrectMin()
{
    NodeManager& nodes = NodeManager::getInstance();
    for (const void* member :
         {static_cast<const void*>(&temperatureFilt_), static_cast<const void*>(&check2_),
          static_cast<const void*>(&check_), static_cast<const void*>(&main_),
          static_cast<const void*>(&averageChecks_), static_cast<const void*>(&averageMain_),
          static_cast<const void*>(&saturation_), static_cast<const void*>(&peak2Peak_),
          static_cast<const void*>(&onTable_)})
        nodes.removeNode(member);
}

void BiasCorrectMin::init(const FixedPointCal::Output& cal, const dcdAlg4MinFixedInnards_s* innards,
                          bool written, std::uint8_t rsChannels)
{
    Coefficients& derived = coefficients_;
    derived.cal = &cal;
    // The calibration is kept by pointer, so it must outlive this object: every later step reads
    // it through coefficients_.cal.
    derived.rsChannels = clampRsChannels(rsChannels);
    // Pause limit in samples: the rate times 0.08 s, so a 100 Hz rate gives 8 before
    // roundWindowLength rounds it.
    derived.restartLimit = roundWindowLength(cal.rate * kParams.statisticsRestartS);
    for (int axis = 0; axis < 3; ++axis)
        derived.preFilterFlags[axis] = cal.rsNoise[axis] >= Fp32(kParams.preFilterNoiseRadPerS);
    state_.hasRun = 0;
    state_.temperature = TemperatureTracking{};
    // The temperature change that counts like a 0.01 rad/s offset change: a coefficient of 0.001
    // rad/s per degC gives 10 degC.
    derived.tempChangeLimit = Fp32(kParams.storedOffsetChangeRadPerS) / Fp32(cal.zroTempCoef);

    preFilter_.init();
    onTable_.init(cal, derived.rsChannels);
    peak2Peak_.init(cal, derived.rsChannels);
    windowCheck_.init(cal, derived.rsChannels);
    restAnchor_.init(cal);
    state_.shownWindowMeanVariance = Fp32(0.0f);
    // One bit per sensor axis that an active channel maps to, so the rest anchor judges only those
    // axes.
    std::uint8_t learnedAxes = 0;
    for (int c = 0; c < derived.rsChannels; ++c)
        learnedAxes = static_cast<std::uint8_t>(learnedAxes | (1U << rsAxisOfChannel(c, derived.rsChannels)));
    restAnchor_.judgeAxes(learnedAxes);
    state_.startMoved = false;
    state_.startRateSum = Vector3{};
    state_.startSamples = 0;
    state_.turnedFromStart = false;
    state_.judgedStart = false;
    state_.startRunEnded = false;
    averageMain_.init(cal, derived.rsChannels);
    averageChecks_.init(cal, derived.rsChannels);
    output_ = &main_;
    check_.setRole(KF_ROLE_CHECK_RESTORED);
    temperatureFilt_.init(cal);
    derived.constants.init(cal, derived.rsChannels);
    // The noisiest active channel's rFloor spread over the window: an rFloor of 0.0004 with 40
    // entries gives 1e-5.
    Fp32 noisiest = derived.constants.rFloor[0];
    for (int c = 1; c < derived.rsChannels; ++c)
        noisiest = max(noisiest, derived.constants.rFloor[c]);
    derived.windowMeanVariance = noisiest / Fp32(static_cast<float>(peak2Peak_.entries()));
    timeVarying_.reset();
    main_.init(cal, derived.constants);
    check_.init(cal, derived.constants);
    check2_.init(cal, derived.constants);

    // setDcd restores the filters from the innards but leaves the written flag alone, so that flag
    // is set just after.
    if (innards != nullptr) {
        state_.best = *innards;
        setDcd(state_.best);
        state_.written = written ? 1 : 0;
    } else {
        dcdAlg4MinFixedInnardsSetEmpty(&state_.best);
        // Without innards the empty best counts as stored, so isDcdReady offers nothing until
        // getDcd makes a new best.
        state_.written = 1;
    }

    // With the device-kind flag set, the seed replaces whatever the innards restored.
    seedPerUnitIfNeeded();

    // At 100 Hz: floor(1.4256e9) samples, divided by 100 and times 1e6, gives 1.4256e13 us.
    if (state_.best.state == BCM_STATE_BEST) {
        // The count of samples becomes microseconds here, once, at the
        // calibration's own period: at any rate it is the same 165 days.
        const double samples = std::floor(static_cast<double>(cal.rate) * kParams.keptGapS);
        const double us = std::round(samples / static_cast<double>(cal.rate) * 1e6);
        state_.keptGapUs = us > 0.0 ? static_cast<std::uint64_t>(us) : 0u;
    } else {
        state_.keptGapUs = kUnknownGapUs;
    }
    // Runs last, because the seed and setDcd do not touch state_.best, which the reference is
    // drawn from.
    updateReferenceFromBestDcd();
}

void BiasCorrectMin::seedPerUnitIfNeeded()
{
    const FixedPointCal::Output& cal = *coefficients_.cal;
    const bool kindSeed = (cal.deviceKind & kKindPerUnitSeed) != 0;
    // Seeds with the kind flag, or when "Main" is still starting and the calibration is not
    // nominal.
    if (!kindSeed && !(main_.phase() == ZroKfMin::KF_PHASE_START && !isNominalCal()))
        return;
    Fp32 sigma(cal.zroInitSigma);
    // Without temperature input the uncertainty grows by 25 degC of drift: a coefficient of 0.002
    // adds 0.05 rad/s.
    if (isNoTInput())
        sigma += Fp32(kParams.noInputDriftDegC) * Fp32(cal.zroTempCoef);
    if (sigma < Fp32(kParams.perUnitSigmaRadPerS) || kindSeed)
        updateDcdForPerUnitCalibratedDevices(coefficients_.constants);
}

void BiasCorrectMin::updateDcdForPerUnitCalibratedDevices(const ZroKfMin::StaticCalConstants_t& constants)
{
    dcdAlg4MinFixedInnards_s seed;
    // The memset leaves every offset at zero, so only the variances and the state are set below.
    std::memset(&seed, 0, sizeof seed);
    for (int c = 0; c < 3; ++c)
        seed.zroVariance[c] = constants.rFloor[c].value();
    seed.temperature = 0.0f;
    seed.state = BCM_STATE_PER_UNIT;
    setDcd(seed);
}

void BiasCorrectMin::setDcdRestore(const dcdAlg4MinFixedInnards_s& innards)
{
    const FixedPointCal::Output& cal = *coefficients_.cal;
    const ZroKfMin::StaticCalConstants_t& constants = coefficients_.constants;
    // Every companion restarts here, whether or not the innards are usable.
    preFilter_.init();
    onTable_.reset();
    peak2Peak_.init(cal, coefficients_.rsChannels);
    state_.startMoved = false;
    state_.startRateSum = Vector3{};
    state_.startSamples = 0;
    averageMain_.reset();
    averageChecks_.reset();
    output_ = &main_;
    check_.setRole(KF_ROLE_CHECK_RESTORED);
    temperatureFilt_.init(cal);
    state_.temperature = TemperatureTracking{};

    // Only usable innards restore "Main" and "Check"; "Check2" always starts afresh.
    if (!isDcdStateBad(innards)) {
        main_.setDcd(cal, constants, innards);
        check_.setDcd(cal, constants, innards);
        check2_.init(cal, constants);
        state_.temperature.last = Fp32(innards.temperature);
        state_.temperature.mode = TemperatureMode::Restored;
    } else {
        main_.init(cal, constants);
        check_.init(cal, constants);
        check2_.init(cal, constants);
    }
}

void BiasCorrectMin::setDcd(const dcdAlg4MinFixedInnards_s& innards)
{
    setDcdRestore(innards);
    // Nothing usable was restored: the per-unit seed, when it applies,
    // restores "Main" (phase 2), which ends the repetition.
    if (main_.phase() == ZroKfMin::KF_PHASE_START)
        seedPerUnitIfNeeded();
}

bool BiasCorrectMin::getDcd(dcdAlg4MinFixedInnards_s& out)
{
    dcdAlg4MinFixedInnardsSetEmpty(&out);
    // While no filtered temperature exists, out stays the empty state.
    if (state_.temperature.current != Fp32(kNoTemperatureDegC)) {
        main_.getDcd(out);
        check_.getDcd(out);
        out.state = getState();
        out.temperature = state_.temperature.current.value();
    }
    // A worse current state hands back the best one and leaves the written flag as it was.
    if (isDcdWorseThan(out.state, state_.best.state)) {
        out = state_.best;
        return false;
    }
    state_.best = out;
    // A new best counts as unstored, so isDcdReady offers it once "Main" runs.
    state_.written = 0;
    return true;
}

bool BiasCorrectMin::isDcdReady()
{
    if (main_.phase() != ZroKfMin::KF_PHASE_RUNNING)
        return false;
    const dcdAlg4MinFixedInnards_s& best = state_.best;
    // A best state marked written is offered again when the state differs, the temperature moved
    // beyond tempChangeLimit, or any active channel of "Main" lies more than 0.02 rad/s from the
    // stored offset. The flag then stays cleared until notifyDcdWritten.
    if (state_.written) {
        bool unchanged =
            best.state == getState() &&
            abs(state_.temperature.current - Fp32(best.temperature)) <= coefficients_.tempChangeLimit;
        for (int c = 0; unchanged && c < coefficients_.rsChannels; ++c)
            unchanged = !(abs(main_.x()[c] - Fp32(best.zro[c])) > Fp32(kParams.storedOffsetLimitRadPerS));
        if (!unchanged)
            state_.written = 0;
    }
    return state_.written == 0;
}

void BiasCorrectMin::updateReferenceFromBestDcd()
{
    const dcdAlg4MinFixedInnards_s& best = state_.best;
    state_.referenceTemperature = Fp32(best.temperature);
    // States in which "Check" is further converged than "Main": its offset
    // is the better reference.
    bool second = false;
    switch (best.state) {
    case 9:
    case 14:
    case 15:
    case 23:
    case 26:
    case 27:
        second = true;
        break;
    default:
        break;
    }
    // A state that has learned nothing (below the per-unit seed) holds
    // whatever the start phase had gathered, which may be a turn: no
    // reference then.
    const bool learned = best.state >= BCM_STATE_PER_UNIT && best.state <= BCM_STATE_BEST;
    // Outside states 5-28 the reference is zero on every channel.
    for (int c = 0; c < 3; ++c)
        state_.referenceOffset[c] = learned ? Fp32(second ? best.zro2[c] : best.zro[c]) : Fp32(0.0f);
    // The rest anchor works in sensor axes, so the per-channel reference is converted first.
    restAnchor_.startFrom(axesOf(state_.referenceOffset));
}

} // namespace vnx
