#pragma once

// Phone LDA classifier. Per frame: the mean acceleration norm, the steps
// taken and the range of the step channel's position signal; features over
// the last N frames: mean norm above gravity, mean range, and the steps of
// the window as so many per 3 s (three 1-s frames, the window the model's
// given rows describe). Fewer than two steps per 3 s is never a gait, nor
// is a norm that turns in small swings quicker than any gait (ShakeTurns),
// nor a phone that turns with a thigh that pedals (ThighPedalling).

#include <cmath>

#include "activity/BlockAverage.h"
#include "activity/LdaClassifier.h"
#include "activity/ThighPedalling.h"

namespace vnx::activity {

class LdaClassifierMobile : public LdaClassifier
{
    VNX_LOG_DEFAULT(LdaClassifierMobile);

  public:
    static constexpr int kRingLength = 10;

    LdaClassifierMobile();

    void reportNewMotion(const vnx_Mobile_Output_s* in) override;
    void reportNewStep(const vnx_StepDetector_Output_s* step) override;

  protected:
    std::uint32_t samplesInFrame() const override { return accInStats_.count; }
    float frameNormDeviation() const override { return std::sqrt(accInStats_.variance(0)); }
    void storeFrame() override;
    void computeFeatures() override;
    void resetKindStatistics() override;
    void endFrame() override;
    std::uint8_t decide() override;

  private:
    bool turnsQuickerThanAnyGait() const;
    /// Below 50 Hz: a norm that turns quicker than a soft walk's, a step
    /// channel that moves less than any walk's, and a tilt that holds as a
    /// trunk's does: a road's buzz folded down to a soft walk's cadence.
    bool foldedBuzzOnTheTrunk() const;
    /// Steps at a walk's cadence, a step channel that moves as a soft walk's
    /// does, a tilt held steady and a norm that turns about twice a step: a
    /// soft walk with the phone held in a hand, which the fitted tables may
    /// give to a ride for its norm's offset.
    bool softWalkInASteadyHand() const;
    /// A tilt wider than a hand holds it and narrower than a walking thigh
    /// swings it, reversed after each of the norm's rises, and a step
    /// channel that moves less than a walk in the pocket moves it: a seated
    /// rider's pelvis, rolling once a pedal turn and bobbing twice.
    bool seatedRidersPelvis() const;

    /// Quick small turns of the gait norm, brought to the fitted period as
    /// the step channels read it: each move back by more than kTurnMs2 from
    /// the latest extreme is a turn, counted when the swing that led to that
    /// extreme was under kLargestShakeMs2. A gait turns twice a step (its
    /// bounce's peak and trough), a little more with a thigh's or an arm's
    /// swing; a road's buzz on a bicycle turns it at its own quick rate, and,
    /// folded down by 25 Hz sampling, still ten and more times a second, even
    /// where its slowest fold reads as the steps of a soft walk.
    class ShakeTurns
    {
      public:
        /// m/s^2: above a noisy accelerometer's noise (0.12 per sample),
        /// below a road's buzz (waves of 0.15 to 0.5, several at once).
        static constexpr float kTurnMs2 = 0.2f;
        /// m/s^2: a road's buzz swings the 40-ms norm by up to a few m/s^2;
        /// a hard knock at each step, or a run's flight, swings it further:
        /// a run knocking at the start of each stance turns four times a step.
        static constexpr float kLargestShakeMs2 = 3.0f;

        void add(float norm);
        std::uint32_t turns() const { return turns_; }
        /// The count starts afresh; the latest extreme is kept, so a turn
        /// across two frames counts in the second.
        void startFrame() { turns_ = 0; }
        void reset() { *this = {}; }

      private:
        bool started_ = false;
        std::int8_t direction_ = 0; ///< +1 rising, -1 falling, 0 not yet known
        float extreme_ = 0;         ///< the latest extreme (the first sample while direction_ is 0)
        float turnedAt_ = 0;        ///< the extreme of the latest turn
        float low_ = 0, high_ = 0;  ///< while direction_ is 0
        std::uint32_t turns_ = 0;
    };

    /// Hands a value to the statistics (they read through a pointer).
    float sample_ = 0;
    Stats accInStats_{kStatsBlock};
    Stats stepInStats_{kStatsBlock};
    float meanNormRing_[kRingLength] = {};
    float stepsRing_[kRingLength] = {};
    float rangeRing_[kRingLength] = {};
    float turnsRing_[kRingLength] = {};
    float quickTurnsRing_[kRingLength] = {};
    BlockAverage<1> gaitBlocks_;
    ShakeTurns turns_;
    /// The same turns in blocks of half the fitted period, where the input
    /// is quick enough: a road's buzz (8 to 40 Hz) turns the norm in 20-ms
    /// blocks nearly twice as often as in 40-ms ones, a hand's tremor on a
    /// slow walk (4 to 7 Hz) hardly more.
    BlockAverage<1> quickBlocks_;
    ShakeTurns quickTurns_;
    /// Whether the phone turns with a pedalling thigh, from every sample.
    ThighPedalling thigh_;
};

} // namespace vnx::activity
