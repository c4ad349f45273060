// The staged scheduler of the mobile fusion engine: one short step per
// process call, or every step left to do in one drain call. Pending fusion
// and gyroscope outputs go first; then the processing stages run one per step
// from the stored stage, and the accelerometer and magnetometer outputs close
// the pass.

#include "common/statusCode.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "sensorFusionMobile/mobileParams.h"

namespace vnx {

namespace {

using mobile::kParams;

enum Stage_e : std::uint8_t
{
    kPreAccelerometer = 0,
    kAccelerometer = 1,
    kPreMagnetometer = 2,
    kMagnetometer = 3,
    kDecimatedGyroscope = 4,
    kRotationVector = 5,
    kGameRotationVector = 6,
    kDecimatedOutputs = 7,
    kOutputsWritten = 8,
};

} // namespace

void SensorFusionMobile::startStep(vnx_Mobile_Output_s& out)
{
    out.validBits = 0;
    out.stabilityFlags = 0;
    out.accuracyLow = 0xFFFFFFFFu;
    out.accuracyHigh = 0xFFFFFFFFu;
}

bool SensorFusionMobile::stageDue() const
{
    return (state_.newData & kNewGyroscope) != 0 && state_.decimationCounter >= state_.decimation;
}

int SensorFusionMobile::step(vnx_Mobile_Output_s& out)
{
    startStep(out);

    const bool sfStale = enabled(VNX_MOBILE_BIT_ROTATION_VECTOR) &&
                         state_.gyroTimeUs - state_.lastRunSfUs > kParams.scheduler.staleFusionUs;
    const bool sf6AGStale = enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR) &&
                            state_.gyroTimeUs - state_.lastRunSf6AGUs > kParams.scheduler.staleFusionUs;
    if (!sfStale && !sf6AGStale) {
        if (state_.pendingFusionTicks > 0) {
            if (state_.pendingFusionTicks > kParams.scheduler.maxPendingFusionTicks)
                state_.pendingFusionTicks = 1;
            out.timeUs = state_.gyroTimeUs;
            outputFusion(out);
            --state_.pendingFusionTicks;
            state_.newData &= static_cast<std::uint8_t>(~kFusionTickPending);
            return VNX_STATUS_SUCCESS;
        }
        if (state_.pendingGyroOutputs > 0) {
            out.timeUs = state_.gyroTimeUs;
            outputGyro(out);
            state_.pendingGyroOutputs = 0;
            return VNX_STATUS_SUCCESS;
        }
    }

    out.timeUs = state_.lastReportUs;
    if (state_.stage == kOutputsWritten) {
        state_.stage = kPreAccelerometer;
        return runBackground();
    }
    if (runStage(out, stageDue()))
        return VNX_STATUS_SUCCESS;
    return finishStep(out);
}

bool SensorFusionMobile::runStage(vnx_Mobile_Output_s& out, bool due)
{
    // Each stage that runs stores the next one and returns true; a stage
    // whose condition fails falls through to the next.
    switch (state_.stage) {
    case kPreAccelerometer:
        if (due) {
            processDecimatedGyroPreAcc();
            state_.stage = kAccelerometer;
            return true;
        }
        [[fallthrough]];
    case kAccelerometer:
        if ((state_.newData & kNewAccelerometer) != 0) {
            processAccel();
            state_.stage = kPreMagnetometer;
            return true;
        }
        [[fallthrough]];
    case kPreMagnetometer:
        if (due) {
            processDecimatedGyroPreMag();
            state_.stage = kMagnetometer;
            return true;
        }
        [[fallthrough]];
    case kMagnetometer:
        if ((state_.newData & kNewMagnetometer) != 0) {
            processMag();
            state_.stage = kDecimatedGyroscope;
            return true;
        }
        [[fallthrough]];
    case kDecimatedGyroscope:
        if (due) {
            processDecimatedGyro();
            state_.stage = kRotationVector;
            return true;
        }
        [[fallthrough]];
    case kRotationVector:
        if (!due)
            break;
        if (enabled(VNX_MOBILE_BIT_ROTATION_VECTOR)) {
            runRotationVector(state_.gyroTimeUs - state_.lastRunSfUs);
            state_.lastRunSfUs = state_.gyroTimeUs;
            state_.stage = kGameRotationVector;
            return true;
        }
        [[fallthrough]];
    case kGameRotationVector:
        if (!due)
            break;
        if (enabled(VNX_MOBILE_BIT_GAME_ROTATION_VECTOR)) {
            runGameRotationVector(state_.gyroTimeUs - state_.lastRunSf6AGUs);
            state_.lastRunSf6AGUs = state_.gyroTimeUs;
            state_.stage = kDecimatedOutputs;
            return true;
        }
        [[fallthrough]];
    case kDecimatedOutputs:
        if (!due)
            break;
        outputDecimatedGyro(out);
        state_.decimationCounter = 0;
        break;
    default:
        break;
    }
    return false;
}

int SensorFusionMobile::process(vnx_Mobile_Output_s* out, std::uint8_t* flag)
{
    if (flag != nullptr)
        *flag = 0;
    if (out == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return step(*out);
}

int SensorFusionMobile::drain(vnx_Mobile_Output_s& out, std::uint32_t& validBits, bool& stationary)
{
    int result;
    do {
        result = state_.pendingFusionTicks == 0 && state_.pendingGyroOutputs == 0 &&
                         state_.stage != kOutputsWritten
                     ? finishPass(out)
                     : step(out);
        validBits |= out.validBits;
        stationary = stationary || (out.stabilityFlags & VNX_MOBILE_STABILITY_STATIONARY) != 0;
    } while (result == VNX_STATUS_SUCCESS);
    return result;
}

int SensorFusionMobile::finishPass(vnx_Mobile_Output_s& out)
{
    // With no fusion or gyroscope output waiting, the steps up to the end of
    // the pass run the remaining stages one per step: the stages touch
    // neither the output record nor what decides which of them are due, so
    // each of those steps adds nothing to the drained result but a fresh
    // header. Here they run in one go, with the header written once.
    startStep(out);
    out.timeUs = state_.lastReportUs;
    const bool due = stageDue();
    if (state_.stage == kPreAccelerometer) {
        runAllStages(out, due);
    } else {
        while (runStage(out, due)) {
        }
    }
    return finishStep(out);
}

int SensorFusionMobile::finishStep(vnx_Mobile_Output_s& out)
{
    if ((state_.newData & kNewAccelerometer) != 0)
        outputAccel(out);
    if ((state_.newData & kNewMagnetometer) != 0)
        outputMag(out);
    state_.newData = 0;
    if (out.validBits != 0) {
        state_.stage = kOutputsWritten;
        return VNX_STATUS_SUCCESS;
    }
    state_.stage = kPreAccelerometer;
    return runBackground();
}

int SensorFusionMobile::runBackground()
{
    const bool worked =
        magCal_.backgroundProcess(kParams.scheduler.backgroundStages, dynamicCalibration(kUseMagnetometer));
    return worked ? VNX_STATUS_SUCCESS : VNX_STATUS_WARNING_WAITING_FOR_FUSION;
}

} // namespace vnx
