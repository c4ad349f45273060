// Damaged accelerometer samples (a component not finite, or beyond any
// accelerometer's reach) in otherwise valid streams: every member of the
// detector family, both step detectors and the activity tracker drop such a
// sample before any filter or statistic sees it, count it, answer 3 for it,
// and then report exactly what they report without it.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "activity/ActivityTracker.h"
#include "activity/CircleDetector.h"
#include "activity/DetectorFamily.h"
#include "activity/FlipDetector.h"
#include "activity/PickUpDetector.h"
#include "activity/PocketDetector.h"
#include "activity/ShakeDetectorAcc.h"
#include "activity/SignificantMotion.h"
#include "activity/SleepDetector.h"
#include "activity/StepDetector.h"
#include "activity/StepDetectorWatch.h"
#include "activity/TapDetector.h"
#include "activity/TiltDetector.h"
#include "activity/activityTrackerApi.h"
#include "activity/activityTrackerPool.h"
#include "activity/plausibleSample.h"
#include "common/statusCode.h"
#include "detectorRig.h"
#include "ldaScenarios.h"
#include "stepFixture.h"
#include "support/GaussianNoise.h"
#include "support/mobileOutputs.h"
#include "trackerFixture.h"

namespace damagedSamples_test {

using namespace vnx::activitytest;
using vnx::activity::DetectorFamily;
using vnx::testsupport::Acc;
using Records = std::vector<vnx_Mobile_Output_s>;

constexpr float kG = 9.81f;
constexpr double kPi = 3.14159265358979323846;

/// Values no accelerometer delivers; each case puts one into one axis.
constexpr float kDamagedValues[] = {NAN, INFINITY, -INFINITY, 1e30f, FLT_MAX, -FLT_MAX, 1001.0f, -1001.0f};

/// What one call answered: its status and the word the caller reads (an
/// event word, or a step total).
struct Answer
{
    int status;
    std::uint32_t word;
    bool operator==(const Answer&) const = default;
};

struct MemberRun
{
    std::vector<Answer> answers;
    std::uint32_t dropped = 0;
};

/// `seconds` of motion(t) plus sensor noise, periodUs apart.
Records motion(std::int32_t periodUs, double seconds, const std::function<Acc(double)>& pose,
               float noiseMs2 = 0.05f)
{
    vnx::testsupport::GaussianNoise noise(5);
    const auto count = static_cast<std::size_t>(seconds * 1e6 / periodUs);
    return vnx::testsupport::accelerometerRecords(count, static_cast<std::uint32_t>(periodUs),
                                                  [&](std::size_t, double t) {
                                                      Acc a = pose(t);
                                                      for (float& v : a)
                                                          v += noiseMs2 * static_cast<float>(noise.next());
                                                      return a;
                                                  });
}

Acc turnedAboutX(double degrees)
{
    const double r = degrees * kPi / 180.0;
    return {0.0f, static_cast<float>(kG * std::sin(r)), static_cast<float>(kG * std::cos(r))};
}

/// A member of the family run through its exported functions by DetectorRig.
template <class Api, class Detector> MemberRun runRig(std::int32_t periodUs, const Records& records)
{
    DetectorRig<Api> rig(periodUs);
    MemberRun run;
    for (const Step& s : rig.run(records))
        run.answers.push_back({s.status, s.event});
    run.dropped = DetectorFamily<Detector>::instance(rig.handle())->droppedSamples();
    return run;
}

/// Covered (dark and near) from the start: the first report tells it.
MemberRun runPocket(std::int32_t periodUs, const Records& records)
{
    vnx_PocketDetectorConfig_s config{};
    vnx_PocketDetector_getConfigDefaults(&config);
    vnx_PocketDetector_Handle handle = nullptr;
    EXPECT_EQ(vnx_PocketDetector_initialize(&handle, &config), VNX_STATUS_SUCCESS);
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    std::int32_t light = 0, proximity = 0;
    vnx_PocketDetector_enableOutputPeriodsAndDeriveInputPeriods(handle, 1, &periods, &light, &proximity);
    periods.periodUs[VNX_MOBILE_ACCELEROMETER] = periodUs;
    EXPECT_EQ(vnx_PocketDetector_setInputPeriods(handle, &periods, light, proximity), VNX_STATUS_SUCCESS);
    vnx_PocketDetector_reportLight(handle, 2 * 256, 0);
    vnx_PocketDetector_reportProximity(handle, 1 * 16, 0);
    MemberRun run;
    for (const vnx_Mobile_Output_s& in : records) {
        vnx_Detector_Output_s out{0, 0};
        std::uint8_t flag = 0;
        const int status = vnx_PocketDetector_process(handle, &in, &out, &flag);
        run.answers.push_back({status, out.event});
    }
    run.dropped = DetectorFamily<vnx::activity::PocketDetector>::instance(handle)->droppedSamples();
    vnx_PocketDetector_finalize(handle);
    return run;
}

/// One step every half second of the record's time, as the step detector would count.
MemberRun runSignificantMotion(std::int32_t periodUs, const Records& records)
{
    vnx_SignificantMotionConfig_s config{};
    vnx_SignificantMotion_getSigMoDefaults(&config);
    vnx_SignificantMotion_Handle handle = nullptr;
    EXPECT_EQ(vnx_SignificantMotion_initialize(&handle, &config), VNX_STATUS_SUCCESS);
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    vnx_SignificantMotion_enableOutputPeriodsAndDeriveInputPeriods(handle, 1, &periods);
    periods.periodUs[VNX_MOBILE_ACCELEROMETER] = periodUs;
    EXPECT_EQ(vnx_SignificantMotion_setInputPeriods(handle, &periods), VNX_STATUS_SUCCESS);
    MemberRun run;
    for (const vnx_Mobile_Output_s& in : records) {
        vnx_StepDetector_Output_s steps{};
        steps.totalSteps = in.timeUs / 500000u;
        vnx_Detector_Output_s out{0, 0};
        std::uint8_t flag = 0;
        const int status = vnx_SignificantMotion_process(handle, &in, &steps, &out, &flag);
        run.answers.push_back({status, out.event});
    }
    run.dropped = DetectorFamily<vnx::activity::SignificantMotion>::instance(handle)->droppedSamples();
    vnx_SignificantMotion_finalize(handle);
    return run;
}

/// A step detector as the tracker drives it, the user walking; the word is the total.
template <class Detector> MemberRun runSteps(std::int32_t periodUs, const Records& records)
{
    Detector detector;
    const vnx_StepDetectorConfig_s config = stepFixtureConfig();
    detector.init(&config);
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    detector.enableOutputPeriodsAndDeriveInputPeriods(1, &periods);
    periods.periodUs[VNX_MOBILE_ACCELEROMETER] = periodUs;
    EXPECT_EQ(detector.setInputPeriods(&periods), VNX_STATUS_SUCCESS);
    MemberRun run;
    for (const vnx_Mobile_Output_s& in : records) {
        vnx_StepDetector_Output_s out{};
        std::uint8_t flag = 0;
        const int status = detector.process(&in, 6, &out, &flag);
        run.answers.push_back({status, out.totalSteps});
    }
    run.dropped = detector.droppedSamples();
    return run;
}

struct Member
{
    const char* name;
    Records records;
    std::function<MemberRun(const Records&)> run;
};

std::vector<Member> members()
{
    const auto flat = [](double) { return Acc{0.0f, 0.0f, kG}; };
    std::vector<Member> m;
    // Two knocks 0.2 s apart: a double tap.
    m.push_back({"tap",
                 motion(2000, 1.0,
                        [](double t) {
                            const bool knock = (t >= 0.3 && t < 0.304) || (t >= 0.5 && t < 0.504);
                            return Acc{0.0f, 0.0f, kG + (knock ? 12.0f : 0.0f)};
                        }),
                 [](const Records& r) { return runRig<TapApi, vnx::activity::TapDetector>(2000, r); }});
    // A device lying still without noise: quiet minutes, awake until the
    // history fills, then asleep.
    m.push_back({"sleep", motion(200000, 450.0, flat, 0.0f),
                 [](const Records& r) { return runRig<SleepApi, vnx::activity::SleepDetector>(200000, r); }});
    // Rest, then a square wave of +-12 m/s^2 along x, 150 ms each way.
    m.push_back(
        {"shake",
         motion(10000, 2.0,
                [](double t) {
                    const float x = t < 0.5 ? 0.0f : (std::fmod(t - 0.5, 0.3) < 0.15 ? 12.0f : -12.0f);
                    return Acc{x, 0.0f, kG};
                }),
         [](const Records& r) { return runRig<ShakeAccApi, vnx::activity::ShakeDetectorAcc>(10000, r); }});
    // Flat, then swung straight into the viewing pose: leaves flat, picked up.
    m.push_back(
        {"pick-up",
         motion(100000, 4.0,
                [](double t) {
                    return t < 2.0 ? Acc{0.0f, 0.0f, kG} : Acc{0.0f, kG, 0.0f};
                }),
         [](const Records& r) { return runRig<PickUpApi, vnx::activity::PickUpDetector>(100000, r); }});
    // Face up and face down twice.
    m.push_back({"flip",
                 motion(100000, 8.0,
                        [](double t) {
                            return Acc{0.0f, 0.0f, std::fmod(t, 4.0) < 2.0 ? kG : -kG};
                        }),
                 [](const Records& r) { return runRig<FlipApi, vnx::activity::FlipDetector>(100000, r); }});
    // Flat for two windows, then turned by 40 degrees.
    m.push_back({"tilt", motion(100000, 10.0, [](double t) { return turnedAboutX(t < 4.0 ? 0.0 : 40.0); }),
                 [](const Records& r) { return runRig<TiltApi, vnx::activity::TiltDetector>(100000, r); }});
    // Rest, then a deviation of 6 m/s^2 turning once a second in the x-y plane.
    m.push_back(
        {"circle",
         motion(
             40000, 5.0,
             [](double t) {
                 if (t < 1.0)
                     return Acc{0.0f, 0.0f, kG};
                 const double r = 2.0 * kPi * (t - 1.0);
                 return Acc{static_cast<float>(6.0 * std::cos(r)), static_cast<float>(6.0 * std::sin(r)), kG};
             }),
         [](const Records& r) { return runRig<CircleApi, vnx::activity::CircleDetector>(40000, r); }});
    // Upright with the jolts of a walk, covered: put in a pocket.
    m.push_back({"pocket",
                 motion(20000, 3.0,
                        [](double t) {
                            const bool jolt = std::fmod(t, 0.5) < 0.02;
                            return Acc{0.0f, jolt ? 1.4f * kG : kG, 0.0f};
                        }),
                 [](const Records& r) { return runPocket(20000, r); }});
    // A step every half second: significant motion once five are taken.
    m.push_back({"significant motion", motion(40000, 6.0, flat),
                 [](const Records& r) { return runSignificantMotion(40000, r); }});
    m.push_back({"phone steps", walk(20.0, 2.0, 20000),
                 [](const Records& r) { return runSteps<vnx::activity::StepDetector>(20000, r); }});
    m.push_back({"wrist steps", walk(20.0, 2.0, 20000),
                 [](const Records& r) { return runSteps<vnx::activity::StepDetectorWatch>(20000, r); }});
    return m;
}

/// A copy of records[at], its axis `axis` holding `value`, inserted before records[at].
Records withDamagedSample(Records records, std::size_t at, int axis, float value)
{
    vnx_Mobile_Output_s damaged = records[at];
    damaged.accelerometer[axis] = value;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), damaged);
    return records;
}

TEST(DamagedSamples, EveryDetectorDropsOneAndReportsWhatItReportsWithoutIt)
{
    for (const Member& member : members()) {
        SCOPED_TRACE(member.name);
        const MemberRun clean = member.run(member.records);
        EXPECT_EQ(clean.dropped, 0u);
        // The stream must make the member report something, or the
        // comparison below would show nothing.
        bool reports = false;
        for (const Answer& a : clean.answers)
            reports = reports || (a.status == VNX_STATUS_SUCCESS && a.word != 0);
        ASSERT_TRUE(reports);

        const std::size_t at = member.records.size() / 4;
        int axis = 0;
        for (float value : kDamagedValues) {
            SCOPED_TRACE(testing::Message() << value << " on axis " << axis);
            MemberRun run = member.run(withDamagedSample(member.records, at, axis, value));
            EXPECT_EQ(run.dropped, 1u);
            EXPECT_EQ(run.answers[at].status, VNX_STATUS_ASYNC_PENDING);
            run.answers.erase(run.answers.begin() + static_cast<std::ptrdiff_t>(at));
            EXPECT_TRUE(run.answers == clean.answers);
            axis = (axis + 1) % 3;
        }
    }
}

TEST(DamagedSamples, TheBoundIsAThousandMetresPerSecondSquared)
{
    // Just within the bound a sample is taken (it is a hard knock, not damage).
    Records records = motion(100000, 1.0, [](double) { return Acc{0.0f, 0.0f, kG}; });
    records[3].accelerometer[0] = vnx::activity::kLargestAccelerationMs2;
    records[5].accelerometer[1] = -vnx::activity::kLargestAccelerationMs2;
    records[7].accelerometer[2] = std::nextafter(vnx::activity::kLargestAccelerationMs2, 2000.0f);
    const MemberRun run = runRig<FlipApi, vnx::activity::FlipDetector>(100000, records);
    EXPECT_EQ(run.dropped, 1u);
    EXPECT_EQ(run.answers[7].status, VNX_STATUS_ASYNC_PENDING);
    EXPECT_EQ(run.answers[3].status, VNX_STATUS_SUCCESS);
    EXPECT_EQ(run.answers[5].status, VNX_STATUS_SUCCESS);
}

// ---- the activity tracker ---------------------------------------------------

/// A tracker made through the exported functions, counting steps and
/// classifying at 25 Hz.
class Tracker
{
  public:
    explicit Tracker(std::int32_t deviceKind)
    {
        const auto config = trackerFixtureConfig(deviceKind);
        const auto scd = phoneScd();
        EXPECT_EQ(vnx_ActivityTracker_initialize(&handle_, &config, scd.data(), scd.size()),
                  VNX_STATUS_SUCCESS);
        vnx_ActivityTracker_OutputCategoriesPeriods_s categories{(1u << 4) | (1u << 6) | (1u << 7), 100000};
        auto periods = accelerometerPeriod(0);
        std::int32_t pressure = 0;
        vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(handle_, &categories, 0, &periods,
                                                                     &pressure);
        const auto granted = accelerometerPeriod(vnx::ldatraining::kPeriodUs);
        EXPECT_EQ(vnx_ActivityTracker_setInputPeriods(handle_, &granted, 0), VNX_STATUS_SUCCESS);
    }
    ~Tracker() { vnx_ActivityTracker_finalize(handle_); }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    /// Status and output of every record.
    std::vector<std::pair<int, vnx_ActivityTracker_Output_s>> run(const Records& records)
    {
        std::vector<std::pair<int, vnx_ActivityTracker_Output_s>> outputs;
        for (const vnx_Mobile_Output_s& in : records) {
            vnx_ActivityTracker_Output_s out{};
            std::uint8_t flag = 0;
            const int status = vnx_ActivityTracker_process(handle_, &in, &out, &flag);
            outputs.emplace_back(status, out);
        }
        return outputs;
    }

    std::uint32_t dropped() const
    {
        return vnx::activity::trackerOf(handle_)->droppedSamples();
    }

  private:
    vnx_ActivityTracker_Handle handle_ = nullptr;
};

/// The most likely activity of every completed frame, and the last step total.
struct Summary
{
    std::vector<std::uint8_t> frames;
    std::uint32_t steps = 0;
};

Summary summary(const std::vector<std::pair<int, vnx_ActivityTracker_Output_s>>& outputs)
{
    Summary s;
    for (const auto& [status, out] : outputs) {
        if (out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION)
            s.frames.push_back(out.classification.mostLikely);
        if (out.valid & VNX_ACTIVITY_TRACKER_NEW_STEPS)
            s.steps = out.steps.totalSteps;
    }
    return s;
}

TEST(DamagedSamples, TrackerGoesOnAsIfTheSampleHadNotCome)
{
    // Damaged samples every 2 s of a 60-s walk, inserted between valid ones:
    // every output of the valid samples is what it is without them.
    for (std::int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "phone" : "watch");
        const Records clean = walk(60.0, 2.0, vnx::ldatraining::kPeriodUs, 41);
        Tracker reference(kind);
        const auto expected = reference.run(clean);

        Records damaged;
        std::vector<bool> isDamaged;
        std::size_t next = 0;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            if (i % 50 == 25) {
                vnx_Mobile_Output_s bad = clean[i];
                bad.accelerometer[i % 3] = kDamagedValues[next++ % std::size(kDamagedValues)];
                damaged.push_back(bad);
                isDamaged.push_back(true);
            }
            damaged.push_back(clean[i]);
            isDamaged.push_back(false);
        }
        Tracker tracker(kind);
        const auto outputs = tracker.run(damaged);
        EXPECT_EQ(tracker.dropped(), next);
        std::size_t k = 0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const auto& [status, out] = outputs[i];
            if (isDamaged[i]) {
                EXPECT_EQ(status, VNX_STATUS_ASYNC_PENDING);
                EXPECT_EQ(out.valid, 0u);
                continue;
            }
            ASSERT_EQ(status, expected[k].first) << i;
            ASSERT_EQ(std::memcmp(&out, &expected[k].second, sizeof out), 0) << "record " << i;
            ++k;
        }
        EXPECT_GT(summary(expected).steps, 110u);
    }
}

TEST(DamagedSamples, OneDamagedSampleInAWalkCostsAtMostTwoStepsAndOneFrame)
{
    // The sample at 16 s of a 60-s walk at 2 steps/s replaced by a damaged one.
    const Records clean = walk(60.0, 2.0, vnx::ldatraining::kPeriodUs, 41);
    Tracker reference(0);
    const Summary expected = summary(reference.run(clean));
    ASSERT_GT(expected.steps, 110u);
    const std::size_t at = 16 * 25;
    const std::size_t frameOfDamage = at / 25;
    for (float value : {NAN, INFINITY, 1e30f}) {
        SCOPED_TRACE(value);
        Records damaged = clean;
        damaged[at].accelerometer[2] = value;
        Tracker tracker(0);
        const Summary s = summary(tracker.run(damaged));
        EXPECT_EQ(tracker.dropped(), 1u);
        EXPECT_NEAR(s.steps, expected.steps, 2.0);
        ASSERT_EQ(s.frames.size() + 1, expected.frames.size()) << "the last frame waits for one more sample";
        for (std::size_t f = frameOfDamage + 1; f < s.frames.size(); ++f)
            EXPECT_EQ(s.frames[f], expected.frames[f]) << "frame " << f;
    }
}

} // namespace damagedSamples_test
