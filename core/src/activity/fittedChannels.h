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

/// The steps of a gait: as the step detectors' own raw channel, but on the
/// fitted period's 40-ms blocks a step is taken once more blocks than the
/// spacing holds have passed: 0.18 s (four blocks) lets one follow the last
/// after five blocks (0.2 s), so a sprint of 4.4 steps a second (0.22 s a
/// step) keeps every step and its rate reads running. At 0.25 s the first
/// allowed step came 0.28 s after the last, so a sprint kept every other
/// step and read as a brisk walk; at 0.2 s, 0.24 s, a sprint of 4.4 lost
/// one step in eight.
inline constexpr ChannelSettings kFittedStepChannel{0.17f, 0.2f, 0.18f, 0.0015f};
/// Quick small shakes (the wrist's vibration count): a quicker, more
/// sensitive channel.
inline constexpr ChannelSettings kFittedVibrationChannel{0.05f, 0.05f, 0.08f, 0.0003f};

} // namespace vnx::activity
