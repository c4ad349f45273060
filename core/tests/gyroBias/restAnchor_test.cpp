// The offset of the last rest that later evidence is judged against: how far
// a real offset may drift from it, which evidence agrees with it, how it
// takes evidence in, and the rest that moves it: a rate that holds steady
// at rest long enough is the offset, whatever the anchor said, and a rate
// that keeps changing, or a turn that moves gravity, never is.

#include "gyroBias/RestAnchor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>

#include "biasCorrectRig.h"
#include "gyroBias/sharedConstants.h"

namespace vnx::biastest {
namespace {

using Vector3 = RestAnchor::Vector3;

constexpr float kNoTemperature = -256.0f;
const Vector3 kRest = v3(0.01f, -0.02f, 0.005f);
constexpr float kVariance = 1e-6f; // (rad/s)^2: a deviation of 0.001 rad/s
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

/// Time passing while samples come in: steps of 10 ms, none of them a pause.
/// Three normal draws for x, y and z, drawn z first. Drawn as one call's
/// three arguments they came in whatever order the compiler chose (g++:
/// the last first, the order the tables' figures were written with;
/// clang: the first first), so the two builds ran different noise.
struct Draws3
{
    double x, y, z;
};

Draws3 drawZFirst(std::normal_distribution<double>& gauss, std::mt19937& random)
{
    const double z = gauss(random);
    const double y = gauss(random);
    const double x = gauss(random);
    return {x, y, z};
}

void samplesFor(RestAnchor& anchor, double seconds)
{
    for (long n = std::lround(seconds * 100.0); n > 0; --n)
        anchor.advance(10000);
}

/// Windows of `variance` at the rate m, one every 0.1 s for `seconds`, set
/// the anchor: as a rest of that length before the test does.
void windowsAt(RestAnchor& anchor, const Vector3& m, Fp32 variance, double seconds)
{
    anchor.accept(m, variance, Fp32(25.0f));
    for (long n = std::lround(seconds * 10.0); n > 0; --n) {
        anchor.advance(100000);
        anchor.accept(m, variance, Fp32(25.0f));
    }
}

TEST(RestAnchor, DriftFollowsTheTemperatureChangeOrTheAssumedOneAndTheAging)
{
    // presenterScd(): 0.0003 rad/s per degC; the calibration's default aging
    // and initial uncertainty. Without offset terms the default model's
    // 0.0123 rad/s per degC.
    struct Case
    {
        const char* what;
        ScdBuilder scd;
        float acceptedAt; ///< degC when the anchor was taken
        float now;        ///< degC now
        double pauseS;    ///< without samples
        double samplesS;  ///< with samples coming in
        float expectedDegC;
        /// rad/s per s the offset may move by while samples come in
        /// unread: the calibration's at 0.125 degC/s, at most 0.005 deg/s^2.
        float unreadRate;
    };
    const float gentlest = RestAnchor::kParams.gentlestRampRadPerS2;
    const Case cases[] = {
        {"read: the change, however fast", presenterScd(), 25.0f, 27.0f, 0.0, 1.0, 2.0f, 0.0f},
        {"read: cooling counts as well", presenterScd(), 25.0f, 21.5f, 0.0, 0.5, 3.5f, 0.0f},
        {"read, no temperature yet: assumed across a pause", presenterScd(), kNoTemperature, 25.0f, 8.0, 0.0,
         1.0f, 0.0f},
        {"unread: 0.125 degC/s across a pause", presenterScd().tempScale(0.0f), 0.0f, 0.0f, 10.0, 0.0, 1.25f,
         0.0f},
        {"unread: at most 12.5 degC across a pause", presenterScd().tempScale(0.0f), 0.0f, 0.0f, 3600.0, 0.0,
         12.5f, 0.0f},
        {"unread while samples come in: the calibration's rate", presenterScd().tempScale(0.0f), 0.0f, 0.0f,
         0.0, 10.0, 0.0f, 0.0003f * 0.125f},
        {"unread while samples come in: no faster than the gentlest start",
         presenterScd().tempScale(0.0f).zroTerms(0.0f, 0.0f), 0.0f, 0.0f, 0.0, 10.0, 0.0f, gentlest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FixedPointCal::Output cal = c.scd.calibration();
        RestAnchor anchor;
        anchor.init(cal);
        anchor.accept(kRest, Fp32(kVariance), Fp32(c.acceptedAt));
        if (c.pauseS > 0.0)
            anchor.advance(static_cast<std::uint64_t>(c.pauseS * 1e6));
        samplesFor(anchor, c.samplesS);
        const double elapsedS = c.pauseS + c.samplesS;
        const double expected =
            cal.zroTempCoef * c.expectedDegC + c.unreadRate * c.samplesS + cal.agingRate / 3600.0 * elapsedS;
        EXPECT_NEAR(anchor.drift(Fp32(c.now)).value(), expected, 1e-5 * expected);
    }

    // Never more than the largest offset the calibration allows; time
    // saturates instead of wrapping.
    const FixedPointCal::Output cal = presenterScd().calibration();
    RestAnchor anchor;
    anchor.init(cal);
    anchor.accept(kRest, Fp32(kVariance), Fp32(25.0f));
    anchor.advance(std::numeric_limits<std::uint64_t>::max());
    anchor.advance(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(anchor.drift(Fp32(1000.0f)).value(), gyroBias::OffsetRange::of(cal).value());
}

TEST(RestAnchor, EvidenceMustAgreeOnEveryAxis)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    // Four deviations of the joint noise of anchor and evidence.
    const float gate = 4.0f * std::sqrt(2.0f * kVariance);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Vector3 m;
        bool agrees;
    };
    // A slow turn across gravity moves gravity by less than the
    // accelerometer's noise within a window: it is judged as one about it.
    const Case cases[] = {
        {"the rest itself", kRest, true},
        {"within the gate", kRest + v3(0.0f, 0.0f, 0.9f * gate), true},
        {"beyond it", kRest + v3(0.0f, 0.0f, 1.1f * gate), false},
        {"below it", kRest - v3(0.0f, 0.0f, 1.1f * gate), false},
        {"beyond it on x", kRest + v3(1.1f * gate, 0.0f, 0.0f), false},
        {"beyond it on y", kRest + v3(0.0f, -1.1f * gate, 0.0f), false},
        {"within it on every axis", kRest + v3(0.9f * gate, -0.9f * gate, 0.9f * gate), true},
        {"not a number", v3(nan, 0.0f, 0.0f), false},
        {"the unknown mark", v3(0.0f, 0.0f, -2147483648.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestAnchor anchor;
        anchor.init(cal);
        ASSERT_FALSE(anchor.isSet());
        // Before any rest every rate within range may be the offset.
        EXPECT_EQ(anchor.agrees(c.m, Fp32(kVariance), Fp32(25.0f)),
                  std::isfinite(c.m[0].value()) && c.m.infNorm() < Fp32(1e9f));
        anchor.accept(kRest, Fp32(kVariance), Fp32(25.0f));
        ASSERT_TRUE(anchor.isSet());
        EXPECT_EQ(anchor.agrees(c.m, Fp32(kVariance), Fp32(25.0f)), c.agrees);
    }

    // The drift since the anchor widens the gate: 1 degC of change allows
    // 0.0003 rad/s more.
    RestAnchor anchor;
    anchor.init(cal);
    anchor.accept(kRest, Fp32(kVariance), Fp32(25.0f));
    const Vector3 drifted = kRest + v3(gate + 0.0002f, 0.0f, 0.0f);
    EXPECT_FALSE(anchor.agrees(drifted, Fp32(kVariance), Fp32(25.0f)));
    EXPECT_TRUE(anchor.agrees(drifted, Fp32(kVariance), Fp32(26.0f)));
    anchor.reset();
    EXPECT_FALSE(anchor.isSet());
    EXPECT_TRUE(anchor.agrees(drifted + v3(0.0f, 0.0f, 1.0f), Fp32(kVariance), Fp32(25.0f)));
}

TEST(RestAnchor, TakesEvidenceByTheDriftAndItsNoiseAndNotFromTheEdgeOfTheGate)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    const float drift = 2.0f * cal.zroTempCoef; // 2 degC since the anchor
    // Two deviations of the joint noise beyond the drift move the anchor.
    const float take = 2.0f * std::sqrt(2.0f * kVariance);
    struct Case
    {
        const char* what;
        Vector3 beyond;   ///< rad/s of the evidence beyond the anchor
        Vector3 expected; ///< where the anchor goes, beyond where it was
    };
    // Anchor and evidence carry the same variance: the part beyond the drift
    // is halved.
    const Case cases[] = {
        {"within the drift: taken whole", v3(0.5f * drift, -0.5f * drift, 0.0f),
         v3(0.5f * drift, -0.5f * drift, 0.0f)},
        {"beyond the drift: the drift, then half the rest", v3(0.0f, 0.0f, drift + 0.001f),
         v3(0.0f, 0.0f, drift + 0.0005f)},
        {"falling beyond the drift", v3(-drift - 0.001f, 0.0f, 0.0f), v3(-drift - 0.0005f, 0.0f, 0.0f)},
        // Agrees (within four deviations), but a turn that starts within the
        // noise would pull the anchor along window by window.
        {"beyond the band it takes from: left where it was", v3(0.0f, drift + 1.2f * take, 0.0f),
         v3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestAnchor anchor;
        anchor.init(cal);
        anchor.accept(kRest, Fp32(kVariance), Fp32(25.0f));
        samplesFor(anchor, 0.5);
        const Vector3 m = kRest + c.beyond;
        ASSERT_TRUE(anchor.agrees(m, Fp32(kVariance), Fp32(27.0f)));
        anchor.accept(m, Fp32(kVariance), Fp32(27.0f));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(anchor.offset()[i].value(), kRest[i].value() + c.expected[i].value(), 1e-7f) << i;
        const bool taken = c.expected.infNorm() != Fp32(0.0f);
        EXPECT_EQ(anchor.sinceUs() == 0u, taken);
        if (!taken)
            continue;
        // The averaged anchor is surer: the same evidence again moves it
        // by a third of what is left.
        const Vector3 left = m - anchor.offset();
        const Vector3 before = anchor.offset();
        anchor.accept(m, Fp32(kVariance), Fp32(27.0f));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(anchor.offset()[i].value() - before[i].value(), left[i].value() / 3.0f, 1e-7f) << i;
    }
}

/// One rest after another, fed sample by sample to the test of a moved rest
/// at 125 Hz with the noise presenterScd() declares.
struct RestCase
{
    const char* what;
    /// Body rate (rad/s) at t seconds into the second rest, and whether the
    /// device is at rest then (else the sample is motion).
    Vector3 (*rate)(double t);
    /// Gravity's direction at t (the device's z up unless it turns).
    Vector3 (*gravity)(double t);
    bool (*atRest)(double t);
    bool taken; ///< the rest's rate becomes the anchor
    /// Hz of a table's or a car's vibration about z on top of the rate:
    /// 3 deg/s, zero mean (0: none).
    double vibrationHz = 0.0;
};

Vector3 up(double)
{
    return v3(0.0f, 0.0f, 1.0f);
}
bool always(double)
{
    return true;
}
/// rad/s about z.
Vector3 aboutZ(double rateRadPerS)
{
    return v3(0.0f, 0.0f, static_cast<float>(rateRadPerS));
}

TEST(RestAnchor, ARestThatHoldsItsRateMovesTheAnchorAndOneThatKeepsChangingNever)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    const double noise = 0.002;
    constexpr double kPeriodS = 0.008;
    constexpr double kRestS = 75.0;
    const RestCase cases[] = {
        // The offset side: a real offset that moved, beyond every window's
        // gate and within it, and a rest that did not move.
        {"offset moved by 0.03 rad/s", [](double) { return aboutZ(0.03); }, up, always, true},
        {"offset moved by 0.2 rad/s across gravity", [](double) { return v3(0.0f, 0.2f, 0.0f); }, up, always,
         true},
        {"offset moved by 0.001 rad/s, within a window's noise", [](double) { return aboutZ(0.001); }, up,
         always, true},
        {"offset jumped by 0.02 rad/s in the middle of a half",
         [](double t) { return aboutZ(t < 7.5 ? 0.0 : 0.02); }, up, always, true},
        {"offset moved by 0.008 rad/s in the middle of a half, less than a jump",
         [](double t) { return aboutZ(t < 7.5 ? 0.0 : 0.008); }, up, always, true},
        {"offset moved across gravity", [](double) { return v3(0.02f, 0.0f, 0.0f); }, up, always, true},
        {"knocks shorter than the grace leave the rest", [](double) { return aboutZ(0.02); }, up,
         [](double t) { return std::fmod(t, 5.0) > 0.2; }, true},
        // The price on the turn side: a turn about gravity that keeps its
        // rate for two halves is an offset as far as anything can tell.
        {"steady turn about gravity at 2 deg/s", [](double) { return aboutZ(2.0 * kRadPerDeg); }, up, always,
         true},
        // Every other turn stays a turn: one about gravity faster than an
        // offset moves, however steady,
        {"steady turn about gravity at 3 deg/s", [](double) { return aboutZ(3.0 * kRadPerDeg); }, up, always,
         false},
        {"steady turn about a tilted gravity at 3 deg/s",
         [](double) {
             return v3(0.0f, static_cast<float>(1.5 * kRadPerDeg), static_cast<float>(2.6 * kRadPerDeg));
         },
         [](double) { return v3(0.0f, 0.5f, 0.866f); }, always, false},
        // and every turn whose rate keeps changing.
        {"start of 0.01 deg/s^2", [](double t) { return aboutZ(0.01 * kRadPerDeg * t); }, up, always, false},
        {"start of 1 deg/s^2", [](double t) { return aboutZ(1.0 * kRadPerDeg * t); }, up, always, false},
        {"sway of 30 deg at 0.05 Hz about gravity",
         [](double t) {
             const double w = 2.0 * std::numbers::pi * 0.05;
             return aboutZ(30.0 * kRadPerDeg * w * std::cos(w * t));
         },
         up, always, false},
        {"steady turn across gravity at 0.05 deg/s",
         [](double) { return v3(static_cast<float>(0.05 * kRadPerDeg), 0.0f, 0.0f); },
         [](double t) {
             const double a = 0.05 * kRadPerDeg * t;
             return v3(0.0f, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)));
         },
         always, false},
        // A touch after which gravity and the rate come back pauses the
        // rest; one after which gravity lies elsewhere, or one longer than
        // the longest touch, starts it over.
        {"touches of 0.5 s every 10 s, gravity back", [](double) { return aboutZ(0.02); }, up,
         [](double t) { return std::fmod(t, 10.0) > 0.5; }, true},
        {"touches of 0.5 s every 10 s, gravity 1 deg further each time", [](double) { return aboutZ(0.02); },
         [](double t) {
             const double a = std::floor(t / 10.0) * kRadPerDeg;
             return v3(0.0f, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)));
         },
         [](double t) { return std::fmod(t, 10.0) > 0.5; }, false},
        {"motion of 11 s every 20 s", [](double) { return aboutZ(0.02); }, up,
         [](double t) { return std::fmod(t, 20.0) > 11.0; }, false},
        {"beyond the largest offset the calibration allows", [](double) { return aboutZ(4.0); }, up, always,
         false},
        // A vibration has zero mean: it hides neither side.
        {"offset moved by 0.03 rad/s, vibration at 25 Hz", [](double) { return aboutZ(0.03); }, up, always, true,
         25.0},
        {"offset moved by 0.03 rad/s, vibration at 45 Hz", [](double) { return aboutZ(0.03); }, up, always, true,
         45.0},
        {"touches of 0.5 s every 10 s, gravity back, vibration at 25 Hz", [](double) { return aboutZ(0.02); }, up,
         [](double t) { return std::fmod(t, 10.0) > 0.5; }, true, 25.0},
        {"steady turn about gravity at 3 deg/s, vibration at 25 Hz", [](double) { return aboutZ(3.0 * kRadPerDeg); },
         up, always, false, 25.0},
        {"start of 0.01 deg/s^2, vibration at 45 Hz", [](double t) { return aboutZ(0.01 * kRadPerDeg * t); }, up,
         always, false, 45.0},
        // Slower than a short window: judged over longer ones, on both sides.
        {"offset moved by 0.03 rad/s, vibration at 5 Hz", [](double) { return aboutZ(0.03); }, up, always, true,
         5.0},
        {"offset moved by 0.03 rad/s, vibration at 12 Hz", [](double) { return aboutZ(0.03); }, up, always, true,
         12.0},
        {"touches of 0.5 s every 10 s, gravity back, vibration at 8 Hz", [](double) { return aboutZ(0.02); }, up,
         [](double t) { return std::fmod(t, 10.0) > 0.5; }, true, 8.0},
        {"steady turn about gravity at 3 deg/s, vibration at 5 Hz", [](double) { return aboutZ(3.0 * kRadPerDeg); },
         up, always, false, 5.0},
        {"start of 0.01 deg/s^2, vibration at 8 Hz", [](double t) { return aboutZ(0.01 * kRadPerDeg * t); }, up,
         always, false, 8.0},
        {"touches of 0.5 s every 10 s, gravity 1 deg further each time, vibration at 25 Hz",
         [](double) { return aboutZ(0.02); },
         [](double t) {
             const double a = std::floor(t / 10.0) * kRadPerDeg;
             return v3(0.0f, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)));
         },
         [](double t) { return std::fmod(t, 10.0) > 0.5; }, false, 25.0},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(11);
        std::normal_distribution<double> gauss(0.0, noise);
        RestAnchor anchor;
        anchor.init(cal);
        // A first rest at no rate at all, one half long, sets the anchor.
        windowsAt(anchor, Vector3{}, Fp32(static_cast<float>(noise * noise / 20.0)),
                  RestAnchor::kParams.minHalfS);
        double takenAtS = -1.0;
        RestAnchor::Verdict first = RestAnchor::Verdict::kNone;
        Vector3 truth{};
        for (long n = 1; n * kPeriodS <= kRestS; ++n) {
            const double t = n * kPeriodS;
            anchor.advance(8000);
            if (!c.atRest(t)) {
                anchor.observeMotion();
                continue;
            }
            truth = c.rate(t);
            const double vibration =
                c.vibrationHz > 0.0 ? 3.0 * kRadPerDeg * std::cos(2.0 * std::numbers::pi * c.vibrationHz * t) : 0.0;
            const Draws3 g = drawZFirst(gauss, random);
            const Vector3 r = truth + v3(static_cast<float>(g.x), static_cast<float>(g.y),
                                         static_cast<float>(g.z + vibration));
            const RestAnchor::Verdict verdict = anchor.observeRest(r, c.gravity(t), Fp32(25.0f));
            if (verdict != RestAnchor::Verdict::kNone && takenAtS < 0.0) {
                takenAtS = t;
                first = verdict;
            }
        }
        std::printf("[ %s ] taken after %.2f s\n", c.what, takenAtS);
        if (c.taken) {
            // Two halves of 5 s from the last jump, and a little: the grace,
            // the knocks and the touches.
            EXPECT_GE(takenAtS, 10.0);
            EXPECT_LE(takenAtS, 22.0);
            // Moved, unless the new rate lay within the noise of the first
            // rest; either way the anchor holds it, within the noise of a
            // half mean.
            EXPECT_TRUE(first == RestAnchor::Verdict::kMoved || truth.infNorm() < Fp32(0.002f));
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(anchor.offset()[i].value(), truth[i].value(), 4.0 * noise / std::sqrt(1000.0))
                    << i;
        } else {
            EXPECT_LT(takenAtS, 0.0);
        }
    }
}

TEST(RestAnchor, ARestAtAnotherRateIsFollowedAgainstTheAgedEvidenceOfTheRestBehindTheAnchor)
{
    // A still device whose offset steps by 0.02 rad/s about gravity after a
    // rest of two halves (fresh evidence) or of eleven (long-standing), in
    // both 0.7 s after the last verdict, so that only what the evidence
    // weighs differs:
    // the anchor follows the new rest as it grows, the further the less its
    // own evidence weighs, and when the newer half completes it takes the
    // rest of the way. Read: the share followed 8 s into the new rest, and
    // the share the anchor still had to go when the rest was taken whole.
    const FixedPointCal::Output cal = presenterScd().calibration();
    constexpr double kPeriodS = 0.008;
    constexpr double kStep = 0.02;
    constexpr double kReadAtS = 8.0;
    struct Row
    {
        const char* what;
        double restBeforeS;
        /// The largest share of the step left for the verdict to jump:
        /// under half, which an anchor that weighs the last two halves
        /// alone leaves; the less the more its evidence has aged.
        double largestJump;
        double followedAtRead = 0.0;
        double jump = 1.0;
    };
    Row rows[] = {{"after two halves of rest", 11.0, 0.4}, {"after eleven halves of rest", 57.4, 0.48}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::mt19937 random(3);
        std::normal_distribution<double> gauss(0.0, 0.002);
        RestAnchor anchor;
        anchor.init(cal);
        bool moved = false;
        for (long n = 1; !moved && n * kPeriodS <= row.restBeforeS + 30.0; ++n) {
            const double t = n * kPeriodS;
            const double rate = t > row.restBeforeS ? kStep : 0.0;
            const double followed = anchor.offset()[2].value() / kStep;
            anchor.advance(8000);
            const Draws3 g = drawZFirst(gauss, random);
            const Vector3 r =
                aboutZ(rate) + v3(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z));
            moved = anchor.observeRest(r, up(t), Fp32(25.0f)) == RestAnchor::Verdict::kMoved;
            if (std::fabs(t - row.restBeforeS - kReadAtS) < kPeriodS / 2.0)
                row.followedAtRead = followed;
            if (moved)
                row.jump = 1.0 - followed;
        }
        std::printf("[ %s ] followed %.2f of the step at %.0f s, jumped %.2f\n", row.what, row.followedAtRead,
                    kReadAtS, row.jump);
        ASSERT_TRUE(moved);
        EXPECT_NEAR(anchor.offset()[2].value(), kStep, 0.001);
        EXPECT_GT(row.followedAtRead, 0.0);
        EXPECT_LE(row.jump, row.largestJump);
    }
    // Evidence that has held longer weighs more against the new rest.
    EXPECT_LT(rows[1].followedAtRead, rows[0].followedAtRead - 0.05);
}

TEST(RestAnchor, TheMovesOfARestFollowedInPartsAddUpToOneMoveWhateverTheWindowsTookBetween)
{
    // An estimator that consults the anchor shifts what it learned by each
    // move the anchor reports. A rest at another rate is followed in parts,
    // windows that agree refine the anchor between them, and the verdict at
    // two halves confirms or moves it: the moves reported must add up to
    // the one move from where the anchor stood to where the verdict left it,
    // or the estimator drifts by every refinement the next part undoes.
    const FixedPointCal::Output cal = presenterScd().calibration();
    constexpr double kPeriodS = 0.008;
    constexpr double kRestBeforeS = 11.0;
    constexpr int kWindowSamples = 32;
    constexpr double kNoise = 0.002;
    struct Row
    {
        const char* what;
        Vector3 step; ///< rad/s
    };
    // Each step lies beyond what a rest may show and still agree with the
    // anchor: at a step of 0.5 mrad/s the noise, and even the last bit of
    // rounding, decide whether the rest is followed or agrees.
    const Row rows[] = {
        {"1 mrad/s about gravity", v3(0.0f, 0.0f, 0.001f)},     {"1.5 mrad/s about gravity", v3(0.0f, 0.0f, 0.0015f)},
        {"3 mrad/s about gravity", v3(0.0f, 0.0f, 0.003f)},    {"20 mrad/s about gravity", v3(0.0f, 0.0f, 0.02f)},
        {"1 mrad/s across it", v3(0.0f, 0.001f, 0.0f)},        {"-20 mrad/s across it", v3(-0.02f, 0.0f, 0.0f)},
    };
    for (const Row& row : rows) {
        for (const unsigned seed : {3u, 4u, 5u}) {
            SCOPED_TRACE(::testing::Message() << row.what << ", seed " << seed);
            std::mt19937 random(seed);
            std::normal_distribution<double> gauss(0.0, kNoise);
            RestAnchor anchor;
            anchor.init(cal);
            Vector3 windowSum{};
            int windowCount = 0;
            int parts = 0;
            Vector3 from{};
            Vector3 reported{};
            bool ended = false;
            for (long n = 1; !ended && n * kPeriodS <= kRestBeforeS + 40.0; ++n) {
                const double t = n * kPeriodS;
                const Draws3 g = drawZFirst(gauss, random);
                const Vector3 r =
                    (t > kRestBeforeS ? row.step : Vector3{}) +
                    v3(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z));
                anchor.advance(8000);
                const Vector3 before = anchor.offset();
                const std::uint32_t moves = anchor.moves();
                const RestAnchor::Verdict verdict = anchor.observeRest(r, up(t), Fp32(25.0f));
                if (t > kRestBeforeS && anchor.moves() != moves) {
                    if (parts++ == 0)
                        from = before;
                    reported = reported + anchor.lastMove();
                    ended = verdict != RestAnchor::Verdict::kNone;
                }
                // The windows an estimator feeds, as their means agree.
                windowSum = windowSum + r;
                if (++windowCount == kWindowSamples) {
                    const Fp32 count(static_cast<float>(kWindowSamples));
                    anchor.accept(windowSum / count, Fp32(static_cast<float>(kNoise * kNoise)) / count,
                                  Fp32(25.0f));
                    windowSum = Vector3{};
                    windowCount = 0;
                }
            }
            const Vector3 moved = anchor.offset() - from;
            std::printf("[ %s, seed %u ] %d moves reported, adding up to %.6f rad/s off the anchor's %.6f\n",
                        row.what, seed, parts, (reported - moved).infNorm().value(), moved.infNorm().value());
            ASSERT_TRUE(ended);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(reported[i].value(), moved[i].value(), 1e-6f) << i;
        }
    }
}

TEST(RestAnchor, AnAnchorSetWhileMovingGivesWayToARestNearTheOffsetTheRunStartedFrom)
{
    // The anchor was first set by a window of a turn at 0.1 rad/s about
    // gravity; the rest then lies 0.1 rad/s from it, but within a plausible
    // move of the offset the run started from. A rest as far from both
    // stays a turn.
    const FixedPointCal::Output cal = presenterScd().calibration();
    struct Case
    {
        float startZ, restZ;
        bool moved;
    } const cases[] = {{0.0f, 0.001f, true}, {0.05f, 0.06f, true}, {0.0f, 0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "started from " << c.startZ << ", rest at " << c.restZ);
        RestAnchor anchor;
        anchor.init(cal);
        anchor.startFrom(v3(0.0f, 0.0f, c.startZ));
        anchor.accept(v3(0.0f, 0.0f, 0.1f), Fp32(kVariance), Fp32(25.0f));
        RestAnchor::Verdict verdict = RestAnchor::Verdict::kNone;
        for (long n = 1; n * 0.008 <= 40.0 && verdict == RestAnchor::Verdict::kNone; ++n) {
            anchor.advance(8000);
            verdict = anchor.observeRest(v3(0.0f, 0.0f, c.restZ), v3(0.0f, 0.0f, 1.0f), Fp32(25.0f));
        }
        EXPECT_EQ(verdict == RestAnchor::Verdict::kMoved, c.moved);
        EXPECT_FLOAT_EQ(anchor.offset()[2].value(), c.moved ? c.restZ : 0.1f);
    }
}

TEST(RestAnchor, ALongPauseOrAResetStartsTheRestOverAndAShortPauseIsATouch)
{
    const FixedPointCal::Output cal = presenterScd().calibration();
    struct Case
    {
        const char* what;
        bool reset;
        std::uint64_t pauseUs;
        bool startsOver;
    } const cases[] = {
        {"reset", true, 0, true},
        {"pause of 20 s", false, 20000000, true},
        {"pause of 2 s", false, 2000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestAnchor anchor;
        anchor.init(cal);
        windowsAt(anchor, Vector3{}, Fp32(kVariance), RestAnchor::kParams.minHalfS);
        double movedAtS = -1.0;
        for (long n = 1; n * 0.008 <= 60.0 && movedAtS < 0.0; ++n) {
            const double t = n * 0.008;
            anchor.advance(8000);
            // Halfway through the newer half the rest is broken.
            if (n == 1000) {
                if (c.reset)
                    anchor.reset();
                else
                    anchor.advance(c.pauseUs);
            }
            if (anchor.observeRest(v3(0.0f, 0.0f, 0.03f), v3(0.0f, 0.0f, 1.0f), Fp32(25.0f)) !=
                RestAnchor::Verdict::kNone)
                movedAtS = t;
        }
        if (c.startsOver) {
            // Two whole halves of samples after the break at 8 s.
            EXPECT_GE(movedAtS, 18.0);
        } else {
            // The halves as if nothing had happened.
            EXPECT_GE(movedAtS, 10.0);
            EXPECT_LT(movedAtS, 11.0);
        }
    }
}

TEST(RestAnchor, AnAnchorOnLessThanAHalfOfWindowsGivesWayToALongerRunAtAnotherRate)
{
    // Windows set the anchor at 0.02 rad/s about gravity (a turn at
    // power-on looks so); then the device rests at no rate. A run of rest
    // that lasts as long as those windows did (and at least shortestRunUs)
    // outweighs them; an anchor on windows of a half or more waits for the
    // two halves of a steady rest, and so does a run that a vibration keeps
    // breaking up.
    const FixedPointCal::Output cal = presenterScd().calibration();
    const double noise = 0.002;
    struct Case
    {
        const char* what;
        double windowsS;    ///< the windows behind the anchor
        double vibrationHz; ///< 3 deg/s about z on top of the rest (0: none)
        double earliestS, latestS;
    } const cases[] = {
        {"windows of 0.5 s", 0.5, 0.0, 1.0, 1.2},
        {"windows of 2 s", 2.0, 0.0, 2.0, 2.2},
        {"windows of 4 s", 4.0, 0.0, 4.0, 4.3},
        {"windows of a half", RestAnchor::kParams.minHalfS, 0.0, 10.0, 11.0},
        {"windows of 2 s, vibration at 25 Hz", 2.0, 25.0, 10.0, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(5);
        std::normal_distribution<double> gauss(0.0, noise);
        RestAnchor anchor;
        anchor.init(cal);
        windowsAt(anchor, aboutZ(0.02), Fp32(kVariance), c.windowsS);
        double movedAtS = -1.0;
        for (long n = 1; n * 0.008 <= 20.0 && movedAtS < 0.0; ++n) {
            const double t = n * 0.008;
            anchor.advance(8000);
            const double vibration =
                c.vibrationHz > 0.0 ? 3.0 * kRadPerDeg * std::cos(2.0 * std::numbers::pi * c.vibrationHz * t)
                                    : 0.0;
            const Draws3 g = drawZFirst(gauss, random);
            const Vector3 r =
                v3(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z + vibration));
            if (anchor.observeRest(r, up(t), Fp32(25.0f)) == RestAnchor::Verdict::kMoved)
                movedAtS = t;
        }
        std::printf("[ %s ] moved after %.2f s\n", c.what, movedAtS);
        EXPECT_GE(movedAtS, c.earliestS);
        EXPECT_LE(movedAtS, c.latestS);
        EXPECT_NEAR(anchor.offset()[2].value(), 0.0, 4.0 * noise / std::sqrt(125.0));
    }
}

} // namespace
} // namespace vnx::biastest

namespace vnx::biastest {
namespace {

TEST(RestAnchor, WithoutAReadingTheOffsetMayDriftAsFastAsARestShowsItDriftingAcrossGravity)
{
    // The calibration's rate without a reading is 0.0003 rad/s per degC at
    // 0.125 degC/s; a ramp of 1 degC/s at 0.03 deg/s per degC moves the
    // offset ten times faster.
    const FixedPointCal::Output cal = presenterScd().tempScale(0.0f).calibration();
    const double ramp = 0.03 * kRadPerDeg; // rad/s per s
    constexpr double kPeriodS = 0.008;
    constexpr double kRestS = 30.0;
    struct Case
    {
        const char* what;
        Vector3 (*rate)(double t);
        Vector3 (*gravity)(double t);
        bool followsRamp; ///< the drift allowed grows to the ramp's
    };
    const Case cases[] = {
        {"the offset drifts across gravity and along it",
         [](double t) {
             return v3(0.0f, static_cast<float>(0.03 * kRadPerDeg * t),
                       static_cast<float>(0.03 * kRadPerDeg * t));
         },
         up, true},
        {"the offset drifts across gravity only",
         [](double t) { return v3(static_cast<float>(0.03 * kRadPerDeg * t), 0.0f, 0.0f); }, up, true},
        // Along gravity a start looks like a drift: only the axes the
        // accelerometer vouches for count.
        {"a start about gravity", [](double t) { return aboutZ(0.03 * kRadPerDeg * t); }, up, false},
        // A step is no drift, wherever it falls in a half.
        {"a step across gravity at 7.5 s", [](double t) { return v3(0.0f, t < 7.5 ? 0.0f : 0.008f, 0.0f); },
         up, false},
        {"a step across gravity at 10 s", [](double t) { return v3(0.0f, t < 10.0 ? 0.0f : 0.008f, 0.0f); },
         up, false},
        // A rate across gravity that moves gravity is a turn.
        {"a start across gravity",
         [](double t) { return v3(static_cast<float>(0.03 * kRadPerDeg * t), 0.0f, 0.0f); },
         [](double t) {
             const double a = 0.5 * 0.03 * kRadPerDeg * t * t;
             return v3(0.0f, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)));
         },
         false},
    };
    const double noise = 0.002;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(5);
        std::normal_distribution<double> gauss(0.0, noise);
        RestAnchor anchor;
        anchor.init(cal);
        anchor.accept(Vector3{}, Fp32(static_cast<float>(noise * noise / 20.0)), Fp32(kNoTemperature));
        for (long n = 1; n * kPeriodS <= kRestS; ++n) {
            const double t = n * kPeriodS;
            anchor.advance(8000);
            const Draws3 g = drawZFirst(gauss, random);
            const Vector3 r =
                c.rate(t) + v3(static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z));
            anchor.observeRest(r, c.gravity(t), Fp32(kNoTemperature));
        }
        // What the anchor lets the offset drift by over the next second.
        anchor.accept(anchor.offset(), Fp32(kVariance), Fp32(kNoTemperature));
        samplesFor(anchor, 1.0);
        const double drift = anchor.drift(Fp32(kNoTemperature)).value();
        const double calibrations = cal.zroTempCoef * 0.125 + cal.agingRate / 3600.0;
        std::printf("[ %s ] drift over 1 s %.6f rad/s (ramp %.6f, the calibration's %.6f)\n", c.what, drift,
                    ramp, calibrations);
        if (c.followsRamp) {
            EXPECT_GE(drift, 0.8 * ramp);
            EXPECT_LE(drift, 1.2 * ramp);
        } else {
            EXPECT_NEAR(drift, calibrations, 1e-3 * calibrations);
        }
    }
}

} // namespace
} // namespace vnx::biastest

namespace vnx::biastest {
namespace {

/// The verdicts of a rest of restS at hz, whose samples `sample(t, rate,
/// acceleration)` gives: how many, the first, and the longest gap.
struct RestVerdicts
{
    int count = 0;
    double firstS = -1.0;
    double longestGapS = 0.0;
};

template <typename Sample>
RestVerdicts verdictsOfRest(const FixedPointCal::Output& cal, double hz, double restS, Sample sample)
{
    const auto periodUs = static_cast<std::uint64_t>(std::lround(1e6 / hz));
    const double periodS = static_cast<double>(periodUs) * 1e-6;
    RestAnchor anchor;
    anchor.init(cal);
    RestVerdicts v;
    double lastS = 0.0;
    for (long n = 1; static_cast<double>(n) * periodS <= restS; ++n) {
        const double t = static_cast<double>(n) * periodS;
        anchor.advance(periodUs);
        Vector3 r, acc;
        sample(t, r, acc);
        if (anchor.observeRest(r, acc, Fp32(25.0f)) == RestAnchor::Verdict::kNone)
            continue;
        ++v.count;
        if (v.firstS < 0.0)
            v.firstS = t;
        else
            v.longestGapS = std::max(v.longestGapS, t - lastS);
        lastS = t;
    }
    return v;
}

/// s: how long a half lasts: its shortest length, its fewest samples, or
/// until its mean tells the gentlest ramp from a constant rate through the
/// gyroscope's noise `rateNoise` (rad/s): the half means of a ramp a apart
/// by a x age differ by k sigma sqrt(2 / count) once age^3 = 2 (k sigma)^2 /
/// (rate a^2).
double halfLengthS(double rateNoise, double hz)
{
    const double k = RestAnchor::kParams.gateSigmas;
    const double gentlest = RestAnchor::kParams.gentlestRampRadPerS2;
    const double rampS = std::cbrt(2.0 * k * k * rateNoise * rateNoise / (hz * gentlest * gentlest));
    return std::max({static_cast<double>(RestAnchor::kParams.minHalfS), RestAnchor::kParams.minHalfSamples / hz,
                     rampS});
}

TEST(RestAnchor, AStillDeviceConfirmsEveryPairOfHalvesWhoseGravityAgreesWithinTheAccelerometersOwnNoise)
{
    // A device lying still for 160 s, fed the raw acceleration as its
    // owners feed it. Accelerometers are often noisier than their
    // calibration declares (and a table's vibration adds to it): gravity's
    // half means then wander by that noise, not the declared one, and a
    // still device must still confirm its rest with every pair of halves.
    // A tilt beyond that noise (a slow turn across gravity, which the
    // gyroscope shows as a rate within the anchor's gate) must still be
    // turned down at every noise level.
    const FixedPointCal::Output cal = presenterScd().calibration();
    const double declaredAcc = cal.accNoise.infNorm().value();
    const double rateNoise = 0.002;
    constexpr double kRestS = 160.0;
    constexpr double kGravity = 9.80665;
    struct Case
    {
        double hz;
        double accNoiseTimesDeclared;
        double tiltRadPerS; ///< about x; 0: still
    };
    const Case cases[] = {
        {25.0, 1.0, 0.0},    {25.0, 4.0, 0.0},    {25.0, 8.4, 0.0},    {125.0, 1.0, 0.0},
        {125.0, 4.0, 0.0},   {125.0, 8.4, 0.0},   {125.0, 16.0, 0.0},  {1000.0, 1.0, 0.0},
        {1000.0, 4.0, 0.0},  {1000.0, 8.4, 0.0},  {25.0, 8.4, 6e-4},   {125.0, 1.0, 3e-4},
        {125.0, 8.4, 3e-4},  {125.0, 16.0, 6e-4}, {1000.0, 8.4, 3e-4},
    };
    for (const Case& c : cases) {
        char what[120];
        std::snprintf(what, sizeof what, "%.0f Hz, accelerometer noise %.1f x declared, tilt %.4f rad/s", c.hz,
                      c.accNoiseTimesDeclared, c.tiltRadPerS);
        SCOPED_TRACE(what);
        std::mt19937 random(17);
        std::normal_distribution<double> gauss(0.0, 1.0);
        const double accNoise = c.accNoiseTimesDeclared * declaredAcc;
        const RestVerdicts v = verdictsOfRest(cal, c.hz, kRestS, [&](double t, Vector3& r, Vector3& acc) {
            const double tilt = c.tiltRadPerS * t;
            const Draws3 g = drawZFirst(gauss, random);
            r = kRest + v3(static_cast<float>(c.tiltRadPerS + rateNoise * g.x),
                           static_cast<float>(rateNoise * g.y), static_cast<float>(rateNoise * g.z));
            const Draws3 a = drawZFirst(gauss, random);
            acc = v3(static_cast<float>(accNoise * a.x),
                     static_cast<float>(kGravity * std::sin(tilt) + accNoise * a.y),
                     static_cast<float>(kGravity * std::cos(tilt) + accNoise * a.z));
        });
        // A half as the declared noise needs it, plus a window of rounding.
        const double halfS = halfLengthS(cal.rsNoise.infNorm().value(), c.hz) + 0.2;
        std::printf("[ %s ] %d verdicts, first after %.1f s, longest gap %.1f s (half %.1f s)\n", what, v.count,
                    v.firstS, v.longestGapS, halfS);
        if (c.tiltRadPerS > 0.0) {
            EXPECT_EQ(v.count, 0);
            continue;
        }
        EXPECT_LE(v.firstS, 2.0 * halfS);
        EXPECT_LE(v.longestGapS, halfS);
        EXPECT_GE(v.count, static_cast<int>(kRestS / halfS) - 1);
    }
}

} // namespace
} // namespace vnx::biastest

namespace vnx::biastest {
namespace {

TEST(RestAnchor, AStillDeviceConfirmsEveryPairOfHalvesWhateverTheGyroscopesNoise)
{
    // A device lying still for 160 s whose gyroscope is noisier than its
    // calibration declares: the half means and the short windows' means
    // wander by that noise, not the declared one, and a still device must
    // still confirm its rest with every pair of halves, in halves as long
    // as that noise needs to tell the gentlest start from a constant rate.
    // A slow ramp of the rate (a gentle start about gravity) must still be
    // turned down at every noise level.
    const FixedPointCal::Output cal = presenterScd().calibration();
    const double declaredRate = cal.rsNoise.infNorm().value();
    const double accNoise = cal.accNoise.infNorm().value();
    constexpr double kRestS = 160.0;
    constexpr double kGravity = 9.80665;
    struct Case
    {
        double hz;
        double rateNoiseTimesDeclared;
        double rampRadPerS2; ///< about gravity (z); 0: still
    };
    const Case cases[] = {
        {25.0, 1.0, 0.0},    {25.0, 2.0, 0.0},   {25.0, 4.0, 0.0},   {25.0, 8.0, 0.0},   {125.0, 1.0, 0.0},
        {125.0, 2.0, 0.0},   {125.0, 4.0, 0.0},  {125.0, 8.0, 0.0},  {1000.0, 1.0, 0.0}, {1000.0, 2.0, 0.0},
        {1000.0, 4.0, 0.0},  {1000.0, 8.0, 0.0}, {125.0, 1.0, 1e-3}, {125.0, 8.0, 1e-3}, {1000.0, 8.0, 1e-3},
        {25.0, 1.0, 2e-4},   {25.0, 8.0, 2e-4},  {125.0, 1.0, 2e-4}, {125.0, 8.0, 2e-4}, {1000.0, 1.0, 2e-4},
        {1000.0, 8.0, 2e-4},
    };
    for (const Case& c : cases) {
        char what[120];
        std::snprintf(what, sizeof what, "%.0f Hz, gyroscope noise %.1f x declared, ramp %.4f rad/s^2", c.hz,
                      c.rateNoiseTimesDeclared, c.rampRadPerS2);
        SCOPED_TRACE(what);
        std::mt19937 random(23);
        std::normal_distribution<double> gauss(0.0, 1.0);
        const double rateNoise = c.rateNoiseTimesDeclared * declaredRate;
        const RestVerdicts v = verdictsOfRest(cal, c.hz, kRestS, [&](double t, Vector3& r, Vector3& acc) {
            const Draws3 g = drawZFirst(gauss, random);
            r = kRest + v3(static_cast<float>(rateNoise * g.x), static_cast<float>(rateNoise * g.y),
                           static_cast<float>(c.rampRadPerS2 * t + rateNoise * g.z));
            const Draws3 a = drawZFirst(gauss, random);
            acc = v3(static_cast<float>(accNoise * a.x), static_cast<float>(accNoise * a.y),
                     static_cast<float>(kGravity + accNoise * a.z));
        });
        // A half as the gyroscope's own noise needs it; the measured noise
        // wanders by a few percent, a window of rounding on top.
        const double halfS = 1.1 * halfLengthS(rateNoise, c.hz) + 0.2;
        std::printf("[ %s ] %d verdicts, first after %.1f s, longest gap %.1f s (half %.1f s)\n", what,
                    v.count, v.firstS, v.longestGapS, halfS);
        if (c.rampRadPerS2 > 0.0) {
            EXPECT_EQ(v.count, 0);
            continue;
        }
        // The measured noise may turn down one pair now and then (and while
        // it is first measured), never two in a row.
        EXPECT_LE(v.firstS, 3.0 * halfS);
        EXPECT_LE(v.longestGapS, 2.0 * halfS);
        EXPECT_GE(v.count, static_cast<int>(kRestS / halfS) - 2);
    }
}

} // namespace
} // namespace vnx::biastest
