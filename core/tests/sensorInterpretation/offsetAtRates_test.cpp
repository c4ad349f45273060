// The gyroscope offset a still device teaches the estimator, at sample rates
// from the presenter's 125 Hz up to 1 kHz, through the SensorInterpretation
// module and through the mobile engine's flat API: the window mean of the
// offset statistics must be the mean of the samples it sums, whatever the
// rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "common/statusCode.h"
#include "sensorInterpretationRig.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"

namespace vnx::sitest {
namespace {

using testsupport::MotionSample;
using testsupport::MotionTrace;
using testsupport::Vec3d;

// The device's offset, rad/s (about 0.7, -1.0 and 0.9 deg/s).
const Vec3d kOffset{0.012, -0.018, 0.015};

/// 40 s lying on a table (the accelerometer as quiet as at rest), then a
/// slow turn about z for a second (a device that moves again shows the
/// offset its engine removes).
MotionTrace stillThenTurn(const scdGen4Float_s& scd)
{
    MotionTrace trace(scd, {.seed = 5, .gyroOffset = kOffset, .accNoise = 0.002, .gyroNoise = 0.002});
    trace.still(40.0).turn({0, 0, 1}, 0.5, 1.0);
    return trace;
}

void expectWithinTwoPercent(const Vec3d& learned)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(learned[i], kOffset[i], 0.02 * std::fabs(kOffset[i])) << "axis " << i;
}

constexpr double kRatesHz[] = {125.0, 250.0, 500.0, 1000.0};

using OffsetAtRates = CoreLibraryTest;

TEST_F(OffsetAtRates, ModuleLearnsTheWholeOffsetAtEveryRate)
{
    for (double rate : kRatesHz) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const scdGen4Float_s scd = traceDevice(1.0 / rate).build();
        SensorInterpretationRig rig;
        ASSERT_EQ(rig.init(scd), VNX_STATUS_WARNING_INVALID_DCD);
        MotionTrace trace = stillThenTurn(scd);
        for (const MotionSample& s : trace)
            ASSERT_EQ(rig.feed(rawOf(s)), VNX_STATUS_SUCCESS);
        dcdAlg49AxisFixed_s learned;
        ASSERT_EQ(rig.getDcd(learned), VNX_STATUS_SUCCESS);
        expectWithinTwoPercent({learned.innards.zro[0], learned.innards.zro[1], learned.innards.zro[2]});
    }
}

TEST_F(OffsetAtRates, MobileEngineRemovesTheWholeOffsetAtEveryRate)
{
    for (double rate : kRatesHz) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const scdGen4Float_s scd = traceDevice(1.0 / rate).build();
        testsupport::MobileDriver mobile(scd);
        ASSERT_EQ(mobile.initStatus(), VNX_STATUS_SUCCESS);
        MotionTrace trace = stillThenTurn(scd);
        for (const MotionSample& s : trace)
            ASSERT_EQ(mobile.process(s), 0);
        expectWithinTwoPercent(mobile.removedOffset());
    }
}

} // namespace
} // namespace vnx::sitest
