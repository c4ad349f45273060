#pragma once

// Small vector and frame helpers shared by the fusion building blocks. Pure
// functions over the numeric value types; nothing here keeps state or logs.

#include "numerics/numericConstants.h"
#include "numerics/qdVectorFixed.h"

namespace vnx::sensorFusion {

using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;

#if defined(__SSE__)
namespace detail {

/// (0, v) in lanes w, x, y, z.
inline __m128 pureQuaternion(const Vector3& v)
{
    return _mm_set_ps(v[2].value(), v[1].value(), v[0].value(), 0.0f);
}

/// Lanes x, y, z of a quaternion.
inline Vector3 vectorPart(__m128 q)
{
    alignas(16) float e[4];
    _mm_store_ps(e, q);
    return {Fp32::raw(e[1]), Fp32::raw(e[2]), Fp32::raw(e[3])};
}

inline __m128 load(const Quaternion& q)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(q.e));
}

} // namespace detail
#endif

/// Vector part of q (x) (0, v) (x) q*: v carried by the rotation q.
inline Vector3 rotateByQuaternion(const Quaternion& q, const Vector3& v)
{
#if defined(__SSE__)
    const __m128 vq = detail::load(q);
    return detail::vectorPart(qdVectorFixed::hamiltonProduct(
        qdVectorFixed::hamiltonProduct(vq, detail::pureQuaternion(v)), qdVectorFixed::conjugate(vq)));
#else
    const Quaternion p{Fp32(0.0f), v[0], v[1], v[2]};
    return (q * p * q.conj()).vec();
#endif
}

/// Vector part of q* (x) (0, v) (x) q: v carried by the inverse rotation,
/// e.g. a world axis expressed in the device frame that q describes.
inline Vector3 rotateByConjugate(const Quaternion& q, const Vector3& v)
{
#if defined(__SSE__)
    const __m128 vq = detail::load(q);
    return detail::vectorPart(qdVectorFixed::hamiltonProduct(
        qdVectorFixed::hamiltonProduct(qdVectorFixed::conjugate(vq), detail::pureQuaternion(v)), vq));
#else
    const Quaternion p{Fp32(0.0f), v[0], v[1], v[2]};
    return (q.conj() * p * q).vec();
#endif
}

/// Passes a computed value through the saturating conversion, so that NaN
/// and +-inf from a division or a square root become the +-2^31 "unknown"
/// marks instead of spreading through the state.
inline Fp32 saturated(Fp32 x)
{
    return Fp32(x.value());
}

/// v / |v|, each component saturated (a zero vector gives 2^31 marks, not
/// NaN). Callers test for a zero vector first where it has a meaning.
inline Vector3 normalizedSaturated(const Vector3& v)
{
    const Fp32 n = v.norm();
    return {saturated(v[0] / n), saturated(v[1] / n), saturated(v[2] / n)};
}

/// Every component's magnitude is at most the float epsilon.
inline bool isNegligible(const Vector3& v)
{
    return v.infNorm() <= Fp32(kSmallValueF);
}

} // namespace vnx::sensorFusion
