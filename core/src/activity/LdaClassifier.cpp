#include "activity/LdaClassifier.h"

#include <cmath>

#include "common/NodeManager.h"
#include "common/statusCode.h"

namespace vnx::activity {

namespace {

constexpr float kLowestScore = -2147483648.0f;
/// Steps further apart than this are no rhythm (each counts whole in its
/// frame). Up to it the frames share them out: peaks every 2 s (a road's
/// buzz folded down by 25 Hz sampling) read half a step a frame, not a
/// whole step in every other frame, as fast as a slow walk.
constexpr std::int32_t kLongestStepUs = 4000000;

} // namespace

LdaClassifier::LdaClassifier(int featureCount, int fineCount, const std::uint8_t* coarseStarts,
                             int coarseCount, int ringLength, Model model, std::int32_t maximumPeriodUs,
                             float referenceWindowUs)
    : featureCount_(featureCount), fineCount_(fineCount), coarseCount_(coarseCount), ringLength_(ringLength),
      model_(model), maximumPeriodUs_(maximumPeriodUs), referenceWindowUs_(referenceWindowUs)
{
    for (int g = 0; g < coarseCount; ++g)
        coarseStarts_[g] = coarseStarts[g];
    coarseStarts_[coarseCount] = static_cast<std::uint8_t>(fineCount);
}

LdaClassifier::~LdaClassifier()
{
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int LdaClassifier::init(const vnx_ActivityClassifier_Lda_Config_s* config)
{
    // The window indexes the rings: it must fit them, and 0 would leave the
    // ring index without a modulus.
    if (config == nullptr || config->windowLength == 0 || config->windowLength > ringLength_)
        return VNX_STATUS_INVALID_CONFIG;
    windowLength_ = config->windowLength;
    resetAllStatistics();
    return VNX_STATUS_SUCCESS;
}

void LdaClassifier::applyInputPeriod(bool maximum, std::int32_t& periodUs) const
{
    const std::int32_t limit = maximum ? maximumPeriodUs_ : kFittedPeriod.us();
    if (periodUs > limit)
        periodUs = limit;
}

void LdaClassifier::changePeriod(std::int32_t periodUs)
{
    if (!enabled_)
        return;
    periodUs_ = periodUs;
    resetAllStatistics();
}

void LdaClassifier::resetAllStatistics()
{
    steps_ = 0;
    ringIndex_ = 0;
    for (float& f : features_)
        f = 0;
    for (float& c : coarse_)
        c = 0;
    class_ = kNoDecision;
    framesSeen_ = 0;
    for (float& us : frameUsRing_)
        us = 0;
    for (bool& bodily : bodilyRing_)
        bodily = true;
    for (int k = 0; k < kMaxRingLength; ++k)
        samplesRing_[k] = movingRing_[k] = rhythmicStepsRing_[k] = loneStepsRing_[k] = 0;
    movingInFrame_ = 0;
    rhythmicStepsInFrame_ = loneStepsInFrame_ = 0;
    normSum_ = 0;
    frameGait_ = stepGait_ = wholeStepsGait_ = {};
    frameHasStep_ = false;
    sinceStepUs_ = -1;
    stepIntervalUs_ = 0;
    sinceRiseUs_ = -1;
    positionHeldUs_ = 0;
    lastPosition_ = 0;
    phaseAtFrameStart_ = 0;
    frameSteps_ = 0;
    resetKindStatistics();
}

void LdaClassifier::countSteps(std::uint32_t stepFlags, float position)
{
    // The clocks stop past the longest step: they only have to tell that.
    if (sinceStepUs_ >= 0 && sinceStepUs_ <= kLongestStepUs)
        sinceStepUs_ += periodUs_;
    if (sinceRiseUs_ >= 0 && sinceRiseUs_ <= kLongestStepUs)
        sinceRiseUs_ += periodUs_;
    if (positionHeldUs_ <= kLongestStepUs)
        positionHeldUs_ += periodUs_;
    if (position != lastPosition_) {
        // The channel's position rose through zero within the span it was
        // held: the rise is placed in it by the share of the change after
        // it.
        if (lastPosition_ < 0.0f && position >= 0.0f)
            sinceRiseUs_ = static_cast<std::int32_t>(static_cast<float>(positionHeldUs_) * position /
                                                     (position - lastPosition_));
        lastPosition_ = position;
        positionHeldUs_ = 0;
    }
    if (stepFlags == 0)
        return;
    steps_ = static_cast<std::uint8_t>(steps_ + stepFlags);
    if (frameHasStep_)
        wholeStepsGait_.add(stepGait_);
    frameHasStep_ = true;
    stepGait_ = {};
    // The step is timed by the rise that led to it: the channel flags it a
    // whole block of the gait channels late at worst, and a walk's steps
    // timed by their blocks read up to a tenth faster or slower by turns.
    const std::int32_t sinceStart =
        sinceRiseUs_ >= 0 && (sinceStepUs_ < 0 || sinceRiseUs_ < sinceStepUs_) ? sinceRiseUs_ : 0;
    if (sinceStepUs_ >= 0)
        stepIntervalUs_ = sinceStepUs_ - sinceStart;
    if (sinceStepUs_ >= 0 && stepIntervalUs_ <= kLongestGaitStepUs)
        rhythmicStepsInFrame_ += stepFlags;
    else
        loneStepsInFrame_ += stepFlags;
    sinceStepUs_ = sinceStart;
}

float LdaClassifier::stepPhase() const
{
    if (sinceStepUs_ < 0 || stepIntervalUs_ <= 0 || stepIntervalUs_ > kLongestStepUs)
        return 0.0f;
    const float phase = static_cast<float>(sinceStepUs_) / static_cast<float>(stepIntervalUs_);
    return phase < 1.0f ? phase : 1.0f;
}

float LdaClassifier::wholeStepsMeanNorm() const
{
    const NormSum& over = wholeStepsGait_.samples > 0 ? wholeStepsGait_ : frameGait_;
    return over.samples > 0 ? static_cast<float>(over.sum / over.samples) : 0.0f;
}

float LdaClassifier::perReferenceWindow(float count) const
{
    const float windowUs = ringSum(frameUsRing_);
    return windowUs > 0 ? count * (referenceWindowUs_ / windowUs) : 0.0f;
}

float LdaClassifier::logLikelihood(const float* features, const float* mean, const float* upperTriangle,
                                   float prefactor, int featureCount)
{
    float e[kMaxFeatures];
    for (int i = 0; i < featureCount; ++i)
        e[i] = features[i] - mean[i];
    float d2 = 0;
    int t = 0;
    for (int i = 0; i < featureCount; ++i) {
        for (int j = i; j < featureCount; ++j, ++t) {
            // Off-diagonal terms stand for both halves of the symmetric matrix.
            const float term = upperTriangle[t] * e[i] * e[j];
            d2 += i == j ? term : 2.0f * term;
        }
    }
    return prefactor - 0.5f * d2;
}

void LdaClassifier::CalculateFineProbabilities()
{
    const int triangle = featureCount_ * (featureCount_ + 1) / 2;
    float score[kMaxFineClasses];
    float largest = kLowestScore;
    for (int k = 0; k < fineCount_; ++k) {
        score[k] = logLikelihood(features_, model_.mean + k * featureCount_,
                                 model_.upperTriangle + k * triangle, model_.prefactor[k], featureCount_);
        if (score[k] > largest)
            largest = score[k];
    }
    double sum = 0;
    for (int k = 0; k < fineCount_; ++k) {
        fine_[k] = std::exp(static_cast<double>(score[k]) - static_cast<double>(largest));
        sum += fine_[k];
    }
    for (int k = 0; k < fineCount_; ++k)
        fine_[k] /= sum;
}

void LdaClassifier::CalculateCoarseProbabilities()
{
    for (int g = 0; g < coarseCount_; ++g) {
        double sum = 0;
        for (int k = coarseStarts_[g]; k < coarseStarts_[g + 1]; ++k)
            sum += fine_[k];
        coarse_[g] = static_cast<float>(sum);
    }
    bool bodily = true;
    for (bool b : bodilyRing_)
        bodily = bodily && b;
    const bool warmingUp = framesSeen_ < windowLength_;
    if (warmingUp)
        ++framesSeen_;
    if (warmingUp || !bodily) {
        class_ = kNoDecision;
        for (float& c : coarse_)
            c = 0;
        return;
    }
    const float samples = ringSum(samplesRing_);
    if (ringSum(movingRing_) < kLeastMovingShare * samples) {
        for (float& c : coarse_)
            c = 0;
        coarse_[kNotWalking] = 1.0f;
        class_ = kNotWalking;
        return;
    }
    class_ = decide();
}

void LdaClassifier::generateOutput(LdaClassifier_Output_s* out)
{
    if (!enabled_) {
        out->classCode = kNoDecision;
        return;
    }
    frameUsRing_[ringIndex_] = static_cast<float>(samplesInFrame()) * static_cast<float>(periodUs_);
    const std::uint32_t samples = samplesInFrame();
    const auto meanNorm = samples > 0 ? static_cast<float>(normSum_ / samples) : 0.0f;
    const bool steadyAway =
        frameNormDeviation() < kSteadyDeviationMs2 &&
        (meanNorm - kGravityMs2 > kSteadyOffsetMs2 || kGravityMs2 - meanNorm > kSteadyOffsetMs2);
    bodilyRing_[ringIndex_] =
        meanNorm >= kLowestBodyNormMs2 && meanNorm <= kHighestBodyNormMs2 && !steadyAway;
    samplesRing_[ringIndex_] = static_cast<float>(samples);
    movingRing_[ringIndex_] = static_cast<float>(movingInFrame_);
    movingInFrame_ = 0;
    rhythmicStepsRing_[ringIndex_] = static_cast<float>(rhythmicStepsInFrame_);
    loneStepsRing_[ringIndex_] = static_cast<float>(loneStepsInFrame_);
    rhythmicStepsInFrame_ = loneStepsInFrame_ = 0;
    normSum_ = 0;
    const float phaseAtEnd = stepPhase();
    frameSteps_ = static_cast<float>(steps_) + phaseAtEnd - phaseAtFrameStart_;
    phaseAtFrameStart_ = phaseAtEnd;
    storeFrame();
    frameGait_ = stepGait_ = wholeStepsGait_ = {};
    frameHasStep_ = false;
    ringIndex_ = static_cast<std::uint8_t>((ringIndex_ + 1) % windowLength_);
    computeFeatures();
    CalculateFineProbabilities();
    CalculateCoarseProbabilities();
    out->classCode = CompileOutput();
    steps_ = 0;
    endFrame();
}

} // namespace vnx::activity
