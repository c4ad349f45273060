// Sample reports of the mobile fusion engine: each stores one raw sample,
// converts it and tells the zero-rate estimator; a gyroscope sample also
// integrates the corrected rate and, on the first sample after a reset, runs
// every processing stage at once.

#include <bit>
#include <cmath>

#include "common/statusCode.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "sensorFusionMobile/mobileParams.h"

namespace vnx {

namespace {

using mobile::kParams;
using qdVectorFixed::Vector3;

std::uint8_t incrementSaturated(std::uint8_t count)
{
    return count == 0xFF ? count : static_cast<std::uint8_t>(count + 1);
}

} // namespace

float SensorFusionMobile::scaledGyroPeriodUs(std::uint32_t periodUs, float periodScale)
{
    // Both inputs stay put for the whole stream: the rounding runs only when
    // one of them changes.
    const std::uint32_t scaleBits = std::bit_cast<std::uint32_t>(periodScale);
    if (periodUs != state_.scaledPeriodFor.periodUs || scaleBits != state_.scaledPeriodFor.scaleBits) {
        state_.scaledPeriodFor = {periodUs, scaleBits};
        state_.scaledGyroPeriodUs = std::round(static_cast<float>(periodUs) * periodScale);
    }
    return state_.scaledGyroPeriodUs;
}

void SensorFusionMobile::stampReport(std::uint32_t timeUs, std::int32_t periodUs, std::uint32_t& sensorTimeUs,
                                     std::uint32_t& sensorDelta)
{
    state_.lastReportUs = timeUs;
    std::uint64_t delta = timeUs - sensorTimeUs;
    sensorTimeUs = timeUs;
    if (!coefficients_.rawTimestamps) {
        // Jittery time stamps are rounded to whole periods.
        const std::uint64_t p = static_cast<std::uint32_t>(periodUs);
        const std::uint64_t h = delta + p / 2u;
        delta = h - h % p;
    }
    // A step back rounds up to 2^32: it stays the longest interval, clear of
    // the two marks.
    const std::uint32_t interval = delta < kDeltaFirst ? static_cast<std::uint32_t>(delta) : kDeltaFirst - 1u;
    sensorDelta = sensorDelta == kDeltaInvalid ? kDeltaFirst : interval;
}

int SensorFusionMobile::reportAcc(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z)
{
    if (state_.periods.accelerometerUs < 1)
        return VNX_STATUS_NOT_ACTIVE;
    stampReport(timeUs, state_.periods.accelerometerUs, state_.accTimeUs, state_.accDelta);
    state_.rawAccOr =
        static_cast<std::uint16_t>(state_.rawAccOr | static_cast<std::uint16_t>(x) |
                                   static_cast<std::uint16_t>(y) | static_cast<std::uint16_t>(z));

    const FixedPointCal::Output& cal = cal_.output();
    interpret_.accInterpret(cal, RawTriple{x, y, z}, state_.sample.accCalibrated, state_.sample.flags);
    // The estimator gets the clamped vector of the previous report.
    zroFromStable_.reportAcc(timeUs, stillnessNeedsMagnetometer(), state_.sample.acc,
                             static_cast<std::int16_t>(state_.rawAccOr));
    if (dynamicCalibration(kUsePlanarCalibration)) {
        accPlanarCal_.applyCal(state_.sample.accCalibrated, &state_.sample.accCalibrated);
    } else {
        accCal_.applyCal(state_.sample.accCalibrated, &state_.sample.accCalibrated);
    }
    const Fp32 limit(kParams.outputs.accClampMps2);
    for (int i = 0; i < 3; ++i)
        state_.sample.acc[i] = min(max(state_.sample.accCalibrated[i], -limit), limit);
    state_.newData |= kNewAccelerometer;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::reportMag(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z)
{
    if (state_.periods.magnetometerUs < 1)
        return VNX_STATUS_NOT_ACTIVE;
    stampReport(timeUs, state_.periods.magnetometerUs, state_.magTimeUs, state_.magDelta);

    interpret_.magInterpret(cal_.output(), RawTriple{x, y, z}, state_.sample.mag, state_.sample.flags);
    if (dynamicCalibration(kUseMagnetometer)) {
        Vector3 calibrated;
        magCal_.applyCalExternal(state_.sample.mag, &calibrated);
        zroFromStable_.reportMag(timeUs, calibrated, state_.mag.fieldStrength);
    }
    // A magnetometer sample is of use only beside a valid accelerometer.
    if (state_.periods.accelerometerUs < 1 || state_.accDelta != kDeltaInvalid) {
        state_.newData |= kNewMagnetometer;
    } else {
        state_.magDelta = kDeltaInvalid;
    }
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::reportGyro(std::uint32_t timeUs, std::int16_t x, std::int16_t y, std::int16_t z,
                                   std::int16_t temperature)
{
    if (state_.periods.gyroscopeUs < 1)
        return VNX_STATUS_NOT_ACTIVE;
    state_.lastReportUs = timeUs;
    std::uint32_t delta = timeUs - state_.gyroTimeUs;
    state_.gyroTimeUs = timeUs;
    state_.pendingGyroOutputs = incrementSaturated(state_.pendingGyroOutputs);

    const FixedPointCal::Output& cal = cal_.output();
    // A stamp before the previous one: the clock was set back, or the
    // client passes a pause too long for its 32-bit stamps.
    const bool steppedBack = delta >= kStepBackUs;
    if (!coefficients_.rawTimestamps && !steppedBack) {
        // Whole periods, each period scaled as the calibration says.
        const std::uint32_t p = static_cast<std::uint32_t>(state_.periods.gyroscopeUs);
        const std::uint32_t n = (delta + p / 2u) / p;
        delta = static_cast<std::uint32_t>(scaledGyroPeriodUs(p, cal.periodScale)) * n;
    }
    if (state_.gyroDelta == kDeltaInvalid) {
        state_.gyroDelta = kDeltaFirst;
    } else {
        state_.gyroDelta = delta;
        if (delta >= kParams.delay.gapUs) {
            // A pause in the gyroscope stream: sensors that paused too are
            // no longer valid, and decimation starts over.
            if (timeUs - state_.accTimeUs >= kParams.delay.gapUs)
                state_.accDelta = kDeltaInvalid;
            if (timeUs - state_.magTimeUs >= kParams.delay.gapUs)
                state_.magDelta = kDeltaInvalid;
            state_.decimationCounter = 0;
        }
        // A pause of unknown length: this sample restarts everything at
        // once, as the first after a reset does, and every stage that times
        // its own runs sees the pause too (a stage that runs once every few
        // samples would otherwise measure a short step forward).
        if (steppedBack) {
            state_.gyroDelta = kDeltaFirst;
            forgetStageRuns(timeUs);
        }
    }

    interpret_.rsInterpret(cal, RawTriple{x, y, z}, state_.sample.acc, state_.sample.rs, state_.sample.flags);
    // The estimator gets the temperature of the previous report.
    zroFromStable_.reportRs(timeUs, stillnessNeedsMagnetometer(), state_.sample.rs,
                            state_.sample.temperature);
    interpret_.tempInterpret(cal, temperature, state_.sample.temperature);

    const bool magOk = state_.periods.magnetometerUs < 1 || state_.magDelta != kDeltaInvalid;
    if (state_.accDelta == kDeltaInvalid || !magOk) {
        // Without its companions the sample restarts nothing; the next valid
        // one starts as the first after a reset.
        state_.gyroDelta = kDeltaInvalid;
        return VNX_STATUS_SUCCESS;
    }
    if (state_.gyroDelta != kDeltaFirst) {
        integrate();
        state_.decimationCounter = incrementSaturated(state_.decimationCounter);
    } else {
        restartAfterReset();
    }
    state_.newData |= kNewGyroscope;
    return VNX_STATUS_SUCCESS;
}

int SensorFusionMobile::reportFusionTick(std::uint32_t /*timeUs*/)
{
    if (state_.periods.fusionUs < 1)
        return VNX_STATUS_NOT_ACTIVE;
    if (state_.gyroDelta == kDeltaInvalid)
        return VNX_STATUS_SUCCESS;
    state_.newData |= kFusionTickPending;
    state_.pendingFusionTicks = incrementSaturated(state_.pendingFusionTicks);
    return VNX_STATUS_SUCCESS;
}

void SensorFusionMobile::forgetStageRuns(std::uint32_t timeUs)
{
    // Half a turn of the clock away: the next interval each stage measures
    // is 2^31 us or more, a pause, whichever stamp comes next.
    const std::uint32_t longAgoUs = timeUs + kStepBackUs;
    state_.lastRunPreAccUs = longAgoUs;
    state_.lastRunPreMagUs = longAgoUs;
    state_.lastRunSfUs = longAgoUs;
    state_.lastRunSf6AGUs = longAgoUs;
    state_.lastRunStabilityUs = longAgoUs;
}

void SensorFusionMobile::integrate()
{
    // The stationary flag is the last pass's verdict, made before this
    // sample. A rate that has left the offset held at rest by more than the
    // sensor's noise is the first sample of a turn: it is integrated, never
    // taken as offset.
    const bool stillAtRest =
        state_.zro.onTableOverride != 0 &&
        (state_.sample.rs - state_.zro.zro).infNorm() <= coefficients_.restRateBandRadPerS;
    if (stillAtRest) {
        // At rest the whole rate is offset.
        state_.correctedRate = Vector3{};
        state_.zro.zro = state_.sample.rs;
    } else {
        state_.correctedRate = state_.sample.rs - state_.zro.zro;
    }
    gyroInteg_.process(state_.gyroDelta, state_.correctedRate);
    if (enabled(VNX_MOBILE_BIT_ROTATION_VECTOR))
        sf_.integrateGyro(state_.gyroDelta, state_.correctedRate);
    if (enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR))
        sf6AG_.integrateGyro(state_.gyroDelta, state_.correctedRate);
}

void SensorFusionMobile::restartAfterReset()
{
    // Everything at once, so the fusions restart from a consistent state.
    processDecimatedGyroPreAcc();
    processAccel();
    processDecimatedGyroPreMag();
    processMag();
    processDecimatedGyro();
    if (enabled(VNX_MOBILE_BIT_ROTATION_VECTOR))
        runRotationVector(kDeltaInvalid);
    if (enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR))
        runGameRotationVector(kDeltaInvalid);
    state_.lastRunSfUs = state_.gyroTimeUs;
    state_.lastRunSf6AGUs = state_.gyroTimeUs;
    integrate();
    state_.decimationCounter = state_.decimation;
}

} // namespace vnx
