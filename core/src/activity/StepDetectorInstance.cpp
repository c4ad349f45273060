#include <cmath>

#include "activity/StepDetectorInterface.h"
#include "common/NodeManager.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

namespace {

constexpr float kTwoPow31 = 2147483648.0f;
/// The window whose minimum re-arms the peak picker.
constexpr std::int64_t kWindowUs = 1500000;
/// A valley re-arms the peak picker when it is below this share of the
/// last window's minimum, taken with the opposite sign.
constexpr float kValleyShare = 0.1f;

float clampTwoPow31(float v)
{
    return v > kTwoPow31 ? kTwoPow31 : (v < -kTwoPow31 ? -kTwoPow31 : v);
}

} // namespace

using Instance = StepDetectorInterface::StepDetectorInstance;

Instance::StepDetectorInstance()
{
    NodeManager::getInstance().addNode(this, &counter_, NodeInterface::NODE_SUBNODE, "StepCounter");
}

Instance::~StepDetectorInstance()
{
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

void Instance::init(float toleranceS, float timeConstantS, float minSpacingS, float threshold)
{
    threshold_ = threshold;
    rhythmThreshold_ = threshold;
    timeConstantS_ = timeConstantS;
    minSpacingS_ = minSpacingS;
    alpha_ = gain_ = dtS_ = 0;
    periodUs_ = 0;
    refractorySamples_ = windowSamples_ = 0;
    highPass_ = previousInput_ = velocity_ = position_ = p1_ = p2_ = 0;
    runningMinimum_ = kTwoPow31;
    lastMinimum_ = -kTwoPow31;
    samplesSincePeak_ = windowCount_ = samplesSinceCountedStep_ = samplesSinceRhythmCrossing_ = 0;
    armed_ = true;
    counter_.init({toleranceS, minSpacingS});
}

void Instance::setInputPeriod(std::int32_t periodUs)
{
    periodUs_ = periodUs;
    dtS_ = periodSeconds(periodUs);
    windowSamples_ = samplesWithin(kWindowUs, periodUs);
    alpha_ = leakFactor(timeConstantS_, dtS_);
    gain_ = (alpha_ + 1.0f) * 0.5f;
    refractorySamples_ = spacingSamples(minSpacingS_, periodUs);
    counter_.setSamplePeriod(dtS_);
}

void Instance::setMinSpacing(float minSpacingS)
{
    if (minSpacingS == minSpacingS_)
        return;
    minSpacingS_ = minSpacingS;
    refractorySamples_ = spacingSamples(minSpacingS_, periodUs_);
    counter_.setMinInterval(minSpacingS_, dtS_);
}

bool Instance::spacedFromPeak(std::int32_t interval) const
{
    if (interval >= refractorySamples_)
        return true;
    // Where the channel's confirmed rhythm (rank 3) puts the step, the
    // channel that follows it below its threshold takes a peak from the
    // counter's own shortest interval on. A spacing that is no whole number
    // of samples (0.3 s at 25 Hz, 7.5) is rounded up here and down by the
    // counter, and an arm swinging once a stride brings a jog's strong peak
    // 7 samples after the weak one: a step the counter takes, which the
    // spacing dropped.
    const std::int32_t counted = interval + 1; // as the counter holds intervals
    return rhythmThreshold_ < threshold_ && counted > counter_.minIntervalSamples() && counter_.rank() == 3 &&
           counter_.sameFootInterval(interval) &&
           std::fabs(static_cast<float>(counted) - counter_.averagePeriod()) <=
               static_cast<float>(counter_.toleranceSamples());
}

void Instance::process(float x, ChannelRecord& record)
{
    highPass_ = alpha_ * highPass_ + (x - previousInput_) * gain_;
    const float velocity = clampTwoPow31(alpha_ * velocity_ + gain_ * dtS_ * highPass_);
    const float position = alpha_ * position_ + gain_ * (dtS_ * velocity_ + 0.5f * dtS_ * (dtS_ * highPass_));
    velocity_ = velocity;
    p2_ = p1_;
    p1_ = position_;
    position_ = position;

    if (position < runningMinimum_)
        runningMinimum_ = position;
    if (++windowCount_ >= windowSamples_) {
        lastMinimum_ = runningMinimum_;
        runningMinimum_ = kTwoPow31;
        windowCount_ = 0;
    }

    ++samplesSincePeak_;
    ++samplesSinceCountedStep_;
    ++samplesSinceRhythmCrossing_;
    if (position > rhythmThreshold_ && p1_ <= rhythmThreshold_)
        samplesSinceRhythmCrossing_ = 0;
    std::uint8_t stepFlag = 0;
    record.peakMarker = 0;
    // A peak is taken as the position rises through the threshold. In a
    // confirmed rhythm, one whose top stays below it is taken once past
    // its top if it rose through the rhythm's threshold where the rhythm
    // puts the step (the same foot's interval again); it counts from that
    // rise, as a peak the threshold takes counts from its own.
    const std::int32_t risenAfter = samplesSincePeak_ - samplesSinceRhythmCrossing_;
    const bool above = position > threshold_ && position > p1_;
    const bool weakTop = rhythmThreshold_ < threshold_ && p1_ > rhythmThreshold_ && p1_ <= threshold_ &&
                         position <= p1_ && spacedFromPeak(risenAfter) && counter_.rank() == 3 &&
                         counter_.sameFootInterval(risenAfter);
    if (armed_ && ((above && spacedFromPeak(samplesSincePeak_)) || weakTop)) {
        const std::int32_t interval = above ? samplesSincePeak_ : risenAfter;
        stepFlag = 1;
        if (counter_.process(interval) != 0) {
            record.intervalSamples = static_cast<std::uint16_t>(interval);
            samplesSinceCountedStep_ = samplesSincePeak_ - interval;
        }
        record.peakMarker = kPeakMarker;
        armed_ = false;
        samplesSincePeak_ -= interval;
    }
    // p1 is a valley deep enough for the next peak.
    if (!armed_ && -kValleyShare * lastMinimum_ > p1_ && position > p1_ && p2_ > p1_)
        armed_ = true;

    previousInput_ = x;
    record.stepFlag = stepFlag;
    record.total = static_cast<std::uint32_t>(counter_.total());
    record.stepFlagWord = stepFlag;
    record.position = position;
}

} // namespace vnx::activity
