// The simulated presenter: its reports, the receiver backend that plays
// them, and the whole road from the reader to presenter events on the real
// engine.

#include "engineFixture.h"

#include "device/dongleReader.h"
#include "device/hidDevice.h"
#include "device/hidThreads.h"
#include "device/packetQueue.h"
#include "device/presenterCodes.h"
#include "sensor/defaultScd.h"
#include "simulation/SimulatedPresenterBackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

int16_t wordAt(const PresenterReport& report, size_t at)
{
    // This reads a little-endian signed 16-bit word. For example, bytes 0xFE then 0xFF give
    // 0xFFFE, which is -2 as int16_t.
    return static_cast<int16_t>(report[at] | report[at + 1] << 8);
}

TEST(PresenterScenario, PlaysStatusButtonsAndSamplesInScriptOrder)
{
    const PresenterMotion::Options motion{.seed = 4, .gyroOffset = {0.01, 0, 0}, .accNoise = 0.02, .gyroNoise = 0.002};
    // The first counter is set two below the wrap, so the samples cross 0xFFFF to 0x0000.
    PresenterScenario scenario({.deviceNumber = 3, .firstCounter = 0xFFFE, .motion = motion});
    const std::array<uint8_t, 8> version{1, 2, 3, 4, 5, 6, 7, 8};
    // Three status reports, five 8 ms samples from 0.04 s, one button and one firmware report make
    // the 5 + 5 reports counted below.
    scenario.identity().paired().battery(80).still(0.04).button(presenterButtonHotClick).firmware(version);
    EXPECT_EQ(scenario.periodUs(), 8000u);
    EXPECT_EQ(scenario.reportCount(), 5 + 5);

    std::vector<PresenterScenario::TimedReport> reports;
    while (auto timed = scenario.next()) {
        reports.push_back(*timed);
    }
    ASSERT_EQ(reports.size(), 10u);
    for (const auto& timed : reports) {
        EXPECT_EQ(timed.report[0], kPresenterReportId);
        // Byte 2 carries the device number on every kind of report.
        EXPECT_EQ(timed.report[2], 3);
    }
    const uint8_t statusCodes[] = {receiverStatusIdentity, receiverStatusPaired, receiverStatusBattery};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[i].timeUs, 0);
        // Byte 1 is 8 on each status report, 1 on samples and 3 on the button report.
        EXPECT_EQ(reports[i].report[1], 8);
        EXPECT_EQ(reports[i].report[3], statusCodes[i]);
    }
    EXPECT_EQ(reports[2].report[5], 80) << "the battery level at packet byte 6";

    // The samples: the motion's counts, the counter from 0xFFFE on.
    PresenterMotion presenter(kDefaultScdBlock, motion);
    presenter.still(0.04);
    const uint16_t counters[] = {0xFFFE, 0xFFFF, 0x0000, 0x0001, 0x0002};
    for (size_t i = 0; i < 5; ++i) {
        const auto& report = reports[3 + i].report;
        const auto& sample = presenter.next()->counts;
        SCOPED_TRACE(i);
        // Sample i is due at 8000*(i+1) microseconds, from 8 ms for the first to 40 ms for the
        // fifth.
        EXPECT_EQ(reports[3 + i].timeUs, 8000 * static_cast<int64_t>(i + 1));
        EXPECT_EQ(report[1], 1);
        // The layout is: counter at bytes 3-4, temperature at 5-6, gyroscope at 7-12 and
        // accelerometer at 13-18.
        EXPECT_EQ(static_cast<uint16_t>(wordAt(report, 3)), counters[i]);
        EXPECT_EQ(wordAt(report, 5), sample.temperature);
        for (size_t axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(wordAt(report, 7 + 2 * axis), sample.gyroscope[axis]);
            EXPECT_EQ(wordAt(report, 13 + 2 * axis), sample.accelerometer[axis]);
        }
    }
    EXPECT_EQ(reports[8].timeUs, 40000) << "with the sample before it";
    EXPECT_EQ(reports[8].report[1], 3);
    EXPECT_EQ(reports[8].report[3], presenterButtonHotClick);
    EXPECT_TRUE(std::equal(version.begin(), version.end(), reports[9].report.begin() + 5));

    scenario.rewind();
    // rewind restarts the script from the identity report.
    EXPECT_EQ(scenario.next()->report, reports[0].report);
}

TEST(PresenterScenario, LostSamplesSkipTheirCounterValues)
{
    PresenterScenario scenario({.firstCounter = 0x7FFE});
    // Counters 0x7FFE and 0x7FFF are sent first. The gap skips 0x8000 to 0x8002, so the next
    // counter is 0x8003. The times skip 24, 32 and 40 ms.
    scenario.still(0.016).gap(3).still(0.016);
    std::vector<uint16_t> counters;
    std::vector<int64_t> times;
    while (auto timed = scenario.next()) {
        counters.push_back(static_cast<uint16_t>(wordAt(timed->report, 3)));
        times.push_back(timed->timeUs);
    }
    EXPECT_EQ(counters, (std::vector<uint16_t>{0x7FFE, 0x7FFF, 0x8003, 0x8004}));
    EXPECT_EQ(times, (std::vector<int64_t>{8000, 16000, 48000, 56000}));
}

TEST(SimulatedPresenterBackend, PlaysTheScenarioOnItsClock)
{
    PresenterScenario scenario({});
    scenario.paired().still(0.016);
    // With the virtual clock, time moves only through sleeps and waiting reads, so the times below
    // can be asserted exactly.
    SimulatedPresenterBackend hid(std::move(scenario), SimulatedPresenterBackend::Clock::Virtual);

    // Whatever vendor and product are asked for come back on the single device.
    const auto found = hid.enumerate(0x1234, 0x5678, 0, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].vendorId, 0x1234);
    EXPECT_EQ(found[0].productId, 0x5678);
    HidDeviceHandle handle = kHidNoDevice;
    EXPECT_EQ(hid.open("elsewhere", handle), HidOpenResult::NotFound);
    uint8_t buffer[80] = {};
    // Handle 1 was never opened, so it reads as removed.
    EXPECT_EQ(hid.read(1, buffer, sizeof buffer, 10), kHidRemoved) << "not open";

    // The first sample still arrives 8000 us after start despite this 1000 us sleep, which shows
    // the script's times count from the open.
    hid.sleepMicroseconds(1000);
    ASSERT_EQ(hid.open(found[0].path, handle), HidOpenResult::Opened);
    const int64_t start = hid.nowMicroseconds();
    EXPECT_EQ(hid.read(handle, nullptr, 64, 10), kHidRefused);
    EXPECT_EQ(hid.read(handle, buffer, sizeof buffer, 10), 64) << "the status is due at once";
    EXPECT_EQ(buffer[3], receiverStatusPaired);
    // A 5 ms wait times out, and the clock moves by exactly that wait.
    EXPECT_EQ(hid.read(handle, buffer, sizeof buffer, 5), kHidTimedOut) << "the first sample comes at 8 ms";
    EXPECT_EQ(hid.nowMicroseconds(), start + 5000);
    // The read waits until the 8 ms sample and copies only the 4 bytes that fit.
    EXPECT_EQ(hid.read(handle, buffer, 4, 100), 4) << "a short buffer takes the start of the report";
    EXPECT_EQ(hid.nowMicroseconds(), start + 8000);
    EXPECT_EQ(hid.write(handle, buffer, 32), 32) << "mode reports are taken";
    EXPECT_FALSE(hid.finished());
    // The sample at 16 ms is the last one. Once it is delivered the backend reports finished, and
    // later reads time out.
    EXPECT_EQ(hid.read(handle, buffer, sizeof buffer, 100), 64);
    EXPECT_TRUE(hid.finished());
    EXPECT_EQ(hid.read(handle, buffer, sizeof buffer, 100), kHidTimedOut);
    hid.close(handle);
    // After close, writes report the device as removed.
    EXPECT_EQ(hid.write(handle, buffer, 32), kHidRemoved);
}

/// The reader on the simulated receiver, its packets served on the real engine.
class SimulatedRoad : public ReaderRoadTest
{
  protected:
    /// Every report read and served; the movements reported, in order.
    std::vector<PresenterEvent> run(PresenterScenario scenario)
    {
        SimulatedPresenterBackend hid(std::move(scenario), SimulatedPresenterBackend::Clock::Virtual);
        // The reader runs until the whole scenario is played. Events without movement are then
        // dropped from the returned list.
        readAndServe(hid, [&] { return hid.finished(); });
        std::vector<PresenterEvent> moves;
        std::copy_if(events.begin(), events.end(), std::back_inserter(moves),
                     [](const PresenterEvent& e) { return e.dx != 0 || e.dy != 0; });
        return moves;
    }
};

TEST_F(SimulatedRoad, StillPresenterMovesNothingAfterTheCentring)
{
    PresenterScenario scenario({.deviceNumber = 4,
                                .firstCounter = 0x7000,
                                .motion = {.seed = 9, .gyroOffset = {0.02, -0.01, 0.015}, .accNoise = 0.02,
                                           .gyroNoise = 0.002}});
    scenario.identity().paired().battery(55).still(40.0);
    const std::vector<PresenterEvent> moves = run(std::move(scenario));
    ASSERT_FALSE(moves.empty());
    // The first movement is the centring jump, and it carries battery level 55 in its last field.
    // It must also be the only movement despite the gyroscope offset and noise.
    EXPECT_EQ(moves.front(), (PresenterEvent{1, 1, 2560, -1600, 0, 0, 55}));
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_TRUE(std::find(events.begin(), events.end(), PresenterEvent{1, 1, 0, 0, 0, 0, 55}) != events.end())
        << "the battery level reported";
    // The bridge takes the device number from the identity report.
    EXPECT_EQ(motionBridge().deviceIdentity[0], 4);
}

TEST_F(SimulatedRoad, TurnsAboutTheVerticalMoveThePointerOneWayEach)
{
    PresenterScenario scenario({.deviceNumber = 0x41,
                                .motion = {.seed = 5, .gyroOffset = {0.01, 0.01, -0.01}, .accNoise = 0.02,
                                           .gyroNoise = 0.002}});
    // The 3 s still comes before a turn of 0.25 rad/s for 1 s, which is a quarter radian.
    scenario.identity().still(3.0).turn({0, 0, 1}, 0.25, 1.0).still(1.0);
    std::vector<PresenterEvent> moves = run(scenario);
    ASSERT_GT(moves.size(), 50u);
    // The centring jump is removed so that only movements caused by the turn are checked for
    // direction.
    moves.erase(moves.begin()); // the centring
    EXPECT_TRUE(std::all_of(moves.begin(), moves.end(), [](const PresenterEvent& e) { return e.dx >= 0; }));
    int64_t right = 0;
    for (const PresenterEvent& e : moves) {
        right += e.dx;
    }
    EXPECT_GT(right, 1500) << "a quarter radian of a view half a radian wide";

    PresenterScenario back({.deviceNumber = 0x42, .motion = {.seed = 6, .accNoise = 0.02, .gyroNoise = 0.002}});
    back.identity().still(3.0).turn({0, 0, 1}, -0.25, 1.0).still(1.0);
    // The events and the bridge are both reset so the second run's checks see only the opposite
    // turn.
    events.clear();
    resetMotionBridge();
    moves = run(back);
    ASSERT_GT(moves.size(), 50u);
    moves.erase(moves.begin());
    EXPECT_TRUE(std::all_of(moves.begin(), moves.end(), [](const PresenterEvent& e) { return e.dx <= 0; }));
}

// The program's threads on the simulated receiver in real time: exits 0
// once the motion thread reported the pointer moving right.
[[noreturn]] void threadsReportATurn()
{
    setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
    std::mutex mutex;
    std::condition_variable changed;
    int right = 0;
    setHidCallback([&](const PresenterEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        // The upper bound leaves out a jump as large as the 2560 centring seen above, so only
        // small rightward moves count.
        if (event.dx > 0 && event.dx < 1000) {
            ++right;
            changed.notify_all();
        }
    });
    PresenterScenario scenario({.deviceNumber = 2, .motion = {.seed = 1, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().still(0.5).turn({0, 0, 1}, 0.3, 1.0).still(0.5);
    // No Clock is given here, so the backend runs in real time. The threads are handed a backend
    // created with new.
    if (startHidThreads(motionThread, new SimulatedPresenterBackend(std::move(scenario))) != 0) {
        _exit(4);
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate guards against spurious wakeups. Waiting stops after 60 s or once 20 rightward
    // moves have been counted.
    const bool came = changed.wait_for(lock, std::chrono::seconds(60), [&] { return right >= 20; });
    // _exit skips stdio cleanup, so buffered output is flushed by hand first.
    std::fflush(nullptr);
    _exit(came ? 0 : 3);
}

TEST(SimulatedPresenterThreads, ReaderAndMotionThreadCarryATurnToEvents)
{
    // The threadsafe style re-runs the test binary for the child, which matters because the child
    // starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(threadsReportATurn(), ::testing::ExitedWithCode(0), "");
}

} // namespace
