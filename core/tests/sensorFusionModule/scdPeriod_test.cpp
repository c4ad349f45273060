// The sample period an SCD carries: 0 asks for the default 125 Hz, and the
// module then tracks a turn at that rate; a period that no fusion output
// could be valid with (below 50 us, or 1 s and longer) makes the SCD
// invalid, and init refuses it. Every period it accepts carries a turn
// between rests on both roads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include "fusionRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"

namespace sensorFusionTest {
namespace {

TEST(SensorFusionScdPeriod, ZeroRunsAtTheDefaultAndUnusablePeriodsAreRefused)
{
    CoreLibrary core;
    {
        FusionRig rig;
        ASSERT_EQ(rig.init(testDevice().period(0.0).build()), VNX_STATUS_SUCCESS);
        ASSERT_EQ(rig.hold(kFlat, kNoRotation, 200), 0);
        // A turn of 0.5 rad/s about z for one second (500 counts of 1 mrad/s).
        ASSERT_EQ(rig.hold(kFlat, {0, 0, 500}, kSamplesPerSecond), 0);
        double norm = 0.0;
        for (const auto& part : rig.motion().quaternion) {
            ASSERT_TRUE(std::isfinite(part.real));
            norm += double{part.real} * part.real;
        }
        EXPECT_NEAR(std::sqrt(norm), 1.0, 1e-3);
        // The turn is tracked at the default period: about 0.5 rad about z.
        const double angle = 2.0 * std::acos(std::fmin(1.0, std::fabs(rig.motion().quaternion[0].real)));
        EXPECT_NEAR(angle, 0.5, 0.1);
    }
    for (const double period : {1e-7, 5e-7, 49e-6, 1.0, 2.0, 3e38, -0.008}) {
        SCOPED_TRACE(period);
        FusionRig rig;
        EXPECT_EQ(rig.init(testDevice().period(period).build()), VNX_STATUS_INVALID_SCD);
    }
}

// The periods of the band: every decade, and finely around the tenths of a
// second where the offset estimators' windows of 0.16 s and 0.4 s shrink to
// one, two or three samples.
std::vector<std::uint32_t> bandPeriodsUs()
{
    std::vector<std::uint32_t> periods{50,    51,    100,    500,    1000,   2500,   8000,  20000,
                                       50000, 80000, 100000, 106000, 110000, 114000, 118000};
    for (std::uint32_t us = 120000; us <= 165000; us += 500)
        periods.push_back(us);
    for (const std::uint32_t us :
         {121200u, 121400u, 160500u, 170000u, 200000u, 250000u, 320000u, 400000u, 600000u, 800000u, 999999u})
        periods.push_back(us);
    return periods;
}

/// Gyroscope counts of each sample of the quarter turn.
constexpr double kQuarterTurnCounts = 3142.0;

/// Samples of the quarter turn at the period: 125, or at short periods as
/// many as it takes at kQuarterTurnCounts of the coarsest gyroscope scale a
/// rate sensor has (0.005 rad/s per count).
int quarterTurnSamples(std::uint32_t periodUs)
{
    const double fewest = std::numbers::pi / 2.0 / (periodUs * 1e-6 * kQuarterTurnCounts * 0.005);
    return std::max(125, static_cast<int>(std::ceil(fewest)));
}

/// The largest orientation error (deg) over the rest after the turn.
template <class Road>
double largestErrorAfterTurn(vnx::testsupport::MotionTrace& trace, Road& road, long from)
{
    long n = 0;
    double largest = 0.0;
    for (const vnx::testsupport::MotionSample& sample : trace) {
        road.process(sample);
        if (++n > from) {
            const double error =
                vnx::testsupport::orientationError(sample.truth.orientation, road.orientation());
            largest = std::fmax(largest, error * 180.0 / std::numbers::pi);
        }
    }
    return largest;
}

TEST(SensorFusionScdPeriod, EveryPeriodOfTheBandCarriesAQuarterTurnBetweenRests)
{
    CoreLibrary core;
    // The SCD's gyroscope scale makes 3142 counts a quarter turn in the
    // turn's samples; the accelerometer and the gyroscope carry 4 counts of
    // noise.
    constexpr int kRestSamples = 250, kAfterSamples = 125;
    for (const std::uint32_t periodUs : bandPeriodsUs()) {
        SCOPED_TRACE(::testing::Message() << periodUs << " us");
        const int turnSampleCount = quarterTurnSamples(periodUs);
        const double periodS = periodUs * 1e-6;
        const double radPerCount = std::numbers::pi / 2.0 / (turnSampleCount * periodS * kQuarterTurnCounts);
        const scdGen4Float_s scd =
            testDevice().period(periodS).gyroMatrix(vnx::Fp32(static_cast<float>(radPerCount)) * I).build();
        vnx::testsupport::MotionTrace trace(
            scd, {.seed = 7, .accNoise = 4.0 * 19.6133 / 32768.0, .gyroNoise = 4.0 * radPerCount});
        const double p = trace.periodS();
        trace.still(kRestSamples * p)
            .turn({0, 0, 1}, std::numbers::pi / 2.0 / (turnSampleCount * p), turnSampleCount * p)
            .still(kAfterSamples * p);
        ASSERT_EQ(trace.sampleCount(), kRestSamples + turnSampleCount + kAfterSamples);

        vnx::testsupport::SensorFusionDriver module;
        ASSERT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
        const double moduleError = largestErrorAfterTurn(trace, module, kRestSamples + turnSampleCount);
        vnx::testsupport::MobileDriver mobile(scd);
        ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
        const double mobileError = largestErrorAfterTurn(trace, mobile, kRestSamples + turnSampleCount);
        EXPECT_LT(moduleError, 1.0) << "SensorFusion";
        EXPECT_LT(mobileError, 1.0) << "vnx_Mobile";
    }
}

TEST(SensorFusionScdPeriod, EveryPeriodOfTheBandCarriesASlowQuarterTurnAfterAShortRest)
{
    CoreLibrary core;
    // 2 s of rest, a quarter turn about the vertical at a steady rate (0.05
    // rad/s lasts 31 s: as steady as an offset, but faster than any offset
    // moves), 5 s of rest; the declared noise of the test device.
    constexpr double kRestS = 2.0, kAfterS = 5.0, kLargestErrorDeg = 3.0;
    const std::uint32_t periods[] = {50, 100, 250, 500, 1000, 2500, 5000, 8000, 10000, 20000, 38000, 100000};
    for (const double rateRadPerS : {0.05, 0.1, 0.5}) {
        for (const std::uint32_t periodUs : periods) {
            SCOPED_TRACE(::testing::Message() << rateRadPerS << " rad/s, " << periodUs << " us");
            const scdGen4Float_s scd = testDevice().period(periodUs * 1e-6).build();
            vnx::testsupport::MotionTrace trace(
                scd, {.seed = 7, .accNoise = 4.0 * 19.6133 / 32768.0, .gyroNoise = 0.002});
            const double turnS = std::numbers::pi / 2.0 / rateRadPerS;
            trace.still(kRestS).turn({0, 0, 1}, rateRadPerS, turnS).still(kAfterS);
            const long from = std::lround((kRestS + turnS) / trace.periodS());
            vnx::testsupport::SensorFusionDriver module;
            ASSERT_EQ(module.init(scd), VNX_STATUS_SUCCESS);
            const double moduleError = largestErrorAfterTurn(trace, module, from);
            vnx::testsupport::MobileDriver mobile(scd);
            ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
            const double mobileError = largestErrorAfterTurn(trace, mobile, from);
            std::printf("[ %.2f rad/s, %u us ] largest error %.2f / %.2f deg\n", rateRadPerS, periodUs,
                        moduleError, mobileError);
            EXPECT_LT(moduleError, kLargestErrorDeg) << "SensorFusion";
            EXPECT_LT(mobileError, kLargestErrorDeg) << "vnx_Mobile";
        }
    }
}

} // namespace
} // namespace sensorFusionTest
