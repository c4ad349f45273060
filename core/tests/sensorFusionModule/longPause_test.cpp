// A device that pauses for a long time (a laptop asleep with the receiver
// plugged in) and is tipped meanwhile: its sample numbers jump by the pause,
// and the main road must show the new tilt as soon as samples come again,
// whatever the pause's length, also where period x samples passes the 32 bits
// of the engine's microsecond clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "fusionRig.h"

namespace sensorFusionTest {
namespace longPause_test {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kTiltDeg = 30.0;

/// Tipped by 30 degrees about x: gravity moves from -z towards -y.
Counts tippedAboutX()
{
    const double a = kTiltDeg / kDegPerRad;
    return {0, static_cast<std::int16_t>(std::lround(-kOneG * std::sin(a))),
            static_cast<std::int16_t>(std::lround(-kOneG * std::cos(a)))};
}

/// The tilt of the output orientation from level, degrees.
double tiltDeg(const vnx_SensorFusion_Output_s& motion)
{
    const double w = motion.quaternion[0].real;
    const double x = motion.quaternion[1].real;
    const double y = motion.quaternion[2].real;
    const double z = motion.quaternion[3].real;
    const double norm = w * w + x * x + y * y + z * z;
    const double cosTilt = 1.0 - 2.0 * (x * x + y * y) / norm;
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosTilt))) * kDegPerRad;
}

/// Feeds DeviceSupport6AG samples with the sample numbers a test chooses.
class NumberedFeed
{
  public:
    explicit NumberedFeed(FusionRig& rig, std::uint32_t firstNumber) : rig_(rig), number_(firstNumber) {}

    int next(const Counts& acc, std::uint32_t step = 1)
    {
        number_ += step;
        vnx_DeviceSupport6AG_Output_s sample;
        std::memset(&sample, 0, sizeof sample);
        vnx_DeviceSupport6AG_initOutput(&sample);
        sample.sampleNumber = static_cast<std::int32_t>(number_);
        for (int i = 0; i < 3; ++i) {
            sample.accelerometer[i] = acc[i];
        }
        return rig_.process6AG(sample);
    }

  private:
    FusionRig& rig_;
    std::uint32_t number_;
};

/// Sample periods whose time first passes 2^32 us at `periodUs`.
constexpr std::uint32_t samplesToWrap(std::uint32_t periodUs)
{
    return static_cast<std::uint32_t>(((std::uint64_t{1} << 32) + periodUs - 1) / periodUs);
}

TEST(SensorFusionLongPause, TheFirstSampleAfterAnyPauseShowsTheNewTilt)
{
    struct Case
    {
        const char* what;
        std::uint32_t periodUs;
        std::uint32_t jump; ///< sample numbers from the last sample before the pause
    };
    const Case cases[] = {
        {"an hour at 8 ms", 8000, 450000},
        {"just below 2^32 us", 8000, samplesToWrap(8000) - 1},
        {"just past 2^32 us: 0.7 ms on the clock", 8000, samplesToWrap(8000)},
        {"2^32 us and 0.24 s", 8000, samplesToWrap(8000) + 30},
        {"twice around the clock", 8000, 2 * samplesToWrap(8000)},
        {"many times around", 8000, 100 * samplesToWrap(8000) + 1},
        {"a counter that steps back by an hour and more", 8000, 0u - (samplesToWrap(8000) - 1)},
        {"past 2^32 us at 1 ms", 1000, samplesToWrap(1000)},
        {"past 2^32 us at 50 us", 50, samplesToWrap(50)},
        {"past 2^32 us at 4 ms", 4000, samplesToWrap(4000) + 1},
        {"past 2^32 us at 0.999999 s", 999999, samplesToWrap(999999)},
    };
    CoreLibrary core;
    const Counts tipped = tippedAboutX();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t pauseUs = std::uint64_t{c.jump} * c.periodUs;
        SCOPED_TRACE(::testing::Message() << "clock step " << (pauseUs & 0xFFFFFFFFu) << " us");
        FusionRig rig;
        ASSERT_EQ(rig.init(testDevice().period(c.periodUs * 1e-6).build()), VNX_STATUS_SUCCESS);
        NumberedFeed feed(rig, 1000);
        for (int k = 0; k < 500; ++k) {
            ASSERT_EQ(feed.next(kFlat), VNX_STATUS_SUCCESS);
        }
        ASSERT_NEAR(tiltDeg(rig.motion()), 0.0, 0.05);

        ASSERT_EQ(feed.next(tipped, c.jump), VNX_STATUS_SUCCESS);
        EXPECT_NEAR(tiltDeg(rig.motion()), kTiltDeg, 0.5) << "first sample after the pause";
        for (int k = 0; k < 10; ++k) {
            ASSERT_EQ(feed.next(tipped), VNX_STATUS_SUCCESS);
        }
        EXPECT_NEAR(tiltDeg(rig.motion()), kTiltDeg, 0.5) << "ten samples later";
    }
}

} // namespace longPause_test
} // namespace sensorFusionTest
