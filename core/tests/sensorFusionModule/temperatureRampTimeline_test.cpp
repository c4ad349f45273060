// The heading a temperature ramp costs on a device that reads no
// temperature, while the offset follows the ramp, against a reference
// filter (VQF 6D, default parameters, 125 Hz) on the same rows, and the
// drift once the temperature settles. Both roads, the declared noise, 25 Hz
// to 1 kHz, the device lying flat (z along gravity) or tilted 60 deg about
// x (then the offset drifts 3.7 times as fast along gravity as across it),
// its offset following 0.03 deg/s per degC on y and z, on three ways an
// SCD describes that:
// its default terms (a coefficient far larger than the real one), the real
// coefficient declared, and none declared (the calibration's smallest,
// below the real one). A start about gravity while the offset across it
// drifts or steps is the other side of the same rule.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "fusionRig.h"
#include "restRoads.h"
#include "support/MotionTrace.h"

namespace sensorFusionTest {
namespace temperatureRampTimeline_test {

using namespace restRoads;

constexpr double kMarginDeg = 2.0;
constexpr double kRestBeforeS = 10.0;
constexpr double kFromDegC = 5.0;
constexpr double kToDegC = 40.0;
/// The final rest; its drift is read over its last 30 s, long enough that
/// the heading's own random walk under the declared noise (0.36 deg/min
/// over 15 s at 25 Hz, one deviation) leaves the bound to the offset.
constexpr double kFinalRestS = 75.0;
constexpr double kReadS = 30.0;
constexpr double kLargestDriftDegPerMin = 1.0;
/// The noise draws each row runs on, four of the ten its bounds were
/// measured over (allowedLossDeg): how soon a drift shows turns on the draw,
/// so a bound fitted to one draw fails on the next. More would not fit the
/// sanitizer build's time.
constexpr unsigned kSeeds[] = {3, 12, 24, 31};

/// deg of heading the reference filter loses on a ramp at `degCPerS`. It
/// reads no SCD, so its figure is one for every SCD: 11.4 deg at
/// 0.125 degC/s, 11.7-11.9 deg at 0.25-1 degC/s (the lower end is taken);
/// it was not measured at 0.05 degC/s, where the 0.125 figure stands.
double referenceLossDeg(double degCPerS)
{
    return degCPerS < 0.25 ? 11.4 : 11.7;
}

/// The three ways an SCD describes the offset's temperature behaviour, in
/// the order the table runs them.
enum class ScdKind { defaultTerms, declared, undeclared };

/// deg of heading a row may lose: the reference filter's loss and the
/// margin, except where the rule pays more on some draw, at the prices
/// docs/engine-interface.md states: the worst over ten noise draws (seeds
/// 3, 11-13, 21-24, 31, 32), rounded up to the next half degree. The
/// slowest ramp moves the offset slower than the rule lets it drift
/// unshown: each rest it spans is steady and taken whole, as far as the
/// offset may have drifted across that rest, so it costs no more than the
/// reference filter's loss and the margin. Tilted, the
/// drift along gravity is followed as fast as it goes only once the drift
/// across gravity has shown beyond the noise of the half means, which
/// below 125 Hz takes most of a ramp of 1 degC/s and part of one of 0.5,
/// and how soon it shows turns on the draw. The pairs of halves that show
/// it go on while the filters restart from what the rest took: the window
/// statistics that then fill again are no motion. The SCD that declares no
/// coefficient is let drift unshown as fast as one that declares the
/// part's: its calibration's floor alone would let a ramp of 0.25 degC/s
/// be learned only once it ended.
double allowedLossDeg(ScdKind kind, double rateHz, double degCPerS, double tiltDeg)
{
    struct Price
    {
        ScdKind kind;
        double rateHz;
        double degCPerS;
        double tiltDeg;
        double lostDeg;
    };
    // Tilted at 25 Hz, a ramp of 1 degC/s has ended before three pairs of
    // halves (8.8 s each) show its drift across gravity, and its drift along
    // gravity is followed only then: that signal is also a start about
    // gravity that begins with a drift across it (3.7 times as fast as the
    // drift across), which the rule keeps a turn until a third pair shows
    // one ratio. No restart or touch breaks the rest there: the first pair
    // holds the ramp's start in its newer half and shows nothing, the next
    // shows the drift 16.5 s into the ramp (11 s at 50 Hz, whose halves last
    // 7 s), and the third that shows it closes 34 s in, a second before the
    // ramp ends. Following it from the second pair brings this row to 16 deg
    // and costs such starts 6 deg more (30.5 to 37 deg at 0.1 deg/s^2).
    // Following it from the second even pair only where two pairs last as
    // long as three of the shortest halves (at 25 Hz, not at 50 or 125)
    // brings it to 14.3 deg and leaves the starts at 125 Hz as they are, but
    // a start of 0.03 deg/s^2 that begins with a drift of 0.0075 deg/s^2
    // across gravity, or up to 10 s after it, then costs up to 11.1 deg at
    // 25 Hz (now 6.4): as much as at 125 Hz, where it is taken three pairs
    // of 5 s after the drift shows. At 50 Hz two of the ten draws lose
    // 13.71 deg.
    static constexpr Price kOverReference[] = {
        {ScdKind::defaultTerms, 25.0, 1.0, 60.0, 23.5},
        {ScdKind::declared, 25.0, 1.0, 60.0, 24.0},
        {ScdKind::declared, 50.0, 1.0, 60.0, 14.0},
        {ScdKind::undeclared, 25.0, 1.0, 60.0, 24.0},
        {ScdKind::undeclared, 50.0, 1.0, 60.0, 14.0},
    };
    for (const Price& p : kOverReference)
        if (p.kind == kind && p.rateHz == rateHz && p.degCPerS == degCPerS && p.tiltDeg == tiltDeg)
            return p.lostDeg;
    return referenceLossDeg(degCPerS) + kMarginDeg;
}

/// The heading each road has gained over the truth (deg) after each sample
/// of the trace: [sample][road].
std::vector<std::array<double, Roads::kCount>> headingGains(const scdGen4Float_s& scd, ts::MotionTrace& trace)
{
    Roads roads(scd);
    HeadingGain gain;
    std::vector<std::array<double, Roads::kCount>> out;
    out.reserve(static_cast<std::size_t>(trace.sampleCount()));
    for (const ts::MotionSample& s : trace) {
        roads.process(s);
        gain.add(roads, s.truth.orientation);
        out.push_back({gain.deg(0), gain.deg(1)});
    }
    return out;
}

/// The largest heading error (deg) each road shows after sample `from` (a
/// count of samples) to the trace's end, against the heading it had there.
void largestHeadingError(const scdGen4Float_s& scd, ts::MotionTrace& trace, long from,
                         double largestDeg[Roads::kCount])
{
    const auto gains = headingGains(scd, trace);
    for (std::size_t n = static_cast<std::size_t>(from); n < gains.size(); ++n)
        for (int r = 0; r < Roads::kCount; ++r)
            largestDeg[r] = std::fmax(largestDeg[r], std::fabs(gains[n][r] - gains[from - 1][r]));
}

struct Outcome
{
    double lostDeg[Roads::kCount]{};        ///< from the ramp's start to the trace's end
    double driftDegPerMin[Roads::kCount]{}; ///< over the last kReadS of the final rest
};

Outcome run(const scdGen4Float_s& scd, double degCPerS, double tiltDeg, unsigned seed)
{
    ts::MotionTraceOptions options = declaredNoise({0.0, kCoefficient, kCoefficient}, kFromDegC);
    options.seed = seed;
    options.initialOrientation = ts::axisAngle({1, 0, 0}, tiltDeg * kRadPerDeg);
    ts::MotionTrace trace(scd, options);
    trace.still(kRestBeforeS);
    const long rampStart = static_cast<long>(trace.sampleCount());
    trace.temperatureDrift(kToDegC, (kToDegC - kFromDegC) / degCPerS).still(kFinalRestS);
    const auto gains = headingGains(scd, trace);
    const std::size_t to = gains.size() - 1;
    const std::size_t from = to - static_cast<std::size_t>(std::lround(kReadS / trace.periodS()));
    Outcome out;
    for (int r = 0; r < Roads::kCount; ++r) {
        out.lostDeg[r] = gains[to][r] - gains[static_cast<std::size_t>(rampStart) - 1][r];
        out.driftDegPerMin[r] = (gains[to][r] - gains[from][r]) / kReadS * 60.0;
    }
    return out;
}

/// One SCD kind's ramps per test, so that each of the three runs well
/// inside a test's time limit under the sanitizers (all three took 3.5 min).
class TemperatureRampOfEachScd : public ::testing::TestWithParam<ScdKind>
{
};

TEST_P(TemperatureRampOfEachScd, WithoutAReadingCostsNoMoreHeadingThanAReferenceFilter)
{
    CoreLibrary core;
    const Terms devices[] = {
        {"default terms", testDevice().zroTerms(0.0f, 0.0f)},
        {"declared 0.03, no reading", testDevice().zroTempCoef(kDeclared, kDeclared, kDeclared)},
        {"undeclared, no reading", testDevice()},
    };
    struct Row
    {
        double rateHz;
        double degCPerS;
        double tiltDeg;
    };
    // Every ramp from 25 to 125 Hz, flat and tilted; at 1 kHz (eight times
    // the samples of 125 Hz) the slowest and the fastest of those faster
    // than the offset may drift unshown, flat.
    std::vector<Row> rows;
    for (const double degCPerS : {0.05, 0.125, 0.25, 0.5, 1.0})
        for (const double rateHz : {25.0, 50.0, 125.0})
            for (const double tiltDeg : {0.0, 60.0})
                rows.push_back({rateHz, degCPerS, tiltDeg});
    rows.push_back({1000.0, 0.25, 0.0});
    rows.push_back({1000.0, 1.0, 0.0});
    const ScdKind kind = GetParam();
    const Terms& device = devices[static_cast<int>(kind)];
    for (const auto& [rateHz, degCPerS, tiltDeg] : rows) {
        const scdGen4Float_s scd = ScdBuilder(device.scd).period(1.0 / rateHz).build();
        for (const unsigned seed : kSeeds) {
            char what[200];
            std::snprintf(what, sizeof what,
                          "%s, tilted %.0f deg, %.0f Hz, %.0f to %.0f degC at %.3f degC/s, noise seed %u",
                          device.name, tiltDeg, rateHz, kFromDegC, kToDegC, degCPerS, seed);
            SCOPED_TRACE(what);
            const Outcome o = run(scd, degCPerS, tiltDeg, seed);
            const double allowed = allowedLossDeg(kind, rateHz, degCPerS, tiltDeg);
            std::printf(
                "[ %s ] heading lost %.1f / %.1f deg (reference %.1f, allowed %.1f), drift at rest %.2f / "
                "%.2f deg/min\n",
                what, o.lostDeg[0], o.lostDeg[1], referenceLossDeg(degCPerS), allowed, o.driftDegPerMin[0],
                o.driftDegPerMin[1]);
            for (int r = 0; r < Roads::kCount; ++r) {
                EXPECT_LE(std::fabs(o.lostDeg[r]), allowed) << Roads::kNames[r];
                EXPECT_LE(std::fabs(o.driftDegPerMin[r]), kLargestDriftDegPerMin) << Roads::kNames[r];
            }
        }
    }
}

std::string scdKindName(const ::testing::TestParamInfo<ScdKind>& info)
{
    static const char* const names[] = {"DefaultTerms", "Declared", "Undeclared"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryScdKind, TemperatureRampOfEachScd,
                         ::testing::Values(ScdKind::defaultTerms, ScdKind::declared, ScdKind::undeclared),
                         scdKindName);

/// A gentle start about gravity, as in the gentle-start grid: the rate
/// grows at `a` deg/s^2 for 30 s, then the device rests 5 s.
constexpr double kStartS = 30.0;
constexpr double kSlice = 0.1;
/// The starts' bounds are the worst of 24 noise draws (seeds 3, 11-13,
/// 21-24, 31, 32, 41-43, 51-53 and 61-68), the last eight drawn after the
/// others had set the bounds, which they moved (a start of 0.1 deg/s^2
/// taken for a drift that began 20 s before it first showed on draw 64):
/// the figures have long tails, and a bound is only as good as the draws
/// behind it. The draws each start runs on: the one the rule was written on and those
/// that set a bound. More would not fit the sanitizer build's time.
constexpr unsigned kStartSeeds[] = {3, 12, 13, 22, 23, 42, 43, 52, 61, 63, 64, 65};
/// A fresh draw a start during a drift also runs on: there the chunks of the
/// rest before the start showed the two-axis gyroscope, as noisy as
/// declared, at over three times its declared variance, and the rest, then
/// judging by that wider noise, took a start of 0.1 deg/s^2 for the drift
/// (17.3 deg lost).
constexpr unsigned kDrawNoisierThanItIs = 4194307;

/// deg: the largest error the gentle-start grid allows a start of `a`
/// deg/s^2 (a reference filter's worst plus 2 deg).
double gentleStartBoundDeg(double a)
{
    return a < 0.02 ? 5.6 : a < 0.05 ? 12.9 : 14.1;
}

/// The SCDs the starts run on: those whose drift allowance without a
/// reading is the largest and the smallest.
class GentleStartOfEachScd : public ::testing::TestWithParam<ScdKind>
{
protected:
    static Terms device()
    {
        return GetParam() == ScdKind::defaultTerms ? Terms{"default terms", testDevice().zroTerms(0.0f, 0.0f)}
                                                   : Terms{"undeclared, no reading", testDevice()};
    }
};

TEST_P(GentleStartOfEachScd, AStartAboutGravityIsNotTakenForTheDriftAcrossIt)
{
    // What the offset across gravity shows may let the offset along it
    // drift as fast: a step across it must not (a step is no drift), and a
    // start along it while the offset across it drifts is lost no more than
    // the grid allows. A start without a step is the measure of those with
    // one: what a start alone loses turns on the draw (0.1 to 5.4 deg at
    // 0.03 deg/s^2), so a step is judged by its worst draw against the
    // worst draw without it, each draw within the grid's bound.
    static constexpr double kStepMarginDeg = 1.0;
    // A step of 1 deg/s 7.5 s before a start of 0.03 deg/s^2: the step is a
    // touch whose rest goes on from the new rate, and its two halves (about
    // 5.2 s each) close about 3 s into the start, with the start's first
    // seconds in the newer half; the start then costs 4.2-6.0 deg on most
    // draws. It is what a start alone pays when a pair of halves closes
    // inside it (5.4 deg on one draw). The filters restart just after the
    // step, and while their window statistics fill again the rest goes on:
    // when that started the rest over, the pair closed after the start had
    // shown as motion (0.1-1.7 deg). A step 5 s before the start, or of
    // 0.5 deg/s, closes its pair elsewhere. Within the grid's bound, not
    // within a degree of the start alone.
    const auto stepMarginDeg = [](double a, double stepDegPerS, double beforeS) {
        return a == 0.03 && stepDegPerS == 1.0 && beforeS == 7.5 ? 4.0 : kStepMarginDeg;
    };
    // A start during a drift across gravity that began 20 s before it, where
    // some of the 24 measured draws pays more than the grid's bound (rounded up to
    // the next half degree): one of 0.03 deg/s^2 during a drift as fast
    // (13.3 deg). One of 0.1 deg/s^2 during a drift of 0.03 deg/s^2 loses
    // below 1.4 deg on 94 draws; draw 64, whose accelerometer noise seems
    // to move gravity between two halves just before the start, took it for
    // a drift that began with it (26.5 deg) where that pair was read as the
    // drift's end.
    const auto allowedDuringDrift = [](double a, double driftDegPerS2) {
        return a == 0.03 && driftDegPerS2 == 0.03 ? 13.5 : gentleStartBoundDeg(a);
    };
    CoreLibrary core;
    const Terms dev = device();
    const scdGen4Float_s scd = dev.scd.build();
    for (const double a : {0.01, 0.03, 0.1}) {
        double worstWithoutStep[Roads::kCount]{};
        // The offset across gravity (y; the device lies flat) steps while
        // still, some seconds before the start.
        for (const double stepDegPerS : {0.0, 0.2, 0.5, 1.0}) {
            for (const double beforeS : {0.0, 2.5, 5.0, 7.5}) {
                if (stepDegPerS == 0.0 && beforeS > 0.0)
                    continue;
                char what[200];
                std::snprintf(what, sizeof what,
                              "%s, a step of %.1f deg/s across gravity %.1f s before a start of %.2f deg/s^2",
                              dev.name, stepDegPerS, beforeS, a);
                SCOPED_TRACE(what);
                double worst[Roads::kCount]{};
                for (const unsigned seed : kStartSeeds) {
                    ts::MotionTraceOptions noise = declaredNoise();
                    noise.seed = seed;
                    ts::MotionTrace trace(scd, noise);
                    trace.still(10.0 - beforeS)
                        .offsetStep({0.0, stepDegPerS * kRadPerDeg, 0.0})
                        .still(beforeS);
                    const long from = static_cast<long>(trace.sampleCount());
                    trace.ramp({0, 0, 1}, 0.0, a * kRadPerDeg * kStartS, kStartS).still(5.0);
                    double largest[Roads::kCount]{};
                    largestHeadingError(scd, trace, from, largest);
                    std::printf("[ %s, noise seed %u ] largest heading error %.2f / %.2f deg\n", what, seed,
                                largest[0], largest[1]);
                    for (int r = 0; r < Roads::kCount; ++r) {
                        EXPECT_LE(largest[r], gentleStartBoundDeg(a)) << Roads::kNames[r] << ", seed " << seed;
                        worst[r] = std::fmax(worst[r], largest[r]);
                    }
                }
                for (int r = 0; r < Roads::kCount; ++r) {
                    if (stepDegPerS == 0.0)
                        worstWithoutStep[r] = worst[r];
                    EXPECT_LE(worst[r], worstWithoutStep[r] + stepMarginDeg(a, stepDegPerS, beforeS))
                        << Roads::kNames[r];
                }
            }
        }
        // The offset across gravity drifts from 20 s before the start to
        // the end of the rest after it, in slices of 0.1 s.
        for (const double driftDegPerS2 : {0.0075, 0.03}) {
            const double allowed = allowedDuringDrift(a, driftDegPerS2);
            std::vector<unsigned> seeds(std::begin(kStartSeeds), std::end(kStartSeeds));
            seeds.push_back(kDrawNoisierThanItIs);
            for (const unsigned seed : seeds) {
                char what[200];
                std::snprintf(what, sizeof what,
                              "%s, the offset across gravity drifting %.4f deg/s^2 during a "
                              "start of %.2f deg/s^2, noise seed %u",
                              dev.name, driftDegPerS2, a, seed);
                SCOPED_TRACE(what);
                ts::MotionTraceOptions noise = declaredNoise();
                noise.seed = seed;
                ts::MotionTrace trace(scd, noise);
                const ts::Vec3d step{0.0, driftDegPerS2 * kRadPerDeg * kSlice, 0.0};
                trace.still(5.0);
                for (int k = 0; k < 200; ++k)
                    trace.offsetStep(step).still(kSlice);
                const long from = static_cast<long>(trace.sampleCount());
                for (int k = 0; k * kSlice < kStartS; ++k)
                    trace.offsetStep(step).ramp({0, 0, 1}, a * kRadPerDeg * k * kSlice,
                                                a * kRadPerDeg * (k + 1) * kSlice, kSlice);
                for (int k = 0; k < 50; ++k)
                    trace.offsetStep(step).still(kSlice);
                double largest[Roads::kCount]{};
                largestHeadingError(scd, trace, from, largest);
                std::printf("[ %s ] largest heading error %.2f / %.2f deg (allowed %.1f)\n", what, largest[0],
                            largest[1], allowed);
                for (int r = 0; r < Roads::kCount; ++r)
                    EXPECT_LE(largest[r], allowed) << Roads::kNames[r];
            }
        }
    }
}

/// The largest heading error (deg) of each road over a gentle start about
/// gravity at `a` deg/s^2 and the rest after it, where the offset across
/// gravity (y; the device lies flat) begins to drift at `driftDegPerS2`
/// `leadS` before the start and drifts to the trace's end, in slices short
/// enough that it reads as a drift at 25 Hz too.
void startDuringDrift(const scdGen4Float_s& scd, const ts::MotionTraceOptions& noise, double a,
                      double driftDegPerS2, double leadS, double largest[Roads::kCount])
{
    constexpr double kDriftSlice = 0.2;
    ts::MotionTrace trace(scd, noise);
    const ts::Vec3d step{0.0, driftDegPerS2 * kRadPerDeg * kDriftSlice, 0.0};
    trace.still(20.0);
    for (int k = 0; k * kDriftSlice < leadS - 1e-9; ++k)
        trace.offsetStep(step).still(kDriftSlice);
    const long from = static_cast<long>(trace.sampleCount());
    for (int k = 0; k * kDriftSlice < kStartS - 1e-9; ++k)
        trace.offsetStep(step).ramp({0, 0, 1}, a * kRadPerDeg * k * kDriftSlice,
                                    a * kRadPerDeg * (k + 1) * kDriftSlice, kDriftSlice);
    for (int k = 0; k * kDriftSlice < 5.0 - 1e-9; ++k)
        trace.offsetStep(step).still(kDriftSlice);
    largestHeadingError(scd, trace, from, largest);
}

/// Where a start begins against the pairs of halves of the drift across
/// gravity before it (a pair lasts 5 s at 125 Hz).
enum class Lead { samePair, atNextPair, later };

Lead leadOf(double leadS)
{
    constexpr double kOnePairS = 5.0;
    return leadS < kOnePairS ? Lead::samePair : leadS == kOnePairS ? Lead::atNextPair : Lead::later;
}

/// deg: the largest error a start of `a` deg/s^2 may show `lead` a drift
/// of the offset across gravity at `driftDegPerS2`, where some draw pays
/// more than the price the rule was written with (`ruleDeg`): the worst of
/// the 24 measured draws (kStartSeeds), rounded up to the next half degree. How soon the drift
/// across shows, and so which pair a start falls in, turns on the draw: a
/// start of 0.1 deg/s^2 is taken for the drift only where it begins with
/// it (its rate along gravity grows against the drift across over its
/// first pairs, a drift's keeps one ratio), and those of
/// 0.03 deg/s^2 are followed as far as the drift along gravity the pairs
/// show, up to 11.7 deg from 0.0075 deg/s^2 across and 14 deg from a drift
/// as fast as the start. A steady rest is taken as far as the offset may
/// have drifted across it, which follows such a start a little further
/// than the drift since the anchor was last taken did (up to 0.7 deg more
/// at 0.03 deg/s^2, the bounds of five rows raised by half a degree to the
/// worst of the 24 draws): the price of following the slowest ramps
/// as the reference filter does. A start as fast as the drift is followed
/// as fast as the drift once three pairs show it, on every draw:
/// restarting the filters from the rest no longer starts the rest over,
/// which broke the pairs on some draws and let those keep the start a
/// turn. At 25 Hz the worst draw of every lead grew (a start 10 s after
/// the drift 7.2-7.6 deg before, 9.1-9.2 now; 20 s after 8.8-8.9, now
/// 12.4-12.5; 2.5 s after 3.2-7.3, now 10.0-10.9); at 125 Hz up to 14.0.
/// The reference filter's worst plus 2 deg for a start of 0.03 deg/s^2 is
/// 12.9 deg.
double allowedStartLossDeg(ScdKind kind, double rateHz, double a, double driftDegPerS2, Lead lead, double ruleDeg)
{
    struct Price
    {
        ScdKind kind;
        double rateHz;
        double a;
        double driftDegPerS2;
        Lead lead;
        double lostDeg;
    };
    static constexpr Price kOverRule[] = {
        {ScdKind::defaultTerms, 125.0, 0.03, 0.0075, Lead::samePair, 12.0},
        {ScdKind::defaultTerms, 125.0, 0.03, 0.0075, Lead::atNextPair, 8.0},
        {ScdKind::defaultTerms, 125.0, 0.03, 0.0075, Lead::later, 6.5},
        {ScdKind::defaultTerms, 25.0, 0.03, 0.0075, Lead::atNextPair, 6.5},
        {ScdKind::defaultTerms, 25.0, 0.03, 0.0075, Lead::later, 6.5},
        {ScdKind::defaultTerms, 125.0, 0.03, 0.03, Lead::atNextPair, 12.0},
        {ScdKind::defaultTerms, 125.0, 0.03, 0.03, Lead::later, 14.5},
        {ScdKind::defaultTerms, 25.0, 0.03, 0.03, Lead::later, 12.5},
        {ScdKind::undeclared, 125.0, 0.03, 0.0075, Lead::samePair, 12.0},
        {ScdKind::undeclared, 125.0, 0.03, 0.0075, Lead::atNextPair, 8.0},
        {ScdKind::undeclared, 25.0, 0.03, 0.0075, Lead::atNextPair, 5.5},
        {ScdKind::undeclared, 25.0, 0.03, 0.0075, Lead::later, 6.5},
        {ScdKind::undeclared, 125.0, 0.03, 0.0075, Lead::later, 3.5},
        {ScdKind::undeclared, 25.0, 0.03, 0.03, Lead::later, 12.5},
        {ScdKind::undeclared, 125.0, 0.03, 0.03, Lead::atNextPair, 12.0},
        {ScdKind::undeclared, 125.0, 0.03, 0.03, Lead::later, 14.5},
    };
    for (const Price& p : kOverRule)
        if (p.kind == kind && p.rateHz == rateHz && p.a == a && p.driftDegPerS2 == driftDegPerS2 && p.lead == lead)
            return p.lostDeg;
    return ruleDeg;
}

TEST_P(GentleStartOfEachScd, AStartThatBeginsWithADriftAcrossGravityCostsNoMoreThanItsStatedPrice)
{
    // Without a reading, the offset may drift along gravity as fast as the
    // pairs of halves show it where it moved along gravity from the pair the
    // drift across began in, in one ratio to it: a start about gravity that
    // begins with the drift is taken for it, up to kLargestAlongPerAcross times the drift
    // across (the price docs/engine-interface.md states). A start that
    // begins a pair of halves (5 s at 125 Hz) or more after the drift began
    // is kept a turn as before that rule, except the part the drift across
    // lets through (a start no faster than the drift). A start as fast as
    // the drift across that begins with it is a ramp lying flat to the rule,
    // which follows it once two pairs show it evenly. Those are the prices
    // the rule was written with; allowedStartLossDeg holds where some draw
    // pays more.
    struct Row
    {
        double a;             ///< deg/s^2, the start's
        double driftDegPerS2; ///< the offset's across gravity
        double samePairDeg;   ///< the largest error allowed where it begins within 5 s of the drift
        double laterDeg;      ///< and 5 s or more after it
    };
    const Row rows[] = {
        {0.03, 0.0075, 6.5, 3.0},
        {0.03, 0.03, 12.0, 9.5},
        {0.1, 0.0075, 3.0, 3.0},
        {0.1, 0.03, 31.5, 3.0},
    };
    CoreLibrary core;
    const ScdKind kind = GetParam();
    const Terms dev = device();
    for (const double rateHz : {125.0, 25.0}) {
        const scdGen4Float_s scd = ScdBuilder(dev.scd).period(1.0 / rateHz).build();
        for (const Row& row : rows)
            for (const double leadS : {0.0, 2.5, 5.0, 10.0, 20.0}) {
                const Lead lead = leadOf(leadS);
                const double allowed = allowedStartLossDeg(kind, rateHz, row.a, row.driftDegPerS2, lead,
                                                           lead == Lead::samePair ? row.samePairDeg : row.laterDeg);
                for (const unsigned seed : kStartSeeds) {
                    char what[200];
                    std::snprintf(what, sizeof what,
                                  "%s, %.0f Hz, a start of %.2f deg/s^2 %.1f s after the offset across "
                                  "gravity began to drift %.4f deg/s^2, noise seed %u",
                                  dev.name, rateHz, row.a, leadS, row.driftDegPerS2, seed);
                    SCOPED_TRACE(what);
                    ts::MotionTraceOptions noise = declaredNoise();
                    noise.seed = seed;
                    double largest[Roads::kCount]{};
                    startDuringDrift(scd, noise, row.a, row.driftDegPerS2, leadS, largest);
                    std::printf("[ %s ] largest heading error %.2f / %.2f deg (allowed %.1f)\n", what, largest[0],
                                largest[1], allowed);
                    for (int r = 0; r < Roads::kCount; ++r)
                        EXPECT_LE(largest[r], allowed) << Roads::kNames[r];
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(FastestAndSlowestDriftAllowance, GentleStartOfEachScd,
                         ::testing::Values(ScdKind::defaultTerms, ScdKind::undeclared), scdKindName);

} // namespace temperatureRampTimeline_test
} // namespace sensorFusionTest
