/*
 * Decides from acceleration alone whether the device rides in a vehicle. Input samples are
 * averaged into blocks at kFittedPeriod, and each block drives the rest of the pipeline. The block
 * runs through a three-section low-pass cascade and, separately, through two cascaded exponential
 * smoothers. Three detectors each feed one feature into a bank of windows: the low-passed length,
 * the gap between that length and the smoothed norm, and the angle between the low-passed and
 * smoothed vectors. Each detector checks its window statistics against bands of configured
 * thresholds. If any detector is in band, the status is kVehicle, except within the first five
 * seconds, which always stay undecided. init must come first, and changePeriod acts only while
 * enabled_. reportNewAcc feeds samples, and generateOutput copies the latest status.
 */
#include "activity/InVehicleAcceleration.h"

#include <cmath>

#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "numerics/fixedPoint.h"

namespace vnx::activity {

namespace {

// alpha_ holds the negated leak factor. With this starting value, each smoother stage computes
// 0.1667·input + 0.8333·previous until changePeriod replaces it.
constexpr float kInitialAlpha = -0.8333333f;
constexpr float kSmoothingTimeConstantS = 5.0f;
constexpr float kSettleTimeS = 5.0f;
/// The hop W between the windows of the smoothed lengths: half a second.
constexpr std::int64_t kHopUs = 500000;
constexpr float kDegreesPerRadian = 57.2957993f;

/// b0, b1, b2; a1, a2; input gain of the three low-pass sections.
struct SectionCoefficients
{
    float b0, b1, b2, a1, a2, g;
};
constexpr SectionCoefficients kSections[3] = {
    {0.00043127354f, 0.00043078497f, 0.0f, 0.97708434f, 0.0f, 1.0f},
    {0.00035453439f, 0.00070971838f, 0.00035518443f, 1.9623282f, -0.96319032f, 1.0f},
    {0.25010848f, 0.50004208f, 0.24993388f, 1.9843606f, -0.98578012f, 0.022915684f},
};

constexpr const char* kLengthNames[4] = {"length0", "length1", "length2", "length3"};
constexpr const char* kSmoothedNames[4] = {"smoothed0", "smoothed1", "smoothed2", "smoothed3"};
constexpr const char* kAngleNames[4] = {"angle0", "angle1", "angle2", "angle3"};

float norm3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

/// Angle between two vectors in degrees; 0 when either is zero. The cosine
/// is clamped: rounding can take it just past +-1, where acos is NaN.
float angleBetween(const float* u, const float* v)
{
    const float lengths = norm3(u) * norm3(v);
    if (!(lengths > 0.0f))
        return 0.0f;
    float c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / lengths;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return std::acos(c) * kDegreesPerRadian;
}

} // namespace

InVehicleAcceleration::InVehicleAcceleration()
    : lengthBank_(kBlockName, this, kLengthNames), smoothedBank_(kBlockName, this, kSmoothedNames),
      angleBank_(kBlockName, this, kAngleNames)
{
}

InVehicleAcceleration::~InVehicleAcceleration()
{
    // Removes the node registered under this object's address.
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int InVehicleAcceleration::init(const vnx_ActivityClassifier_InVehicle_Acceleration_Config_s* config,
                                float /*noiseMs2*/)
{
    // A null config resets nothing.
    if (config == nullptr)
        return VNX_STATUS_INVALID_CONFIG;
    // Both flags are set so the next block seeds the cascade and the smoothers instead of
    // filtering from zeros.
    firstLowPass_ = firstSmoothing_ = true;
    startTimeUs_ = 0;
    samplesPerSecond_ = 100;
    status_ = InVehicleOutput::kUndecided;
    for (Section& section : sections_)
        section = Section{};
    // With samplesPerSecond_ at 100, a hop of 50 is half a second. Both values stay in effect
    // until changePeriod sets them from the block period.
    hop_ = 50;
    blocks_ = {};
    lengthBank_.restartAll();
    smoothedBank_.restartAll();
    angleBank_.restartAll();
    for (int k = 0; k < 4; ++k)
        startValue_[k] = midValue_[k] = change_[k] = angleAtOneSecond_[k] = 0;
    normDifference_ = angleDeg_ = smoothedNorm_ = 0;
    alpha_ = kInitialAlpha;
    for (int k = 0; k < 3; ++k)
        lowPassed_[k] = stage1_[k] = smoothed_[k] = 0;
    for (int k = 0; k < kThresholds; ++k)
        thresholds_[k] = fptToFloat32(config->thresholdQ20[k], 20);
    return VNX_STATUS_SUCCESS;
}

void InVehicleAcceleration::changePeriod(std::int32_t periodUs)
{
    if (!enabled_)
        return;
    // alpha_, hop_ and samplesPerSecond_ are derived from the block period, not the raw input
    // period, because every detector runs once per block.
    blocks_.setPeriod(kFittedPeriod, periodUs);
    const auto blockUs = static_cast<std::int32_t>(blocks_.blockUs());
    const float periodS = periodSeconds(blockUs);
    alpha_ = -leakFactor(kSmoothingTimeConstantS, periodS);
    // Windows filled at the old block rate are discarded, since their sample counts would no
    // longer match the new hop and one-second marks.
    lengthBank_.restartAll();
    smoothedBank_.restartAll();
    angleBank_.restartAll();
    hop_ = samplesWithin(kHopUs, blockUs);
    samplesPerSecond_ = vnx::samplesPerSecond(blockUs);
}

void InVehicleAcceleration::lowPass(const float* a, bool first)
{
    if (first) {
        // The steady state of the cascade for a constant input: no start-up swing.
        const float g3 = kSections[2].g;
        for (int k = 0; k < 3; ++k) {
            sections_[0].w1[k] = sections_[0].w2[k] = a[k] / g3;
            sections_[1].w1[k] = sections_[1].w2[k] = a[k] / g3;
            sections_[2].w1[k] = sections_[2].w2[k] = a[k];
            // On the first block, lowPassed_ is the block itself, so the first length is the raw
            // one.
            lowPassed_[k] = a[k];
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        float x = a[k];
        for (int s = 0; s < 3; ++s) {
            const SectionCoefficients& c = kSections[s];
            Section& state = sections_[s];
            // Each section computes w = g·x + a1·w1 + a2·w2 and y = b0·w + b1·w1 + b2·w2. Here the
            // feedback terms are added, not subtracted. The delay line shifts only after both
            // lines have read it. Each axis passes through sections 0, 1 and 2 in order.
            const float w = c.g * x + c.a1 * state.w1[k] + c.a2 * state.w2[k];
            x = c.b0 * w + c.b1 * state.w1[k] + c.b2 * state.w2[k];
            state.w2[k] = state.w1[k];
            state.w1[k] = w;
        }
        lowPassed_[k] = x;
    }
}

void InVehicleAcceleration::smooth(const float* a, bool first)
{
    for (int k = 0; k < 3; ++k) {
        if (first) {
            stage1_[k] = smoothed_[k] = a[k];
        } else {
            // As an example, with alpha -0.8333, an input of 10 after zeros gives stage1 = 1.667
            // and smoothed = 0.278.
            stage1_[k] = (1.0f + alpha_) * a[k] - alpha_ * stage1_[k];
            smoothed_[k] = (1.0f + alpha_) * stage1_[k] - alpha_ * smoothed_[k];
        }
    }
    smoothedNorm_ = norm3(smoothed_);
}

bool InVehicleAcceleration::lengthDetector(float lengthMs2)
{
    WindowBank& bank = lengthBank_;
    bank.add(lengthMs2);
    const auto w = static_cast<std::uint32_t>(hop_);
    for (int k = 0; k < WindowBank::kWindows; ++k) {
        // Per window, the sample count marks its feature points. With a hop of 50, the start value
        // is taken at sample 1 and the mid value at sample 100. At sample 150, change_ becomes the
        // size of the drop or rise since the start.
        const std::uint32_t n = bank.count(k);
        if (n == 1)
            startValue_[k] = lengthMs2;
        if (n == 2 * w)
            midValue_[k] = lengthMs2;
        if (n == 3 * w)
            change_[k] = std::fabs(startValue_[k] - lengthMs2);
    }
    // All tests below read the statistics of the single fullest window only.
    const int k = bank.fullest();
    const float mid = midValue_[k], minimum = bank.minimum(k), deviation = bank.deviation(k);
    const bool inBand = mid - t(1) > 0.0f && minimum < t(0) && minimum > t(1) && mid < t(2) && mid > t(3) &&
                        deviation < t(4) && deviation > t(5) && change_[k] < t(6) && change_[k] > t(7);
    bank.stagger(hop_);
    return inBand;
}

bool InVehicleAcceleration::smoothedDetector(float lengthMs2)
{
    WindowBank& bank = smoothedBank_;
    bank.add(smoothedNorm_);
    // normDifference_ is stored, not local, because the block's gap between the low-passed length
    // and the smoothed norm stays a member.
    normDifference_ = std::fabs(lengthMs2 - smoothedNorm_);
    const int k = bank.fullest();
    const float deviation = bank.deviation(k), mean = bank.mean(k), d = normDifference_;
    const bool inBand =
        deviation > t(11) && deviation < t(10) && d > t(13) && d < t(12) && mean > t(15) && mean < t(14);
    bank.stagger(hop_);
    return inBand;
}

bool InVehicleAcceleration::angleDetector()
{
    WindowBank& bank = angleBank_;
    angleDeg_ = angleBetween(lowPassed_, smoothed_);
    bank.add(angleDeg_);
    for (int k = 0; k < WindowBank::kWindows; ++k)
        if (bank.count(k) == static_cast<std::uint32_t>(samplesPerSecond_))
            angleAtOneSecond_[k] = angleDeg_;
    const int k = bank.fullest();
    const float deviation = bank.deviation(k), minimum = bank.minimum(k), atOneSecond = angleAtOneSecond_[k];
    const bool inBand = t(17) < angleDeg_ && angleDeg_ < t(16) && deviation < t(18) && deviation > t(19) &&
                        minimum < t(20) && minimum > t(21) && atOneSecond < t(22) && atOneSecond > t(23);
    bank.stagger(hop_);
    return inBand;
}

void InVehicleAcceleration::reportNewAcc(const vnx_Mobile_Output_s& in)
{
    if (!enabled_)
        return;
    // The settling time runs from the first input sample.
    if (firstLowPass_ && blocks_.pending() == 0)
        startTimeUs_ = in.timeUs;
    float a[3];
    // add returns true only when a block completes, and then writes the block mean into a. Other
    // samples only accumulate.
    if (blocks_.add(in.accelerometer, a))
        processBlock(a, in.timeUs);
}

void InVehicleAcceleration::processBlock(const float* a, std::uint32_t timeUs)
{
    const bool first = firstLowPass_;
    lowPass(a, first);
    firstLowPass_ = false;
    smooth(a, firstSmoothing_);
    firstSmoothing_ = false;

    const float length = norm3(lowPassed_);
    const bool d1 = lengthDetector(length);
    const bool d3 = smoothedDetector(length);
    const bool d4 = angleDetector();
    // One detector in band is enough for kVehicle. The status is recomputed on every block, so
    // there is no latching.
    status_ = d1 || d3 || d4 ? InVehicleOutput::kVehicle : InVehicleOutput::kUndecided;
    // The elapsed time as an unsigned difference: time stamps wrap.
    const float elapsedS = static_cast<float>(timeUs - startTimeUs_) * 1e-6f;
    // For example, with a start of 1000000 us, a block at 4000000 us is 3 s in and stays
    // undecided. A block at 6500000 us is 5.5 s in, so the detectors' verdict stands.
    if (elapsedS < kSettleTimeS)
        status_ = InVehicleOutput::kUndecided;
}

void InVehicleAcceleration::generateOutput(Output_s* out) const
{
    // The reserved fields are zeroed on every call. status is the result of the last completed
    // block.
    out->reserved0 = 0;
    out->reserved1 = 0;
    out->status = status_;
}

} // namespace vnx::activity
