/*
 * Rotates v by the conjugate of r, the inverse for a unit r, in expanded vector form without
 * quaternion products.
 */
#include "sensorFusionMobile/mobileOutputFrame.h"

namespace vnx::mobile {

using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;

Vector3 unrotateGeneral(const Quaternion& r, const Vector3& v)
{
    const Vector3 axis = r.vec();
    const Fp32 w = r.w();
    const Fp32 two(2.0f);
    return two * dot(axis, v) * axis + two * w * (w * v - qdVectorFixed::cross(axis, v)) - v;
}

} // namespace vnx::mobile
