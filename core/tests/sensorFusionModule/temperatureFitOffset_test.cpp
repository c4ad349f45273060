// The engine's other offset source: with "always use BiasCorrectMin"
// cleared, the offset comes from the temperature fit of the table windows
// wherever that fit is sure of it. The fit averages every window it was
// given, so after the offset moved (a temperature ramp the device cannot
// read) or after windows taken during a slow pan in the hand, it held an
// offset minutes old that the rest of the moment refutes: the heading went on
// drifting long after the motion. That mode must do no worse than the default
// on the same samples: the heading lost within the margin a reference filter
// (VQF 6D) is given, the drift at rest within half a deg/min of the
// default's. Both roads, every SCD kind without a reading for the ramps (the
// fit sees no temperature change), every kind for the pan. A steady turn
// brings no evidence of rest for a minute: the drift the rest then assumes
// widens its band, but the fit's windows are no newer than the rest's, so
// an older and noisier fit must not take over on that account (at 25 Hz
// with twice the declared noise it did, 1.3 mrad/s off, and the turn lost
// 5.4 deg where the default lost 0.4). The two roads run
// the same estimators on the same samples, so they must also agree with each
// other: a client of the flat API that feeds no magnetometer once left the
// fit without a single table window, and that road never used it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

#include "fusionRig.h"
#include "restRoads.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace temperatureFitOffset_test {

using namespace restRoads;

/// Every switch on but "always use BiasCorrectMin".
constexpr auto kOffsetFromTheFit = static_cast<std::uint8_t>(~vnx::SensorFusionMobile::kAlwaysUseBiasCorrectMin);
/// deg/min the mode's drift at rest may exceed the default's on the same row.
constexpr double kDriftMarginDegPerMin = 0.5;
constexpr double kBeforeS = 20.0;
/// How far the two roads may part on the same samples: deg lost, deg/min.
constexpr double kRoadsApartDeg = 0.2;
constexpr double kRoadsApartDegPerMin = 0.05;

enum class Motion
{
    kRampUnread, ///< 20 -> 40 degC at 0.5 degC/s, lying still
    kHeldPan,    ///< 0.3 deg/s for 30 s, a hand's tremor of 0.3 deg/s RMS at 9 Hz
    kSteadyTurn, ///< 3 deg/s about gravity for 60 s
};

const char* nameOf(Motion motion)
{
    switch (motion) {
    case Motion::kRampUnread:
        return "ramp";
    case Motion::kHeldPan:
        return "pan";
    case Motion::kSteadyTurn:
        return "turn";
    }
    return "?";
}

struct Row
{
    Motion motion;
    Terms device;
    double hz;
    double noise; ///< gyroscope noise, times the declared
    int seed;
};

RestOutcome outcome(const Row& row, std::optional<std::uint8_t> bits)
{
    const scdGen4Float_s scd = ScdBuilder(row.device.scd).period(1.0 / row.hz).build();
    ts::MotionTraceOptions options = row.motion == Motion::kRampUnread
                                         ? declaredNoise({0.0, kCoefficient, kCoefficient}, 20.0)
                                         : declaredNoise();
    options.seed = row.seed;
    options.gyroNoise *= row.noise;
    if (row.motion == Motion::kHeldPan) {
        const double amplitude = 0.3 * std::numbers::sqrt2 * kRadPerDeg / std::numbers::sqrt3;
        options.vibration = {amplitude, amplitude, amplitude};
        options.vibrationHz = 9.0;
    }
    ts::MotionTrace trace(scd, options);
    trace.still(kBeforeS);
    if (row.motion == Motion::kRampUnread)
        trace.temperatureDrift(40.0, 40.0);
    else if (row.motion == Motion::kHeldPan)
        trace.turn({0, 0, 1}, 0.3 * kRadPerDeg, 30.0);
    else
        trace.turn({0, 0, 1}, 3.0 * kRadPerDeg, 60.0);
    trace.still(kReadToS);
    return restAtEnd(scd, trace, std::lround(kBeforeS / trace.periodS()), kReadToS - kReadFromS, bits);
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (const Terms& device : {defaultTerms(), Terms{"undeclared", testDevice()}})
        for (double hz : {25.0, 1000.0})
            for (double noise : {1.0, 2.0})
                for (int seed : {3, 4, 5})
                    if (hz < 100.0 || (noise == 1.0 && seed < 5))
                        out.push_back({Motion::kRampUnread, device, hz, noise, seed});
    for (const Terms& device : {defaultTerms(), declaredWithReading(), Terms{"undeclared", testDevice()}})
        for (double noise : {1.0, 2.0})
            for (int seed : {3, 4, 5})
                out.push_back({Motion::kHeldPan, device, 25.0, noise, seed});
    for (const Terms& device : {defaultTerms(), Terms{"undeclared", testDevice()}})
        for (double hz : {25.0, 125.0})
            for (double noise : {1.0, 2.0})
                for (int seed : {3, 4, 5})
                    out.push_back({Motion::kSteadyTurn, device, hz, noise, seed});
    return out;
}

TEST(TemperatureFitOffset, DoesNoWorseThanTheDefaultAfterARampAPanOrATurn)
{
    CoreLibrary core;
    for (const Row& row : rows()) {
        const RestOutcome usual = outcome(row, std::nullopt);
        const RestOutcome fit = outcome(row, kOffsetFromTheFit);
        for (int r = 0; r < Roads::kCount; ++r) {
            std::printf(
                "%-5s %-24s %5.0f Hz %.0fx seed %d %-12s lost %6.1f (default %6.1f) drift %6.2f (%6.2f)\n",
                nameOf(row.motion), row.device.name, row.hz, row.noise, row.seed, Roads::kNames[r],
                fit.lostDeg[r], usual.lostDeg[r], fit.driftDegPerMin[r], usual.driftDegPerMin[r]);
            SCOPED_TRACE(::testing::Message()
                         << nameOf(row.motion) << ' ' << row.device.name << ' ' << row.hz << " Hz "
                         << row.noise << "x seed " << row.seed << ' ' << Roads::kNames[r]);
            EXPECT_LE(std::abs(fit.lostDeg[r]), std::abs(usual.lostDeg[r]) + kReferenceMarginDeg);
            EXPECT_LE(std::abs(fit.driftDegPerMin[r]),
                      std::abs(usual.driftDegPerMin[r]) + kDriftMarginDegPerMin);
        }
        SCOPED_TRACE(::testing::Message()
                     << nameOf(row.motion) << ' ' << row.device.name << ' ' << row.hz << " Hz " << row.noise
                     << "x seed " << row.seed << ", the roads apart");
        EXPECT_NEAR(fit.lostDeg[1], fit.lostDeg[0], kRoadsApartDeg);
        EXPECT_NEAR(fit.driftDegPerMin[1], fit.driftDegPerMin[0], kRoadsApartDegPerMin);
    }
}

} // namespace temperatureFitOffset_test
} // namespace sensorFusionTest
