/*
 * Resets to identity orientation and arms priming on the next sample.
 */
#include "sensorFusion/GyroIntegrator.h"

namespace vnx {

void GyroIntegrator::init()
{
    restart_ = 1;
    q_ = qdVectorFixed::Quaternion::identity();
}

} // namespace vnx
