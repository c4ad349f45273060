/*
 * Tests a queue of item pointers kept as a doubly linked list with a head and a tail, filled and
 * emptied at either end one item or one burst at a time. Each case gets a fresh queue: setup runs
 * packetQueueInitSync and then packetQueueInit, and teardown closes the queue before destroying
 * its sync objects. A call that should block is started on another thread and must still be
 * pending after `settle`; a close must then release it with null, zero or 1. Other cases make
 * allocations fail, where a push must leave the queue as it was, and run several producers at
 * once, where each producer's items must come out in the order it pushed them.
 */
#include "device/packetQueue.h"
#include "support/allocationCounter.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough for a thread that would not block to have finished.
constexpr auto settle = 50ms;

class PacketQueue : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both return 0 on success; on a null queue they return 1, as the null-argument case
        // checks.
        ASSERT_EQ(packetQueueInitSync(&queue), 0);
        ASSERT_EQ(packetQueueInit(&queue), 0);
    }
    void TearDown() override
    {
        // Closing first frees any nodes a case left behind and releases any thread still waiting
        // in a pop or a walk, before the sync objects are destroyed.
        packetQueueClose(&queue);
        packetQueueDestroySync(&queue);
    }

    // Reads the links without taking the lock, so it is called only when no other thread is using
    // the queue.
    std::vector<int*> contents()
    {
        std::vector<int*> items;
        for (packetQueueNode* node = queue.head; node != nullptr; node = node->next) {
            items.push_back(static_cast<int*>(node->item));
        }
        return items;
    }

    // Value-initialised, so every pointer and counter is null or zero before packetQueueInitSync
    // runs.
    packetQueue queue{};
    // The queue holds only these addresses; the values let a check tell which item came out.
    int items[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};

// Pushing at one end and popping at the other gives first in, first out; pushing and popping at
// the same end gives last in, first out, so "back to back" pops items 7, 6, ..., 0.
TEST_F(PacketQueue, BothEndsKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        int (*push)(packetQueue*, void*);
        void* (*pop)(packetQueue*);
        // True when push and pop use the same end, which makes the i-th pop return items[7 - i].
        bool reversed;
    } cases[] = {
        {"back to front", packetQueuePushBack, packetQueuePopFront, false},
        {"front to back", packetQueuePushFront, packetQueuePopBack, false},
        {"back to back", packetQueuePushBack, packetQueuePopBack, true},
        {"front to front", packetQueuePushFront, packetQueuePopFront, true},
    };
    for (const Case& c : cases) {
        for (int& item : items) {
            ASSERT_EQ(c.push(&queue, &item), 0) << c.name;
        }
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(c.pop(&queue), &items[c.reversed ? 7 - i : i]) << c.name << " item " << i;
        }
        EXPECT_EQ(queue.head, nullptr) << c.name;
        EXPECT_EQ(queue.tail, nullptr) << c.name;
    }
}

// Push back 1, push front 0, push back 2 gives 0, 1, 2; each later pop must clear the outward link
// of the new end and leave head equal to tail once one item is left.
TEST_F(PacketQueue, LinksStayConsistentWhenBothEndsAreUsed)
{
    packetQueuePushBack(&queue, &items[1]);
    packetQueuePushFront(&queue, &items[0]);
    packetQueuePushBack(&queue, &items[2]);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[0], &items[1], &items[2]}));
    EXPECT_EQ(packetQueuePopBack(&queue), &items[2]);
    EXPECT_EQ(queue.tail->next, nullptr);
    EXPECT_EQ(packetQueuePopFront(&queue), &items[0]);
    EXPECT_EQ(queue.head->previous, nullptr);
    EXPECT_EQ(queue.head, queue.tail);
    EXPECT_EQ(packetQueuePopFront(&queue), &items[1]);
    EXPECT_EQ(queue.head, nullptr);
}

// Every null queue, item or callback is refused with 1 (pops give null), and a close or destroy of
// a null queue does nothing; the one queued item is still there afterwards.
TEST_F(PacketQueue, NullArgumentsAreRefusedAndChangeNothing)
{
    packetQueuePushBack(&queue, &items[0]);
    EXPECT_EQ(packetQueuePushBack(&queue, nullptr), 1);
    EXPECT_EQ(packetQueuePushFront(&queue, nullptr), 1);
    EXPECT_EQ(packetQueuePushBack(nullptr, &items[1]), 1);
    EXPECT_EQ(packetQueuePushFront(nullptr, &items[1]), 1);
    EXPECT_EQ(packetQueuePopFront(nullptr), nullptr);
    EXPECT_EQ(packetQueuePopBack(nullptr), nullptr);
    EXPECT_EQ(packetQueueForEach(nullptr, [](void*) {}), 1);
    EXPECT_EQ(packetQueueForEach(&queue, nullptr), 1);
    EXPECT_EQ(packetQueueInit(nullptr), 1);
    EXPECT_EQ(packetQueueInitSync(nullptr), 1);
    packetQueueClose(nullptr);
    packetQueueDestroySync(nullptr);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[0]}));
}

// A pop on an empty open queue blocks until something is pushed, then returns that item.
TEST_F(PacketQueue, PopOnEmptyQueueWaitsForThePush)
{
    auto popped = std::async(std::launch::async, [this] { return packetQueuePopFront(&queue); });
    EXPECT_EQ(popped.wait_for(settle), std::future_status::timeout);
    ASSERT_EQ(packetQueuePushBack(&queue, &items[3]), 0);
    EXPECT_EQ(popped.get(), &items[3]);
}

// A close wakes both waiting pops with null; from then on pushes and walks return 1 and a pop
// returns null at once instead of blocking.
TEST_F(PacketQueue, CloseReleasesWaitingPopsAndRefusesLaterPushes)
{
    auto front = std::async(std::launch::async, [this] { return packetQueuePopFront(&queue); });
    auto back = std::async(std::launch::async, [this] { return packetQueuePopBack(&queue); });
    EXPECT_EQ(front.wait_for(settle), std::future_status::timeout);
    packetQueueClose(&queue);
    EXPECT_EQ(front.get(), nullptr);
    EXPECT_EQ(back.get(), nullptr);
    EXPECT_EQ(packetQueuePushBack(&queue, &items[0]), 1);
    EXPECT_EQ(packetQueuePushFront(&queue, &items[0]), 1);
    EXPECT_EQ(packetQueuePopFront(&queue), nullptr);
    EXPECT_EQ(packetQueueForEach(&queue, [](void*) {}), 1);
    EXPECT_EQ(queue.head, nullptr);
}

// A close frees the nodes and sets closed to 1 but leaves the items themselves alone: each one
// still holds its value, and the code that allocated it deletes it.
TEST_F(PacketQueue, CloseFreesNodesButLeavesItemsToTheirOwner)
{
    std::vector<int*> owned;
    for (int i = 0; i < 4; ++i) {
        owned.push_back(new int(i));
        packetQueuePushBack(&queue, owned.back());
    }
    packetQueueClose(&queue);
    EXPECT_EQ(queue.head, nullptr);
    EXPECT_EQ(queue.tail, nullptr);
    EXPECT_EQ(queue.closed, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(*owned[i], i); // still alive: the sanitizer build would catch a free
        delete owned[i];
    }
}

// packetQueueForEach takes a plain function pointer, so its callbacks are lambdas without
// captures, and they report back through globals like this one.
std::atomic<int> walkedSum{0};

// The walk visits the items front to back without removing any, returns 0, and leaves walkers at 0
// once it returns.
TEST_F(PacketQueue, ForEachVisitsFrontToBackAndKeepsTheItems)
{
    static std::vector<int> order;
    order.clear();
    for (int i = 0; i < 5; ++i) {
        packetQueuePushBack(&queue, &items[i]);
    }
    EXPECT_EQ(packetQueueForEach(&queue, [](void* item) { order.push_back(*static_cast<int*>(item)); }), 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(contents().size(), 5u);
    EXPECT_EQ(queue.walkers, 0u);
}

// On an empty queue the walk waits for an item and then visits it: pushing items[6] gives a sum of
// 6 and a return of 0.
TEST_F(PacketQueue, ForEachOnEmptyQueueWaitsForAnItem)
{
    walkedSum = 0;
    auto walk = std::async(std::launch::async, [this] {
        return packetQueueForEach(&queue, [](void* item) { walkedSum += *static_cast<int*>(item); });
    });
    EXPECT_EQ(walk.wait_for(settle), std::future_status::timeout);
    packetQueuePushBack(&queue, &items[6]);
    EXPECT_EQ(walk.get(), 0);
    EXPECT_EQ(walkedSum, 6);
}

// A walk that waited on an empty queue and was ended by a close returns 1, not 0.
TEST_F(PacketQueue, ForEachOnEmptyQueueEndsWhenTheQueueCloses)
{
    auto walk = std::async(std::launch::async, [this] { return packetQueueForEach(&queue, [](void*) {}); });
    EXPECT_EQ(walk.wait_for(settle), std::future_status::timeout);
    packetQueueClose(&queue);
    EXPECT_EQ(walk.get(), 1);
}

// Shared with the walk's capture-free callback, which signals its start and then waits for the
// test's release.
std::promise<void>* walkEntered = nullptr;
std::shared_future<void>* walkMayEnd = nullptr;

// While a walk's callback runs, a push and a pop on other threads both wait; once the walk
// returns, the push succeeds and the pop gets an item.
TEST_F(PacketQueue, WritersWaitWhileAWalkIsInProgress)
{
    std::promise<void> entered;
    std::promise<void> mayEnd;
    std::shared_future<void> mayEndFuture = mayEnd.get_future().share();
    walkEntered = &entered;
    walkMayEnd = &mayEndFuture;
    packetQueuePushBack(&queue, &items[0]);

    auto walk = std::async(std::launch::async, [this] {
        return packetQueueForEach(&queue, [](void*) {
            walkEntered->set_value();
            walkMayEnd->wait();
        });
    });
    // Waiting for the callback to start makes sure the walk is under way before the push and the
    // pop begin.
    entered.get_future().wait();
    auto push = std::async(std::launch::async, [this] { return packetQueuePushBack(&queue, &items[1]); });
    auto pop = std::async(std::launch::async, [this] { return packetQueuePopFront(&queue); });
    EXPECT_EQ(push.wait_for(settle), std::future_status::timeout);
    // A zero wait is enough here, since the push's wait has already given the pop the settle time.
    EXPECT_EQ(pop.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    mayEnd.set_value();
    EXPECT_EQ(walk.get(), 0);
    EXPECT_EQ(push.get(), 0);
    EXPECT_NE(pop.get(), nullptr);
}

// With allocations failing, each push returns 1 and leaves the queue as it was, whether it held
// one item or none.
TEST_F(PacketQueue, PushWhileAllocationsFailLeavesTheQueueUnchanged)
{
    packetQueuePushBack(&queue, &items[0]);
    int back = 0;
    int front = 0;
    int intoEmpty = 0;
    // A second queue, set up and destroyed by this case itself, since the fixture manages only
    // `queue`.
    packetQueue empty{};
    packetQueueInitSync(&empty);
    packetQueueInit(&empty);
    {
        vnx::test::FailingAllocations failing;
        back = packetQueuePushBack(&queue, &items[1]);
        front = packetQueuePushFront(&queue, &items[2]);
        intoEmpty = packetQueuePushBack(&empty, &items[3]);
    }
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(intoEmpty, 1);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[0]}));
    EXPECT_EQ(empty.head, nullptr);
    packetQueueDestroySync(&empty);
}

// Four producers push 5000 items each, and the value p * 5000 + i identifies its producer and
// position: 10003 comes from producer 2 and must be that producer's item 3.
TEST_F(PacketQueue, ManyProducersOneConsumerLoseNothing)
{
    constexpr int producers = 4;
    constexpr int perProducer = 5000;
    // Static, so the producer lambdas reach the values without capturing them and their addresses
    // stay valid until the consumer reads them.
    static int values[producers][perProducer];
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([this, p] {
            for (int i = 0; i < perProducer; ++i) {
                values[p][i] = p * perProducer + i;
                // A refused push is tried again, so none of the 20000 values is lost.
                while (packetQueuePushBack(&queue, &values[p][i]) != 0) {
                }
            }
        });
    }
    // Each producer's items come out in the order it pushed them.
    int next[producers] = {};
    for (int n = 0; n < producers * perProducer; ++n) {
        // The pop blocks while the producers are behind; the consumer takes exactly 20000 items,
        // so it never waits on a queue that will get no more.
        const int value = *static_cast<int*>(packetQueuePopFront(&queue));
        const int p = value / perProducer;
        ASSERT_EQ(value % perProducer, next[p]);
        ++next[p];
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(queue.head, nullptr);
}

// Bursts are linked in behind whatever is already queued and keep their own order, so single
// pushes and bursts interleave as 0, 1, 2, 3, 4.
TEST_F(PacketQueue, BurstsKeepTheirOrderAmongSinglePushes)
{
    void* burst[] = {&items[1], &items[2], &items[3]};
    ASSERT_EQ(packetQueuePushBack(&queue, &items[0]), 0);
    EXPECT_EQ(packetQueuePushBackAll(&queue, burst, 3), 3u);
    ASSERT_EQ(packetQueuePushBack(&queue, &items[4]), 0);
    // A burst of zero items queues nothing and returns 0.
    EXPECT_EQ(packetQueuePushBackAll(&queue, burst, 0), 0u);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[0], &items[1], &items[2], &items[3], &items[4]}));

    // Taken from the front, as many as there is room for; the rest wait.
    void* taken[8] = {};
    // A batch pop takes at most as many items as there is room for: 2 of the 5 here, then the 3
    // that are left even though 8 would fit.
    ASSERT_EQ(packetQueuePopFrontAll(&queue, taken, 2), 2u);
    EXPECT_EQ(taken[0], &items[0]);
    EXPECT_EQ(taken[1], &items[1]);
    ASSERT_EQ(packetQueuePopFrontAll(&queue, taken, 8), 3u);
    EXPECT_EQ(taken[0], &items[2]);
    EXPECT_EQ(taken[1], &items[3]);
    EXPECT_EQ(taken[2], &items[4]);
    EXPECT_EQ(queue.head, nullptr);
    EXPECT_EQ(queue.tail, nullptr);

    // A null item ends the burst there.
    void* broken[] = {&items[5], nullptr, &items[6]};
    // A null ends the burst: items[5] is queued, items[6] is not, and the return is 1.
    EXPECT_EQ(packetQueuePushBackAll(&queue, broken, 3), 1u);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[5]}));
}

// A batch pop waiting on an empty queue returns only once, with all five items of the burst in
// order, not just the first.
TEST_F(PacketQueue, AWaitingConsumerTakesAWholeBurstInOneWakeUp)
{
    void* taken[8] = {};
    auto popped = std::async(std::launch::async, [&] { return packetQueuePopFrontAll(&queue, taken, 8); });
    EXPECT_EQ(popped.wait_for(settle), std::future_status::timeout);
    void* burst[] = {&items[0], &items[1], &items[2], &items[3], &items[4]};
    ASSERT_EQ(packetQueuePushBackAll(&queue, burst, 5), 5u);
    // One return of the waiting call, with every item of the burst in order.
    ASSERT_EQ(popped.get(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(taken[i], &items[i]) << i;
    }
}

// The deadline is an absolute steady-clock time in nanoseconds, and `closed` reports whether the
// queue was closed; queued items are taken whatever the deadline, and with nothing queued a past
// deadline returns 0 at once.
TEST_F(PacketQueue, ATimedPopTakesWhatWaitsOrEndsAtItsDeadlineAndTellsAClosedQueue)
{
    const auto nowNs = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    void* taken[4] = {};
    bool closed = true;
    // A deadline gone by: nothing waits, the call returns at once.
    EXPECT_EQ(packetQueuePopFrontAllBefore(&queue, taken, 4, nowNs() - 1'000'000, &closed), 0u);
    EXPECT_FALSE(closed);
    // A deadline ahead: the wait ends with the burst that comes first.
    auto popped = std::async(std::launch::async, [&] {
        // Sixty seconds ahead, so the wait ends only through the burst.
        return packetQueuePopFrontAllBefore(&queue, taken, 4, nowNs() + 60'000'000'000, &closed);
    });
    EXPECT_EQ(popped.wait_for(settle), std::future_status::timeout);
    void* burst[] = {&items[0], &items[1]};
    ASSERT_EQ(packetQueuePushBackAll(&queue, burst, 2), 2u);
    ASSERT_EQ(popped.get(), 2u);
    EXPECT_EQ(taken[0], &items[0]);
    EXPECT_EQ(taken[1], &items[1]);
    EXPECT_FALSE(closed);
    // What waits is taken whatever the deadline.
    packetQueuePushBack(&queue, &items[2]);
    // A null `closed` pointer is accepted, and a deadline of 0 does not stop items already queued
    // from being taken.
    EXPECT_EQ(packetQueuePopFrontAllBefore(&queue, taken, 4, 0, nullptr), 1u);
    EXPECT_EQ(taken[0], &items[2]);
    // Closed, also during the wait.
    auto waiting = std::async(std::launch::async, [&] {
        return packetQueuePopFrontAllBefore(&queue, taken, 4, nowNs() + 60'000'000'000, &closed);
    });
    EXPECT_EQ(waiting.wait_for(settle), std::future_status::timeout);
    packetQueueClose(&queue);
    EXPECT_EQ(waiting.get(), 0u);
    EXPECT_TRUE(closed);
    closed = false;
    // A null queue returns 0 and is reported as closed.
    EXPECT_EQ(packetQueuePopFrontAllBefore(nullptr, taken, 4, 0, &closed), 0u);
    EXPECT_TRUE(closed);
}

// Once closed, a waiting batch pop returns 0, and later bursts and batch pops move nothing, as
// they do on a null queue.
TEST_F(PacketQueue, BurstsOnAClosedQueueMoveNothing)
{
    void* taken[4] = {};
    auto waiting = std::async(std::launch::async, [&] { return packetQueuePopFrontAll(&queue, taken, 4); });
    EXPECT_EQ(waiting.wait_for(settle), std::future_status::timeout);
    packetQueueClose(&queue);
    EXPECT_EQ(waiting.get(), 0u);
    void* burst[] = {&items[0], &items[1]};
    EXPECT_EQ(packetQueuePushBackAll(&queue, burst, 2), 0u);
    EXPECT_EQ(packetQueuePopFrontAll(&queue, taken, 4), 0u);
    EXPECT_EQ(packetQueuePushBackAll(nullptr, burst, 2), 0u);
    EXPECT_EQ(packetQueuePopFrontAll(nullptr, taken, 4), 0u);
    EXPECT_EQ(queue.head, nullptr);
}

// When allocations fail, a burst queues none of its items and returns 0, so the caller still has
// the whole burst.
TEST_F(PacketQueue, BurstWhileAllocationsFailLeavesItWithTheCaller)
{
    packetQueuePushBack(&queue, &items[0]);
    void* burst[] = {&items[1], &items[2]};
    size_t queued = 0;
    {
        vnx::test::FailingAllocations failing;
        queued = packetQueuePushBackAll(&queue, burst, 2);
    }
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(contents(), (std::vector<int*>{&items[0]}));
}

// Four producers push 6000 items each in bursts of 6; 6000 is a multiple of 6, so i + k stays
// inside the producer's row.
TEST_F(PacketQueue, ManyBurstingProducersOneBatchConsumerLoseNothing)
{
    constexpr int producers = 4;
    constexpr int perProducer = 6000;
    constexpr int burst = 6;
    static int values[producers][perProducer];
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([this, p] {
            for (int i = 0; i < perProducer; i += burst) {
                void* items[burst];
                for (int k = 0; k < burst; ++k) {
                    values[p][i + k] = p * perProducer + i + k;
                    items[k] = &values[p][i + k];
                }
                size_t queued = 0;
                // A burst queued only in part is resumed from items + queued, so no item is pushed
                // twice or skipped.
                while (queued < burst) {
                    queued += packetQueuePushBackAll(&queue, items + queued, burst - queued);
                }
            }
        });
    }
    // Each producer's items come out in the order it pushed them.
    int next[producers] = {};
    int received = 0;
    void* taken[16];
    while (received < producers * perProducer) {
        const size_t count = packetQueuePopFrontAll(&queue, taken, 16);
        // On an open queue the batch pop waits rather than return 0, so an empty batch here means
        // an item went missing.
        ASSERT_GT(count, 0u);
        for (size_t k = 0; k < count; ++k) {
            const int value = *static_cast<int*>(taken[k]);
            const int p = value / perProducer;
            ASSERT_EQ(value % perProducer, next[p]);
            ++next[p];
        }
        received += static_cast<int>(count);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(queue.head, nullptr);
}

// Every call returns the same non-null queue.
TEST(SharedPacketQueue, IsOneInstance)
{
    EXPECT_NE(sharedPacketQueue(), nullptr);
    EXPECT_EQ(sharedPacketQueue(), sharedPacketQueue());
}

} // namespace
