// A receiver that shows itself as three devices, one per interface, each
// carrying part of the presenter's traffic: the reader opens and reads all
// three, and the motion thread's step turns what each said into presenter
// events on the real engine.

#include "engineFixture.h"

#include "device/presenterCodes.h"
#include "support/FakeHidBackend.h"

#include <algorithm>

namespace {

std::vector<uint8_t> bytesOf(const PresenterReport& report)
{
    return {report.begin(), report.end()};
}

class ReceiverInterfaces : public ReaderRoadTest
{
  protected:
    bool reported(const PresenterEvent& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

TEST_F(ReceiverInterfaces, WhatEachOfThreeInterfacesSaysBecomesAPresenterEvent)
{
    const HidDeviceInfo interfaces[] = {{"/dev/hidraw4", kReceiverVendorId, kReceiverProductId, 0x0001, 6},
                                        {"/dev/hidraw5", kReceiverVendorId, kReceiverProductId, 0x0001, 2},
                                        {"/dev/hidraw6", kReceiverVendorId, kReceiverProductId, 0xFF00, 1}};
    constexpr uint8_t device = 0x57;
    FakeHidBackend hid;
    for (const HidDeviceInfo& each : interfaces) {
        hid.plug(each);
    }
    hid.reportAt(40'000, interfaces[0].path, bytesOf(statusReport(device, receiverStatusPaired)));
    const uint8_t level[] = {42};
    hid.reportAt(60'000, interfaces[1].path, bytesOf(statusReport(device, receiverStatusBattery, level)));
    hid.reportAt(80'000, interfaces[2].path, bytesOf(buttonReport(device, presenterButtonHotClick)));
    readAndServe(hid, [&hid] { return hid.nowMicroseconds() >= 200'000; });

    EXPECT_TRUE(reported(PresenterEvent{1, 1, 0, 0, 0, 0, 0})) << "paired, heard on the first";
    EXPECT_TRUE(reported(PresenterEvent{1, 1, 0, 0, 0, 0, 42})) << "the battery, heard on the second";
    EXPECT_TRUE(reported(PresenterEvent{1, 1, 0, 0, 1, 0, 42})) << "the hot click, heard on the third";
    std::vector<std::string> told;
    for (const FakeHidBackend::Write& write : hid.writes()) {
        told.push_back(write.path);
    }
    EXPECT_EQ(told, (std::vector<std::string>{interfaces[0].path, interfaces[1].path, interfaces[2].path}))
        << "each interface gets the mode report";
}

} // namespace
