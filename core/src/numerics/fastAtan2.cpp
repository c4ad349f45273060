#include "numerics/fastAtan2.h"

#include <cmath>

#include "numerics/numericConstants.h"

namespace vnx {

float atan2fMerrowind(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    if (ax <= kSmallValueF)
        return y >= 0.0f ? kPiOver2F : -kPiOver2F;
    if (ay <= kSmallValueF)
        return x >= 0.0f ? 0.0f : kPiF;

    // The rational approximation of the arc tangent of the smaller over the
    // larger magnitude, placed in its octant by direct tests (a NaN input
    // fails both magnitude comparisons and is placed as an even octant).
    const float r = y / x;
    const float r2 = r * r;
    float a;
    if (ay < ax) {
        a = (r + 0.372003f * (r2 * r)) / (1.0f + 0.703384f * r2 + 0.043562f * (r2 * r2));
    } else {
        a = (0.372003f * r + r2 * r) / (r2 * r2 + 0.703384f * r2 + 0.043562f);
        // For |y/x| above ~7e12 both r^3 and r^4 overflow and the quotient is
        // NaN; atan(1/r) is then 0 to float precision.
        if (a != a && r == r)
            a = 0.0f;
    }
    if (ay >= ax) // octants 1, 3, 5 and 7
        return y > 0.0f ? kPiOver2F - a : -(a + kPiOver2F);
    if (x > 0.0f) // octants 2 and 6
        return a;
    return y > 0.0f ? a + kPiF : a - kPiF; // octants 4 and 0
}

Fp32 atan2FiMerrowindNorm(Fp32 y, Fp32 x)
{
    return Fp32::raw(std::atan2(y.value(), x.value()));
}

} // namespace vnx
