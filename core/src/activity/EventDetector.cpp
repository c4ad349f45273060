/*
 * Runs the common front of process: it clears the flag, copies the time stamp, sets the event word
 * and gates on enable state and sample plausibility.
 */
#include "activity/EventDetector.h"

#include "common/statusCode.h"

namespace vnx::activity {

bool EventDetector::beginProcess(const vnx_Mobile_Output_s& in, vnx_Detector_Output_s& out,
                                 std::uint8_t& flag)
{
    flag = 0;
    out.timeUs = in.timeUs;
    // This is set before the gate, so skipped records also carry the start word.
    out.event = eventWordAtStart(out.event);
    return isEnabled() && takesSample(in);
}

int EventDetector::process(const vnx_Mobile_Output_s& in, vnx_Detector_Output_s& out, std::uint8_t& flag)
{
    if (!beginProcess(in, out, flag))
        return VNX_STATUS_ASYNC_PENDING;
    return processSample(in, out);
}

} // namespace vnx::activity
