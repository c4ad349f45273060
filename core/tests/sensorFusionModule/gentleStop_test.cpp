// A turn that stops gently: the rate falls to zero by less than the noise
// from one sample to the next, so the end of the stop looks like a rest
// whose rate is a little off. At 1 kHz a window holds the most samples and
// the least change, which makes it the hardest rate. The estimate must turn
// as the device does through the stop and the rest after it, on both roads,
// lying flat and tilted, exact and noisy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"
#include "support/motionMath.h"

namespace sensorFusionTest {
namespace gentleStop_test {

namespace ts = vnx::testsupport;

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
const ts::Vec3d kOffset{0.002, 0.004, -0.003};
constexpr double kAtRestS = 10.0;
constexpr double kAfterStopS = 15.0;

struct Lying
{
    ts::Vec3d axis;  ///< of the turn, body axes
    double lyingDeg; ///< tilted about x from flat
    bool exact;      ///< exact counts, else the declared noise
};

/// Each axis once and each lying once: x, y, z and an oblique axis, lying
/// flat and tilted 30, 60 and 90 deg, half of them exact.
const Lying kLyings[] = {
    {{1, 0, 0}, 0.0, true}, {{0, 1, 0}, 30.0, false}, {{0, 0, 1}, 60.0, true}, {{1, 1, 1}, 90.0, false}};

/// The largest orientation error (deg) of each road from the end of the
/// first rest on, against the rotation the device made since then: the
/// device turns at once at the rate a deceleration of `a` deg/s^2 brings
/// to a stop in 30 s (at most 9 deg/s), slows to a stop and rests.
void gentleStop(const scdGen4Float_s& scd, const Lying& lying, double a, double largest[2])
{
    const double seconds = std::fmin(30.0, 9.0 / a);
    ts::MotionTraceOptions options = ts::realisticNoise(3, kOffset);
    if (lying.exact)
        options.accNoise = options.gyroNoise = 0.0;
    options.initialOrientation = ts::axisAngle({1, 0, 0}, lying.lyingDeg * kRadPerDeg);
    ts::MotionTrace trace(scd, options);
    trace.still(kAtRestS).ramp(lying.axis, a * kRadPerDeg * seconds, 0.0, seconds).still(kAfterStopS);
    const long restEnd = std::lround(kAtRestS / trace.periodS());
    ts::SensorFusionDriver module;
    ASSERT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
    ts::MobileDriver mobile(scd);
    ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
    ts::Quatd truthStart{}, estimateStart[2]{};
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        module.process(s);
        mobile.process(s);
        const ts::Quatd estimate[2] = {module.orientation(), mobile.orientation()};
        ++n;
        for (int r = 0; r < 2; ++r) {
            if (n == restEnd) {
                truthStart = s.truth.orientation;
                estimateStart[r] = estimate[r];
            } else if (n > restEnd) {
                const double error =
                    ts::orientationError(ts::rotationBetween(truthStart, s.truth.orientation),
                                         ts::rotationBetween(estimateStart[r], estimate[r]));
                largest[r] = std::fmax(largest[r], error / kRadPerDeg);
            }
        }
    }
}

TEST(GentleStop, StaysATurnAt1kHz)
{
    CoreLibrary core;
    const scdGen4Float_s scd = ts::realisticDevice().period(0.001).build();
    // An older engine (before the rest rule knew a steady rest) erred by up
    // to 2.0 deg on the gentlest stops at 1 kHz; no more than 1 deg worse is
    // allowed, at and around them.
    constexpr double kLargestErrorDeg = 3.0;
    for (const double acceleration : {0.03, 0.1, 0.2, 0.3, 1.0}) {
        double worst[2]{};
        for (const Lying& lying : kLyings) {
            SCOPED_TRACE(::testing::Message()
                         << acceleration << " deg/s^2 about (" << lying.axis[0] << ", " << lying.axis[1]
                         << ", " << lying.axis[2] << "), lying " << lying.lyingDeg << " deg, "
                         << (lying.exact ? "exact" : "noisy"));
            double largest[2]{};
            gentleStop(scd, lying, acceleration, largest);
            std::printf("[ 1 kHz, %.2f deg/s^2, axis (%.0f %.0f %.0f), lying %.0f, %s ] %.2f / %.2f deg\n",
                        acceleration, lying.axis[0], lying.axis[1], lying.axis[2], lying.lyingDeg,
                        lying.exact ? "exact" : "noisy", largest[0], largest[1]);
            for (int r = 0; r < 2; ++r) {
                EXPECT_LE(largest[r], kLargestErrorDeg) << (r == 0 ? "SensorFusion" : "vnx_Mobile");
                worst[r] = std::fmax(worst[r], largest[r]);
            }
        }
        std::printf("[ 1 kHz, %.2f deg/s^2 ] largest error %.2f / %.2f deg (allowed %.1f)\n", acceleration,
                    worst[0], worst[1], kLargestErrorDeg);
    }
}

} // namespace gentleStop_test
} // namespace sensorFusionTest
