#include "platform/PVFramePacer.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Frames far apart: every request of a burst below comes inside one frame,
// however loaded the machine.
constexpr auto kFrame = 600ms;
// Longer than a frame: whatever was waiting has run by then.
constexpr int kPastAFrameMs = 900;

class FramePacer : public ::testing::Test
{
  protected:
    int runs = 0;
    PVFramePacer pacer{[this] { ++runs; }, [] { return std::chrono::nanoseconds(kFrame); }};
};

TEST_F(FramePacer, ABurstOfRequestsRunsTheWorkAtOnceAndThenOnceAtTheNextFrame)
{
    pacer.request();
    EXPECT_EQ(runs, 1) << "the first request of a while runs at once";
    EXPECT_FALSE(pacer.waiting());
    for (int i = 0; i < 10; ++i) {
        pacer.request();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.waiting());
    ASSERT_TRUE(QTest::qWaitFor([this] { return runs == 2; }, 10'000));
    EXPECT_FALSE(pacer.waiting());
    QTest::qWait(kPastAFrameMs);
    EXPECT_EQ(runs, 2) << "ten requests, one run at the next frame";

    // A frame or more after the last run, a request runs at once again.
    pacer.request();
    EXPECT_EQ(runs, 3);
}

TEST_F(FramePacer, WhileRequestsKeepComingEachLaterFrameRunsOnceAtItsFirstRequestAndNoTimerRuns)
{
    // Four requests a frame, as a presenter reports faster than a screen
    // shows frames; the gaps leave ample room for a loaded machine.
    constexpr int kGapMs = 150;
    int runsInsideRequests = 0;
    bool inside = false;
    PVFramePacer paced([&] { runsInsideRequests += inside ? 1 : 0; ++runs; },
                       [] { return std::chrono::nanoseconds(kFrame); });
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 16; ++i) {
        inside = true;
        paced.request();
        inside = false;
        QTest::qWait(kGapMs);
    }
    const auto frames = (std::chrono::steady_clock::now() - started) / kFrame;
    EXPECT_EQ(runsInsideRequests, runs) << "no run of the timer between requests";
    EXPECT_GE(runs, 3);
    EXPECT_LE(runs, frames + 1) << "at most one run per frame";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paced.waiting(); }, 10'000));
}

TEST_F(FramePacer, RunningNowTakesTheWaitingRunAlong)
{
    pacer.request();
    pacer.request();
    ASSERT_TRUE(pacer.waiting());
    pacer.runNow();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.waiting());
    QTest::qWait(kPastAFrameMs);
    EXPECT_EQ(runs, 2);
}

TEST(FramePacerScreens, TheFrameIsTheFastestScreensRefresh)
{
    // The test display refreshes at some tens of frames a second.
    const std::chrono::nanoseconds frame = PVFramePacer::screenFrameInterval();
    EXPECT_GE(frame, std::chrono::nanoseconds(1s) / 500);
    EXPECT_LE(frame, std::chrono::nanoseconds(1s) / 20);
}

} // namespace
