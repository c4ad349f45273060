#include "platform/PVMainThreadHandOff.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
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

} // namespace
