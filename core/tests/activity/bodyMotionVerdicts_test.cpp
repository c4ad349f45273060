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

constexpr std::uint8_t kInVehicle = 1, kStill = 4, kWalking = 6, kRunning = 7;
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

} // namespace
