#include "gyroBias/ZroPreFilter.h"

namespace vnx {

void ZroPreFilter::init()
{
    for (int i = 0; i < 3; ++i)
        w1_[i] = w2_[i] = Fp32(0.0f);
}

void ZroPreFilter::initWithSample(const qdVectorFixed::Vector3& sample, qdVectorFixed::Vector3& out)
{
    for (int i = 0; i < 3; ++i)
        w1_[i] = w2_[i] = sample[i];
    out = sample;
}

} // namespace vnx
