/*
 * Runs DongleReader against FakeHidBackend on a virtual microsecond clock and checks, over time,
 * the presence events it reports, the mode reports it writes to each receiver interface, the
 * packets it queues from reports, how often it reopens the receiver, and the shared presenter
 * state it clears. The ReceiverTest fixture supplies the backend hid, the queue, the recorded
 * events and the shared atomic flags. runUntil builds a reader over these, stops it once the clock
 * reaches a limit and keeps its final State. Tests that need several cases build their own
 * FakeHidBackend for each one and call hidDeviceAttach with the fixture's hid and queue before
 * that backend goes out of scope.
 */
#include "deviceFixtures.h"

#include "device/dongleReader.h"
#include "device/receiverIds.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>

namespace {

// The receiver's main interface; it is reused by most tests and is the first entry of interfaces
// below.
const HidDeviceInfo receiver{"/dev/hidraw5", kReceiverVendorId, kReceiverProductId, 0xFF00, 1};

// One burst: 256 slots, 100 µs apart.
constexpr int64_t kBurstUs = 25'600;

// A default-built event, which is how the reader reports that no receiver is there.
const PresenterEvent absent{};

// The first field is 1 (read later as dongleInsert) and the last is the info word, 0 unless given.
PresenterEvent inserted(uint64_t info = 0)
{
    return PresenterEvent{1, 0, 0, 0, 0, 0, info};
}

class Reader : public ReceiverTest
{
  protected:
    /// Runs a reader until the virtual clock reaches `untilUs`; `atEachStep`
    /// runs before each open and each receive, on the reader's thread.
    void runUntil(int64_t untilUs, DongleReader::State initial = {}, ReceiverIds ids = {},
                  const std::function<void(int64_t)>& atEachStep = {})
    {
        // The reader is built over the fixture's backend and queue with the given ids and starting
        // state.
        DongleReader reader(hid, &queue, ids, initial);
        // The stop predicate is called at each step; it runs the hook with the current time and
        // stops the reader once that time reaches untilUs.
        reader.run([&] {
            const int64_t now = hid.nowMicroseconds();
            if (atEachStep) {
                atEachStep(now);
            }
            return now >= untilUs;
        });
        // Kept so tests can inspect fields such as linkSettled after the run.
        finalState = reader.state();
    }

    // The time of each write, in the order made.
    std::vector<int64_t> writeTimes() const
    {
        std::vector<int64_t> times;
        for (const auto& write : hid.writes()) {
            times.push_back(write.timeUs);
        }
        return times;
    }

    DongleReader::State finalState;
};

TEST_F(Reader, ReportsTheReceiverAbsentEveryHalfSecondThenBurstsOnceAtPlugIn)
{
    hid.plugAt(1'200'000, receiver);
    runUntil(1'600'000);

    const std::vector<TimedEvent> expected = {
        {0, absent}, {500'000, absent}, {1'000'000, absent}, {1'500'000 + kBurstUs, inserted()}};
    EXPECT_EQ(events, expected);
    const auto writes = hid.writes();
    ASSERT_EQ(writes.size(), 1u) << "one receiver: slot 0 takes the report, the other slots refuse it";
    EXPECT_EQ(writes[0].timeUs, 1'500'000);
    EXPECT_EQ(writes[0].data, modeReportBytes(false));
    EXPECT_EQ(receiverOpen.load(), 1);
}

TEST_F(Reader, AbsentReceiverClearsThePresenterState)
{
    // Stale presenter state is set before the run; the single absent report at time 0 must reset
    // every flag to 0.
    presenterPairState.store(1);
    presenterInfoWord.store(77);
    hotButtonState.store(2);
    pointerButtonDown.store(1);
    receiverOpen.store(1);
    runUntil(1);
    EXPECT_EQ(events, (std::vector<TimedEvent>{{0, absent}}));
    EXPECT_EQ(presenterPairState.load(), 0);
    EXPECT_EQ(presenterInfoWord.load(), 0u);
    EXPECT_EQ(hotButtonState.load(), 0);
    EXPECT_EQ(pointerButtonDown.load(), 0);
    EXPECT_EQ(receiverOpen.load(), 0);
}

TEST_F(Reader, UnplugAndReplugOpenAndBurstTwice)
{
    hid.plug(receiver);
    hid.unplugAt(300'000, receiver.path);
    hid.plugAt(1'200'000, receiver);
    runUntil(1'400'000);

    // Burst from 0, so inserted at 25.6 ms; the unplug at 0.3 s is reported at once; the next
    // looks are at 0.8 and 1.3 s, so the 1.2 s plug is opened at 1.3 s.
    const std::vector<TimedEvent> expected = {
        {kBurstUs, inserted()},
        {300'000, absent},
        {800'000, absent},
        {1'300'000 + kBurstUs, inserted()},
        // The removal is still flagged: the reader opens and bursts again.
        {1'300'000 + 2 * kBurstUs, inserted()},
    };
    EXPECT_EQ(events, expected);
    // The three writes are the bursts at open and reopen: 0, 1.3 s and 1.3 s plus one burst.
    EXPECT_EQ(writeTimes(), (std::vector<int64_t>{0, 1'300'000, 1'300'000 + kBurstUs}));
    EXPECT_EQ(hid.openCount(receiver.path), 3);
    EXPECT_EQ(hid.openHandleCount(), 1) << "the handles of the gone receiver are closed";
    EXPECT_EQ(hidDeviceRemovedFlag.load(), 0);
}

TEST_F(Reader, UnsettledLinkReopensAfterSixTimeoutsAndSettlesAfterThreeOpens)
{
    hid.plug(receiver);
    runUntil(5'000'000);
    // Each open: a burst, then six 100 ms time-outs without a word.
    constexpr int64_t cycle = kBurstUs + 600'000;
    // cycle = 25,600 + 6 × 100,000 = 625,600 µs, so writes fall at 0, 625,600 and 1,251,200; once
    // settled after the third open, no more opens come in the 5 s.
    EXPECT_EQ(writeTimes(), (std::vector<int64_t>{0, cycle, 2 * cycle}));
    EXPECT_EQ(hid.openCount(receiver.path), 3);
    EXPECT_TRUE(finalState.linkSettled);
    EXPECT_EQ(finalState.modeBurstCount, 0u);
}

TEST_F(Reader, ReportAfterMoreThanThirtyQuietTimeoutsSettlesTheLink)
{
    struct
    {
        int quietTimeouts;
        bool settles;
    } cases[] = {{30, false}, {31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quietTimeouts);
        FakeHidBackend fresh;
        fresh.plug(receiver);
        fresh.reportAt(50'000, receiver.path, numberedReport(hidPacketKindButton));
        DongleReader::State initial;
        initial.quietTimeouts = c.quietTimeouts;
        DongleReader reader(fresh, &queue, {}, initial);
        reader.run([&] { return fresh.nowMicroseconds() >= 1'000'000; });
        EXPECT_EQ(reader.state().linkSettled, c.settles);
        // Settled, silence no longer reopens the receiver.
        EXPECT_EQ(fresh.openCount(receiver.path), c.settles ? 1 : 2);
        EXPECT_EQ(presenterPairState.load(), 1) << "a report shows the presenter is there";
        hidDeviceAttach(&hid, &queue);
    }
    // One report per case, so two packets in all.
    EXPECT_EQ(takePackets().size(), 2u);
}

TEST_F(Reader, SettledLinkSendsAChangedModeAtTheNextCheck)
{
    hid.plug(receiver);
    DongleReader::State settled;
    settled.linkSettled = true;
    // Settled time-outs end at 125.6 ms + k * 100 ms; every fifth is a check.
    runUntil(3'000'000, settled, {}, [](int64_t now) {
        if (now >= 300'000) {
            buttonOnlyMode.store(1);
        }
    });
    const auto writes = hid.writes();
    ASSERT_EQ(writes.size(), 2u) << "one burst at open, one for the change, none after";
    // Byte 8 of the mode report goes from 0x01 to 0x00 once buttonOnlyMode is 1.
    EXPECT_EQ(writes[0].data[8], 0x01);
    EXPECT_EQ(writes[1].data[8], 0x00);
    EXPECT_EQ(writes[1].timeUs, kBurstUs + 600'000);
    EXPECT_LE(writes[1].timeUs - 300'000, 5 * 100'000);
    EXPECT_EQ(finalState.lastSentButtonOnlyMode, 1);
    EXPECT_EQ(hid.openCount(receiver.path), 1);
}

TEST_F(Reader, SettledLinkReportsButtonsReleasedAtTheFourthCheckAndEveryThirdAfter)
{
    hid.plug(receiver);
    presenterInfoWord.store(0x0807060504030201);
    DongleReader::State settled;
    settled.linkSettled = true;
    bool pressed = false;
    runUntil(5'000'000, settled, {}, [&](int64_t now) {
        // The motion thread's view of the buttons: held until released here.
        if (!pressed && now > 1'000'000) {
            presenterPairState.store(1);
            hotButtonState.store(2);
            pointerButtonDown.store(1);
            pressed = true;
        }
    });
    // Checks at the 1st, 6th, 11th... settled time-out; releases at checks 4, 7, 10.
    const auto checkTime = [](int check) { return kBurstUs + 100'000 + (check - 1) * 500'000; };
    const PresenterEvent released{1, 1, 0, 0, 0, 0, 0x0807060504030201};
    const std::vector<TimedEvent> expected = {{kBurstUs, inserted(0x0807060504030201)},
                                              {checkTime(4), released},
                                              {checkTime(7), released},
                                              {checkTime(10), released}};
    EXPECT_EQ(events, expected);
    // The release reports leave both button flags cleared.
    EXPECT_EQ(hotButtonState.load(), 0);
    EXPECT_EQ(pointerButtonDown.load(), 0);
}

TEST_F(Reader, ModeChangedWhileUnsettledIsSentAtTheNextOpen)
{
    hid.plug(receiver);
    // The change at 0.3 s waits for the reopen that follows six unsettled time-outs, at 625.6 ms.
    runUntil(700'000, {}, {}, [](int64_t now) {
        if (now >= 300'000) {
            buttonOnlyMode.store(1);
        }
    });
    const auto writes = hid.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].data[8], 0x01);
    EXPECT_EQ(writes[1].timeUs, kBurstUs + 600'000);
    EXPECT_EQ(writes[1].data[8], 0x00);
}

TEST_F(Reader, ReportsAreReadInPassesThePauseApartAndAPresentersPaceNeedsNoPause)
{
    const struct
    {
        const char* name;
        int64_t everyUs;
        int reports;
        // Counts the sleeps from the first report on; each sleep's end is the start of a read
        // pass.
        size_t pauses; ///< sleeps from the first report on
    } cases[] = {
        // 125 Hz: every report comes after the pause would have ended.
        {"presenter_8ms", 8'000, 40, 0},
        // 1 kHz for 30 ms: the second report ends its pass early; then one
        // pause every 5 ms, each pass taking what came meanwhile.
        {"fast_1ms", 1'000, 30, 7},
        {"just_under_the_pause_4.9ms", 4'900, 10, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidBackend fresh;
        fresh.plug(receiver);
        constexpr int64_t firstUs = 50'000;
        for (int i = 0; i < c.reports; ++i) {
            fresh.reportAt(firstUs + i * c.everyUs, receiver.path, numberedReport(hidPacketKindMotion));
        }
        const int64_t lastUs = firstUs + (c.reports - 1) * c.everyUs;
        {
            DongleReader::State settled;
            settled.linkSettled = true;
            DongleReader reader(fresh, &queue, {}, settled);
            reader.run([&] { return fresh.nowMicroseconds() >= lastUs + 20'000; });
            hidDeviceAttach(&hid, &queue);
        }
        // Every report is queued exactly once, whatever the pace.
        EXPECT_EQ(takePackets().size(), static_cast<size_t>(c.reports)) << "every report is queued, none twice";
        // The next pass begins where a pause ends.
        std::vector<int64_t> passes;
        for (const FakeHidBackend::Sleep& sleep : fresh.sleeps()) {
            // Sleeps that start before the first report are left out of the passes.
            if (sleep.startUs >= firstUs) {
                passes.push_back(sleep.startUs + sleep.durationUs);
            }
        }
        EXPECT_EQ(passes.size(), c.pauses);
        for (size_t i = 1; i < passes.size(); ++i) {
            // Consecutive passes are at least kAfterTrafficUs apart, however fast the reports
            // come.
            EXPECT_GE(passes[i] - passes[i - 1], DongleReader::kAfterTrafficUs) << "passes the pause apart";
        }
    }
}

TEST_F(Reader, ReceiverVanishingMidBurstKeepsTheEarlierPackets)
{
    hid.plug(receiver);
    hid.reportAt(40'000, receiver.path, numberedReport(hidPacketKindMotion));
    hid.reportAt(50'000, receiver.path, numberedReport(hidPacketKindStatus));
    hid.unplugAt(200'000, receiver.path);
    hid.plugAt(700'000, receiver);
    // 710 ms falls inside the 25.6 ms burst that starts at the 700 ms reopen.
    hid.unplugAt(710'000, receiver.path); // during the burst of the reopen
    runUntil(2'000'000);

    const std::vector<hidPacket> packets = takePackets();
    // Only the reports at 40 and 50 ms are queued, in order; the loss mid-burst drops neither.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].kind, hidPacketKindMotion);
    EXPECT_EQ(packets[1].kind, hidPacketKindStatus);
    EXPECT_EQ(writeTimes(), (std::vector<int64_t>{0, 700'000}));
    ASSERT_GE(events.size(), 4u);
    // The insertion is still reported at the end of the interrupted burst, and the last event is
    // an absent report.
    EXPECT_EQ(events[2], (TimedEvent{700'000 + kBurstUs, inserted()}));
    EXPECT_EQ(events.back().event, absent);
    EXPECT_EQ(receiverOpen.load(), 0);
}

// The receiver as the system shows it: one device per interface, all under
// the receiver's ids.
const HidDeviceInfo interfaces[] = {receiver,
                                    {"/dev/hidraw6", kReceiverVendorId, kReceiverProductId, 0x0001, 6},
                                    {"/dev/hidraw7", kReceiverVendorId, kReceiverProductId, 0x0001, 2}};

TEST_F(Reader, EveryInterfaceOfTheReceiverGetsTheModeBurstAndIsRead)
{
    for (const size_t count : {size_t{2}, size_t{3}}) {
        SCOPED_TRACE(count);
        FakeHidBackend fresh;
        for (size_t i = 0; i < count; ++i) {
            fresh.plug(interfaces[i]);
            std::vector<uint8_t> report = numberedReport(hidPacketKindButton);
            // Byte 3 of each report is tagged with its interface index; it comes back as
            // payload[0] of the queued packet.
            report[3] = static_cast<uint8_t>(i);
            fresh.reportAt(40'000 + 10'000 * static_cast<int64_t>(i), interfaces[i].path, report);
        }
        {
            DongleReader reader(fresh, &queue, {});
            reader.run([&] { return fresh.nowMicroseconds() >= 100'000; });
            hidDeviceAttach(&hid, &queue);
        }

        const auto writes = fresh.writes();
        ASSERT_EQ(writes.size(), count) << "one mode report for each interface, in slot order";
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(writes[i].path, interfaces[i].path);
            // The bursts go to the interfaces in slot order, 100 µs apart, all with the same mode
            // bytes.
            EXPECT_EQ(writes[i].timeUs, 100 * static_cast<int64_t>(i));
            EXPECT_EQ(writes[i].data, modeReportBytes(false));
        }
        const std::vector<hidPacket> packets = takePackets();
        ASSERT_EQ(packets.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(packets[i].payload[0], i) << "the report of interface " << i;
        }
        EXPECT_EQ(presenterPairState.load(), 1) << "any interface's report is the presenter's traffic";
    }
}

TEST_F(Reader, UnpluggingOneInterfaceKeepsTheOthers)
{
    const struct
    {
        size_t gone;
        /// Opens after the first: the first interface's read fails and the
        /// removal flag is still set after the reopen, so it opens once more;
        /// another's removal only ends the wait and sets the flag.
        int reopens;
    } cases[] = {{0, 2}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        FakeHidBackend fresh;
        for (const HidDeviceInfo& device : interfaces) {
            fresh.plug(device);
        }
        fresh.unplugAt(300'000, interfaces[c.gone].path);
        for (size_t i = 0; i < 3; ++i) {
            std::vector<uint8_t> report = numberedReport(hidPacketKindMotion);
            report[3] = static_cast<uint8_t>(i);
            fresh.reportAt(500'000, interfaces[i].path, report);
        }
        events.clear();
        {
            DongleReader reader(fresh, &queue, {});
            reader.run([&] { return fresh.nowMicroseconds() >= 600'000; });
            hidDeviceAttach(&hid, &queue);
        }

        for (size_t i = 0; i < 3; ++i) {
            // The unplugged interface is opened only once, while the other two are opened again at
            // each reopen.
            EXPECT_EQ(fresh.openCount(interfaces[i].path), i == c.gone ? 1 : 1 + c.reopens) << "interface " << i;
        }
        EXPECT_EQ(fresh.openHandleCount(), 0) << "the layer let go of them all";
        // Each open reports an insertion with time 0 and no absent report comes, since the
        // receiver stays present.
        EXPECT_EQ(events, (std::vector<TimedEvent>(1 + c.reopens, TimedEvent{0, inserted()})))
            << "the receiver never went away";
        // The reports after the unplug come from the two still there.
        std::vector<uint8_t> heard;
        for (const hidPacket& packet : takePackets()) {
            heard.push_back(packet.payload[0]);
        }
        std::vector<uint8_t> expected;
        for (uint8_t i = 0; i < 3; ++i) {
            if (i != c.gone) {
                expected.push_back(i);
            }
        }
        EXPECT_EQ(heard, expected);
        const auto writes = fresh.writes();
        // The first three writes are the burst to every interface; each reopen then writes to the
        // two that are left, never before the 300 ms unplug and never to the gone interface.
        ASSERT_EQ(writes.size(), 3u + 2u * static_cast<size_t>(c.reopens)) << "a burst to all three, then to the two left";
        for (size_t i = 3; i < writes.size(); ++i) {
            EXPECT_GE(writes[i].timeUs, 300'000);
            EXPECT_NE(writes[i].path, interfaces[c.gone].path);
        }
    }
}

// An interface that goes and comes back while the others keep reporting:
// the reader never times out, so nothing but the interface's return can
// bring it back into the list.
TEST_F(Reader, AnInterfaceThatComesBackWhileTheOthersAreBusyIsReadAgain)
{
    for (const size_t gone : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(gone);
        FakeHidBackend fresh;
        for (const HidDeviceInfo& device : interfaces) {
            fresh.plug(device);
        }
        // A device of something else plugged meanwhile changes nothing.
        fresh.plugAt(200'000, HidDeviceInfo{"/dev/hidraw9", 0x1234, 0x5678, 1, 6});
        fresh.unplugAt(300'000, interfaces[gone].path);
        fresh.plugAt(600'000, interfaces[gone]);
        // Reports every 8 ms from the two remaining interfaces keep the reader from ever timing
        // out.
        for (int64_t t = 0; t < 1'000'000; t += 8'000) {
            for (size_t i = 0; i < 3; ++i) {
                if (i != gone) {
                    std::vector<uint8_t> report = numberedReport(hidPacketKindMotion);
                    report[3] = static_cast<uint8_t>(i);
                    fresh.reportAt(t, interfaces[i].path, report);
                }
            }
        }
        std::vector<uint8_t> back = numberedReport(hidPacketKindButton);
        back[3] = 0x55;
        // Only the interface that came back sends the 0x55 tag, at 700 ms.
        fresh.reportAt(700'000, interfaces[gone].path, back);
        events.clear();
        {
            DongleReader reader(fresh, &queue, {});
            reader.run([&] { return fresh.nowMicroseconds() >= 1'000'000; });
            hidDeviceAttach(&hid, &queue);
        }

        size_t heard = 0;
        for (const hidPacket& packet : takePackets()) {
            heard += packet.payload[0] == 0x55 ? 1 : 0;
        }
        EXPECT_EQ(heard, 1u) << "the report of the interface that came back";
        // The interface is opened at the start and again after its return at 600 ms.
        EXPECT_EQ(fresh.openCount(interfaces[gone].path), 2);
        EXPECT_EQ(fresh.openCount("/dev/hidraw9"), 0);
        // The interface that came back is told the mode before its report.
        const auto writes = fresh.writes();
        EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [&](const FakeHidBackend::Write& write) {
            return write.path == interfaces[gone].path && write.timeUs >= 600'000 && write.timeUs < 700'000 &&
                   write.data == modeReportBytes(false);
        }));
        // Two insertion reports: the first open, and one reopen for the removal.
        EXPECT_EQ(events, (std::vector<TimedEvent>(2, TimedEvent{0, inserted()})))
            << "one reopen, for the removal: the receiver never went away";
        EXPECT_EQ(fresh.openHandleCount(), 0);
    }
}

TEST_F(Reader, ReceiverWithoutPermissionIsAbsentAndLoggedOnce)
{
    LogCapture log;
    hid.plug(receiver);
    // Every open fails with PermissionDenied until the hook allows it at 2 s.
    hid.refuseOpen(receiver.path, HidOpenResult::PermissionDenied);
    runUntil(2'200'000, {}, {}, [this](int64_t now) {
        if (now >= 2'000'000) {
            hid.allowOpen(receiver.path);
        }
    });

    ASSERT_EQ(events.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        // Refused opens count as absent: reports at 0, 0.5, 1 and 1.5 s, then the insertion after
        // the burst that starts at 2 s.
        EXPECT_EQ(events[i], (TimedEvent{i * 500'000, absent}));
    }
    EXPECT_EQ(events[4], (TimedEvent{2'000'000 + kBurstUs, inserted()}));
    int alerts = 0;
    for (const DXLogEntry& entry : log.entries()) {
        if (entry.level == DXLogLevelAlert) {
            ++alerts;
            // The one alert names the cause, the udev rule text and the device path.
            EXPECT_NE(entry.text.find("permission denied"), std::string::npos) << entry.text;
            EXPECT_NE(entry.text.find(kReceiverUdevRule), std::string::npos) << entry.text;
            EXPECT_NE(entry.text.find(receiver.path), std::string::npos) << entry.text;
        }
    }
    EXPECT_EQ(alerts, 1);
    // The denied flag is cleared once the open succeeds.
    EXPECT_FALSE(hidDeviceAccessDenied()) << "opened at last";
}

TEST_F(Reader, AccessDeniedLastsWhileTheReceiverIsThereAndRefused)
{
    hid.plug(receiver);
    hid.refuseOpen(receiver.path, HidOpenResult::PermissionDenied);
    hid.unplugAt(800'000, receiver.path);
    std::vector<bool> deniedBeforeEachOpen;
    // The hook runs before each open, so each value is the flag left by the open before it; the
    // fourth is read at the 1.5 s step, where the reader stops, and is false because the 1 s look
    // found no device.
    runUntil(1'100'000, {}, {}, [&](int64_t) { deniedBeforeEachOpen.push_back(hidDeviceAccessDenied()); });
    // Opens at 0 and 0.5 s are refused, the one at 1 s finds nothing; the
    // reader stops before the one at 1.5 s.
    EXPECT_EQ(deniedBeforeEachOpen, (std::vector<bool>{false, true, true, false}));
    EXPECT_FALSE(hidDeviceAccessDenied());
}

// A backend that tells arrivals (hidraw watches its device folder): an
// absent receiver is looked for when a device node comes or is given access,
// once the changes have settled, and otherwise only at the recheck interval:
// looking lists every HID device of the system, which is the reader's whole
// cost while no receiver is there.
struct ArrivalCase
{
    // Names the case; PrintTo and the suite's name generator both use it.
    const char* name;
    // Schedules plugs, refusals and access changes on the backend before the run.
    std::function<void(FakeHidBackend&)> script;
    int64_t runUs;
    std::vector<int64_t> looks; ///< the times the receiver is looked for
    int64_t insertedUs;         ///< when it is reported in, -1: never
    int alerts;                 ///< "permission denied" lines
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const ArrivalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderWithArrivals : public Reader, public ::testing::WithParamInterface<ArrivalCase>
{
};

TEST_P(ReaderWithArrivals, AnAbsentReceiverIsLookedForWhenSomethingChanged)
{
    const ArrivalCase& c = GetParam();
    // With arrivals told, looks while absent follow changes on the backend instead of a fixed
    // period.
    hid.setTellsArrivals(true);
    c.script(hid);
    LogCapture log;
    std::vector<int64_t> looks;
    runUntil(c.runUs, {}, {}, [&](int64_t now) {
        // A look is any step taken before the end while the receiver is not open.
        if (receiverOpen.load() == 0 && now < c.runUs) {
            looks.push_back(now);
        }
    });
    EXPECT_EQ(looks, c.looks);
    const auto in = std::find_if(events.begin(), events.end(),
                                 [](const TimedEvent& e) { return e.event.dongleInsert == 1; });
    // The time of the first event with dongleInsert set, or −1 when there is none.
    EXPECT_EQ(in == events.end() ? -1 : in->timeUs, c.insertedUs);
    int alerts = 0;
    for (const DXLogEntry& entry : log.entries()) {
        alerts += entry.level == DXLogLevelAlert ? 1 : 0;
    }
    EXPECT_EQ(alerts, c.alerts);
}

constexpr int64_t kSettleUs = DongleReader::kArrivalSettleUs;
constexpr int64_t kRecheckUs = DongleReader::kAbsentRecheckUs;
constexpr int64_t kSettleLimitUs = DongleReader::kArrivalSettleLimitUs;

INSTANTIATE_TEST_SUITE_P(
    Changes, ReaderWithArrivals,
    ::testing::Values(
        ArrivalCase{"NothingComesFor12s", [](FakeHidBackend&) {}, 12'000'000, {0, kRecheckUs, 2 * kRecheckUs}, -1, 0},
        ArrivalCase{"PluggedInAt1200ms",
                    [](FakeHidBackend& hid) { hid.plugAt(1'200'000, receiver); },
                    2'000'000,
                    {0, 1'200'000 + kSettleUs},
                    1'200'000 + kSettleUs + kBurstUs,
                    0},
        ArrivalCase{"AccessFromUdev50msAfterTheNode",
                    [](FakeHidBackend& hid) {
                        hid.plugAt(1'200'000, receiver);
                        hid.refuseOpen(receiver.path, HidOpenResult::PermissionDenied);
                        // The look waits until kSettleUs after the last change, here the grant of
                        // access at 1.25 s, not the node's arrival.
                        hid.allowOpenAt(1'250'000, receiver.path);
                    },
                    2'000'000,
                    {0, 1'250'000 + kSettleUs},
                    1'250'000 + kSettleUs + kBurstUs,
                    0},
        ArrivalCase{"RefusedUntilAccessIsGivenAt4s",
                    [](FakeHidBackend& hid) {
                        hid.plugAt(1'200'000, receiver);
                        hid.refuseOpen(receiver.path, HidOpenResult::PermissionDenied);
                        // The refused look after the 1.2 s plug logs one alert, and the grant at 4
                        // s leads to a look once the changes settle.
                        hid.allowOpenAt(4'000'000, receiver.path);
                    },
                    5'000'000,
                    {0, 1'200'000 + kSettleUs, 4'000'000 + kSettleUs},
                    4'000'000 + kSettleUs + kBurstUs,
                    1},
        ArrivalCase{"NodesThatKeepChangingAreLookedAtAfterTheSettlingLimit",
                    [](FakeHidBackend& hid) {
                        hid.plugAt(1'000'000, receiver);
                        for (int64_t at = 1'050'000; at < 4'000'000; at += 50'000) {
                            // Changes to another node every 50 ms keep resetting the settling, so
                            // the look comes once kSettleLimitUs has passed since the plug.
                            hid.allowOpenAt(at, "/dev/hidraw0");
                        }
                    },
                    2'500'000,
                    {0, 1'000'000 + kSettleLimitUs},
                    1'000'000 + kSettleLimitUs + kBurstUs,
                    0}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

// A change the backend does not see (here: access given without a notice)
// is found at the next recheck.
TEST_F(Reader, WhereArrivalsAreToldAnUnseenChangeIsFoundAtTheRecheck)
{
    hid.setTellsArrivals(true);
    hid.plug(receiver);
    // A plain failure is used here, and access is granted at 1 s with no notice, so only the
    // recheck finds it; the insertion comes one burst after kAbsentRecheckUs.
    hid.refuseOpen(receiver.path, HidOpenResult::Failed);
    runUntil(DongleReader::kAbsentRecheckUs + 1, {}, {}, [this](int64_t now) {
        if (now >= 1'000'000) {
            hid.allowOpen(receiver.path);
        }
    });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (TimedEvent{0, absent}));
    EXPECT_EQ(events[1], (TimedEvent{DongleReader::kAbsentRecheckUs + kBurstUs, inserted()}));
}

TEST_F(Reader, ReceiverIdsFromTheEnvironmentNameTheDeviceOpened)
{
    const HidDeviceInfo other{"/dev/hidraw9", 0x1234, 0xABCD, 0xFF00, 1};
    struct
    {
        const char* text;
        const HidDeviceInfo& opened;
        int alerts;
    } cases[] = {{nullptr, receiver, 0},     {"1234:abcd", other, 0},     {"1234:ABCD", other, 0},
                 {"zz", receiver, 1},        {"1234", receiver, 1},       {"0000:abcd", receiver, 1},
                 {"1234:0000", receiver, 1}, {"1234:abcd:", receiver, 1}, {"", receiver, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(unset)" : c.text);
        LogCapture log;
        FakeHidBackend fresh;
        fresh.plug(receiver);
        fresh.plug(other);
        DongleReader reader(fresh, &queue, receiverIdsFrom(c.text));
        reader.run([&] { return fresh.nowMicroseconds() >= 100'000; });
        EXPECT_EQ(fresh.openCount(c.opened.path), 1);
        // The device not named by the ids is never opened.
        EXPECT_EQ(fresh.openCount(&c.opened == &other ? receiver.path : other.path), 0);
        // Counts every captured log line, so a case must log nothing besides its expected alert.
        EXPECT_EQ(log.entries().size(), static_cast<size_t>(c.alerts));
        hidDeviceAttach(&hid, &queue);
    }
}

} // namespace
