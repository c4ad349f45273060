#include "activity/StepDetectorWatch.h"

#include <cmath>

namespace vnx::activity {

StepDetectorWatch::StepDetectorWatch()
    : StepDetectorInterface(DetectorId::StepWatch, kVelocityChannel, "StepVel")
{
}

void StepDetectorWatch::restartFilters(const float* /*a*/)
{
    // The norm's rate starts from the sample in the shared restart.
}

float StepDetectorWatch::secondChannelSample(const float* a)
{
    return normRate(accelerationNorm(a));
}

} // namespace vnx::activity
