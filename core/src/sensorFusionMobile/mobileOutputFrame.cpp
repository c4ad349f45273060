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

void writeQuaternion(const Quaternion& r, const Quaternion& q, float* out)
{
    Quaternion p = q.w() < Fp32(0.0f) ? -q : q;
    if (!isIdentity(r))
        p = p * r;
    float x = p.y().value();
    float y = p.x().value();
    float z = -p.z().value();
    float w = p.w().value();
    if (w < 0.0f) {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

} // namespace vnx::mobile
