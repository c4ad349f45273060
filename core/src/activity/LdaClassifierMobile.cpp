#include "activity/LdaClassifierMobile.h"

#include <cmath>

#include "activity/ldaModelTables.h"
#include "common/NodeManager.h"

namespace vnx::activity {

namespace {

constexpr std::uint8_t kPhoneCoarseStarts[3] = {0, 4, 12};
constexpr int kRunning = 0, kWalking = 1;
constexpr float kPhoneReferenceWindowUs = 3000000.0f;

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
    sample_ = gaitNorm(norm);
    accInStats_.addSample(&sample_);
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
        meanNormRing_[k] = stepsRing_[k] = rangeRing_[k] = 0;
}

void LdaClassifierMobile::endFrame()
{
    accInStats_.reset();
    stepInStats_.reset();
}

std::uint8_t LdaClassifierMobile::decide()
{
    // Fewer than two steps per 3 s. The rate, not the window's own count: a
    // one-frame window of a slow walk holds a single step in some frames.
    if (features_[2] < 2.0f) {
        coarse_[kNotWalking] = 1.0f;
        return kNotWalking;
    }
    const float run = coarse_[kRunning], walk = coarse_[kWalking], still = coarse_[kNotWalking];
    if (still > run && still > walk)
        return kNotWalking;
    return walk > run ? kWalking : kRunning;
}

} // namespace vnx::activity
