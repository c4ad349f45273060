#include "platform/PVFramePacer.h"
#include "support/ManualRunTimer.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::nanoseconds kFrame = 600ms;

// The pacer on a clock and a timer of the test: time passes only when the
// test says, and the timer's run comes when its time has passed, as the
// main loop would run it.
class FramePacer : public ::testing::Test
{
  protected:
    /// Moves the clock on by `span`, running the waiting run on the way
    /// when its time comes.
    void pass(std::chrono::nanoseconds span)
    {
        const Clock::time_point until = now + span;
        if (timer() != nullptr && timer()->isActive() && dueAt_ <= until) {
            now = dueAt_;
            timer()->fire();
            ++timerRuns;
        }
        now = until;
    }

    /// A request to `paced`, noting when the timer it started is due.
    void request(PVFramePacer& paced)
    {
        const size_t starts = timer() != nullptr ? timer()->delays.size() : 0;
        paced.request();
        if (timer() != nullptr && timer()->delays.size() > starts) {
            dueAt_ = now + timer()->delays.back();
        }
    }

    ManualRunTimers::Timer* timer() const { return timers.last(); }

    Clock::time_point now = Clock::time_point() + 1h;
    ManualRunTimers timers;
    int runs = 0;
    int timerRuns = 0;
    PVFramePacer pacer{[this] { ++runs; }, [] { return kFrame; }, [this] { return now; }, timers.factory()};

  private:
    Clock::time_point dueAt_;
};

TEST_F(FramePacer, ABurstOfRequestsRunsTheWorkAtOnceAndThenOnceAtTheNextFrame)
{
    request(pacer);
    EXPECT_EQ(runs, 1) << "the first request of a while runs at once";
    EXPECT_FALSE(pacer.waiting());
    for (int i = 0; i < 10; ++i) {
        pass(kFrame / 20);
        request(pacer);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(pacer.waiting());
    ASSERT_EQ(timer()->delays.size(), 1u) << "one timer for the burst";
    // Once the requests have stopped: a frame after the next frame began.
    EXPECT_EQ(timer()->delays[0], 2 * kFrame - kFrame / 20);
    pass(2 * kFrame);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(timerRuns, 1);
    EXPECT_FALSE(pacer.waiting());
    pass(2 * kFrame);
    EXPECT_EQ(runs, 2) << "ten requests, one run at the next frame";

    // A frame or more after the last run, a request runs at once again.
    request(pacer);
    EXPECT_EQ(runs, 3);
}

TEST_F(FramePacer, WhileRequestsKeepComingEachLaterFrameRunsOnceAtItsFirstRequestAndNoTimerRuns)
{
    // Four requests a frame, as a presenter reports faster than a screen
    // shows frames.
    constexpr std::chrono::nanoseconds kGap = kFrame / 4;
    int runsInsideRequests = 0;
    bool inside = false;
    PVFramePacer paced(
        [&] {
            runsInsideRequests += inside ? 1 : 0;
            ++runs;
        },
        [] { return kFrame; }, [this] { return now; }, timers.factory());
    const Clock::time_point started = now;
    for (int i = 0; i < 16; ++i) {
        inside = true;
        request(paced);
        inside = false;
        pass(kGap);
    }
    const auto frames = (now - started) / kFrame;
    EXPECT_EQ(timerRuns, 0);
    EXPECT_EQ(runsInsideRequests, runs) << "no run of the timer between requests";
    EXPECT_EQ(runs, frames) << "one run per frame";
    // The requests stop: the waiting run comes by the timer.
    EXPECT_TRUE(paced.waiting());
    pass(2 * kFrame);
    EXPECT_EQ(timerRuns, 1);
    EXPECT_FALSE(paced.waiting());
}

TEST_F(FramePacer, RunningNowTakesTheWaitingRunAlong)
{
    request(pacer);
    request(pacer);
    ASSERT_TRUE(pacer.waiting());
    pacer.runNow();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(pacer.waiting());
    pass(3 * kFrame);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(timerRuns, 0);
}

// The program's own timer and clock, by default: the waiting run comes by
// itself once the requests stop.
TEST(FramePacerOnTheMainLoop, TheWaitingRunComesByItself)
{
    int runs = 0;
    PVFramePacer pacer([&runs] { ++runs; }, [] { return std::chrono::nanoseconds(20ms); });
    pacer.request();
    pacer.request();
    EXPECT_TRUE(pacer.waiting());
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 2; }, 10'000));
    EXPECT_FALSE(pacer.waiting());
}

TEST(FramePacerScreens, TheFrameIsTheFastestScreensRefresh)
{
    // The test display refreshes at some tens of frames a second.
    const std::chrono::nanoseconds frame = PVFramePacer::screenFrameInterval();
    EXPECT_GE(frame, std::chrono::nanoseconds(1s) / 500);
    EXPECT_LE(frame, std::chrono::nanoseconds(1s) / 20);
}

} // namespace
