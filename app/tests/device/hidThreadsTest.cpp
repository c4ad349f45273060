#include "device/hidThreads.h"
#include "device/hidCallback.h"
#include "device/receiverIds.h"
#include "sensor/motionThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <unistd.h>

namespace {

// The reader thread runs for the rest of the process: each case runs in a
// process of its own.
class HidThreads : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Starts the threads (twice: the second start does nothing) and waits for
// `count` events of the real reader; exits 0 when they are all "receiver
// absent", 1 otherwise, 3 when they do not come, 4 when a start fails.
[[noreturn]] void exitAfterAbsentEvents(int count)
{
    std::mutex mutex;
    std::condition_variable changed;
    int absent = 0;
    int other = 0;
    setHidCallback([&](const PresenterEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        (event == PresenterEvent{} ? absent : other) += 1;
        changed.notify_all();
    });
    if (startHidThreads(motionThread) != 0 || startHidThreads(motionThread) != 0) {
        _exit(4);
    }
    std::unique_lock<std::mutex> lock(mutex);
    const bool came =
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return absent + other >= count; });
    // Straight out: the reader thread is still running.
    std::fflush(nullptr);
    _exit(!came ? 3 : other == 0 ? 0 : 1);
}

std::atomic<int> motionThreadPolicy{-1};

void recordMotionThreadPolicy()
{
    motionThreadPolicy = sched_getscheduler(0);
}

// Starts the threads on a motion body that records its scheduling policy;
// exits 0 when it is the batch policy, 1 when another, 3 when the body does
// not run.
[[noreturn]] void exitWithMotionThreadPolicy()
{
    setHidCallback([](const PresenterEvent&) {});
    startHidThreads(recordMotionThreadPolicy);
    // Up to half a minute for the thread to come, as for the other waits.
    for (int tries = 0; tries < 3000 && motionThreadPolicy < 0; ++tries) {
        usleep(10'000);
    }
    std::fflush(nullptr);
    _exit(motionThreadPolicy < 0 ? 3 : motionThreadPolicy == SCHED_BATCH ? 0 : 1);
}

TEST_F(HidThreads, MotionThreadDoesNotPreemptTheReaderThatWakesIt)
{
    unsetenv(kReceiverOverrideVariable);
    EXPECT_EXIT(exitWithMotionThreadPolicy(), ::testing::ExitedWithCode(0), "");
}

// Without a receiver the reader looks again at its recheck interval, 5 s on
// hidapi, which watches the device folder.
TEST_F(HidThreads, ReaderOnHidapiReportsNoReceiverAndLooksAgain)
{
    unsetenv(kReceiverOverrideVariable);
    EXPECT_EXIT(exitAfterAbsentEvents(2), ::testing::ExitedWithCode(0), "");
}

} // namespace
