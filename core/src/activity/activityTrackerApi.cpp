/*
 * C entry points of the activity tracker. Each call checks its pointer arguments, resolves the
 * handle through trackerOf and forwards to the tracker's method, passing the pointed-to records by
 * reference. The tracker pool owns every tracker: initialize has it create one and runs the
 * tracker's init on it, and finalize has it destroy one. The channel defaults turn the fitted
 * float settings into the fixed-point channel records.
 */
#include "activity/activityTrackerApi.h"

#include "activity/ActivityTracker.h"
#include "activity/activityTrackerPool.h"
#include "activity/fittedChannels.h"
#include "common/statusCode.h"
#include "numerics/fixedPoint.h"

using vnx::activity::ActivityTracker;
using vnx::activity::trackerOf;
using vnx::activity::trackerPool;

namespace {

// Each setting becomes a 32-bit fixed-point word: the time constant with 30 fractional bits, the
// rest with 31. For example, 0.5 with 31 fractional bits is 0.5 × 2^31 = 1073741824.
vnx_ActivityTracker_Channel_Config_s channelRecord(const vnx::activity::ChannelSettings& s)
{
    const auto q = [](float value, int fractionalBits) {
        return vnx::fptToFixed32(value, fractionalBits, true, true);
    };
    return {q(s.timeConstantS, 30), q(s.threshold, 31), q(s.toleranceS, 31), q(s.minSpacingS, 31)};
}

} // namespace

extern "C" {

int vnx_ActivityTracker_getVersion(void)
{
    return ActivityTracker::kVersion;
}

int vnx_ActivityTracker_getChannelDefaults(vnx_ActivityTracker_Channel_Config_s* stepChannel,
                                           vnx_ActivityTracker_Channel_Config_s* vibrationChannel)
{
    // Both pointers are checked before either record is written, so one null pointer leaves the
    // other record untouched.
    if (stepChannel == nullptr || vibrationChannel == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *stepChannel = channelRecord(vnx::activity::kFittedStepChannel);
    *vibrationChannel = channelRecord(vnx::activity::kFittedVibrationChannel);
    return VNX_STATUS_SUCCESS;
}

int vnx_ActivityTracker_getSupportedClassificationFlags(uint32_t* flags)
{
    // The tracker reports exactly the classifier's mask of activity codes.
    return vnx_ActivityClassifier_getSupportedClassificationFlags(flags);
}

int vnx_ActivityTracker_initialize(vnx_ActivityTracker_Handle* handle,
                                   const vnx_ActivityTracker_atConfigMemory_s* config, const uint8_t* scd,
                                   size_t scdLength)
{
    if (handle == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    int initStatus = VNX_STATUS_SUCCESS;
    // The lambda runs init on the newly created tracker and keeps init's own result in initStatus.
    // This lets a refused configuration be told apart from a failure of the pool itself.
    const int status = trackerPool().create(handle, [&](ActivityTracker& created) {
        initStatus = created.init(config, scd, scdLength);
        return initStatus;
    });
    // A refused block or SCD leaves a null handle; running out of memory
    // leaves the caller's handle as it was.
    if (initStatus < 0)
        *handle = nullptr;
    // The caller gets the pool's status, not initStatus.
    return status;
}

int vnx_ActivityTracker_finalize(vnx_ActivityTracker_Handle handle)
{
    // A null handle counts as finalized (1). The result is 0 only when the pool's destroy reports
    // false.
    if (handle == nullptr)
        return 1;
    return trackerPool().destroy(handle) ? 1 : 0;
}

int vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(
    vnx_ActivityTracker_Handle handle, vnx_ActivityTracker_OutputCategoriesPeriods_s* categories,
    int32_t outputPeriod, vnx_Mobile_VirtualSensorPeriods_s* periods, int32_t* pressurePeriodUs)
{
    // A handle that trackerOf does not resolve is treated like a null pointer: INVALID_PARAMETER,
    // and nothing is written.
    ActivityTracker* t = trackerOf(handle);
    if (t == nullptr || categories == nullptr || periods == nullptr || pressurePeriodUs == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return t->enableOutputPeriodsAndDeriveInputPeriods(*categories, outputPeriod, *periods,
                                                       *pressurePeriodUs);
}

int vnx_ActivityTracker_setInputPeriods(vnx_ActivityTracker_Handle handle,
                                        const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                        int32_t pressurePeriodUs)
{
    ActivityTracker* t = trackerOf(handle);
    if (t == nullptr || periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return t->setInputPeriods(*periods, pressurePeriodUs);
}

int vnx_ActivityTracker_getEffectiveOutputPeriods(vnx_ActivityTracker_Handle handle,
                                                  const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                                  int32_t /*unused*/,
                                                  vnx_ActivityTracker_OutputCategoriesPeriods_s* effective,
                                                  int32_t* classificationPeriodUs,
                                                  int32_t* accelerometerPeriodUs)
{
    // The query runs through a const pointer, so it reaches only const methods of the tracker. The
    // third argument is ignored.
    const ActivityTracker* t = trackerOf(handle);
    if (t == nullptr || periods == nullptr || effective == nullptr || classificationPeriodUs == nullptr ||
        accelerometerPeriodUs == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return t->getEffectiveOutputPeriods(*periods, *effective, *classificationPeriodUs,
                                        *accelerometerPeriodUs);
}

int vnx_ActivityTracker_process(vnx_ActivityTracker_Handle handle, const vnx_Mobile_Output_s* in,
                                vnx_ActivityTracker_Output_s* out, uint8_t* flag)
{
    ActivityTracker* t = trackerOf(handle);
    if (t == nullptr || in == nullptr || out == nullptr || flag == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    // The tracker's status is returned unchanged; the output record and flag are filled by the
    // tracker.
    return t->process(*in, *out, *flag);
}

int vnx_ActivityTracker_reportPressure(vnx_ActivityTracker_Handle handle, int32_t pressureQ20,
                                       uint32_t timestampUs)
{
    ActivityTracker* t = trackerOf(handle);
    // Only the handle is checked. The Q20 pressure and its time stamp go to the tracker as given.
    if (t == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return t->reportPressure(pressureQ20, timestampUs);
}

} // extern "C"
