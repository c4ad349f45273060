/*
 * Zeros the six filter states, or sets both states of every axis to the sample and passes the
 * sample through.
 */
#include "gyroBias/ZroPreFilter.h"

namespace vnx {

void ZroPreFilter::init()
{
    state_ = State{};
}

void ZroPreFilter::initWithSample(const qdVectorFixed::Vector3& sample, qdVectorFixed::Vector3& out)
{
    for (int i = 0; i < 3; ++i)
        state_.w1[i] = state_.w2[i] = sample[i];
    out = sample;
}

} // namespace vnx
