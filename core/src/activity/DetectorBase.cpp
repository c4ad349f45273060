/*
 * Implements the period negotiation and the sample gate that every detector shares. The enable
 * call writes the member's wanted period into the accelerometer slot of the periods record.
 * setInputPeriods then accepts or refuses the period the engine grants, and passes an accepted one
 * to the member through onInputPeriod. takesSample sits in front of each member's decision on a
 * sample. No negotiation state lives outside the instance.
 */
#include "activity/DetectorBase.h"

#include "activity/plausibleSample.h"
#include "common/NodeManager.h"
#include "common/statusCode.h"

namespace vnx::activity {

DetectorBase::~DetectorBase()
{
    // The instance's node (or the placeholder its logger waits under) goes
    // with everything below it, so no node outlives its object.
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int DetectorBase::enableOutputPeriodsAndDeriveInputPeriods(std::int32_t outputPeriod,
                                                           vnx_Mobile_VirtualSensorPeriods_s& periods)
{
    // Zero or a negative output period disables the detector and leaves the periods record
    // untouched. It still answers success.
    if (outputPeriod < 1) {
        enabled_ = false;
        onDisabled();
        return VNX_STATUS_SUCCESS;
    }
    // This is read before the flag is set, so onEnabled can tell a repeated enable from a fresh
    // start.
    const bool wasEnabled = enabled_;
    enabled_ = true;
    std::int32_t& requested = periods.periodUs[VNX_MOBILE_ACCELEROMETER];
    // For example, with maxPeriodUs 20000, a request of 0 or 50000 becomes 20000, while 10000
    // stays 10000.
    requested = askedPeriod(requested);
    onEnabled(wasEnabled);
    return VNX_STATUS_SUCCESS;
}

std::int32_t DetectorBase::askedPeriod(std::int32_t requestedUs) const
{
    // A negative request is returned unchanged unless the member's negativeRequestTakesMaximum
    // flag is set.
    const bool takeMaximum = requestedUs == 0 || requestedUs > member_.maxPeriodUs ||
                             (requestedUs < 0 && member_.negativeRequestTakesMaximum);
    return takeMaximum ? member_.maxPeriodUs : requestedUs;
}

bool DetectorBase::takesSample(const vnx_Mobile_Output_s& in)
{
    if ((in.validBits & VNX_MOBILE_BIT_ACCELEROMETER) == 0)
        return false;
    if (isPlausibleAcceleration(in.accelerometer))
        return true;
    // Only records whose accelerometer bit is set but whose sample fails the plausibility check
    // are counted. Records without a sample are not counted.
    ++droppedSamples_;
    return false;
}

int DetectorBase::rejectPeriod()
{
    enabled_ = false;
    onPeriodRejected();
    // periodUs_ keeps the period accepted before, so inputPeriodUs still reports it after a
    // refusal.
    return VNX_STATUS_ARRAY_SIZE_MISMATCH;
}

int DetectorBase::setInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& periods)
{
    // While disabled, the granted periods are ignored and no hook runs.
    if (!enabled_)
        return VNX_STATUS_SUCCESS;
    const std::int32_t periodUs = periods.periodUs[VNX_MOBILE_ACCELEROMETER];
    // A negative period is refused like 0: every sample count derived from
    // it would be negative.
    if (!acceptsPeriod(periodUs))
        return rejectPeriod();
    // This is captured before the store, so the hook sees 0 on the first accepted period.
    const std::int32_t previous = periodUs_;
    periodUs_ = periodUs;
    onInputPeriod(periodUs, previous);
    return VNX_STATUS_SUCCESS;
}

int DetectorBase::getEffectiveOutputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& periods,
                                            std::int32_t& outputPeriod) const
{
    // The output period mirrors the granted input period because a detector reports once per input
    // sample.
    outputPeriod = enabled_ ? periods.periodUs[VNX_MOBILE_ACCELEROMETER] : 0;
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx::activity
