/*
 * Exposes the pocket detector through C entry points. The lifecycle and process functions expand
 * from the detector family's macros. Every hand-written function first resolves the handle through
 * PocketFamily::instance and then forwards to the PocketDetector member that holds the state. A
 * handle that does not resolve, or a null out-pointer, answers INVALID_PARAMETER before anything
 * is read or written.
 */
#include "activity/pocketDetectorApi.h"

#include "activity/DetectorFamily.h"
#include "activity/PocketDetector.h"

using vnx::activity::PocketDetector;
using PocketFamily = vnx::activity::DetectorFamily<PocketDetector>;

extern "C" {

VNX_DETECTOR_EXPORT_LIFECYCLE(vnx_PocketDetector, PocketDetector)
VNX_DETECTOR_EXPORT_PROCESS(vnx_PocketDetector, PocketDetector)

int vnx_PocketDetector_getConfigDefaults(vnx_PocketDetectorConfig_s* config)
{
    return PocketFamily::getDefaults(config);
}

int vnx_PocketDetector_enableOutputPeriodsAndDeriveInputPeriods(vnx_PocketDetector_Handle handle,
                                                                int32_t outputPeriod,
                                                                vnx_Mobile_VirtualSensorPeriods_s* periods,
                                                                int32_t* lightPeriodUs,
                                                                int32_t* proximityPeriodUs)
{
    PocketDetector* detector = PocketFamily::instance(handle);
    // All three out-pointers are checked, since the member writes the derived accelerometer, light
    // and proximity periods back through each of them.
    if (detector == nullptr || periods == nullptr || lightPeriodUs == nullptr || proximityPeriodUs == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    // A requested period of 0, or one above 200000 us, comes back as 200000 us.
    return detector->enableOutputPeriodsAndDeriveInputPeriods(outputPeriod, *periods, *lightPeriodUs,
                                                              *proximityPeriodUs);
}

int vnx_PocketDetector_setInputPeriods(vnx_PocketDetector_Handle handle,
                                       const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                       int32_t lightPeriodUs, int32_t proximityPeriodUs)
{
    PocketDetector* detector = PocketFamily::instance(handle);
    // The light and proximity periods arrive by value, so only the periods pointer needs a null
    // check.
    if (detector == nullptr || periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return detector->setInputPeriods(*periods, lightPeriodUs, proximityPeriodUs);
}

int vnx_PocketDetector_getEffectiveOutputPeriods(vnx_PocketDetector_Handle handle,
                                                 const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                                 int32_t /*lightPeriodUs*/, int32_t /*proximityPeriodUs*/,
                                                 int32_t* outputPeriod)
{
    // The light and proximity periods are not passed on: the effective period is the
    // accelerometer's while enabled, else 0.
    return PocketFamily::getEffectiveOutputPeriods(handle, periods, outputPeriod);
}

int vnx_PocketDetector_reportLight(vnx_PocketDetector_Handle handle, int32_t light, uint32_t /*timestampUs*/)
{
    PocketDetector* detector = PocketFamily::instance(handle);
    if (detector == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    // The time stamp is dropped and the reading counts as the current one. For example, a word of
    // 2560 is 10, which is dark for a threshold of 11 or more.
    detector->reportLight(light);
    return VNX_STATUS_SUCCESS;
}

int vnx_PocketDetector_reportProximity(vnx_PocketDetector_Handle handle, int16_t distance,
                                       uint32_t /*timestampUs*/)
{
    PocketDetector* detector = PocketFamily::instance(handle);
    if (detector == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    // A distance word of 80 is 5, which is near for a threshold of 6 or more; the time stamp is
    // ignored.
    detector->reportProximity(distance);
    return VNX_STATUS_SUCCESS;
}

} // extern "C"
