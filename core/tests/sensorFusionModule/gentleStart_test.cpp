// A device at rest that starts to turn about the vertical gently: its rate
// grows from zero by less than the noise from one sample (or one window) to
// the next, which is exactly how a presenter starts to move slowly or a
// phone is turned slowly on a table. The rest it leaves knows the offset;
// the turn must not become offset however gently it grows. Through the
// SensorFusion module and through vnx_Mobile_*, flat and tilted, with exact
// counts and with the noise the SCD declares, the estimate turns as the
// device does, as it does for a turn that starts at once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"

namespace sensorFusionTest {
namespace gentleStart_test {

namespace ts = vnx::testsupport;

constexpr double kPi = std::numbers::pi;
constexpr double kRadPerDeg = kPi / 180.0;
// Long enough at rest for every stillness and table detector to settle.
constexpr double kAtRestS = 10.0;
constexpr double kAfterTurnS = 2.0;
// The rotation the estimate makes from the end of the rest on may differ
// from the device's by this much at any sample.
constexpr double kLargestErrorDeg = 1.0;

struct Start
{
    const char* name;
    /// Appends the turn about `vertical` (body axes) to the trace.
    void (*turn)(ts::MotionTrace& trace, const ts::Vec3d& vertical);
};

const Start kStarts[] = {
    // The rate grows linearly to 9 deg/s: 45 deg in 10 s, then it stops.
    {"ramp to 9 deg/s in 10 s",
     [](ts::MotionTrace& t, const ts::Vec3d& v) { t.ramp(v, 0.0, 9.0 * kRadPerDeg, 10.0); }},
    {"smooth 45 deg in 10 s",
     [](ts::MotionTrace& t, const ts::Vec3d& v) { t.smoothTurn(v, 45.0 * kRadPerDeg, 10.0); }},
    {"smooth 5 deg in 5 s",
     [](ts::MotionTrace& t, const ts::Vec3d& v) { t.smoothTurn(v, 5.0 * kRadPerDeg, 5.0); }},
    // The same 45 deg begun at once, as the step onsets of the other tests.
    {"step to 4.5 deg/s for 10 s",
     [](ts::MotionTrace& t, const ts::Vec3d& v) { t.turn(v, 4.5 * kRadPerDeg, 10.0); }},
};

struct Lying
{
    const char* name;
    ts::Quatd orientation; ///< body to world
};

const Lying kLyings[] = {
    {"flat", ts::kIdentityQuat},
    {"tilted 30 deg", ts::axisAngle({1, 0, 0}, 30.0 * kRadPerDeg)},
};

struct Device
{
    const char* name;
    scdGen4Float_s scd;
    double declaredNoiseRadPerS; ///< the gyroscope noise its SCD declares
};

/// The largest difference (deg) between the rotation the estimate made since
/// the end of the rest and the one the device made, over the turn and the
/// rest after it.
template <class Road> double largestTurnError(ts::MotionTrace& trace, Road& road)
{
    const long lastAtRest = std::lround(kAtRestS / trace.periodS());
    long n = 0;
    ts::Quatd truthStart{}, estimateStart{};
    double largest = 0.0;
    for (const ts::MotionSample& sample : trace) {
        road.process(sample);
        ++n;
        if (n == lastAtRest) {
            truthStart = sample.truth.orientation;
            estimateStart = road.orientation();
        } else if (n > lastAtRest) {
            const double error =
                ts::orientationError(ts::rotationBetween(truthStart, sample.truth.orientation),
                                     ts::rotationBetween(estimateStart, road.orientation()));
            largest = std::fmax(largest, error / kRadPerDeg);
        }
    }
    return largest;
}

TEST(GentleStartAfterRest, TurnIsFollowedHoweverSlowlyItsRateGrows)
{
    CoreLibrary core;
    const Device devices[] = {
        // Two gyroscope channels (y, z), unit offset terms: 2 counts of 1 mrad/s.
        {"test device", testDevice().build(), 0.002},
        // Three channels, the calibration's default offset terms.
        {"realistic device", ts::realisticDevice().build(), 0.005},
    };
    for (const Device& device : devices) {
        for (const Lying& lying : kLyings) {
            const ts::Vec3d vertical = ts::worldToBody(lying.orientation, {0, 0, 1});
            for (const double noise : {0.0, device.declaredNoiseRadPerS}) {
                for (const Start& start : kStarts) {
                    const char* counts = noise == 0.0 ? "exact counts" : "declared noise";
                    SCOPED_TRACE(::testing::Message() << device.name << ", " << start.name << ", "
                                                      << lying.name << ", " << counts);
                    ts::MotionTrace trace(device.scd, {.seed = 3,
                                                       .gyroOffset = {0.002, 0.004, -0.003},
                                                       .gyroNoise = noise,
                                                       .initialOrientation = lying.orientation});
                    trace.still(kAtRestS);
                    start.turn(trace, vertical);
                    trace.still(kAfterTurnS);

                    ts::SensorFusionDriver module;
                    ASSERT_EQ(module.init(device.scd), VNX_STATUS_SUCCESS);
                    const double moduleError = largestTurnError(trace, module);
                    ts::MobileDriver mobile(device.scd);
                    ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
                    const double mobileError = largestTurnError(trace, mobile);
                    std::printf(
                        "[ %s, %s, %s, %s ] largest error: SensorFusion %.2f deg, vnx_Mobile %.2f deg\n",
                        device.name, start.name, lying.name, counts, moduleError, mobileError);
                    EXPECT_LT(moduleError, kLargestErrorDeg) << "SensorFusion";
                    EXPECT_LT(mobileError, kLargestErrorDeg) << "vnx_Mobile";
                }
            }
        }
    }
}

} // namespace gentleStart_test
} // namespace sensorFusionTest
