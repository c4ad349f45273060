// A steady turn about an axis a few degrees from the vertical: the rate is
// constant and gravity, seen from the device, only circles the turn axis, so
// every window of the turn is as steady as a rest. Its mean rate is the
// turn, not an offset the last rest could explain, and its mean
// acceleration points along the turn axis, not along gravity: taken as a
// still window, it tilts the estimate by up to the axis's angle from the
// vertical. Through the SensorFusion module and vnx_Mobile_*, at 125 and
// 500 Hz, the tilt during the turn stays at what the rest before it gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/orientationError.h"
#include "support/rateTable.h"

namespace sensorFusionTest {
namespace steadyConingTurn_test {

namespace ts = vnx::testsupport;

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kAtRestS = 5.0;
constexpr double kTurnS = 20.0;
// The tilt error during these turns stays below 0.06 degrees (0.1 of the
// start at rest); a window of the turn taken as still gave up to 0.55.
constexpr double kLargestTiltDeg = 0.1;

struct Turn
{
    double axisFromVerticalDeg;
    double rateDegPerS;
};

const Turn kTurns[] = {{1.0, 360.0}, {2.0, 360.0}, {2.0, 90.0}, {4.0, 90.0}, {4.0, 30.0}};

template <class Road> double largestTiltDuringTurn(Road& road, ts::MotionTrace& trace)
{
    double largest = 0.0;
    for (const ts::MotionSample& sample : trace) {
        road.process(sample);
        if (static_cast<double>(sample.sampleNumber) * trace.periodS() > kAtRestS)
            largest = std::max(largest, ts::inclinationError(sample.truth.orientation, road.orientation()));
    }
    return largest / kRadPerDeg;
}

TEST(SteadyConingTurn, AWindowOfASteadyTurnIsNoRestAndNoMeasureOfGravity)
{
    CoreLibrary core;
    for (double rateHz : {125.0, 500.0}) {
        const scdGen4Float_s scd = ts::accuracyTestDevice(1.0 / rateHz).build();
        for (const Turn& turn : kTurns) {
            const double a = turn.axisFromVerticalDeg * kRadPerDeg;
            ts::MotionTrace trace(
                scd, {.seed = 5, .gyroOffset = {0.01, -0.02, 0.015}, .accNoise = 0.02, .gyroNoise = 0.002});
            trace.still(kAtRestS).turn({std::sin(a), 0.0, std::cos(a)}, turn.rateDegPerS * kRadPerDeg,
                                       kTurnS);

            ts::SensorFusionDriver module;
            ASSERT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
            const double moduleTilt = largestTiltDuringTurn(module, trace);
            ts::MobileDriver mobile(scd);
            ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
            const double mobileTilt = largestTiltDuringTurn(mobile, trace);

            std::printf("[ %g Hz, axis %g deg from vertical, %g deg/s ] largest tilt error deg: SensorFusion "
                        "%.3f, vnx_Mobile %.3f\n",
                        rateHz, turn.axisFromVerticalDeg, turn.rateDegPerS, moduleTilt, mobileTilt);
            EXPECT_LT(moduleTilt, kLargestTiltDeg)
                << "SensorFusion, " << rateHz << " Hz, axis " << turn.axisFromVerticalDeg << " deg, "
                << turn.rateDegPerS << " deg/s";
            EXPECT_LT(mobileTilt, kLargestTiltDeg)
                << "vnx_Mobile, " << rateHz << " Hz, axis " << turn.axisFromVerticalDeg << " deg, "
                << turn.rateDegPerS << " deg/s";
        }
    }
}

} // namespace steadyConingTurn_test
} // namespace sensorFusionTest
