// The heading an offset step costs while the rest that shows it fills,
// against a reference filter (VQF 6D, default parameters) on the same rows:
// the step between two rests and in the middle of a rest. Both roads, the
// default offset terms, the declared noise.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace offsetStepTimeline_test {

using namespace restRoads;

constexpr double kMarginDeg = 2.0;
constexpr double kFinalRestS = 75.0;

struct Row
{
    bool midRest; ///< else between two rests, a tilt and back between them
    double stepDegPerS;
    /// deg of heading the reference filter loses on the row.
    double referenceDeg;
};

/// The heading (deg) each road loses from the step to the end of the final
/// rest.
void run(const scdGen4Float_s& scd, const Row& row, double lostDeg[Roads::kCount])
{
    ts::MotionTrace trace(scd, declaredNoise());
    trace.still(30.0).smoothTurn({0, 0, 1}, 90.0 * kRadPerDeg, 3.0).still(5.0);
    const long step = static_cast<long>(trace.sampleCount());
    trace.offsetStep({0.0, 0.0, row.stepDegPerS * kRadPerDeg});
    if (!row.midRest) {
        trace.still(5.0);
        trace.smoothTurn({1, 0, 0}, 30.0 * kRadPerDeg, 2.0).smoothTurn({1, 0, 0}, -30.0 * kRadPerDeg, 2.0);
    }
    trace.still(kFinalRestS);
    Roads roads(scd);
    HeadingGain gain;
    double atStep[Roads::kCount]{};
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        gain.add(roads, s.truth.orientation);
        if (++n == step) {
            for (int r = 0; r < Roads::kCount; ++r)
                atStep[r] = gain.deg(r);
        }
    }
    for (int r = 0; r < Roads::kCount; ++r)
        lostDeg[r] = gain.deg(r) - atStep[r];
}

TEST(OffsetStepTimeline, CostsNoMoreHeadingThanAReferenceFilter)
{
    CoreLibrary core;
    const scdGen4Float_s scd = testDevice().zroTerms(0.0f, 0.0f).build();
    // The reference's figures: between rests 2.7, 6.7 and 13.5 deg; in the
    // middle of a rest about 9.5 s of the step.
    const Row rows[] = {{false, 0.2, 2.7}, {false, 0.5, 6.7}, {false, 1.0, 13.5},
                        {true, 0.2, 1.9},  {true, 0.5, 4.75}, {true, 1.0, 9.5}};
    for (const Row& row : rows) {
        char what[120];
        std::snprintf(what, sizeof what, "%s, %.1f deg/s", row.midRest ? "mid-rest" : "between rests",
                      row.stepDegPerS);
        SCOPED_TRACE(what);
        double lost[Roads::kCount]{};
        run(scd, row, lost);
        std::printf("[ %s ] heading lost %.1f / %.1f deg (reference %.2f)\n", what, lost[0], lost[1],
                    row.referenceDeg);
        for (int r = 0; r < Roads::kCount; ++r)
            EXPECT_LE(std::fabs(lost[r]), row.referenceDeg + kMarginDeg) << Roads::kNames[r];
    }
}

} // namespace offsetStepTimeline_test
} // namespace sensorFusionTest
