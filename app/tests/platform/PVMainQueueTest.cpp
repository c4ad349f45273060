/*
 * Tests for PVMainQueue: work posted with async from any thread must run on the main thread in
 * each poster's order, and never inside the call. after() hands its delay, converted from seconds
 * to milliseconds, to the installed PVTimerScheduler. SchedulerSeam swaps in a recording scheduler
 * that runs work at once and puts the previous scheduler back when it goes out of scope.
 */
#include "platform/PVMainQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs scheduled work at once and records the delays asked for.
class ImmediateScheduler final : public PVTimerScheduler
{
  public:
    // Runs the work inline, so after() has already run it on return; the test counts all five runs
    // without a loop turn.
    void schedule(int64_t delayMs, std::function<void()> work) override
    {
        delays.push_back(delayMs);
        work();
    }
    std::vector<int64_t> delays;
};

class SchedulerSeam
{
  public:
    // setTimerScheduler returns the scheduler it replaced; keeping it lets the destructor restore
    // the real timer for later tests.
    explicit SchedulerSeam(PVTimerScheduler* scheduler) : previous_(PVMainQueue::setTimerScheduler(scheduler))
    {
    }
    ~SchedulerSeam() { PVMainQueue::setTimerScheduler(previous_); }

  private:
    PVTimerScheduler* previous_;
};

TEST(MainQueue, WorkFromThreeThreadsRunsOnTheMainThreadInEachThreadsOrder)
{
    constexpr int threads = 3;
    constexpr int perThread = 300;
    std::vector<std::pair<int, int>> ran;
    bool allOnMainThread = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                PVMainQueue::async([&, t, i] {
                    allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
                    ran.emplace_back(t, i);
                });
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == size_t{threads * perThread}; }, 10'000));
    EXPECT_TRUE(allOnMainThread);
    // next[t] is the index expected next from thread t: threads may interleave, but each thread's
    // indices must rise by one.
    int next[threads] = {};
    for (const auto& [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

TEST(MainQueue, WorkQueuedFromTheMainThreadWaitsForTheLoop)
{
    std::vector<int> order;
    PVMainQueue::async([&] { order.push_back(1); });
    PVMainQueue::async([&] { order.push_back(2); });
    // Pushed after both async calls yet expected first, since work queued on the main thread runs
    // only when the loop turns.
    order.push_back(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(MainQueue, DelaysReachTheTimerInMilliseconds)
{
    ImmediateScheduler scheduler;
    SchedulerSeam seam(&scheduler);
    int ran = 0;
    // Traced: 0.05 s gives 50 ms, 2'073'600 s gives 2'073'600'000 ms, and -3 s gives 0 ms.
    for (double seconds : {0.05, 0.2, 100.0, 2'073'600.0, -3.0}) {
        PVMainQueue::after(seconds, [&] { ++ran; });
    }
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(scheduler.delays, (std::vector<int64_t>{50, 200, 100'000, 2'073'600'000, 0}));
    EXPECT_LE(scheduler.delays[3], PVMainQueue::kLongestTimerMs);
}

TEST(MainQueue, QtTimerRunsDelayedWorkOnTheMainThreadAfterTheDelay)
{
    QElapsedTimer clock;
    clock.start();
    qint64 firstAt = -1;
    qint64 secondAt = -1;
    // Far apart, so that the shorter delay runs first however late the
    // loop comes to either: both wait on timers started in one turn.
    PVMainQueue::after(1.0, [&] { secondAt = clock.elapsed(); });
    // The shorter delay is queued later and from another thread, yet it must still run first.
    std::thread([&] { PVMainQueue::after(0.05, [&] { firstAt = clock.elapsed(); }); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondAt >= 0; }, 10'000));
    EXPECT_GE(firstAt, 50);
    EXPECT_GE(secondAt, 1000);
    EXPECT_LE(firstAt, secondAt);
}

} // namespace
