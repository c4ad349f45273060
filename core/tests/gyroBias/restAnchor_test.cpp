// The offset of the last rest that later evidence is judged against: how far
// a real offset may drift from it, which evidence agrees with it, and how it
// takes evidence in.

#include "gyroBias/RestAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "biasCorrectRig.h"

namespace vnx::biastest {
namespace {

using Vector3 = RestAnchor::Vector3;

constexpr float kNoTemperature = -256.0f;
const Vector3 kUp = v3(0.0f, 0.0f, 1.0f);
const Vector3 kUnknownGravity = v3(0.0f, 0.0f, 0.0f);
const Vector3 kRest = v3(0.01f, -0.02f, 0.005f);
constexpr float kVariance = 1e-6f; // (rad/s)^2: a deviation of 0.001 rad/s

TEST(RestAnchor, DriftFollowsTheTemperatureChangeOrTheAssumedOneAndTheAging)
{
    // presenterScd(): 0.0003 rad/s per degC; the calibration's default aging
    // and initial uncertainty.
    struct Case
    {
        const char* what;
        bool reading;     ///< the device reports its temperature
        float acceptedAt; ///< degC when the anchor was taken
        float now;        ///< degC now
        double elapsedS;
        float expectedDegC; ///< the temperature change the drift is made of
    };
    const Case cases[] = {
        {"read: the change, however fast", true, 25.0f, 27.0f, 1.0, 2.0f},
        {"read: cooling counts as well", true, 25.0f, 21.5f, 0.5, 3.5f},
        {"read, no temperature yet: assumed", true, kNoTemperature, 25.0f, 8.0, 1.0f},
        {"unread: 0.125 degC/s", false, 0.0f, 0.0f, 10.0, 1.25f},
        {"unread: at most 12.5 degC", false, 0.0f, 0.0f, 3600.0, 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FixedPointCal::Output cal =
            (c.reading ? presenterScd() : presenterScd().tempScale(0.0f)).calibration();
        RestAnchor anchor;
        anchor.init(cal);
        anchor.accept(kRest, Fp32(kVariance), kUp, Fp32(c.acceptedAt));
        anchor.advance(static_cast<std::uint64_t>(c.elapsedS * 1e6));
        const double expected = cal.zroTempCoef * c.expectedDegC + cal.agingRate / 3600.0 * c.elapsedS;
        EXPECT_NEAR(anchor.drift(Fp32(c.now)).value(), expected, 1e-6 * expected);
    }

    // Never more than the initial uncertainty; time saturates instead of
    // wrapping.
    const FixedPointCal::Output cal = presenterScd().calibration();
    RestAnchor anchor;
    anchor.init(cal);
    anchor.accept(kRest, Fp32(kVariance), kUp, Fp32(25.0f));
    anchor.advance(std::numeric_limits<std::uint64_t>::max());
    anchor.advance(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(anchor.drift(Fp32(1000.0f)).value(), cal.zroInitSigma);
}

TEST(RestAnchor, EvidenceMustAgreeAlongGravity)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    // Four deviations of the joint noise of anchor and evidence.
    const float gate = 4.0f * std::sqrt(2.0f * kVariance);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Vector3 m;
        Vector3 gravity;
        bool agrees;
    };
    const Case cases[] = {
        {"the rest itself", kRest, kUp, true},
        {"within the gate along gravity", kRest + v3(0.0f, 0.0f, 0.9f * gate), kUp, true},
        {"beyond it", kRest + v3(0.0f, 0.0f, 1.1f * gate), kUp, false},
        {"below it", kRest - v3(0.0f, 0.0f, 1.1f * gate), kUp, false},
        {"across gravity the accelerometer judges", kRest + v3(0.5f, -0.5f, 0.0f), kUp, true},
        {"tilted gravity", kRest + v3(0.0f, 2.0f * gate, 0.0f), v3(0.0f, 0.6f, 0.8f), false},
        {"without gravity every axis", kRest + v3(1.1f * gate, 0.0f, 0.0f), kUnknownGravity, false},
        {"without gravity within the gate", kRest + v3(0.0f, -0.9f * gate, 0.0f), kUnknownGravity, true},
        {"not a number", v3(nan, 0.0f, 0.0f), kUp, false},
        {"the unknown mark", v3(0.0f, 0.0f, -2147483648.0f), kUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestAnchor anchor;
        anchor.init(cal);
        ASSERT_FALSE(anchor.isSet());
        // Before any rest every rate within range may be the offset.
        EXPECT_EQ(anchor.agrees(c.m, Fp32(kVariance), c.gravity, Fp32(25.0f)),
                  std::isfinite(c.m[0].value()) && c.m.infNorm() < Fp32(1e9f));
        anchor.accept(kRest, Fp32(kVariance), kUp, Fp32(25.0f));
        ASSERT_TRUE(anchor.isSet());
        EXPECT_EQ(anchor.agrees(c.m, Fp32(kVariance), c.gravity, Fp32(25.0f)), c.agrees);
    }

    // The drift since the anchor widens the gate: 1 degC of change allows
    // 0.0003 rad/s more.
    RestAnchor anchor;
    anchor.init(cal);
    anchor.accept(kRest, Fp32(kVariance), kUp, Fp32(25.0f));
    const Vector3 drifted = kRest + v3(0.0f, 0.0f, gate + 0.0002f);
    EXPECT_FALSE(anchor.agrees(drifted, Fp32(kVariance), kUp, Fp32(25.0f)));
    EXPECT_TRUE(anchor.agrees(drifted, Fp32(kVariance), kUp, Fp32(26.0f)));
    anchor.reset();
    EXPECT_FALSE(anchor.isSet());
    EXPECT_TRUE(anchor.agrees(drifted + v3(0.0f, 0.0f, 1.0f), Fp32(kVariance), kUp, Fp32(25.0f)));
}

TEST(RestAnchor, TakesEvidenceAcrossGravityWholeAndAlongItByTheDriftAndItsNoise)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    const float drift = 2.0f * cal.zroTempCoef; // 2 degC since the anchor
    struct Case
    {
        const char* what;
        float along;         ///< rad/s of the evidence along gravity, beyond the anchor
        float expectedAlong; ///< where the anchor goes along gravity
    };
    // Anchor and evidence carry the same variance: the part beyond the drift
    // is halved.
    const Case cases[] = {
        {"within the drift: taken whole", 0.5f * drift, 0.5f * drift},
        {"beyond the drift: the drift, then half the rest", drift + 0.001f, drift + 0.0005f},
        {"falling beyond the drift", -drift - 0.001f, -drift - 0.0005f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestAnchor anchor;
        anchor.init(cal);
        anchor.accept(kRest, Fp32(kVariance), kUp, Fp32(25.0f));
        const Vector3 m = kRest + v3(0.03f, -0.01f, c.along);
        anchor.accept(m, Fp32(kVariance), kUp, Fp32(27.0f));
        EXPECT_FLOAT_EQ(anchor.offset()[0].value(), m[0].value());
        EXPECT_FLOAT_EQ(anchor.offset()[1].value(), m[1].value());
        EXPECT_NEAR(anchor.offset()[2].value(), kRest[2].value() + c.expectedAlong, 1e-7f);
        EXPECT_EQ(anchor.sinceUs(), 0u);
        // The averaged anchor is surer: the same evidence again moves it
        // by a third of what is left.
        const float left = m[2].value() - anchor.offset()[2].value();
        const float before = anchor.offset()[2].value();
        anchor.accept(m, Fp32(kVariance), kUp, Fp32(27.0f));
        const float moved = anchor.offset()[2].value() - before;
        EXPECT_NEAR(moved, left / 3.0f, 1e-7f);
    }
}

} // namespace
} // namespace vnx::biastest
