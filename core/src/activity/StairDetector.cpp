/*
 * Turns windows of barometric pressure into an on-stairs probability. process takes spaced samples
 * and accumulates the sums of a least-squares line. Once a window spans kWindowUs, closeWindow
 * solves for the slope and runs one predict-and-correct step of the two-state filter, and
 * generateOutput reports the latest result. init and changePeriod clear only the window and never
 * the probability, and nothing is taken while disabled.
 */
#include "activity/StairDetector.h"

#include "activity/ActivityClassifier.h"
#include "common/statusCode.h"
#include "numerics/fixedPoint.h"
#include "numerics/matrixSolversLdl.h"

namespace vnx::activity {

namespace {

constexpr float kStay = 0.99f;
constexpr float kSwitch = 0.01f;
constexpr float kSteepOnStairs = 0.9f;
constexpr float kSteepElsewhere = 0.03f;
constexpr float kFlatOnStairs = 0.100000024f; // 1 - 0.9 in single precision
constexpr float kFlatElsewhere = 0.97f;

} // namespace

int StairDetector::init(const vnx_ActivityClassifier_Stair_Config_s* config)
{
    if (config == nullptr)
        return VNX_STATUS_INVALID_CONFIG;
    slopeThreshold_ = fptToFloat32(config->slopeThresholdQ16, 16);
    for (int k = 0; k < 4; ++k)
        reserved_[k] = fptToFloat32(config->reservedQ16[k], 16);
    clearWindow();
    return VNX_STATUS_SUCCESS;
}

void StairDetector::applyInputPeriod(bool maximum, bool phoneLda, std::int32_t& accelerometerPeriodUs,
                                     std::int32_t& pressurePeriodUs)
{
    // Periods above these limits are lowered to them, and shorter periods are left as they are.
    const std::int32_t pressureLimit = maximum ? 111111 : 100000;
    const std::int32_t accelerometerLimit = maximum ? (phoneLda ? 44444 : 42105) : 40000;
    if (pressurePeriodUs > pressureLimit)
        pressurePeriodUs = pressureLimit;
    if (accelerometerPeriodUs > accelerometerLimit)
        accelerometerPeriodUs = accelerometerLimit;
}

void StairDetector::changePeriod(std::int32_t /*pressurePeriodUs*/)
{
    if (enabled_)
        clearWindow();
}

void StairDetector::clearWindow()
{
    count_ = 0;
    sumN_ = sumI_ = sumI2_ = sumP_ = sumIP_ = 0;
}

void StairDetector::closeWindow(std::uint8_t activity)
{
    // A window of one sample (the pressure paused for its span) has no
    // trend: no evidence either way.
    if (count_ < 2) {
        clearWindow();
        return;
    }
    // Least-squares line p = c + b i through the window: the normal equations.
    const float A[4] = {sumN_, sumI_, sumI_, sumI2_};
    const float r[2] = {sumP_, sumIP_};
    float x[2] = {0, 0};
    Matrix_2x2_2x1_ldl(A, r, x, nullptr);
    const float slope = x[1];
    const bool evidence =
        ActivityClassifier::isOnFoot(activity) && (slope > slopeThreshold_ || slope < -slopeThreshold_);

    const float p = probability_;
    // The filter predicts first, then corrects with the window's likelihood. From p = 0, q is
    // 0.01: a steep window gives 0.009 / (0.009 + 0.03 * 0.99), about 0.23, and a flat one gives
    // about 0.001.
    const float q = kStay * p + kSwitch * (1.0f - p);
    if (evidence)
        probability_ = kSteepOnStairs * q / (kSteepOnStairs * q + kSteepElsewhere * (1.0f - q));
    else
        probability_ = kFlatOnStairs * q / (kFlatOnStairs * q + kFlatElsewhere * (1.0f - q));
    lastSlope_ = slope;
    lastEvidence_ = evidence;
    clearWindow();
}

void StairDetector::process(std::int32_t pressureQ20, std::uint32_t timestampUs, std::uint8_t activity)
{
    if (!enabled_)
        return;
    // Unsigned differences: the 32-bit microsecond clock wraps every 71 min.
    if (count_ > 0 && timestampUs - windowStartUs_ >= kWindowUs) {
        // The call that finds the window full closes it; its own sample is
        // dropped.
        closeWindow(activity);
        // Returning here leaves lastTakenUs_ at the last sample actually taken, and count_ is now
        // 0, so the next spaced call starts the new window.
        return;
    }
    if (taken_ && timestampUs - lastTakenUs_ < kSpacingUs)
        return;
    taken_ = true;
    lastTakenUs_ = timestampUs;
    if (count_ == 0)
        windowStartUs_ = timestampUs;
    const float p = fptToFloat32(pressureQ20, 20);
    // This is the time since the window's first sample in fitted periods, so a sample 250 ms in
    // gives i = 2.5.
    const float i = kFittedPeriod.periodsIn(static_cast<std::int32_t>(timestampUs - windowStartUs_));
    ++count_;
    // The count is set from count_ rather than summed as a float, so it stays exact.
    sumN_ = static_cast<float>(count_);
    sumI_ += i;
    sumI2_ += i * i;
    sumP_ += p;
    sumIP_ += i * p;
}

void StairDetector::generateOutput(Output_s* out) const
{
    out->samples = static_cast<std::uint32_t>(count_);
    out->slope = lastSlope_;
    out->evidence = lastEvidence_ ? 1u : 0u;
    // The probability is kept while disabled, and only its report reads 0.
    out->probability = enabled_ ? probability_ : 0.0f;
}

} // namespace vnx::activity
