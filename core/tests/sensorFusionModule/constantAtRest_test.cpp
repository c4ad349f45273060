// A device whose samples repeat exactly while it lies still (noise below one
// count: a coarse range, replayed or simulated data, a host that repeats the
// last sample), then turns about the vertical. Neither the state "at rest"
// nor the way it lies may cost any of the turn: in all six orientations,
// through the SensorFusion module and through vnx_Mobile_*, the estimate
// turns as the device did.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"

namespace sensorFusionTest {
namespace constantAtRest_test {

using vnx::testsupport::axisAngle;
using vnx::testsupport::MobileDriver;
using vnx::testsupport::MotionSample;
using vnx::testsupport::MotionTrace;
using vnx::testsupport::Quatd;
using vnx::testsupport::rotationBetween;
using vnx::testsupport::SensorFusionDriver;
using vnx::testsupport::Vec3d;

constexpr double kPi = std::numbers::pi;
constexpr double kDegPerRad = 180.0 / kPi;
// Long enough at rest for every stillness and table detector to settle.
constexpr double kAtRestS = 10.0;
constexpr double kAfterTurnS = 1.0;

struct Lying
{
    const char* name;
    Quatd orientation; ///< body to world
};

const Lying kLyings[] = {
    {"flat", vnx::testsupport::kIdentityQuat},          {"face down", axisAngle({1, 0, 0}, kPi)},
    {"on its +x side", axisAngle({0, 1, 0}, kPi / 2)},  {"on its -x side", axisAngle({0, 1, 0}, -kPi / 2)},
    {"on its +y side", axisAngle({1, 0, 0}, -kPi / 2)}, {"on its -y side", axisAngle({1, 0, 0}, kPi / 2)},
};

struct Turn
{
    double degrees;
    double seconds;
};

const Turn kTurns[] = {{90, 1.0}, {30, 1.0}, {90, 0.25}, {180, 2.0}, {10, 2.0}};

/// How far the rotation an estimate made over the turn is from the
/// rotation the device made, degrees.
template <class Road>
double turnError(const scdGen4Float_s& scd, const Lying& lying, const Turn& turn, Road& road)
{
    // An offset that repeats as exactly as the rest of the sample.
    MotionTrace trace(scd, {.gyroOffset = {0.01, -0.02, 0.015}, .initialOrientation = lying.orientation});
    const Vec3d vertical = vnx::testsupport::worldToBody(lying.orientation, {0, 0, 1});
    trace.still(kAtRestS)
        .turn(vertical, turn.degrees / kDegPerRad / turn.seconds, turn.seconds)
        .still(kAfterTurnS);

    const long lastAtRest = std::lround(kAtRestS / trace.periodS());
    long n = 0;
    Quatd truthStart{}, estimateStart{}, truthEnd{}, estimateEnd{};
    for (const MotionSample& sample : trace) {
        road.process(sample);
        truthEnd = sample.truth.orientation;
        estimateEnd = road.orientation();
        if (++n == lastAtRest) {
            truthStart = truthEnd;
            estimateStart = estimateEnd;
        }
    }
    return vnx::testsupport::orientationError(rotationBetween(truthStart, truthEnd),
                                              rotationBetween(estimateStart, estimateEnd)) *
           kDegPerRad;
}

TEST(ConstantSamplesAtRest, TurnAfterExactlyRepeatedSamplesIsFollowedInEveryOrientation)
{
    CoreLibrary core;
    const scdGen4Float_s scd = testDevice().deviceKind(1).gyroNoise(4, 4, 4).build();
    for (const Lying& lying : kLyings) {
        for (const Turn& turn : kTurns) {
            SCOPED_TRACE(::testing::Message()
                         << lying.name << ", " << turn.degrees << " deg in " << turn.seconds << " s");
            SensorFusionDriver module;
            ASSERT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
            EXPECT_LT(turnError(scd, lying, turn, module), 0.1) << "SensorFusion";
            MobileDriver mobile(scd);
            ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
            EXPECT_LT(turnError(scd, lying, turn, mobile), 0.1) << "vnx_Mobile";
        }
    }
}

} // namespace constantAtRest_test
} // namespace sensorFusionTest
