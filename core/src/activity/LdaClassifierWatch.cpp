#include "activity/LdaClassifierWatch.h"

#include <cmath>

#include "activity/ldaModelTables.h"
#include "common/NodeManager.h"

namespace vnx::activity {

namespace {

constexpr std::uint8_t kWatchCoarseStarts[4] = {0, 5, 11, 16};
constexpr float kWatchReferenceWindowUs = 4000000.0f;

/// M2 / (count - 1); 0 below two samples (a frame of one sample has no spread).
float frameVariance(const LdaClassifier::Stats& stats)
{
    return stats.count >= 2 ? stats.variance(0) : 0.0f;
}

} // namespace

LdaClassifierWatch::LdaClassifierWatch()
    : LdaClassifier(lda::kWatchFeatures, lda::kWatchClasses, kWatchCoarseStarts, 4, kRingLength,
                    {&lda::watchMean_[0][0], &lda::watchInvCovUpperTriangle_[0][0], lda::watchPrefactor_},
                    42105, kWatchReferenceWindowUs)
{
    NodeManager& nodes = NodeManager::getInstance();
    nodes.addNode(this, &accInStats_, NodeInterface::NODE_SUBNODE, "AccInStats");
    nodes.addNode(this, &stepInStats_, NodeInterface::NODE_SUBNODE, "StepInStats");
    nodes.addNode(this, &rateStats_, NodeInterface::NODE_SUBNODE, "RateStats");
}

void LdaClassifierWatch::reportNewMotion(const vnx_Mobile_Output_s* in)
{
    const float* a = in->accelerometer;
    const float measured = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float norm = gaitNorm(measured);
    sample_ = norm;
    accInStats_.addSample(&sample_);
    float& lagged = lagNorms_[lagIndex_];
    const float lagS = periodSeconds(lagSamples_ * periodUs_);
    sample_ = (norm - lagged) / lagS;
    rateStats_.addSample(&sample_);
    lagSum_ += static_cast<double>(norm) - static_cast<double>(lagged);
    lagFilled_ = lagFilled_ < lagSamples_ ? lagFilled_ + 1 : lagSamples_;
    lagged = norm;
    lagIndex_ = lagIndex_ + 1 == lagSamples_ ? 0 : lagIndex_ + 1;
    noteNorm(measured, static_cast<float>(lagSum_ / lagFilled_));
}

void LdaClassifierWatch::reportNewStep(const vnx_StepDetector_Output_s* step)
{
    const std::uint32_t steps = step->rawStepFlags & 0xFFu;
    countSteps(steps, step->rawPosition);
    if (steps != 0)
        noteStepInterval(lastStepIntervalUs());
    vibrations_ = static_cast<std::uint8_t>(vibrations_ + ((step->rawStepFlags >> 8) & 0xFFu));
}

void LdaClassifierWatch::noteStepInterval(std::int32_t intervalUs)
{
    if (intervalUs <= 0 || intervalUs > kLongestGaitStepUs) {
        previousStepIntervalUs_ = 0;
        return;
    }
    if (previousStepIntervalUs_ > 0) {
        const auto change = static_cast<float>(intervalUs - previousStepIntervalUs_);
        const float share = 2.0f * std::fabs(change) / static_cast<float>(intervalUs + previousStepIntervalUs_);
        stepChangeSum_ += std::fmin(share, kLargestStepChange);
        stepChanges_ += 1.0f;
    }
    previousStepIntervalUs_ = intervalUs;
}

void LdaClassifierWatch::storeFrame()
{
    const std::uint8_t i = ringIndex_;
    meanNormRing_[i] = wholeStepsMeanNorm();
    normVarianceRing_[i] = frameVariance(accInStats_);
    stepsRing_[i] = frameSteps();
    vibrationRing_[i] = static_cast<float>(vibrations_);
    rateMeanRing_[i] = rateStats_.count > 0 ? rateStats_.mean[0] : 0.0f;
    rateVarianceRing_[i] = frameVariance(rateStats_);
    stepChangeSumRing_[i] = stepChangeSum_;
    stepChangesRing_[i] = stepChanges_;
}

void LdaClassifierWatch::computeFeatures()
{
    const auto n = static_cast<float>(windowLength_);
    features_[0] = ringSum(rateMeanRing_) / n;
    features_[1] = std::sqrt(ringSum(rateVarianceRing_) / n);
    features_[2] = ringSum(meanNormRing_) / n - kGravityMs2;
    // A shorter window or frame describes the same motion with the same
    // values: the norm's variance is averaged over the window's frames and
    // the counts are rates. Taken as plain sums over the ring, one 1-s frame
    // of a walk (two steps, a quarter of the variance) read as a still watch,
    // and 2-s frames doubled the steps of a walk into a run.
    features_[3] = std::sqrt(ringSum(normVarianceRing_) / n);
    features_[4] = perReferenceWindow(ringSum(vibrationRing_));
    features_[5] = perReferenceWindow(ringSum(stepsRing_));
    const float changes = ringSum(stepChangesRing_);
    stepChange_ = changes > 0 ? ringSum(stepChangeSumRing_) / changes : 0.0f;
}

void LdaClassifierWatch::resetKindStatistics()
{
    vibrations_ = 0;
    previousStepIntervalUs_ = 0;
    stepChangeSum_ = stepChanges_ = stepChange_ = 0;
    // Until the lag is filled the rates are taken from 0, as the first rate
    // of 25 Hz input always was.
    lagSamples_ = periodUs_ > 0 ? kFittedPeriod.samplesPer(periodUs_) : 1;
    lagSamples_ = lagSamples_ > kLagCapacity ? kLagCapacity : lagSamples_;
    lagIndex_ = 0;
    lagFilled_ = 0;
    lagSum_ = 0;
    for (float& norm : lagNorms_)
        norm = 0;
    accInStats_.reset();
    stepInStats_.reset();
    rateStats_.reset();
    for (int k = 0; k < kRingLength; ++k)
        meanNormRing_[k] = normVarianceRing_[k] = stepsRing_[k] = vibrationRing_[k] = rateMeanRing_[k] =
            rateVarianceRing_[k] = stepChangeSumRing_[k] = stepChangesRing_[k] = 0;
}

void LdaClassifierWatch::endFrame()
{
    vibrations_ = 0;
    stepChangeSum_ = stepChanges_ = 0;
    accInStats_.reset();
    stepInStats_.reset();
    rateStats_.reset();
}

std::uint8_t LdaClassifierWatch::decide()
{
    // The largest group; the lower one wins a tie. A window with fewer steps
    // than any gait is still or a motion of the arm, whatever its norm
    // does: a wearer standing in a lift that speeds up and slows down read
    // as a slow walk whose arm's arc cancels its bounce. A car's shaking
    // with a step counted now and then read so too. So is a window whose
    // steps each came long after the one before: the lift's start or stop
    // counted as a step, alone in a frame of one, read as a slow walk's.
    // And so is a car's body bouncing on its springs, counted as quick steps
    // or as steps with no walk's even rhythm that hardly move the norm, and
    // a hand on a fixed bicycle's bars rocked at a run's pace.
    const bool noGait = fewerStepsThanAnyGait(features_[5]) || isShaking(features_[3], features_[1]) ||
                        noStepHasAGaitsRhythm() ||
                        isBouncingTooSoftlyForItsPace(features_[2], features_[3], features_[5]) ||
                        isBouncingUnevenly(features_[2], features_[3], stepChange_) ||
                        isRockingTooSoftlyForARun(features_[2], features_[3], features_[5]);
    const std::uint8_t first = noGait ? kNotWalking : 0;
    std::uint8_t best = first;
    for (auto g = static_cast<std::uint8_t>(first + 1); g < 4; ++g)
        if (coarse_[g] > coarse_[best])
            best = g;
    return best;
}

} // namespace vnx::activity
