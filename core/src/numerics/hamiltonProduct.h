#pragma once

// The Hamilton product of two single-precision quaternions (w, x, y, z) with
// the four components computed side by side in one vector register. Each
// component is the same sum as written out by hand, term by term in the
// same order: a subtraction is the addition of the negated product, which
// IEEE arithmetic defines it to be, so every result is the one of the
// scalar formula to the bit (the sign of a zero included).

#if defined(__SSE__)
#include <xmmintrin.h>

namespace vnx::qdVectorFixed {

/// a (x) b, each four floats (w, x, y, z) in lanes 0 to 3.
inline __m128 hamiltonProduct(__m128 a, __m128 b)
{
    // Per component, the terms of a_j in the order j = 0..3:
    //   w = a0 b0 - a1 b1 - a2 b2 - a3 b3
    //   x = a0 b1 + a1 b0 + a2 b3 - a3 b2
    //   y = a0 b2 - a1 b3 + a2 b0 + a3 b1
    //   z = a0 b3 + a1 b2 - a2 b1 + a3 b0
    const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)); // b1 b0 b3 b2
    const __m128 b2 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 0, 3, 2)); // b2 b3 b0 b1
    const __m128 b3 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 1, 2, 3)); // b3 b2 b1 b0
    // Sign bits of the subtracted terms (lanes w, x, y, z).
    const __m128 minus1 = _mm_set_ps(0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 minus2 = _mm_set_ps(-0.0f, 0.0f, 0.0f, -0.0f);
    const __m128 minus3 = _mm_set_ps(0.0f, 0.0f, -0.0f, -0.0f);
    const __m128 t0 = _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 0, 0, 0)), b);
    const __m128 t1 = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1)), b1), minus1);
    const __m128 t2 = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 2, 2)), b2), minus2);
    const __m128 t3 = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 3)), b3), minus3);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(t0, t1), t2), t3);
}

/// The conjugate (w, -x, -y, -z).
inline __m128 conjugate(__m128 q)
{
    return _mm_xor_ps(q, _mm_set_ps(-0.0f, -0.0f, -0.0f, 0.0f));
}

/// out = a (x) b, each an array of four floats (w, x, y, z).
inline void hamiltonProduct(const float* a, const float* b, float* out)
{
    _mm_storeu_ps(out, hamiltonProduct(_mm_loadu_ps(a), _mm_loadu_ps(b)));
}

} // namespace vnx::qdVectorFixed
#endif
