// The sample period a client declares with the SensorInterpretation Config
// (mode 1): every period the module accepts must carry the motion, and the
// periods the SCD itself could not carry are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "fusionRig.h"
#include "sensorInterpretationModule/SensorInterpretationRecords.h"

namespace sensorFusionTest {
namespace {

/// Gyroscope counts of each sample of the turn.
constexpr std::int16_t kTurnCounts = 1000;
/// The coarsest gyroscope scale a rate sensor has, rad/s per count.
constexpr double kCoarsestRadPerCount = 0.005;

/// Samples of the turn at the period: 50, or at short periods as many as a
/// quarter turn takes at kTurnCounts of the coarsest scale.
int turnSamples(std::uint32_t periodUs)
{
    const double fewest = std::numbers::pi / 2.0 / (periodUs * 1e-6 * kTurnCounts * kCoarsestRadPerCount);
    return std::max(50, static_cast<int>(std::ceil(fewest)));
}

/// The SCD's gyroscope scale makes the turn's samples a quarter turn at the
/// declared period.
scdGen4Float_s quarterTurnDevice(std::uint32_t periodUs)
{
    const double radPerCount =
        std::numbers::pi / 2.0 / (turnSamples(periodUs) * (periodUs * 1e-6) * kTurnCounts);
    return testDevice().gyroMatrix(vnx::Fp32(static_cast<float>(radPerCount)) * I).build();
}

int declarePeriod(FusionRig& rig, std::uint32_t periodUs)
{
    vnx_SensorInterpretation_Config_s config;
    std::memset(&config, 0, sizeof config);
    vnx_SensorInterpretation_initConfig(&config);
    config.periodSelector = 1;
    config.periodUs = periodUs;
    return rig.module()->setConfig(&config.config);
}

double rotationDegrees(const vnx_SensorFusion_Output_s& motion)
{
    const double w = std::fmin(1.0, std::fabs(motion.quaternion[0].real));
    return 2.0 * std::acos(w) * 180.0 / std::numbers::pi;
}

TEST(SensorFusionPeriodConfig, EveryAcceptedPeriodFollowsTheTurnAndTheOthersAreRefused)
{
    CoreLibrary core;
    struct Case
    {
        std::uint32_t periodUs;
        bool accepted;
    };
    const Case cases[] = {
        {0, false},       {1, false},       {49, false},          {50, true},           {51, true},
        {1000, true},     {8000, true},     {100000, true},       {249999, true},       {250000, true},
        {250001, true},   {400000, true},   {500000, true},       {750000, true},       {999999, true},
        {1000000, false}, {1000001, false}, {0x7FFFFFFFu, false}, {0x80000000u, false}, {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodUs << " us");
        FusionRig rig;
        ASSERT_EQ(rig.init(quarterTurnDevice(c.accepted ? c.periodUs : 8000)), VNX_STATUS_SUCCESS);
        const int status = declarePeriod(rig, c.periodUs);
        EXPECT_EQ(status, c.accepted ? VNX_STATUS_SUCCESS : VNX_STATUS_INVALID_CONFIG);
        if (status != VNX_STATUS_SUCCESS)
            continue;
        ASSERT_EQ(rig.hold(kFlat, kNoRotation, 100), 0);
        EXPECT_LT(rotationDegrees(rig.motion()), 0.1);
        ASSERT_EQ(rig.hold(kFlat, {0, 0, kTurnCounts}, turnSamples(c.periodUs)), 0);
        ASSERT_EQ(rig.hold(kFlat, kNoRotation, 10), 0);
        EXPECT_NEAR(rotationDegrees(rig.motion()), 90.0, 0.1);
        EXPECT_EQ(rig.motionFormat().periodUs, c.periodUs);
    }
}

} // namespace
} // namespace sensorFusionTest
