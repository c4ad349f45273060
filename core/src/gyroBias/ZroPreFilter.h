#pragma once

#include <bit>
#include <cstdint>

#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// The single-precision value of a bit pattern, as a constant.
constexpr Fp32 floatFromBits(std::uint32_t bits)
{
    return Fp32::raw(std::bit_cast<float>(bits));
}

/// Second-order recursive low-pass filter of the angular velocity, one
/// section per axis, that takes the sensor noise out of the rate before the
/// offset estimators see it. Its poles lie at radius 0.558 and angle +-0.769
/// rad (0.122 of the sample rate); its gain is 3 dB down at 0.144 of the
/// sample rate (18 Hz at 125 Hz), and its zeros, on the unit circle, null
/// 0.342 of it (43 Hz). Its DC gain is 0.99885, not exactly 1. A plain
/// value: six states and no resources.
class ZroPreFilter
{
  public:
    ZroPreFilter() = default;

    /// States 0.
    void init();
    /// One sample of each axis. Inline: once per gyroscope sample.
    void process(const qdVectorFixed::Vector3& in, qdVectorFixed::Vector3& out)
    {
        for (int i = 0; i < 3; ++i) {
            Fp32 v = in[i];
            iirBiquad(v, state_.w1[i], state_.w2[i]);
            out[i] = v;
        }
    }
    /// Both states of each axis at the sample's value; out = the sample.
    void initWithSample(const qdVectorFixed::Vector3& sample, qdVectorFixed::Vector3& out);
    /// One step of one axis, in place.
    static void iirBiquad(Fp32& value, Fp32& w1, Fp32& w2)
    {
        const Fp32 w = kInputGain * value + kFeedback1 * w1 - kFeedback2 * w2;
        value = kOuter * w + kMiddle * w1 + kOuter * w2;
        w2 = w1;
        w1 = w;
    }

  private:
    // Coefficients as exact single-precision bit patterns.
    static constexpr Fp32 kInputGain = floatFromBits(0x3EF5545B); // 0.4791592
    static constexpr Fp32 kFeedback1 = floatFromBits(0x3F4D2F0E); // 0.80149925
    static constexpr Fp32 kFeedback2 = floatFromBits(0x3E9F4ED0); // 0.31114817
    static constexpr Fp32 kOuter = floatFromBits(0x3EAFFDEF);     // 0.34373423
    static constexpr Fp32 kMiddle = floatFromBits(0x3EBFF80E);    // 0.37493938

    /// The two delayed values of each axis's section.
    struct State
    {
        Fp32 w1[3] = {};
        Fp32 w2[3] = {};
    };

    State state_;
};

} // namespace vnx
