/*
 * Drives a TlinkDevice through the TlinkRig fixture, which feeds it unit reports, records each
 * frame it sends as hex text, and stands in for the host that stores motion and for the listener
 * that receives statuses. Each test walks part of the device's state machine (WAIT,
 * GET_PRODUCT_ID, GET_SCD, OPEN, ASLEEP and PROCESSING) and checks the exact frames sent back and
 * what reached the host. Bring-up follows a fixed order: open, then a Start command, then a
 * class-2 product identity, then the flash record that carries the SCD. After that, a data-mode
 * command starts motion flowing.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "activityClassification/ActivityClassificationRecords.h"
#include "common/statusCode.h"
#include "extCommon/extStatusCode.h"
#include "support/logCapture.h"
#include "support/recordBytes.h"
#include "tlinkRig.h"

namespace tlinkTest {
namespace {

using Sent = std::vector<std::string>;
using vnx::TlinkDevice;
using vnx::TlinkDeviceFsm;

// These are the frames the device is expected to send, in the rig's hex text form; the data-on and
// data-off pairs recur in bring-up, close and the data-mode answers.
const std::string kProductIdRequest = "07 0B 04 00 09 00 00 00 00 00 00";
const std::string kDataOnVariant1 = "07 09 04 00 14 00 05 00 00";
const std::string kDataModeOn = "07 06 04 00 04 40";
const std::string kDataModeOff = "07 06 04 00 04 10";
const std::string kDataControlOff = "07 09 04 00 14 0A 00 00 00";

using TlinkDeviceTest = TlinkRig;

// Follows one full bring-up; each step takes its frames from the receiver, so the next take() sees
// only what the following step sent.
TEST_F(TlinkDeviceTest, BringUpAsksForIdentityThenTheScdThenMotion)
{
    EXPECT_FALSE(device_->isOpen());
    ASSERT_EQ(device_->open(), 0);
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::WAIT);
    EXPECT_EQ(receiver_.take(), Sent{}) << "open asks for nothing";
    // Only Start asks the unit for its identity, and the frame goes out under the device's own
    // DeviceIOInterface.
    ASSERT_EQ(send(command(TlinkDevice::COMMAND_START)), 0);
    EXPECT_EQ(receiver_.take(), Sent{kProductIdRequest});
    EXPECT_EQ(receiver_.lastFrom, static_cast<vnx::DeviceIOInterface*>(device_));

    ASSERT_EQ(feed(reports::productId(2, kPart, kUnit)), 0);
    EXPECT_EQ(receiver_.take(), Sent{"07 0C 04 00 08 00 00 00 A1 EC 00 00"})
        << "flash record 0xECA1 of the unit";
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::GET_SCD);

    // The SCD arrives over several reports, which feedAll hands in order; the host is then given
    // an SCD of size 260 and the device reaches OPEN.
    feedAll(reports::frsRecord(scdWords()));
    EXPECT_EQ(host_->scdSize, 260) << "the SCD read from flash went to the host";
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::OPEN);
    EXPECT_EQ(receiver_.take(), Sent{});

    // Argument 1 turns data on with a mode frame then a control frame, and the device waits in
    // ASLEEP until motion arrives.
    ASSERT_EQ(send(command(TlinkDevice::COMMAND_SET_DATA_MODE, 1)), 0);
    EXPECT_EQ(receiver_.take(), (Sent{kDataModeOn, kDataOnVariant1}));
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::ASLEEP);

    // Motion flows into the host, one batch per report.
    ASSERT_EQ(feed(reports::sda(10)), 0);
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::PROCESSING);
    ASSERT_EQ(host_->stored.size(), 3u);
    EXPECT_EQ(hostSampleNumber(), 10u);

    // Close sends the data-off pair, ends in CLOSED and raises host_->terms to 1.
    ASSERT_EQ(device_->close(), 0);
    EXPECT_EQ(receiver_.take(), (Sent{kDataModeOff, kDataControlOff}));
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::CLOSED);
    EXPECT_EQ(host_->terms, 1);
}

// Listing the rig's part number as a variant-two part changes both the flash record requested and
// the control frame of data-on.
TEST_F(TlinkDeviceTest, VariantTwoPartsReadTheirOwnRecordAndAskForMode7)
{
    TlinkDevice::variantTwoPartNumbers() = {kPart};
    device_->open();
    send(command(TlinkDevice::COMMAND_START));
    feed(reports::productId(2, kPart, kUnit));
    EXPECT_EQ(receiver_.take(), (Sent{kProductIdRequest, "07 0C 04 00 08 00 00 00 79 79 00 00"}));
    feedAll(reports::frsRecord(scdWords()));
    send(command(TlinkDevice::COMMAND_SET_DATA_MODE, 1));
    EXPECT_EQ(receiver_.take(), (Sent{kDataModeOn, "07 09 04 00 14 00 07 00 00"}));

    // The choice stays with the device object: across close and open, and
    // whatever part number a later identity names.
    device_->close();
    // After reopening the same object, an identity naming kPart + 1 still leads to the variant-two
    // record request.
    device_->open();
    receiver_.take();
    send(command(TlinkDevice::COMMAND_START));
    feed(reports::productId(2, kPart + 1, kUnit));
    EXPECT_EQ(receiver_.take(), (Sent{kProductIdRequest, "07 0C 04 00 08 00 00 00 79 79 00 00"}));
}

// Name and GUID are both refused until a class-2 identity arrives; before that, the name has the
// fallback form matched by the regex.
TEST_F(TlinkDeviceTest, NameAndGuidFollowTheProductIdentity)
{
    char name[32];
    EXPECT_EQ(device_->getName(sizeof name, name), VNX_STATUS_DEVICE_NOT_READY);
    EXPECT_TRUE(std::regex_match(name, std::regex("TlinkDevice_x[0-9A-F]{8}"))) << name;
    vnx_DomainGuid_s guid;
    EXPECT_EQ(device_->getGuid(&guid), VNX_STATUS_DEVICE_INVALID_ID);

    device_->open();
    send(command(TlinkDevice::COMMAND_START));
    // Class 1 is not a unit the device drives: nothing changes.
    feed(reports::productId(1, kPart, kUnit));
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::GET_PRODUCT_ID);
    EXPECT_EQ(device_->getName(sizeof name, name), VNX_STATUS_DEVICE_NOT_READY);

    feed(reports::productId(2, kPart, kUnit));
    EXPECT_EQ(device_->getName(sizeof name, name), 0);
    EXPECT_STREQ(name, "TlinkDevice_CAFE0001");
    ASSERT_EQ(device_->getGuid(&guid), 0);
    const uint8_t expected[16] = {121, 0, 0, 0, 0, 0, 0, 0, 0x45, 0x23, 0x01, 0x00, 0x01, 0x00, 0xFE, 0xCA};
    EXPECT_EQ(std::memcmp(&guid, expected, sizeof expected), 0);
    // An 8-byte buffer gets the first seven characters plus the terminator.
    char shortName[8];
    device_->getName(sizeof shortName, shortName);
    EXPECT_STREQ(shortName, "TlinkDe");
}

// Times are given in microseconds and go out divided by 12,500 and rounded down: 3,199,999 gives
// 255, 12,500 gives 1 and 12,499 gives 0.
TEST_F(TlinkDeviceTest, LedTimesTravelInUnitsOf12500MicrosecondsUpTo255)
{
    vnx_TlinkDevice_Command_s leds = command(TlinkDevice::COMMAND_SET_LEDS);
    // Before open, the command is refused and nothing is sent.
    EXPECT_EQ(send(leds), VNX_STATUS_DEVICE_CLOSED);
    EXPECT_EQ(receiver_.take(), Sent{});
    device_->open();
    // Through the command path, 3,200,000 (256 units) still goes out as 255, as the first expected
    // frame shows.
    leds.argument.pattern.time[0] = 3'200'000;
    leds.argument.pattern.time[1] = 3'199'999;
    leds.argument.pattern.time[2] = 12'500;
    leds.argument.pattern.time[3] = 12'499;
    leds.argument.pattern.pattern[0] = 9;
    EXPECT_EQ(send(leds), 0);
    EXPECT_EQ(receiver_.take(), Sent{"07 0C 04 00 13 FF FF 01 00 09 03 00"});

    EXPECT_EQ(device_->setLeds(leds.argument.pattern), VNX_STATUS_INVALID_PARAMETER) << "a time of 3.2 s";
    // With time[0] at 0, setLeds accepts the pattern and the first time field goes out as 0.
    leds.argument.pattern.time[0] = 0;
    EXPECT_EQ(device_->setLeds(leds.argument.pattern), 0);
    EXPECT_EQ(receiver_.take(),
              (Sent{"07 0C 04 00 13 FF FF 01 00 09 03 00", "07 0C 04 00 13 00 FF 01 00 09 03 00"}));
}

// The device widens the unit's 16-bit counter by elapsed clock time: 8 ms after 0xFFFF, counter 0
// reads as 0x10000; 3000 ms later, 3000 / 8 = 375 ticks are added, giving 0x10000 + 375 for
// counter 1.
TEST_F(TlinkDeviceTest, SampleNumbersWidenOnTheScdPeriod)
{
    // An SCD that names no period still gives the codec 8 ms.
    for (bool withPeriod : {true, false}) {
        SCOPED_TRACE(withPeriod ? "SCD with period" : "SCD without period");
        vnx_TlinkDevice_Config_s config;
        vnx_TlinkDevice_initConfig(&config);
        // Each round creates a fresh device and rewires host_ and the receiver to it, so the two
        // rounds share no counter state.
        device_ = static_cast<TlinkDevice*>(domain_.createDevice(&config));
        host_ = vnx::testsupport::FakeModuleManager::last;
        device_->deviceIoRegisterReceiver(&receiver_);
        bringUpStreaming(kPart, withPeriod);

        ASSERT_EQ(feed(reports::sda(0xFFFF)), 0);
        EXPECT_EQ(hostSampleNumber(), 0xFFFFu);
        clock_.advanceMs(8);
        ASSERT_EQ(feed(reports::sda(0)), 0);
        EXPECT_EQ(hostSampleNumber(), 0x10000u) << "the 16-bit counter wrapped";
        clock_.advanceMs(3000);
        ASSERT_EQ(feed(reports::sda(1)), 0);
        EXPECT_EQ(hostSampleNumber(), 0x10000u + 375u) << "3 s at 8 ms a sample";
    }
}

// Counters 0x20 to 0x22 give the host nothing; the report with 0x23 releases four stored batches,
// and no PROCESS_FAILED status is raised along the way.
TEST_F(TlinkDeviceTest, DceOutputReportsWaitForTheirFirstValue)
{
    bringUpStreaming();
    const uint8_t counters[] = {0x20, 0x21, 0x22};
    for (uint8_t counter : counters) {
        host_->stored.clear();
        EXPECT_EQ(feed(reports::dceOutput(counter, 0x01)), 0) << "980 is no error for the transport";
        EXPECT_TRUE(host_->stored.empty()) << int(counter);
    }
    ASSERT_EQ(feed(reports::dceOutput(0x23, 0x01)), 0);
    EXPECT_EQ(host_->stored.size(), 4u);
    for (const SeenStatus& status : listener_.statuses) {
        EXPECT_NE(status.kind, VNX_DEVICE_STATUS_PROCESS_FAILED) << "incomplete values are not errors";
    }
}

// An active frame goes out only when at least 126 counter ticks separate it from the last one
// sent: 1000 sends, 1125 (125 later) does not, and 1126 (126 after 1000) does.
TEST_F(TlinkDeviceTest, ActiveMessagesAre126SampleTicksApart)
{
    const std::string active = "07 06 04 00 12 03";
    bringUpStreaming();
    uint16_t last = 999;
    // Advances the clock by 8 ms per counter step, feeds an sda report, lets process() pass the
    // host's batch out, and returns the frames sent.
    auto outputAt = [&](uint16_t counter) {
        clock_.advanceMs(8u * static_cast<uint16_t>(counter - last)); // reports on time
        last = counter;
        feed(reports::sda(counter));
        device_->process(); // the host reports the batch: motion output
        return receiver_.take();
    };
    EXPECT_EQ(outputAt(1000), Sent{active});
    EXPECT_EQ(outputAt(1125), Sent{}) << "125 ticks after the last one";
    EXPECT_EQ(outputAt(1126), Sent{active}) << "126 ticks after";
    EXPECT_EQ(listener_.outputs, 3);

    // Switched off, motion still flows and the user's rest and activity as
    // the chain classifies it still go out.
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_SET_ACTIVITY_MESSAGES, 1)), 0);
    // With messages switched off by argument 1, the output is still counted (4) but no frame goes
    // out.
    EXPECT_EQ(outputAt(1400), Sent{});
    EXPECT_EQ(listener_.outputs, 4);
    vnx_ActivityClassification_Status_s activity;
    vnx_ActivityClassification_initStatus(&activity);
    struct FlagCase
    {
        uint32_t statusType;
        uint32_t flags;
        Sent sent;
    };
    // Only statusType 1 sends anything: bit 0 of flags gives one frame and bit 1 alone gives the
    // other, with bit 0 deciding when both are set (3); flags 0 sends nothing.
    const FlagCase cases[] = {
        {1, 1, {"07 06 04 00 12 01"}},
        {1, 3, {"07 06 04 00 12 01"}},
        {1, 2, {"07 06 04 00 12 00"}},
        {1, 0, {}},
        {0, 1, {}},
    };
    for (const FlagCase& c : cases) {
        activity.statusType = c.statusType;
        activity.flags = c.flags;
        // statusCallback is called directly, with the classification status cast to the generic
        // status type.
        device_->statusCallback(nullptr, reinterpret_cast<const vnx_StructStatus_s*>(&activity));
        EXPECT_EQ(receiver_.take(), c.sent) << c.statusType << "/" << c.flags;
    }
    // Sleep sends the same frame as flags 2.
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_SLEEP)), 0);
    EXPECT_EQ(receiver_.take(), Sent{"07 06 04 00 12 00"});
}

TEST_F(TlinkDeviceTest, StatusesCarryNoStackBytes)
{
    // The device builds its statuses on its stack: the period it opens
    // with, the product information a GetInfo waited for and a command's
    // answer by status read the same over stacks of different contents.
    std::vector<std::vector<std::vector<uint8_t>>> rounds;
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        listener_.sent.clear();
        // Each step runs over a stack filled with this round's byte, so any status field the
        // device left unset would differ between the two rounds.
        vnx::testsupport::paintStack(pattern);
        device_->open();
        vnx::testsupport::paintStack(pattern);
        EXPECT_EQ(send(command(TlinkDevice::COMMAND_GET_INFO)), VNX_STATUS_ASYNC_REQUIRED);
        vnx::testsupport::paintStack(pattern);
        feed(reports::productId(2, kPart, kUnit));
        vnx::testsupport::paintStack(pattern);
        EXPECT_EQ(send(command(99, 0, 1)), VNX_STATUS_ASYNC_PENDING);
        device_->close();
        rounds.push_back(listener_.sent);
    }
    // At least three statuses must be recorded for the comparison to cover the open, product-info
    // and command answers.
    ASSERT_GE(rounds[0].size(), 3u);
    EXPECT_EQ(rounds[0], rounds[1]);
}

TEST_F(TlinkDeviceTest, CommandsAnswerDirectlyOrByStatus)
{
    // GetInfo before the identity is known waits for it.
    device_->open();
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_GET_INFO)), VNX_STATUS_ASYNC_REQUIRED);
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::GET_INFO);
    vnx_TlinkDevice_Command_s second = command(TlinkDevice::COMMAND_GET_INFO);
    second.command.extra = 78;
    // A second GetInfo while one is waiting is refused as busy, and Start cannot run until the
    // identity is known.
    EXPECT_EQ(send(second), VNX_STATUS_DEVICE_BUSY);
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_START)), VNX_STATUS_DEVICE_NOT_READY);
    listener_.statuses.clear();
    // The identity answers the waiting GetInfo with exactly one PRODUCT_INFO status and returns
    // the state to WAIT.
    feed(reports::productId(2, kPart, kUnit));
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    const SeenStatus info = listener_.deviceStatuses()[0];
    EXPECT_EQ(info.kind, VNX_TLINK_DEVICE_STATUS_PRODUCT_INFO);
    EXPECT_EQ(info.tag, 77) << "the request id of the GetInfo that waited";
    EXPECT_EQ(info.result, 0);
    EXPECT_EQ(info.info.unitId, kUnit);
    EXPECT_EQ(info.info.partNumber, kPart);
    EXPECT_EQ(info.info.identityByte1, 0xB2);
    EXPECT_EQ(info.info.identityByte2, 0xA1);
    EXPECT_EQ(info.info.identityWord1, 0x1617);
    EXPECT_EQ(info.info.identityWord2, 0x0C0D0E0Fu);
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::WAIT);

    // Once known: at once, directly with no status, or by status.
    send(command(TlinkDevice::COMMAND_START));
    feed(reports::productId(2, kPart, kUnit));
    feedAll(reports::frsRecord(scdWords()));
    listener_.statuses.clear();
    // Without a status request, the answer is the return code alone; a nonzero third argument to
    // command() asks for a status instead, and the call returns ASYNC_PENDING.
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_GET_INFO)), 0);
    EXPECT_TRUE(listener_.deviceStatuses().empty());
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_GET_INFO, 0, 2)), VNX_STATUS_ASYNC_PENDING);
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    EXPECT_EQ(listener_.deviceStatuses()[0].kind, VNX_TLINK_DEVICE_STATUS_PRODUCT_INFO);
    EXPECT_EQ(listener_.deviceStatuses()[0].info.unitId, kUnit);

    // Errors travel the same two ways.
    listener_.statuses.clear();
    EXPECT_EQ(send(command(99)), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(send(command(99, 0, 1)), VNX_STATUS_ASYNC_PENDING);
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    EXPECT_EQ(listener_.deviceStatuses()[0].result, VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(listener_.deviceStatuses()[0].tag, 77);
    EXPECT_EQ(listener_.deviceStatuses()[0].kind, VNX_TLINK_DEVICE_STATUS_DEVICE);
}

// Destroy answered by status reports success but leaves the device in the domain; only the direct
// form removes it, closing it first.
TEST_F(TlinkDeviceTest, DestroyRemovesTheDeviceOnlyWhenAnsweredDirectly)
{
    device_->open();
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_DESTROY, 0, 1)), VNX_STATUS_ASYNC_PENDING);
    EXPECT_EQ(domain_.deviceCount(), 1u);
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    EXPECT_EQ(listener_.deviceStatuses()[0].result, 0);

    receiver_.take();
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_DESTROY)), 0);
    EXPECT_EQ(domain_.deviceCount(), 0u);
    EXPECT_EQ(receiver_.take(), (Sent{kDataModeOff, kDataControlOff})) << "closed on the way out";
}

// A send the receiver refuses with IO_NOT_READY does not fail the command; it becomes one DEVICE
// status with IO_ERROR and tag 0.
TEST_F(TlinkDeviceTest, RefusedSendsAreReportedOnceEachWhileNotClosed)
{
    device_->open();
    receiver_.answer = VNX_STATUS_IO_NOT_READY;
    listener_.statuses.clear();
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_START)), 0);
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    EXPECT_EQ(listener_.deviceStatuses()[0].result, VNX_STATUS_IO_ERROR);
    EXPECT_EQ(listener_.deviceStatuses()[0].kind, VNX_TLINK_DEVICE_STATUS_DEVICE);
    EXPECT_EQ(listener_.deviceStatuses()[0].tag, 0);

    listener_.statuses.clear();
    device_->close();
    EXPECT_TRUE(listener_.deviceStatuses().empty()) << "the data-off pair of a close is not reported";

    // Without a receiver nothing is sent and nothing reported.
    device_->deviceIoRegisterReceiver(nullptr);
    device_->open();
    listener_.statuses.clear();
    EXPECT_EQ(send(command(TlinkDevice::COMMAND_SLEEP)), VNX_STATUS_DEVICE_CLOSED);
    // With no receiver, commands answer DEVICE_CLOSED and requestProductId answers INTERNAL_ERROR.
    EXPECT_EQ(device_->requestProductId(), VNX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(listener_.deviceStatuses().empty());
}

TEST_F(TlinkDeviceTest, ReportsThatAreNotMotion)
{
    bringUpStreaming();
    const Report garbage = {0xEE, 0x01, 0x02};
    // An unknown report and a null one are both refused with a warning, and each, in ASLEEP, sends
    // the ask-mode pair once; hence two pairs.
    EXPECT_EQ(feed(garbage), VNX_STATUS_WARNING_IO_UNRECOGNIZED_MSG);
    EXPECT_EQ(device_->deviceIoSend(nullptr, 0), VNX_STATUS_WARNING_IO_UNRECOGNIZED_MSG);
    // In ASLEEP an unexpected report makes the device ask for its data mode.
    const Sent askMode = {"07 06 04 00 04 80", "07 09 04 00 14 11 00 00 00"};
    EXPECT_EQ(receiver_.take(), (Sent{askMode[0], askMode[1], askMode[0], askMode[1]}));
    vnx::testsupport::LogCapture log(vnx::testsupport::LogCapture::defaultLoggerOf(device_),
                                     vnx::log::NOTICE);
    // A KinemoraOutput report is accepted but only logged and answered with the ask-mode pair.
    EXPECT_EQ(feed(reports::kinemoraOutput(2, 5)), 0);
    EXPECT_TRUE(log.contains("Received Unexpected Message!! 80")) << "KinemoraOutput is not taken as motion";
    EXPECT_EQ(receiver_.take(), askMode);
    EXPECT_TRUE(host_->stored.empty()) << "not decoded";

    // Data-mode answers bring the hardware in line with the client's wish.
    struct ModeCase
    {
        bool wanted;
        uint8_t reported;
        Sent sent;
    };
    // Each case sets the wish, discards the frames that sent, then feeds a reported mode and
    // records which pair, if any, the device sends back.
    const ModeCase cases[] = {
        {true, 0, {}},
        {true, 3, {kDataModeOn, kDataOnVariant1}},
        {true, 6, {kDataModeOn, kDataOnVariant1}},
        {false, 0, {kDataModeOff, kDataControlOff}},
        {false, 5, {}},
        {false, 7, {kDataModeOff, kDataControlOff}},
    };
    for (const ModeCase& c : cases) {
        send(command(TlinkDevice::COMMAND_SET_DATA_MODE, c.wanted ? 1 : 0));
        receiver_.take();
        EXPECT_EQ(feed(reports::dataModeControlV2(c.reported)), 0);
        EXPECT_EQ(receiver_.take(), c.sent) << c.wanted << " " << int(c.reported);
    }
}

// An SCD cut to 30 words is requested again three times; the fourth short copy ends bring-up in
// WAIT, with one FAILED_TO_OPEN status and a logged size error.
TEST_F(TlinkDeviceTest, AnScdShorterThanItsSizeIsReadAgainThenGivenUp)
{
    vnx::testsupport::LogCapture log(vnx::testsupport::LogCapture::defaultLoggerOf(device_), vnx::log::ERROR);
    device_->open();
    send(command(TlinkDevice::COMMAND_START));
    feed(reports::productId(2, kPart, kUnit));
    receiver_.take();
    std::vector<uint32_t> cut = scdWords();
    cut.resize(30);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        feedAll(reports::frsRecord(cut));
        EXPECT_EQ(receiver_.take(), Sent{"07 0C 04 00 08 00 00 00 A1 EC 00 00"}) << "read again, " << attempt;
    }
    listener_.statuses.clear();
    feedAll(reports::frsRecord(cut));
    EXPECT_TRUE(log.contains("SCD failed size validation"));
    EXPECT_EQ(device_->getState(), TlinkDeviceFsm::WAIT);
    ASSERT_EQ(listener_.deviceStatuses().size(), 1u);
    EXPECT_EQ(listener_.deviceStatuses()[0].result, VNX_STATUS_DEVICE_FAILED_TO_OPEN);
    EXPECT_EQ(host_->scdSize, 0) << "no SCD reached the host";
}

} // namespace
} // namespace tlinkTest
