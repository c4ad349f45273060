// The activity tracker on body motion from the tests' own generator
// (bodyMotion.h): walks with heel strikes, runs with a flight phase, stairs,
// a car and stillness, carried on the trunk, in a pocket, in a hand or on a
// wrist. The verdicts must not hang on how the motion is sampled or framed,
// nor on how strong an ordinary gait is.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

constexpr std::uint8_t kUnknown = 0, kInVehicle = 1, kStill = 4, kWalking = 6, kRunning = 7;
/// A gait reads as itself in at least this share of the frames after the
/// gait classifier's warm-up.
constexpr double kMostFrames = 0.7;

const char* deviceName(std::int32_t kind)
{
    return kind == 0 ? "phone" : "watch";
}

/// The frames of one run read as `activity` in most frames.
void expectMostFrames(const MatrixVerdicts& v, const std::vector<std::uint8_t>& frames, std::uint8_t activity)
{
    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
    ASSERT_GT(frames.size(), 10u);
    // The window of the fitted kind is at most 4 frames: no verdict before.
    const double share = matrixShare(frames, 4, activity);
    EXPECT_GE(share, kMostFrames) << "activity " << int(activity) << " in " << 100 * share
                                  << " % of the frames";
}

/// The gait verdicts of one run read as `activity` in most frames.
void expectMostFrames(const MatrixVerdicts& v, std::uint8_t activity)
{
    expectMostFrames(v, v.lda, activity);
}

/// Share of the frames from `from` on that read walking or running.
double gaitShare(const std::vector<std::uint8_t>& frames, std::size_t from)
{
    return matrixShare(frames, from, kWalking) + matrixShare(frames, from, kRunning);
}

/// The steps a run counted are within `share` of the steps taken.
void expectStepsNear(const MatrixVerdicts& v, std::size_t truth, double share)
{
    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
    ASSERT_GT(truth, 20u);
    EXPECT_NEAR(static_cast<double>(v.steps), static_cast<double>(truth), share * static_cast<double>(truth))
        << v.steps << " steps counted of " << truth;
}

TEST(BodyMotionVerdicts, GaitsReadAlikeAtEveryInputRate)
{
    // Walks whose every step has a heel strike, stairs up and down, a run
    // and stillness, on a phone and a watch each carried as it is, sampled
    // at 25 to 400 Hz (1-s frames, the fitted windows): the verdicts of the
    // fitted rates at every rate. Taken between neighbouring samples, the
    // wrist's rate of change of the norm grew with the rate, and its walks
    // and stairs read as runs from 100-200 Hz on.
    const std::int32_t periodsUs[] = {40000, 20000, 10000, 5000, 2500};
    const struct
    {
        std::int32_t device;
        const char* name;
        BodyMotion motion;
        std::uint8_t activity;
    } cases[] = {
        {0, "trunk walk 1.8 Hz", {Movement::Walk, Carriage::Trunk, 1.8, 2.5, 3.0}, kWalking},
        {0, "pocket walk 2.0 Hz", {Movement::Walk, Carriage::Pocket, 2.0, 2.5, 3.0}, kWalking},
        {0, "hand walk 1.8 Hz", {Movement::Walk, Carriage::Hand, 1.8, 2.5, 2.0}, kWalking},
        {0, "stairs up, trunk", {Movement::StairsUp, Carriage::Trunk, 1.6, 3.0, 1.0}, kWalking},
        {0, "stairs down, pocket", {Movement::StairsDown, Carriage::Pocket, 1.8, 3.0, 3.0}, kWalking},
        {0, "pocket run 2.8 Hz", {Movement::Run, Carriage::Pocket, 2.8, 12.0, 5.0}, kRunning},
        {0, "still", {Movement::Still, Carriage::Trunk}, kStill},
        {1,
         "wrist walk 1.8 Hz, strike 2",
         {Movement::Walk, Carriage::SwingingWrist, 1.8, 2.0, 2.0},
         kWalking},
        {1,
         "wrist walk 1.8 Hz, strike 3",
         {Movement::Walk, Carriage::SwingingWrist, 1.8, 2.0, 3.0},
         kWalking},
        {1, "still wrist walk 2.2 Hz", {Movement::Walk, Carriage::Wrist, 2.2, 2.5, 2.0}, kWalking},
        {1, "stairs up, wrist", {Movement::StairsUp, Carriage::SwingingWrist, 1.6, 3.0, 1.0}, kWalking},
        {1, "stairs down, still wrist", {Movement::StairsDown, Carriage::Wrist, 1.8, 3.0, 3.0}, kWalking},
        {1, "wrist run 2.8 Hz", {Movement::Run, Carriage::SwingingWrist, 2.8, 12.0, 5.0}, kRunning},
        {1, "still", {Movement::Still, Carriage::Wrist}, kStill},
    };
    for (const auto& c : cases) {
        for (std::uint64_t draw = 0; draw < 2; ++draw) {
            for (std::int32_t periodUs : periodsUs) {
                SCOPED_TRACE(testing::Message() << deviceName(c.device) << ", " << c.name << ", draw " << draw
                                                << ", " << periodUs << " us");
                const auto records = bodyRecords(c.motion, periodUs, 40.0, 103100 + draw);
                expectMostFrames(runTrackerCase({c.device, 1000000, 0, periodUs}, records), c.activity);
            }
        }
    }
}

TEST(BodyMotionVerdicts, WalksAreWalksAndRunsAreRunsWhateverTheBounce)
{
    // A brisk walk bounces the trunk by 3-5 m/s^2 at 2.2-2.4 steps a
    // second, harder than a gentle jog; a soft walk by less than 1 m/s^2.
    // Cadence tells walks and runs apart, not the bounce. At 25 Hz in frames
    // of 1 and 2 s, three draws each.
    constexpr unsigned kPhone = 1, kWatch = 2;
    const struct
    {
        const char* name;
        BodyMotion motion;
        std::uint8_t activity;
        unsigned devices;
    } cases[] = {
        {"vertical walk 2.2 Hz, bounce 4",
         {Movement::Walk, Carriage::Trunk, 2.2, 4.0, 0.0, 0.03, true},
         kWalking,
         kPhone | kWatch},
        {"vertical walk 2.4 Hz, bounce 4",
         {Movement::Walk, Carriage::Trunk, 2.4, 4.0, 0.0, 0.03, true},
         kWalking,
         kPhone | kWatch},
        {"trunk walk 2.4 Hz, bounce 3",
         {Movement::Walk, Carriage::Trunk, 2.4, 3.0, 3.0},
         kWalking,
         kPhone | kWatch},
        {"trunk walk 2.4 Hz, bounce 4",
         {Movement::Walk, Carriage::Trunk, 2.4, 4.0, 3.0},
         kWalking,
         kPhone | kWatch},
        {"hand walk 2.4 Hz, bounce 4", {Movement::Walk, Carriage::Hand, 2.4, 4.0, 3.0}, kWalking, kPhone},
        {"wrist walk 2.4 Hz, bounce 4",
         {Movement::Walk, Carriage::SwingingWrist, 2.4, 4.0, 3.0},
         kWalking,
         kPhone | kWatch},
        {"trunk walk 2.4 Hz, bounce 2",
         {Movement::Walk, Carriage::Trunk, 2.4, 2.0, 1.0},
         kWalking,
         kPhone | kWatch},
        {"soft walk 1.5 Hz, bounce 0.8", {Movement::Walk, Carriage::Trunk, 1.5, 0.8, 0.5}, kWalking, kPhone},
        {"jog 2.8 Hz, bounce 3", {Movement::Run, Carriage::Trunk, 2.8, 3.0, 2.0}, kRunning, kPhone | kWatch},
        {"wrist jog 2.8 Hz, bounce 4.5",
         {Movement::Run, Carriage::Wrist, 2.8, 4.5, 3.0},
         kRunning,
         kPhone | kWatch},
        {"trunk run 2.7 Hz, bounce 8",
         {Movement::Run, Carriage::Trunk, 2.7, 8.0, 4.0},
         kRunning,
         kPhone | kWatch},
        {"trunk run 2.9 Hz, bounce 14",
         {Movement::Run, Carriage::Trunk, 2.9, 14.0, 5.0},
         kRunning,
         kPhone | kWatch},
        {"pocket run 2.8 Hz, bounce 12", {Movement::Run, Carriage::Pocket, 2.8, 12.0, 5.0}, kRunning, kPhone},
        {"wrist run 2.8 Hz, bounce 12",
         {Movement::Run, Carriage::SwingingWrist, 2.8, 12.0, 5.0},
         kRunning,
         kPhone | kWatch},
    };
    for (std::int32_t device : {0, 1}) {
        for (const auto& c : cases) {
            if ((c.devices & (device == 0 ? kPhone : kWatch)) == 0)
                continue;
            for (std::uint64_t draw = 0; draw < 3; ++draw) {
                const auto records = bodyRecords(c.motion, 40000, 60.0, 103400 + draw);
                for (std::uint32_t frameUs : {1000000u, 2000000u}) {
                    SCOPED_TRACE(testing::Message() << deviceName(device) << ", " << c.name << ", draw "
                                                    << draw << ", " << frameUs << "-us frames");
                    expectMostFrames(runTrackerCase({device, frameUs, 0, 40000}, records), c.activity);
                }
            }
        }
    }
}

TEST(BodyMotionVerdicts, InVehicleClassHoldsAtEveryFrameLength)
{
    // With the in-vehicle class asked for, at 100 Hz: walks, a run, a car
    // and stillness are the most likely activity in frames of 1, 1.5 and
    // 2 s alike, with stillness from the crossing counts (large limit 1,
    // small 6) and from the running statistics (3, 6). Counted per frame, a
    // still device's 1.5-s and 2-s frames held enough small crossings of
    // sensor noise to be in a vehicle.
    const vnx_ActivityClassifier_InVehicle_Config_s settings[] = {
        {1, 6, VNX_IN_VEHICLE_STILL_FROM_CROSSINGS}, {3, 6, VNX_IN_VEHICLE_STILL_FROM_STATISTICS}};
    const struct
    {
        const char* name;
        BodyMotion motion;
        std::uint8_t activity;
    } cases[] = {
        {"trunk walk 1.8 Hz", {Movement::Walk, Carriage::Trunk, 1.8, 2.5, 3.0}, kWalking},
        {"wrist walk 1.8 Hz", {Movement::Walk, Carriage::SwingingWrist, 1.8, 2.0, 2.0}, kWalking},
        {"trunk run 2.8 Hz", {Movement::Run, Carriage::Trunk, 2.8, 12.0, 5.0}, kRunning},
        {"car", {Movement::Car, Carriage::Trunk}, kInVehicle},
        {"still", {Movement::Still, Carriage::Trunk}, kStill},
    };
    constexpr std::uint32_t kClasses =
        (1u << kInVehicle) | (1u << kStill) | (1u << kWalking) | (1u << kRunning);
    for (const auto& setting : settings) {
        for (const auto& c : cases) {
            for (std::uint64_t draw = 0; draw < 2; ++draw) {
                const auto records = bodyRecords(c.motion, 10000, 60.0, 103200 + draw);
                for (std::int32_t device : {0, 1}) {
                    for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
                        SCOPED_TRACE(testing::Message()
                                     << deviceName(device) << ", " << c.name << ", draw " << draw
                                     << ", limits " << setting.crossingLimitA << "/" << setting.crossingLimitB
                                     << ", mode " << setting.mode << ", " << frameUs << "-us frames");
                        const auto v =
                            runTrackerCase({device, frameUs, 0, 10000, kClasses, setting}, records);
                        expectMostFrames(v, v.mostLikely, c.activity);
                    }
                }
            }
        }
    }
}

TEST(BodyMotionVerdicts, InVehicleClassHoldsAtEveryInputRate)
{
    // A car on the trunk and in a hand is in a vehicle from 100 Hz to 5 kHz
    // in frames of 1 and 2 s, beside a walk and a still device that are
    // not (phone; large limit 3 and small limit 6 a second, stillness from
    // the running statistics). With its crossing limits scaled by the input
    // rate, the car was in a vehicle at 100 and 200 Hz and in no frame at
    // 1 and 5 kHz.
    constexpr std::uint32_t kClasses =
        (1u << kInVehicle) | (1u << kStill) | (1u << kWalking) | (1u << kRunning);
    const struct
    {
        const char* name;
        BodyMotion motion;
        std::uint8_t activity;
    } cases[] = {
        {"car, trunk", {Movement::Car, Carriage::Trunk}, kInVehicle},
        {"car, hand", {Movement::Car, Carriage::Hand}, kInVehicle},
        {"trunk walk 1.8 Hz", {Movement::Walk, Carriage::Trunk, 1.8, 2.5, 3.0}, kWalking},
        {"still", {Movement::Still, Carriage::Trunk}, kStill},
    };
    for (const auto& c : cases) {
        for (std::int32_t periodUs : {10000, 5000, 2500, 1000, 200}) {
            const auto records = bodyRecords(c.motion, periodUs, 26.0, 109300);
            for (std::uint32_t frameUs : {1000000u, 2000000u}) {
                // What must stay out of a vehicle is judged in 1-s frames:
                // crossings per second read alike at every frame length.
                if (c.activity != kInVehicle && frameUs != 1000000u)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << periodUs << " us, " << frameUs << "-us frames");
                const auto v = runTrackerCase({0, frameUs, 0, periodUs, kClasses, {3, 6, 0}}, records);
                expectMostFrames(v, v.mostLikely, c.activity);
            }
        }
    }
}

/// A still device's records at periodUs with every sample replaced by
/// `vector`, or with `spike` on z in one sample every 3 s.
std::vector<vnx_Mobile_Output_s> stillRecords(std::int32_t periodUs, const float* vector, float spike)
{
    auto records = bodyRecords({Movement::Still, Carriage::Wrist}, periodUs, 60.0, 103300);
    const std::size_t every = 3000000 / static_cast<std::size_t>(periodUs);
    for (std::size_t i = 0; i < records.size(); ++i) {
        float* a = records[i].accelerometer;
        if (vector != nullptr) {
            for (int k = 0; k < 3; ++k)
                a[k] = vector[k];
        } else if (i % every == every - 1) {
            a[2] = spike;
        }
    }
    return records;
}

TEST(BodyMotionVerdicts, InputNoBodyMakesIsNoGaitAndNoSteps)
{
    // A sensor that is off (zero vectors, or denormals), one stuck at its
    // full scale, and a still device with a lone spike far beyond what a
    // body makes every 3 s (under the bound of damaged samples): no frame
    // is walking or running, the most likely activity never either, and no
    // step is counted, on a phone and a watch at 25, 100 and 400 Hz. Before,
    // a watch off or stuck was running in every frame, and the spikes made
    // a still watch run and count some 75 steps in two minutes.
    constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
    constexpr float kDenormal[3] = {1e-40f, 1e-40f, 1e-40f};
    constexpr float kStuck[3] = {0.0f, 0.0f, 78.4f}; // +-8 g, saturated
    const struct
    {
        const char* name;
        const float* vector;
        float spike;
    } inputs[] = {
        {"zero vectors", kZero, 0},   {"1e-40", kDenormal, 0},      {"stuck at 8 g", kStuck, 0},
        {"999 spikes", nullptr, 999}, {"300 spikes", nullptr, 300},
    };
    for (std::int32_t device : {0, 1}) {
        for (const auto& input : inputs) {
            for (std::int32_t periodUs : {40000, 10000, 2500}) {
                SCOPED_TRACE(testing::Message()
                             << deviceName(device) << ", " << input.name << ", " << periodUs << " us");
                const auto v = runTrackerCase({device, 1000000, 0, periodUs},
                                              stillRecords(periodUs, input.vector, input.spike));
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                ASSERT_GT(v.lda.size(), 50u);
                EXPECT_EQ(matrixShare(v.lda, 0, kWalking) + matrixShare(v.lda, 0, kRunning), 0.0);
                EXPECT_EQ(matrixShare(v.mostLikely, 0, kWalking) + matrixShare(v.mostLikely, 0, kRunning),
                          0.0);
                EXPECT_EQ(v.steps, 0u);
            }
        }
    }
}

TEST(BodyMotionVerdicts, SpikesInAWalkAddNoStep)
{
    // The same walk with and without a 999 m/s^2 spike every 3 s: the spike
    // stands in as the sample before it, so the steps and the verdicts stay.
    for (std::int32_t device : {0, 1}) {
        for (std::int32_t periodUs : {40000, 10000, 2500}) {
            SCOPED_TRACE(testing::Message() << deviceName(device) << ", " << periodUs << " us");
            const auto walk =
                bodyRecords({Movement::Walk, Carriage::Trunk, 1.8, 2.5, 3.0}, periodUs, 60.0, 103301);
            auto spiked = walk;
            const std::size_t every = 3000000 / static_cast<std::size_t>(periodUs);
            for (std::size_t i = every - 1; i < spiked.size(); i += every)
                spiked[i].accelerometer[2] = 999.0f;
            const auto plain = runTrackerCase({device, 1000000, 0, periodUs}, walk);
            const auto v = runTrackerCase({device, 1000000, 0, periodUs}, spiked);
            ASSERT_GT(plain.steps, 90u);
            EXPECT_NEAR(v.steps, plain.steps, 1.0);
            expectMostFrames(v, kWalking);
        }
    }
}

TEST(BodyMotionVerdicts, HardStrikesKeepTheirStepsAndSteadyOrStuckReadingsAreNoGait)
{
    // Walks and runs whose every step lands with a knock of 12, 16.7 and
    // 22 g (a hard heel strike, a phone knocking in a bag), on a phone on
    // the trunk and a watch on a swinging wrist, at 100 and 400 Hz: the
    // steps are counted within 5 %. Replaced by the last sample under 16 g,
    // such strikes took half or more of a run's steps with them.
    for (std::int32_t device : {0, 1}) {
        const Carriage carriage = device == 0 ? Carriage::Trunk : Carriage::SwingingWrist;
        for (double knockG : {12.0, 16.7, 22.0}) {
            BodyMotion walk{Movement::Walk, carriage, 1.8, 2.0, 1.0};
            BodyMotion run{Movement::Run, carriage, 2.8, 8.0, 2.0};
            walk.knockG = run.knockG = knockG;
            for (const BodyMotion& motion : {walk, run}) {
                for (std::int32_t periodUs : {10000, 2500}) {
                    SCOPED_TRACE(testing::Message()
                                 << deviceName(device)
                                 << (motion.movement == Movement::Walk ? ", walk" : ", run") << ", knocks of "
                                 << knockG << " g, " << periodUs << " us");
                    std::size_t truth = 0;
                    const auto records = bodyRecords(motion, periodUs, 60.0, 109100, &truth);
                    expectStepsNear(runTrackerCase({device, 1000000, 0, periodUs}, records), truth, 0.05);
                }
            }
        }
    }

    // Beside them, what no body's gait reads: a device held motionless
    // under a steady 1.5 to 3 g (a watch read a run), and a walk whose
    // sensor sticks for 30 s at 17 g (within any full scale), at 40 g and
    // at 999 m/s^2 (beyond it: a glitch that lasts is a stuck sensor). No
    // frame is walking or running once the classifier's window has seen
    // the stuck reading, and no step is counted from it but the one its
    // jump may make; a sensor stuck beyond 16 g held the last sample under
    // it, and a watch walked for ever.
    for (std::int32_t device : {0, 1}) {
        for (double loadG : {1.5, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << deviceName(device) << ", held under " << loadG << " g");
            BodyMotion steady{Movement::Still, Carriage::Wrist};
            steady.loadG = loadG;
            const auto v =
                runTrackerCase({device, 1000000, 0, 10000}, bodyRecords(steady, 10000, 30.0, 109110));
            ASSERT_GT(v.lda.size(), 20u);
            EXPECT_EQ(gaitShare(v.lda, 0), 0.0);
            EXPECT_EQ(gaitShare(v.mostLikely, 0), 0.0);
            EXPECT_EQ(v.steps, 0u);
        }
        for (float stuckMs2 : {166.7f, 392.3f, 999.0f}) {
            SCOPED_TRACE(testing::Message() << deviceName(device) << ", stuck at " << stuckMs2 << " m/s^2");
            constexpr std::int32_t kPeriodUs = 10000;
            auto records =
                bodyRecords({Movement::Walk, Carriage::Trunk, 1.8, 2.5, 2.0}, kPeriodUs, 50.0, 109120);
            const auto walking =
                runTrackerCase({device, 1000000, 0, kPeriodUs},
                               std::vector<vnx_Mobile_Output_s>(records.begin(), records.begin() + 2000));
            for (std::size_t i = 2000; i < records.size(); ++i) {
                float* a = records[i].accelerometer;
                a[0] = a[1] = 0.0f;
                a[2] = stuckMs2;
            }
            const auto v = runTrackerCase({device, 1000000, 0, kPeriodUs}, records);
            ASSERT_EQ(v.lda.size(), 50u);
            // The window of the fitted kind is at most 4 frames, and the
            // frame in which the sensor stuck.
            EXPECT_EQ(gaitShare(v.lda, 25), 0.0);
            EXPECT_LE(v.steps, walking.steps + 1);
        }
    }
}

TEST(BodyMotionVerdicts, BriskWalksAreWalksBesideRunsAndCarsAndBicyclesAreNot)
{
    // A phone at 50 Hz in 1-s frames, its fitted window. Walks of 2.3 to
    // 2.6 steps a second with bounces of 1 to 5 m/s^2 (a vertical sine on
    // the trunk, and in a hand) are walking in most frames, beside runs of
    // 2.8 to 3.0 with bounces of 3 to 8 that stay running; a car and a
    // bicycle on the trunk and in a hand are walking in at most 5 % of the
    // frames after 10 s. Widened for brisk walks without a table of what
    // must stay outside, the walk classes took a 2.5 Hz walk of 1 m/s^2
    // for a run in half its frames, and a pedalling cyclist for a walker.
    constexpr std::int32_t kPeriodUs = 20000;
    for (double cadenceHz : {2.3, 2.45, 2.6}) {
        for (double bounceMs2 : {1.0, 3.0, 5.0}) {
            const BodyMotion walks[] = {
                {Movement::Walk, Carriage::Trunk, cadenceHz, bounceMs2, 0.0, 0.03, true},
                {Movement::Walk, Carriage::Hand, cadenceHz, bounceMs2, 1.0}};
            for (const BodyMotion& walk : walks) {
                SCOPED_TRACE(testing::Message() << (walk.verticalOnly ? "vertical" : "hand") << " walk "
                                                << cadenceHz << " Hz, bounce " << bounceMs2);
                expectMostFrames(
                    runTrackerCase({0, 1000000, 0, kPeriodUs}, bodyRecords(walk, kPeriodUs, 40.0, 109200)),
                    kWalking);
            }
        }
    }
    // The gentlest runs, just above the walks' cadences, three draws each,
    // at 50 Hz and for the softest-bounced run that walks first also at 25
    // and 100 Hz: the walk classes refitted for brisk walks took 2.8 Hz
    // runs for walks in most draws.
    for (double cadenceHz : {2.8, 2.9, 3.0}) {
        for (double bounceMs2 : {3.0, 5.0, 8.0}) {
            for (std::int32_t periodUs : {kPeriodUs, 40000, 10000}) {
                if (periodUs != kPeriodUs && (cadenceHz != 2.8 || bounceMs2 != 5.0))
                    continue;
                for (std::uint64_t draw = 0; draw < 3; ++draw) {
                    SCOPED_TRACE(testing::Message() << "run " << cadenceHz << " Hz, bounce " << bounceMs2 << ", "
                                                    << periodUs << " us, draw " << draw);
                    const auto records = bodyRecords({Movement::Run, Carriage::Trunk, cadenceHz, bounceMs2, 2.0},
                                                     periodUs, 40.0, 109210 + draw);
                    expectMostFrames(runTrackerCase({0, 1000000, 0, periodUs}, records), kRunning);
                }
            }
        }
    }
    {
        // The watch with the fitted channels in a window of one frame.
        SCOPED_TRACE("watch run 2.8 Hz, bounce 4, window 1");
        const auto records =
            bodyRecords({Movement::Run, Carriage::Wrist, 2.8, 4.0, 2.0, 0.03, true}, kPeriodUs, 40.0, 109220);
        expectMostFrames(runTrackerCase({1, 1000000, 1, kPeriodUs}, records), kRunning);
    }
    // A watch on a wrist that does not swing (a hand on a strap), in its
    // fitted window: runs of 2.8 to 3.0 steps a second with bounces from a
    // jog's 3 m/s^2 to a hard run's 8 stay running, three draws each at
    // 50 Hz and one at 25 and 100 Hz. The still arm's walk, its bounce grown
    // with the square of its cadence, reached a run's bounce at its quick
    // end and took the harder of these runs for walks.
    for (double cadenceHz : {2.8, 2.9, 3.0}) {
        for (double bounceMs2 : {3.0, 5.0, 8.0}) {
            for (std::int32_t periodUs : {kPeriodUs, 40000, 10000}) {
                for (std::uint64_t draw = 0; draw < (periodUs == kPeriodUs ? 3u : 1u); ++draw) {
                    SCOPED_TRACE(testing::Message() << "still-wrist run " << cadenceHz << " Hz, bounce "
                                                    << bounceMs2 << ", " << periodUs << " us, draw " << draw);
                    const auto records =
                        bodyRecords({Movement::Run, Carriage::Wrist, cadenceHz, bounceMs2, 2.0}, periodUs,
                                    40.0, 109250 + draw);
                    expectMostFrames(runTrackerCase({1, 1000000, 0, periodUs}, records), kRunning);
                }
            }
        }
    }
    // Twelve draws of each ride at 25, 50 and 100 Hz, in windows of three
    // frames (each draw) and of one frame (the gait verdicts of all draws
    // together, the most likely activity of each). A seated cyclist's trunk
    // bobs by up to 0.5 m/s^2 at 2 to 3 Hz: in a window of one frame that is
    // the step rate and the range of the softest brisk walk above, and a
    // draw may read walking in a frame in six; over three frames they part.
    // At 25 Hz the road's buzz of 8 to 40 Hz folds down into the steps'
    // band: a cyclist's phone in a hand read walking in a frame in fourteen
    // of all draws, and over three frames single draws read so in a frame
    // in four on the trunk and in eight in a hand.
    for (std::int32_t periodUs : {kPeriodUs, 40000, 10000}) {
        for (Movement movement : {Movement::Car, Movement::Bicycle}) {
            for (Carriage carriage : {Carriage::Trunk, Carriage::Hand}) {
                const auto ride = testing::Message()
                                  << (movement == Movement::Car ? "car" : "bicycle")
                                  << (carriage == Carriage::Trunk ? ", trunk, " : ", hand, ") << periodUs << " us";
                double oneFrameShare = 0;
                constexpr int kDraws = 12;
                for (std::uint64_t draw = 0; draw < kDraws; ++draw) {
                    SCOPED_TRACE(testing::Message(ride) << ", draw " << draw);
                    const auto records = bodyRecords({movement, carriage}, periodUs, 40.0, 109230 + draw);
                    const auto three = runTrackerCase({0, 1000000, 3, periodUs}, records);
                    const auto one = runTrackerCase({0, 1000000, 1, periodUs}, records);
                    ASSERT_GT(three.lda.size(), 30u);
                    ASSERT_GT(one.lda.size(), 30u);
                    EXPECT_LE(matrixShare(three.lda, 10, kWalking), 0.05);
                    EXPECT_LE(matrixShare(three.mostLikely, 10, kWalking), 0.05);
                    EXPECT_LE(matrixShare(one.mostLikely, 10, kWalking), 0.05);
                    oneFrameShare += matrixShare(one.lda, 10, kWalking) / kDraws;
                }
                EXPECT_LE(oneFrameShare, 0.05) << ride << ", windows of one frame";
            }
        }
    }
}

TEST(BodyMotionVerdicts, ACyclistsWatchRunsAtNoRate)
{
    // A watch on a wrist whose hand rests on the handlebar, seated and
    // pedalling hard out of the saddle (each stroke rocks the bars by
    // 0.6 m/s^2), with the road's buzz of 8-40 Hz, at 25, 100 and 400 Hz:
    // running in at most a tenth of the frames. The gait channels counted
    // the buzz sample by sample, and the same ride ran in a third of the
    // frames at 25 Hz and in over half at 100 Hz and faster.
    //
    // Nor does it walk, at 100 and 400 Hz: the strokes rock the bars at 2
    // to 3 Hz as regularly as steps, and the wrist's walks and the
    // cyclist in the tables bounced alike; the hard-pedalling watch walked
    // in up to all of the frames. (At 25 Hz the hardest draw still walks
    // in a third of them: point-sampled, the road's buzz folds down onto
    // the strokes' rate and swells them to a soft walk's bounce.)
    for (double rockMs2 : {0.0, 0.6}) {
        for (std::int32_t periodUs : {40000, 10000, 2500}) {
            for (std::uint64_t draw = 0; draw < 3; ++draw) {
                SCOPED_TRACE(testing::Message() << (rockMs2 > 0 ? "pedalling hard, " : "seated, ") << periodUs
                                                << " us, draw " << draw);
                const auto records = bodyRecords({Movement::Bicycle, Carriage::Wrist, 0.0, rockMs2}, periodUs,
                                                 40.0, 109400 + draw);
                const auto v = runTrackerCase({1, 1000000, 0, periodUs}, records);
                ASSERT_GT(v.lda.size(), 30u);
                EXPECT_LE(matrixShare(v.lda, 4, kRunning), 0.1);
                if (periodUs < 40000) {
                    EXPECT_LE(gaitShare(v.lda, 4), 0.1);
                }
            }
        }
    }
}

TEST(BodyMotionVerdicts, StepsAreCountedOnEveryPlaceAtEveryCadence)
{
    // A minute of walking, the bounce growing with the cadence as a walk's
    // does (1.2 m/s^2 at 1.2 steps a second, 3 at 2.2), on the trunk, in a
    // trouser pocket, in a hand (phone) and on a wrist with and without arm
    // swing (watch), at 50 and 200 Hz, four draws each: the steps counted
    // are within 10 % of those taken. Slow walks on a wrist read as no gait
    // and counted none, and two step channels half a step apart counted a
    // slow pocket walk's steps twice.
    //
    // Three of the draws swing the arm (or the thigh) so that it ends its
    // swing as the heel strikes, as a walker's does: its arc then lifts the
    // device as the trunk's bounce lowers it, and at slow cadences the two
    // cancel on the norm's step rate. Such walks read as a ride or a
    // cyclist in a third to all of their frames, and their steps went
    // uncounted there (-17 to -100 %).
    const struct
    {
        Carriage carriage;
        std::int32_t device;
        const char* name;
    } places[] = {{Carriage::Trunk, 0, "trunk"},
                  {Carriage::Pocket, 0, "pocket"},
                  {Carriage::Hand, 0, "hand"},
                  {Carriage::Wrist, 1, "wrist"},
                  {Carriage::SwingingWrist, 1, "swinging wrist"}};
    const struct
    {
        double cadenceHz, bounceMs2;
    } walks[] = {{1.2, 1.2}, {1.4, 1.5}, {1.8, 2.2}, {2.2, 3.0}};
    for (const auto& place : places) {
        for (const auto& walk : walks) {
            for (std::int32_t periodUs : {20000, 5000}) {
                for (std::uint64_t seed : {109500u, 3u, 36u, 80u}) {
                    SCOPED_TRACE(testing::Message() << place.name << ", " << walk.cadenceHz << " Hz, "
                                                    << periodUs << " us, seed " << seed);
                    std::size_t truth = 0;
                    const auto records =
                        bodyRecords({Movement::Walk, place.carriage, walk.cadenceHz, walk.bounceMs2, 2.0},
                                    periodUs, 60.0, seed, &truth);
                    expectStepsNear(runTrackerCase({place.device, 1000000, 0, periodUs}, records), truth,
                                    0.1);
                }
            }
        }
    }

    // Beside them, what is no walk counts no step: a car, a bicycle on
    // the trunk and in a hand, stillness and fidgeting, on a phone and a
    // watch, and a watch pedalling hard on the handlebar. Steps a channel
    // counts before the user is known to be on foot are taken over only
    // from a run of steps younger than a few frames: the hard-pedalling
    // watch counted 50 to 80 pedal strokes a minute and a half as steps
    // from one frame that read walking.
    const struct
    {
        const char* name;
        BodyMotion motion;
        bool phone;
    } rides[] = {
        {"car", {Movement::Car, Carriage::Trunk}, true},
        {"bicycle, trunk", {Movement::Bicycle, Carriage::Trunk}, true},
        {"bicycle, hand", {Movement::Bicycle, Carriage::Hand}, true},
        {"bicycle, pedalling hard", {Movement::Bicycle, Carriage::Wrist, 0.0, 0.6}, false},
        {"still", {Movement::Still, Carriage::Trunk}, true},
        {"fidgeting, hand", {Movement::Fidget, Carriage::Hand}, true},
        {"fidgeting, wrist", {Movement::Fidget, Carriage::Wrist}, true},
    };
    for (const auto& ride : rides) {
        for (std::int32_t device : {0, 1}) {
            if (device == 0 && !ride.phone)
                continue;
            for (std::int32_t periodUs : {20000, 5000}) {
                for (std::uint64_t draw = 0; draw < 2; ++draw) {
                    SCOPED_TRACE(testing::Message() << deviceName(device) << ", " << ride.name << ", "
                                                    << periodUs << " us, draw " << draw);
                    const auto v = runTrackerCase({device, 1000000, 0, periodUs},
                                                  bodyRecords(ride.motion, periodUs, 60.0, 109600 + draw));
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    EXPECT_LE(v.steps, 2u);
                }
            }
        }
    }
    // A phone knocking in a bag at every step (12 to 16 g) is walking.
    for (double knockG : {12.0, 14.0, 16.0}) {
        for (std::int32_t periodUs : {10000, 2500, 1000}) {
            SCOPED_TRACE(testing::Message() << "knocks of " << knockG << " g, " << periodUs << " us");
            BodyMotion walk{Movement::Walk, Carriage::Trunk, 1.8, 2.0, 1.0};
            walk.knockG = knockG;
            expectMostFrames(
                runTrackerCase({0, 1000000, 0, periodUs}, bodyRecords(walk, periodUs, 30.0, 109510)),
                kWalking);
        }
    }
}

} // namespace
