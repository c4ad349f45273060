#include "platform/PVRunTimer.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Far longer than any wait below on a loaded machine, far shorter than the
// delays that must not pass.
constexpr int kLongWaitMs = 10'000;

TEST(RunTimer, FiresOnceOnTheMainThreadAfterItsDelay)
{
    int fired = 0;
    const std::shared_ptr<PVRunTimer> timer = PVRunTimer::precise([&] { ++fired; });
    EXPECT_FALSE(timer->isActive());
    timer->start(20ms);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(fired, 0) << "not before the main loop runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, kLongWaitMs));
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(100);
    EXPECT_EQ(fired, 1) << "one shot";

    // A delay of zero or less fires at the next turn of the loop.
    timer->start(0ns);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, kLongWaitMs));
}

TEST(RunTimer, AStopOrANewStartReplacesTheWaitingTime)
{
    int fired = 0;
    const std::shared_ptr<PVRunTimer> timer = PVRunTimer::precise([&] { ++fired; });
    timer->start(30ms);
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    QTest::qWait(200);
    EXPECT_EQ(fired, 0) << "stopped";

    // Started for an hour, then for a moment: the moment counts.
    timer->start(std::chrono::hours(1));
    timer->start(10ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, kLongWaitMs));
}

TEST(RunTimer, MayBeLetGoOfOnAnotherThread)
{
    int fired = 0;
    std::shared_ptr<PVRunTimer> timer = PVRunTimer::precise([&] { ++fired; });
    timer->start(std::chrono::hours(1));
    std::thread([owned = std::move(timer)]() mutable { owned.reset(); }).join();
    // Deleted on the main thread at its next turn, without firing.
    QTest::qWait(50);
    EXPECT_EQ(fired, 0);
}

} // namespace
