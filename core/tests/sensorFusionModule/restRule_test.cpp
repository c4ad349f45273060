// What the fusion takes for a new gyroscope offset and what for a turn,
// measured on both sides, on both roads (the SensorFusion module and
// vnx_Mobile_*), each trace fed to both at once:
// - an offset that really moved is learned within a minute of rest, whatever
//   the temperature reading and the SCD's terms say, also across a pause;
// - a device switched on while it turns slowly learns the rest after it;
// - an offset that follows the temperature beyond what the SCD declares is
//   learned once the temperature settles;
// - a slow wide sway leaves no turn at rest and no tilt;
// - a turn that starts gently stays a turn, at every rate from 25 Hz to
//   1 kHz, within 2 deg of what a reference filter loses on the same row;
// - a small tilting sway with exact counts is followed.
// The rule and its price are in docs/engine-interface.md.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"
#include "support/orientationError.h"

namespace sensorFusionTest {
namespace restRule_test {

using namespace restRoads;

/// What the final rest shows on each road.
struct AtRest
{
    double driftDegPerMin[Roads::kCount]{}; ///< heading, over the verdict window
    double tiltDeg[Roads::kCount]{};        ///< the largest tilt error in it
};

// The verdict window: it starts 60 s into the final rest, so the drift must
// be down to 1 deg/min within a minute of rest.
constexpr double kVerdictFromS = 60.0;
constexpr double kVerdictToS = 75.0;
constexpr double kFinalRestS = kVerdictToS;
constexpr double kLargestDriftDegPerMin = 1.0;
constexpr double kLargestTiltDeg = 1.0;

/// Appends the final rest and walks the trace through both roads.
AtRest watchFinalRest(const scdGen4Float_s& scd, ts::MotionTrace& trace)
{
    const long restStart = static_cast<long>(trace.sampleCount());
    trace.still(kFinalRestS);
    const double p = trace.periodS();
    const long from = restStart + std::lround(kVerdictFromS / p);
    const long to = restStart + std::lround(kVerdictToS / p);
    Roads roads(scd);
    AtRest result;
    double headingFrom[Roads::kCount]{};
    long n = 0;
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        ++n;
        if (n < from)
            continue;
        for (int r = 0; r < Roads::kCount; ++r) {
            const ts::Quatd estimate = roads.orientation(r);
            const double heading = ts::headingDrift(s.truth.orientation, estimate) / kRadPerDeg;
            if (n == from)
                headingFrom[r] = heading;
            if (n == to)
                result.driftDegPerMin[r] = (heading - headingFrom[r]) / (kVerdictToS - kVerdictFromS) * 60.0;
            result.tiltDeg[r] = std::fmax(result.tiltDeg[r],
                                          ts::inclinationError(s.truth.orientation, estimate) / kRadPerDeg);
        }
    }
    return result;
}

void expectAtRest(const AtRest& r, const char* what, bool tilt = false)
{
    std::printf(
        "[ %s ] drift at rest %.2f / %.2f deg/min, tilt %.2f / %.2f deg (SensorFusion / vnx_Mobile)\n", what,
        r.driftDegPerMin[0], r.driftDegPerMin[1], r.tiltDeg[0], r.tiltDeg[1]);
    for (int road = 0; road < Roads::kCount; ++road) {
        EXPECT_LE(std::fabs(r.driftDegPerMin[road]), kLargestDriftDegPerMin) << Roads::kNames[road];
        if (tilt) {
            EXPECT_LE(r.tiltDeg[road], kLargestTiltDeg) << Roads::kNames[road];
        }
    }
}

// --- an offset that really moved ------------------------------------------------

/// Rest 30 s, a quarter turn, the offset about the vertical steps by
/// `stepDegPerS` while still, a pause without samples, a 30 deg tilt and
/// back, then the final rest.
void offsetStepsAcrossAPause(const Terms& terms)
{
    CoreLibrary core;
    const scdGen4Float_s scd = terms.scd.build();
    // Every SCD here allows offsets far beyond 2 deg/s: without a nominal
    // calibration the initial uncertainty is 1.1 rad/s.
    ASSERT_GE(terms.scd.calibration().zroInitSigma, 1.0f);
    for (const double stepDegPerS : {0.05, 0.2, 0.5, 1.0, 2.0}) {
        for (const double pauseS : {0.0, 10.0, 600.0}) {
            char what[160];
            std::snprintf(what, sizeof what, "%s, step %.2f deg/s, pause %.0f s", terms.name, stepDegPerS,
                          pauseS);
            SCOPED_TRACE(what);
            ts::MotionTrace trace(scd, declaredNoise());
            trace.still(30.0).smoothTurn({0, 0, 1}, 90.0 * kRadPerDeg, 3.0).still(5.0);
            trace.offsetStep({0.0, 0.0, stepDegPerS * kRadPerDeg}).still(5.0);
            trace.gap(static_cast<int>(std::lround(pauseS / trace.periodS())));
            trace.smoothTurn({1, 0, 0}, 30.0 * kRadPerDeg, 2.0)
                .smoothTurn({1, 0, 0}, -30.0 * kRadPerDeg, 2.0);
            expectAtRest(watchFinalRest(scd, trace), what);
        }
    }
}

TEST(OffsetThatMoved, IsLearnedWithinAMinuteOfRestWithASteadyTemperatureReading)
{
    offsetStepsAcrossAPause(
        {"steady reading", withReading(testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared))});
}

TEST(OffsetThatMoved, IsLearnedWithinAMinuteOfRestWithADeclaredCoefficientAndNoReading)
{
    offsetStepsAcrossAPause(
        {"declared 0.03 deg/s/degC, no reading", testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared)});
}

TEST(OffsetThatMoved, IsLearnedWithinAMinuteOfRestWithAnUndeclaredCoefficientAndNoReading)
{
    offsetStepsAcrossAPause({"undeclared, no reading", testDevice()});
}

TEST(OffsetThatMoved, IsLearnedWithinAMinuteOfRestWithTheDefaultTerms)
{
    offsetStepsAcrossAPause({"default terms", testDevice().zroTerms(0.0f, 0.0f)});
}

// --- switched on while it turns ------------------------------------------------

TEST(PowerOnDuringASlowTurn, TheRestAfterItIsLearned)
{
    CoreLibrary core;
    const Terms devices[] = {
        {"reading", withReading(testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared))},
        {"no reading", testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared)},
    };
    for (const Terms& device : devices) {
        for (const double periodS : {0.008, 0.001}) {
            for (const double rateDegPerS : {0.3, 1.0}) {
                char what[160];
                std::snprintf(what, sizeof what, "%s, %.0f Hz, %.1f deg/s for 3 s from the first sample",
                              device.name, 1.0 / periodS, rateDegPerS);
                SCOPED_TRACE(what);
                const scdGen4Float_s scd = ScdBuilder(device.scd).period(periodS).build();
                ts::MotionTrace trace(scd, declaredNoise());
                trace.turn({0, 0, 1}, rateDegPerS * kRadPerDeg, 3.0);
                expectAtRest(watchFinalRest(scd, trace), what);
            }
        }
    }
}

// --- the offset follows the temperature ------------------------------------------

/// 5 to 40 degC at `degCPerS`, the offset following 0.03 deg/s per degC on
/// the two axes the test device's gyroscope corrects (y and z), then the
/// final rest at 40 degC.
void temperatureRamps(std::initializer_list<double> rates)
{
    CoreLibrary core;
    const Terms devices[] = {
        {"declared, read", withReading(testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared))},
        {"declared, unread", testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared)},
        {"undeclared, read", withReading(testDevice())},
        {"undeclared, unread", testDevice()},
        {"nominal, read", withReading(testDevice()
                                          .zroTempCoef(kDeclared, kDeclared, kDeclared)
                                          .nominalMarker(-0.02f)
                                          .zroNominalSigma(0.005f)
                                          .zroInitSigma(0.005f))},
    };
    for (const double degCPerS : rates) {
        for (const Terms& device : devices) {
            char what[160];
            std::snprintf(what, sizeof what, "%s, 5 to 40 degC at %.3f degC/s", device.name, degCPerS);
            SCOPED_TRACE(what);
            const scdGen4Float_s scd = device.scd.build();
            ts::MotionTrace trace(scd, declaredNoise({0.0, kCoefficient, kCoefficient}, 5.0));
            trace.still(10.0).temperatureDrift(40.0, 35.0 / degCPerS);
            expectAtRest(watchFinalRest(scd, trace), what);
        }
    }
}

TEST(TemperatureRamp, OffsetIsLearnedOnceTheTemperatureSettlesAtTheSlowestRate)
{
    temperatureRamps({0.05});
}

TEST(TemperatureRamp, OffsetIsLearnedOnceTheTemperatureSettlesAtEveryOtherRate)
{
    temperatureRamps({0.125, 0.25, 0.5, 1.0});
}

// --- slow wide sways -----------------------------------------------------------

TEST(SlowSway, LeavesNoTurnAndNoTiltAtRest)
{
    CoreLibrary core;
    // The default offset terms, three gyroscope channels, the noise a real
    // part declares.
    const scdGen4Float_s scd = ts::realisticDevice().build();
    const ts::Vec3d axes[] = {{0, 0, 1}, {1, 0, 1}};
    for (const double restBeforeS : {0.0, 10.0}) {
        for (const ts::Vec3d& axis : axes) {
            // After a rest the oblique sways never left a turn behind; the
            // vertical ones stand for them.
            if (restBeforeS > 0.0 && axis[0] != 0.0)
                continue;
            for (const double amplitudeDeg : {30.0, 45.0, 60.0}) {
                for (const double frequencyHz : {0.04, 0.045, 0.05}) {
                    char what[160];
                    std::snprintf(what, sizeof what, "%s, +-%.0f deg about (%.0f, %.0f, %.0f) at %.3f Hz",
                                  restBeforeS > 0.0 ? "after a rest" : "from the first sample", amplitudeDeg,
                                  axis[0], axis[1], axis[2], frequencyHz);
                    SCOPED_TRACE(what);
                    ts::MotionTrace trace(scd, ts::realisticNoise(3, kOffset));
                    trace.still(restBeforeS)
                        .sway(axis, amplitudeDeg * kRadPerDeg, frequencyHz, 2.0 / frequencyHz);
                    expectAtRest(watchFinalRest(scd, trace), what, true);
                }
            }
        }
    }
}

// --- gentle starts -------------------------------------------------------------

/// deg/s^2, and the largest error allowed for each: 2 deg more than a
/// reference filter's worst on the same group of rows (3.6, 10.9 and
/// 12.1 deg for the three gentlest; 0.8, 0.5 and 0.7 deg for 0.3, 1 and
/// 3 deg/s^2 at 25 and 50 Hz, which bound those starts at every rate; 10
/// deg/s^2 as 3).
struct Gentle
{
    double acceleration;
    double largestErrorDeg;
};
constexpr Gentle kGentle[] = {{0.01, 5.6}, {0.03, 12.9}, {0.1, 14.1}, {0.3, 2.8},
                              {1.0, 2.5},  {3.0, 2.7},   {10.0, 2.7}};

struct Lying
{
    ts::Vec3d axis;  ///< of the turn, body axes
    double lyingDeg; ///< tilted about x from flat
    bool exact;      ///< exact counts, else the declared noise
};

/// The largest orientation error (deg) of each road over the start and the
/// rest after it, against the rotation the device made since the rest before.
void gentleStarts(double rateHz, const std::vector<Lying>& lyings)
{
    CoreLibrary core;
    const scdGen4Float_s scd = ts::realisticDevice().period(1.0 / rateHz).build();
    double worst[std::size(kGentle)][Roads::kCount]{};
    for (std::size_t k = 0; k < std::size(kGentle); ++k) {
        const double a = kGentle[k].acceleration;
        // The rate grows for 30 s, or until 9 deg/s, then stops.
        const double seconds = std::fmin(30.0, 9.0 / a);
        for (const Lying& lying : lyings) {
            {
                const bool exact = lying.exact;
                SCOPED_TRACE(::testing::Message()
                             << rateHz << " Hz, " << a << " deg/s^2 about (" << lying.axis[0] << ", "
                             << lying.axis[1] << ", " << lying.axis[2] << "), lying " << lying.lyingDeg
                             << " deg, " << (exact ? "exact" : "noisy"));
                ts::MotionTraceOptions options = ts::realisticNoise(3, kOffset);
                if (exact)
                    options.accNoise = options.gyroNoise = 0.0;
                options.initialOrientation = ts::axisAngle({1, 0, 0}, lying.lyingDeg * kRadPerDeg);
                ts::MotionTrace trace(scd, options);
                trace.still(10.0).ramp(lying.axis, 0.0, a * kRadPerDeg * seconds, seconds).still(5.0);
                const long restEnd = std::lround(10.0 / trace.periodS());
                Roads roads(scd);
                ts::Quatd truthStart{}, estimateStart[Roads::kCount]{};
                double largest[Roads::kCount]{};
                long n = 0;
                for (const ts::MotionSample& s : trace) {
                    roads.process(s);
                    ++n;
                    for (int r = 0; r < Roads::kCount; ++r) {
                        if (n == restEnd) {
                            truthStart = s.truth.orientation;
                            estimateStart[r] = roads.orientation(r);
                        } else if (n > restEnd) {
                            const double error = ts::orientationError(
                                ts::rotationBetween(truthStart, s.truth.orientation),
                                ts::rotationBetween(estimateStart[r], roads.orientation(r)));
                            largest[r] = std::fmax(largest[r], error / kRadPerDeg);
                        }
                    }
                }
                for (int r = 0; r < Roads::kCount; ++r) {
                    EXPECT_LE(largest[r], kGentle[k].largestErrorDeg) << Roads::kNames[r];
                    worst[k][r] = std::fmax(worst[k][r], largest[r]);
                }
            }
        }
    }
    for (std::size_t k = 0; k < std::size(kGentle); ++k)
        std::printf("[ %.0f Hz, %.2f deg/s^2 ] largest error %.2f / %.2f deg (allowed %.1f)\n", rateHz,
                    kGentle[k].acceleration, worst[k][0], worst[k][1], kGentle[k].largestErrorDeg);
}

/// Turns about x, y, z and an oblique axis, lying flat and tilted 30, 60 and
/// 90 deg, each exact and noisy; or, to keep the faster rates cheap, the
/// pairs of `squares` Latin squares (each axis and each lying once per
/// square), half of them exact.
std::vector<Lying> lyings(int squares = 0)
{
    const ts::Vec3d axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const double degrees[] = {0.0, 30.0, 60.0, 90.0};
    std::vector<Lying> out;
    for (int a = 0; a < 4; ++a) {
        for (int l = 0; l < 4; ++l) {
            const int square = (l - a + 4) % 4;
            if (squares == 0) {
                out.push_back({axes[a], degrees[l], true});
                out.push_back({axes[a], degrees[l], false});
            } else if (square < squares) {
                out.push_back({axes[a], degrees[l], (square + a) % 2 == 0});
            }
        }
    }
    return out;
}

TEST(GentleStart, StaysATurnAt25Hz)
{
    gentleStarts(25.0, lyings());
}

TEST(GentleStart, StaysATurnAt50Hz)
{
    gentleStarts(50.0, lyings(4));
}

TEST(GentleStart, StaysATurnAt125Hz)
{
    gentleStarts(125.0, lyings(2));
}

TEST(GentleStart, StaysATurnAt1kHz)
{
    // Eight times the samples of 125 Hz: one square.
    gentleStarts(1000.0, lyings(1));
}

// --- a small sway with exact counts --------------------------------------------

TEST(SmallSway, ExactCountsFollowTheTilt)
{
    CoreLibrary core;
    const scdGen4Float_s scd = ts::realisticDevice().build();
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact counts" : "declared noise");
        ts::MotionTraceOptions options = ts::realisticNoise(3, kOffset);
        if (exact)
            options.accNoise = options.gyroNoise = 0.0;
        ts::MotionTrace trace(scd, options);
        // +-5 deg at 0.2 Hz about a horizontal axis, after a rest.
        trace.still(10.0).sway({1, 0, 0}, 5.0 * kRadPerDeg, 0.2, 30.0);
        Roads roads(scd);
        double largest[Roads::kCount]{};
        for (const ts::MotionSample& s : trace) {
            roads.process(s);
            for (int r = 0; r < Roads::kCount; ++r)
                largest[r] = std::fmax(
                    largest[r], ts::inclinationError(s.truth.orientation, roads.orientation(r)) / kRadPerDeg);
        }
        std::printf("[ %s ] largest tilt error %.2f / %.2f deg\n", exact ? "exact counts" : "declared noise",
                    largest[0], largest[1]);
        for (int r = 0; r < Roads::kCount; ++r)
            EXPECT_LE(largest[r], kLargestTiltDeg) << Roads::kNames[r];
    }
}

} // namespace restRule_test
} // namespace sensorFusionTest
