#pragma once

// Wrist LDA classifier. Per frame: mean and variance of the acceleration
// norm and of its rate of change, steps and vibration flags of the step
// record; features over the last N frames: mean rate, deviation of the
// rate, mean norm above gravity, deviation of the norm, vibration count,
// steps. The counts are per 4 s (four 1-s frames, the window the model's
// given rows describe) and the norm's deviation is that of a mean frame
// whatever N is, so one model serves every frame length and every window
// length from 1 to 4. Its fourth coarse group is a motion of the arm without
// steps; a window with fewer than two steps per 3 s is still or such a
// motion, never a gait, and so is a vehicle's shaking (isShaking).
//
// The norm's rate of change is taken across kFittedPeriod, the period the
// tables are fitted at (25 Hz), whatever the input rate: at 400 Hz each
// sample is compared with the one 16 samples before it. Between neighbouring
// samples the change grows with the rate (sensor noise and the ringing of
// each heel strike differ more the closer the samples are), and a walk
// sampled at 200 or 400 Hz read as a run. Likewise a sample moves or not
// (LdaClassifier::kMovingMs2) by the norm's mean over kFittedPeriod: at 100
// Hz and faster the part passes a car engine's hum, which it filters away
// at 25 Hz, and a still wrist's samples moved by it in enough of a frame
// that a car's rocking read as a soft walk.

#include <cmath>

#include "activity/LdaClassifier.h"

namespace vnx::activity {

class LdaClassifierWatch : public LdaClassifier
{
    VNX_LOG_DEFAULT_BLOCK("vnx_core_Interpret");

  public:
    static constexpr int kRingLength = 4;
    /// Norms kept for it: the lag of the fastest input served, kFastestPeriodUs.
    static constexpr int kLagCapacity = 200;
    static constexpr std::int32_t kFastestPeriodUs = kFittedPeriod.us() / kLagCapacity;

    LdaClassifierWatch();

    void reportNewMotion(const vnx_Mobile_Output_s* in) override;
    void reportNewStep(const vnx_StepDetector_Output_s* step) override;

    /// A window whose norm moves by less than kShakeSpreadMs2 (its
    /// deviation) and quicker than any walk's bounce: its rate's deviation
    /// over kShakeQuickness times the norm's, as a swing quicker than about
    /// 3 Hz gives (across the fitted period's 40 ms, a sine of f Hz gives
    /// 2 sin(pi f 0.04 s) / 0.04 s). A car's road rocks a watch in waves of
    /// 1 to 6 Hz with the engine's hum on top, which its step channel counts
    /// as a slow walk's steps; a walk's bounce and an arm's swing that move
    /// the norm so little (a shuffle's, or a swing that cancels the bounce)
    /// come at the step's pace, slower.
    static constexpr float kShakeSpreadMs2 = 0.35f;
    static constexpr float kShakeQuickness = 18.0f;
    static bool isShaking(float normDeviationMs2, float rateDeviation)
    {
        return normDeviationMs2 < kShakeSpreadMs2 && rateDeviation > kShakeQuickness * normDeviationMs2;
    }

    /// A window whose steps come quicker than kQuickStepsPer4S (1.4 steps a
    /// second) while its norm moves by less than kQuickStepLeastSpreadMs2
    /// (its deviation) about a mean within kBounceMeanOffsetMs2 of gravity:
    /// a car's body bouncing on its springs at about 1.5 Hz, which the step
    /// channel counts as steps and whose rate moves too slowly for
    /// isShaking. A walk at that pace lifts the body more at each step; the
    /// softest walks a watch meets, whose norm moves as little (0.3 m/s^2
    /// and less), take about a step a second, and an arm that swings with
    /// them lifts the norm's mean (0.25 m/s^2 and more in the trainer's slow
    /// swinging walk, under 0.15 in a car).
    static constexpr float kQuickStepsPer4S = 5.5f;
    static constexpr float kQuickStepLeastSpreadMs2 = 0.28f;
    static constexpr float kBounceMeanOffsetMs2 = 0.2f;
    static bool isBouncingTooSoftlyForItsPace(float meanAboveGravityMs2, float normDeviationMs2,
                                              float stepsPer4S)
    {
        return stepsPer4S > kQuickStepsPer4S && normDeviationMs2 < kQuickStepLeastSpreadMs2 &&
               std::fabs(meanAboveGravityMs2) < kBounceMeanOffsetMs2;
    }

    /// A window whose norm moves by less than kUnevenBounceSpreadMs2 (its
    /// deviation) about a mean within kBounceMeanOffsetMs2 of gravity, and
    /// whose steps' intervals change from one to the next by more than
    /// kUnevenStepChange of their length on average: a car's body bouncing
    /// to the road's bumps, waves of a few frequencies that beat, so the
    /// step channel finds its steps now close together, now far apart, at
    /// a slow walk's pace. A walk's steps keep their length within a few
    /// hundredths; a step counted twice or missed breaks that once in a
    /// while, which is why one change counts for at most
    /// kLargestStepChange, and the soft walks on a still arm where that
    /// happens most move the norm by 0.26 m/s^2 and more.
    static constexpr float kUnevenBounceSpreadMs2 = 0.25f;
    static constexpr float kUnevenStepChange = 0.15f;
    static constexpr float kLargestStepChange = 0.4f;
    static bool isBouncingUnevenly(float meanAboveGravityMs2, float normDeviationMs2, float stepChange)
    {
        return stepChange > kUnevenStepChange && normDeviationMs2 < kUnevenBounceSpreadMs2 &&
               std::fabs(meanAboveGravityMs2) < kBounceMeanOffsetMs2;
    }

    /// A window whose steps come at a run's pace, more than kRunPaceStepsPer4S
    /// (2.25 a second), while its norm moves by less than kSoftestRunSpreadMs2
    /// (its deviation) about a mean within kBounceMeanOffsetMs2 of gravity: a
    /// hand on a fixed bicycle's bars, rocked softly up and down twice a turn
    /// by a rider pedalling hard, which the step channel counts as a jog's
    /// steps. A wrist that steps that fast without swinging is lifted at each
    /// step by the whole body: by 0.7 m/s^2 in the softest quick steps the
    /// counter is held to, by 1.8 m/s^2 and more in a jog; a swinging arm
    /// lifts the norm's mean.
    static constexpr float kRunPaceStepsPer4S = 9.0f;
    static constexpr float kSoftestRunSpreadMs2 = 0.55f;
    static bool isRockingTooSoftlyForARun(float meanAboveGravityMs2, float normDeviationMs2, float stepsPer4S)
    {
        return stepsPer4S > kRunPaceStepsPer4S && normDeviationMs2 < kSoftestRunSpreadMs2 &&
               std::fabs(meanAboveGravityMs2) < kBounceMeanOffsetMs2;
    }

    /// The rate statistics' mean of the current frame (for checks of the first rate).
    float rateMean() const { return rateStats_.count > 0 ? rateStats_.mean[0] : 0.0f; }
    /// Samples between the two norms of a rate: the whole number nearest to
    /// kFittedPeriod, from 1 to kLagCapacity.
    int lagSamples() const { return lagSamples_; }

  protected:
    std::uint32_t samplesInFrame() const override { return accInStats_.count; }
    float frameNormDeviation() const override { return std::sqrt(accInStats_.variance(0)); }
    void storeFrame() override;
    void computeFeatures() override;
    void resetKindStatistics() override;
    void endFrame() override;
    std::uint8_t decide() override;

  private:
    /// One step's interval into the frame's changes between neighbouring intervals.
    void noteStepInterval(std::int32_t intervalUs);

    float sample_ = 0;
    Stats accInStats_{kStatsBlock};
    Stats stepInStats_{kStatsBlock};
    Stats rateStats_{kStatsBlock};
    /// The last lagSamples_ norms, the oldest at lagIndex_ (0 after a reset).
    float lagNorms_[kLagCapacity] = {};
    int lagSamples_ = 1;
    int lagIndex_ = 0;
    /// Norms the lag holds since the last reset (up to lagSamples_), and their sum.
    int lagFilled_ = 0;
    double lagSum_ = 0;
    std::uint8_t vibrations_ = 0;
    float meanNormRing_[kRingLength] = {};
    float normVarianceRing_[kRingLength] = {};
    float stepsRing_[kRingLength] = {};
    float vibrationRing_[kRingLength] = {};
    float rateMeanRing_[kRingLength] = {};
    float rateVarianceRing_[kRingLength] = {};
    /// The last interval between two steps of a gait's rhythm (0 when the
    /// last step had none), the frame's sum of the changes from one such
    /// interval to the next (each over their mean), and their count.
    std::int32_t previousStepIntervalUs_ = 0;
    float stepChangeSum_ = 0;
    float stepChanges_ = 0;
    float stepChangeSumRing_[kRingLength] = {};
    float stepChangesRing_[kRingLength] = {};
    /// The window's mean change between neighbouring intervals (0 with none).
    float stepChange_ = 0;
};

} // namespace vnx::activity
