#include "sensorFusionMobile/SensorFusionMobile.h"

#include <algorithm>
#include <cstring>

#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "gyroBias/rsChannels.h"
#include "numerics/numericConstants.h"
#include "sensorFusionMobile/mobileParams.h"
#include "sensorFusionMobile/mobilePeriods.h"
#include "sensorFusionMobile/mobileReorientation.h"

namespace vnx {

namespace {

using mobile::kParams;
using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;

// Bit of the calibration's device kind that asks for the warm-up of
// BiasCorrectMin from a stored offset.
constexpr std::uint16_t kDeviceKindWarmUp = 2;

} // namespace

SensorFusionMobile::SensorFusionMobile()
{
    NodeManager& nodes = NodeManager::getInstance();
    const auto add = [&](const void* child, const char* name) {
        nodes.addNode(this, child, NodeInterface::NODE_SUBNODE, name);
    };
    add(&interpret_, "Interpret");
    add(&zroFromStable_, "ZroFromStable");
    add(&biasCorrectMin_, "BiasCorrectMin");
    add(&cal_, "Cal");
    add(&magCal_, "MagCal");
    add(&magFilt_, "magFilt");
    add(&accCal_, "accCal");
    add(&accPlanarCal_, "accPlanarCal");
    add(&accFilt_, "accFilt");
    add(&gyroInteg_, "gyroInteg");
    add(&sf_, "sf");
    add(&sf6AG_, "sf6AG");
    add(&sf9AM_, "sf9AM");
    add(&inclAngFromStable_, "inclAngFromStable");
}

SensorFusionMobile::~SensorFusionMobile()
{
    // The engine's node (or the placeholder its children wait under) goes
    // with every node below it.
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int SensorFusionMobile::getDefaults(vnx_Mobile_Configuration_s* config)
{
    if (config == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    config->scd = nullptr;
    config->scdSize = 0;
    config->dcd = nullptr;
    config->dcdSize = 0;
    config->reorientation = {0.0f, 0.0f, 0.0f, kParams.configuration.reorientationW};
    config->stabilityTimeS = kParams.configuration.stabilityTimeS;
    config->stabilityThreshold = kParams.configuration.stabilityThresholdRadPerS;
    config->clientThreshold = kParams.configuration.clientThreshold;
    config->clientWord = 0;
    std::memset(config->clientBytes, 0, sizeof config->clientBytes);
    config->rawTimestamps = 0;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::init(const vnx_Mobile_Configuration_s& config)
{
    // 0. A reorientation that cannot be used is refused before anything
    // changes.
    if (!mobile::reorientationIsUsable(config.reorientation))
        return VNX_STATUS_INVALID_PARAMETER;

    // 1. The SCD, copied and checked once. A buffer shorter than the block is
    // refused before anything reads past its end.
    if (cal_.verifyAndInit(acceptScd(config.scd, config.scd != nullptr ? config.scdSize : 0)) !=
        VNX_STATUS_SUCCESS)
        return VNX_STATUS_INVALID_SCD;
    const FixedPointCal::Output& cal = cal_.output();
    // Periods off, deltas invalid, times 0, D = 1, every estimate and filter
    // of the engine at its start.
    resetState();

    // 2. Reorientation: the configured one turns the calibration.
    if (mobile::reorientationFromClient(config.reorientation, state_.configuredReorientation)) {
        cal_.applyReorientation(state_.configuredReorientation);
    }
    coefficients_ = coefficientsFor(cal, config);

    // 3. Devices of kind 1 have three gyroscope axes, the others two (y, z).
    const std::uint8_t rsChannels = clampRsChannels(cal.deviceKind == 1 ? 3u : 2u);

    // 4. The DCD.
    const AcceptedDcd chosen = chooseDcd(config);
    const dcdAlg4MinFixedInnards_s* innards = chosen.innards();
    const dcdAlg49AxisFixed_s* dcd49 = chosen.nineAxis();

    // 5. Interpretation and the two zero-rate estimators.
    interpret_.init();
    zroFromStable_.init(cal, innards, true);
    biasCorrectMin_.init(cal, innards, true, rsChannels);

    // 6. A stored offset of a device that asks for it warms BiasCorrectMin up.
    if (innards != nullptr && (cal.deviceKind & kDeviceKindWarmUp) != 0)
        warmUpBiasCorrectMin(*innards);
    // One rest per engine: BiasCorrectMin keeps and feeds it, and
    // ZroFromStable judges its windows against it.
    zroFromStable_.consultRest(&biasCorrectMin_.restAnchor());

    // 7. Integrator and accelerometer filter.
    gyroInteg_.init();
    accFilt_.init();

    // 8. Integration error scale, learned or default.
    if (dcd49 != nullptr) {
        float stored;
        std::memcpy(&stored, &dcd49->mobileWord, sizeof stored);
        if (stored != 0.0f)
            state_.errorScale = Fp32(stored);
    }
    sf_.setIntegrationErrorScale(state_.errorScale);
    sf6AG_.setIntegrationErrorScale(state_.errorScale);

    // 9. Settled group delays from the sensor noise.
    const Fp32 accNoise = cal.accNoise.infNorm();
    state_.accDelay.settledS =
        min(Fp32(kParams.delay.longestSettledAccS),
            Fp32(kParams.delay.settledS) * max(Fp32(1.0f), accNoise / Fp32(kParams.delay.quietAccNoiseMps2)));
    const Fp32 magNoise = cal.rsStableParam.infNorm();
    state_.magDelay.settledS =
        Fp32(kParams.delay.settledS) * max(Fp32(1.0f), magNoise / Fp32(kParams.delay.quietMagNoise));

    // 10. The magnetometer calibration and filter.
    magCal_.init(cal, dcd49 != nullptr ? &dcd49->magAmpCal : nullptr);
    magFilt_.init();

    // 11. Accelerometer calibrations.
    const dcdAccOffsetCal_s* accPart = dcd49 != nullptr ? &dcd49->accOffsetCal : nullptr;
    accCal_.init(cal, accPart);
    accPlanarCal_.init(cal, accPart);

    // 12. Fusions, with no sample step until the periods are set.
    sf_.init();
    sf6AG_.init();
    sf_.setSampleStepUs(0);
    sf6AG_.setSampleStepUs(0);
    sf9AM_.init();

    // 13. Stability detector.
    isStable_.init(config.stabilityTimeS, Fp32(config.stabilityThreshold));

    // 14. Inclination and the magnetometer noise level.
    inclAngFromStable_.init(cal, innards, true);
    refreshMagnetometerNoise();

    // 15.
    return dcdStatus(config, chosen);
}

AcceptedDcd SensorFusionMobile::chooseDcd(const vnx_Mobile_Configuration_s& config) const
{
    // Each form is read only when the buffer holds all of it.
    return acceptDcd(config.dcd, config.dcd != nullptr ? config.dcdSize : 0, cal_.output().scdCrc);
}

/// The engine's DCD status: as the shared check says, except that no DCD at
/// all (none given, a buffer shorter than a head, or a size word of 0) is
/// no warning.
int SensorFusionMobile::dcdStatus(const vnx_Mobile_Configuration_s& config, const AcceptedDcd& chosen)
{
    if (chosen.status() != VNX_STATUS_WARNING_INVALID_DCD)
        return chosen.status();
    if (config.dcd == nullptr || config.dcdSize < sizeof(vnx_dcdData_s))
        return VNX_STATUS_SUCCESS;
    vnx_dcdData_s head;
    std::memcpy(&head, config.dcd, sizeof head);
    return head.size != 0 ? VNX_STATUS_WARNING_INVALID_DCD : VNX_STATUS_SUCCESS;
}

SensorFusionMobile::Coefficients SensorFusionMobile::coefficientsFor(const FixedPointCal::Output& cal,
                                                                     const vnx_Mobile_Configuration_s& config)
{
    Coefficients c;
    c.rawTimestamps = config.rawTimestamps != 0;
    c.accFullScaleMps2 = Fp32(cal.accFullScale);
    c.restRateBandRadPerS = Fp32(kParams.rate.restRateBandDeviations) * cal.rsNoise.infNorm();
    return c;
}

void SensorFusionMobile::resetState()
{
    State fresh;
    // init has always left these as the previous stream left them: the time
    // of the last report, the last temperature and Interpret flags, the last
    // still window's acceleration mean and long-still override (which the
    // zero-rate estimator writes only now and then), and the coefficients of
    // the two filters, which the next group delay step replaces as soon as
    // the delay moves.
    fresh.lastReportUs = state_.lastReportUs;
    fresh.sample.temperature = state_.sample.temperature;
    fresh.sample.flags = state_.sample.flags;
    fresh.zro.accMean = state_.zro.accMean;
    fresh.zro.longStillOverride = state_.zro.longStillOverride;
    fresh.accDelay.coefficient = state_.accDelay.coefficient;
    fresh.magDelay.coefficient = state_.magDelay.coefficient;
    state_ = fresh;
}

void SensorFusionMobile::warmUpBiasCorrectMin(const dcdAlg4MinFixedInnards_s& innards)
{
    Interpret::Output warm{};
    warm.acc = Vector3{Fp32(0.0f), Fp32(0.0f), Fp32(kParams.warmUp.gravityZMps2)};
    warm.accCalibrated = warm.acc;
    warm.rs = Vector3{Fp32(innards.zro[0]), Fp32(innards.zro[1]), Fp32(innards.zro[2])};
    warm.temperature = Fp32(innards.temperature);
    for (int i = 0; i < kParams.warmUp.samples; ++i) {
        biasCorrectMin_.process(kParams.warmUp.intervalUs, kParams.warmUp.intervalUs, warm, state_.bcm);
    }
}

void SensorFusionMobile::refreshMagnetometerNoise()
{
    // The zero-rate estimator's magnetometer noise level changes only at
    // init and with a still window.
    state_.magNoise = zroFromStable_.magNoiseLevel();
}

int SensorFusionMobile::enableOutputPeriodsAndDeriveInputPeriods(
    const vnx_Mobile_VirtualSensorPeriods_s& requested, vnx_Mobile_PhysicalSensorPeriods_s* derived)
{
    if (!mobile::periodsUsable(requested))
        return VNX_STATUS_INVALID_CONFIG;
    const mobile::DerivedPeriods d = mobile::deriveInputPeriods(requested);
    enabledOutputs_ = d.enabledOutputs;
    if (derived != nullptr)
        *derived = d.physical;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::setInputPeriods(const vnx_Mobile_PhysicalSensorPeriods_s& periods)
{
    if (!mobile::periodsUsable(periods))
        return VNX_STATUS_INVALID_CONFIG;
    state_.periods = periods;
    refreshStillnessNeedsMagnetometer();
    if (periods.magnetometerUs == 0) {
        state_.magDelta = kDeltaInvalid;
        magCal_.reset();
    }
    if (periods.accelerometerUs == 0) {
        state_.accDelta = kDeltaInvalid;
        state_.rawAccOr = 0;
    }
    if (periods.gyroscopeUs <= 0) {
        state_.gyroDelta = kDeltaInvalid;
    } else {
        state_.decimation = mobile::decimationFactor(periods.gyroscopeUs);
        state_.decimationCounter = 0;
    }
    // The fusions run once per decimated gyroscope step (a usable period
    // keeps the product small).
    const std::uint32_t stepUs =
        periods.gyroscopeUs > 0 ? state_.decimation * static_cast<std::uint32_t>(periods.gyroscopeUs) : 0u;
    sf_.setSampleStepUs(stepUs);
    sf6AG_.setSampleStepUs(stepUs);
    const Fp32 decimated = decimatedStepS();
    zroFromStable_.updatePeriods(decimated, seconds(periods.accelerometerUs), seconds(periods.magnetometerUs),
                                 decimated);
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::getEffectiveOutputPeriods(const vnx_Mobile_PhysicalSensorPeriods_s& periods,
                                                  vnx_Mobile_VirtualSensorPeriods_s* effective) const
{
    if (effective != nullptr)
        *effective = mobile::effectiveOutputPeriods(periods, enabledOutputs_, state_.decimation);
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::tareNow(std::uint8_t mode, std::uint8_t sensor)
{
    if (mode != kTareHeading && mode != kTareAllAxes)
        return VNX_STATUS_INVALID_PARAMETER;
    const Quaternion* q = nullptr;
    switch (sensor) {
    case kTareRotationVector:
        q = &sf_.quaternion();
        break;
    case kTareGameRotationVector:
        q = &sf6AG_.quaternion();
        break;
    case kTareGeomagneticRotationVector:
        q = &sf9AM_.quaternion();
        break;
    default:
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (mode == kTareAllAxes) {
        state_.reorientation = mobile::tareAllAxes(*q);
    } else if (sensor == kTareGameRotationVector) {
        // The game rotation vector has no heading reference: clear its own.
        sf6AG_.tareAngPosZ();
    } else {
        state_.reorientation = mobile::tareHeading(*q, state_.reorientation);
    }
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::getReorientation(vnx_Mobile_Quaternion_s* q) const
{
    if (q == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *q = mobile::reportedReorientation(state_.configuredReorientation, state_.reorientation);
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::setReorientation(const vnx_Mobile_Quaternion_s& q)
{
    if (!mobile::reorientationIsUsable(q))
        return VNX_STATUS_INVALID_PARAMETER;
    state_.reorientation = mobile::outputReorientation(state_.configuredReorientation, q);
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::setDynamicCalibrationEnable(std::uint8_t bits)
{
    // Turning the magnetometer on starts its calibration learning afresh.
    if ((bits & kUseMagnetometer) != 0 && !dynamicCalibration(kUseMagnetometer))
        magCal_.reset();
    state_.dynamicCalibration = bits;
    refreshStillnessNeedsMagnetometer();
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::getDynamicCalibrationEnable(std::uint8_t* bits) const
{
    if (bits == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *bits = state_.dynamicCalibration;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::getDynamicCalibration(std::uint8_t* buffer, std::size_t size, std::size_t* written)
{
    if (buffer == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    if (size < VNX_DCD_ALG49AXISFIXED_SIZE)
        return VNX_STATUS_SIZE_TOO_SMALL;
    dcdAlg49AxisFixed_s dcd;
    dcdAlg49AxisFixedStart(&dcd);
    biasCorrectMin_.getDcd(dcd.innards);
    zroFromStable_.getPartialDcd(&dcd.innards);
    magCal_.getDcd(&dcd.magAmpCal);
    if (dynamicCalibration(kUsePlanarCalibration)) {
        accPlanarCal_.getDcd(&dcd.accOffsetCal);
    } else {
        accCal_.getDcd(&dcd.accOffsetCal);
    }
    const float k = state_.errorScale.value();
    std::memcpy(&dcd.mobileWord, &k, sizeof k);
    dcdAlg49AxisFixedSeal(&dcd, cal_.output().scdCrc);
    std::memcpy(buffer, &dcd, sizeof dcd);
    if (written != nullptr)
        *written = sizeof dcd;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::tareAngPosZ()
{
    sf_.tareAngPosZ();
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::processLogOutputs(const vnx_Mobile_Output_s& /*out*/) const
{
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx
