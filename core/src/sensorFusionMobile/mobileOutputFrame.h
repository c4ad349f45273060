#pragma once

// The frame of every output of the mobile fusion engine. The engine runs in
// the sensor frame after the configured reorientation; a vector goes out
// through the inverse of the effective output reorientation R, then with its
// x and y axes swapped and z negated. Quaternions go out as q (x) R in the
// same axis order, with w >= 0. Pure functions.

#include "numerics/qdVectorFixed.h"

namespace vnx::mobile {

/// v carried by the inverse of R (w, x, y, z): 2 (r.v) r + 2 w (w v - r x v) - v.
qdVectorFixed::Vector3 unrotateGeneral(const qdVectorFixed::Quaternion& r, const qdVectorFixed::Vector3& v);

/// An identity reorientation costs nothing per output.
inline bool isIdentity(const qdVectorFixed::Quaternion& r)
{
    return r.w() == Fp32(1.0f);
}

/// v carried by the inverse of R; R with w exactly 1 leaves v as it is.
/// Inline, as the engine writes several vectors per sample, nearly always
/// through the identity.
inline qdVectorFixed::Vector3 unrotate(const qdVectorFixed::Quaternion& r, const qdVectorFixed::Vector3& v)
{
    return isIdentity(r) ? v : unrotateGeneral(r, v);
}

/// Writes v in the output frame into out[0..2].
inline void writeVector(const qdVectorFixed::Quaternion& r, const qdVectorFixed::Vector3& v, float* out)
{
    const qdVectorFixed::Vector3 u = unrotate(r, v);
    out[0] = u[1].value();
    out[1] = u[0].value();
    out[2] = -u[2].value();
}

/// Writes q (w, x, y, z) in the output frame as x, y, z, w into out[0..3].
/// Inline, as writeVector.
inline void writeQuaternion(const qdVectorFixed::Quaternion& r, const qdVectorFixed::Quaternion& q,
                            float* out)
{
    qdVectorFixed::Quaternion p = q.w() < Fp32(0.0f) ? -q : q;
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
