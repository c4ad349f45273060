// A rest that is touched still learns a moved offset: a click tips the
// device for a few tenths of a second, and when gravity and the rate come
// back where they were the rest goes on instead of starting over. Both
// roads, after an offset step, with firm and light clicks at several
// intervals, on three ways an SCD describes the offset's temperature terms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace touchedRest_test {

using namespace restRoads;

/// deg of heading a reference filter (VQF 6D, default parameters) loses on
/// the rows it was measured on (any click interval), 0 for the others.
double referenceLossDeg(const char* device, double stepDegPerS)
{
    const std::string name(device);
    if (name == "default terms" && stepDegPerS == 0.5)
        return 6.7;
    if (name == "default terms" && stepDegPerS == 1.0)
        return 13.6;
    if (name == "declared 0.03 + reading" && stepDegPerS == 0.2)
        return 2.6;
    return 0.0;
}

struct Click
{
    const char* name;
    double angleDeg; ///< tipped about x by this and back
    double seconds;  ///< there and back
};

/// The final rest, `lengthS` long, clicked every `everyS` seconds.
void clickedRest(ts::MotionTrace& trace, const Click& click, double everyS, double lengthS)
{
    double t = 0.0;
    while (t + everyS <= lengthS) {
        trace.still(everyS - click.seconds);
        trace.smoothTurn({1, 0, 0}, click.angleDeg * kRadPerDeg, click.seconds / 2.0)
            .smoothTurn({1, 0, 0}, -click.angleDeg * kRadPerDeg, click.seconds / 2.0);
        t += everyS;
    }
    trace.still(lengthS - t);
}

/// The step skeleton: rest, a quarter turn, the offset about the vertical
/// steps while still, a 30 deg tilt and back, then the final rest, which
/// `finalRest` lays down (`kReadToS` long): what each road shows over it.
template <typename FinalRest>
RestOutcome afterStep(const scdGen4Float_s& scd, double stepDegPerS, FinalRest finalRest)
{
    ts::MotionTrace trace(scd, declaredNoise());
    trace.still(30.0).smoothTurn({0, 0, 1}, 90.0 * kRadPerDeg, 3.0).still(5.0);
    trace.offsetStep({0.0, 0.0, stepDegPerS * kRadPerDeg}).still(5.0);
    trace.smoothTurn({1, 0, 0}, 30.0 * kRadPerDeg, 2.0).smoothTurn({1, 0, 0}, -30.0 * kRadPerDeg, 2.0);
    const long restStart = static_cast<long>(trace.sampleCount());
    finalRest(trace);
    return restAtEnd(scd, trace, restStart);
}

/// The SCDs each table runs on.
std::array<Terms, 3> restDevices()
{
    return {defaultTerms(), declaredWithReading(), Terms{"undeclared, no reading", testDevice()}};
}

TEST(TouchedRest, StillLearnsAMovedOffsetWithinAMinute)
{
    CoreLibrary core;
    const Click clicks[] = {{"firm", 1.5, 0.4}, {"light", 0.3, 0.2}};
    for (const Terms& device : restDevices()) {
        const scdGen4Float_s scd = device.scd.build();
        for (const double step : {0.2, 0.5, 1.0}) {
            for (const Click& click : clicks) {
                for (const double everyS : {10.0, 20.0, 25.0, 30.0}) {
                    char what[160];
                    std::snprintf(what, sizeof what, "%s, step %.1f deg/s, %s clicks every %.0f s",
                                  device.name, step, click.name, everyS);
                    SCOPED_TRACE(what);
                    // The clicks last whole samples: the rest ends with the trace.
                    const RestOutcome o = afterStep(scd, step, [&](ts::MotionTrace& trace) {
                        clickedRest(trace, click, everyS, kReadToS);
                    });
                    std::printf("[ %s ] drift %.2f / %.2f deg/min, heading lost %.1f / %.1f deg\n", what,
                                o.driftDegPerMin[0], o.driftDegPerMin[1], o.lostDeg[0], o.lostDeg[1]);
                    const double reference = referenceLossDeg(device.name, step);
                    for (int r = 0; r < Roads::kCount; ++r) {
                        EXPECT_LE(std::fabs(o.driftDegPerMin[r]), kLargestDriftDegPerMin) << Roads::kNames[r];
                        if (reference > 0.0) {
                            EXPECT_LE(std::fabs(o.lostDeg[r]), reference + kReferenceMarginDeg)
                                << Roads::kNames[r];
                        }
                    }
                }
            }
        }
    }
}

/// The final rest, `lengthS` long, losing `lostS` of samples every `everyS`
/// seconds: the engine restarts its window statistics after each such gap.
void restLosingSamples(ts::MotionTrace& trace, double lostS, double everyS, double lengthS)
{
    const int lost = static_cast<int>(std::lround(lostS / trace.periodS()));
    if (lost == 0) {
        trace.still(lengthS);
        return;
    }
    double t = 0.0;
    while (t + everyS <= lengthS) {
        trace.still(everyS - lostS).gap(lost);
        t += everyS;
    }
    trace.still(lengthS - t);
}

TEST(TouchedRest, LostSamplesPauseTheRestAndDoNotStartItOver)
{
    // A few samples lost (a radio dropout) restart the window statistics,
    // which then hold no verdict until they fill again: that is no motion,
    // and a rest that is otherwise unbroken still learns a moved offset. The
    // dropouts come more often than the two halves of a steady rest last.
    CoreLibrary core;
    // The same rest without a dropout (lostS 0) is the measure of those
    // with one: each may lose no more heading than it, and a margin.
    constexpr double kDropoutMarginDeg = 1.0;
    for (const Terms& device : restDevices()) {
        const scdGen4Float_s scd = device.scd.build();
        for (const double step : {0.2, 0.5, 1.0}) {
            double unbrokenDeg[Roads::kCount]{};
            for (const double lostS : {0.0, 0.1, 0.2}) {
                for (const double everyS : {3.0, 6.0}) {
                    char what[160];
                    std::snprintf(what, sizeof what, "%s, step %.1f deg/s, %.1f s of samples lost every %.0f s",
                                  device.name, step, lostS, everyS);
                    SCOPED_TRACE(what);
                    const RestOutcome o = afterStep(scd, step, [&](ts::MotionTrace& trace) {
                        restLosingSamples(trace, lostS, everyS, kReadToS);
                    });
                    std::printf("[ %s ] drift %.2f / %.2f deg/min, heading lost %.1f / %.1f deg\n", what,
                                o.driftDegPerMin[0], o.driftDegPerMin[1], o.lostDeg[0], o.lostDeg[1]);
                    for (int r = 0; r < Roads::kCount; ++r) {
                        EXPECT_LE(std::fabs(o.driftDegPerMin[r]), kLargestDriftDegPerMin) << Roads::kNames[r];
                        if (lostS == 0.0)
                            unbrokenDeg[r] = std::fabs(o.lostDeg[r]);
                        EXPECT_LE(std::fabs(o.lostDeg[r]), unbrokenDeg[r] + kDropoutMarginDeg) << Roads::kNames[r];
                    }
                    if (lostS == 0.0)
                        break; // one unbroken rest is the measure
                }
            }
        }
    }
}

} // namespace touchedRest_test
} // namespace sensorFusionTest
