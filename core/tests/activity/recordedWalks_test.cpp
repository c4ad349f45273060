// The activity tracker on stretches of real walks: a phone swung in the
// walking hand, one held in front, one held on a slow walk and one in a
// front and in a back trouser pocket, 30 s each,
// cut from the Oxford step counter data set (Creative Commons Attribution
// 4.0) with the steps its foot switches took (recordedWalk.h).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "activity/ActivityClassifier.h"
#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"
#include "recordedWalk.h"

extern const char kRecordedWalksDir[];

namespace {

using namespace vnx::activitytest;

RecordedWalk recordedWalk(const std::string& file)
{
    std::ifstream in(std::string(kRecordedWalksDir) + "/" + file);
    return readRecordedWalk(in);
}

/// The walk at an input period `by` times as long: the mean of each `by`
/// records, as a sensor filters what it delivers at a slower rate.
std::vector<vnx_Mobile_Output_s> averaged(const std::vector<vnx_Mobile_Output_s>& records, std::size_t by)
{
    std::vector<vnx_Mobile_Output_s> slower;
    for (std::size_t i = 0; i + by <= records.size(); i += by) {
        vnx_Mobile_Output_s r = records[i + by - 1];
        for (int k = 0; k < 3; ++k) {
            float sum = 0;
            for (std::size_t j = i; j < i + by; ++j)
                sum += records[j].accelerometer[k];
            r.accelerometer[k] = sum / static_cast<float>(by);
        }
        slower.push_back(r);
    }
    return slower;
}

/// The stretch walked twice in a row, the second pass's times going on
/// from the first's.
std::vector<vnx_Mobile_Output_s> walkedTwice(const std::vector<vnx_Mobile_Output_s>& records,
                                             std::int32_t periodUs)
{
    std::vector<vnx_Mobile_Output_s> twice = records;
    const auto offsetUs = static_cast<std::uint32_t>(records.size()) * static_cast<std::uint32_t>(periodUs);
    for (vnx_Mobile_Output_s r : records) {
        r.timeUs += offsetUs;
        twice.push_back(r);
    }
    return twice;
}

/// The tracker on a stretch walked twice in a row at `by` times its period:
/// the steps reported in the second pass (the classifier's warm-up, and
/// the steps taken over after it, are the first pass's) and the share of
/// its frames that read walking.
struct SecondPass
{
    bool ran = false;
    double steps = 0;
    double walkingShare = 0;
};

SecondPass secondPass(const RecordedWalk& walk, std::size_t by, std::uint32_t frameUs, std::int32_t device = 0)
{
    const std::int32_t periodUs = walk.periodUs * static_cast<std::int32_t>(by);
    const auto once = averaged(walk.records, by);
    const TrackerSetup setup{device, frameUs, 0, periodUs};
    const MatrixVerdicts first = runTrackerCase(setup, once);
    const MatrixVerdicts both = runTrackerCase(setup, walkedTwice(once, periodUs));
    SecondPass pass;
    pass.ran = both.status == VNX_STATUS_SUCCESS && both.mostLikely.size() > 2 * first.mostLikely.size() - 2;
    pass.steps = static_cast<double>(both.steps) - static_cast<double>(first.steps);
    pass.walkingShare =
        matrixShare(both.mostLikely, first.mostLikely.size(), vnx::activity::kActivityWalking);
    return pass;
}

TEST(RecordedWalks, APhoneSwungOrHeldInTheHandCountsEveryStep)
{
    // A phone swung in the walking hand swings once per stride: its own
    // swing outweighs the steps on the norm's raw and position channels,
    // which saw one peak per stride or uneven ones, and the phone counted
    // about half the steps (-43 % and -50 % over the two whole walks, 30 to
    // 57 % here). The norm's rate of change keeps both steps of each
    // stride. Beside them, a phone held in front counts its steps and none
    // twice. Each stretch is walked twice in a row and the steps reported
    // in the second pass are held against the foot switches' (the
    // classifier's warm-up, and the steps taken over after it, are the
    // first pass's), at 50 and 25 Hz and each frame length. A swing whose
    // two half-strides grow unequal (0.4 and 0.7 s) breaks the step
    // counter's same-foot rhythm for a step now and then: the stretches keep
    // 82 to 98 % of their steps, the whole walks 97 and 99 %. A phone in a
    // front trouser pocket (at 100 and 50 Hz): its norm's rate also swings
    // with the bumps within each step, which that channel must not take for
    // steps however short a spacing the configuration allows a sprint (73
    // of 56 at 100 Hz).
    const struct
    {
        const char* file;
        double lowest, highest; ///< share of the steps taken
    } walks[] = {{"phone-swung-in-the-hand-1.txt", 0.8, 1.1},
                 {"phone-swung-in-the-hand-2.txt", 0.8, 1.1},
                 {"phone-held-in-the-hand.txt", 0.9, 1.1},
                 {"phone-in-a-front-pocket-at-100-hz.txt", 0.9, 1.1}};
    for (const auto& row : walks) {
        const char* file = row.file;
        const RecordedWalk walk = recordedWalk(file);
        ASSERT_GT(walk.periodUs, 0) << file;
        ASSERT_GT(walk.records.size(), 1000u) << file;
        const std::size_t truth = walk.stepsS.size();
        ASSERT_GT(truth, 40u) << file;
        for (std::size_t by : {1u, 2u}) {
            for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
                SCOPED_TRACE(testing::Message()
                             << file << ", " << walk.periodUs * static_cast<std::int32_t>(by) << " us, "
                             << frameUs << "-us frames");
                const SecondPass pass = secondPass(walk, by, frameUs);
                ASSERT_TRUE(pass.ran);
                const double counted = pass.steps;
                EXPECT_GE(counted, row.lowest * static_cast<double>(truth))
                    << counted << " steps counted in the second pass of " << truth;
                EXPECT_LE(counted, row.highest * static_cast<double>(truth))
                    << counted << " steps counted in the second pass of " << truth;
            }
        }
    }
}

TEST(RecordedWalks, APhoneInATrouserPocketWalksBesideAPedallingThigh)
{
    // A thigh that pedals turns the phone in its pocket once per turn and
    // the norm follows it; a walking thigh swings it wider, once per
    // stride, under the steps' bounce, and on these walks the norm follows
    // the swing in at most a third of its variance. A stretch from a front
    // and one from a back pocket, walked twice in a row at 50 and 25 Hz:
    // the second pass reads walking in at least 90 % of the frames and
    // counts its steps within 10 %.
    for (const char* file : {"phone-in-a-front-pocket.txt", "phone-in-a-back-pocket.txt"}) {
        const RecordedWalk walk = recordedWalk(file);
        ASSERT_EQ(walk.periodUs, 20000) << file;
        ASSERT_GT(walk.records.size(), 1000u) << file;
        const auto truth = static_cast<double>(walk.stepsS.size());
        ASSERT_GT(truth, 40.0) << file;
        for (std::size_t by : {1u, 2u}) {
            for (std::uint32_t frameUs : {1000000u, 2000000u}) {
                SCOPED_TRACE(testing::Message()
                             << file << ", " << walk.periodUs * static_cast<std::int32_t>(by) << " us, "
                             << frameUs << "-us frames");
                const SecondPass pass = secondPass(walk, by, frameUs);
                ASSERT_TRUE(pass.ran);
                EXPECT_GE(pass.walkingShare, 0.9);
                EXPECT_NEAR(pass.steps, truth, 0.1 * truth)
                    << pass.steps << " steps counted in the second pass of " << truth;
            }
        }
    }
}

TEST(RecordedWalks, AWalkInATrouserPocketThatTheWristReadsAsARunCountsNoBumps)
{
    // The wrist's configuration reads a walk with a phone in a front
    // trouser pocket as a run. A run's step is one bump, so a run's norm-
    // rate channel may keep steps closer than a walk's; taken from the
    // wrist's verdict, that rule counted the bumps within the pocket walk's
    // steps too (73 of 56 on this stretch at 100 Hz, the whole walk 316 of
    // 268). Walked twice in a row at 100, 50 and 25 Hz, the second pass
    // counts its steps within 10 %.
    const RecordedWalk walk = recordedWalk("phone-in-a-front-pocket-at-100-hz.txt");
    ASSERT_GT(walk.records.size(), 1000u);
    const auto truth = static_cast<double>(walk.stepsS.size());
    ASSERT_GT(truth, 40.0);
    for (std::size_t by : {1u, 2u, 4u}) {
        for (std::uint32_t frameUs : {1000000u, 2000000u}) {
            SCOPED_TRACE(testing::Message() << walk.periodUs * static_cast<std::int32_t>(by) << " us, " << frameUs
                                            << "-us frames");
            const SecondPass pass = secondPass(walk, by, frameUs, 1);
            ASSERT_TRUE(pass.ran);
            EXPECT_NEAR(pass.steps, truth, 0.1 * truth)
                << pass.steps << " steps counted in the second pass of " << truth;
        }
    }
}

TEST(RecordedWalks, ASlowWalkWithTheHandsTremorIsAWalkBesideRides)
{
    // A phone held in the hand on a slow walk (1.3 steps a second, on a
    // carpet): the hand's tremor turns the norm 10 to 14 times a second in
    // 40-ms blocks, as often as a bicycle's road buzz, and the stretch read
    // "not walking" for 10 to 40 s at a time and dropped the steps there.
    // Walked twice in a row at 50 and 25 Hz, its second pass reads walking
    // in at least 90 % of the frames and counts its steps within 10 %, in
    // each frame length. At 25 Hz there are no finer blocks, and the buzz
    // and the tremor turn 40-ms samples alike: the walk read "not walking"
    // in a fifth of its frames there until the step channel's range, which
    // the walk moves three times as far as a bicycle's buzz, told them
    // apart. Beside it, fresh draws of the rides those turns keep out, from
    // 25 to 400 Hz, stay "not walking" after 10 s.
    const RecordedWalk walk = recordedWalk("phone-held-on-a-slow-walk.txt");
    ASSERT_EQ(walk.periodUs, 20000);
    ASSERT_GT(walk.records.size(), 1000u);
    const std::size_t truth = walk.stepsS.size();
    ASSERT_GT(truth, 30u);
    for (std::size_t by : {1u, 2u}) {
        for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
            SCOPED_TRACE(testing::Message() << "slow walk, " << walk.periodUs * static_cast<std::int32_t>(by)
                                            << " us, " << frameUs << "-us frames");
            const SecondPass pass = secondPass(walk, by, frameUs);
            ASSERT_TRUE(pass.ran);
            EXPECT_GE(pass.walkingShare, 0.9);
            EXPECT_NEAR(pass.steps, static_cast<double>(truth), 0.1 * static_cast<double>(truth))
                << pass.steps << " steps counted in the second pass of " << truth;
        }
    }
    const struct
    {
        const char* name;
        BodyMotion motion;
    } rides[] = {{"bicycle, trunk", {Movement::Bicycle, Carriage::Trunk}},
                 {"bicycle, hand", {Movement::Bicycle, Carriage::Hand}},
                 {"car, hand", {Movement::Car, Carriage::Hand}}};
    for (const auto& ride : rides) {
        for (std::int32_t periodUs : {40000, 20000, 10000, 2500}) {
            for (std::uint32_t frameUs : {1000000u, 2000000u}) {
                for (std::uint64_t draw = 0; draw < 2; ++draw) {
                    SCOPED_TRACE(testing::Message() << ride.name << ", " << periodUs << " us, " << frameUs
                                                    << "-us frames, draw " << draw);
                    const MatrixVerdicts v = runTrackerCase(
                        {0, frameUs, 0, periodUs}, bodyRecords(ride.motion, periodUs, 60.0, 118700 + draw));
                    const std::size_t warmUpFrames = 10000000u / frameUs;
                    ASSERT_GT(v.mostLikely.size(), warmUpFrames + 20);
                    EXPECT_LE(matrixShare(v.mostLikely, warmUpFrames, vnx::activity::kActivityWalking), 0.05);
                }
            }
        }
    }
}

} // namespace
