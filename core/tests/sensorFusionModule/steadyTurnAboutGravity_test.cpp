// A steady turn about gravity on a device otherwise still leaves the rate
// as steady and gravity as still as an offset that moved by that rate does.
// What a steady rest may take for a new offset is bounded by how far an
// offset plausibly moves, so a turntable faster than that stays a turn
// however long it lasts; a slower one is lost as a reference filter loses
// it. Both roads, a device lying flat and one tilted 60 deg.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"
#include "support/fusionScenarios.h"
#include "support/motionMath.h"

namespace sensorFusionTest {
namespace steadyTurnAboutGravity_test {

using namespace restRoads;

/// deg/s: a reference filter (VQF, default parameters) takes any steady rate
/// under its rest threshold of 2 deg/s for its bias once it has lasted its
/// rest time, so below that it loses the whole turn (its figures for 1 deg/s:
/// 44.9, 59.9 and 119.9 deg after 45, 60 and 120 s), and keeps every turn
/// above it (within 0.06 deg).
constexpr double kReferenceRestThresholdDegPerS = 2.0;
constexpr double kMarginDeg = 2.0;

constexpr double kRestBeforeS = 20.0;
constexpr double kRestAfterS = 120.0;
/// The heading error is read this long after the turn.
constexpr double kReadAfterS = 60.0;

/// Heading error (deg) each road shows kReadAfterS into the rest after the
/// turn, and the largest in that whole rest, against the heading at the end
/// of the rest before it.
struct Outcome
{
    double atReadDeg[Roads::kCount]{};
    double largestDeg[Roads::kCount]{};
};

Outcome turnAboutGravity(const scdGen4Float_s& scd, double lyingDeg, double rateDegPerS, double seconds)
{
    ts::MotionTraceOptions options = declaredNoise();
    options.initialOrientation = ts::axisAngle({1, 0, 0}, lyingDeg * kRadPerDeg);
    const ts::Vec3d vertical = ts::worldToBody(options.initialOrientation, {0.0, 0.0, 1.0});
    ts::MotionTrace trace(scd, options);
    trace.still(kRestBeforeS).turn(vertical, rateDegPerS * kRadPerDeg, seconds).still(kRestAfterS);
    const double p = trace.periodS();
    const long mark = std::lround(kRestBeforeS / p);
    const long afterTurn = std::lround((kRestBeforeS + seconds) / p);
    const long read = std::lround((kRestBeforeS + seconds + kReadAfterS) / p);
    Roads roads(scd);
    HeadingGain gain;
    double atMark[Roads::kCount]{};
    Outcome out;
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        gain.add(roads, s.truth.orientation);
        ++n;
        for (int r = 0; r < Roads::kCount; ++r) {
            const double error = gain.deg(r) - atMark[r];
            if (n == mark)
                atMark[r] = gain.deg(r);
            if (n == read)
                out.atReadDeg[r] = error;
            if (n > afterTurn)
                out.largestDeg[r] = std::fmax(out.largestDeg[r], std::fabs(error));
        }
    }
    return out;
}

void steadyTurns(std::initializer_list<double> rates, std::initializer_list<double> lengths)
{
    CoreLibrary core;
    const Terms devices[] = {
        defaultTerms(),
        declaredWithReading(),
    };
    for (const Terms& device : devices) {
        const scdGen4Float_s scd = device.scd.build();
        for (const double lyingDeg : {0.0, 60.0}) {
            for (const double rate : rates) {
                for (const double seconds : lengths) {
                    char what[160];
                    std::snprintf(what, sizeof what, "%s, lying %.0f deg, %.1f deg/s x %.0f s", device.name,
                                  lyingDeg, rate, seconds);
                    SCOPED_TRACE(what);
                    const Outcome o = turnAboutGravity(scd, lyingDeg, rate, seconds);
                    const double allowed =
                        rate > kReferenceRestThresholdDegPerS ? kMarginDeg : rate * seconds + kMarginDeg;
                    std::printf("[ %s ] heading %.2f / %.2f deg after %.0f s, largest %.2f / %.2f (allowed "
                                "%.1f)\n",
                                what, o.atReadDeg[0], o.atReadDeg[1], kReadAfterS, o.largestDeg[0],
                                o.largestDeg[1], allowed);
                    for (int r = 0; r < Roads::kCount; ++r)
                        EXPECT_LE(o.largestDeg[r], allowed) << Roads::kNames[r];
                }
            }
        }
    }
}

TEST(SteadyTurnAboutGravity, FasterThanAnOffsetMovesStaysATurnHoweverLong)
{
    steadyTurns({3.0, 10.0}, {10.0, 30.0, 45.0, 60.0, 120.0});
}

TEST(SteadyTurnAboutGravity, SlowerIsLostNoMoreThanAReferenceFilterLosesIt)
{
    steadyTurns({0.3, 1.0}, {10.0, 45.0, 120.0});
}

} // namespace steadyTurnAboutGravity_test
} // namespace sensorFusionTest
