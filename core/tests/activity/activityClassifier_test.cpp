// The activity classifier: components and produced classes by requested
// class, period negotiation, frames, the LDA slot, and the fused decision on
// walks, stillness and tilts fed through the tracker's step channels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "activity/ActivityClassifier.h"
#include "activity/StepDetectorInterface.h"
#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "ldaScenarios.h"
#include "numerics/fixedPoint.h"
#include "stepFixture.h"
#include "support/allocationCounter.h"
#include "trackerFixture.h"

namespace {

using vnx::activity::ActivityClassifier;
using vnx::activity::StepDetectorInterface;
using namespace vnx::activitytest;
namespace training = vnx::ldatraining;

// Stands in for the maximum accelerometer or pressure period when no enabled component bounds it,
// as the "unknown only" case and every case without stairs expect from
// maximumAccelerometerPeriod() and maximumPressurePeriod().
constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
// Passed to still() as the resting reading of a device lying flat; the tilt tests switch to {1, 0,
// 0} for a device on its side.
constexpr float kFlat[3] = {0.0f, 0.0f, 1.0f};

/// One process call: its answer and the output record it left.
struct Frame
{
    // VNX_STATUS_SUCCESS when this call completed a frame, VNX_STATUS_ASYNC_PENDING while the
    // frame is still filling, as FrameLengthInSamples checks sample by sample.
    int status;
    // Filled with 0xA5 before the call, so any byte the classifier leaves unwritten still reads
    // 0xA5; the reserved-byte checks depend on this.
    vnx_ActivityClassifier_Output_s out;
};

/// A classifier behind the activity tracker's two step channels, set up as
/// the LDA tables were trained (25 Hz, 1-s frames).
class ClassifierRig
{
  public:
    // Defaults give one-second frames at the training period with LDA kind 0, which
    // TheLdaSlotHoldsTheConfiguredKind shows is the phone LDA; adjust may change the config before
    // init, as the embedded tilt test does with the tilt window.
    explicit ClassifierRig(std::uint32_t classes, std::uint32_t framePeriodUs = 1000000,
                           std::int32_t periodUs = training::kPeriodUs, std::uint32_t ldaKind = 0,
                           const std::function<void(vnx_ActivityClassifierConfig_s&)>& adjust = {})
    {
        auto config = classifierFixtureConfig(framePeriodUs, ldaKind);
        if (adjust)
            adjust(config);
        // The order matters: init first, then the period negotiation, then setInputPeriods with
        // the period actually used; the negotiation is offered period 0 and pressure 0 so the
        // classifier picks both.
        EXPECT_EQ(classifier.init(&config, kSensorNoiseMs2), VNX_STATUS_SUCCESS);
        std::uint32_t requested = classes;
        auto periods = accelerometerPeriod(0);
        std::int32_t pressure = 0;
        EXPECT_EQ(classifier.enableOutputPeriodsAndDeriveInputPeriods(&requested, &periods, &pressure),
                  VNX_STATUS_SUCCESS);
        // A pressure period of 100000 us lies under the 111111 us limit that stairs needs, so a
        // request with bit 8 stays enabled.
        EXPECT_EQ(classifier.setInputPeriods(accelerometerPeriod(periodUs), 100000), VNX_STATUS_SUCCESS);
        // Both step channels take the training parameters of their own channel and the same sample
        // period as the classifier, so their flags line up with the classifier's samples.
        for (auto* c : {&steps_, &vibration_}) {
            const auto& s = c == &steps_ ? training::kStepChannel : training::kVibrationChannel;
            c->init(s.toleranceS, s.timeConstantS, s.minSpacingS, s.threshold);
            c->setInputPeriod(periodUs);
        }
    }

    Frame process(const vnx_Mobile_Output_s& in)
    {
        const float* a = in.accelerometer;
        // The channels see only the magnitude of the acceleration, so the device's orientation
        // does not change their step flags.
        const float norm = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        StepDetectorInterface::ChannelRecord r1{}, r2{};
        steps_.process(norm, r1);
        vibration_.process(norm, r2);
        vnx_StepDetector_Output_s step{};
        // The step channel's record supplies the whole step output, byte for byte; only the second
        // byte of rawStepFlags is overwritten below.
        std::memcpy(&step, &r1, sizeof step);
        // Bits 8 to 15 carry the vibration channel's flag while the low byte keeps the step
        // channel's; a vibration flag of 1 with step flags 0x01 gives 0x0101.
        step.rawStepFlags = (step.rawStepFlags & ~0xFF00u) | (static_cast<std::uint32_t>(r2.stepFlag) << 8);
        Frame f{};
        std::memset(&f.out, 0xA5, sizeof f.out);
        // A nonzero sentinel: a completed frame must clear it to 0, while a pending call leaves it
        // unchecked here.
        std::uint8_t flag = 7;
        f.status = classifier.process(in, &step, &f.out, &flag);
        if (f.status == VNX_STATUS_SUCCESS) {
            EXPECT_EQ(flag, 0);
        }
        return f;
    }

    /// The frames the records completed.
    std::vector<vnx_ActivityClassifier_Output_s> frames(const std::vector<vnx_Mobile_Output_s>& records)
    {
        // Only completed frames are kept, so 60 s of records at 25 samples per one-second frame
        // yield 60 entries.
        std::vector<vnx_ActivityClassifier_Output_s> done;
        for (const auto& in : records) {
            const Frame f = process(in);
            if (f.status == VNX_STATUS_SUCCESS)
                done.push_back(f.out);
        }
        return done;
    }

    ActivityClassifier classifier;

  private:
    StepDetectorInterface::StepDetectorInstance steps_, vibration_;
};

TEST(ActivityClassifier, ExportedFlagsAndVersion)
{
    std::uint32_t flags = 0;
    EXPECT_EQ(vnx_ActivityClassifier_getSupportedClassificationFlags(&flags), VNX_STATUS_SUCCESS);
    // 511 sets bits 0 to 8, the nine class codes; the "everything" case below produces the same
    // mask.
    EXPECT_EQ(flags, 511u);
    EXPECT_EQ(vnx_ActivityClassifier_getSupportedClassificationFlags(nullptr), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(vnx_ActivityClassifier_getActivityVersion(), 1);
}

// periodIn and pressureIn are what the caller offers; periodOut and pressureOut are what the
// negotiation writes back; maxPeriod and maxPressure are the limits the classifier then reports.
struct EnableCase
{
    const char* name;
    std::uint32_t requested;
    std::uint32_t ldaKind;
    std::int32_t periodIn, pressureIn;
    std::uint8_t components;
    std::uint32_t produced;
    std::int32_t periodOut, maxPeriod, pressureOut, maxPressure;
};

TEST(ActivityClassifier, ClassesChooseComponentsAndPeriods)
{
    using C = ActivityClassifier;
    const std::uint8_t lda = C::kLda, vehicle = C::kVehicleClassification, tilt = C::kTilt,
                       vibration = C::kVibration, stairs = C::kStairs;
    // Bit 0 is produced along with any other class, and 0 alone enables nothing. For stairs, 477 =
    // 256 + 128 + 64 + 16 + 8 + 4 + 1, bits 0, 2, 3, 4, 6, 7 and 8. An offer of 0 returns a period
    // under the limit, 40000 against 44444; a shorter offer such as 20000 is kept; a slow pressure
    // offer of 500000 comes back as 100000.
    const EnableCase cases[] = {
        {"stairs", 1u << 8, 0, 0, 0, lda | vibration | stairs, 477, 40000, 44444, 100000, 111111},
        {"stairs, wrist", 1u << 8, 1, 0, 0, lda | vibration | stairs, 477, 40000, 42105, 100000, 111111},
        {"stairs, slow pressure asked", 1u << 8, 0, 0, 500000, lda | vibration | stairs, 477, 40000, 44444,
         100000, 111111},
        {"tilting", 1u << 5, 0, 0, 0, tilt, 33, 100000, 111111, 0, kNoLimit},
        {"in vehicle", 1u << 1, 0, 0, 0, vehicle, 19, 10000, 11111, 0, kNoLimit},
        {"still", 1u << 4, 0, 0, 0, vibration, 17, 40000, 44444, 0, kNoLimit},
        {"walking, wrist", 1u << 6, 1, 0, 0, lda | vibration, 221, 40000, 42105, 0, kNoLimit},
        {"walking, faster input asked", 1u << 6, 0, 20000, 0, lda | vibration, 221, 20000, 44444, 0,
         kNoLimit},
        {"walking and in vehicle", (1u << 6) | (1u << 1), 0, 0, 0, lda | vehicle | vibration, 223, 10000,
         11111, 0, kNoLimit},
        {"everything", 511, 0, 0, 0, lda | vehicle | tilt | vibration | stairs, 511, 10000, 11111, 100000,
         111111},
        {"bits above code 8 ignored", 0xFFFFFE00u | (1u << 6), 0, 0, 0, lda | vibration, 221, 40000, 44444, 0,
         kNoLimit},
        {"unknown only: nothing", 1u, 0, 0, 0, 0, 0, kNoLimit, kNoLimit, 0, kNoLimit},
    };
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityClassifier classifier;
        const auto config = classifierFixtureConfig(1000000, c.ldaKind);
        ASSERT_EQ(classifier.init(&config, 0.05f), VNX_STATUS_SUCCESS);
        std::uint32_t classes = c.requested;
        auto periods = accelerometerPeriod(c.periodIn);
        std::int32_t pressure = c.pressureIn;
        EXPECT_EQ(classifier.enableOutputPeriodsAndDeriveInputPeriods(&classes, &periods, &pressure),
                  VNX_STATUS_SUCCESS);
        EXPECT_EQ(classifier.components(), c.components);
        EXPECT_EQ(classes, c.produced);
        EXPECT_EQ(classifier.isEnabled(), c.components != 0);
        EXPECT_EQ(periods.periodUs[VNX_MOBILE_ACCELEROMETER], c.periodOut);
        EXPECT_EQ(classifier.maximumAccelerometerPeriod(), c.maxPeriod);
        EXPECT_EQ(pressure, c.pressureOut);
        EXPECT_EQ(classifier.maximumPressurePeriod(), c.maxPressure);

        std::int32_t frame = 0;
        std::uint32_t produced = 0;
        // The effective output is one frame of the configured length, 1000000 us, with the same
        // class mask the negotiation produced.
        EXPECT_EQ(classifier.getEffectiveOutputPeriods(periods, 0, &frame, &produced), VNX_STATUS_SUCCESS);
        EXPECT_EQ(frame, 1000000);
        EXPECT_EQ(produced, c.produced);
    }
}

TEST(ActivityClassifier, FrameLengthInSamples)
{
    struct Case
    {
        std::uint32_t frameUs;
        std::int32_t periodUs, samples;
    };
    // Frame length in samples is rounded up: 1000000 / 30000 = 33.3 gives 34, 1500000 / 40000 =
    // 37.5 gives 38, and 2000000 / 44444 = 45.0004 gives 46.
    const Case cases[] = {{2000000, 40000, 50},  {1000000, 40000, 25}, {1000000, 30000, 34},
                          {1000000, 10000, 100}, {1500000, 40000, 38}, {2000000, 44444, 46}};
    for (const Case& c : cases) {
        ClassifierRig rig(1u << 6, c.frameUs, c.periodUs);
        EXPECT_EQ(rig.classifier.samplesPerFrame(), c.samples) << c.frameUs << " at " << c.periodUs;
        const auto records = still(5.0, static_cast<std::uint32_t>(c.periodUs), kFlat);
        std::size_t done = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Frame f = rig.process(records[i]);
            // The first frame counts from the first record, so a frame ends on each record whose
            // one-based index is a multiple of the frame length.
            const bool ends = (i + 1) % static_cast<std::size_t>(c.samples) == 0;
            ASSERT_EQ(f.status, ends ? VNX_STATUS_SUCCESS : VNX_STATUS_ASYNC_PENDING) << i;
            done += ends;
        }
        EXPECT_EQ(done, records.size() / c.samples);
    }
}

TEST(ActivityClassifier, FrameLengthsTheGaitTablesAreNotFittedForAreRefused)
{
    // The gait classifier's features hold for frames of 1 s to 2 s; any
    // other frame (none at all, one shorter than a sample, a minute) would
    // be classified against tables made for other frames.
    const struct
    {
        std::uint32_t frameUs;
        int status;
    } cases[] = {{0, VNX_STATUS_INVALID_CONFIG},          {20000, VNX_STATUS_INVALID_CONFIG},
                 {999999, VNX_STATUS_INVALID_CONFIG},     {1000000, VNX_STATUS_SUCCESS},
                 {1500000, VNX_STATUS_SUCCESS},           {2000000, VNX_STATUS_SUCCESS},
                 {2000001, VNX_STATUS_INVALID_CONFIG},    {60000000, VNX_STATUS_INVALID_CONFIG},
                 {0xFFFFFFFFu, VNX_STATUS_INVALID_CONFIG}};
    for (const auto& c : cases) {
        // Both LDA kinds must accept and refuse exactly the same frame lengths.
        for (std::uint32_t ldaKind : {0u, 1u}) {
            ActivityClassifier classifier;
            const auto config = classifierFixtureConfig(c.frameUs, ldaKind);
            EXPECT_EQ(classifier.init(&config, 0.05f), c.status) << c.frameUs << " us, LDA kind " << ldaKind;
        }
    }
}

TEST(ActivityClassifier, RecordsWithoutAnAccelerometerSampleDoNotCount)
{
    ClassifierRig rig(1u << 6); // 25 samples per frame
    auto records = still(5.0, training::kPeriodUs, kFlat);
    int frames = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        vnx_Mobile_Output_s gyroOnly = records[i];
        // Keeps only bit 1 of validBits; interleaved with the full records, these add no sample,
        // so 5 s still gives exactly 5 frames of 25.
        gyroOnly.validBits = 0x2;
        EXPECT_EQ(rig.process(gyroOnly).status, VNX_STATUS_ASYNC_PENDING);
        frames += rig.process(records[i]).status == VNX_STATUS_SUCCESS;
    }
    EXPECT_EQ(frames, 5);
}

TEST(ActivityClassifier, PeriodsOutsideTheLimitsDisable)
{
    struct Case
    {
        const char* name;
        std::uint32_t classes;
        std::int32_t period, pressure;
        int status;
    };
    // Each limit is inclusive, and one past it is refused: 44444 against 44445, 11111 against
    // 11112 for vehicle, 111111 against 111112 for stairs pressure; a missing or negative pressure
    // period is refused only when stairs is enabled.
    const Case cases[] = {
        {"longest phone period", 1u << 6, 44444, 0, VNX_STATUS_SUCCESS},
        {"one above", 1u << 6, 44445, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"no period", 1u << 6, 0, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"negative period", 1u << 6, -40000, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"vehicle needs 90 Hz", 1u << 1, 11112, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"tilt takes 9 Hz", 1u << 5, 111111, 0, VNX_STATUS_SUCCESS},
        {"stairs without pressure", 1u << 8, 40000, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"stairs, pressure too slow", 1u << 8, 40000, 111112, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"stairs, negative pressure period", 1u << 8, 40000, -1, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"stairs at 9 Hz pressure", 1u << 8, 40000, 111111, VNX_STATUS_SUCCESS},
        {"pressure ignored without stairs", 1u << 6, 40000, 0, VNX_STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityClassifier classifier;
        const auto config = classifierFixtureConfig();
        ASSERT_EQ(classifier.init(&config, 0.05f), VNX_STATUS_SUCCESS);
        std::uint32_t classes = c.classes;
        auto periods = accelerometerPeriod(0);
        std::int32_t pressure = 0;
        // The negotiation's result is not checked; only setInputPeriods decides here whether the
        // classifier stays enabled.
        classifier.enableOutputPeriodsAndDeriveInputPeriods(&classes, &periods, &pressure);
        EXPECT_EQ(classifier.setInputPeriods(accelerometerPeriod(c.period), c.pressure), c.status);
        EXPECT_EQ(classifier.isEnabled(), c.status == VNX_STATUS_SUCCESS);
        if (c.status != VNX_STATUS_SUCCESS) {
            vnx_ActivityClassifier_Output_s out;
            std::memset(&out, 0xA5, sizeof out);
            vnx_ActivityClassifier_Output_s untouched = out;
            std::uint8_t flag = 9;
            const auto records = still(2.0, 40000, kFlat);
            for (const auto& in : records)
                EXPECT_EQ(classifier.process(in, nullptr, &out, &flag), VNX_STATUS_ASYNC_PENDING);
            EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
            EXPECT_EQ(flag, 9);
        }
    }
}

TEST(ActivityClassifier, DisabledClassifierAcceptsAnyPeriodWithoutChange)
{
    ActivityClassifier classifier;
    const auto config = classifierFixtureConfig();
    ASSERT_EQ(classifier.init(&config, 0.05f), VNX_STATUS_SUCCESS);
    // With no class requested, a zero accelerometer and pressure period is accepted and nothing
    // becomes enabled.
    EXPECT_EQ(classifier.setInputPeriods(accelerometerPeriod(0), 0), VNX_STATUS_SUCCESS);
    EXPECT_FALSE(classifier.isEnabled());
    EXPECT_EQ(classifier.init(nullptr, 0.05f), VNX_STATUS_INVALID_CONFIG);
}

TEST(ActivityClassifier, InitRefusesWhatAComponentRefuses)
{
    ActivityClassifier classifier;
    auto config = classifierFixtureConfig();
    config.lda.windowLength = 0;
    EXPECT_EQ(classifier.init(&config, 0.05f), VNX_STATUS_INVALID_CONFIG);
    config = classifierFixtureConfig(1000000, 1);
    config.lda.windowLength = 5; // the wrist keeps four frames
    EXPECT_EQ(classifier.init(&config, 0.05f), VNX_STATUS_INVALID_CONFIG);
}

TEST(ActivityClassifier, StartsUnknownAndTheFirstFrameTakesItsTimeFromTheFirstSample)
{
    ClassifierRig rig(1u << 6);
    const auto& f = rig.classifier.filter();
    // Before any frame the filter reports 5 as most likely and the LDA reports 0.
    EXPECT_EQ(f.mostLikely, 5);
    EXPECT_EQ(rig.classifier.ldaActivity(), 0);
    // Every record carries the same time: no frame takes time, nothing moves.
    auto records = still(4.0, 40000, kFlat);
    for (auto& r : records)
        r.timeUs = 123456;
    const auto frames = rig.frames(records);
    EXPECT_EQ(frames.size(), 4u);
    for (const auto& out : frames) {
        EXPECT_EQ(out.mostLikely, 0);
        EXPECT_EQ(out.confidence[0], 100);
        EXPECT_EQ(out.timeUs, 123456u);
    }
    // After four frames with no elapsed time, the filter's q and p[5] still read 0.06 and 1.0.
    EXPECT_FLOAT_EQ(f.q, 0.06f);
    EXPECT_EQ(f.p[5], 1.0f);
}

/// Share of frames from `from` on whose field is `value`.
template <class Field>
double share(const std::vector<vnx_ActivityClassifier_Output_s>& frames, std::size_t from, Field field,
             std::uint8_t value)
{
    int n = 0;
    for (std::size_t i = from; i < frames.size(); ++i)
        n += field(frames[i]) == value;
    // Returns 0 when no frames lie from `from` on, so there is never a division by zero; 40
    // matches among frames 10 to 59 give 40 / 50 = 0.8.
    return frames.size() > from ? static_cast<double>(n) / (frames.size() - from) : 0.0;
}

// Field accessors for share(): the fused decision and the LDA's own code.
const auto mostLikely = [](const vnx_ActivityClassifier_Output_s& o) { return o.mostLikely; };
const auto ldaCode = [](const vnx_ActivityClassifier_Output_s& o) { return o.ldaActivity; };

TEST(ActivityClassifier, WalkingAndStillnessAreRecognised)
{
    struct Case
    {
        const char* name;
        std::vector<vnx_Mobile_Output_s> records;
        std::uint8_t code;
    };
    const Case cases[] = {
        {"walk at 2 Hz", walk(60.0, 2.0, training::kPeriodUs, 21), 6},
        {"run at 2.8 Hz", walk(60.0, 2.8, training::kPeriodUs, 22), 7},
        {"still on a table", still(60.0, training::kPeriodUs, kFlat, 23), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests classes 4, 6 and 7, the three codes the cases expect.
        ClassifierRig rig((1u << 4) | (1u << 6) | (1u << 7));
        const auto frames = rig.frames(c.records);
        ASSERT_EQ(frames.size(), 60u);
        // The LDA warms up for its window: no verdict, code 0.
        for (std::size_t i = 0; i < training::kPhoneWindow; ++i)
            EXPECT_EQ(frames[i].ldaActivity, 0) << i;
        // The first ten frames are skipped so the LDA warm-up and the filter's settling do not
        // count against the share.
        EXPECT_GT(share(frames, 10, ldaCode, c.code), 0.75);
        EXPECT_GT(share(frames, 10, mostLikely, c.code), 0.75);
        const auto& last = frames.back();
        int sum = 0;
        // Confidences over codes 0, 1, 2, 4, 6 and 7 sum to 100; code 3 is not part of that sum
        // but equals the sum of codes 6 and 7.
        for (int code : {0, 1, 2, 4, 6, 7})
            sum += last.confidence[code];
        EXPECT_EQ(sum, 100);
        EXPECT_EQ(last.confidence[3], last.confidence[6] + last.confidence[7]);
        // Bytes that belong to the caller stay as they were.
        for (std::uint8_t b : last.reserved0)
            EXPECT_EQ(b, 0xA5);
        for (std::uint8_t b : last.reserved1)
            EXPECT_EQ(b, 0xA5);
    }
}

TEST(ActivityClassifier, ATurnedDeviceReportsTiltingForOneFrame)
{
    ClassifierRig rig((1u << 5) | (1u << 4));
    constexpr float kOnItsSide[3] = {1.0f, 0.0f, 0.0f};
    auto records = still(10.0, training::kPeriodUs, kFlat, 31);
    const auto turned = still(10.0, training::kPeriodUs, kOnItsSide, 32, 10000000);
    records.insert(records.end(), turned.begin(), turned.end());
    const auto frames = rig.frames(records);
    ASSERT_EQ(frames.size(), 20u);
    // -1 means no frame has reported tilting yet; a second tilting frame fails the test.
    int tilted = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].confidence[5] == 100) {
            EXPECT_EQ(tilted, -1) << "second tilt at frame " << i;
            tilted = static_cast<int>(i);
        } else {
            EXPECT_EQ(frames[i].confidence[5], 0);
        }
    }
    // The turn starts with frame 10, the first record after 10 s, and tilting must appear within
    // that frame or the two after it.
    ASSERT_GE(tilted, 10);
    EXPECT_LE(tilted, 12);
}

TEST(ActivityClassifier, EmbeddedTiltReportsTheTurnOnceAtEveryWindowLength)
{
    // Flat for 20 s, then on its side for 40 s, at 100 ms in 1-s frames:
    // tilting (code 5) in the one frame that holds the end of the first
    // window after the turn, never while flat.
    constexpr std::int32_t kPeriodUs = 100000;
    constexpr float kOnItsSide[3] = {1.0f, 0.0f, 0.0f};
    auto records = still(20.0, kPeriodUs, kFlat, 33);
    const auto turned = still(40.0, kPeriodUs, kOnItsSide, 34, 20000000);
    records.insert(records.end(), turned.begin(), turned.end());
    const struct
    {
        float windowS;
        std::size_t frame;
    } cases[] = {{0.5f, 20}, {1.0f, 20}, {2.0f, 21}, {4.0f, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowS << " s");
        ClassifierRig rig(1u << 5, 1000000, kPeriodUs, 0, [&](vnx_ActivityClassifierConfig_s& config) {
            config.tilt.windowQ27 = fixedQ(c.windowS, 27);
        });
        const auto frames = rig.frames(records);
        ASSERT_EQ(frames.size(), 60u);
        std::vector<std::size_t> tilting;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].confidence[5] != 0)
                tilting.push_back(i);
        EXPECT_EQ(tilting, std::vector<std::size_t>{c.frame});
    }
}

TEST(ActivityClassifier, TheLdaSlotHoldsTheConfiguredKind)
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    ActivityClassifier classifier;
    // Looks a component up in the node registry by its address and answers "(none)" when it is not
    // registered.
    const auto nameOf = [&](const void* object) {
        const vnx::NodeInterface* node = nodes.getNode(object);
        return node != nullptr ? node->getLocalName() : std::string("(none)");
    };
    // Before any init the slot already holds the phone LDA under the name LdaClassifier.
    EXPECT_TRUE(classifier.isPhoneLda());
    EXPECT_EQ(nameOf(classifier.lda()), "LdaClassifier");

    // Kind 7 puts the watch classifier in the slot; a later init with kind 0 swaps the phone one
    // back, so the slot follows the latest config.
    auto watch = classifierFixtureConfig(1000000, 7);
    ASSERT_EQ(classifier.init(&watch, 0.05f), VNX_STATUS_SUCCESS);
    EXPECT_FALSE(classifier.isPhoneLda());
    EXPECT_NE(dynamic_cast<const vnx::activity::LdaClassifierWatch*>(classifier.lda()), nullptr);
    EXPECT_EQ(nameOf(classifier.lda()), "LdaClassifierWatch");

    auto phone = classifierFixtureConfig(1000000, 0);
    ASSERT_EQ(classifier.init(&phone, 0.05f), VNX_STATUS_SUCCESS);
    EXPECT_TRUE(classifier.isPhoneLda());
    EXPECT_NE(dynamic_cast<const vnx::activity::LdaClassifierMobile*>(classifier.lda()), nullptr);
    EXPECT_EQ(nameOf(classifier.lda()), "LdaClassifier");
}

TEST(ActivityClassifier, PressureBeforeTheFirstFrameIsNotOnFoot)
{
    // Steep pressure, but no frame has told the gait yet: no evidence.
    ClassifierRig rig(1u << 8);
    // Forty-one readings at 100-ms steps, each 0.01 above the last, all reported before the first
    // frame completes.
    for (int i = 0; i <= 40; ++i)
        EXPECT_EQ(rig.classifier.reportPressure(fixedQ(1000.0f + 0.01f * i, 20), 100000u * (i + 1)),
                  VNX_STATUS_SUCCESS);
    const auto frames = rig.frames(still(1.0, training::kPeriodUs, kFlat));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].confidence[8], 0); // P = 0.00104
}

TEST(ActivityClassifier, VehicleAccelerationFromAnEarlierRequestIsNoEvidence)
{
    // Vehicle classification first, with bounds that every window meets, so
    // the acceleration component reports a vehicle after its 5-s settling.
    ActivityClassifier classifier;
    auto config = classifierFixtureConfig();
    std::int32_t* t = config.inVehicleAcceleration.thresholdQ20;
    // Each pair of thresholds, k and k + 1 for k = 16, 18, 20 and 22, is set to 1000 and -1.
    for (int k = 16; k <= 22; k += 2) {
        t[k] = fixedQ(1000.0f, 20);
        t[k + 1] = fixedQ(-1.0f, 20);
    }
    ASSERT_EQ(classifier.init(&config, kSensorNoiseMs2), VNX_STATUS_SUCCESS);
    std::uint32_t classes = 511;
    auto periods = accelerometerPeriod(0);
    std::int32_t pressure = 0;
    classifier.enableOutputPeriodsAndDeriveInputPeriods(&classes, &periods, &pressure);
    // A 10-ms accelerometer period meets the 11111 us vehicle limit, and 100 ms meets the stairs
    // pressure limit.
    ASSERT_EQ(classifier.setInputPeriods(accelerometerPeriod(10000), 100000), VNX_STATUS_SUCCESS);
    vnx_ActivityClassifier_Output_s out{};
    std::uint8_t flag = 0;
    // Ten seconds at 100 Hz outlast the acceleration component's 5-s settling.
    for (const auto& in : still(10.0, 10000, kFlat))
        classifier.process(in, nullptr, &out, &flag);

    // Then gait classes only: while the LDA warms up on a walk nothing tells
    // anything, and the vehicle must not gain from the old status.
    classes = 1u << 6;
    // The period offer is reset to 0 before renegotiating; the gait-only request then takes no
    // pressure, so setInputPeriods gets 0.
    periods = accelerometerPeriod(0);
    classifier.enableOutputPeriodsAndDeriveInputPeriods(&classes, &periods, &pressure);
    ASSERT_EQ(classifier.setInputPeriods(accelerometerPeriod(training::kPeriodUs), 0), VNX_STATUS_SUCCESS);
    // The vehicle probability left by the first request is the reference the walk must not raise.
    const float vehicleBefore = classifier.filter().p[0];
    auto records = walk(3.0, 2.0, training::kPeriodUs);
    // Shifts the walk by 10 s so its times follow the still records already processed.
    for (auto& r : records)
        r.timeUs += 10000000;
    for (const auto& in : records)
        classifier.process(in, nullptr, &out, &flag);
    // The vehicle probability may not exceed the larger of its earlier value and 0.05, and the
    // final frame must not name code 1.
    EXPECT_LE(classifier.filter().p[0], std::fmax(vehicleBefore, 0.05f));
    EXPECT_NE(out.mostLikely, 1);
}

TEST(ActivityClassifier, FramesAllocateNothing)
{
    ClassifierRig rig(511, 1000000, 10000); // in-vehicle classification needs 100 Hz
    const auto records = walk(10.0, 2.0, 10000);
    // Counts allocations made while the lambda runs, covering every process call and one
    // reportPressure call.
    const long allocations = vnx::test::allocationsDuring([&] {
        for (const auto& in : records)
            rig.process(in);
        rig.classifier.reportPressure(0, 0);
    });
    EXPECT_EQ(allocations, 0);
}

} // namespace
