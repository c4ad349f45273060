// A device lying quietly on a table is flagged stationary when the offset
// estimator finds it on the table. That judgement is made in time, so the
// flag comes as soon and as often at every sample rate, also when the
// engine decimates a fast gyroscope.

#include <gtest/gtest.h>

#include <cstdio>

#include "mobileRig.h"
#include "support/MotionTrace.h"
#include "support/rateTable.h"

namespace vnx::mobiletest {
namespace {

TEST(MobileAtRest, QuietDeviceIsFlaggedStationaryAtTheSameTimesAtEveryRate)
{
    constexpr double kStillS = 20.0;
    // From then on the table is judged every 0.24 s.
    constexpr double kSettledS = 5.0;
    constexpr double kJudgementS = 0.24;
    for (double rate : testsupport::kTableRatesHz) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz");
        const scdGen4Float_s scd = testsupport::accuracyTestDevice(1.0 / rate).build();
        testsupport::MotionTrace trace(
            scd, {.seed = 4, .gyroOffset = {0.01, -0.02, 0.015}, .accNoise = 0.002, .gyroNoise = 0.002});
        trace.still(kStillS);
        MobileRig rig(scd);
        ASSERT_EQ(rig.initStatus, VNX_STATUS_SUCCESS);
        const std::int32_t periodUs = static_cast<std::int32_t>(std::lround(1e6 / rate));
        rig.enable(periods({{VNX_MOBILE_GAME_ROTATION_VECTOR, periodUs}, {VNX_MOBILE_STABILITY, periodUs}}));

        double firstS = -1.0;
        int settledFlags = 0;
        for (const testsupport::MotionSample& sample : trace) {
            bool stationary = false;
            const auto& s = sample.output6AG;
            rig.sample(
                sample.timeUs, {s.accelerometer[0], s.accelerometer[1], s.accelerometer[2]},
                {s.gyroscope[0], s.gyroscope[1], s.gyroscope[2]}, {0, 0, 0},
                [&](const vnx_Mobile_Output_s& out) {
                    if ((out.validBits & VNX_MOBILE_BIT_STABILITY) != 0 &&
                        (out.stabilityFlags & VNX_MOBILE_STABILITY_STATIONARY) != 0)
                        stationary = true;
                },
                s.temperature);
            if (!stationary)
                continue;
            const double t = sample.sampleNumber / rate;
            if (firstS < 0.0)
                firstS = t;
            if (t > kSettledS)
                ++settledFlags;
        }
        std::printf("[ %g Hz ] stationary first at %.2f s, %d times in the last %g s\n", rate, firstS,
                    settledFlags, kStillS - kSettledS);
        EXPECT_GT(firstS, 0.0);
        EXPECT_LT(firstS, 1.5);
        // At most once per judgement; most judgements find the estimators
        // agreeing with the table.
        const double judgements = (kStillS - kSettledS) / kJudgementS;
        EXPECT_LE(settledFlags, judgements + 2.0);
        EXPECT_GE(settledFlags, judgements * 2.0 / 3.0);
    }
}

} // namespace
} // namespace vnx::mobiletest
