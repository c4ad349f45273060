/*
 * Reports the moment the device turns face down. A low-pass estimate of gravity is kept per axis,
 * with its leak factor taken from the configured time constant and the accepted input period. The
 * cosine between that estimate and the negative z axis is compared against two thresholds that lie
 * either side of the configured angle, which gives hysteresis. init converts the fixed-point
 * configuration and clears all state. onInputPeriod recomputes the coefficients and asks
 * processSample to restart the filter from its next sample.
 */
#include "activity/FlipDetector.h"

#include <cmath>

#include "common/statusCode.h"
#include "numerics/fixedPoint.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

namespace {

// The time constant is held in Q20 and both angles in Q29, for the config fields and their
// defaults alike.
constexpr int kTimeConstantQ = 20;
constexpr int kAngleQ = 29;
constexpr float kDefaultTimeConstantS = 0.4f;
constexpr float kDefaultAngleRad = 0.7853982f;        // 45 degrees
constexpr float kDefaultHysteresisRad = 0.034906585f; // 2 degrees

} // namespace

void FlipDetector::getDefaults(Config& config)
{
    config.timeConstantQ20 = fptToFixed32(kDefaultTimeConstantS, kTimeConstantQ, true, true);
    config.angleQ29 = fptToFixed32(kDefaultAngleRad, kAngleQ, true, true);
    config.hysteresisQ29 = fptToFixed32(kDefaultHysteresisRad, kAngleQ, true, true);
}

void FlipDetector::init(const Config& config)
{
    const float angle = fptToFloat32(config.angleQ29, kAngleQ);
    const float width = fptToFloat32(config.hysteresisQ29, kAngleQ);
    settings_.timeConstantS = fptToFloat32(config.timeConstantQ20, kTimeConstantQ);
    // Cosine falls as the angle grows, so cosEnter is larger than cosLeave. With the defaults of
    // 45 and 2 degrees, the detector enters above cos 44° ≈ 0.719 and leaves below cos 46° ≈
    // 0.695. Between the two, the previous state is kept.
    settings_.cosEnter = std::cos(angle - 0.5f * width);
    settings_.cosLeave = std::cos(angle + 0.5f * width);
    derived_ = Derived{};
    state_ = State{};
}

void FlipDetector::onInputPeriod(std::int32_t periodUs, std::int32_t /*previousPeriodUs*/)
{
    derived_.alpha = leakFactor(settings_.timeConstantS, periodSeconds(periodUs));
    derived_.oneMinusAlpha = 1.0f - derived_.alpha;
    // Without the reseed, the new coefficients would start from a gravity estimate built at the
    // old rate.
    state_.reseed = true;
}

int FlipDetector::processSample(const vnx_Mobile_Output_s& in, vnx_Detector_Output_s& out)
{
    const float* a = in.accelerometer;
    float* g = state_.gravity;
    if (state_.reseed) {
        for (int k = 0; k < 3; ++k)
            g[k] = a[k];
        state_.reseed = false;
    }
    for (int k = 0; k < 3; ++k)
        g[k] = derived_.alpha * g[k] + derived_.oneMinusAlpha * a[k];

    const float norm = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    // A zero filtered vector (free fall from rest, an all-zero input) has no
    // direction: no decision for this sample.
    if (!(norm > 0.0f))
        return VNX_STATUS_SUCCESS;
    // The value is 1 when the filtered vector points along negative z and -1 when it points along
    // positive z.
    const float cosFaceDown = -g[2] / norm;
    bool faceDown = state_.faceDown;
    if (cosFaceDown < settings_.cosLeave)
        faceDown = false;
    else if (cosFaceDown > settings_.cosEnter)
        faceDown = true;
    // The event is written only on the transition into face down. Otherwise out.event keeps the
    // word beginProcess set.
    if (faceDown && !state_.faceDown)
        out.event = kTurnedFaceDown;
    state_.faceDown = faceDown;
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx::activity
