#include "gyroBias/OffsetWindowCheck.h"

#include <cmath>

#include "numerics/sampleRate.h"
#include "numerics/wideToDouble.h"

namespace vnx {

namespace {

// The window totals are kept as exact integers of this unit (m/s^2): any
// acceleration of a real accelerometer, well below 2^16 m/s^2, is a whole
// number of it, and the totals of a window fit 64 bits (squares 128 bits).
// Summed as floating-point numbers sample by sample they came out the same
// wherever no partial total rounded.
constexpr double kFixedUnit = 0x1p-40;
constexpr double kFixedUnitSq = 0x1p-80;
constexpr double kFixedLimit = 0x1p56; // 2^16 m/s^2

/// `value` (m/s^2) as a whole number of kFixedUnit; false when it is not
/// one or lies beyond the limit (NaN included).
bool toFixed(float value, std::int64_t& fixed)
{
    const double scaled = static_cast<double>(value) / kFixedUnit;
    if (!(std::fabs(scaled) < kFixedLimit))
        return false;
    fixed = static_cast<std::int64_t>(scaled);
    return static_cast<double>(fixed) == scaled;
}

/// Whether atan2(y, x) > limit, for y >= 0 and limit >= 0, as the library
/// call answers it. Where bounds of the arc tangent (atan z lies between
/// z - z^3/3 and z for z >= 0, and atan2 between pi/2 and pi for x <= 0)
/// settle it with a margin far beyond the call's error of one unit in the
/// last place, the call is left out; a close case (or NaN) asks the library.
bool angleExceeds(double y, double x, double limit)
{
    constexpr double kMargin = 1e-9;
    if (limit >= 0.0) {
        if (x > 0.0) {
            const double z = y / x;
            if (z * (1.0 + kMargin) < limit)
                return false;
            if (z * (1.0 - z * z / 3.0) > limit * (1.0 + kMargin))
                return true;
        } else if (x < 0.0 || y > 0.0) {
            if (limit < 1.5) // pi/2 = 1.5708
                return true;
            if (limit > 3.2) // pi = 3.1416
                return false;
        }
    }
    return std::atan2(y, x) > limit;
}

/// The larger of a and b as std::fmax answers it (a NaN loses), inline:
/// for the non-negative operands here no signed zero can tell the forms apart.
double largerOf(double a, double b)
{
    return a < b || std::isnan(a) ? b : a;
}

/// A window total in kFixedUnit as m/s^2.
double fromFixed(std::uint64_t total)
{
    return static_cast<double>(static_cast<std::int64_t>(total)) * kFixedUnit;
}

} // namespace

void OffsetWindowCheck::init(const FixedPointCal::Output& cal, std::uint8_t rsChannels)
{
    rsChannels_ = clampRsChannels(rsChannels);
    const std::int32_t n = roundWindowLength(cal.rate * gyroBias::kShortWindowS);
    length_ = n < kParams.minSamples ? kParams.minSamples : (n > kMaxEntries ? kMaxEntries : n);
    accNoise_ = cal.accNoise.infNorm();
    calibrationBound_ = gyroBias::OffsetRange::of(cal);
    reset();
}

void OffsetWindowCheck::reset()
{
    filled_ = 0;
    newest_ = 0;
    ring_[0] = Entry{};
    turning_ = false;
    gravity_ = Vector3{};
    gravityKnown_ = false;
}

int OffsetWindowCheck::back(int index, int steps) const
{
    const int i = index - steps;
    return i < 0 ? i + length_ + 1 : i;
}

void OffsetWindowCheck::process(const Vector3& acc)
{
    const Entry& previous = ring_[newest_];
    newest_ = newest_ == length_ ? 0 : newest_ + 1;
    Entry& entry = ring_[newest_];
    entry.acc = acc;
    bool inRange = true;
    unsigned __int128 diffSq = 0;
    for (int i = 0; i < 3; ++i) {
        std::int64_t fixed = 0;
        inRange = toFixed(acc[i].value(), fixed) && inRange;
        // A difference taken across an out-of-range sample is never read:
        // every window holding it is judged sample by sample.
        const std::int64_t d = filled_ > 0 ? fixed - lastFixed_[i] : 0;
        diffSq += static_cast<unsigned __int128>(static_cast<__int128>(d) * d);
        entry.sum[i] = previous.sum[i] + static_cast<std::uint64_t>(fixed);
        lastFixed_[i] = fixed;
    }
    entry.diffSq = previous.diffSq + diffSq;
    entry.outOfRange = previous.outOfRange + (inRange ? 0u : 1u);
    if (filled_ < length_)
        ++filled_;
    evaluate();
}

void OffsetWindowCheck::evaluate()
{
    const int n = filled_;
    const int half = n / 2;
    const int oldest = back(newest_, n - 1);
    const Entry& before = ring_[back(newest_, n)];
    const Entry& last = ring_[newest_];
    if (last.outOfRange != before.outOfRange) {
        evaluateSampleBySample(oldest);
        return;
    }
    // Means of the older and the newer half (the middle entry of an odd
    // count belongs to neither), and the noise from successive differences.
    const Entry& olderEnd = ring_[back(newest_, n - half)];
    const Entry& newerStart = ring_[back(newest_, half)];
    double older[3];
    double newer[3];
    for (int i = 0; i < 3; ++i) {
        older[i] = fromFixed(olderEnd.sum[i] - before.sum[i]);
        newer[i] = fromFixed(last.sum[i] - newerStart.sum[i]);
    }
    const double diffSq = wideToDouble(last.diffSq - ring_[oldest].diffSq) * kFixedUnitSq;
    judge(older, newer, diffSq, n);
}

void OffsetWindowCheck::evaluateSampleBySample(int oldest)
{
    const int n = filled_;
    const int half = n / 2;
    double older[3] = {0.0, 0.0, 0.0};
    double newer[3] = {0.0, 0.0, 0.0};
    double diffSq = 0.0;
    int index = oldest;
    const Vector3* previous = nullptr;
    for (int k = 0; k < n; ++k) {
        const Vector3& a = ring_[index].acc;
        for (int i = 0; i < 3; ++i) {
            const double v = a[i].value();
            if (k < half)
                older[i] += v;
            else if (k >= n - half)
                newer[i] += v;
            if (previous != nullptr) {
                const double d = v - (*previous)[i].value();
                diffSq += d * d;
            }
        }
        previous = &a;
        index = index == length_ ? 0 : index + 1;
    }
    judge(older, newer, diffSq, n);
}

void OffsetWindowCheck::judge(const double older[3], const double newer[3], double diffSq, int n)
{
    const int half = n / 2;
    double sum[3];
    for (int i = 0; i < 3; ++i)
        sum[i] = older[i] + newer[i];
    const double sumNorm = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const double meanNorm = half > 0 ? sumNorm / (2.0 * half) : 0.0;
    if (meanNorm < kParams.minGravityMps2 || n < kParams.minSamples) {
        gravity_ = Vector3{};
        gravityKnown_ = false;
        // Without a direction of gravity the accelerometer cannot vouch for
        // a device at rest.
        turning_ = n >= kParams.minSamples;
        return;
    }
    // A unit vector (or NaN), never zero.
    gravity_ = Vector3{Fp32(static_cast<float>(sum[0] / sumNorm)), Fp32(static_cast<float>(sum[1] / sumNorm)),
                       Fp32(static_cast<float>(sum[2] / sumNorm))};
    gravityKnown_ = true;

    const double c[3] = {older[1] * newer[2] - older[2] * newer[1], older[2] * newer[0] - older[0] * newer[2],
                         older[0] * newer[1] - older[1] * newer[0]};
    const double d = older[0] * newer[0] + older[1] * newer[1] + older[2] * newer[2];
    const double crossNorm = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);

    // The noise from successive differences, which a steady turn raises far
    // less than it raises the spread.
    const double declared = static_cast<double>(accNoise_.value());
    const double measuredSq = diffSq / (2.0 * 3.0 * static_cast<double>(n - 1));
    const double noise = std::sqrt(largerOf(declared * declared, measuredSq));
    // Each half mean carries noise / sqrt(half) per axis; their difference
    // across the direction of gravity, as an angle:
    const double angleNoise = noise * std::sqrt(2.0 / half) / meanNorm;
    // The angle between the half means against that noise.
    turning_ = angleExceeds(crossNorm, d, kParams.turnSigmas * angleNoise);
}

bool OffsetWindowCheck::plausible(const Vector3& m, const Vector3* reference, Fp32 bound,
                                  bool requireStill) const
{
    if (turning_ && requireStill)
        return false;
    if (rsChannels_ == 3) {
        // Channel c is axis c: the same test without the per-channel
        // placement, as it runs every sample.
        for (int i = 0; i < 3; ++i)
            if (!(abs(m[i]) <= calibrationBound_))
                return false;
        if (reference == nullptr || !gravityKnown_)
            return reference == nullptr;
        return !(abs(dot(m - *reference, gravity_)) > bound);
    }
    Vector3 difference{};
    for (int c = 0; c < rsChannels_; ++c) {
        if (!(abs(m[c]) <= calibrationBound_))
            return false;
        difference[rsAxisOfChannel(c, rsChannels_)] =
            reference != nullptr ? m[c] - (*reference)[c] : Fp32(0.0f);
    }
    if (reference == nullptr || !gravityKnown_)
        return reference == nullptr;
    return !(abs(dot(difference, gravity_)) > bound);
}

} // namespace vnx
