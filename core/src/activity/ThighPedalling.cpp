#include "activity/ThighPedalling.h"

#include <cmath>

#include "activity/LdaClassifier.h"

namespace vnx::activity {

namespace {

/// Each block fades the sums by this: exp(-0.12 s / 4 s), a time constant
/// of three to six pedal turns or strides.
constexpr double kFade = 0.9704;

} // namespace

void ThighPedalling::reset()
{
    const BlockAverage<3> blocks = blocks_;
    *this = {};
    blocks_ = blocks;
    blocks_.restart();
}

void ThighPedalling::add(const float* acceleration, float norm)
{
    // A knock beyond any stride's landing is the device hitting something:
    // its size is the gait norm's, its direction the sample's.
    const float scale =
        norm > LdaClassifier::kHighestBodyNormMs2 ? LdaClassifier::kHighestBodyNormMs2 / norm : 1.0f;
    const float sample[3] = {acceleration[0] * scale, acceleration[1] * scale, acceleration[2] * scale};
    float a[3];
    if (!blocks_.add(sample, a))
        return;
    const double v[3] = {a[0], a[1], a[2]};
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The sums fade but never restart: a damaged block would stay in them.
    if (!std::isfinite(n))
        return;
    weight_ = kFade * weight_ + 1.0;
    norm_ = kFade * norm_ + n;
    norm2_ = kFade * norm2_ + n * n;
    for (int k = 0; k < 3; ++k) {
        acc_[k] = kFade * acc_[k] + v[k];
        normAcc_[k] = kFade * normAcc_[k] + n * v[k];
    }
    const double products[6] = {v[0] * v[0], v[1] * v[1], v[2] * v[2], v[0] * v[1], v[0] * v[2], v[1] * v[2]};
    for (int k = 0; k < 6; ++k)
        accAcc_[k] = kFade * accAcc_[k] + products[k];
}

bool ThighPedalling::pedalling() const
{
    if (weight_ <= 0)
        return false;
    double mean[3];
    for (int k = 0; k < 3; ++k)
        mean[k] = acc_[k] / weight_;
    const double length = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
    if (length <= 0)
        return false;
    const double up[3] = {mean[0] / length, mean[1] / length, mean[2] / length};
    const double meanNorm = norm_ / weight_;
    // The acceleration's covariance (from the products xx, yy, zz, xy, xz,
    // yz): its trace less its part along the mean direction is the tilt's
    // variance.
    constexpr int kProduct[3][3] = {{0, 3, 4}, {3, 1, 5}, {4, 5, 2}};
    double trace = 0, along = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double c = accAcc_[kProduct[i][j]] / weight_ - mean[i] * mean[j];
            along += up[i] * c * up[j];
            trace += i == j ? c : 0.0;
        }
    }
    const double tiltVariance = trace - along;
    const double normVariance = norm2_ / weight_ - meanNorm * meanNorm;
    const double least = kLeastTiltMs2, most = kMostTiltMs2;
    if (tiltVariance <= least * least || tiltVariance >= most * most || normVariance <= 0)
        return false;
    // The norm's covariance with the acceleration, less its part along the
    // mean direction: its covariance with the tilt.
    double withNorm[3];
    for (int k = 0; k < 3; ++k)
        withNorm[k] = normAcc_[k] / weight_ - meanNorm * mean[k];
    const double withNormAlong = withNorm[0] * up[0] + withNorm[1] * up[1] + withNorm[2] * up[2];
    double shared = 0;
    for (int k = 0; k < 3; ++k) {
        const double across = withNorm[k] - withNormAlong * up[k];
        shared += across * across;
    }
    return shared >= kFollowingShare * tiltVariance * normVariance;
}

} // namespace vnx::activity
