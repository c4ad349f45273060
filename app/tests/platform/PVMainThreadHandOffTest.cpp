#include "platform/PVMainThreadHandOff.h"
#include "support/ManualRunTimer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

// Long enough for a loaded machine; the waits end as soon as the items came.
constexpr int kWaitMs = 60'000;

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(MainThreadHandOff, ABurstWakesTheMainThreadOnceAndEveryItemArrivesInOrder)
{
    std::vector<int> handled;
    bool allOnMainThread = true;
    const PVMainThreadHandOff<int> handOff([&](const int& item) {
        allOnMainThread = allOnMainThread && onMainThread();
        handled.push_back(item);
    });

    // Bursts of different sizes, each added while the main thread is away;
    // each burst queues one run of the main thread.
    int next = 0;
    uint64_t runs = 0;
    for (const int burst : {1, 7, 300}) {
        std::thread worker([&] {
            for (int i = 0; i < burst; ++i) {
                handOff.add(next++);
            }
        });
        worker.join();
        EXPECT_EQ(handOff.runsQueued(), ++runs) << "a burst of " << burst;
        ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<int>(handled.size()) == next; }, kWaitMs)) << burst;
    }
    std::vector<int> expected(static_cast<size_t>(next));
    for (int i = 0; i < next; ++i) {
        expected[static_cast<size_t>(i)] = i;
    }
    EXPECT_EQ(handled, expected);
    EXPECT_TRUE(allOnMainThread);
}

TEST(MainThreadHandOff, ItemsAddedWhileAHandlerRunsANestedLoopFollowThoseWaiting)
{
    std::vector<int> handled;
    std::vector<int> handledInsideTheFirst;
    std::atomic<bool> addLater{false};
    bool inFirst = false;
    const PVMainThreadHandOff<int> handOff([&](const int& item) {
        handled.push_back(item);
        if (inFirst) {
            handledInsideTheFirst.push_back(item);
        }
        if (item == 1) {
            // A modal alert's loop, say: what waits and what comes meanwhile
            // is handled there, in order.
            inFirst = true;
            addLater = true;
            EXPECT_TRUE(QTest::qWaitFor([&] { return handled.size() == 5; }, kWaitMs));
            inFirst = false;
        }
    });
    std::thread worker([&] {
        handOff.add(1);
        handOff.add(2);
        handOff.add(3);
        while (!addLater) {
            std::this_thread::yield();
        }
        handOff.add(100);
        handOff.add(101);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 5; }, kWaitMs));
    worker.join();
    EXPECT_EQ(handled, (std::vector<int>{1, 2, 3, 100, 101}));
    EXPECT_EQ(handledInsideTheFirst, (std::vector<int>{2, 3, 100, 101}));
}

// A frame of 16.667 ms: the timers here fire only when the test says.
constexpr std::chrono::nanoseconds kHandOffFrame(16'666'667);

class PacedHandOff : public ::testing::Test
{
  protected:
    /// Handles what the main loop has queued now (no waiting).
    void processQueued() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    /// Adds the items on a worker thread.
    void addOnWorker(std::initializer_list<int> items)
    {
        std::thread worker([&] {
            for (const int item : items) {
                handOff.add(item);
            }
        });
        worker.join();
    }

    ManualRunTimers timers;
    std::vector<std::string> log; ///< the runs: "[" before, items, "]" after
    PVMainThreadHandOff<int> handOff{[this](const int& item) { log.push_back(std::to_string(item)); },
                                     PVHandOffPacing{[] { return kHandOffFrame; }, [this] { log.push_back("["); },
                                                     [this] { log.push_back("]"); }, timers.factory()}};
};

TEST_F(PacedHandOff, WhileItemsKeepComingTheMainThreadRunsOnceAFrameAndNoItemWaitsLonger)
{
    // The first item of a quiet while runs at once, with those that came
    // before the run, and the run starts the next frame's timer.
    addOnWorker({1, 2, 3});
    processQueued();
    EXPECT_EQ(log, (std::vector<std::string>{"[", "1", "2", "3", "]"}));
    ManualRunTimers::Timer* timer = timers.last();
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->delays, (std::vector<std::chrono::nanoseconds>{kHandOffFrame}));

    // Items of the same frame wait for its timer: the main loop has nothing
    // to do before it.
    log.clear();
    addOnWorker({4, 5});
    processQueued();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(handOff.runsQueued(), 1u) << "no wake-up of its own";
    ASSERT_TRUE(timer->fire());
    EXPECT_EQ(log, (std::vector<std::string>{"[", "4", "5", "]"}));
    EXPECT_TRUE(timer->isActive()) << "the run started the next frame's timer";
    EXPECT_EQ(timer->delays.size(), 2u);

    // A frame without items ends the flow: no further timer, and the next
    // item runs at once again.
    log.clear();
    ASSERT_TRUE(timer->fire());
    EXPECT_TRUE(log.empty()) << "nothing came, nothing ran";
    EXPECT_FALSE(timer->isActive());
    addOnWorker({6});
    processQueued();
    EXPECT_EQ(log, (std::vector<std::string>{"[", "6", "]"}));
    EXPECT_EQ(handOff.runsQueued(), 2u);
    EXPECT_TRUE(timer->isActive());
    for (const std::chrono::nanoseconds delay : timer->delays) {
        EXPECT_EQ(delay, kHandOffFrame) << "each wait is one frame from a run that began before the items came";
    }
}

} // namespace
