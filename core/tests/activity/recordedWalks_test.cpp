// The activity tracker on stretches of real walks: a phone swung in the
// walking hand and one held in front, 30 s each, cut from the Oxford step
// counter data set (Creative Commons Attribution 4.0) with the steps its
// foot switches took (recordedWalk.h).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

TEST(RecordedWalks, APhoneSwungOrHeldInTheHandCountsEveryStep)
{
    // A phone swung in the walking hand swings once per stride: its own
    // swing outweighs the steps on the norm's raw and position channels,
    // which saw one peak per stride or uneven ones, and the phone counted
    // about half the steps (-43 % and -50 % over the two whole walks, 27 to
    // 49 % here). The norm's rate of change keeps both steps of each
    // stride. Beside them, a phone held in front counts its steps and none
    // twice. The steps reported after the first 10 s (the classifier's
    // warm-up, and the steps it takes over, left aside) against the foot
    // switches', at 50 and 25 Hz and each frame length. A swing whose two
    // half-strides grow unequal (0.4 and 0.7 s) breaks the step counter's
    // same-foot rhythm for a step now and then: the first stretch keeps 86
    // to 92 % of its steps, the whole walks 97 and 99 %.
    const struct
    {
        const char* file;
        double lowest, highest; ///< share of the steps taken
    } walks[] = {{"phone-swung-in-the-hand-1.txt", 0.8, 1.1},
                 {"phone-swung-in-the-hand-2.txt", 0.8, 1.1},
                 {"phone-held-in-the-hand.txt", 0.9, 1.1}};
    constexpr double kFromS = 10.0;
    for (const auto& row : walks) {
        const char* file = row.file;
        const RecordedWalk walk = recordedWalk(file);
        ASSERT_GT(walk.periodUs, 0) << file;
        ASSERT_GT(walk.records.size(), 1000u) << file;
        std::size_t truth = 0;
        for (double t : walk.stepsS)
            truth += t >= kFromS;
        ASSERT_GT(truth, 30u) << file;
        for (std::size_t by : {1u, 2u}) {
            const std::int32_t periodUs = walk.periodUs * static_cast<std::int32_t>(by);
            const auto records = averaged(walk.records, by);
            const auto warmUp = static_cast<std::size_t>(kFromS * 1e6 / periodUs);
            for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
                SCOPED_TRACE(testing::Message() << file << ", " << periodUs << " us, " << frameUs << "-us frames");
                const TrackerSetup setup{0, frameUs, 0, periodUs};
                const MatrixVerdicts whole = runTrackerCase(setup, records);
                const MatrixVerdicts first = runTrackerCase(
                    setup, std::vector<vnx_Mobile_Output_s>(records.begin(),
                                                            records.begin() + static_cast<std::ptrdiff_t>(warmUp)));
                ASSERT_EQ(whole.status, VNX_STATUS_SUCCESS);
                const double counted = static_cast<double>(whole.steps) - static_cast<double>(first.steps);
                EXPECT_GE(counted, row.lowest * static_cast<double>(truth))
                    << counted << " steps counted after " << kFromS << " s of " << truth;
                EXPECT_LE(counted, row.highest * static_cast<double>(truth))
                    << counted << " steps counted after " << kFromS << " s of " << truth;
            }
        }
    }
}

} // namespace
