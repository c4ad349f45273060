/*
 * Maps a device orientation quaternion to screen coordinates: its yaw and pitch, measured against
 * a reference orientation, go through a 3x3 map whose first two rows give x and y. The
 * eight-argument updateMap builds that map from per-axis anchors and given gains. The six-argument
 * one runs orientationMapping, which stores weighted (yaw, pitch, x, y) samples, fits the map once
 * they spread far enough and uses a provisional map until then. alignPointer and
 * alignPointerDirect steer a pointer velocity toward the mapped point and keep mappedPoint_ and
 * error_ for the next call. Learned values live in state_; resetAlignment zeroes it and
 * clearLearned restarts learning.
 */
#include "pointerEngine/PointerAlignment.h"

#include <cmath>
#include <cstring>

#include "numerics/rtNonFinite.h"
#include "pointerEngine/orientationMappingMath.h"

namespace vnx {

namespace {

using Quaternion = PointerAlignment::Quaternion;

// Velocities and target offsets at or below this length count as having no direction, so
// adjustVeloctiy2d returns the velocity unchanged instead of dividing by that length.
constexpr float kNoDirection = 1e-7f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxErrorScaleLimit = 100.0f; // beyond this maxError leaves scale and angle alone
// The filter mean counts at most 3750 values, after which each new value moves it by 1/3750 of its
// distance. It replaces the gains only once more than 100 values have been counted.
constexpr std::uint32_t kMeanCountCap = 3750;
constexpr std::uint32_t kMeanCountTrusted = 100;
// Between these two pitch limits the re-centre gate keeps its current state, so a pitch wandering
// around one limit does not toggle it back and forth.
constexpr float kRecentreEnterPitch = 1.3089969f;  // 75 degrees
constexpr float kRecentreLeavePitch = 0.62831855f; // 36 degrees
// Each sample keeps 98.4 % of the drift, so after 100 samples about a fifth is left (0.984^100 ≈
// 0.199).
constexpr float kDriftDecay = 0.984f;
// Weights and drifts below this are set to 0, and recordSample ignores any weight that is not
// above it.
constexpr float kNegligible = 1e-5f;
// fitMap waits until the stored samples span more than these amounts on every axis, unless a map
// is already established.
constexpr float kMinSpreadPixels = 10.0f;
constexpr float kMinSpreadRadians = 0.017453292f; // 1 degree
constexpr float kWeightFullSpeed = 32.0f;         // counts per sample at which a sample stops counting
constexpr float kFixedWeight = 2.0f;
constexpr float kDegreesPerRadian = 57.29578f;

// Unit quaternion by the largest component first, the root in double.
Quaternion normalised(Quaternion q)
{
    // Dividing by the largest magnitude first keeps the float squares from overflowing or
    // underflowing. A zero quaternion comes back unchanged rather than being divided by zero.
    float s = 0.0f;
    for (float c : q.e)
        s = std::fmax(s, std::fabs(c));
    if (s == 0.0f)
        return q;
    double sum = 0.0;
    for (float c : q.e) {
        const double scaled = c / s;
        sum += scaled * scaled;
    }
    const float norm = s * static_cast<float>(std::sqrt(sum));
    for (float& c : q.e)
        c /= norm;
    return q;
}

struct Angles
{
    float yaw;
    float pitch;
};

// Yaw and pitch of a unit rotation (z-y-x angles).
Angles anglesOf(const Quaternion& r)
{
    const float w = r.e[0], x = r.e[1], y = r.e[2], z = r.e[3];
    float sinPitch = 2.0f * (w * y - x * z);
    // Rounding can carry a vertical rotation just past 1, where asin has no value.
    sinPitch = sinPitch > 1.0f ? 1.0f : (sinPitch < -1.0f ? -1.0f : sinPitch);
    // The yaw term uses 2(w² + x²) − 1, which equals 1 − 2(y² + z²) only for a unit quaternion, so
    // callers normalise first.
    return {std::atan2(2.0f * (w * z + x * y), 2.0f * (w * w + x * x) - 1.0f), std::asin(sinPitch)};
}

// Angles of q measured against ref.
Angles relativeAngles(const Quaternion& q, const Quaternion& ref)
{
    // The product is normalised again before its angles are read, because anglesOf expects a unit
    // rotation.
    return anglesOf(normalised(ref * q.conj()));
}

Quaternion aboutVertical(float angle)
{
    // Built from half angles: the result turns by the full angle about the z axis, with no pitch
    // or roll.
    return {std::cos(angle / 2.0f), 0.0f, 0.0f, std::sin(angle / 2.0f)};
}

// Rotation with the given z-y-x angles.
Quaternion fromAngles(float yaw, float pitch, float roll)
{
    const float cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
    const float cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const float cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    return {cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
            cr * cp * sy - sr * sp * cy};
}

float rollOf(const Quaternion& r)
{
    const float w = r.e[0], x = r.e[1], y = r.e[2], z = r.e[3];
    // Roll about x of a unit quaternion. orientationMapping uses it to keep the current roll when
    // it rebuilds the reference.
    return std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y));
}

float wrapPi(float a)
{
    // For an infinite angle the loops below would never end (∞ − 2π is still ∞), so non-finite
    // values are returned as they are. Example: 4.0 becomes 4.0 − 2π ≈ −2.283.
    if (!std::isfinite(a))
        return a;
    while (a > kPi)
        a -= kTwoPi;
    while (a < -kPi)
        a += kTwoPi;
    return a;
}

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

void mapAngles(const float map[9], float yaw, float pitch, float out[2])
{
    // Only the first two rows are read: x = m0·yaw + m1·pitch + m2 and y = m3·yaw + m4·pitch + m5.
    // Every map this file writes keeps its third row at 0, 0, 1.
    out[0] = (map[0] * yaw + map[2]) + map[1] * pitch;
    out[1] = (yaw * map[3] + map[5]) + pitch * map[4];
}

void setIdentity(float map[9])
{
    // The identity leaves map[0] at 1, which mapOrientationToScreen treats as meaning there is no
    // map yet.
    std::memset(map, 0, 9 * sizeof(float));
    map[0] = map[4] = map[8] = 1.0f;
}

// Angles whose map image is the screen point (x, y).
Angles unmap(const float map[9], float x, float y)
{
    const float b[3] = {x, y, 1.0f};
    float a[3];
    // m_mldivide is given the full 3x3 map and (x, y, 1); the first two results are read as yaw
    // and pitch.
    m_mldivide(map, b, a);
    return {a[0], a[1]};
}

} // namespace

PointerAlignment::PointerAlignment(const int screen[2])
    : width_(static_cast<float>(screen[0])), height_(static_cast<float>(screen[1]))
{
    // Both quaternions start as the identity (w = 1), so the first relative angles are those of
    // the orientation itself.
    state_.learnedReference = {1.0f, 0.0f, 0.0f, 0.0f};
    state_.previousOrientation = {1.0f, 0.0f, 0.0f, 0.0f};
}

PointerAlignment::~PointerAlignment() = default;

bool PointerAlignment::resetAlignment()
{
    // Zeroes all of state_, including the reference quaternions and the map. map[0] then reads 0,
    // so mapOrientationToScreen reports no map. sampleCounter 0 makes the next eight-argument
    // updateMap re-anchor both axes and makes orientationMapping take a new reference.
    std::memset(&state_, 0, sizeof state_);
    return true;
}

void PointerAlignment::getXyRef(float out[2]) const
{
    out[0] = mappedPoint_[0];
    out[1] = mappedPoint_[1];
}

void PointerAlignment::getError(float out[2]) const
{
    out[0] = error_[0];
    out[1] = error_[1];
}

void PointerAlignment::applyMap(const Quaternion& q, const Quaternion& ref, const float map[6], float out[2])
{
    // Same formula as mapAngles, applied to the angles relative to ref; only the first six map
    // entries are read.
    const Angles a = relativeAngles(q, ref);
    out[0] = (map[0] * a.yaw + map[2]) + map[1] * a.pitch;
    out[1] = (a.yaw * map[3] + map[5]) + a.pitch * map[4];
}

void PointerAlignment::applyMapScaleOffset(const Quaternion& q, const Quaternion& ref, const float map[6],
                                           float out[2])
{
    const Angles a = relativeAngles(q, ref);
    // Drops the cross terms m1 and m3, so each screen axis depends on one angle only.
    out[0] = a.yaw * map[0] + map[2];
    out[1] = a.pitch * map[4] + map[5];
}

bool PointerAlignment::mapOrientationToScreen(const float q[4], float out[2]) const
{
    const float m0 = state_.map[0];
    // A map[0] of 0 (after resetAlignment) or 1 (the identity after clearLearned) counts as no
    // map. In that case out is left untouched and false is returned, so callers fill out with a
    // fallback first.
    if (m0 == 0.0f || m0 == 1.0f)
        return false;
    const Quaternion orientation = normalised({q[0], q[1], q[2], q[3]});
    applyMap(orientation, reference_, state_.map, out);
    return true;
}

// Turns vel toward the target by at most angle radians, then scales it so its reach along itself
// approaches the target's projection, with the factor bounded to [1/scale, scale]. Example: vel
// (10, 0), target 20 px ahead, scale 1.15 gives g = 200/100 = 2, clamped to 1.15, so out is (11.5,
// 0). A target behind gives a negative g, which is raised to 1/1.15 ≈ 0.87.
bool PointerAlignment::adjustVeloctiy2d(const float pos[2], const float vel[2], const float target[2],
                                        float scale, float angle, float out[2]) const
{
    out[0] = vel[0];
    out[1] = vel[1];
    const float speed = length(vel[0], vel[1]);
    if (speed <= kNoDirection)
        return true;
    const float dx = target[0] - pos[0];
    const float dy = target[1] - pos[1];
    const float distance = length(dx, dy);
    if (distance <= kNoDirection)
        return true;
    float projection;
    if (angle != 0.0f) {
        const float c = (dx * vel[0] + dy * vel[1]) / (distance * speed);
        // Rounding can push the cosine just past ±1; the angle then counts as 0.
        float a = std::fabs(c) <= 1.0f ? std::acos(c) : 0.0f;
        a = angle < a ? angle : a;
        // The sign of the cross product of velocity and offset picks the direction of turn: a
        // negative value means the target lies clockwise, so the angle is negated.
        if (dy * vel[0] - dx * vel[1] < 0.0f)
            a = -a;
        const float ca = std::cos(a), sa = std::sin(a);
        out[0] = ca * vel[0] - sa * vel[1];
        out[1] = ca * vel[1] + sa * vel[0];
        projection = dx * out[0] + dy * out[1];
    } else {
        projection = dx * vel[0] + dy * vel[1];
    }
    // g is the multiple of the velocity whose length along it matches the target offset projected
    // onto it.
    float g = projection / (speed * speed);
    g = std::fmax(1.0f / scale, std::fmin(scale, g));
    out[0] *= g;
    out[1] *= g;
    return true;
}

// Steers vel toward where q maps on screen. With 0 < |maxError| ≤ 100 the steering grows with the
// last error: e = |error_| / (|maxError|·width), squared when maxError is negative, and the
// factors become 1 + (scale − 1)·e and e·angle. Example: width 1000, maxError 0.5 and error 250 px
// give e = 0.5, so scale 1.15 becomes 1.075 and the angle is halved.
bool PointerAlignment::alignPointer(const Quaternion& q, const float pos[2], const float vel[2], float scale,
                                    float angle, float maxError, const bool flags[2], float out[2])
{
    float k = scale;
    float limit = angle;
    if (maxError != 0.0f && std::fabs(maxError) <= kMaxErrorScaleLimit) {
        float e = length(error_[0], error_[1]) / (std::fabs(maxError) * width_);
        if (maxError < 0.0f)
            e *= e;
        k = 1.0f + (scale - 1.0f) * e;
        limit = e * angle;
    }
    // Steering runs only with both flags clear, a positive factor and previousMode_ true, which is
    // the mode given to the last eight-argument updateMap. Otherwise vel passes through and
    // mappedPoint_ keeps its last value.
    if (!flags[0] && k > 0.0f && !flags[1] && previousMode_) {
        applyMap(normalised(q), reference_, state_.map, mappedPoint_);
        adjustVeloctiy2d(pos, vel, mappedPoint_, k, limit, out);
    } else {
        out[0] = vel[0];
        out[1] = vel[1];
    }
    // error_ is the mapped point relative to the new pointer position; the next call scales its
    // steering by it.
    error_[0] = mappedPoint_[0] - (pos[0] + out[0]);
    error_[1] = mappedPoint_[1] - (pos[1] + out[1]);
    return true;
}

// Steers toward a given target, reading x from target[0] and y from target[2]. If the steered
// pointer would still miss the target by more than maxError, it jumps straight onto it and the
// error becomes zero.
bool PointerAlignment::alignPointerDirect(const float target[3], const float pos[2], const float vel[2],
                                          float scale, float angle, float maxError, const bool[2],
                                          float out[2])
{
    mappedPoint_[0] = target[0];
    mappedPoint_[1] = target[2];
    adjustVeloctiy2d(pos, vel, mappedPoint_, scale, angle, out);
    error_[0] = mappedPoint_[0] - (pos[0] + out[0]);
    error_[1] = mappedPoint_[1] - (pos[1] + out[1]);
    if (length(error_[0], error_[1]) > maxError) {
        out[0] = mappedPoint_[0] - pos[0];
        out[1] = mappedPoint_[1] - pos[1];
        error_[0] = 0.0f;
        error_[1] = 0.0f;
    }
    return true;
}

bool PointerAlignment::updateMap(const Quaternion& q, const float pos[2], const float push[2],
                                 const bool atBound[2], float gain[2], bool, float filterValue, bool mode)
{
    // Only finite values join the mean: one infinite value (a zero period
    // upstream) would otherwise poison the gains for good.
    if (filterValue > 0.0f && std::isfinite(filterValue)) {
        // Running mean of filterValue. Once the count reaches 3750 it stops growing, so each value
        // then moves the mean by 1/3750 of its distance, which makes it an exponential average.
        // Example: mean 100 at count 9 plus a value of 110 gives count 10 and mean 101.
        if (filterCount_ == 0) {
            filterMean_ = filterValue;
            filterCount_ = 1;
        } else {
            const std::uint32_t count = filterCount_ + 1;
            filterMean_ += (filterValue - filterMean_) / static_cast<float>(count);
            filterCount_ = count < kMeanCountCap ? count : kMeanCountCap;
        }
        // After more than 100 values the mean overwrites both gains, including in the caller's
        // array.
        if (filterCount_ > kMeanCountTrusted) {
            gain[0] = filterMean_;
            gain[1] = filterMean_;
        }
    }

    const Quaternion orientation = normalised(q);
    // The first sample after a reset (counter 0) or a change of mode re-anchors both axes.
    const bool anchorAll = state_.sampleCounter == 0 || mode != previousMode_;
    previousMode_ = mode;

    // Per axis: re-anchor once the pointer was held against a bound for more
    // than a quarter screen width of push and then moves back.
    bool anchor[2] = {anchorAll, anchorAll};
    const float threshold = width_ / 4.0f;
    // Per axis. State 0 sums the push while at the bound: it goes to 1 once the sum passes a
    // quarter of the width, or to 4 on leaving the bound. State 1 re-anchors on each sample still
    // at the bound; on leaving, it records the push sign (2 for ≥ 0, 3 for < 0). States 2 and 3
    // re-anchor and go to 4 when the push reverses, or return to 0 on reaching the bound. State 4
    // waits for the bound. Entering 0 from another state restarts the sum from the current push.
    for (int axis = 0; axis < 2; ++axis) {
        std::uint8_t& edge = edgeState_[axis];
        float& accumulated = pushAccumulator_[axis];
        const float p = push[axis];
        switch (edge) {
        case 0:
            if (atBound[axis]) {
                accumulated += p;
                if (std::fabs(accumulated) > threshold)
                    edge = 1;
            } else {
                edge = 4;
            }
            break;
        case 1:
            if (atBound[axis])
                anchor[axis] = true;
            else
                edge = p >= 0.0f ? 2 : 3;
            break;
        case 2:
        case 3:
            if (atBound[axis]) {
                edge = 0;
                accumulated = p;
            } else if ((edge == 2 && p < 0.0f) || (edge == 3 && p > 0.0f)) {
                edge = 4;
                anchor[axis] = true;
            }
            break;
        default:
            if (atBound[axis]) {
                edge = 0;
                accumulated = p;
            }
            break;
        }
    }

    // With mode true, only the heading is kept (a rotation about the vertical by the current yaw),
    // and only when x re-anchors. With mode false, the whole orientation becomes the reference.
    if (anchor[0] || anchor[1]) {
        if (mode) {
            if (anchor[0])
                reference_ = aboutVertical(anglesOf(orientation).yaw);
        } else {
            reference_ = orientation;
        }
        state_.learnedReference = reference_;
    }
    const Angles a = relativeAngles(orientation, reference_);
    // Each anchor pairs the pointer position on one axis with the angle on that axis at the same
    // moment.
    if (anchor[0]) {
        anchor_[0] = pos[0];
        anchor_[2] = a.yaw;
    }
    if (anchor[1]) {
        anchor_[1] = pos[1];
        anchor_[3] = a.pitch;
    }
    // The map sends the anchor angles to the anchor position: x = gain0·(yaw − anchorYaw) +
    // anchorX and y = anchorY − gain1·(pitch − anchorPitch), so a higher pitch gives a smaller y.
    // Example: gain 1000 with anchor x 500 at yaw 0.1 maps yaw 0.2 to x 600.
    float* m = state_.map;
    m[0] = gain[0];
    m[1] = 0.0f;
    m[2] = anchor_[0] - anchor_[2] * gain[0];
    m[3] = 0.0f;
    m[4] = -gain[1];
    m[5] = anchor_[3] * gain[1] + anchor_[1];
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;
    // The counter stops at UINT32_MAX rather than wrapping to 0, which would look like a reset and
    // re-anchor both axes.
    if (state_.sampleCounter != UINT32_MAX)
        ++state_.sampleCounter;
    return true;
}

// Learns the map through orientationMapping with learning on; the target it computes is discarded.
// reference_ then follows the learned reference, so alignPointer measures angles in the same
// frame.
bool PointerAlignment::updateMap(const Quaternion& q, const float pos[2], const float delta[2],
                                 const bool enable[2], const float gain[2], bool fixedWeight)
{
    float target[2];
    orientationMapping(q, pos, delta, true, enable, gain, fixedWeight, target);
    reference_ = state_.learnedReference;
    return true;
}

// Restarts learning. It empties the sample buffers and coverage counts, sets an identity map
// (which mapOrientationToScreen reads as no map) and clears heading, drift, counter and the
// established flag. recentring, spreadCheck, learnedReference and previousOrientation keep their
// values.
void PointerAlignment::clearLearned()
{
    std::memset(state_.yaw, 0, sizeof state_.yaw);
    std::memset(state_.pitch, 0, sizeof state_.pitch);
    std::memset(state_.x, 0, sizeof state_.x);
    std::memset(state_.y, 0, sizeof state_.y);
    std::memset(state_.weight, 0, sizeof state_.weight);
    std::memset(state_.coverage, 0, sizeof state_.coverage);
    setIdentity(state_.map);
    state_.headingOffset = 0.0f;
    state_.drift[0] = 0.0f;
    state_.drift[1] = 0.0f;
    state_.driftActive = 0;
    state_.sampleCounter = 0;
    state_.established = 0;
}

// Until the buffer is full, each sample with weight above kNegligible is appended (NaN weights
// fail the test), and the free tail is refilled by cycling the stored samples: with 3 stored,
// entries 3, 4, 5 and so on repeat samples 0, 1, 2. Once full, a new sample replaces the lightest
// entry if it weighs more, and the counter keeps counting up to UINT32_MAX.
void PointerAlignment::recordSample(float yaw, float pitch, float x, float y, float weight)
{
    MapState& s = state_;
    if (s.sampleCounter < static_cast<std::uint32_t>(kBufferSize)) {
        if (!(weight > kNegligible))
            return;
        const std::uint32_t n = s.sampleCounter;
        s.yaw[n] = yaw;
        s.pitch[n] = pitch;
        s.x[n] = x;
        s.y[n] = y;
        s.weight[n] = weight;
        ++s.sampleCounter;
        // The empty tail repeats the stored samples, so that the buffer always
        // holds 200 usable entries.
        for (int i = static_cast<int>(s.sampleCounter); i < kBufferSize; ++i) {
            const int from = i % static_cast<int>(s.sampleCounter);
            s.yaw[i] = s.yaw[from];
            s.pitch[i] = s.pitch[from];
            s.x[i] = s.x[from];
            s.y[i] = s.y[from];
            s.weight[i] = s.weight[from];
        }
        return;
    }
    int smallest = 0;
    for (int i = 1; i < kBufferSize; ++i) {
        if (s.weight[i] < s.weight[smallest])
            smallest = i;
    }
    if (weight > s.weight[smallest]) {
        s.yaw[smallest] = yaw;
        s.pitch[smallest] = pitch;
        s.x[smallest] = x;
        s.y[smallest] = y;
        s.weight[smallest] = weight;
        if (s.sampleCounter != UINT32_MAX)
            ++s.sampleCounter;
    }
}

// Fits x against yaw and y against pitch over the first min(counter, buffer size) samples. With no
// samples, or too little spread before a map is established, it returns before clearing
// spreadCheck, so orientationMapping retries on each sample. After one fit, accepted or not, it
// stops until spreadCheck is set again.
bool PointerAlignment::fitMap()
{
    MapState& s = state_;
    const int n = static_cast<int>(s.sampleCounter < static_cast<std::uint32_t>(kBufferSize)
                                       ? s.sampleCounter
                                       : static_cast<std::uint32_t>(kBufferSize));
    if (n == 0)
        return false;
    float minYaw = s.yaw[0], maxYaw = s.yaw[0], minPitch = s.pitch[0], maxPitch = s.pitch[0];
    float minX = s.x[0], maxX = s.x[0], minY = s.y[0], maxY = s.y[0];
    for (int i = 1; i < n; ++i) {
        minYaw = std::fmin(minYaw, s.yaw[i]);
        maxYaw = std::fmax(maxYaw, s.yaw[i]);
        minPitch = std::fmin(minPitch, s.pitch[i]);
        maxPitch = std::fmax(maxPitch, s.pitch[i]);
        minX = std::fmin(minX, s.x[i]);
        maxX = std::fmax(maxX, s.x[i]);
        minY = std::fmin(minY, s.y[i]);
        maxY = std::fmax(maxY, s.y[i]);
    }
    if (!s.established && !(maxX - minX > kMinSpreadPixels && maxY - minY > kMinSpreadPixels &&
                            maxYaw - minYaw > kMinSpreadRadians && maxPitch - minPitch > kMinSpreadRadians))
        return false;

    if (s.recentring) {
        // Centre the stored yaws on the middle of their range.
        const float middle = (minYaw + maxYaw) / 2.0f;
        // The shift is folded into the heading and the reference turned with it, so the stored
        // yaws still match the reference. Every buffer entry moves, the cycled tail copies
        // included.
        s.headingOffset = wrapPi(s.headingOffset + middle);
        for (int i = 0; i < kBufferSize; ++i)
            s.yaw[i] -= middle;
        s.learnedReference = aboutVertical(-s.headingOffset);
    }

    float xFit[2], yFit[2];
    // The two results of each fit fill the gain and offset places of its axis; the cross terms
    // stay 0.
    m_linearFit(s.yaw, s.x, n, xFit);
    m_linearFit(s.pitch, s.y, n, yFit);
    float* m = s.map;
    m[0] = xFit[0];
    m[1] = 0.0f;
    m[2] = xFit[1];
    m[3] = 0.0f;
    m[4] = yFit[0];
    m[5] = yFit[1];
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;

    // The screen, taken back through the map, must span a plausible angle.
    const Angles topLeft = unmap(m, 0.0f, 0.0f);
    const Angles bottomRight = unmap(m, width_, height_);
    const float yawExtent = std::fabs(bottomRight.yaw - topLeft.yaw);
    const float pitchExtent = std::fabs(bottomRight.pitch - topLeft.pitch);
    // A fit is kept only if the screen corners unmap to finite angles no more than π apart in yaw
    // and 2π apart in pitch.
    const bool plausible = !rtIsNaNF(yawExtent) && !rtIsInfF(yawExtent) && !rtIsNaNF(pitchExtent) &&
                           !rtIsInfF(pitchExtent) && yawExtent <= kPi && pitchExtent <= kTwoPi;
    s.spreadCheck = 0;
    if (plausible) {
        s.established = 1;
        return true;
    }
    // A rejected fit discards the samples but keeps the re-centring state, heading and reference,
    // so the next samples are measured in the same frame.
    const std::uint8_t recentring = s.recentring;
    const float heading = s.headingOffset;
    const Quaternion reference = s.learnedReference;
    clearLearned();
    s.recentring = recentring;
    s.headingOffset = heading;
    s.learnedReference = reference;
    return false;
}

// Until a fit is established, the map uses the given gains and passes through the lightest buffer
// entry. On a tie this is the first one, so entry 0 when all weights are 0. The signs follow the
// anchored map of the eight-argument updateMap.
void PointerAlignment::provisionalMap(const float gain[2])
{
    MapState& s = state_;
    int e = 0;
    for (int i = 1; i < kBufferSize; ++i) {
        if (s.weight[i] < s.weight[e])
            e = i;
    }
    float* m = s.map;
    m[0] = gain[0];
    m[1] = 0.0f;
    m[2] = s.x[e] - s.yaw[e] * gain[0];
    m[3] = 0.0f;
    m[4] = -gain[1];
    m[5] = s.pitch[e] * gain[1] + s.y[e];
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;
}

// Per sample, in this order: possibly switch re-centring, take a reference on the first sample,
// correct the reference toward the target on enabled axes, store a weighted sample, fit if
// requested, then map q into target. target starts as pos + delta, the pointer's new position.
void PointerAlignment::orientationMapping(const Quaternion& qIn, const float pos[2], const float delta[2],
                                          bool learn, const bool enable[2], const float gain[2],
                                          bool fixedWeight, float target[2])
{
    MapState& s = state_;
    const Quaternion q = normalised(qIn);
    target[0] = pos[0] + delta[0];
    target[1] = pos[1] + delta[1];

    // Re-centre gate: pointing steeply up or down ends a re-centring episode,
    // coming back to level starts one; either starts a fresh fit.
    const float absolutePitch = std::fabs(anglesOf(q.conj()).pitch);
    // absolutePitch comes from conj(q), so it is measured against the identity rather than the
    // learned reference.
    if (s.recentring ? absolutePitch >= kRecentreEnterPitch : absolutePitch <= kRecentreLeavePitch) {
        clearLearned();
        s.recentring = s.recentring ? 0 : 1;
        s.spreadCheck = 1;
    }

    if (s.sampleCounter == 0) {
        // While re-centring, the reference keeps only the heading, so pitch is measured from
        // level. Otherwise the first orientation itself becomes the reference and maps to zero
        // angles.
        if (s.recentring) {
            s.headingOffset = anglesOf(q.conj()).yaw;
            s.learnedReference = aboutVertical(-s.headingOffset);
        } else {
            s.learnedReference = q;
        }
    }
    Angles current = relativeAngles(q, s.learnedReference);

    if (!learn) {
        mapAngles(s.map, current.yaw, current.pitch, target);
        s.previousOrientation = q;
        return;
    }

    // With neither axis enabled, any drift episode ends.
    if (!enable[0] && !enable[1]) {
        s.driftActive = 0;
        s.drift[0] = 0.0f;
        s.drift[1] = 0.0f;
    } else if (s.established) {
        // aimed holds the angles that the current map sends to the target.
        const Angles aimed = unmap(s.map, target[0], target[1]);
        if (!s.recentring) {
            // Turn the reference so that the current orientation maps onto the
            // target: keep the current roll, take the target's yaw and pitch.
            const Quaternion r = normalised(s.learnedReference * q.conj());
            const Quaternion wanted = fromAngles(aimed.yaw, aimed.pitch, rollOf(r));
            s.learnedReference = normalised(wanted * q);
            // Coverage restarts and no sample is stored, because the reference now absorbs the
            // error.
            std::memset(s.coverage, 0, sizeof s.coverage);
            s.previousOrientation = q;
            return;
        }
        const Angles atPointer = unmap(s.map, pos[0], pos[1]);
        // On the first enabled sample, drift records how far the pointer's angles lie from where
        // the previous orientation pointed, and the old weights are halved so new samples outweigh
        // them. Later samples decay the drift by kDriftDecay.
        if (!s.driftActive) {
            const Angles previous = relativeAngles(s.previousOrientation, s.learnedReference);
            s.drift[0] = wrapPi(atPointer.yaw - previous.yaw);
            s.drift[1] = atPointer.pitch - previous.pitch;
            std::memset(s.coverage, 0, sizeof s.coverage);
            for (float& w : s.weight) {
                w *= 0.5f;
                if (w < kNegligible)
                    w = 0.0f;
            }
            s.driftActive = 1;
        } else {
            for (float& d : s.drift) {
                d *= kDriftDecay;
                if (std::fabs(d) < kNegligible)
                    d = 0.0f;
            }
        }
        if (enable[0]) {
            // The heading turns by the yaw error plus the drift, each wrapped into ±π.
            s.headingOffset = wrapPi(s.headingOffset + wrapPi(current.yaw - aimed.yaw + s.drift[0]));
            s.learnedReference = aboutVertical(-s.headingOffset);
        }
        if (enable[1]) {
            // Pitch is corrected by moving the stored samples, not the reference.
            const float shift = current.pitch - aimed.pitch + s.drift[1];
            for (float& p : s.pitch)
                p += shift;
            // The samples moved by `shift`: move the map's offset with them.
            s.map[5] -= s.map[4] * shift;
        }
        current = relativeAngles(q, s.learnedReference);
    }

    // Slow motion weighs most: ((32 − speed)/32)³. Speed 16 gives 0.125; speed 32 or more gives 0,
    // which recordSample drops while the buffer fills. fixedWeight uses a constant 2 instead.
    const float speed = length(delta[0], delta[1]);
    float weight =
        fixedWeight ? kFixedWeight : std::fmax(0.0f, (kWeightFullSpeed - speed) / kWeightFullSpeed);
    if (!fixedWeight)
        weight = weight * weight * weight;
    if (std::isfinite(current.yaw) && std::isfinite(current.pitch)) {
        // Cells are 5° wide, with yaw shifted into [0, 360) and pitch into [0, 180). Example: yaw
        // 0.1 rad is 185.7°, cell 37; pitch −0.2 rad is 78.5°, cell 15. The weight is divided by
        // how often the cell was seen, so the third sample in one cell counts a third.
        float yawDegrees = std::fmod(current.yaw * kDegreesPerRadian + 180.0f, 360.0f);
        if (yawDegrees < 0.0f)
            yawDegrees += 360.0f;
        float pitchDegrees = std::fmod(current.pitch * kDegreesPerRadian + 90.0f, 180.0f);
        if (pitchDegrees < 0.0f)
            pitchDegrees += 180.0f;
        const int yawCell = static_cast<int>(yawDegrees / 5.0f) % kYawCells;
        const int pitchCell = static_cast<int>(pitchDegrees / 5.0f) % kPitchCells;
        std::uint32_t& seen = s.coverage[yawCell * kPitchCells + pitchCell];
        if (seen != UINT32_MAX)
            ++seen;
        recordSample(current.yaw, current.pitch, target[0], target[1], weight / static_cast<float>(seen));
    }

    // fitMap can turn the reference while re-centring, so the angles are taken again.
    if (s.spreadCheck && fitMap()) {
        current = relativeAngles(q, s.learnedReference);
    }
    if (!s.established)
        provisionalMap(gain);
    mapAngles(s.map, current.yaw, current.pitch, target);
    s.previousOrientation = q;
}

} // namespace vnx
