// A pause in the samples of the SensorInterpretation module: the offset
// estimator allows for the drift the pause may have brought, rated per hour
// of aging and per second of temperature change (without a temperature
// reading), so the module must hand it the pause's real length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "calibration/scdAcceptance.h"
#include "common/statusCode.h"
#include "sensorInterpretationModule/SensorInterpretation.h"
#include "sensorInterpretationRig.h"
#include "support/MotionTrace.h"

namespace vnx::sitest {
namespace {

using testsupport::MotionSample;
using testsupport::MotionTrace;

constexpr double kPeriodS = 0.008;
constexpr double kPeriodUs = 8000.0;

/// The presenter at 125 Hz, with or without a temperature reading.
scdGen4Float_s presenter(bool withTemperature)
{
    ScdBuilder scd = traceDevice(kPeriodS);
    if (withTemperature)
        scd.tempScale(kTempScale).tempNoise(0.1f);
    return scd.build();
}

using PauseAging = CoreLibraryTest;

TEST_F(PauseAging, AgingAndTemperatureChangeFollowThePauseInSeconds)
{
    struct Case
    {
        const char* name;
        int lostSamples;
        bool withTemperature;
    };
    const Case cases[] = {
        {"2 s", 250, true},
        {"1 min", 7500, true},
        {"10 min, no temperature reading", 75000, false},
        {"1 min, no temperature reading", 7500, false},
        // 900000 periods of 8 ms pass 2^32 us: an unknown length, not the
        // short one a wrapped product gives.
        {"2 h", 900000, true},
        {"2 h, no temperature reading", 900000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scdGen4Float_s scd = presenter(c.withTemperature);
        FixedPointCal cal;
        ASSERT_EQ(cal.verifyAndInit(acceptScd(&scd, sizeof scd)), VNX_STATUS_SUCCESS);
        SensorInterpretationRig rig;
        ASSERT_EQ(rig.init(scd), VNX_STATUS_WARNING_INVALID_DCD);
        // Learning for 20 s, the pause, one sample after it.
        MotionTrace trace(scd, {.seed = 9, .gyroOffset = {0.01, -0.01, 0.005}, .accNoise = 0.002, .gyroNoise = 0.002});
        trace.still(20.0).gap(c.lostSamples).still(kPeriodS);
        for (const MotionSample& s : trace)
            ASSERT_EQ(rig.feed(rawOf(s)), VNX_STATUS_SUCCESS);

        const double gapUs = (c.lostSamples + 1) * kPeriodUs;
        const bool known = gapUs < 4294967295.0;
        const auto& bias = dynamic_cast<const SensorInterpretation&>(rig.module()).biasCorrection();
        const double hours = gapUs * 1e-6 / 3600.0;
        const double aging = known ? hours * cal.output().agingRate : cal.output().zroInitSigma;
        EXPECT_NEAR(bias.agingEffect().value(), aging, 1e-5 * aging);
        if (!c.withTemperature) {
            // An assumed 0.125 degC per second, at most 12.5 degC.
            const double change = known ? std::min(gapUs * 1e-6 * 0.125, 12.5) : 12.5;
            EXPECT_NEAR(bias.referenceTemperature().value(), change, 1e-5 * change);
        }
    }
}

} // namespace
} // namespace vnx::sitest
