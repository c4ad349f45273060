#pragma once

// The motion of a simulated presenter and the raw samples it sends: a script
// of stretches at a constant angular rate (held still, turning, samples the
// receiver loses), played sample by sample at the calibration's period:
//
//   PresenterMotion motion(kDefaultScdBlock, {.seed = 1, .accNoise = 0.02, .gyroNoise = 0.002});
//   motion.still(2.0).turn({0, 0, 1}, 0.5 /*rad/s*/, 1.0 /*s*/).gap(3 /*samples*/).still(1.0);
//   while (const PresenterMotion::Sample* sample = motion.next()) send(sample->number, sample->counts);
//
// Sample n closes the n-th period (the first is number 1, lost ones are
// counted): it carries the rate of that period and the gravity the
// accelerometer feels in the orientation at its end, in the presenter's axes
// (z down: held level it reads (0, 0, -9.80665) m/s^2). The readings become
// counts through the inverse of the calibration's conversions (a matrix and
// an offset per sensor), so the engine reads them back to within half a
// count; counts beyond the 16-bit range are clipped, as a sensor driven past
// its range reports.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "calibration/scdData.h"
#include "deviceSupport/DeviceSupport6AG.h"

class PresenterMotion
{
  public:
    using Vector = std::array<double, 3>;

    struct Options
    {
        uint64_t seed = 0;         ///< the same seed gives the same noise
        Vector gyroOffset{};       ///< rad/s, presenter axes: added to every gyroscope reading
        double accNoise = 0.0;     ///< m/s^2, standard deviation per accelerometer axis
        double gyroNoise = 0.0;    ///< rad/s, standard deviation per gyroscope axis
        double temperature = 25.0; ///< degC
    };

    struct Sample
    {
        int64_t number = 0;
        vnx_DeviceSupport6AG_Output_s counts{}; ///< its sampleNumber: `number`, wrapping at 32 bits
    };

    static constexpr double kGravity = 9.80665; ///< m/s^2

    /// Throws std::invalid_argument for an SCD the engine refuses, one whose
    /// accelerometer or gyroscope matrix cannot be inverted, and one whose
    /// conversions go beyond a matrix and an offset (non-linear accelerometer
    /// terms, a gyroscope acceleration sensitivity), which this presenter
    /// does not model.
    PresenterMotion(const scdGen4Float_s& scd, const Options& options);

    // The script, appended in order. Durations in seconds are rounded to
    // whole periods; a negative or non-finite one throws std::invalid_argument.

    PresenterMotion& still(double seconds);
    /// Right-handed about `axis` (any length but zero), presenter axes.
    PresenterMotion& turn(const Vector& axis, double rateRadPerS, double seconds);
    /// `samples` periods whose samples are lost, turning on as before them.
    PresenterMotion& gap(int samples);

    uint32_t periodUs() const { return periodUs_; }
    /// Samples the script sends (lost ones not counted).
    int64_t sampleCount() const;

    /// Back to the start: level, and the same noise again.
    void rewind();
    /// The next sample, or null after the last; overwritten by the next call.
    const Sample* next();

  private:
    using Matrix = std::array<Vector, 3>; ///< rows
    /// w, x, y, z; presenter to world.
    using Quaternion = std::array<double, 4>;

    struct Stretch
    {
        Vector axis{}; ///< unit length
        double rateRadPerS = 0.0;
        int64_t periods = 0;
        bool sent = true;
    };

    PresenterMotion& append(const Stretch& stretch);
    int64_t periodsOf(double seconds) const;
    void fillCounts(const Stretch& stretch);

    Options options_;
    uint32_t periodUs_ = 0;
    double periodS_ = 0.0;
    // The inverse conversions: reading to counts.
    Matrix accCountsPerReading_{};
    Vector accOffset_{}; ///< full-scale units
    Matrix gyroCountsPerReading_{};
    Vector gyroOffset_{}; ///< counts
    int16_t temperatureCount_ = 0;
    std::vector<Stretch> script_;

    // Playing.
    std::mt19937_64 random_;
    std::normal_distribution<double> normal_;
    size_t stretch_ = 0;
    int64_t periodsInStretch_ = 0;
    int64_t number_ = 0;
    Quaternion stretchStart_{1.0, 0.0, 0.0, 0.0};
    Quaternion orientation_{1.0, 0.0, 0.0, 0.0};
    Sample sample_;
};
