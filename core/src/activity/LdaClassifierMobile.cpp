#include "activity/LdaClassifierMobile.h"

#include <cmath>

#include "activity/ldaModelTables.h"
#include "common/NodeManager.h"

namespace vnx::activity {

namespace {

constexpr std::uint8_t kPhoneCoarseStarts[3] = {0, 4, 12};
constexpr int kRunning = 0, kWalking = 1;
constexpr float kPhoneReferenceWindowUs = 3000000.0f;
/// Quick small turns of the gait norm per 3 s beyond any gait's: two a
/// step up to 3 steps a second, and the swing of a thigh or an arm (a
/// pocket's walk reaches 9 a second, a swinging hand's 10). A bicycle's
/// road buzz turns it 10 to 20 times a second at every rate.
constexpr float kMostGaitTurnsPer3S = 30.0f;
/// Half the fitted period: the quick turns' blocks where the input is at
/// least this quick. Slower input has no finer blocks than the fitted
/// ones, and there a hand's tremor and a bicycle's folded buzz turn them
/// alike.
constexpr FittedPeriod kQuickBlock{20000};
/// The same turns in 20-ms blocks per 3 s beyond any gait's: a phone held
/// in the hand on a slow walk turns the norm up to 15 times a second there
/// (10 to 14 in 40-ms blocks, past kMostGaitTurnsPer3S); a bicycle's buzz
/// 19 times and more, from 50 Hz to 1 kHz.
constexpr float kMostQuickGaitTurnsPer3S = 50.0f;
/// m/s^2: the tilt's spread below which a norm that turns so often in the
/// finer blocks is a road's buzz even where the fitted blocks average it
/// out (a seated rider's back pocket: 0.24 to 0.97, its step channel
/// moving 0.004 to 0.01 with the bob). The walks whose norm turns as often
/// swing the tilt further (real walks by 1.5 and more), and a hand that
/// holds the tilt steady on a slow walk trembles at most 45 times in 3 s.
constexpr float kMostBuzzingSeatTiltMs2 = 1.2f;
/// Where the input has no finer blocks (below 50 Hz): quick turns per 3 s
/// up to which a slow walk's trembling hand may still turn the norm in the
/// fitted blocks (10 to 14 a second), and the least range of the step
/// channel's position with which such a walk moves the norm. A slow walk
/// in the hand at 25 Hz moves it 0.0155 and more; a road's buzz folded
/// into the same count moves it less (a bicycle's 0.005 at the median).
constexpr float kMostTremblingWalkTurnsPer3S = 42.0f;
constexpr float kLeastTremblingWalkRange = 0.015f;
/// Where the input has no finer blocks, a road's buzz may also fold down to
/// a soft walk's cadence on the trunk: the norm then turns 15 to 34 times
/// in 3 s, quicker than a soft walk's (about twice a step, 19 times at 2.3
/// steps a second), the slowest fold moves the step channel's position by
/// 0.003 to 0.005, less than a soft walk moves it (a shuffle in a hand by
/// 0.006 and more, real walks by 0.009 in all but one frame in a thousand),
/// and the tilt's spread stays a trunk's sway (0.7 m/s^2 at most), where a
/// walking thigh or hand swings it further (real walks by 0.75 and more, a
/// pocket's walk whose swing hides its bounce by 1 and more).
constexpr float kMostSoftWalkTurnsPer3S = 20.0f;
constexpr float kLeastSoftWalkRange = 0.0055f;
constexpr float kMostTrunkTiltMs2 = 0.75f;
/// A phone held steady in a hand on a soft walk stays walking when the
/// tables give it to a ride: a shuffle of 1.6 steps a second moves the step
/// channel between the soft walk's and the rides' fitted means (0.0064 to
/// 0.011), and a mean norm a little above gravity (0.03 to 0.11, as a
/// sensor's gain may read it) tips it to the ride. The hand holds the tilt
/// (a spread of 0.12 to 0.22 m/s^2) and the norm turns 1.3 to 2.6 times a
/// step, in the fitted blocks as in the finer ones. A ride whose step
/// channel moves as much turns it 3.8 times a step and more (a road's
/// buzz, an engine's) in the fitted blocks or, where a seated rider's bob
/// fills them, in the finer ones; a rider's back pocket turns with the
/// pelvis (0.2 to 0.95) and moves the step channel less (0.0055 to 0.006
/// where it tilts under 0.3). A soft walk of 1.3 steps a second counts 3.5
/// steps and more in a 3-s window; an exercise bike pedalled at 0.8 turns a
/// second with the phone in a pocket counts fewer and holds the tilt as a
/// hand does. Real walks in a hand swing the tilt by 0.75 and more, so the
/// rule never reaches them.
constexpr float kFewestSoftWalkStepsPer3S = 3.5f;
constexpr float kMostSoftWalkTurnsPerStep = 3.0f;
constexpr float kLeastSteadyHandWalkRange = 0.0062f;
constexpr float kMostSteadyHandTiltMs2 = 0.3f;
/// A seated rider's back pocket rolls with the pelvis, 2 to 5 degrees to
/// the side of the leg that pushes, once a pedal turn, and bobs with it
/// twice, by 0.2 to 0.5 m/s^2: at 0.8 turns a second, a soft walk's 1.6
/// steps a second, and the tables read a shuffle. Where its tilt is
/// reversed after each bob, the roll and the sway spread it by 0.14 to
/// 0.83 m/s^2 and the step channel moves 0.003 to 0.0076 with the bob
/// (0.015 and more in one frame in twenty, where it counts about 3 steps
/// in 3 s). A walk whose tilt is reversed so, the phone in a trouser
/// pocket whose thigh swing outweighs the step's braking, spreads it by
/// 0.85 and more where its step channel moves as little (a soft walk of
/// 1 m/s^2); no frame of the real walks has its tilt reversed. Below 0.1
/// the tilt is a sensor's noise (0.025 at 25 Hz), whose rhythm means
/// nothing.
constexpr float kLeastSeatedTiltMs2 = 0.1f;
constexpr float kMostSeatedTiltMs2 = 0.8f;
constexpr float kMostSeatedRange = 0.012f;
/// The most a seated rider's norm is skewed: a pedal stroke lifts the
/// pelvis as smoothly as it lets it down (under 0.1 in 97 % of the frames
/// that read a gait before, 0.23 at most), where a step's heel strike and
/// stance shape a walk's bounce (a soft walk whose tilt is reversed at each
/// step, 0.14 and more).
constexpr float kMostSeatedNormSkew = 0.1f;
/// Steps per 3 s beyond any walk's: 3.3 steps a second (a brisk walk takes
/// 2.6, the fitted runs 2.85 to 3).
constexpr float kMostWalkStepsPer3S = 10.0f;
/// m/s^2: the most a walk's mean norm lies above gravity. A hand that swings
/// hard with the stride lifts it by its pull towards the shoulder: up to
/// 3.5 over the default window of real walks, and the swinging hands the
/// tables are fitted on lift single frames to 4. A thigh swung by a run's
/// stride, with the phone in its pocket, lifts it by 4.6 and more, and such
/// a pocket's norm may rise once a stride, so that its steps come at a
/// walk's cadence.
constexpr float kMostWalkNormAboveGravityMs2 = 4.5f;

} // namespace

LdaClassifierMobile::LdaClassifierMobile()
    : LdaClassifier(lda::kPhoneFeatures, lda::kPhoneClasses, kPhoneCoarseStarts, 3, kRingLength,
                    {&lda::phoneMean_[0][0], &lda::phoneInvCovUpperTriangle_[0][0], lda::phonePrefactor_},
                    44444, kPhoneReferenceWindowUs)
{
    NodeManager& nodes = NodeManager::getInstance();
    nodes.addNode(this, &accInStats_, NodeInterface::NODE_SUBNODE, "AccInStats");
    nodes.addNode(this, &stepInStats_, NodeInterface::NODE_SUBNODE, "StepInStats");
}

void LdaClassifierMobile::reportNewMotion(const vnx_Mobile_Output_s* in)
{
    const float* a = in->accelerometer;
    const float norm = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    noteNorm(norm);
    thigh_.add(a, norm);
    sample_ = gaitNorm(norm);
    accInStats_.addSample(&sample_);
    float block = 0;
    if (gaitBlocks_.add(&sample_, &block))
        turns_.add(block);
    if (quickBlocks_.add(&sample_, &block))
        quickTurns_.add(block);
}

void LdaClassifierMobile::ShakeTurns::add(float norm)
{
    if (!started_) {
        started_ = true;
        extreme_ = low_ = high_ = norm;
        return;
    }
    if (direction_ == 0) {
        low_ = norm < low_ ? norm : low_;
        high_ = norm > high_ ? norm : high_;
        if (norm < high_ - kTurnMs2 || norm > low_ + kTurnMs2) {
            direction_ = norm < high_ - kTurnMs2 ? -1 : 1;
            turnedAt_ = direction_ < 0 ? high_ : low_;
            extreme_ = norm;
        }
        return;
    }
    const bool further = direction_ > 0 ? norm > extreme_ : norm < extreme_;
    const bool back = direction_ > 0 ? norm < extreme_ - kTurnMs2 : norm > extreme_ + kTurnMs2;
    if (back) {
        const float swing = extreme_ > turnedAt_ ? extreme_ - turnedAt_ : turnedAt_ - extreme_;
        turns_ += swing < kLargestShakeMs2 ? 1u : 0u;
        direction_ = static_cast<std::int8_t>(-direction_);
        turnedAt_ = extreme_;
    }
    if (further || back)
        extreme_ = norm;
}

void LdaClassifierMobile::reportNewStep(const vnx_StepDetector_Output_s* step)
{
    countSteps(step->rawStepFlags & 0xFFu, step->rawPosition);
    sample_ = step->rawPosition;
    stepInStats_.addSample(&sample_);
}

void LdaClassifierMobile::storeFrame()
{
    meanNormRing_[ringIndex_] = wholeStepsMeanNorm();
    stepsRing_[ringIndex_] = frameSteps();
    rangeRing_[ringIndex_] = stepInStats_.count > 0 ? stepInStats_.range(0) : 0.0f;
    turnsRing_[ringIndex_] = static_cast<float>(turns_.turns());
    quickTurnsRing_[ringIndex_] = static_cast<float>(quickTurns_.turns());
}

void LdaClassifierMobile::computeFeatures()
{
    const auto n = static_cast<float>(windowLength_);
    features_[0] = ringSum(meanNormRing_) / n - kGravityMs2;
    features_[1] = ringSum(rangeRing_) / n;
    features_[2] = perReferenceWindow(ringSum(stepsRing_));
}

void LdaClassifierMobile::resetKindStatistics()
{
    accInStats_.reset();
    stepInStats_.reset();
    for (int k = 0; k < kRingLength; ++k)
        meanNormRing_[k] = stepsRing_[k] = rangeRing_[k] = turnsRing_[k] = quickTurnsRing_[k] = 0;
    if (periodUs_ > 0) {
        gaitBlocks_.setPeriod(kFittedPeriod, periodUs_);
        quickBlocks_.setPeriod(kQuickBlock, periodUs_);
        thigh_.setPeriod(periodUs_);
    }
    thigh_.reset();
    turns_.reset();
    quickTurns_.reset();
}

void LdaClassifierMobile::endFrame()
{
    accInStats_.reset();
    stepInStats_.reset();
    turns_.startFrame();
    quickTurns_.startFrame();
}

bool LdaClassifierMobile::turnsQuickerThanAnyGait() const
{
    const float turns = perReferenceWindow(ringSum(turnsRing_));
    // Slower input has no finer blocks to tell a hand's tremor from a
    // road's buzz: within a trembling hand's count, a step channel that
    // moves as a walk's does tells them apart.
    if (periodUs_ > kQuickBlock.us()) {
        return turns > kMostGaitTurnsPer3S &&
               (turns > kMostTremblingWalkTurnsPer3S || features_[1] < kLeastTremblingWalkRange);
    }
    if (perReferenceWindow(ringSum(quickTurnsRing_)) <= kMostQuickGaitTurnsPer3S)
        return false;
    // A seated body may average a road's buzz out of the fitted blocks,
    // which then turn as a walk's do; the finer ones still turn with it.
    return turns > kMostGaitTurnsPer3S ||
           (features_[1] < kLeastTremblingWalkRange && thigh_.tiltSpread() < kMostBuzzingSeatTiltMs2);
}

bool LdaClassifierMobile::foldedBuzzOnTheTrunk() const
{
    return periodUs_ > kQuickBlock.us() &&
           perReferenceWindow(ringSum(turnsRing_)) > kMostSoftWalkTurnsPer3S &&
           features_[1] < kLeastSoftWalkRange && thigh_.tiltSpread() < kMostTrunkTiltMs2;
}

bool LdaClassifierMobile::softWalkInASteadyHand() const
{
    const float steps = features_[2];
    return steps >= kFewestSoftWalkStepsPer3S && steps <= kMostWalkStepsPer3S &&
           features_[1] >= kLeastSteadyHandWalkRange && thigh_.tiltSpread() < kMostSteadyHandTiltMs2 &&
           perReferenceWindow(ringSum(turnsRing_)) <= kMostSoftWalkTurnsPerStep * steps &&
           perReferenceWindow(ringSum(quickTurnsRing_)) <= kMostSoftWalkTurnsPerStep * steps;
}

bool LdaClassifierMobile::seatedRidersPelvis() const
{
    const float tilt = thigh_.tiltSpread();
    return tilt > kLeastSeatedTiltMs2 && tilt < kMostSeatedTiltMs2 && features_[1] < kMostSeatedRange &&
           std::fabs(thigh_.normSkew()) < kMostSeatedNormSkew && thigh_.tiltReversedAtEachRise();
}

std::uint8_t LdaClassifierMobile::decide()
{
    // A thigh that pedals: its swing, not a gait's bounce, moves the norm,
    // and the step channel counts its turns as steps. Nor a seated
    // rider's pelvis, whose bob the step channel counts.
    if (thigh_.pedalling() || seatedRidersPelvis()) {
        coarse_[kNotWalking] = 1.0f;
        return kNotWalking;
    }
    // Fewer steps than any gait takes. Nor a norm that turns quicker than
    // any gait's: a road's buzz under a cyclist whose pedal strokes, or the
    // buzz's slowest fold, count as a soft walk's steps.
    if (fewerStepsThanAnyGait(features_[2]) || turnsQuickerThanAnyGait() || foldedBuzzOnTheTrunk()) {
        coarse_[kNotWalking] = 1.0f;
        return kNotWalking;
    }
    const float run = coarse_[kRunning], walk = coarse_[kWalking], still = coarse_[kNotWalking];
    if (still > run && still > walk)
        return softWalkInASteadyHand() ? kWalking : kNotWalking;
    // A gait quicker than any walk's is a run: a run of 3.6 steps a second
    // lies beyond the fitted runs' cadences (up to 3 a second) as beyond
    // every walk's, and the class broadest in steps, a pocket's walk, took
    // most of its frames. Nor does any walk lift the norm as a run does.
    if (features_[2] > kMostWalkStepsPer3S || features_[0] > kMostWalkNormAboveGravityMs2)
        return kRunning;
    return walk > run ? kWalking : kRunning;
}

} // namespace vnx::activity
