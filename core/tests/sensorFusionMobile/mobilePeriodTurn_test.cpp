// The sensor periods a client gives the engine: every period it accepts
// carries a turn into both rotation vectors, and periods outside the band
// an SCD may carry are refused and change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mobileRig.h"

namespace vnx::mobiletest {
namespace {

/// Gyroscope counts of each sample of the turn.
constexpr std::int16_t kTurnCounts = 1000;
/// The coarsest gyroscope scale a rate sensor has, rad/s per count.
constexpr double kCoarsestRadPerCount = 0.005;

/// Samples of the turn at the period: 50, or at short periods as many as a
/// quarter turn takes at kTurnCounts of the coarsest scale.
int turnSamples(std::int32_t periodUs)
{
    const double fewest = std::numbers::pi / 2.0 / (periodUs * 1e-6 * kTurnCounts * kCoarsestRadPerCount);
    return std::max(50, static_cast<int>(std::ceil(fewest)));
}

/// The SCD's gyroscope scale makes the turn's samples a quarter turn at the
/// declared period.
scdGen4Float_s quarterTurnDevice(std::int32_t periodUs)
{
    const double radPerCount =
        std::numbers::pi / 2.0 / (turnSamples(periodUs) * (periodUs * 1e-6) * kTurnCounts);
    return deviceScd().gyroMatrix(static_cast<float>(radPerCount) * I).build();
}

double degreesOf(const float* xyzw)
{
    return 2.0 * std::acos(std::fmin(1.0, std::fabs(xyzw[3]))) * 180.0 / std::numbers::pi;
}

vnx_Mobile_VirtualSensorPeriods_s bothRotationVectors(std::int32_t periodUs)
{
    return periods({{VNX_MOBILE_ROTATION_VECTOR, periodUs}, {VNX_MOBILE_GAME_ROTATION_VECTOR, periodUs}});
}

TEST(MobilePeriodTurn, EveryAcceptedPeriodFollowsTheTurnAndTheOthersAreRefused)
{
    struct Case
    {
        std::int32_t periodUs;
        bool accepted;
    };
    const Case cases[] = {
        {1, false},       {49, false},      {50, true},        {2500, true},        {8000, true},
        {249999, true},   {250000, true},   {300000, true},    {600000, true},      {999999, true},
        {1000000, false}, {2000000, false}, {60000000, false}, {0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodUs << " us");
        MobileRig rig(quarterTurnDevice(c.accepted ? c.periodUs : 8000));
        ASSERT_EQ(rig.initStatus, VNX_STATUS_SUCCESS);
        const vnx_Mobile_VirtualSensorPeriods_s wanted = bothRotationVectors(c.periodUs);
        vnx_Mobile_PhysicalSensorPeriods_s sensors{};
        const int derived =
            vnx_Mobile_enableOutputPeriodsAndDeriveInputPeriods(rig.handle, &wanted, &sensors);
        const vnx_Mobile_PhysicalSensorPeriods_s given{c.periodUs, c.periodUs, c.periodUs, c.periodUs};
        const int set = vnx_Mobile_setInputPeriods(rig.handle, &given);
        if (!c.accepted) {
            EXPECT_EQ(derived, VNX_STATUS_INVALID_CONFIG);
            EXPECT_EQ(set, VNX_STATUS_INVALID_CONFIG);
            // Nothing was switched on: a report finds its sensor off.
            EXPECT_EQ(vnx_Mobile_reportGyro(rig.handle, 0, 0, 0, 0, 0), VNX_STATUS_NOT_ACTIVE);
            continue;
        }
        ASSERT_EQ(derived, VNX_STATUS_SUCCESS);
        ASSERT_EQ(set, VNX_STATUS_SUCCESS);
        rig.enable(wanted);

        double rotation = -1.0, game = -1.0;
        const auto keep = [&](const vnx_Mobile_Output_s& out) {
            if (out.validBits & VNX_MOBILE_BIT_ROTATION_VECTOR)
                rotation = degreesOf(out.rotationVector);
            if (out.validBits & VNX_MOBILE_BIT_GAME_ROTATION_VECTOR)
                game = degreesOf(out.gameRotationVector);
        };
        const MobileRig::RawTriple flat{0, 0, static_cast<std::int16_t>(-kCountsPerG)};
        const MobileRig::RawTriple none{0, 0, 0};
        std::uint32_t timeUs = 0;
        const auto hold = [&](const MobileRig::RawTriple& gyro, int samples) {
            for (int k = 0; k < samples; ++k, timeUs += static_cast<std::uint32_t>(c.periodUs))
                rig.sample(timeUs, flat, gyro, none, keep);
        };
        hold(none, 100);
        EXPECT_LT(rotation, 0.1);
        hold({0, 0, kTurnCounts}, turnSamples(c.periodUs));
        hold(none, 10);
        EXPECT_NEAR(rotation, 90.0, 0.1);
        EXPECT_NEAR(game, 90.0, 0.1);
    }
}

} // namespace
} // namespace vnx::mobiletest
