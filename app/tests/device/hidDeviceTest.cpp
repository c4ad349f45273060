/*
 * Tests the HID device layer against the fixture's fake backend `hid`, which keeps a fake
 * microsecond clock, a record of writes and per-path report queues. Each test plugs fake devices,
 * opens them with hidDeviceOpen, schedules reports or unplugs on the fake clock, then drives
 * hidDeviceRecv and hidDeviceSend. It checks their answers, how far the clock moved, and the
 * packets drained from the queue with takePackets. Slots are numbered from 0 in the order the
 * matching devices were opened. The last tests wrap the fake backend to see what the packet queue
 * held at each backend read.
 */
#include "deviceFixtures.h"

namespace hidDeviceTest {

// receiver and second share vendor, product, usage page and usage and differ only in path, so one
// open by vendor and product takes both.
const HidDeviceInfo receiver{"/dev/hidraw5", 0x1234, 0xABCD, 0xFF00, 1};
const HidDeviceInfo second{"/dev/hidraw6", 0x1234, 0xABCD, 0xFF00, 1};

class HidDeviceLayer : public ReceiverTest
{
  protected:
    // Answers how many devices were opened; the two zero arguments do not filter by usage page or
    // usage, since the interface with usage page 0x0001 is opened too.
    int openReceiver(int maximum = 1)
    {
        return hidDeviceOpen(maximum, receiver.vendorId, receiver.productId, 0, 0);
    }
};

TEST_F(HidDeviceLayer, AnswersOfMissingClosedAndEmptyArguments)
{
    hid.plug(receiver);
    uint8_t buffer[24] = {};
    // A maximum of zero opens nothing and never touches the plugged device.
    EXPECT_EQ(hidDeviceOpen(0, receiver.vendorId, receiver.productId, 0, 0), 0);
    EXPECT_EQ(hid.openCount(receiver.path), 0);
    // A slot that was never opened answers -1.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), -1) << "no slot yet";

    ASSERT_EQ(openReceiver(), 1);
    // On an open slot a zero length or a null buffer answers 0, while an out-of-range slot (1 or
    // -1) or a null send buffer answers -1.
    EXPECT_EQ(hidDeviceRecv(0, buffer, 0, 100), 0);
    EXPECT_EQ(hidDeviceRecv(0, nullptr, 24, 100), 0);
    EXPECT_EQ(hidDeviceRecv(1, buffer, sizeof buffer, 100), -1);
    EXPECT_EQ(hidDeviceRecv(-1, buffer, sizeof buffer, 100), -1);
    EXPECT_EQ(hidDeviceSend(1, buffer, sizeof buffer), -1);
    EXPECT_EQ(hidDeviceSend(0, nullptr, 24), -1);
    // With nothing queued the read waits its whole 100 ms timeout on the fake clock, so the clock
    // ends at 100,000 microseconds.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 0) << "time-out";
    EXPECT_EQ(hid.nowMicroseconds(), 100'000);

    // The mode-report helpers answer 0 when the write goes through and 1 when the backend refuses
    // it.
    EXPECT_EQ(sendModeReportOn(0), 0);
    EXPECT_EQ(sendModeReportOff(0), 0);
    hid.refuseWrites(receiver.path, true);
    EXPECT_EQ(sendModeReportOn(0), 1);
    EXPECT_EQ(sendModeReportOff(0), 1);
    hid.refuseWrites(receiver.path, false);
    const auto writes = hid.writes();
    // Only the two accepted writes are recorded; the refused pair leaves nothing in writes.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].data, modeReportBytes(false));
    EXPECT_EQ(writes[1].data[8], 0x00);

    // After close, send and receive on slot 0 fail and its handle is released; closing it again,
    // or closing slot 7, must do no harm.
    hidDeviceClose(0);
    EXPECT_EQ(hidDeviceSend(0, modeReportFor(true).bytes, 32), -1);
    EXPECT_EQ(sendModeReportOn(0), 1);
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), -1);
    EXPECT_EQ(hid.openHandleCount(), 0);
    hidDeviceClose(0);
    hidDeviceClose(7);
}

TEST_F(HidDeviceLayer, EveryReportBecomesOnePacketAndItsLengthIsTheAnswer)
{
    hid.plug(receiver);
    ASSERT_EQ(openReceiver(), 1);
    // Kinds the motion thread reads and one it does not: all queued alike.
    const std::vector<uint8_t> kinds = {hidPacketKindMotion, hidPacketKindButton, hidPacketKindStatus, 0x42};
    for (const uint8_t kind : kinds) {
        // Each report is scheduled 8 ms ahead of the current fake time, well inside the 100 ms
        // timeout, so every read gets exactly one.
        hid.reportAt(hid.nowMicroseconds() + 8'000, receiver.path, numberedReport(kind));
        uint8_t buffer[24] = {};
        EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
        EXPECT_EQ(buffer[1], kind);
        // numberedReport puts the kind in byte 1 and 0x80 plus the index in every other byte, so
        // byte 23 is 0x97.
        EXPECT_EQ(buffer[23], 0x80 + 23);
    }
    const std::vector<hidPacket> packets = takePackets();
    ASSERT_EQ(packets.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(packets[i].kind, kinds[i]);
        // A packet takes report byte 0 as reportByte0, byte 1 as kind, byte 2 as deviceNumber and
        // bytes 3 to 18 as payload; payload[15] is report byte 18, 0x92.
        EXPECT_EQ(packets[i].reportByte0, 0x80);
        EXPECT_EQ(packets[i].deviceNumber, 0x82);
        EXPECT_EQ(packets[i].payload[0], 0x83);
        EXPECT_EQ(packets[i].payload[15], 0x80 + 18);
    }
}

TEST_F(HidDeviceLayer, AShortReportCarriesNoBytesOfTheReportBefore)
{
    hid.plug(receiver);
    ASSERT_EQ(openReceiver(), 1);
    // A 64-byte report of 0xFF first, so any byte it left behind would show in the next packet.
    hid.queueReport(receiver.path, std::vector<uint8_t>(64, 0xFF));
    uint8_t buffer[24];
    ASSERT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    hid.queueReport(receiver.path, numberedReport(hidPacketKindButton, 10));
    // The answer is the report's own length, 10, not the buffer size.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 10);

    const std::vector<hidPacket> packets = takePackets();
    ASSERT_EQ(packets.size(), 2u);
    const hidPacket& shortOne = packets[1];
    EXPECT_EQ(shortOne.kind, hidPacketKindButton);
    // Report bytes 3 to 9 fill payload[0..6]; the rest must be zero, not 0xFF from the report
    // before.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(shortOne.payload[i], 0x83 + i) << "packet byte " << 4 + i;
    }
    for (size_t i = 7; i < 16; ++i) {
        EXPECT_EQ(shortOne.payload[i], 0x00) << "packet byte " << 4 + i;
    }
}

TEST_F(HidDeviceLayer, ReportsWaitingBehindTheFirstAreQueuedInTheSameRead)
{
    hid.plug(receiver);
    ASSERT_EQ(openReceiver(), 1);
    // A fast receiver: five samples arrived while the reader slept.
    for (uint8_t n = 0; n < 5; ++n) {
        std::vector<uint8_t> report = numberedReport(hidPacketKindMotion);
        // Byte 3 becomes payload[0], so the packets show the order of the five reports.
        report[3] = n;
        hid.queueReport(receiver.path, report);
    }
    hid.reportAt(50'000, receiver.path, numberedReport(hidPacketKindButton));
    uint8_t buffer[24];
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    // All five queued reports are taken by one read without advancing the clock; the report
    // scheduled at 50 ms is left for the next read.
    EXPECT_EQ(hid.nowMicroseconds(), 0) << "the catch-up does not wait";
    std::vector<hidPacket> packets = takePackets();
    ASSERT_EQ(packets.size(), 5u);
    for (uint8_t n = 0; n < 5; ++n) {
        EXPECT_EQ(packets[n].payload[0], n);
    }
    // The report still to come is the next read's.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    // The second read waits on the fake clock until that report arrives.
    EXPECT_EQ(hid.nowMicroseconds(), 50'000);
    packets = takePackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].kind, hidPacketKindButton);
}

TEST_F(HidDeviceLayer, EmptyAndOverlongReports)
{
    hid.plug(receiver);
    ASSERT_EQ(openReceiver(), 1);
    uint8_t buffer[64];
    // An empty report answers 0 and yields no packet, which is why only two packets come out.
    hid.queueReport(receiver.path, {});
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 0) << "nothing to read in an empty report";
    hid.queueReport(receiver.path, numberedReport(hidPacketKindMotion, 200));
    // A 200-byte report is clipped to the 64-byte buffer.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 64);
    hid.queueReport(receiver.path, numberedReport(hidPacketKindStatus, 1));
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 1);
    const std::vector<hidPacket> packets = takePackets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].kind, hidPacketKindMotion);
    // A one-byte report still becomes a packet, holding only reportByte0, with kind left 0.
    EXPECT_EQ(packets[1].reportByte0, 0x80);
    EXPECT_EQ(packets[1].kind, 0);
}

TEST_F(HidDeviceLayer, UnplugSetsTheRemovedFlagClosesTheSlotAndKeepsItsPackets)
{
    hid.plug(receiver);
    ASSERT_EQ(openReceiver(), 1);
    // The report comes at 10 ms and the unplug at 20 ms, so the first read gets the report and the
    // second meets the unplug.
    hid.reportAt(10'000, receiver.path, numberedReport(hidPacketKindMotion));
    hid.unplugAt(20'000, receiver.path);
    uint8_t buffer[24];
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    EXPECT_EQ(hidDeviceRemovedFlag.load(), 0);
    // The read that meets the unplug answers -1, sets hidDeviceRemovedFlag and marks the slot's
    // record closed, while keeping the record itself.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), -1);
    EXPECT_EQ(hidDeviceRemovedFlag.load(), 1);
    ASSERT_NE(hidDeviceRecordAt(0), nullptr);
    EXPECT_EQ(hidDeviceRecordAt(0)->open, 0);
    EXPECT_EQ(hidDeviceSend(0, buffer, sizeof buffer), -1);
    // The packet queued before the unplug survives it.
    EXPECT_EQ(takePackets().size(), 1u);

    // The next open lets go of the gone device's handle.
    EXPECT_EQ(openReceiver(), 0);
    EXPECT_EQ(hidDeviceRecordAt(0), nullptr);
    EXPECT_EQ(hid.openHandleCount(), 0);
}

TEST_F(HidDeviceLayer, OpenTakesEveryDeviceThatMatches)
{
    const HidDeviceInfo elsewhere{"/dev/hidraw7", 0x1234, 0xABCE, 0xFF00, 1};
    hid.plug(receiver);
    hid.plug(second);
    hid.plug(elsewhere);
    for (const int maximum : {1, 2, 5}) {
        // Every matching device is opened whatever maximum from 1 upward is given; the device with
        // another product id never is.
        EXPECT_EQ(openReceiver(maximum), 2) << "a maximum of " << maximum;
        EXPECT_EQ(hid.openHandleCount(), 2) << "a reopen closes what it held";
        EXPECT_EQ(hidDeviceRecordAt(2), nullptr);
    }
    EXPECT_EQ(hid.openCount(elsewhere.path), 0);
    // A maximum of zero opens nothing and still closes the handles of the previous open.
    EXPECT_EQ(openReceiver(0), 0);
    EXPECT_EQ(hid.openHandleCount(), 0);
    // With no device of vendor 0x1235 the answer is 0.
    EXPECT_EQ(hidDeviceOpen(1, 0x1235, 0, 0, 0), 0);

    // One interface refused: the others are opened, and nothing is denied.
    hid.refuseOpen(second.path, HidOpenResult::PermissionDenied);
    // With the second refused and the first opened, hidDeviceAccessDenied reports false.
    EXPECT_EQ(openReceiver(), 1);
    EXPECT_FALSE(hidDeviceAccessDenied());
}

/// A report of `kind` whose byte 3 tells the interface it came from.
std::vector<uint8_t> reportOf(uint8_t kind, uint8_t interfaceNumber)
{
    std::vector<uint8_t> report = numberedReport(kind);
    // Byte 3 lands in payload[0] of the packet, which the tests use to tell interfaces apart.
    report[3] = interfaceNumber;
    return report;
}

TEST_F(HidDeviceLayer, AReadOfOneSlotQueuesTheReportsOfEveryInterface)
{
    const HidDeviceInfo third{"/dev/hidraw7", 0x1234, 0xABCD, 0x0001, 2};
    const HidDeviceInfo interfaces[] = {receiver, second, third};
    for (const HidDeviceInfo& device : interfaces) {
        hid.plug(device);
    }
    ASSERT_EQ(openReceiver(), 3);
    hid.reportAt(10'000, second.path, reportOf(hidPacketKindButton, 1));
    hid.reportAt(20'000, receiver.path, reportOf(hidPacketKindMotion, 0));
    // Three at once, one on each: all queued by one read, in arrival order.
    hid.reportAt(30'000, third.path, reportOf(hidPacketKindStatus, 2));
    hid.reportAt(30'000, receiver.path, reportOf(hidPacketKindMotion, 0));
    hid.reportAt(30'000, second.path, reportOf(hidPacketKindButton, 1));

    uint8_t buffer[24] = {};
    // The wait ends at 10 ms on another slot's report: the answer is kHidRecvOtherDevice, the
    // packet is queued and the caller's buffer stays untouched.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), kHidRecvOtherDevice) << "the second interface spoke";
    EXPECT_EQ(hid.nowMicroseconds(), 10'000);
    EXPECT_EQ(buffer[1], 0) << "another slot's report is not the caller's";
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    EXPECT_EQ(buffer[1], hidPacketKindMotion);
    // Of the three reports at 30 ms the third interface's arrives first, so the answer is
    // kHidRecvOtherDevice even though slot 0's report is among them.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), kHidRecvOtherDevice);
    EXPECT_EQ(hid.nowMicroseconds(), 30'000);
    // With nothing scheduled the read times out and answers 0.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 0) << "nothing left to wait for";

    const std::vector<hidPacket> packets = takePackets();
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{hidPacketKindButton, 1},
                                                               {hidPacketKindMotion, 0},
                                                               {hidPacketKindStatus, 2},
                                                               {hidPacketKindMotion, 0},
                                                               {hidPacketKindButton, 1}};
    ASSERT_EQ(packets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(packets[i].kind, expected[i].first) << i;
        EXPECT_EQ(packets[i].payload[0], expected[i].second) << i;
    }
}

// The fake receiver, noting at every read how many packets the queue
// already holds.
class QueueWatchingBackend final : public HidBackend
{
  public:
    // Holds references only; the fake backend and the queue must outlive it, and the layer must
    // stop using it before it goes.
    QueueWatchingBackend(FakeHidBackend& inner, packetQueue& queue) : inner_(inner), queue_(queue) {}

    std::vector<HidDeviceInfo> enumerate(int vendorId, int productId, int usagePage, int usage) override
    {
        return inner_.enumerate(vendorId, productId, usagePage, usage);
    }
    HidOpenResult open(const std::string& path, HidDeviceHandle& handle) override { return inner_.open(path, handle); }
    // Counts the nodes in the packet queue's list before forwarding the read, to show whether
    // packets reached the queue while reads were still going on.
    int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer, size_t length,
                int timeoutMs) override
    {
        size_t queued = 0;
        for (const packetQueueNode* node = queue_.head; node != nullptr; node = node->next) {
            ++queued;
        }
        queuedAtRead.push_back(queued);
        return inner_.readAny(handles, from, buffer, length, timeoutMs);
    }
    int write(HidDeviceHandle handle, const uint8_t* data, size_t length) override
    {
        return inner_.write(handle, data, length);
    }
    void close(HidDeviceHandle handle) override { inner_.close(handle); }
    int64_t nowMicroseconds() override { return inner_.nowMicroseconds(); }
    void sleepMicroseconds(int64_t duration) override { inner_.sleepMicroseconds(duration); }

    // One entry per readAny call, in call order.
    std::vector<size_t> queuedAtRead;

  private:
    FakeHidBackend& inner_;
    packetQueue& queue_;
};

TEST_F(HidDeviceLayer, AReadHandsAllItsReportsToTheQueueAtOnceWhenItEnds)
{
    QueueWatchingBackend watching(hid, queue);
    // Installs the watching backend and the queue before the open, so every handle and read passes
    // through it.
    hidDeviceAttach(&watching, &queue);
    hid.plug(receiver);
    hid.plug(second);
    ASSERT_EQ(openReceiver(), 2);
    for (uint8_t n = 0; n < 6; ++n) {
        // Even-numbered reports go to the receiver and odd ones to the second interface, all
        // queued before the read starts.
        hid.queueReport(n % 2 == 0 ? receiver.path : second.path, reportOf(hidPacketKindMotion, n));
    }
    uint8_t buffer[24];
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24);
    // Six reports and the read that found none left: the queue took nothing
    // while the reads went on, so the motion thread wakes once for the lot.
    EXPECT_EQ(watching.queuedAtRead, std::vector<size_t>(7, 0));
    const std::vector<hidPacket> packets = takePackets();
    EXPECT_EQ(packets.size(), 6u);
    for (uint8_t n = 0; n < 6 && n < packets.size(); ++n) {
        EXPECT_EQ(packets[n].payload[0], n);
    }
    hidDeviceAttach(&hid, &queue); // lets go of the watching backend before it goes
}

TEST_F(HidDeviceLayer, AnotherInterfaceGoneEndsTheWaitAndLeavesTheOthersOpen)
{
    hid.plug(receiver);
    hid.plug(second);
    ASSERT_EQ(openReceiver(), 2);
    hid.unplugAt(10'000, second.path);
    hid.reportAt(20'000, receiver.path, reportOf(hidPacketKindMotion, 0));
    uint8_t buffer[24] = {};
    // The second interface going away at 10 ms ends slot 0's wait before its own 20 ms report,
    // with kHidRecvOtherDevice.
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), kHidRecvOtherDevice);
    EXPECT_EQ(hid.nowMicroseconds(), 10'000);
    EXPECT_EQ(hidDeviceRemovedFlag.load(), 1);
    // Only the gone interface's slot is closed; slot 0 keeps reading and sending.
    EXPECT_EQ(hidDeviceRecordAt(1)->open, 0);
    EXPECT_EQ(hidDeviceRecv(1, buffer, sizeof buffer, 100), -1);
    EXPECT_EQ(hidDeviceSend(1, buffer, sizeof buffer), -1);
    EXPECT_EQ(hidDeviceRecv(0, buffer, sizeof buffer, 100), 24) << "the first interface reads on";
    // A successful send answers the number of bytes written.
    EXPECT_EQ(hidDeviceSend(0, buffer, sizeof buffer), static_cast<int>(sizeof buffer));
    EXPECT_EQ(takePackets().size(), 1u);

    // The next open keeps only what is still there.
    EXPECT_EQ(openReceiver(), 1);
    // The gone interface's handle is released, so only the receiver's stays open.
    EXPECT_EQ(hid.openHandleCount(), 1);
}

} // namespace hidDeviceTest
