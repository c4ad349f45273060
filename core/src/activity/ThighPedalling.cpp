#include "activity/ThighPedalling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "activity/LdaClassifier.h"

namespace vnx::activity {

namespace {

/// Each block fades the sums by this: exp(-0.12 s / 4 s), a time constant
/// of three to six pedal turns or strides.
constexpr double kFade = 0.9704;

/// The smallest eigenvalue of a symmetric 3x3 matrix (its trigonometric
/// solution: the eigenvalues are the mean plus 2p cos of three angles).
double smallestEigenvalue(const double (&c)[3][3])
{
    const double mean = (c[0][0] + c[1][1] + c[2][2]) / 3.0;
    const double offDiagonal = c[0][1] * c[0][1] + c[0][2] * c[0][2] + c[1][2] * c[1][2];
    double spread = 2.0 * offDiagonal;
    for (int k = 0; k < 3; ++k)
        spread += (c[k][k] - mean) * (c[k][k] - mean);
    const double p = std::sqrt(spread / 6.0);
    if (p <= 0)
        return mean;
    double b[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            b[i][j] = (c[i][j] - (i == j ? mean : 0.0)) / p;
    const double halfDeterminant = 0.5 * (b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                                          b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                                          b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]));
    const double angle = std::acos(std::clamp(halfDeterminant, -1.0, 1.0)) / 3.0;
    return mean + 2.0 * p * std::cos(angle + 2.0 * std::numbers::pi / 3.0);
}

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
    norm3_ = kFade * norm3_ + n * n * n;
    for (int k = 0; k < 3; ++k) {
        acc_[k] = kFade * acc_[k] + v[k];
        normAcc_[k] = kFade * normAcc_[k] + n * v[k];
    }
    const double products[6] = {v[0] * v[0], v[1] * v[1], v[2] * v[2], v[0] * v[1], v[0] * v[2], v[1] * v[2]};
    for (int k = 0; k < 6; ++k)
        accAcc_[k] = kFade * accAcc_[k] + products[k];
    addLags(v, n);
}

void ThighPedalling::addLags(const double* block, double norm)
{
    const double length = std::sqrt(acc_[0] * acc_[0] + acc_[1] * acc_[1] + acc_[2] * acc_[2]);
    if (length <= 0)
        return;
    const double along = (block[0] * acc_[0] + block[1] * acc_[1] + block[2] * acc_[2]) / length;
    Past now;
    now.norm = norm - norm_ / weight_;
    for (int k = 0; k < 3; ++k) {
        now.tilt[k] = block[k] - along * acc_[k] / length;
        slowTilt_[k] += kSlowTiltShare * (now.tilt[k] - slowTilt_[k]);
        now.quickTilt[k] = now.tilt[k] - slowTilt_[k];
    }
    past_[next_] = now;
    const int size = kLongestLag + 1;
    filled_ = std::min(filled_ + 1, size);
    for (int lag = 0; lag < filled_; ++lag) {
        const Past& then = past_[(next_ - lag + size) % size];
        normLag_[lag] = kFade * normLag_[lag] + now.norm * then.norm;
        tiltLag_[lag] = kFade * tiltLag_[lag] +
                        now.tilt[0] * then.tilt[0] + now.tilt[1] * then.tilt[1] + now.tilt[2] * then.tilt[2];
        quickTiltLag_[lag] = kFade * quickTiltLag_[lag] + now.quickTilt[0] * then.quickTilt[0] +
                             now.quickTilt[1] * then.quickTilt[1] + now.quickTilt[2] * then.quickTilt[2];
    }
    next_ = (next_ + 1) % size;
}

int ThighPedalling::normPeriod() const
{
    if (normLag_[0] <= 0 || tiltLag_[0] <= 0)
        return 0;
    // The first lag that repeats the norm better than both neighbours.
    for (int lag = kShortestLag; lag < kLongestLag; ++lag) {
        const double here = normLag_[lag];
        if (here >= kRhythmicNorm * normLag_[0] && here >= normLag_[lag - 1] && here >= normLag_[lag + 1])
            return lag;
    }
    return 0;
}

bool ThighPedalling::tiltInStepWithNorm() const
{
    const int lag = normPeriod();
    return lag > 0 && tiltLag_[lag] >= kTiltInStep * tiltLag_[0];
}

float ThighPedalling::normSkew() const
{
    if (weight_ <= 0)
        return 0.0f;
    const double mean = norm_ / weight_;
    const double variance = norm2_ / weight_ - mean * mean;
    if (variance <= 0)
        return 0.0f;
    const double third = norm3_ / weight_ - 3.0 * mean * (norm2_ / weight_) + 2.0 * mean * mean * mean;
    return static_cast<float>(third / (variance * std::sqrt(variance)));
}

bool ThighPedalling::tiltReversedAtEachRise() const
{
    const int lag = normPeriod();
    return lag > 0 && quickTiltLag_[0] > 0 && quickTiltLag_[lag] <= -kTiltReversed * quickTiltLag_[0];
}

bool ThighPedalling::moments(Moments& m) const
{
    if (weight_ <= 0)
        return false;
    for (int k = 0; k < 3; ++k)
        m.mean[k] = acc_[k] / weight_;
    const double length = std::sqrt(m.mean[0] * m.mean[0] + m.mean[1] * m.mean[1] + m.mean[2] * m.mean[2]);
    if (length <= 0)
        return false;
    for (int k = 0; k < 3; ++k)
        m.up[k] = m.mean[k] / length;
    // The acceleration's covariance (from the products xx, yy, zz, xy, xz,
    // yz): its trace less its part along the mean direction is the tilt's
    // variance.
    constexpr int kProduct[3][3] = {{0, 3, 4}, {3, 1, 5}, {4, 5, 2}};
    double along = 0;
    m.trace = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double c = accAcc_[kProduct[i][j]] / weight_ - m.mean[i] * m.mean[j];
            m.covariance[i][j] = c;
            along += m.up[i] * c * m.up[j];
            m.trace += i == j ? c : 0.0;
        }
    }
    m.tiltVariance = m.trace - along;
    return true;
}

float ThighPedalling::tiltSpread() const
{
    Moments m;
    return moments(m) && m.tiltVariance > 0 ? static_cast<float>(std::sqrt(m.tiltVariance)) : 0.0f;
}

bool ThighPedalling::pedalling() const
{
    Moments m;
    if (!moments(m))
        return false;
    const double* mean = m.mean;
    const double* up = m.up;
    const double tiltVariance = m.tiltVariance;
    const double meanNorm = norm_ / weight_;
    const double normVariance = norm2_ / weight_ - meanNorm * meanNorm;
    const double least = kLeastTiltMs2, most = kMostTiltMs2, leastInPlane = kLeastTiltInPlaneMs2;
    const double mostBuzzed = kMostBuzzedSwingTiltMs2;
    if (tiltVariance >= most * most || normVariance <= 0)
        return false;
    // The swing turns the device about the hip's axis alone: every
    // acceleration lies in the thigh's plane of swing, and the tilt repeats
    // with each of the norm's rises. A small swing on a road adds too
    // little to the norm for the buzz to leave it a rhythm at all.
    if (tiltVariance > leastInPlane * leastInPlane &&
        smallestEigenvalue(m.covariance) < kOutOfPlaneShare * m.trace &&
        (tiltInStepWithNorm() || (normPeriod() == 0 && tiltVariance < mostBuzzed * mostBuzzed)))
        return true;
    if (tiltVariance <= least * least)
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
