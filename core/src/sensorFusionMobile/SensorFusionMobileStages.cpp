// Processing stages of the mobile fusion engine that the scheduler runs
// between sample reports and outputs: the corrected rate, accelerometer
// calibration learning, the gyro-stabilised accelerometer and magnetometer
// filters with their adaptive group delay, the magnetometer calibration step
// and the gyroscope integration quality.

#include <cmath>

#include "numerics/numericConstants.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "sensorFusionMobile/mobileIntegrationScale.h"
#include "sensorFusionMobile/mobileParams.h"

namespace vnx {

namespace {

using mobile::GroupDelay;
using mobile::GroupDelayInput_e;
using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;

using mobile::kParams;

Vector3 meansOf(const ZroFromStable::Detector& detector, int first)
{
    const auto& mean = detector.stats.mean;
    return {mean[first], mean[first + 1], mean[first + 2]};
}

} // namespace

void SensorFusionMobile::processDecimatedGyroPreAcc()
{
    const FixedPointCal::Output& cal = cal_.output();
    zroFromStable_.process(state_.gyroTimeUs, state_.sample.temperature,
                           dynamicCalibration(kAlwaysUseBiasCorrectMin), stillnessNeedsMagnetometer(),
                           &state_.zro);
    if (state_.zro.windowReported != 0)
        refreshMagnetometerNoise();

    const std::uint32_t interval =
        state_.gyroDelta == kDeltaFirst ? kDeltaFirst : state_.gyroTimeUs - state_.lastRunPreAccUs;
    state_.lastRunPreAccUs = state_.gyroTimeUs;
    // One step of BiasCorrectMin is one fusion period; without fusion ticks
    // it is one decimated gyroscope period.
    const std::int32_t stepUs = state_.periods.fusionUs > 0 ? state_.periods.fusionUs
                                                            : static_cast<std::int32_t>(state_.decimation) *
                                                                  state_.periods.gyroscopeUs;
    biasCorrectMin_.process(interval, static_cast<std::uint32_t>(stepUs), state_.sample, state_.bcm);

    if (!dynamicCalibration(kAlwaysUseBiasCorrectMin) &&
        state_.zro.zroVariance.infNorm() <= Fp32(kParams.rate.trustedZroVariance) && fittedOffsetAgreesWithRest()) {
        if (state_.zro.onTableOverride != 0) {
            state_.correctedRate = Vector3{};
            state_.zro.zro = state_.sample.rs;
        } else {
            state_.correctedRate = state_.sample.rs - state_.zro.zro;
        }
    } else {
        state_.correctedRate = state_.bcm.rate;
        state_.zro.onTableOverride = state_.bcm.onTable;
        state_.zro.zro = state_.sample.rs - state_.correctedRate;
    }

    const Fp32 estimateError = state_.zro.estimateWeight <= Fp32(kParams.rate.settledEstimateWeight)
                                   ? Fp32(kParams.rate.youngEstimateErrorRadPerS)
                                   : Fp32(kParams.rate.settledEstimateErrorRadPerS);
    state_.gyroError =
        state_.correctedRate.infNorm() * Fp32(cal.rsScaleErrorRatio) + cal.rsNoise.infNorm() + estimateError;
    if ((state_.sample.flags & Interpret::kFlagRsSaturated) != 0)
        state_.gyroError += Fp32(kParams.rate.saturatedRateErrorRadPerS);
}

bool SensorFusionMobile::fittedOffsetAgreesWithRest() const
{
    // The temperature fit averages every table window it was given, so after
    // the offset moved (a temperature change without a reading, a window
    // taken during a slow turn) it stays off for minutes. It serves only
    // while the rest the corrector holds could have that offset, under the
    // same rule that admits any other evidence of rest, and only while it is
    // no less sure than that rest: where the rest's own band is the
    // narrower, the rest knows the offset better, and a fit that merely lies
    // within it would add its own error on every sample.
    //
    // The fit's windows are no newer than the rest's evidence, so the drift
    // the rest merely assumes while none comes (during a turn, without a
    // temperature reading) is as much the fit's as the rest's: counted for
    // the rest alone, it would hand the offset to an older, noisier fit the
    // longer the device turns. The fit is weighed against the rest by the
    // drift measured since (aging, and the temperature change read, which
    // the fit answers for).
    const RestAnchor& rest = zroFromStable_.restAnchor();
    const Fp32 temperature = state_.sample.temperature;
    const Fp32 fitVariance = state_.zro.zroVariance.infNorm();
    if (!rest.agrees(state_.zro.zro, fitVariance, temperature))
        return false;
    if (!rest.isSet())
        return true;
    const Fp32 gate(RestAnchor::kParams.gateSigmas);
    const Fp32 band = rest.estimateBand(temperature);
    if (gate * sqrt(fitVariance) > band)
        return false;
    const Fp32 restDeviation = rest.noiseBand() / gate;
    const Fp32 reach = gate * sqrt(restDeviation * restDeviation + fitVariance) + (band - rest.noiseBand());
    const Vector3 difference = state_.zro.zro - rest.offset();
    for (int i = 0; i < 3; ++i)
        if (rest.judges(i) && abs(difference[i]) > reach)
            return false;
    return true;
}

void SensorFusionMobile::processAccel()
{
    const Fp32 periodS = seconds(state_.periods.accelerometerUs);
    if (dynamicCalibration(kUsePlanarCalibration)) {
        Vector3 raw;
        accPlanarCal_.undoCal(state_.sample.accCalibrated, &raw);
        accPlanarCal_.process(state_.accTimeUs, periodS, gyroInteg_.quaternion(), raw);
    } else {
        const bool stillOrStationary = state_.zro.windowReported != 0 || state_.zro.onTableOverride != 0;
        const bool hasMean = !(state_.zro.accMean == Vector3{});
        const bool learn = dynamicCalibration(kLearnAccelerometerOffset) && stillOrStationary && hasMean;
        Vector3 raw;
        Vector3 rawMean;
        accCal_.undoCal(state_.sample.accCalibrated, &raw);
        accCal_.undoCal(state_.zro.accMean, &rawMean);
        accCal_.process(periodS, learn, raw, rawMean);
    }
    state_.zro.accMean = Vector3{};
}

void SensorFusionMobile::processDecimatedGyroPreMag()
{
    const std::uint32_t interval = state_.gyroTimeUs - state_.lastRunPreMagUs;
    state_.lastRunPreMagUs = state_.gyroTimeUs;

    const bool disturbed = state_.sample.accCalibrated.infNorm() >= coefficients_.accFullScaleMps2 ||
                           (state_.sample.flags & Interpret::kFlagAccSaturated) != 0;
    const mobile::GroupDelayStep step{interval,
                                      decimatedStepS(),
                                      disturbed,
                                      Fp32(kParams.delay.accDisturbedS),
                                      mobile::accelerometerDelayLimit(state_.gyroError),
                                      state_.zro.motion != 0,
                                      state_.zro.windowReported != 0};
    Vector3 input = state_.sample.accCalibrated;
    switch (mobile::updateGroupDelay(state_.accDelay, step)) {
    case GroupDelayInput_e::kRestartCurrent:
        accFilt_.init();
        break;
    case GroupDelayInput_e::kStillMean:
        input = meansOf(zroFromStable_.detector(), 3);
        break;
    default:
        break;
    }

    Fp32 noise;
    Fp32 residual;
    accFilt_.process(interval, static_cast<std::uint32_t>(state_.periods.accelerometerUs),
                     state_.accDelay.coefficient, input, gyroInteg_.quaternion(), state_.filteredAcc, noise,
                     residual);
    state_.accResidual =
        mobile::handedResidual(state_.accDelay, noise, Fp32(kParams.accFilter.gapResidualMps2),
                               Fp32(kParams.accFilter.stillResidualMps2));
}

void SensorFusionMobile::processMag()
{
    Quaternion q = gyroInteg_.quaternion();
    Fp32 noise = state_.magNoise;
    if (state_.periods.gyroscopeUs < 1) {
        // No gyroscope: no rate and no orientation to collect points by.
        state_.sample.rs = Vector3{Fp32(Fp32::kMax), Fp32(Fp32::kMax), Fp32(Fp32::kMax)};
        q = Quaternion{};
        noise = cal_.output().rsStableParam.infNorm();
    }
    const Fp32 gravity = state_.filteredAcc.infNorm();
    const bool referenceValid =
        state_.periods.gyroscopeUs > 0 && gravity > Fp32(kParams.magReference.minGravityMps2) &&
        gravity < Fp32(kParams.magReference.maxGravityMps2) && state_.accDelay.isSettled();
    const Vector3 reference = referenceValid ? state_.filteredAcc : Vector3{};
    magCal_.process(seconds(state_.periods.magnetometerUs), dynamicCalibration(kUseMagnetometer), noise,
                    state_.sample.mag, state_.sample.rs, q, reference, referenceValid, &state_.mag);
    if (dynamicCalibration(kUseMagnetometer))
        zroFromStable_.updateMagWorstDrift(state_.mag.fieldStrength);
}

void SensorFusionMobile::processDecimatedGyro()
{
    const bool headingBad = state_.mag.externalAccuracy > Fp32(kParams.magFilter.disturbedHeadingRad);
    const mobile::GroupDelayStep step{0,
                                      decimatedStepS(),
                                      headingBad,
                                      -decimatedStepS(),
                                      mobile::magnetometerDelayLimit(state_.gyroError),
                                      state_.zro.motion != 0,
                                      state_.zro.windowReported != 0 && !headingBad};
    Vector3 input = state_.mag.calibratedField;
    switch (mobile::updateGroupDelay(state_.magDelay, step)) {
    case GroupDelayInput_e::kRestartCurrent:
        magFilt_.init();
        break;
    case GroupDelayInput_e::kStillMean:
        input = meansOf(zroFromStable_.detector(), 6);
        break;
    default:
        break;
    }

    Fp32 noise;
    Fp32 residual;
    Vector3 filtered;
    magFilt_.process(0, static_cast<std::uint32_t>(state_.periods.magnetometerUs),
                     state_.magDelay.coefficient, input, gyroInteg_.quaternion(), filtered, noise, residual);
    // A field that suddenly weakens from its first value is a new field.
    if (state_.previousFieldStrength == Fp32(1.0f) &&
        state_.mag.fieldStrength < Fp32(kParams.magFilter.fieldDrop))
        magFilt_.init();
    state_.previousFieldStrength = state_.mag.fieldStrength;

    state_.magResidual =
        mobile::handedResidual(state_.magDelay, noise + residual, Fp32(kParams.magFilter.gapResidual),
                               Fp32(kParams.magFilter.stillResidual));
    state_.filteredMag = filtered;
    updateGyroIntegrationQuality();
}

void SensorFusionMobile::updateGyroIntegrationQuality()
{
    const bool calibrated = accCal_.calibrated();
    const std::uint8_t filterState = state_.accDelay.state;
    const Fp32 gyroPeriodS(static_cast<float>(state_.periods.gyroscopeUs) * 1e-6f);

    // A rate near the end of the gyroscope's range may have clipped: the
    // integrated frame stays suspect for a few seconds after it.
    const Fp32 limit = Fp32(cal_.output().rsFullScale) - Fp32(kParams.integration.saturationMarginRadPerS);
    bool inRange = true;
    for (int i = 0; i < 3; ++i) {
        if (!(state_.correctedRate[i] > -limit && state_.correctedRate[i] < limit))
            inRange = false;
    }
    if (inRange) {
        if (state_.saturationCounter > 0)
            --state_.saturationCounter;
    } else {
        const float hold = std::floor(kParams.integration.saturationHoldS / gyroPeriodS.value());
        state_.saturationCounter = hold >= 2147483647.0f ? 2147483647 : static_cast<std::int32_t>(hold);
    }

    bool reset = (calibrated && !state_.previousCalibrated) || state_.saturationCounter == 1 ||
                 (filterState >= GroupDelay::kStill && state_.previousAccFilterState < GroupDelay::kStill);
    if (!reset) {
        const bool tracking = filterState >= GroupDelay::kStill && state_.saturationCounter <= 0 &&
                              calibrated &&
                              state_.zro.estimateWeight > Fp32(kParams.rate.settledEstimateWeight);
        const bool still = state_.zro.windowReported != 0;
        if (still) {
            if (tracking) {
                // Compare the gyro-integrated frame with gravity.
                const Fp32 deviation =
                    accFilt_.getAccGyroFrameDeviation(state_.filteredAcc, gyroInteg_.quaternion());
                state_.errorScale = mobile::updateIntegrationErrorScale(state_.errorScale, deviation,
                                                                        state_.accumulatedAngleRad);
                sf_.setIntegrationErrorScale(state_.errorScale);
                sf6AG_.setIntegrationErrorScale(state_.errorScale);
            }
            reset = true;
        } else if (tracking) {
            state_.accumulatedAngleRad += state_.correctedRate.norm() * gyroPeriodS;
        }
    }
    if (reset) {
        state_.accumulatedAngleRad = Fp32(0.0f);
        accFilt_.resetAccGyroFrameRef(state_.filteredAcc, gyroInteg_.quaternion());
    }
    state_.previousCalibrated = calibrated;
    state_.previousAccFilterState = filterState;
}

void SensorFusionMobile::runRotationVector(std::uint32_t intervalUs)
{
    const Vector3 gyroError{state_.gyroError, Fp32(0.0f), Fp32(0.0f)};
    sf_.processDirect(intervalUs, state_.filteredMag, state_.filteredAcc, gyroError, state_.accResidual,
                      state_.magResidual, state_.mag);
}

void SensorFusionMobile::runGameRotationVector(std::uint32_t intervalUs)
{
    // A fixed magnetic reference: only the tilt is corrected.
    const MagnetometerAmplitudeCal::Output noField = unknownField();
    const Vector3 reference{Fp32(1.0f), Fp32(0.0f), Fp32(0.0f)};
    const Vector3 gyroError{state_.gyroError, Fp32(0.0f), Fp32(0.0f)};
    sf6AG_.processDirect(intervalUs, reference, state_.filteredAcc, gyroError, state_.accResidual,
                         Fp32(kParams.scheduler.noFieldResidual), noField);
}

void SensorFusionMobile::runAllStages(vnx_Mobile_Output_s& out, bool due)
{
    // runStage from the first stage on, call after call, in one pass: the
    // same stages under the same conditions in the same order. The stage
    // reached is not stored, as finishStep stores the next one.
    if (due)
        processDecimatedGyroPreAcc();
    if ((state_.newData & kNewAccelerometer) != 0)
        processAccel();
    if (due)
        processDecimatedGyroPreMag();
    if ((state_.newData & kNewMagnetometer) != 0)
        processMag();
    if (!due)
        return;
    processDecimatedGyro();
    if (enabled(VNX_MOBILE_BIT_ROTATION_VECTOR)) {
        runRotationVector(state_.gyroTimeUs - state_.lastRunSfUs);
        state_.lastRunSfUs = state_.gyroTimeUs;
    }
    if (enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR)) {
        runGameRotationVector(state_.gyroTimeUs - state_.lastRunSf6AGUs);
        state_.lastRunSf6AGUs = state_.gyroTimeUs;
    }
    outputDecimatedGyro(out);
    state_.decimationCounter = 0;
}

} // namespace vnx
