#pragma once

// The settings of the activity tracker's two step-detection channels the
// gait classifiers' tables are fitted on (tools/ldaTrainer fits them with
// exactly these). The channels' step and vibration flags enter the features
// as counts: a channel set otherwise counts other steps and shakes, and a
// watch's walk can read as a run. vnx_ActivityTracker_getChannelDefaults
// hands them to a client.

namespace vnx::activity {

struct ChannelSettings
{
    float toleranceS;    ///< largest difference of two same-foot intervals
    float timeConstantS; ///< time constant of the channel's filters
    float minSpacingS;   ///< shortest interval between two detections
    float threshold;     ///< detection threshold of the position signal
};

/// The steps of a gait: as the step detectors' own raw channel, but a step
/// may follow the last one after six blocks of the fitted period (0.24 s),
/// so a run of 3.6 steps a second keeps every step. At 0.3 s (seven
/// blocks) it kept about every other one, and the classifier took the run
/// for a brisk walk; a run of 3.2 steps a second lost some.
inline constexpr ChannelSettings kFittedStepChannel{0.17f, 0.2f, 0.25f, 0.0015f};
/// Quick small shakes (the wrist's vibration count): a quicker, more
/// sensitive channel.
inline constexpr ChannelSettings kFittedVibrationChannel{0.05f, 0.05f, 0.08f, 0.0003f};

} // namespace vnx::activity
