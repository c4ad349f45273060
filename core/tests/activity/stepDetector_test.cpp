// Phone and wrist step detectors on synthetic walks: period negotiation,
// counting accuracy, activity gating and the output record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "activity/StepDetector.h"
#include "activity/StepDetectorWatch.h"
#include "bodyMotion.h"
#include "common/statusCode.h"
#include "stepFixture.h"
#include "support/allocationCounter.h"

namespace stepDetector_test {

using vnx::activity::StepDetector;
using vnx::activity::StepDetectorInterface;
using vnx::activity::StepDetectorWatch;
using namespace vnx::activitytest;

constexpr std::uint8_t kStill = 4;
constexpr std::uint8_t kWalking = 6;
constexpr std::uint8_t kRunning = 7;
constexpr float kFlat[3] = {0.0f, 0.0f, 1.0f};
constexpr float kOnItsSide[3] = {1.0f, 0.0f, 0.0f};

enum class Kind
{
    Phone,
    Wrist
};

const char* name(Kind kind)
{
    return kind == Kind::Phone ? "phone" : "wrist";
}

std::unique_ptr<StepDetectorInterface> make(Kind kind)
{
    if (kind == Kind::Phone)
        return std::make_unique<StepDetector>();
    return std::make_unique<StepDetectorWatch>();
}

/// A detector initialised with the fixture, enabled and running at periodUs.
std::unique_ptr<StepDetectorInterface> running(Kind kind, std::int32_t periodUs)
{
    auto detector = make(kind);
    const vnx_StepDetectorConfig_s config = stepFixtureConfig();
    EXPECT_EQ(detector->init(&config), VNX_STATUS_SUCCESS);
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    EXPECT_EQ(detector->enableOutputPeriodsAndDeriveInputPeriods(1, &periods), VNX_STATUS_SUCCESS);
    periods.periodUs[0] = periodUs;
    EXPECT_EQ(detector->setInputPeriods(&periods), VNX_STATUS_SUCCESS);
    return detector;
}

/// Every output of the detector over the records.
std::vector<vnx_StepDetector_Output_s>
feed(StepDetectorInterface& detector, const std::vector<vnx_Mobile_Output_s>& records, std::uint8_t activity)
{
    std::vector<vnx_StepDetector_Output_s> outputs;
    outputs.reserve(records.size());
    for (const vnx_Mobile_Output_s& in : records) {
        vnx_StepDetector_Output_s out{};
        std::uint8_t flag = 9;
        EXPECT_EQ(detector.process(&in, activity, &out, &flag), VNX_STATUS_SUCCESS);
        EXPECT_EQ(flag, 0);
        outputs.push_back(out);
    }
    return outputs;
}

/// Expects a phone's detector fed 40 s of the motion, read running
/// throughout, to report at least nine tenths of the steps taken and none
/// beyond them.
void expectStepsReadRunning(const BodyMotion& motion, std::int32_t periodUs, std::uint64_t seed)
{
    std::size_t taken = 0;
    const auto records = bodyRecords(motion, periodUs, 40.0, seed, &taken);
    auto detector = running(Kind::Phone, periodUs);
    const auto outputs = feed(*detector, records, kRunning);
    EXPECT_LE(outputs.back().totalSteps, taken);
    EXPECT_GE(static_cast<double>(outputs.back().totalSteps), 0.9 * static_cast<double>(taken));
}

TEST(StepDetector, PeriodNegotiationFollowsEachDetectorsLimits)
{
    const struct
    {
        Kind kind;
        std::int32_t acceptedUs;
    } cases[] = {{Kind::Phone, 44444}, {Kind::Wrist, 42105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.kind));
        auto detector = make(c.kind);
        const vnx_StepDetectorConfig_s config = stepFixtureConfig();
        ASSERT_EQ(detector->init(&config), VNX_STATUS_SUCCESS);
        EXPECT_EQ(detector->getVersion(), 2);
        vnx_Mobile_VirtualSensorPeriods_s periods{};
        EXPECT_EQ(detector->enableOutputPeriodsAndDeriveInputPeriods(1, &periods), VNX_STATUS_SUCCESS);
        EXPECT_EQ(periods.periodUs[0], 40000);
        for (std::int32_t periodUs : {c.acceptedUs, c.acceptedUs + 1}) {
            detector->enableOutputPeriodsAndDeriveInputPeriods(1, &periods);
            periods.periodUs[0] = periodUs;
            const int expected =
                periodUs == c.acceptedUs ? VNX_STATUS_SUCCESS : VNX_STATUS_ARRAY_SIZE_MISMATCH;
            EXPECT_EQ(detector->setInputPeriods(&periods), expected) << periodUs;
            std::int32_t effective = -1;
            detector->getEffectiveOutputPeriods(&periods, &effective);
            EXPECT_EQ(effective, expected == VNX_STATUS_SUCCESS ? periodUs : 0);
        }
        EXPECT_EQ(detector->init(nullptr), VNX_STATUS_INVALID_CONFIG);
    }
}

TEST(StepDetector, WalksAndRunsAreCountedWithinFivePercent)
{
    const struct
    {
        double cadenceHz;
        std::uint8_t activity;
    } gaits[] = {{2.0, kWalking}, {2.8, kRunning}};
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        for (std::uint32_t periodUs : {20000u, 40000u}) {
            for (const auto& gait : gaits) {
                SCOPED_TRACE(testing::Message()
                             << name(kind) << ", " << periodUs << " us, " << gait.cadenceHz << " Hz");
                auto detector = running(kind, static_cast<std::int32_t>(periodUs));
                const auto outputs = feed(*detector, walk(60.0, gait.cadenceHz, periodUs), gait.activity);
                const double expected = 60.0 * gait.cadenceHz;
                EXPECT_NEAR(outputs.back().totalSteps, expected, 0.05 * expected);
                EXPECT_EQ(detector->getProcessedStepCount(gait.activity), outputs.back().totalSteps);
            }
        }
    }
}

TEST(StepDetector, AWalkTakenForARunCountsNoStepTwice)
{
    // While the phone reads running, a channel in a rhythm slower than any
    // run's steps, beside one that finds steps quicker, counts strides, and
    // each of its steps is reported as two. A walk whose steps last longer
    // than a run's (0.45-0.7 s here) that the classifier takes for a run has
    // such a slow rhythm on every channel, and the norm's rate at a run's
    // spacing takes bumps within its steps: none of that may count a step
    // twice (without the quicker channel the rule doubled these walks).
    // Walks on the trunk, in the hand and in a trouser pocket, read running
    // throughout.
    const struct
    {
        const char* name;
        Carriage carriage;
    } places[] = {{"trunk", Carriage::Trunk}, {"hand", Carriage::Hand}, {"pocket", Carriage::Pocket}};
    for (const auto& place : places) {
        for (double cadenceHz : {1.4, 1.8, 2.2}) {
            for (std::int32_t periodUs : {40000, 20000, 10000}) {
                for (std::uint64_t seed : {118920u, 118921u}) {
                    SCOPED_TRACE(testing::Message() << place.name << ", " << cadenceHz << " Hz, " << periodUs
                                                    << " us, seed " << seed);
                    expectStepsReadRunning({Movement::Walk, place.carriage, cadenceHz, 2.0, 2.0}, periodUs,
                                           seed);
                }
            }
        }
    }
}

TEST(StepDetector, ARunsStrideIsNotReportedAsTwoStepsAfterAnotherChannelReportedItsFirst)
{
    // While the phone reads running, a channel that counts a pocket run's
    // strides reports each of its steps as two. Where the channels take
    // turns, another channel may already have reported the stride's first
    // step, and only its second is left: reported as two, such a run of
    // 3.2 steps a second counted 130 of 129. Pocket runs read running
    // throughout, at every rate: none over the truth, none far under it.
    for (double cadenceHz : {3.2, 3.6, 4.0}) {
        for (std::int32_t periodUs : {40000, 20000, 10000, 2500, 1000}) {
            for (std::uint64_t seed : {118926u, 118900u}) {
                SCOPED_TRACE(testing::Message() << cadenceHz << " Hz, " << periodUs << " us, seed " << seed);
                expectStepsReadRunning({Movement::Run, Carriage::Pocket, cadenceHz, 10.0, 3.0}, periodUs,
                                       seed);
            }
        }
    }
}

TEST(StepDetector, AConstantNormGivesNoPeakAndNoStep)
{
    // A device at rest: flat, then turned on its side while the detector
    // was disabled (enabling restarts the filters, so the turn is no jump).
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        auto detector = running(kind, 20000);
        auto outputs = feed(*detector, still(20.0, 20000, kFlat), kWalking);
        vnx_Mobile_VirtualSensorPeriods_s periods{};
        detector->enableOutputPeriodsAndDeriveInputPeriods(0, &periods);
        detector->enableOutputPeriodsAndDeriveInputPeriods(1, &periods);
        periods.periodUs[0] = 20000;
        detector->setInputPeriods(&periods);
        const auto turned = feed(*detector, still(20.0, 20000, kOnItsSide, 12, 30000000u), kWalking);
        outputs.insert(outputs.end(), turned.begin(), turned.end());
        int rawPeaks = 0;
        for (const auto& out : outputs)
            rawPeaks += out.rawStepFlags != 0;
        EXPECT_EQ(rawPeaks, 0);
        EXPECT_EQ(detector->channel(StepDetectorInterface::kRawChannel).total, 0u);
        // Both wrist channels follow the norm; the phone's position channel
        // follows each axis and may take a stray peak on sensor noise.
        if (kind == Kind::Wrist) {
            EXPECT_EQ(outputs.back().totalSteps, 0u);
        }
        EXPECT_LE(outputs.back().totalSteps, 1u);
    }
}

TEST(StepDetector, OnlyStepsOnFootAreReported)
{
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        const auto records = walk(30.0, 2.0, 20000);
        auto still = running(kind, 20000);
        const auto stillOutputs = feed(*still, records, kStill);
        EXPECT_EQ(stillOutputs.back().totalSteps, 0u);
        EXPECT_GT(still->channel(StepDetectorInterface::kRawChannel).total, 40u)
            << "the channels go on counting";

        auto walking = running(kind, 20000);
        EXPECT_GT(feed(*walking, records, kWalking).back().totalSteps, 50u);
    }
}

TEST(StepDetector, FirstReportTakesOverTheStepsTakenBeforeTheUserWasKnownOnFoot)
{
    // The activity is known only 6 s into a 30-s walk, while the channel that
    // counted those steps is kept (its period within the keep ratio of the
    // best): the first report still carries the steps confirmed so far.
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        const auto records = walk(30.0, 2.0, 40000);
        auto detector = running(kind, 40000);
        const std::size_t known = 6 * 25;
        const std::vector<vnx_Mobile_Output_s> before(records.begin(), records.begin() + known);
        const std::vector<vnx_Mobile_Output_s> after(records.begin() + known, records.end());
        EXPECT_EQ(feed(*detector, before, kStill).back().totalSteps, 0u);
        const std::uint32_t confirmed = detector->channel(StepDetectorInterface::kRawChannel).total;
        EXPECT_GE(confirmed, 9u);
        const auto outputs = feed(*detector, after, kWalking);
        const auto first = std::find_if(outputs.begin(), outputs.end(),
                                        [](const vnx_StepDetector_Output_s& o) { return o.totalSteps > 0; });
        ASSERT_NE(first, outputs.end());
        EXPECT_GE(first->totalSteps, confirmed);
        EXPECT_NEAR(outputs.back().totalSteps, 60.0, 3.0);
    }
}

TEST(StepDetector, FirstReportTakesOverOnlyTheCurrentRunOfSteps)
{
    // Ten minutes of a ride (engine and road shaking, speed changes) while
    // the user is known not to be on foot, then a 30-s walk: the channels
    // confirm a few chance rhythms of the ride, and those are no steps of
    // the walk. The first report takes over only what the channels counted
    // since their last silence of more than 2 s (the raw-silence limit).
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        vnx::testsupport::GaussianNoise noise(78);
        double shaking[3] = {0, 0, 0};
        const auto ride = vnx::testsupport::accelerometerRecords(30000, 20000, [&](std::size_t, double t) {
            vnx::testsupport::Acc a{0.0f, 0.0f, kGravityMs2};
            for (int k = 0; k < 3; ++k) {
                shaking[k] = 0.8 * shaking[k] + 0.35 * noise.next();
                a[k] += static_cast<float>(shaking[k] + kSensorNoiseMs2 * noise.next());
            }
            a[1] += static_cast<float>(1.2 * std::sin(2.0 * std::numbers::pi * t / 20.0));
            return a;
        });
        auto detector = running(kind, 20000);
        EXPECT_EQ(feed(*detector, ride, kStill).back().totalSteps, 0u);
        ASSERT_GE(detector->channel(StepDetectorInterface::kRawChannel).total, 10u)
            << "the ride's chance rhythms are confirmed by the raw channel";
        const auto outputs = feed(*detector, walk(30.0, 2.0, 20000, 79), kWalking);
        // The walk's first few steps sit next to the ride's intervals in the
        // rhythm check and may go unconfirmed; none of the ride's count.
        EXPECT_LE(outputs.back().totalSteps, 61u);
        EXPECT_GE(outputs.back().totalSteps, 54u);
    }
}

TEST(StepDetector, StepsMadeOffFootAreReportedOnceUpToTheirAge)
{
    // A 60-s walk at 2 steps a second, known on foot only part of the time:
    // a first verdict that comes late, a stop the classifier still holds as
    // the walk goes on, six short lapses. The steps the channels confirmed
    // meanwhile are reported once the user is on foot, those at most 10 s
    // old and no older, each once: just inside, at and beyond the age, at
    // every rate. A first verdict after 10 s dropped the whole warm-up (its
    // run had begun too long ago), a lapse over 10 s dropped the restart's
    // steps, and a return reported a footfall again when the second
    // channel's peak of it came a few samples after the catch-up.
    struct Lapse
    {
        double fromS, toS; ///< the user is not known on foot in [from, to)
    };
    const struct
    {
        const char* name;
        std::vector<Lapse> lapses;
        double lostS; ///< walking time older than 10 s when the lapse ends
    } cases[] = {
        {"first verdict at 4 s", {{0.0, 4.0}}, 0.0},
        {"first verdict at 9.5 s", {{0.0, 9.5}}, 0.0},
        {"first verdict at 12 s", {{0.0, 12.0}}, 2.0},
        {"first verdict at 20 s", {{0.0, 20.0}}, 10.0},
        {"lapse of 4 s", {{0.0, 5.0}, {20.0, 24.0}}, 0.0},
        {"lapse of 9.5 s", {{0.0, 5.0}, {20.0, 29.5}}, 0.0},
        {"lapse of 12 s", {{0.0, 5.0}, {20.0, 32.0}}, 2.0},
        {"lapse of 16 s", {{0.0, 5.0}, {20.0, 36.0}}, 6.0},
        {"six lapses",
         {{0.0, 5.0}, {8.0, 9.0}, {14.0, 16.5}, {22.0, 22.5}, {30.0, 33.0}, {40.0, 41.5}, {50.0, 52.0}},
         0.0},
    };
    constexpr double kCadenceHz = 2.0;
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        for (std::int32_t periodUs : {40000, 20000, 5000, 1000}) {
            const auto records = walk(60.0, kCadenceHz, static_cast<std::uint32_t>(periodUs));
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << name(kind) << ", " << periodUs << " us, " << c.name);
                auto detector = running(kind, periodUs);
                std::uint32_t reported = 0;
                std::uint32_t firstReport = 0;
                double firstReportS = 0;
                for (const vnx_Mobile_Output_s& in : records) {
                    const double t = in.timeUs * 1e-6;
                    const bool off = std::any_of(c.lapses.begin(), c.lapses.end(),
                                                 [&](const Lapse& l) { return t >= l.fromS && t < l.toS; });
                    vnx_StepDetector_Output_s out{};
                    std::uint8_t flag = 0;
                    ASSERT_EQ(detector->process(&in, off ? kStill : kWalking, &out, &flag),
                              VNX_STATUS_SUCCESS);
                    if (out.totalSteps == reported)
                        continue;
                    if (reported == 0) {
                        firstReport = out.totalSteps;
                        firstReportS = t;
                    }
                    reported = out.totalSteps;
                }
                // The first report carries the steps of the last 10 s (but the
                // last one or two the rhythm check has not confirmed yet).
                const double due = kCadenceHz * std::min(firstReportS, 10.0);
                EXPECT_GE(firstReport, due - 3.0) << "first report at " << firstReportS << " s";
                EXPECT_LE(firstReport, due + 1.0) << "first report at " << firstReportS << " s";
                const double expected = kCadenceHz * (60.0 - c.lostS);
                EXPECT_NEAR(reported, expected, 2.0);
            }
        }
    }
}

TEST(StepDetector, RecordsWithoutAnAccelerometerSampleLeaveTheCountAlone)
{
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        auto detector = running(kind, 20000);
        const auto outputs = feed(*detector, walk(10.0, 2.0, 20000), kWalking);
        const std::uint32_t total = outputs.back().totalSteps;
        ASSERT_GT(total, 0u);
        for (std::uint32_t bits : {0u, static_cast<std::uint32_t>(VNX_MOBILE_BIT_GRAVITY)}) {
            vnx_Mobile_Output_s in = walk(1.0, 2.0, 20000)[10];
            in.validBits = bits;
            in.timeUs = 0xABCDEF01u;
            vnx_StepDetector_Output_s out{};
            out.changed = 1;
            out.totalSteps = 12345;
            std::uint8_t flag = 4;
            EXPECT_EQ(detector->process(&in, kWalking, &out, &flag), VNX_STATUS_ASYNC_PENDING);
            EXPECT_EQ(out.changed, 0);
            EXPECT_EQ(out.totalSteps, total);
            EXPECT_EQ(out.timeUs, 0xABCDEF01u);
            EXPECT_EQ(flag, 0);
        }
        // Disabled: the same answer.
        vnx_Mobile_VirtualSensorPeriods_s periods{};
        detector->enableOutputPeriodsAndDeriveInputPeriods(0, &periods);
        vnx_StepDetector_Output_s out{};
        std::uint8_t flag = 0;
        const vnx_Mobile_Output_s in = walk(1.0, 2.0, 20000)[3];
        EXPECT_EQ(detector->process(&in, kWalking, &out, &flag), VNX_STATUS_ASYNC_PENDING);
        EXPECT_EQ(out.totalSteps, total);
    }
}

TEST(StepDetector, OutputRecordCarriesTheRawChannelAndTheFusionTime)
{
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        auto detector = running(kind, 20000);
        const auto records = walk(30.0, 2.0, 20000);
        std::uint32_t previousTotal = 0;
        int rawPeaks = 0;
        std::size_t lastPeak = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            vnx_StepDetector_Output_s out{};
            std::uint8_t flag = 0;
            ASSERT_EQ(detector->process(&records[i], kWalking, &out, &flag), VNX_STATUS_SUCCESS);
            unsigned char bytes[sizeof out];
            std::memcpy(bytes, &out, sizeof out);
            std::uint32_t timeUs = 0;
            std::memcpy(&timeUs, bytes + 20, 4);
            EXPECT_EQ(timeUs, records[i].timeUs);
            const bool peak = detector->channel(StepDetectorInterface::kRawChannel).stepFlag != 0;
            EXPECT_EQ(bytes[12], peak ? 1 : 0) << "sample " << i;
            EXPECT_EQ(bytes[13] | bytes[14] | bytes[15], 0);
            EXPECT_EQ(bytes[0], out.totalSteps != previousTotal ? 1 : 0) << "sample " << i;
            EXPECT_EQ(out.rawPosition, detector->channel(StepDetectorInterface::kRawChannel).position);
            if (peak) {
                // One peak per step of the 2 Hz walk: 25 samples apart, never
                // closer than the 0.3 s minimum spacing.
                if (rawPeaks > 0) {
                    EXPECT_GT(i - lastPeak, 15u);
                }
                ++rawPeaks;
                lastPeak = i;
            }
            previousTotal = out.totalSteps;
        }
        EXPECT_NEAR(rawPeaks, 60, 3);
    }
}

TEST(StepDetector, PhonePositionChannelCountsSoonAfterEnabling)
{
    // The position channel high-passes the acceleration of each axis; on
    // enabling it must start from the device's gravity without taking it
    // for motion, so it follows the walk within a few seconds. The phone
    // swings with the leg, 4 m/s^2 along x once per stride, as in a trouser
    // pocket: the motion of the device itself that this channel follows.
    auto detector = running(Kind::Phone, 20000);
    vnx::testsupport::GaussianNoise noise(9);
    const auto records = vnx::testsupport::accelerometerRecords(300, 20000, [&](std::size_t, double t) {
        const double step = 2.0 * std::numbers::pi * 2.0 * t;
        return vnx::testsupport::Acc{
            static_cast<float>(4.0 * std::sin(0.5 * step) + kSensorNoiseMs2 * noise.next()),
            static_cast<float>(kSensorNoiseMs2 * noise.next()),
            static_cast<float>(kGravityMs2 + kGaitAmplitudeMs2 * std::sin(step) +
                               kSensorNoiseMs2 * noise.next())};
    });
    feed(*detector, records, kWalking);
    EXPECT_GE(detector->channel(StepDetector::kPositionChannel).total, 5u);
}

TEST(StepDetector, PhonePositionChannelTakesNoStepFromTheBounceOfTheGait)
{
    // A phone that only bounces with the gait (no swing of its own) moves up
    // and down once per step: its speed peaks twice per step. At 1.4 Hz
    // those peaks are farther apart than the minimum spacing; the position
    // channel must not take them, or a slow walk counts twice.
    for (double amplitude : {2.0, 4.0}) {
        SCOPED_TRACE(amplitude);
        auto detector = running(Kind::Phone, 20000);
        const JitteredWalk slow = jitteredWalk(50, 2.0, 40.0, 1.4, amplitude, 0.0, 17);
        const auto outputs = feed(*detector, slow.records, kWalking);
        // At most the stray first peak of the start.
        EXPECT_LE(detector->channel(StepDetector::kPositionChannel).total, 1u);
        EXPECT_NEAR(outputs.back().totalSteps, slow.steps, 0.05 * slow.steps);
    }
}

TEST(StepDetector, IrregularPeaksConfirmFarFewerSteps)
{
    // Bumps of the norm whose spacing is drawn between 0.2 s and 1.2 s.
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        SCOPED_TRACE(name(kind));
        std::mt19937 random(3);
        std::uniform_real_distribution<double> spacing(0.2, 1.2);
        vnx::testsupport::GaussianNoise noise(4);
        std::vector<vnx::testsupport::Acc> samples;
        int bumps = 0;
        while (samples.size() < 3000) {
            const auto length = static_cast<std::size_t>(spacing(random) / 0.02);
            for (std::size_t i = 0; i < length; ++i) {
                const double bump = kGaitAmplitudeMs2 * std::sin(std::numbers::pi * (i + 0.5) / length);
                samples.push_back({static_cast<float>(kSensorNoiseMs2 * noise.next()),
                                   static_cast<float>(kSensorNoiseMs2 * noise.next()),
                                   static_cast<float>(kGravityMs2 - kGaitAmplitudeMs2 / 2 + bump)});
            }
            ++bumps;
        }
        auto detector = running(kind, 20000);
        const auto outputs =
            feed(*detector, vnx::testsupport::accelerometerRecords(samples, 20000), kWalking);
        int rawPeaks = 0;
        for (const auto& out : outputs)
            rawPeaks += out.rawStepFlags != 0;
        EXPECT_GT(rawPeaks, bumps / 2) << "the peaks are found";
        EXPECT_LT(outputs.back().totalSteps, static_cast<std::uint32_t>(rawPeaks / 3));
    }
}

TEST(StepDetector, ProcessAllocatesNothing)
{
    for (Kind kind : {Kind::Phone, Kind::Wrist}) {
        auto detector = running(kind, 20000);
        const auto records = walk(20.0, 2.0, 20000);
        std::vector<vnx_StepDetector_Output_s> outputs(records.size());
        const long allocations = vnx::test::allocationsDuring([&] {
            for (std::size_t i = 0; i < records.size(); ++i) {
                std::uint8_t flag = 0;
                detector->process(&records[i], kWalking, &outputs[i], &flag);
            }
        });
        EXPECT_EQ(allocations, 0) << name(kind);
        EXPECT_GT(outputs.back().totalSteps, 30u);
    }
}

} // namespace stepDetector_test
