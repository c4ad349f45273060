// A device lying on a vibrating table or in a car from power-on: the
// gyroscope reads an angular vibration of a few deg/s at tens of Hz, with
// zero mean, so the heading does not move. The first rest must be found
// under it; otherwise the first steady turn is the first evidence of rest
// and is taken for the offset. Both roads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"
#include "support/motionMath.h"

namespace sensorFusionTest {
namespace vibratedRest_test {

using namespace restRoads;

/// A reference filter (VQF, default parameters) keeps the turn: within a
/// couple of degrees, and this much more is allowed.
constexpr double kReferenceErrorDeg = 2.0;
constexpr double kMarginDeg = 2.0;

constexpr double kRestBeforeS = 20.0;
constexpr double kRestAfterS = 60.0;
constexpr double kTurnDeg = 90.0;

/// Heading error (deg) each road shows at the end of the rest after a
/// quarter turn about gravity, against the heading at the end of the rest
/// before it, with the vibration throughout.
struct Outcome
{
    double endDeg[Roads::kCount]{};
};

Outcome vibratedTurn(const scdGen4Float_s& scd, const ts::Vec3d& vibration, double hz, double turnS)
{
    ts::MotionTraceOptions options = declaredNoise();
    options.vibration = vibration;
    options.vibrationHz = hz;
    ts::MotionTrace trace(scd, options);
    trace.still(kRestBeforeS).turn({0.0, 0.0, 1.0}, kTurnDeg * kRadPerDeg / turnS, turnS).still(kRestAfterS);
    const long mark = std::lround(kRestBeforeS / trace.periodS());
    Roads roads(scd);
    HeadingGain gain;
    double atMark[Roads::kCount]{};
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        gain.add(roads, s.truth.orientation);
        if (++n == mark)
            for (int r = 0; r < Roads::kCount; ++r)
                atMark[r] = gain.deg(r);
    }
    Outcome out;
    for (int r = 0; r < Roads::kCount; ++r)
        out.endDeg[r] = gain.deg(r) - atMark[r];
    return out;
}

TEST(VibratedRest, TheFirstRestIsFoundUnderAVibrationAndTheFirstTurnStaysATurn)
{
    CoreLibrary core;
    const Terms devices[] = {
        defaultTerms(),
        declaredWithReading(),
    };
    struct Axis
    {
        const char* name;
        ts::Vec3d unit;
    };
    const Axis axes[] = {{"about gravity", {0.0, 0.0, 1.0}}, {"across gravity", {1.0, 0.0, 0.0}}};
    for (const Terms& device : devices) {
        const scdGen4Float_s scd = device.scd.build();
        for (const Axis& axis : axes) {
            for (const double amplitudeDegPerS : {1.75, 2.0, 3.0}) {
                for (const double hz : {25.0, 45.0}) {
                    for (const double turnS : {1.0, 4.0, 10.0}) {
                        char what[160];
                        std::snprintf(what, sizeof what, "%s, vibration %s %.2f deg/s at %.0f Hz, turn in %.0f s",
                                      device.name, axis.name, amplitudeDegPerS, hz, turnS);
                        SCOPED_TRACE(what);
                        const Outcome o =
                            vibratedTurn(scd, ts::scaled(axis.unit, amplitudeDegPerS * kRadPerDeg), hz, turnS);
                        std::printf("[ %s ] heading %.2f / %.2f deg\n", what, o.endDeg[0], o.endDeg[1]);
                        for (int r = 0; r < Roads::kCount; ++r)
                            EXPECT_LE(std::fabs(o.endDeg[r]), kReferenceErrorDeg + kMarginDeg) << Roads::kNames[r];
                    }
                }
            }
        }
    }
}

} // namespace vibratedRest_test
} // namespace sensorFusionTest
