#pragma once

// The activity tracker's two step-detection channels on the acceleration
// norm, as the gait classifier reads them: "stepDetector" counts the steps
// of a gait, "vibrationDetector" quick small shakes (the wrist's vibration
// count). Both run on the norm as the gait features read it
// (LdaClassifier::gaitNorm), brought to the period the gait tables are
// fitted at (LdaClassifier::kFittedPeriod, 40 ms): faster input is averaged
// over blocks of the samples nearest to it. Sample by sample, a channel's
// filters saw vibration the fitted input never shows (a bicycle's road buzz
// at 20-45 Hz), and its counts, and with them the verdict on a cyclist's
// wrist, changed with the input rate.
//
// The tracker feeds it every accepted sample; the training tool feeds it
// the scenarios the same way.

#include <cstdint>

#include "activity/BlockAverage.h"
#include "activity/StepDetectorInterface.h"
#include "activity/fittedChannels.h"
#include "activity/stepDetectorApi.h"

namespace vnx::activity {

class GaitChannels
{
  public:
    using Channel = StepDetectorInterface::StepDetectorInstance;

    void init(const ChannelSettings& step, const ChannelSettings& vibration);
    void setInputPeriod(std::int32_t periodUs);

    /// One input sample's norm. The record the gait classifier reads: byte
    /// 12 the step channel's flag, byte 13 the vibration channel's (both 0
    /// on samples that complete no block), bytes 16-19 the step channel's
    /// position signal.
    vnx_StepDetector_Output_s process(float norm);

    Channel& stepChannel() { return step_; }
    Channel& vibrationChannel() { return vibration_; }
    std::int32_t blockSamples() const { return input_.samples(); }

  private:
    Channel step_;
    Channel vibration_;
    BlockAverage<1> input_;
    float position_ = 0; ///< the step channel's, since the last block
};

} // namespace vnx::activity
