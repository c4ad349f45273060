/*
 * Decides whether the device has entered or left a pocket, from the accelerometer's pose and
 * motion together with light and proximity readings that arrive separately through reportLight and
 * reportProximity. filterPose keeps fast and slow low-passed unit directions, and trackMotion
 * holds a timer after the pose turns or the device jolts. processSample times how long the device
 * is dark and near, and emits kEntered or kLeft only on a change, otherwise returning
 * VNX_STATUS_ASYNC_PENDING. init, and later onInputPeriod, must run before the filters and timers
 * hold meaningful values.
 */
#include "activity/PocketDetector.h"
#include "activity/gravity.h"

#include <cmath>

#include "common/statusCode.h"
#include "numerics/fixedPoint.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

namespace {

// A time only counts as past its limit when it exceeds the limit by more than this.
constexpr float kEpsilon = 1.1920929e-7f;
/// Light or distance must last this long to take a pocketed device out.
constexpr float kUncoverTimeS = 0.2f;
// For example, lightQ8 2560 reads as 10.0.
constexpr float kLightScale = 1.0f / 256.0f;   // the light word has 8 fractional bits
constexpr float kDistanceScale = 1.0f / 16.0f; // the distance word has 4

float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void PocketDetector::getDefaults(Config& config)
{
    for (std::int16_t& word : config.reorientationQ14)
        word = 0;
    config.fastTimeConstantQ20 = fptToFixed32(0.125f, 20, true, true);
    config.slowTimeConstantQ20 = fptToFixed32(5.0f, 20, true, true);
    config.proximityThreshold = 3;
    config.lightThreshold = 10;
    config.flatLimitQ29 = fptToFixed32(0.9659258f, 29, true, true);      // cos 15 deg
    // init negates this value, giving +0.1736, the bound that fast_[1] must not exceed.
    config.uprightLimitQ29 = fptToFixed32(-0.17364818f, 29, true, true); // -sin 10 deg
    config.sidewaysLimitQ29 = fptToFixed32(0.17364818f, 29, true, true); // sin 10 deg
    // The jolt level is measured above gravity in trackMotion, in Q26.
    config.joltLevelQ26 = fptToFixed32(2.0f, 26, true, true);
    config.poseChangeLevelQ28 = fptToFixed32(0.5f, 28, true, true);
    config.motionHoldTimeQ20 = fptToFixed32(1.0f, 20, true, true);
    config.coveredTimeQ20 = fptToFixed32(1.0f, 20, true, true);
}

void PocketDetector::init(const Config& config)
{
    settings_.fastTimeConstantS = fptToFloat32(config.fastTimeConstantQ20, 20);
    settings_.slowTimeConstantS = fptToFloat32(config.slowTimeConstantQ20, 20);
    settings_.proximityThreshold = static_cast<float>(config.proximityThreshold);
    settings_.lightThreshold = static_cast<float>(config.lightThreshold);
    settings_.flatLimit = fptToFloat32(config.flatLimitQ29, 29);
    settings_.uprightLimit = -fptToFloat32(config.uprightLimitQ29, 29);
    settings_.sidewaysLimit = fptToFloat32(config.sidewaysLimitQ29, 29);
    settings_.joltLevelMs2 = fptToFloat32(config.joltLevelQ26, 26);
    settings_.poseChangeLevel = fptToFloat32(config.poseChangeLevelQ28, 28);
    settings_.motionHoldTimeS = fptToFloat32(config.motionHoldTimeQ20, 20);
    settings_.coveredTimeS = fptToFloat32(config.coveredTimeQ20, 20);
    reorientation_.set(config.reorientationQ14);
    // With dtS_ at 0 the timers do not advance until onInputPeriod runs.
    dtS_ = fastAlpha_ = slowAlpha_ = 0;
    for (int k = 0; k < 3; ++k)
        fast_[k] = slow_[k] = 0;
    // Light and proximity go back to unknown, so processSample pends until both are reported
    // again.
    performDisableAndCleanup();
}

void PocketDetector::performDisableAndCleanup()
{
    dark_ = near_ = kUnknown;
    in_ = false;
    reseed_ = true;
    motionTimerS_ = coveredS_ = uncoveredS_ = 0;
}

int PocketDetector::enableOutputPeriodsAndDeriveInputPeriods(std::int32_t outputPeriod,
                                                             vnx_Mobile_VirtualSensorPeriods_s& periods,
                                                             std::int32_t& lightPeriodUs,
                                                             std::int32_t& proximityPeriodUs)
{
    const int status = EventDetector::enableOutputPeriodsAndDeriveInputPeriods(outputPeriod, periods);
    // The light and proximity periods are replaced through askedPeriod only when an output is
    // enabled.
    if (outputPeriod >= 1) {
        lightPeriodUs = askedPeriod(lightPeriodUs);
        proximityPeriodUs = askedPeriod(proximityPeriodUs);
    }
    return status;
}

int PocketDetector::setInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& periods,
                                    std::int32_t lightPeriodUs, std::int32_t proximityPeriodUs)
{
    if (!isEnabled())
        return VNX_STATUS_SUCCESS;
    // If either period is refused, the base class never sees the accelerometer periods.
    if (!acceptsPeriod(lightPeriodUs) || !acceptsPeriod(proximityPeriodUs))
        return rejectPeriod();
    return EventDetector::setInputPeriods(periods);
}

void PocketDetector::onInputPeriod(std::int32_t periodUs, std::int32_t /*previousPeriodUs*/)
{
    dtS_ = periodSeconds(periodUs);
    fastAlpha_ = leakFactor(settings_.fastTimeConstantS, dtS_);
    slowAlpha_ = leakFactor(settings_.slowTimeConstantS, dtS_);
    reseed_ = true;
}

void PocketDetector::reportLight(std::int32_t lightQ8)
{
    // The device is dark when the light is below the threshold. For example, 2048 reads as 8.0,
    // under 10, so dark_ becomes 1.
    dark_ = settings_.lightThreshold > static_cast<float>(lightQ8) * kLightScale ? 1 : 0;
}

void PocketDetector::reportProximity(std::int16_t distanceQ4)
{
    // The device is near when the distance is below the threshold. For example, 32 reads as 2.0,
    // under 3.
    near_ = settings_.proximityThreshold > static_cast<float>(distanceQ4) * kDistanceScale ? 1 : 0;
}

void PocketDetector::filterPose(const float* a, float norm)
{
    // Free fall reads zero: the sample has no direction, and dividing by
    // its norm would leave NaN in both filters for good.
    if (!(norm > 0.0f) || !std::isfinite(norm))
        return;
    // Using unit directions makes the filters and dot3 compare pose only, not strength.
    float u[3] = {a[0] / norm, a[1] / norm, a[2] / norm};
    reorientation_.rotate(u, u);
    if (reseed_) {
        for (int k = 0; k < 3; ++k)
            fast_[k] = u[k];
    }
    for (int k = 0; k < 3; ++k)
        fast_[k] = fastAlpha_ * fast_[k] + (1.0f - fastAlpha_) * u[k];
    // slow_ is seeded from fast_ after fast_'s first update, and both flags are cleared in the
    // same call.
    if (reseed_) {
        for (int k = 0; k < 3; ++k)
            slow_[k] = fast_[k];
        reseed_ = false;
    }
    for (int k = 0; k < 3; ++k)
        slow_[k] = slowAlpha_ * slow_[k] + (1.0f - slowAlpha_) * u[k];
}

void PocketDetector::trackMotion(float norm)
{
    // Holding motion for coveredTimeS as well lets motion at the moment of covering still count
    // once the covered time has passed.
    const float recentS = settings_.motionHoldTimeS + settings_.coveredTimeS;
    // Both vectors are near unit length, so this is roughly the cosine of their angle. The default
    // 0.5 means a turn of about 60 degrees.
    if (dot3(fast_, slow_) < settings_.poseChangeLevel) {
        // The pose moved away from where it rested: follow it.
        for (int k = 0; k < 3; ++k)
            slow_[k] = fast_[k];
        motionTimerS_ = recentS;
    } else if (norm - kGravityMs2 > settings_.joltLevelMs2) {
        motionTimerS_ = recentS;
    } else if (motionTimerS_ > kEpsilon) {
        motionTimerS_ -= dtS_;
    }
}

int PocketDetector::processSample(const vnx_Mobile_Output_s& in, vnx_Detector_Output_s& out)
{
    const float* a = in.accelerometer;
    const float norm = std::sqrt(dot3(a, a));
    filterPose(a, norm);
    // The device is flat when the z part is within 15 degrees of vertical, face up or face down.
    const bool flat = std::fabs(fast_[2]) > settings_.flatLimit;
    trackMotion(norm);

    // The pose filters and motion timer have already updated before this return.
    if (dark_ == kUnknown || near_ == kUnknown)
        return VNX_STATUS_ASYNC_PENDING;
    bool justUncovered = false;
    if (dark_ == 1 && near_ == 1) {
        coveredS_ += dtS_;
        uncoveredS_ = 0;
    } else {
        coveredS_ = 0;
        uncoveredS_ += dtS_;
        // Being uncovered for more than 0.2 s takes a pocketed device out.
        justUncovered = uncoveredS_ - kUncoverTimeS > kEpsilon;
    }

    bool candidate = false;
    // Entering needs cover for longer than coveredTimeS, a pose that is not flat, y not pointing
    // up or x near zero, and recent motion.
    if (coveredS_ - settings_.coveredTimeS > kEpsilon && !flat) {
        const bool pocketPose =
            settings_.uprightLimit >= fast_[1] || settings_.sidewaysLimit > std::fabs(fast_[0]);
        candidate = pocketPose && motionTimerS_ > kEpsilon;
    }
    // Once the device is in, only a lasting uncover takes it out. Pose and motion are then
    // ignored.
    if (in_)
        candidate = !justUncovered;
    // An event is output only when the state changes.
    if (candidate == in_)
        return VNX_STATUS_ASYNC_PENDING;
    in_ = candidate;
    out.event = in_ ? kEntered : kLeft;
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx::activity
