/*
 * Turns per-sample motion deltas into whole pointer counts. The gain multiplies three factors: the
 * screen height relative to 720 pixels, a baseline gain and a pointer scale factor. Each setter
 * recomputes the gain at once. The fraction left after each conversion is carried into the next
 * call, so small motions add up instead of being lost.
 */
#include "pointerBallistics/PointerBallistics.h"

#include <cmath>

#include "numerics/saturatingCast.h"

namespace vnx {

namespace {

// Screen heights are relative to a 720-pixel screen: 1 / 720 rounded to
// float.
constexpr float kPerPixelOf720 = 0.0013888889f;

// A remainder outside [-1, 1], or NaN, is replaced by 0 so it is not carried into later samples.
float carriedResidual(float residual)
{
    const bool usable = residual <= 1.0f && residual >= -1.0f; // false for NaN
    return usable ? residual : 0.0f;
}

} // namespace

void PointerBallistics::init()
{
    baselineGain_ = 1.0f;
    updateGain();
    screenSizeGain_ = 1.0f;
    updateGain();
    setPointerScaleFactor(Fp32(1.0f));
    residualX_ = 0.0f;
    residualY_ = 0.0f;
}

void PointerBallistics::setPointerScaleFactor(Fp32 factor)
{
    pointerScaleFactor_ = factor;
    updateGain();
}

void PointerBallistics::setBaselineGain(float gain)
{
    baselineGain_ = gain;
    updateGain();
}

void PointerBallistics::setScreenHeight(int heightPixels)
{
    // A 1080-pixel screen gives 1080 / 720 = 1.5.
    screenSizeGain_ = static_cast<float>(heightPixels) * kPerPixelOf720;
    updateGain();
}

void PointerBallistics::updateGain()
{
    gain_ = screenSizeGain_ * baselineGain_ * pointerScaleFactor_.value();
}

float PointerBallistics::computeSpeed(const Fp32* v)
{
    const float x = v[0].value();
    const float y = v[1].value();
    return std::sqrt(x * x + y * y);
}

void PointerBallistics::quantizeWithGain(const float* v, int* out)
{
    // The carried remainder is added before truncating: inputs of 0.4 per call give 0, 0, 1 with
    // remainders 0.4, 0.8, 0.2 when truncation is toward zero.
    const float wx = v[0] * gain_ + residualX_;
    const float wy = v[1] * gain_ + residualY_;
    out[0] = truncateToInt32(wx);
    out[1] = truncateToInt32(wy);
    residualX_ = carriedResidual(wx - static_cast<float>(out[0]));
    residualY_ = carriedResidual(wy - static_cast<float>(out[1]));
}

int PointerBallistics::process(Fp32, unsigned sampleStep, const Fp32* delta, const Fp32*, int* out, float*)
{
    // A step of 0 gives k = 0, so no new motion is added; any step of 1 or more scales by 1.
    const float k = sampleStep <= 1 ? static_cast<float>(sampleStep) : 1.0f;
    const float motion[2] = {delta[0].value() * k, delta[1].value() * k};
    quantizeWithGain(motion, out);
    return 0;
}

} // namespace vnx
