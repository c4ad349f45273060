// Whether a window of samples may set or move the zero-rate offset: the
// accelerometer must show no turn, and the rate must be a plausible offset.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "biasCorrectRig.h"
#include "gyroBias/OffsetWindowCheck.h"
#include "support/GaussianNoise.h"
#include "support/motionMath.h"

namespace vnx::biastest {
namespace {

using testsupport::GaussianNoise;
using testsupport::Vec3d;

constexpr double kGravity = 9.80665;
constexpr double kPeriodS = 0.008;

/// A calibration that declares realistic noise: accelerometer 0.02 m/s^2
/// (33.4 counts), and a nominal initial offset uncertainty of 0.02 rad/s
/// (a per-unit calibration falls back to a far larger one).
FixedPointCal::Output realisticCal()
{
    return presenterScd()
        .accelNoise(33.4f, 33.4f, 33.4f)
        .nominalMarker(-0.01f)
        .zroInitSigma(0.02f)
        .calibration();
}

/// Feeds `samples` accelerations of a device that starts flat and turns at
/// `rate` rad/s about `axis`, with white noise of `noise` m/s^2.
void feedTurn(OffsetWindowCheck& check, const Vec3d& axis, double rate, int samples, double noise,
              std::uint64_t seed = 1)
{
    GaussianNoise gauss(seed);
    for (int n = 1; n <= samples; ++n) {
        const testsupport::Quatd q = testsupport::axisAngle(axis, rate * kPeriodS * n);
        const Vec3d g = testsupport::worldToBody(q, {0.0, 0.0, -kGravity});
        check.process({Fp32(static_cast<float>(g[0] + noise * gauss.next())),
                       Fp32(static_cast<float>(g[1] + noise * gauss.next())),
                       Fp32(static_cast<float>(g[2] + noise * gauss.next()))});
    }
}

TEST(OffsetWindowCheck, TurnsAwayFromGravityShowInTheAccelerometer)
{
    struct Case
    {
        const char* name;
        Vec3d axis;
        double rate;  ///< rad/s
        double noise; ///< m/s^2, as simulated
        bool turning;
    };
    const Case cases[] = {
        {"at rest", {1, 0, 0}, 0.0, 0.02, false},
        // The test devices declare less noise than they have: the measured
        // noise counts, so rest still reads as rest.
        {"at rest, noisier than declared", {1, 0, 0}, 0.0, 0.1, false},
        {"20 deg/s about a horizontal axis", {1, 0, 0}, 0.349, 0.02, true},
        {"5 deg/s about a horizontal axis", {0, 1, 0}, 0.0873, 0.02, true},
        {"90 deg/s about a tilted axis", {0.6, 0, 0.8}, 1.571, 0.02, true},
        // Gravity stays where it is: only the plausibility test can tell.
        {"180 deg/s about the vertical", {0, 0, 1}, 3.142, 0.02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffsetWindowCheck check;
        check.init(realisticCal());
        int turningWindows = 0;
        for (int window = 0; window < 20; ++window) {
            feedTurn(check, c.axis, c.rate, 20, c.noise, static_cast<std::uint64_t>(window + 1));
            turningWindows += check.turning() ? 1 : 0;
        }
        EXPECT_EQ(turningWindows, c.turning ? 20 : 0);
    }
}

TEST(OffsetWindowCheck, RateMustBeAPlausibleOffset)
{
    const FixedPointCal::Output cal = realisticCal();
    ASSERT_FLOAT_EQ(cal.zroInitSigma, 0.02f);
    OffsetWindowCheck check;
    check.init(cal);
    feedTurn(check, {1, 0, 0}, 0.0, 20, 0.02);
    ASSERT_FALSE(check.turning());
    ASSERT_NEAR(check.gravity()[2].value(), -1.0f, 1e-3f);
    // Three sigmas, and the temperature coefficient (0.0003 rad/s per degC)
    // over 50 degC: an offset that follows the declared coefficient stays
    // plausible however warm the device gets.
    EXPECT_FLOAT_EQ(check.calibrationBound().value(), 0.075f);

    const qdVectorFixed::Vector3 estimate = v3(0.01f, -0.02f, 0.015f);
    const Fp32 bound(0.03f);
    struct Case
    {
        const char* name;
        qdVectorFixed::Vector3 rate;
        const qdVectorFixed::Vector3* reference;
        bool plausible;
    };
    const Case cases[] = {
        {"no estimate yet, small rate", v3(0.02f, -0.03f, 0.05f), nullptr, true},
        {"no estimate yet, beyond the calibration bound", v3(0.0f, 0.0f, 0.087f), nullptr, false},
        {"the estimate itself", estimate, &estimate, true},
        // Across gravity the accelerometer vouches for a device at rest.
        {"far from the estimate across gravity", v3(0.05f, -0.05f, 0.015f), &estimate, true},
        {"along gravity within the bound", v3(0.01f, -0.02f, 0.04f), &estimate, true},
        {"along gravity beyond the bound", v3(0.01f, -0.02f, 0.05f), &estimate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check.plausible(c.rate, c.reference, bound), c.plausible);
    }

    // A turning device offers no offset, unless only plausibility is asked.
    feedTurn(check, {1, 0, 0}, 0.349, 20, 0.02);
    ASSERT_TRUE(check.turning());
    EXPECT_FALSE(check.plausible(estimate, &estimate, bound));
    EXPECT_TRUE(check.plausible(estimate, &estimate, bound, false));
}

TEST(OffsetWindowCheck, ResetForgetsTheWindow)
{
    OffsetWindowCheck check;
    check.init(realisticCal());
    feedTurn(check, {1, 0, 0}, 0.349, 20, 0.02);
    ASSERT_TRUE(check.turning());
    check.reset();
    EXPECT_FALSE(check.turning());
    EXPECT_EQ(check.gravity()[2].value(), 0.0f);
    // Three samples tell nothing yet; the fourth gives a direction.
    feedTurn(check, {1, 0, 0}, 0.0, 3, 0.02);
    EXPECT_EQ(check.gravity()[2].value(), 0.0f);
    feedTurn(check, {1, 0, 0}, 0.0, 1, 0.02);
    EXPECT_NEAR(check.gravity()[2].value(), -1.0f, 1e-3f);
}

/// The window rule worked out directly from the window's samples, in
/// double precision, sample by sample: the reference for the check, which
/// keeps running totals instead.
class DirectWindow
{
  public:
    DirectWindow(int length, double declaredNoise) : length_(length), declaredNoise_(declaredNoise) {}

    void reset() { samples_.clear(); }
    void add(const qdVectorFixed::Vector3& a)
    {
        samples_.push_back({a[0].value(), a[1].value(), a[2].value()});
        if (static_cast<int>(samples_.size()) > length_)
            samples_.pop_front();
    }
    bool turning() const
    {
        const Figures f = figures();
        return f.turning;
    }
    qdVectorFixed::Vector3 gravity() const { return figures().gravity; }

  private:
    struct Figures
    {
        bool turning = false;
        qdVectorFixed::Vector3 gravity{};
    };
    Figures figures() const
    {
        const int n = static_cast<int>(samples_.size());
        const int half = n / 2;
        double older[3] = {0, 0, 0}, newer[3] = {0, 0, 0}, diffSq = 0.0;
        for (int k = 0; k < n; ++k) {
            for (int i = 0; i < 3; ++i) {
                if (k < half)
                    older[i] += samples_[k][i];
                else if (k >= n - half)
                    newer[i] += samples_[k][i];
                if (k > 0)
                    diffSq += (samples_[k][i] - samples_[k - 1][i]) * (samples_[k][i] - samples_[k - 1][i]);
            }
        }
        const double sum[3] = {older[0] + newer[0], older[1] + newer[1], older[2] + newer[2]};
        const double sumNorm = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        const double meanNorm = half > 0 ? sumNorm / (2.0 * half) : 0.0;
        Figures f;
        if (n < 4 || meanNorm < 4.9) {
            f.turning = n >= 4; // no direction of gravity to vouch for rest
            return f;
        }
        for (int i = 0; i < 3; ++i)
            f.gravity[i] = Fp32(static_cast<float>(sum[i] / sumNorm));
        const Vec3d o{older[0], older[1], older[2]};
        const Vec3d w{newer[0], newer[1], newer[2]};
        const Vec3d c = testsupport::cross(o, w);
        const double angle = std::atan2(testsupport::norm(c), testsupport::dot(o, w));
        const double noise =
            std::sqrt(std::fmax(declaredNoise_ * declaredNoise_, diffSq / (6.0 * (n - 1))));
        f.turning = angle > 4.0 * noise * std::sqrt(2.0 / half) / meanNorm;
        return f;
    }

    int length_;
    double declaredNoise_;
    std::deque<std::array<double, 3>> samples_;
};

TEST(OffsetWindowCheck, RunningTotalsJudgeEachWindowAsItsSamplesDo)
{
    // Long runs at several rates (window lengths 4, 20, 32 and the cap of
    // 35), accelerations as whole counts of a 2 g accelerometer or as plain
    // floats, with resets and with samples no fixed-point total can hold
    // (the "unknown" mark, a value far below any count), which leave the
    // windows that hold them to a pass over the samples.
    struct Case
    {
        const char* name;
        double periodS;
        Vec3d axis;
        double rate;           ///< rad/s
        bool counts;           ///< quantised to accelerometer counts
        bool seen;             ///< gravity turns: some windows, not all, turn
        std::vector<int> resets;
        std::vector<int> outOfRange;
    };
    const Case cases[] = {
        {"125 Hz at rest", 0.008, {1, 0, 0}, 0.0, true, false, {}, {}},
        {"125 Hz, turns about a horizontal axis", 0.008, {1, 0, 0}, 0.35, true, true, {700}, {}},
        {"125 Hz, plain floats, tilted axis", 0.008, {0.6, 0, 0.8}, 1.2, false, true, {}, {}},
        {"25 Hz, shortest window", 0.04, {0, 1, 0}, 0.2, true, true, {31, 32}, {}},
        {"200 Hz, turns about the vertical", 0.005, {0, 0, 1}, 2.0, true, false, {}, {}},
        {"500 Hz, longest window, out-of-range samples", 0.002, {1, 1, 0}, 0.5, true, true, {900},
         {100, 101, 450, 1500}},
    };
    constexpr int kSamples = 2000;
    constexpr double kCountMps2 = 19.6133 / 32768.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedPointCal::Output cal = presenterScd().period(c.periodS).accelNoise(33.4f, 33.4f, 33.4f)
                                              .calibration();
        OffsetWindowCheck check;
        check.init(cal);
        const int length = std::clamp(static_cast<int>(std::floor(0.16 / c.periodS + 0.5)), 4, 35);
        DirectWindow direct(length, cal.accNoise.infNorm().value());
        GaussianNoise gauss(11);
        int turning = 0;
        int mismatches = 0;
        for (int n = 0; n < kSamples; ++n) {
            if (std::find(c.resets.begin(), c.resets.end(), n) != c.resets.end()) {
                check.reset();
                direct.reset();
            }
            // The rate changes sign every two seconds, so the device comes back.
            const double t = n * c.periodS;
            const double angle = c.rate * (std::fmod(t, 4.0) < 2.0 ? std::fmod(t, 2.0) : 2.0 - std::fmod(t, 2.0));
            const Vec3d g =
                testsupport::worldToBody(testsupport::axisAngle(c.axis, angle), {0.0, 0.0, -kGravity});
            qdVectorFixed::Vector3 a;
            for (int i = 0; i < 3; ++i) {
                const double v = g[i] + 0.02 * gauss.next();
                a[i] = c.counts ? Fp32(static_cast<float>(std::round(v / kCountMps2)) *
                                       static_cast<float>(kCountMps2))
                                : Fp32(static_cast<float>(v));
            }
            if (std::find(c.outOfRange.begin(), c.outOfRange.end(), n) != c.outOfRange.end())
                a[n % 2] = n % 4 < 2 ? Fp32(2147483648.0f) : Fp32(1e-30f);
            check.process(a);
            direct.add(a);
            const qdVectorFixed::Vector3 gravity = direct.gravity();
            const bool same = check.turning() == direct.turning() && check.gravity()[0] == gravity[0] &&
                              check.gravity()[1] == gravity[1] && check.gravity()[2] == gravity[2];
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << "sample " << n << ": turning " << check.turning() << ", directly "
                              << direct.turning();
            turning += check.turning() ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0);
        // A turn of gravity is seen (and not all the time). Otherwise only
        // the rare window whose noise crosses the four standard deviations:
        // the angle has two components, so a still window crosses them with
        // a chance of exp(-8), 3e-4, under one sample in 2000 on average and
        // a handful on an unlucky draw. A check that took the noise for two
        // thirds of what it is would cross them some 80 times as often.
        if (c.seen) {
            EXPECT_GT(turning, 0);
            EXPECT_LT(turning, kSamples);
        } else {
            EXPECT_LE(turning, kSamples / 100);
        }
    }
}

} // namespace
} // namespace vnx::biastest
