#include "activity/InVehicleDetector.h"

#include <algorithm>
#include <cmath>

#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

namespace {

constexpr float kSmallestNoiseMs2 = 0.017734336f;
constexpr float kInitialCoefficient = 0.9f;
constexpr float kFilterTimeConstantS = 0.09f;
/// At periods above 20 ms the configured limits do not apply.
constexpr float kSlowPeriodS = 0.02f;
constexpr float kSlowThresholdA = 0.15f;
constexpr float kSlowThresholdB = 0.1f;
constexpr std::uint8_t kSlowLimitA = 1;
constexpr std::uint8_t kSlowLimitB = 12;
/// The limits are crossings per second: a frame of any length is judged by
/// its crossings per second of the samples it held.
constexpr std::uint64_t kLimitSpanUs = 1000000;
/// A still axis moves less than this (m/s^2, one-second standard deviation).
constexpr float kStillDeviationMs2 = 0.15f;
/// Changes of the filter output in this band are taken for a sensor step,
/// not vibration: they disarm the counters.
constexpr float kStepChangeLow = 0.038f;
constexpr float kStepChangeHigh = 0.042f;

constexpr const char* kStatsNames[3] = {"statsX", "statsY", "statsZ"};

} // namespace

InVehicleDetector::InVehicleDetector()
{
    for (int k = 0; k < 3; ++k)
        NodeManager::getInstance().addNode(this, &axisStats_[k], NodeInterface::NODE_SUBNODE, kStatsNames[k]);
}

InVehicleDetector::~InVehicleDetector()
{
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int InVehicleDetector::init(const vnx_ActivityClassifier_InVehicle_Config_s* config, float noiseMs2)
{
    if (config == nullptr)
        return VNX_STATUS_INVALID_CONFIG;
    noise_ = noiseMs2 > kSmallestNoiseMs2 ? noiseMs2 : kSmallestNoiseMs2;
    configuredLimitA_ = static_cast<std::uint8_t>(config->crossingLimitA & 0xFFu);
    configuredLimitB_ = static_cast<std::uint8_t>(config->crossingLimitB & 0xFFu);
    mode_ = config->mode;
    clearFilters();
    status_ = InVehicleOutput::kUndecided;
    thresholdB_ = noise_;
    thresholdA_ = 2.0f * noise_;
    limitA_ = configuredLimitA_;
    limitB_ = configuredLimitB_;
    coefficient_ = kInitialCoefficient;
    return VNX_STATUS_SUCCESS;
}

void InVehicleDetector::clearFilters()
{
    for (int k = 0; k < 3; ++k) {
        blocks_[k] = FilterBlock{};
        change_[k] = 0;
    }
    frameSamples_ = 0;
    input_.restart();
}

void InVehicleDetector::enable(bool on, bool vehicleClassification)
{
    enabled_ = on;
    vehicleClassification_ = vehicleClassification;
}

void InVehicleDetector::applyInputPeriod(bool maximum, bool vehicle, std::int32_t& periodUs)
{
    const std::int32_t limit = maximum ? (vehicle ? 11111 : 44444) : (vehicle ? 10000 : 40000);
    if (periodUs > limit)
        periodUs = limit;
}

void InVehicleDetector::changePeriod(std::int32_t periodUs)
{
    if (!enabled_)
        return;
    periodUs_ = periodUs;
    input_.setPeriod(kFittedPeriod, periodUs);
    periodS_ = periodSeconds(static_cast<std::int32_t>(input_.blockUs()));
    clearFilters();
    status_ = InVehicleOutput::kUndecided;
    windowSamples_ =
        static_cast<std::uint32_t>(vnx::samplesPerSecond(static_cast<std::int32_t>(input_.blockUs())));
    if (windowSamples_ < 2)
        windowSamples_ = 2;
    for (Stats& stats : axisStats_)
        stats.reset();
    still_ = false;
    thresholdB_ = noise_;
    thresholdA_ = 2.0f * noise_;
    limitA_ = configuredLimitA_;
    limitB_ = configuredLimitB_;
    if (periodS_ > kSlowPeriodS) {
        thresholdA_ = kSlowThresholdA;
        thresholdB_ = kSlowThresholdB;
        limitA_ = kSlowLimitA;
        limitB_ = kSlowLimitB;
    }
    coefficient_ = leakFactor(kFilterTimeConstantS, periodS_);
}

void InVehicleDetector::updateStillness(const float* a)
{
    if (mode_ == VNX_IN_VEHICLE_STILL_FROM_CROSSINGS) {
        still_ = false;
        return;
    }
    if (mode_ != VNX_IN_VEHICLE_STILL_FROM_STATISTICS)
        return;
    for (int k = 0; k < 3; ++k) {
        // The sample lives in the detector: the statistics read as many
        // values as they have channels, which the compiler cannot bound.
        statsSample_ = FloatingPoint<float>(a[k]);
        axisStats_[k].addSample(&statsSample_);
    }
    // One-second windows. Stillness is the verdict of the last whole
    // window: a window of a sample or two has no spread, and read at a
    // frame's end that just followed a window's start it made every frame
    // of a walk still (whenever a second's samples and a frame's differ).
    if (axisStats_[2].count < windowSamples_)
        return;
    bool still = true;
    for (int k = 0; k < 3; ++k) {
        const Stats& stats = axisStats_[k];
        deviation_[k] = std::sqrt(static_cast<float>(stats.variance(0).value()));
        still = still && deviation_[k] <= kStillDeviationMs2;
    }
    still_ = still;
    for (Stats& stats : axisStats_)
        stats.reset();
}

void InVehicleDetector::reportNewAcc(const vnx_Mobile_Output_s& in)
{
    if (!enabled_)
        return;
    ++frameSamples_;
    float a[3];
    if (input_.add(in.accelerometer, a))
        filterBlock(a);
}

void InVehicleDetector::filterBlock(const float* a)
{
    updateStillness(a);
    const float a0 = (1.0f + coefficient_) * 0.5f;
    for (int k = 0; k < 3; ++k) {
        FilterBlock& b = blocks_[k];
        const float u = a[k];
        const float y = a0 * (b.previousInput - u) + coefficient_ * b.output;
        b.previousInput = b.currentInput;
        b.currentInput = u;
        change_[k] = b.output - y;
        b.output = y;
        if (y < 0.0f)
            b.armedA = b.armedB = true;
        const float d = std::fabs(change_[k]);
        if (d > kStepChangeLow && d < kStepChangeHigh) {
            b.armedA = b.armedB = false;
        } else if (b.armedA && y > thresholdA_) {
            ++b.countA;
            b.armedA = false;
        }
        if (b.armedB && y > thresholdB_) {
            ++b.countB;
            b.armedB = false;
        }
    }
}

void InVehicleDetector::generateOutput(Output_s* out)
{
    out->reserved0 = 0;
    out->reserved1 = 0;
    if (!enabled_) {
        out->status = InVehicleOutput::kUndecided;
        return;
    }
    // Crossings per second against limits per second: count * 1 s against
    // limit * the frame's span, in whole microseconds. A filter sample
    // shorter than the fitted period (single samples at 100 to 150 Hz)
    // counts for its share of one: sensor noise crosses the thresholds the
    // more often the more filter samples a second holds. Blocks of about the
    // fitted period, whatever the input rate, count whole.
    const auto frameUs = static_cast<std::uint64_t>(frameSamples_) * static_cast<std::uint64_t>(periodUs_);
    const auto fittedUs = static_cast<std::uint64_t>(kFittedPeriod.us());
    const auto sampleUs = std::min(static_cast<std::uint64_t>(input_.blockUs()), fittedUs);
    int vibrating = 0;
    int quiet = 0;
    for (const FilterBlock& b : blocks_) {
        vibrating += b.countB * kLimitSpanUs * sampleUs > limitB_ * frameUs * fittedUs;
        quiet += b.countA * kLimitSpanUs * sampleUs < limitA_ * frameUs * fittedUs;
    }
    if (!vehicleClassification_)
        vibrating = 0;
    if (mode_ == VNX_IN_VEHICLE_STILL_FROM_STATISTICS) {
        status_ = still_ ? InVehicleOutput::kStill
                         : (vibrating == 0 ? InVehicleOutput::kUndecided : InVehicleOutput::kVehicle);
    } else if (mode_ == VNX_IN_VEHICLE_STILL_FROM_CROSSINGS) {
        status_ = vibrating > 0 ? InVehicleOutput::kVehicle
                                : (quiet >= 2 ? InVehicleOutput::kStill : InVehicleOutput::kUndecided);
    }
    for (FilterBlock& b : blocks_)
        b.countA = b.countB = 0;
    frameSamples_ = 0;
    out->status = status_;
}

} // namespace vnx::activity
