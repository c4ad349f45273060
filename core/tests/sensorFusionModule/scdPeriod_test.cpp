// The sample period an SCD carries: 0 asks for the default 125 Hz, and the
// module then tracks a turn at that rate; a period that no fusion output
// could be valid with (below 50 us, or 1 s and longer) makes the SCD
// invalid, and init refuses it.

#include <gtest/gtest.h>

#include <cmath>

#include "fusionRig.h"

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

} // namespace
} // namespace sensorFusionTest
