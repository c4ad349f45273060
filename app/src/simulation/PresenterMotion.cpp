/*
 * Turns a script of motion stretches into the raw counts a presenter's accelerometer and gyroscope
 * would send. The constructor checks the SCD and inverts its reading-from-counts matrices. still,
 * turn and gap append stretches rounded to whole periods. next walks the script one period at a
 * time, advancing the orientation from the stretch's start quaternion, and fillCounts turns
 * gravity and rate in that orientation into noisy counts. All playing state, the reused sample_
 * included, is reset only by rewind, which the constructor calls last.
 */
#include "simulation/PresenterMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using Vector = PresenterMotion::Vector;
using Matrix = std::array<Vector, 3>;

/// The SCD's matrix m as the map from a sensor's input axes to its reading:
/// element 3i + j takes input axis i into output axis j.
Matrix readingFromInput(const float (&m)[9])
{
    // Transposes so row j collects what each input axis gives output j: m[1] (i=0, j=1) lands in
    // a[1][0], input x feeding reading y, so times(a, input) yields the reading.
    Matrix a{};
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            a[j][i] = m[3 * i + j];
        }
    }
    return a;
}

/// The inverse of `a` by its cofactors; throws when `a` has none.
Matrix inverted(const Matrix& a, const char* sensor)
{
    // The cyclic indices (r+1, r+2) and (c+1, c+2) give each cofactor its sign without a separate
    // (-1)^(r+c) factor.
    Matrix cofactors{};
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactors[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
        }
    }
    // Expanded along row 0; the inverse is the transposed cofactors divided by this.
    const double det = a[0][0] * cofactors[0][0] + a[0][1] * cofactors[0][1] + a[0][2] * cofactors[0][2];
    // Written as !(abs > 0) so a NaN determinant is refused as well as zero.
    if (!(std::abs(det) > 0.0) || !std::isfinite(det)) {
        throw std::invalid_argument(std::string("PresenterMotion: the SCD's ") + sensor +
                                    " matrix is singular");
    }
    Matrix inverse{};
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c) {
            inverse[r][c] = cofactors[c][r] / det;
        }
    }
    return inverse;
}

Vector times(const Matrix& m, const Vector& v)
{
    Vector out{};
    for (size_t r = 0; r < 3; ++r) {
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    }
    return out;
}

/// The nearest 16-bit count, clipped to the range; NaN gives 0.
int16_t countOf(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Clamped before the cast so an out-of-range value saturates instead of overflowing: 40000.4
    // becomes 32767.
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

template <size_t N> bool anyNonZero(const float (&values)[N])
{
    return std::any_of(std::begin(values), std::end(values), [](float v) { return v != 0.0f; });
}

} // namespace

PresenterMotion::PresenterMotion(const scdGen4Float_s& scd, const Options& options) : options_(options)
{
    // Checked before any innards or period is read.
    if (scdGen4FloatValidateAndCast(&scd.head) == nullptr) {
        throw std::invalid_argument("PresenterMotion: the SCD is not a sealed 260-byte block of version 5");
    }
    const scdGen4FloatInnards_s& in = scd.innards;
    if (anyNonZero(in.accSecondOrder) || anyNonZero(in.accThirdOrder) || anyNonZero(in.rsAccSensMatrix)) {
        throw std::invalid_argument("PresenterMotion: the SCD's conversions are not a matrix and an offset");
    }
    periodUs_ = static_cast<uint32_t>(vnx_scdGetPeriod(&scd.head));
    periodS_ = periodUs_ * 1e-6;
    accCountsPerReading_ = inverted(readingFromInput(in.accMatrix), "accelerometer");
    gyroCountsPerReading_ = inverted(readingFromInput(in.rsMatrix), "gyroscope");
    for (size_t i = 0; i < 3; ++i) {
        accOffset_[i] = in.accOffset[i];
        gyroOffset_[i] = in.rsOffset[i];
    }
    // A zero scale leaves the count at 0, avoiding the division; otherwise (count − tempOffset) ×
    // tempScale gives back the temperature.
    if (in.tempScale != 0.0f) {
        temperatureCount_ = countOf(options.temperature / in.tempScale + in.tempOffset);
    }
    // Cleared, then initialised by the device support, then given the fixed temperature;
    // fillCounts later changes only the axes and sample number.
    std::memset(&sample_.counts, 0, sizeof sample_.counts);
    vnx_DeviceSupport6AG_initOutput(&sample_.counts);
    sample_.counts.temperature = temperatureCount_;
    rewind();
}

int64_t PresenterMotion::periodsOf(double seconds) const
{
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        throw std::invalid_argument("PresenterMotion: a duration must be finite and not negative");
    }
    // Rounded to the nearest period: at 5000 µs, 1.0 s gives 200 and 0.002 s gives 0, a stretch
    // that sends nothing.
    return std::llround(seconds / periodS_);
}

PresenterMotion& PresenterMotion::append(const Stretch& stretch)
{
    script_.push_back(stretch);
    return *this;
}

PresenterMotion& PresenterMotion::still(double seconds)
{
    return append({{0.0, 0.0, 1.0}, 0.0, periodsOf(seconds), true});
}

PresenterMotion& PresenterMotion::turn(const Vector& axis, double rateRadPerS, double seconds)
{
    const double length = std::hypot(axis[0], axis[1], axis[2]);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(rateRadPerS)) {
        throw std::invalid_argument("PresenterMotion: a turn needs a non-zero axis and a finite rate");
    }
    // Normalised so the rate alone sets the angular speed.
    const Vector unit{axis[0] / length, axis[1] / length, axis[2] / length};
    return append({unit, rateRadPerS, periodsOf(seconds), true});
}

PresenterMotion& PresenterMotion::gap(int samples)
{
    if (samples < 0) {
        throw std::invalid_argument("PresenterMotion: a gap cannot be negative");
    }
    // Copies the previous stretch's axis and rate, so the presenter keeps turning through the lost
    // samples; with an empty script it stays still.
    Stretch lost = script_.empty() ? Stretch{{0.0, 0.0, 1.0}, 0.0, 0, true} : script_.back();
    lost.periods = samples;
    lost.sent = false;
    return append(lost);
}

int64_t PresenterMotion::sampleCount() const
{
    int64_t count = 0;
    for (const Stretch& stretch : script_) {
        count += stretch.sent ? stretch.periods : 0;
    }
    return count;
}

void PresenterMotion::rewind()
{
    // Reseeding and resetting the distribution, which may hold a cached draw, makes a replay give
    // the same noise.
    random_.seed(options_.seed);
    normal_.reset();
    stretch_ = 0;
    periodsInStretch_ = 0;
    number_ = 0;
    stretchStart_ = {1.0, 0.0, 0.0, 0.0};
    orientation_ = stretchStart_;
}

const PresenterMotion::Sample* PresenterMotion::next()
{
    while (stretch_ < script_.size()) {
        const Stretch& stretch = script_[stretch_];
        // The orientation at a stretch's end becomes the next one's start; stretches of zero
        // periods are passed with no sample.
        if (periodsInStretch_ == stretch.periods) {
            stretchStart_ = orientation_;
            ++stretch_;
            periodsInStretch_ = 0;
            continue;
        }
        // A lost stretch passes whole: only the orientation at its end counts.
        const int64_t periods = stretch.sent ? 1 : stretch.periods;
        periodsInStretch_ += periods;
        number_ += periods;
        // From the stretch's start in one step: exact for a constant rate,
        // without the rounding a product per sample would pile up.
        const double half = 0.5 * stretch.rateRadPerS * periodS_ * static_cast<double>(periodsInStretch_);
        const double s = std::sin(half);
        const Quaternion turned{std::cos(half), stretch.axis[0] * s, stretch.axis[1] * s,
                                stretch.axis[2] * s};
        const Quaternion& q = stretchStart_;
        const Quaternion& t = turned;
        // Start times turn (turn on the right), so the axis is taken in the presenter's own axes.
        Quaternion product{q[0] * t[0] - q[1] * t[1] - q[2] * t[2] - q[3] * t[3],
                           q[0] * t[1] + q[1] * t[0] + q[2] * t[3] - q[3] * t[2],
                           q[0] * t[2] - q[1] * t[3] + q[2] * t[0] + q[3] * t[1],
                           q[0] * t[3] + q[1] * t[2] - q[2] * t[1] + q[3] * t[0]};
        // Renormalised to keep a unit quaternion despite rounding.
        const double norm = std::sqrt(product[0] * product[0] + product[1] * product[1] +
                                      product[2] * product[2] + product[3] * product[3]);
        for (double& component : product) {
            component /= norm;
        }
        orientation_ = product;
        // A lost stretch returns nothing and the loop goes on to the next one.
        if (stretch.sent) {
            fillCounts(stretch);
            return &sample_;
        }
    }
    return nullptr;
}

void PresenterMotion::fillCounts(const Stretch& stretch)
{
    // Gravity, world (0, 0, g) with z down, in the presenter's axes: the last
    // row of the orientation's rotation matrix, times g. The accelerometer
    // feels the opposite.
    const auto [w, x, y, z] = orientation_;
    Vector acc{-kGravity * 2.0 * (x * z - w * y), -kGravity * 2.0 * (y * z + w * x),
               -kGravity * (1.0 - 2.0 * (x * x + y * y))};
    Vector rate{};
    for (size_t i = 0; i < 3; ++i) {
        // The offset is added before noise, in rad/s, as a constant bias on every reading.
        rate[i] = stretch.axis[i] * stretch.rateRadPerS + options_.gyroOffset[i];
    }
    // Six draws in a fixed order, so one sensor's noise does not depend on
    // the other's level.
    for (double& v : acc) {
        v += options_.accNoise * normal_(random_);
    }
    for (double& v : rate) {
        v += options_.gyroNoise * normal_(random_);
    }

    // The accelerometer inverse gives full-scale units, so the offset is removed there and then
    // scaled by 32768; the gyroscope inverse gives counts directly.
    const Vector fullScale = times(accCountsPerReading_, acc);
    const Vector gyroCounts = times(gyroCountsPerReading_, rate);
    vnx_DeviceSupport6AG_Output_s& counts = sample_.counts;
    for (size_t i = 0; i < 3; ++i) {
        counts.accelerometer[i] = countOf((fullScale[i] - accOffset_[i]) * 32768.0);
        counts.gyroscope[i] = countOf(gyroCounts[i] - gyroOffset_[i]);
    }
    sample_.number = number_;
    // The low 32 bits: number 2^32 + 5 sends 5.
    counts.sampleNumber = static_cast<int32_t>(static_cast<uint32_t>(number_));
}
