// Walks, runs and a still device through the activity tracker at every
// classification frame length, window length and input period a client may
// choose, on a phone and on a watch: the gait classifier's features are
// rates, so the tables fitted on them hold across all of these.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/statusCode.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

/// Expects the verdicts of one case to read as the motion: the gait
/// classifier's and the most likely activity of each frame after warm-up.
void expectReadsAs(const MatrixVerdicts& v, std::uint8_t window, const MatrixMotion& motion)
{
    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
    ASSERT_GT(v.lda.size(), window + 10u);
    EXPECT_TRUE(matrixReadsAs(v.lda, window, motion.activity))
        << "gait verdict " << int(motion.activity) << " in "
        << 100 * matrixShare(v.lda, window, motion.activity) << " % of the frames";
    EXPECT_TRUE(matrixReadsAs(v.mostLikely, window, motion.activity))
        << "most likely " << int(motion.activity) << " in "
        << 100 * matrixShare(v.mostLikely, window, motion.activity) << " % of the frames";
}

const char* deviceName(std::int32_t kind)
{
    return kind == 0 ? "phone" : "watch";
}

TEST(GaitMatrix, WalksRunsAndStillnessReadAlikeAtEveryFrameWindowPeriodAndDevice)
{
    // Walks at 1.6, 2.0 and 2.4 Hz with and without arm swing are walking
    // and a 2.8 Hz run is running in most frames, a still device is still
    // in every frame. Counted per frame, 2-s frames made walks runs and a
    // phone's one-frame window made slow walks still.
    static const MatrixTraces traces(930000);
    for (std::int32_t device : kMatrixDevices) {
        for (std::uint32_t frameUs : kMatrixFramesUs) {
            for (std::uint8_t window : kMatrixWindows) {
                for (std::size_t p = 0; p < std::size(kMatrixPeriodsUs); ++p) {
                    for (std::size_t m = 0; m < std::size(kMatrixMotions); ++m) {
                        SCOPED_TRACE(testing::Message()
                                     << deviceName(device) << ", " << frameUs << "-us frames, window "
                                     << int(window) << ", " << kMatrixPeriodsUs[p] << " us, "
                                     << kMatrixMotions[m].name);
                        expectReadsAs(runMatrixCase(device, frameUs, window, kMatrixPeriodsUs[p],
                                                    traces.byMotionAndPeriod[m][p]),
                                      window, kMatrixMotions[m]);
                    }
                }
            }
        }
    }
}

TEST(GaitMatrix, GaitsHoldOverTheWholeRangeOfFramesPeriodsAndWindows)
{
    // Beyond the points above: a frame length between the fitted ones, the
    // fastest input the tracker is fitted for and the slowest it accepts,
    // and the longest window each device keeps.
    const MatrixMotion motions[] = {kMatrixMotions[3], kMatrixMotions[4], kMatrixMotions[6],
                                    kMatrixMotions[7]};
    const struct
    {
        std::int32_t device;
        std::uint8_t longestWindow;
        std::int32_t slowestPeriodUs;
    } devices[] = {{0, 10, 44444}, {1, 4, 42105}};
    for (const auto& d : devices) {
        for (std::int32_t periodUs : {10000, 30000, d.slowestPeriodUs}) {
            for (std::size_t m = 0; m < std::size(motions); ++m) {
                const auto records = matrixTrace(motions[m], periodUs, kMatrixSeconds, 940000 + 10 * m);
                for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
                    for (std::uint8_t window : {std::uint8_t{1}, d.longestWindow}) {
                        SCOPED_TRACE(testing::Message()
                                     << deviceName(d.device) << ", " << frameUs << "-us frames, window "
                                     << int(window) << ", " << periodUs << " us, " << motions[m].name);
                        expectReadsAs(runMatrixCase(d.device, frameUs, window, periodUs, records), window,
                                      motions[m]);
                    }
                }
            }
        }
    }
}

} // namespace
