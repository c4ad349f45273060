// The true orientation of a trace: closed-form turns, the engine's frame and
// product conventions, and the time line across lost samples.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "support/MotionTrace.h"
#include "support/orientationError.h"
#include "traceDevices.h"

namespace vnx::tracetest {
namespace {

using qdVectorFixed::Quaternion;
using qdVectorFixed::Vector3;
using testsupport::axisAngle;
using testsupport::MotionSample;
using testsupport::MotionTrace;
using testsupport::Quatd;
using testsupport::Vec3d;

constexpr double kG = MotionTrace::kGravity;

/// Rotation angle between two orientations (q and -q alike), in radians.
double angleBetween(const Quatd& a, const Quatd& b)
{
    const Quatd d = testsupport::multiply(testsupport::conjugate(a), b);
    return 2.0 * std::atan2(std::sqrt(d[1] * d[1] + d[2] * d[2] + d[3] * d[3]), std::abs(d[0]));
}

void expectVecNear(const Vec3d& actual, const Vec3d& expected, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "axis " << i;
}

TEST(MotionTraceOrientation, TurnFollowsTheClosedFormAtEverySample)
{
    const double rate = 1.5;
    const Vec3d axis{1.0 / 3.0, -2.0 / 3.0, 2.0 / 3.0};
    MotionTrace trace(presenterScd().build());
    trace.turn({1, -2, 2}, rate, 2.0); // axis of any length
    const double period = trace.periodS();

    int k = 0;
    for (const MotionSample& s : trace) {
        ++k;
        ASSERT_EQ(s.sampleNumber, k);
        const Quatd expected = axisAngle(axis, rate * period * k);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(s.truth.orientation[i], expected[i], 1e-14) << "sample " << k;
        expectVecNear(s.truth.angularRate, {rate * axis[0], rate * axis[1], rate * axis[2]}, 1e-15);
    }
    ASSERT_EQ(k, 250);
    // The whole turn: rate x duration about the axis.
    EXPECT_NEAR(rate * period * k, 3.0, 1e-6);
}

// A rate that changes within a segment: each sample carries the mean rate of
// its period, so summed over the samples it gives the angle of the closed
// form, which the orientation follows at every sample.
TEST(MotionTraceOrientation, RampAndSmoothTurnFollowTheirClosedFormsAndIntegrateToThem)
{
    constexpr double kPi = std::numbers::pi;
    struct Case
    {
        const char* what;
        void (*append)(MotionTrace& trace, const Vec3d& axis);
        double seconds;
        /// rad after t seconds of a segment that lasts l seconds.
        double (*angle)(double t, double l);
        double firstRate; ///< rad/s, mean rate of the first period
        double lastRate;  ///< rad/s, mean rate of the last period
    };
    const Case cases[] = {
        {"ramp from rest", [](MotionTrace& t, const Vec3d& a) { t.ramp(a, 0.0, 0.5, 2.0); }, 2.0,
         [](double t, double l) { return 0.25 * t * t / l; }, 0.001, 0.499},
        {"ramp down to a stop", [](MotionTrace& t, const Vec3d& a) { t.ramp(a, -0.4, 0.0, 0.8); }, 0.8,
         [](double t, double l) { return -0.4 * t + 0.2 * t * t / l; }, -0.398, -0.002},
        {"smooth turn", [](MotionTrace& t, const Vec3d& a) { t.smoothTurn(a, kPi / 2.0, 1.6); }, 1.6,
         [](double t, double l) { return kPi / 4.0 * (1.0 - std::cos(kPi * t / l)); }, 0.0121, 0.0121},
        // Two cycles of +-0.3 rad at 1.25 Hz: at its fastest where it starts
        // and ends, back where it began.
        {"sway", [](MotionTrace& t, const Vec3d& a) { t.sway(a, 0.3, 1.25, 1.6); }, 1.6,
         [](double t, double) { return 0.3 * std::sin(2.0 * kPi * 1.25 * t); }, 2.3546, 2.3546},
    };
    const Vec3d axis{2.0 / 3.0, 1.0 / 3.0, -2.0 / 3.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionTrace trace(presenterScd().build());
        trace.still(0.08);
        c.append(trace, {2, 1, -2}); // axis of any length
        const double period = trace.periodS();
        // The segment lasts whole periods of the SCD's (float) period.
        const double length = static_cast<double>(std::lround(c.seconds / period)) * period;

        int k = -10; // samples of the segment, after the ten at rest
        double summed = 0.0;
        double first = 0.0, last = 0.0;
        for (const MotionSample& s : trace) {
            if (++k <= 0)
                continue;
            const double rate = testsupport::dot(s.truth.angularRate, axis);
            expectVecNear(s.truth.angularRate, testsupport::scaled(axis, rate), 1e-15);
            summed += rate * period;
            if (k == 1)
                first = rate;
            last = rate;
            const double angle = c.angle(k * period, length);
            EXPECT_LT(angleBetween(s.truth.orientation, axisAngle(axis, angle)), 1e-12) << "sample " << k;
            EXPECT_NEAR(summed, angle, 1e-12) << "sample " << k;
        }
        EXPECT_EQ(k, std::lround(c.seconds / period));
        EXPECT_NEAR(first, c.firstRate, 1e-4);
        EXPECT_NEAR(last, c.lastRate, 1e-4);
    }
}

TEST(MotionTraceOrientation, GapAfterAChangingRateKeepsTheRateItEndsWith)
{
    struct Case
    {
        const char* what;
        void (*append)(MotionTrace& trace);
        double rateInGap; ///< rad/s about z
    };
    const Case cases[] = {
        {"ramp",
         [](MotionTrace& t) {
             t.ramp({0, 0, 1}, 0.2, 1.0, 0.4);
         },
         1.0},
        {"smooth turn",
         [](MotionTrace& t) {
             t.smoothTurn({0, 0, 1}, 1.0, 0.4);
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionTrace trace(presenterScd().build());
        c.append(trace);
        trace.gap(5).still(0.008);
        double before = 0.0, after = 0.0;
        for (const MotionSample& s : trace) {
            const Vec3d x = testsupport::bodyToWorld(s.truth.orientation, {1, 0, 0});
            before = after;
            after = std::atan2(x[1], x[0]);
        }
        // The last sample comes after the five lost ones and is still.
        EXPECT_NEAR(after - before, c.rateInGap * 5 * trace.periodS(), 1e-12);
    }
}

TEST(MotionTraceOrientation, PositiveTurnAboutZIsCounterClockwiseSeenFromAbove)
{
    MotionTrace trace(presenterScd().build());
    trace.turn({0, 0, 1}, 1.0, 0.4);
    const MotionSample* last = nullptr;
    for (const MotionSample& s : trace)
        last = &s;
    ASSERT_NE(last, nullptr);
    const double angle = 50 * trace.periodS();
    expectVecNear(testsupport::bodyToWorld(last->truth.orientation, {1, 0, 0}),
                  {std::cos(angle), std::sin(angle), 0}, 1e-14);
    // Gravity stays on the body's z axis through a turn about the vertical.
    expectVecNear(last->truth.specificForce, {0, 0, -kG}, 1e-12);
}

TEST(MotionTraceOrientation, GravityInTheBodyAfterQuarterTurns)
{
    struct Case
    {
        const char* what;
        Vec3d axis;
        double rate;
        Vec3d specificForce;
    };
    // Each turn lasts 0.8 s; the rate makes it a quarter turn.
    const double quarter = std::numbers::pi / 2.0 / 0.8;
    const Case cases[] = {
        {"+x: body y points up", {1, 0, 0}, quarter, {0, -kG, 0}},
        {"-x: body y points down", {1, 0, 0}, -quarter, {0, kG, 0}},
        {"+y: body x points down", {0, 1, 0}, quarter, {kG, 0, 0}},
        {"+z: still flat", {0, 0, 1}, quarter, {0, 0, -kG}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionTrace trace(presenterScd().build());
        // The period of the SCD is a float: scale the rate to land on the quarter exactly.
        trace.turn(c.axis, c.rate * 0.008 / trace.periodS(), 0.8);
        const MotionSample* last = nullptr;
        for (const MotionSample& s : trace)
            last = &s;
        ASSERT_NE(last, nullptr);
        expectVecNear(last->truth.specificForce, c.specificForce, 1e-12);
    }
}

// The engine integrates body rates by the right product q (x) (0, w dt / 2)
// and reads gravity as q* (x) (0, 0, -g) (x) q: fed the trace's own counts,
// its first-order integrator stays with the truth through turns about
// changing axes, which a world-frame (left) product in the generator would
// not.
TEST(MotionTraceOrientation, EngineIntegrationOfTheCountsTracksTheTruth)
{
    MotionTrace trace(imperfectScd().build(), {.initialOrientation = {0.9, 0.3, -0.2, 0.1}});
    trace.turn({1, 0, 0}, 1.2, 1.0)
        .turn({0, 1, 0}, -0.9, 1.0)
        .turn({0, 0, 1}, 2.0, 1.0)
        .turn({1, 1, 0}, 0.7, 1.0);
    const FixedPointCal::Output& cal = trace.calibration();

    Quatd start = testsupport::normalized({0.9, 0.3, -0.2, 0.1});
    Quaternion engine{Fp32(float(start[0])), Fp32(float(start[1])), Fp32(float(start[2])),
                      Fp32(float(start[3]))};
    double worst = 0.0;
    for (const MotionSample& s : trace) {
        const auto& r = s.output6AG;
        const Vector3 acc = accFromRaw(cal, {r.accelerometer[0], r.accelerometer[1], r.accelerometer[2]});
        const Vector3 rate = rsFromRaw(cal, {r.gyroscope[0], r.gyroscope[1], r.gyroscope[2]}, acc);
        engine.integrate(rate, Fp32(cal.period));
        worst = std::max(worst, angleBetween(s.truth.orientation, testsupport::toQuatd(engine)));
    }
    // Quantisation (half a count: 0.00026 rad/s) over 4 s and first-order error.
    EXPECT_LT(worst, 0.002);
}

TEST(MotionTraceOrientation, InitialOrientationIsTheStartOfTheFirstSegment)
{
    const Quatd start = axisAngle({0, 1, 0}, std::numbers::pi / 2.0); // body x points down
    MotionTrace trace(presenterScd().build(),
                      {.initialOrientation = {2 * start[0], 2 * start[1], 2 * start[2], 2 * start[3]}});
    trace.still(0.04).turn({1, 0, 0}, 1.0, 0.04);
    std::vector<Quatd> seen;
    for (const MotionSample& s : trace)
        seen.push_back(s.truth.orientation);
    ASSERT_EQ(seen.size(), 10u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(seen[4][i], start[i], 1e-15); // normalised
    // Body rates compose on the right.
    const Quatd expected = testsupport::multiply(start, axisAngle({1, 0, 0}, 5 * trace.periodS()));
    EXPECT_LT(angleBetween(seen[9], expected), 1e-14);
}

TEST(MotionTraceOrientation, GapSkipsSampleNumbersAndKeepsTheMotionGoing)
{
    MotionTrace trace(presenterScd().build());
    trace.turn({0, 0, 1}, 1.0, 0.08).gap(5).still(0.04).gap(3).turn({0, 0, 1}, -1.0, 0.04);
    const double period = trace.periodS();

    std::vector<std::int32_t> numbers;
    std::vector<double> headings;
    for (const MotionSample& s : trace) {
        numbers.push_back(s.sampleNumber);
        EXPECT_EQ(s.timeUs, static_cast<std::uint32_t>(s.sampleNumber) * 8000u);
        EXPECT_EQ(s.output6AG.sampleNumber, s.sampleNumber);
        const Vec3d x = testsupport::bodyToWorld(s.truth.orientation, {1, 0, 0});
        headings.push_back(std::atan2(x[1], x[0]));
    }
    const std::vector<std::int32_t> expected{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             16, 17, 18, 19, 20, 24, 25, 26, 27, 28};
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(trace.sampleCount(), 20);
    // The turn goes on through the first gap (15 periods at 1 rad/s), the
    // device is still through the second, then turns back.
    EXPECT_NEAR(headings[9], 10 * period, 1e-14);
    EXPECT_NEAR(headings[10], 15 * period, 1e-14);
    EXPECT_NEAR(headings[14], 15 * period, 1e-14);
    EXPECT_NEAR(headings[19], 10 * period, 1e-14);
}

TEST(MotionTraceOrientation, CounterAndClockWrapFromTheFirstCounter)
{
    // The signed counter wraps from its largest value at the second sample;
    // 2^31 periods of 8000 us are a whole number of 2^32 us, so the clock
    // wraps there too.
    MotionTrace trace(presenterScd().build(), {.firstCounter = 0x7FFFFFFEu});
    trace.still(0.024).gap(2).still(0.008);
    std::vector<std::int32_t> numbers;
    std::vector<std::uint32_t> times;
    for (const MotionSample& s : trace) {
        numbers.push_back(s.output6AG.sampleNumber);
        times.push_back(s.timeUs);
    }
    const std::vector<std::int32_t> expectedNumbers{INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MIN + 4};
    const std::vector<std::uint32_t> expectedTimes{0u - 8000u, 0u, 8000u, 32000u};
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_EQ(times, expectedTimes);
}

TEST(MotionTraceOrientation, GapAtTheStartIsStill)
{
    MotionTrace trace(presenterScd().build());
    trace.gap(4).still(0.008);
    const MotionSample* s = trace.next();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sampleNumber, 5);
    EXPECT_EQ(s->truth.orientation, testsupport::kIdentityQuat);
    EXPECT_EQ(trace.next(), nullptr);
}

} // namespace
} // namespace vnx::tracetest
