#include "activity/GaitChannels.h"

#include "activity/LdaClassifier.h"

namespace vnx::activity {

namespace {

void initChannel(GaitChannels::Channel& channel, const ChannelSettings& s)
{
    channel.init(s.toleranceS, s.timeConstantS, s.minSpacingS, s.threshold);
}

} // namespace

void GaitChannels::init(const ChannelSettings& step, const ChannelSettings& vibration)
{
    initChannel(step_, step);
    initChannel(vibration_, vibration);
    input_ = {};
    position_ = 0;
}

void GaitChannels::setInputPeriod(std::int32_t periodUs)
{
    input_.setPeriod(LdaClassifier::kFittedPeriod, periodUs);
    const auto blockUs = static_cast<std::int32_t>(input_.blockUs());
    step_.setInputPeriod(blockUs);
    vibration_.setInputPeriod(blockUs);
    // The gait tables were fitted on these counts: the vibration channel's
    // 0.08 s is two fitted blocks, and the shakes they count lie at least
    // three apart.
    step_.keepFittedSpacing();
    vibration_.keepFittedSpacing();
}

vnx_StepDetector_Output_s GaitChannels::process(float norm)
{
    vnx_StepDetector_Output_s record{};
    const float gait = LdaClassifier::gaitNorm(norm);
    float mean = 0;
    if (input_.add(&gait, &mean)) {
        StepDetectorInterface::ChannelRecord steps{}, shakes{};
        step_.process(mean, steps);
        vibration_.process(mean, shakes);
        record.rawStepFlags = steps.stepFlag | (static_cast<std::uint32_t>(shakes.stepFlag) << 8);
        position_ = steps.position;
    }
    record.rawPosition = position_;
    return record;
}

} // namespace vnx::activity
