// A device held in the hand and panned slowly: the hand's tremor moves the
// rate by a few tenths of a deg/s at about 9 Hz throughout, the pan about
// the vertical is slower than an offset may move. The pan may be lost as a
// reference filter (VQF 6D, default parameters) loses it, but no more, and
// the rest after it must settle: the heading stops drifting within a minute.
// Both roads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"
#include "support/motionMath.h"

namespace sensorFusionTest {
namespace handHeldPan_test {

using namespace restRoads;

constexpr double kPanDegPerS = 0.3;
/// deg/s, RMS of the tremor's rate, about an oblique axis at kTremorHz.
constexpr double kTremorRmsDegPerS = 0.3;
constexpr double kTremorHz = 9.0;
constexpr double kHeldBeforeS = 20.0;

RestOutcome pan(const scdGen4Float_s& scd, double panS)
{
    ts::MotionTraceOptions options = declaredNoise();
    const double amplitude = kTremorRmsDegPerS * std::numbers::sqrt2 * kRadPerDeg / std::numbers::sqrt3;
    options.vibration = {amplitude, amplitude, amplitude};
    options.vibrationHz = kTremorHz;
    ts::MotionTrace trace(scd, options);
    trace.still(kHeldBeforeS).turn({0, 0, 1}, kPanDegPerS * kRadPerDeg, panS).still(kReadToS);
    return restAtEnd(scd, trace, std::lround(kHeldBeforeS / trace.periodS()));
}

TEST(HandHeldPan, LosesNoMoreThanAReferenceFilterAndSettles)
{
    CoreLibrary core;
    const Terms devices[] = {
        defaultTerms(),
        declaredWithReading(),
        {"undeclared, no reading", testDevice()},
    };
    struct Pan
    {
        double seconds;
        /// deg the reference filter loses: 9.0 on the 30-s pan, which is
        /// the pan whole; the 60-s pan was not measured, and the whole pan
        /// stands for it.
        double referenceDeg;
    };
    const Pan pans[] = {{30.0, 9.0}, {60.0, 18.0}};
    for (const Terms& device : devices) {
        const scdGen4Float_s scd = device.scd.build();
        for (const Pan& p : pans) {
            char what[120];
            std::snprintf(what, sizeof what, "%s, %.1f deg/s for %.0f s", device.name, kPanDegPerS,
                          p.seconds);
            SCOPED_TRACE(what);
            const RestOutcome o = pan(scd, p.seconds);
            std::printf("[ %s ] heading lost %.1f / %.1f deg (reference %.1f), drift %.2f / %.2f deg/min\n",
                        what, o.lostDeg[0], o.lostDeg[1], p.referenceDeg, o.driftDegPerMin[0],
                        o.driftDegPerMin[1]);
            for (int r = 0; r < Roads::kCount; ++r) {
                EXPECT_LE(std::fabs(o.lostDeg[r]), p.referenceDeg + kReferenceMarginDeg) << Roads::kNames[r];
                EXPECT_LE(std::fabs(o.driftDegPerMin[r]), kLargestDriftDegPerMin) << Roads::kNames[r];
            }
        }
    }
}

} // namespace handHeldPan_test
} // namespace sensorFusionTest
