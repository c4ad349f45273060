#include "device/hidThreads.h"
#include "device/hidCallback.h"
#include "device/packetQueue.h"
#include "device/presenterCodes.h"
#include "device/receiverIds.h"
#include "platform/HidBackend.h"
#include "sensor/motionThread.h"
#include "simulation/presenterReports.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The threads start once per process: each case runs in a process of its
// own, which runs the test again from its start. The engine's calibration
// folder is the test's, made in the test process and taken by the children
// (a child's own would outlive its _exit).
constexpr const char* kCalibrationVariable = "PELVARO_TEST_CALIBRATION_FOLDER";

class HidThreads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (std::getenv(kCalibrationVariable) == nullptr) {
            calibration.emplace();
            ASSERT_TRUE(calibration->isValid());
            setenv(kCalibrationVariable, calibration->path().toUtf8().constData(), 1);
        }
    }
    void TearDown() override
    {
        if (calibration.has_value()) {
            unsetenv(kCalibrationVariable);
        }
    }

    std::optional<QTemporaryDir> calibration;
};

/// In a child: the engine keeps its calibration in the test's folder.
void useTheTestsCalibrationFolder()
{
    setDcdFolderPath(std::getenv(kCalibrationVariable));
    putDcdPathIntoEnvironment();
}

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

// ---- Stopping them ----

/// Where the reader waits when it is told to stop.
enum class ReaderWait
{
    /// No receiver, on a backend that tells when a device comes.
    ForAnArrival,
    /// No receiver, on a backend that cannot tell: the pause before the
    /// next look.
    BeforeTheNextLook,
    /// A pause of the mode report's burst, as the receiver was opened.
    InTheModeBurst,
    /// For the open receiver's next report.
    ForAReport,
};

/// A receiver whose chosen wait lasts until the backend is interrupted;
/// its other waits end at once. Reports handed to it are read first, and
/// end a wait for a report.
class WaitingBackend final : public HidBackend
{
  public:
    explicit WaitingBackend(ReaderWait wait) : wait_(wait) {}

    void hand(const PresenterReport& report)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(report);
        changed_.notify_all();
    }
    /// Waits (up to a minute) until the reader has read every report handed
    /// to it and waits where it is to.
    bool readerWaits()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1),
                                 [this] { return waiting_ && reports_.empty(); });
    }
    /// Whether the interruption came while the reader waited there.
    bool interruptedWhileWaiting()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return interruptedWhileWaiting_;
    }
    bool interrupted()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return interrupted_;
    }

    std::vector<HidDeviceInfo> enumerate(int vendorId, int productId, int, int) override
    {
        if (wait_ == ReaderWait::ForAnArrival || wait_ == ReaderWait::BeforeTheNextLook) {
            return {};
        }
        return {
            {"waiting-receiver", static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId), 0, 0}};
    }
    HidOpenResult open(const std::string&, HidDeviceHandle& handle) override
    {
        handle = 1;
        return HidOpenResult::Opened;
    }
    int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer,
                size_t length, int timeoutMs) override
    {
        from = kHidNoDevice;
        std::unique_lock<std::mutex> lock(mutex_);
        if (reports_.empty() && wait_ == ReaderWait::ForAReport && timeoutMs > 0) {
            waitUntil(lock, [this] { return !reports_.empty(); });
        }
        if (reports_.empty() || interrupted_) {
            return kHidTimedOut;
        }
        const size_t count = std::min(length, reports_.front().size());
        std::memcpy(buffer, reports_.front().data(), count);
        reports_.pop_front();
        from = handles.front();
        changed_.notify_all();
        return static_cast<int>(count);
    }
    int write(HidDeviceHandle, const uint8_t*, size_t length) override { return static_cast<int>(length); }
    void close(HidDeviceHandle) override {}
    bool tellsArrivals() override { return wait_ == ReaderWait::ForAnArrival; }
    bool waitForArrival(uint64_t, int64_t) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitUntil(lock, [] { return false; });
        return false;
    }
    int64_t nowMicroseconds() override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepMicroseconds(int64_t) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait_ == ReaderWait::BeforeTheNextLook || wait_ == ReaderWait::InTheModeBurst) {
            waitUntil(lock, [] { return false; });
        }
    }
    void interrupt() override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        interrupted_ = true;
        interruptedWhileWaiting_ = waiting_;
        changed_.notify_all();
    }

  private:
    /// Waits until interrupted, or until `done` holds.
    void waitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done)
    {
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this, &done] { return interrupted_ || done(); });
        waiting_ = false;
    }

    const ReaderWait wait_;
    std::deque<PresenterReport> reports_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool interrupted_ = false;
    bool interruptedWhileWaiting_ = false;
};

/// Runs `stop` in the child and ends it: 0 when it returns, 9 when it has
/// not returned a minute later (a wait that nothing ends).
[[noreturn]] void exitOnceStopped(const std::function<int()>& stop)
{
    alarm(60);
    std::signal(SIGALRM, [](int) { _exit(9); });
    const int status = stop();
    std::fflush(nullptr);
    _exit(status);
}

/// The motion thread's loop without the engine, which no packet needs here.
void serveTheQueueWithoutTheEngine()
{
    runMotionLoop(nullptr, sharedPacketQueue());
}

/// The threads and a backend waiting as `wait` says, stopped once the
/// reader waits there: 0 when the stop returns having ended that wait.
[[noreturn]] void stopWhileTheReaderWaits(ReaderWait wait)
{
    exitOnceStopped([wait] {
        setHidCallback([](const PresenterEvent&) {});
        auto* backend = new WaitingBackend(wait);
        startHidThreads(&serveTheQueueWithoutTheEngine, backend);
        if (!backend->readerWaits()) {
            return 3;
        }
        stopHidThreads();
        return backend->interruptedWhileWaiting() ? 0 : 4;
    });
}

bool queueClosed()
{
    packetQueue* queue = sharedPacketQueue();
    pthread_mutex_lock(&queue->mutex);
    const bool closed = queue->closed != 0;
    pthread_mutex_unlock(&queue->mutex);
    return closed;
}

/// Three clicks reach the motion thread; the first is in flight (its event
/// held in the callback) when the stop comes. 0 when the stop waits for that
/// one to be served to the end and drops the two behind it.
[[noreturn]] void stopWhileAPacketIsInFlight()
{
    exitOnceStopped([] {
        useTheTestsCalibrationFolder();
        std::mutex mutex;
        std::condition_variable changed;
        int clicks = 0;
        bool released = false;
        bool served = false;
        setHidCallback([&](const PresenterEvent& event) {
            if (event.hotState != 1) {
                return;
            }
            std::unique_lock<std::mutex> lock(mutex);
            ++clicks;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            served = true;
        });
        auto* backend = new WaitingBackend(ReaderWait::ForAReport);
        backend->hand(buttonReport(0x46, presenterButtonHotClick));
        startHidThreads(motionThread, backend);
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!changed.wait_for(lock, std::chrono::minutes(1), [&] { return clicks == 1; })) {
                return 3;
            }
        }
        // Read while the first is served: they wait in the queue.
        backend->hand(buttonReport(0x46, presenterButtonHotClick));
        backend->hand(buttonReport(0x46, presenterButtonHotClick));
        if (!backend->readerWaits()) {
            return 3;
        }
        bool stopped = false;
        std::thread stopper([&] {
            stopHidThreads();
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        });
        while (!queueClosed()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stopped) {
                return 4; // returned with a packet in flight
            }
            released = true;
            changed.notify_all();
        }
        stopper.join();
        const std::lock_guard<std::mutex> lock(mutex);
        return served && clicks == 1 ? 0 : 5;
    });
}

// A stop ends whatever wait the reader is in, and the motion thread once the
// packet it serves is done: a quit while the receiver is looked for, opened
// or read, or while a packet is on its way, ends promptly.
TEST_F(HidThreads, AStopEndsTheReadersWaitAndThePacketInFlightAndJoinsBoth)
{
    const struct
    {
        const char* when;
        void (*child)();
    } cases[] = {
        {"waiting for a receiver to come", [] { stopWhileTheReaderWaits(ReaderWait::ForAnArrival); }},
        {"pausing before it looks for the receiver again",
         [] { stopWhileTheReaderWaits(ReaderWait::BeforeTheNextLook); }},
        {"sending the mode report to the receiver it opened",
         [] { stopWhileTheReaderWaits(ReaderWait::InTheModeBurst); }},
        {"waiting for the receiver's next report", [] { stopWhileTheReaderWaits(ReaderWait::ForAReport); }},
        {"a packet in flight on the motion thread, two behind it", &stopWhileAPacketIsInFlight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EXIT(c.child(), ::testing::ExitedWithCode(0), "");
    }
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
