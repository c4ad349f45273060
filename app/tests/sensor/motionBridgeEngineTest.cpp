// The bridge on the real engine: device set-up, packets of every kind, the
// output callback and the sample counter's wraps.

#include "engineFixture.h"

#include "device/packetQueue.h"
#include "device/presenterCodes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <unistd.h>

#include "activityClassification/ActivityClassificationRecords.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "common/valueEncoding.h"
#include "deviceDomain/DeviceRecords.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "sensorFusionModule/SensorFusionRecords.h"
#include "support/sanitizers.h"

namespace {

// The default device number of the packets below. Tests that need an identity of their own pass
// another number, such as 6, 0x22, 0x51 or the width in the counter-wrap test.
constexpr uint8_t kDeviceNumber = 5;

// Wraps a receiver status report for deviceNumber, carrying code and data, into an hidPacket
// through packetOf.
hidPacket statusPacket(uint8_t code, std::vector<uint8_t> data = {}, uint8_t deviceNumber = kDeviceNumber)
{
    return packetOf(statusReport(deviceNumber, code, data));
}

hidPacket buttonPacket(uint8_t code, uint8_t deviceNumber = kDeviceNumber)
{
    return packetOf(buttonReport(deviceNumber, code));
}

/// A presenter lying on the table with realistic noise and gyroscope offset.
PresenterScenario stillPresenter(uint16_t firstCounter, double seconds, uint8_t deviceNumber = kDeviceNumber)
{
    // A fixed seed keeps the noise the same on each run. The gyroscope offset is what the engine
    // has to learn before the counter-wrap test expects near-zero rates.
    PresenterScenario scenario({.deviceNumber = deviceNumber,
                                .firstCounter = firstCounter,
                                .motion = {.seed = 11,
                                           .gyroOffset = {0.02, -0.01, 0.015},
                                           .accNoise = 0.02,
                                           .gyroNoise = 0.002}});
    scenario.still(seconds);
    return scenario;
}

/// The next `count` motion packets of the scenario.
std::vector<hidPacket> motionPackets(PresenterScenario& scenario, int count)
{
    std::vector<hidPacket> packets;
    while (static_cast<int>(packets.size()) < count) {
        // The loop stops early when the scenario runs out, so fewer than count packets can come
        // back.
        auto timed = scenario.next();
        if (!timed) {
            break;
        }
        packets.push_back(packetOf(timed->report));
    }
    return packets;
}

/// The ExtendedCursor Config of the device, or the engine's refusal.
int cursorConfig(vnx_DeviceHandle_s* device, vnx_ExtendedCursor_Config_s& config)
{
    // The config is initialised before the query. A negative result is what the tests below expect
    // while the device has no ExtendedCursor module yet.
    vnx_ExtendedCursor_initConfig(&config);
    return vnx_Device_getConfig(device, vnx_ExtendedCursor_upCastConfig(&config));
}

// Read, change one field, write back, so the device's other settings keep their values. A failed
// read is returned as it is, and nothing is written.
int setSampleBaseWidth(vnx_DeviceHandle_s* device, uint8_t width)
{
    vnx_Device_Config_s config;
    vnx_Device_initConfig(&config);
    const int result = vnx_Device_getConfig(device, vnx_Device_upCastConfig(&config));
    if (result < 0) {
        return result;
    }
    config.sampleBaseWidth = width;
    return vnx_Device_setConfig(device, vnx_Device_upCastConfig(&config));
}

// Builds the expected event in PresenterEvent's field order, with the first field always 1 and
// pair state and info word defaulting to 0.
PresenterEvent event(int dx, int dy, uint8_t hot, uint8_t pointer, short pairState = 0, uint64_t info = 0)
{
    return PresenterEvent{1, pairState, dx, dy, hot, pointer, info};
}

using MotionBridge = EngineBridgeTest;

// The identity status sent as device 0x2A should make the device at once. The identity is that
// number followed by bytes 2 to 8, and the device name spells all eight in hex.
TEST_F(MotionBridge, IdentityMakesAnOpenDeviceHostingThePipeBundle)
{
    serve(statusPacket(receiverStatusIdentity, {}, 0x2A));
    ASSERT_NE(device(), nullptr);
    EXPECT_EQ(motionBridge().deviceIdentityPending, 0);
    const uint8_t identity[8] = {0x2A, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(motionBridge().deviceIdentity, identity, 8), 0);
    EXPECT_STREQ(getDeviceName(device()), "ManualDevice-2A-02-03-04-05-06-07-08");

    // These are the host settings the bridge gives a new device: type 102, a sample base width of
    // 8, and both logs off.
    vnx_Device_Config_s host;
    vnx_Device_initConfig(&host);
    ASSERT_EQ(vnx_Device_getConfig(device(), vnx_Device_upCastConfig(&host)), 0);
    EXPECT_EQ(host.typeId, 102);
    EXPECT_EQ(host.sampleBaseWidth, 8);
    EXPECT_EQ(host.logRawInput, 0);
    EXPECT_EQ(host.logOutput, 0);
    EXPECT_EQ(vnx_Device_isOpen(device()), 1);
    EXPECT_TRUE(events.empty()) << "an identity is not reported";
}

// Three samples reach the device the identity made, enough for the modules to exist and be
// configured.
TEST_F(MotionBridge, ModuleReadySetsTheCursorAndActivityAndCentresThePointer)
{
    serve(statusPacket(receiverStatusIdentity));
    PresenterScenario scenario = stillPresenter(0, 1.0);
    for (const hidPacket& packet : motionPackets(scenario, 3)) {
        serve(packet);
    }
    vnx_ExtendedCursor_Config_s cursor;
    ASSERT_EQ(cursorConfig(device(), cursor), 0);
    // The fields are read as raw four-byte values at fixed offsets of the struct, and the test
    // checks them against fixed expected values.
    uint8_t bytes[sizeof cursor];
    std::memcpy(bytes, &cursor, sizeof cursor);
    float viewingAngle = 0;
    int32_t scale = 0;
    uint32_t curve = 0;
    uint32_t mode = 0;
    std::memcpy(&viewingAngle, bytes + 132, 4);
    std::memcpy(&curve, bytes + 136, 4);
    std::memcpy(&mode, bytes + 144, 4);
    std::memcpy(&scale, bytes + 108, 4);
    EXPECT_FLOAT_EQ(viewingAngle, 0.5395598f);
    EXPECT_EQ(curve, 3u);
    EXPECT_EQ(mode, 3u);
    EXPECT_EQ(scale, 65536);

    vnx_ActivityClassification_Config_s activity;
    vnx_ActivityClassification_initConfig(&activity);
    ASSERT_EQ(vnx_Device_getConfig(device(), vnx_ActivityClassification_upCastConfig(&activity)), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&activity)[44], 3);

    // The bounds 0, 0, 5120, 3200 put the pointer at their centre, reported
    // as the change from the initial position (0, 0).
    ASSERT_FALSE(events.empty());
    // The event's dy is the negated change in cursor y: the cursor goes from (0, 0) to (2560,
    // 1600), reported as (2560, -1600).
    EXPECT_EQ(events.front(), event(2560, -1600, 0, 0));
    EXPECT_EQ(motionBridge().lastCursorX, 2560);
    EXPECT_EQ(motionBridge().lastCursorY, 1600);
}

TEST_F(MotionBridge, SampleGoesInAsTwoRecordsWithDerivedButtons)
{
    struct Seen
    {
        size_t count = 0;
        uint8_t types[2] = {};
        int32_t sampleNumber = 0;
        int16_t accelerometer0 = 0;
    };
    // Static, because the listener lambda captures nothing and so can pass as a plain function. It
    // is reset here so a repeated run starts from zero.
    static Seen seen;
    seen = {};
    auto record = [](vnx_DeviceHandle_s*, size_t n, const vnx_StructOutput_s** outputs, const vnx_StructFormat_s**,
                     void*) {
        seen.count = n;
        for (size_t i = 0; i < n && i < 2; ++i) {
            seen.types[i] = outputs[i]->header.type;
        }
        const auto* sample = vnx_DeviceSupport6AG_dynamicDownCastConstOutput(outputs[0]);
        if (sample != nullptr) {
            seen.sampleNumber = sample->sampleNumber;
            seen.accelerometer0 = sample->accelerometer[0];
        }
    };
    serve(statusPacket(receiverStatusIdentity));
    vnx_Device_Config_s host;
    vnx_Device_initConfig(&host);
    ASSERT_EQ(vnx_Device_getConfig(device(), vnx_Device_upCastConfig(&host)), 0);
    // With reportMotionInput set, the device listener receives the input records as well.
    host.reportMotionInput = 1;
    ASSERT_EQ(vnx_Device_setConfig(device(), vnx_Device_upCastConfig(&host)), 0);
    vnx_Device_registerDeviceListener(device(), nullptr, nullptr, record, nullptr, nullptr);

    // Counter 0xFFFF makes the first sample's number -1 once sign-extended.
    PresenterScenario scenario = stillPresenter(0xFFFF, 1.0);
    const hidPacket first = motionPackets(scenario, 1).front();
    serve(first);
    EXPECT_EQ(seen.count, 2u);
    EXPECT_EQ(seen.types[0], VNX_TYPE_DEVICE_SUPPORT_6AG);
    EXPECT_EQ(seen.types[1], VNX_TYPE_BUTTON_ACTIVITY);
    EXPECT_EQ(seen.sampleNumber, -1) << "the first sample: FF FF sign-extended";
    // The first accelerometer value is the little-endian pair of payload bytes 10 and 11.
    EXPECT_EQ(seen.accelerometer0, static_cast<int16_t>(first.payload[10] | first.payload[11] << 8));
    // The sample ran through the chain: the module exists and was told the
    // pointer's bounds.
    vnx_ExtendedCursor_Config_s cursor;
    EXPECT_EQ(cursorConfig(device(), cursor), 0);
}

// Device number 6 gives this test an identity of its own. The first motion packet only makes the
// device, and the second is the first sample it receives.
TEST_F(MotionBridge, FirstMotionPacketNamesTheDeviceButIsNotSent)
{
    PresenterScenario scenario = stillPresenter(100, 1.0, 6);
    std::vector<hidPacket> packets = motionPackets(scenario, 2);
    serve(packets[0]);
    EXPECT_EQ(motionBridge().deviceIdentitySeen, 1);
    EXPECT_EQ(motionBridge().deviceIdentity[0], 6);
    ASSERT_NE(device(), nullptr) << "made after the packet";
    vnx_ExtendedCursor_Config_s cursor;
    EXPECT_LT(cursorConfig(device(), cursor), 0) << "no sample reached the device: no module yet";
    EXPECT_TRUE(events.empty());

    serve(packets[1]);
    EXPECT_EQ(cursorConfig(device(), cursor), 0);
    EXPECT_FALSE(events.empty());
}

TEST_F(MotionBridge, PointerPressBeforeAnyDeviceRecentresOnTheNextSampleInstead)
{
    // No device exists yet, so the press cannot recentre at once. It sets cursorResetPending, and
    // its device number leaves an identity pending for makePendingDevice.
    EXPECT_EQ(dispatchPacket(buttonPacket(presenterButtonPointerDown), domain, device()), 0);
    EXPECT_EQ(motionBridge().cursorResetPending, 1);
    ASSERT_EQ(motionBridge().deviceIdentityPending, 1) << "a button packet names the device";
    makePendingDevice(domain);
    ASSERT_NE(device(), nullptr);

    PresenterScenario scenario = stillPresenter(0, 1.0);
    std::vector<hidPacket> packets = motionPackets(scenario, 2);
    serve(packets[0]);
    EXPECT_EQ(motionBridge().cursorResetPending, 0);
    vnx_ExtendedCursor_Config_s cursor;
    EXPECT_LT(cursorConfig(device(), cursor), 0) << "the reset took the sample's place";
    serve(packets[1]);
    EXPECT_EQ(cursorConfig(device(), cursor), 0);
    // The press reports pointer 1 at once; the centring after the second sample carries the same
    // pointer state.
    EXPECT_EQ(events, (std::vector<PresenterEvent>{event(0, 0, 0, 1), event(2560, -1600, 0, 1)}));
}

TEST_F(MotionBridge, PointerPressWithADeviceBringsThePointerBackToTheCentre)
{
    PresenterScenario scenario({.deviceNumber = 0x51, .motion = {.seed = 2, .gyroNoise = 0.002}});
    // The identity report, one second still, a turn about z, then a short stillness. The turn is
    // what moves lastCursorX past 2600.
    scenario.identity().still(1.0).turn({0, 0, 1}, 0.3, 1.0).still(0.1);
    scenario.rewind();
    // The identity packet plus 250 motion packets, leaving the last stillness for after the press.
    for (const hidPacket& packet : motionPackets(scenario, 1 + 250)) {
        serve(packet);
    }
    ASSERT_GT(motionBridge().lastCursorX, 2600) << "the turn moved the pointer";
    serve(buttonPacket(presenterButtonPointerDown));
    // With a device present the reset is applied at once instead of waiting for a sample.
    EXPECT_EQ(motionBridge().cursorResetPending, 0);
    while (auto timed = scenario.next()) {
        serve(packetOf(timed->report));
    }
    EXPECT_NEAR(motionBridge().lastCursorX, 2560, 3);
    EXPECT_NEAR(motionBridge().lastCursorY, 1600, 3);
}

/// Counts the devices a domain holds, through a listener of its own.
struct LiveDevices
{
    explicit LiveDevices(vnx_DomainHandle_s* domain) : domain_(domain)
    {
        // The instance's address is registered as user data, so copies are deleted; a copy would
        // leave the engine calling back into an object that may no longer exist.
        vnx_Domain_registerDomainListener(domain_, nullptr, added, removed, nullptr, nullptr, this);
    }
    ~LiveDevices()
    {
        // Unregistered with the same arguments as registered, before the object goes.
        vnx_Domain_unregisterDomainListener(domain_, nullptr, added, removed, nullptr, nullptr, this);
    }
    LiveDevices(const LiveDevices&) = delete;
    LiveDevices& operator=(const LiveDevices&) = delete;

    static void added(vnx_DeviceHandle_s*, void* user) { ++static_cast<LiveDevices*>(user)->count; }
    static void removed(vnx_DeviceHandle_s*, void* user) { --static_cast<LiveDevices*>(user)->count; }

    int count = 0;

  private:
    vnx_DomainHandle_s* domain_;
};

/// Resident memory of the process, in bytes.
long residentBytes()
{
    // /proc/self/statm holds the total and the resident page counts. Only the second is used,
    // scaled by the page size, and 0 comes back when the file cannot be read or parsed.
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(MotionBridge, AnIdentityOfTheOpenDeviceKeepsIt)
{
    LiveDevices live(domain);
    serve(statusPacket(receiverStatusIdentity));
    vnx_DeviceHandle_s* first = device();
    ASSERT_NE(first, nullptr);
    serve(statusPacket(receiverStatusIdentity));
    // Only the identity's bytes decide: the same presenter announced again keeps its device and
    // the domain still counts one.
    EXPECT_EQ(device(), first) << "the receiver announced the same presenter again";
    EXPECT_EQ(vnx_Device_isOpen(first), 1);
    EXPECT_EQ(live.count, 1);
    // Any packet that names it first also leaves the device as it is.
    serve(buttonPacket(presenterButtonPointerUp));
    EXPECT_EQ(device(), first);
}

TEST_F(MotionBridge, ANewIdentityReplacesAndReleasesTheOldDevice)
{
    LiveDevices live(domain);
    serve(statusPacket(receiverStatusIdentity, {}, 0x21));
    vnx_DeviceHandle_s* first = device();
    serve(statusPacket(receiverStatusIdentity, {}, 0x22));
    vnx_DeviceHandle_s* second = device();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Making the second device took the first out of the domain, so the count stays at 1.
    EXPECT_EQ(live.count, 1) << "the earlier device left the domain";
    EXPECT_LT(vnx_Device_isOpen(first), 1) << "its handle is no longer live";
    EXPECT_EQ(motionBridge().currentDeviceIdentity[0], 0x22);

    PresenterScenario scenario = stillPresenter(0, 1.0, 0x22);
    for (const hidPacket& packet : motionPackets(scenario, 2)) {
        serve(packet);
    }
    vnx_ExtendedCursor_Config_s cursor;
    EXPECT_EQ(cursorConfig(second, cursor), 0) << "the new device gets the samples";
}

TEST_F(MotionBridge, ThousandsOfIdentityReportsKeepOneDeviceAndTheMemoryBounded)
{
    LiveDevices live(domain);
    // A receiver that re-announces its presenter, now and then under
    // another number (a presenter paired anew): pairs of reports per number.
    const auto identityReport = [](int i) {
        // The number changes every second report: i = 0 and 1 give 0x30, i = 2 and 3 give 0x31, i
        // = 4 and 5 give 0x30 again.
        return statusPacket(receiverStatusIdentity, {}, static_cast<uint8_t>(0x30 + (i / 2) % 2));
    };
    // The first ten reports warm up before the memory baseline is taken, so one-time costs of the
    // first devices do not count against the bound.
    constexpr int kFirst = 10;
    constexpr int kAll = 5000;
    for (int i = 0; i < kFirst; ++i) {
        serve(identityReport(i));
    }
    const long afterFirst = residentBytes();
    int most = live.count;
    for (int i = kFirst; i < kAll; ++i) {
        serve(identityReport(i));
        // The peak is checked after each report, not only at the end, so even a moment with two
        // devices at once would fail.
        most = std::max(most, live.count);
    }
    EXPECT_EQ(most, 1) << "devices held at once";
#if !KINEMORA_ADDRESS_SANITIZER
    // Each device of the engine takes about 110 KB; freed memory under the
    // address sanitizer is held back on purpose, so only the count says it.
    EXPECT_LT(residentBytes() - afterFirst, 4L << 20) << "from " << afterFirst;
#else
    (void)afterFirst;
#endif

    // The presenter keeps working: a turn moves the pointer.
    ASSERT_NE(device(), nullptr);
    events.clear();
    // The scenario uses the number of the device now open, so its packets reach that device.
    PresenterScenario scenario({.deviceNumber = motionBridge().currentDeviceIdentity[0],
                                .motion = {.seed = 3, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.still(1.0).turn({0, 0, 1}, 0.3, 1.0).still(0.2);
    serveAll(scenario);
    int moved = 0;
    for (const PresenterEvent& event : events) {
        // Each event with any movement counts once, whatever its size.
        moved += event.dx != 0 || event.dy != 0;
    }
    EXPECT_GT(moved, 20) << "cursor movements reported after the reports";
}

// One button code, the events it must report, and the hot and pointer states it must leave.
struct ButtonCase
{
    uint8_t code;
    std::vector<PresenterEvent> reported;
    uint8_t hotAfter;
    uint8_t pointerAfter;
};

TEST_F(MotionBridge, ButtonsSetAndReportThePresenterState)
{
    const ButtonCase cases[] = {
        {presenterButtonPointerDown, {event(0, 0, 0, 1, 1, 77)}, 0, 1},
        {presenterButtonPointerUp, {event(0, 0, 0, 0, 1, 77)}, 0, 0},
        {presenterButtonHotDown, {event(0, 0, 2, 0, 1, 77)}, 2, 0},
        {presenterButtonHotUp, {event(0, 0, 0, 0, 1, 77)}, 0, 0},
        {presenterButtonHotClick, {event(0, 0, 1, 0, 1, 77)}, 0, 1}, // the pointer state is left alone
    };
    // Each case starts from the same state, so the events carry pair state 1 and info word 77
    // untouched. Pointer down also clears hot 2 to 0, and the hot click reports hot 1 yet stores
    // 0.
    for (const ButtonCase& c : cases) {
        events.clear();
        presenterPairState.store(1);
        presenterInfoWord.store(77);
        hotButtonState.store(2);
        pointerButtonDown.store(1);
        EXPECT_EQ(dispatchPacket(buttonPacket(c.code), domain, device()), 0) << int(c.code);
        EXPECT_EQ(events, c.reported) << int(c.code);
        EXPECT_EQ(hotButtonState.load(), c.hotAfter) << int(c.code);
        EXPECT_EQ(pointerButtonDown.load(), c.pointerAfter) << int(c.code);
    }
}

TEST_F(MotionBridge, ReceiverStatusSetsPairStateAndInfoWord)
{
    const uint8_t firmware[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // No device exists here, so dispatchPacket receives a null device; status packets need none.
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusPaired), domain, device()), 0);
    // Only the first data byte, 64, becomes the info word; the 99 is not reported.
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusBattery, {64, 99}), domain, device()), 0);
    // The eight firmware bytes become the info word little-endian: bytes 1 to 8 read as
    // 0x0807060504030201.
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusFirmware, {firmware, firmware + 8}), domain, device()), 0);
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusIdentity, {}, 9), domain, device()), 0);
    EXPECT_EQ(events, (std::vector<PresenterEvent>{event(0, 0, 0, 0, 1, 0), event(0, 0, 0, 0, 1, 64),
                                                   event(0, 0, 0, 0, 1, 0x0807060504030201ull)}));
    EXPECT_EQ(motionBridge().deviceIdentity[0], 9) << "0xB9 takes the identity even after the first one";
    // The identity status only leaves the device pending; it is makePendingDevice that builds it,
    // as in the pointer-press test.
    EXPECT_EQ(motionBridge().deviceIdentityPending, 1);
}

TEST_F(MotionBridge, UnknownKindsAndCodesChangeNothingButTheFirstIdentity)
{
    struct Case
    {
        uint8_t kind;
        uint8_t code;
        uint8_t deviceNumber;
        uint8_t identityAfter;
    };
    const Case cases[] = {
        {3, 6, 0x11, 0x11}, // the first identity comes from any button packet
        {8, 0xB5, 0x22, 0x11},
        {3, 0, 0x33, 0x11},
        {2, 4, 0x44, 0x11},
        {0, 0xB9, 0x55, 0x11},
    };
    presenterInfoWord.store(5);
    // Every case answers 1. Only the first packet, a button packet, takes the identity 0x11, and
    // the later device numbers change nothing.
    for (const Case& c : cases) {
        hidPacket packet{};
        packet.kind = c.kind;
        packet.deviceNumber = c.deviceNumber;
        packet.payload[0] = c.code;
        EXPECT_EQ(dispatchPacket(packet, domain, device()), 1) << int(c.kind) << "/" << int(c.code);
        EXPECT_EQ(motionBridge().deviceIdentity[0], c.identityAfter) << int(c.kind) << "/" << int(c.code);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(presenterInfoWord.load(), 5u);
    // Neither hot nor pointer state moved from the reset's zero.
    EXPECT_EQ(hotButtonState.load() | pointerButtonDown.load(), 0);
}

TEST_F(MotionBridge, WithoutACallbackReportsAnswerOneButStateStillChanges)
{
    setHidCallback({});
    // The hot state changes although nothing can report it, and the answer is 1.
    EXPECT_EQ(dispatchPacket(buttonPacket(presenterButtonHotDown), domain, device()), 1);
    EXPECT_EQ(hotButtonState.load(), 2);
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusBattery, {40}), domain, device()), 1);
    EXPECT_EQ(presenterInfoWord.load(), 40u);
    // An identity has no event, so a missing callback makes no difference and the answer stays 0.
    EXPECT_EQ(dispatchPacket(statusPacket(receiverStatusIdentity), domain, device()), 0) << "nothing to report";
}

TEST_F(MotionBridge, OutputCallbackReportsEachPositionChangeOnce)
{
    auto cursorAt = [](int32_t x, int32_t y) {
        vnx_ExtendedCursor_Output_s output;
        vnx_ExtendedCursor_initOutput(&output);
        output.x = x;
        output.y = y;
        return output;
    };
    vnx_SensorFusion_Output_s fusion;
    vnx_SensorFusion_initOutput(&fusion);
    auto deliver = [](std::initializer_list<const vnx_StructOutput_s*> batch) {
        std::vector<const vnx_StructOutput_s*> outputs(batch);
        // onDeviceOutput is called directly, with no device or formats, as the engine would call
        // it for one batch.
        onDeviceOutput(nullptr, outputs.size(), outputs.data(), nullptr, 0, nullptr);
    };
    // Every event carries the stored hot state 2 and pair state 1.
    hotButtonState.store(2);
    presenterPairState.store(1);

    const auto a = cursorAt(100, 50);
    const auto b = cursorAt(90, 70);
    // Starting from (0, 0), a gives (100, -50). a again gives nothing, a batch with only fusion
    // gives nothing, and b then a gives (-10, -20) and back (10, 20).
    deliver({&fusion.output, &a.output});
    deliver({&a.output});
    deliver({&fusion.output});
    deliver({&b.output, &a.output});
    // A record of the cursor's type too short to hold x and y.
    auto shortRecord = cursorAt(1, 1);
    // A size of 24 is too small for x and y, so the record is skipped, and so is the null entry
    // after it.
    shortRecord.output.header.size = 24;
    deliver({&shortRecord.output, nullptr});
    EXPECT_EQ(events, (std::vector<PresenterEvent>{event(100, -50, 2, 0, 1), event(-10, -20, 2, 0, 1),
                                                   event(10, 20, 2, 0, 1)}));

    // Differences wrap in 32 bits.
    events.clear();
    const auto high = cursorAt(INT32_MAX, INT32_MIN);
    const auto low = cursorAt(INT32_MIN, INT32_MAX);
    deliver({&high.output});
    // INT32_MIN - INT32_MAX wraps to 1, and INT32_MAX - INT32_MIN wraps to -1, negated to dy 1.
    deliver({&low.output});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].dx, 1);
    EXPECT_EQ(events[1].dy, 1);
    // A null outputs array with count 3; the test only needs the call to return.
    onDeviceOutput(nullptr, 3, nullptr, nullptr, 0, nullptr);
}

// What the engine made of each sample, seen by a listener of the test's own.
struct FusionTrack
{
    std::vector<uint32_t> sampleNumbers;
    std::vector<float> rateRadPerS;
    std::vector<bool> still;
    bool lastStill = false;

    // Outputs are walked in batch order. An activity record updates lastStill before a later
    // fusion record in the same batch, so each sample gets the latest stillness seen.
    static void record(vnx_DeviceHandle_s*, size_t n, const vnx_StructOutput_s** outputs,
                       const vnx_StructFormat_s** formats, int, void* user)
    {
        auto& track = *static_cast<FusionTrack*>(user);
        for (size_t i = 0; i < n; ++i) {
            if (outputs[i] == nullptr) {
                continue;
            }
            if (const auto* activity = vnx_ActivityClassification_dynamicDownCastConstOutput(outputs[i])) {
                track.lastStill = (activity->flags & VNX_ACTIVITY_CLASSIFICATION_OUTPUT_STILL) != 0;
            }
            if (const auto* motion = vnx_SensorFusion_dynamicDownCastConstOutput(outputs[i])) {
                const auto* format = reinterpret_cast<const vnx_SensorFusion_Format_s*>(formats[i]);
                float rate[3] = {};
                for (int axis = 0; axis < 3; ++axis) {
                    // Each axis is decoded from fixed point with the format's angularVelocityQ,
                    // and the magnitude of the three gives the rate.
                    vnx_getFloat32(motion->angularVelocity[axis], format->angularVelocityQ, &rate[axis]);
                }
                track.sampleNumbers.push_back(motion->sampleNumber);
                track.rateRadPerS.push_back(std::hypot(rate[0], rate[1], rate[2]));
                track.still.push_back(track.lastStill);
            }
        }
    }
};

TEST_F(MotionBridge, CounterWrapKeepsTheEngineRunningAtEitherWidth)
{
    // 72 s on the table before the counter passes 0x7FFF -> 0x8000, time
    // enough to learn the gyroscope offset and to count as still.
    constexpr int kSamplesBeforeWrap = 9000;
    for (uint8_t width : {8, 32}) {
        SCOPED_TRACE(testing::Message() << "sample base width " << int(width));
        // Each width starts from a fresh bridge, and its identity uses the width as device number,
        // so each width has a device and calibration of its own.
        resetMotionBridge();
        events.clear();
        FusionTrack track;
        PresenterScenario scenario =
            stillPresenter(static_cast<uint16_t>(0x8000 - kSamplesBeforeWrap), 90.0, static_cast<uint8_t>(width));
        serve(statusPacket(receiverStatusIdentity, {}, width));
        ASSERT_NE(device(), nullptr);
        ASSERT_EQ(setSampleBaseWidth(device(), width), 0);
        vnx_Device_registerDeviceListener(device(), nullptr, nullptr, nullptr, FusionTrack::record, &track);
        serveAll(scenario);

        ASSERT_EQ(track.sampleNumbers.size(), 11250u);
        size_t gaps = 0;
        for (size_t i = 1; i < track.sampleNumbers.size(); ++i) {
            // Unsigned subtraction makes a step across a 32-bit wrap count as 1 as well.
            gaps += track.sampleNumbers[i] - track.sampleNumbers[i - 1] != 1;
        }
        EXPECT_EQ(gaps, 0u) << "every sample follows its predecessor, the wrap included";
        if (width == 32) {
            EXPECT_EQ(track.sampleNumbers[kSamplesBeforeWrap - 1], 0x7FFFu);
            EXPECT_EQ(track.sampleNumbers[kSamplesBeforeWrap], 0x8000u);
        }
        // No restart: still before and after, the learned offset kept.
        for (size_t i = kSamplesBeforeWrap - 100; i < track.still.size(); ++i) {
            ASSERT_TRUE(track.still[i]) << "sample " << i;
            ASSERT_LT(track.rateRadPerS[i], 0.012f) << "sample " << i << " (offset 0.025 rad/s)";
        }
        // The centring event is the only one, so the wrap moved no pointer.
        EXPECT_EQ(events.size(), 1u) << "a still presenter: the centring and nothing else";
    }
}

TEST_F(MotionBridge, ACounterJumpCountsTheLostSamples)
{
    FusionTrack track;
    PresenterScenario scenario({.deviceNumber = kDeviceNumber, .firstCounter = 0x7FF0, .motion = {.gyroNoise = 0.002}});
    scenario.identity().still(0.2).gap(2).still(0.2);
    scenario.rewind();
    // The identity report comes first, so the width is set before any motion packet is served.
    serve(packetOf(scenario.next()->report));
    ASSERT_EQ(setSampleBaseWidth(device(), 32), 0);
    vnx_Device_registerDeviceListener(device(), nullptr, nullptr, nullptr, FusionTrack::record, &track);
    while (auto timed = scenario.next()) {
        serve(packetOf(timed->report));
    }
    ASSERT_GT(track.sampleNumbers.size(), 40u);
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < track.sampleNumbers.size(); ++i) {
        if (track.sampleNumbers[i] - track.sampleNumbers[i - 1] != 1) {
            steps.push_back(track.sampleNumbers[i] - track.sampleNumbers[i - 1]);
        }
    }
    // One step of 3 means exactly the two lost samples, counted while the counter crosses 0x7FFF
    // to 0x8000.
    EXPECT_EQ(steps, std::vector<uint32_t>{3}) << "two lost samples, across the signed wrap";
    EXPECT_EQ(track.sampleNumbers.front(), 0x7FF0u);
    // n samples numbered with one step of 3 end at front + (n - 1) + 2, which is front + n + 1.
    EXPECT_EQ(track.sampleNumbers.back(), 0x7FF0u + track.sampleNumbers.size() + 1);
}

TEST_F(MotionBridge, MotionLoopServesEveryWaitingPacketInOrderUntilTheQueueCloses)
{
    // Battery levels 1 to 200: each packet reports its own level, so the
    // events show which packets were served and in what order. More wait at
    // once than the loop takes in one go.
    std::vector<hidPacket*> packets;
    for (int level = 1; level <= 200; ++level) {
        hidPacket* packet = hidPacketAllocate();
        ASSERT_NE(packet, nullptr);
        *packet = statusPacket(receiverStatusBattery, {static_cast<uint8_t>(level)});
        packets.push_back(packet);
    }
    std::mutex mutex;
    std::condition_variable served;
    std::vector<uint64_t> levels;
    // The loop thread calls this callback, so levels is guarded by the mutex, and each level wakes
    // the waiting test.
    setHidCallback([&](const PresenterEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        levels.push_back(event.info);
        served.notify_all();
    });
    packetQueue queue{};
    ASSERT_EQ(packetQueueInitSync(&queue), 0);
    ASSERT_EQ(packetQueueInit(&queue), 0);
    static_assert(kMotionPacketsPerWakeUp < 150);
    // 150 packets wait before the loop starts, more than one wake-up takes, so the loop has to
    // come back for the rest.
    ASSERT_EQ(packetQueuePushBackAll(&queue, reinterpret_cast<void* const*>(packets.data()), 150), 150u);
    std::thread loop([&] { runMotionLoop(domain, &queue); });
    // The remaining 50 packets follow in five pushes of 10 while the loop runs.
    for (size_t i = 150; i < packets.size(); i += 10) {
        ASSERT_EQ(packetQueuePushBackAll(&queue, reinterpret_cast<void* const*>(packets.data() + i), 10), 10u);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The test waits up to 60 s for all 200 levels before closing the queue, so no packet is
        // cut off by the close.
        EXPECT_TRUE(served.wait_for(lock, std::chrono::seconds(60), [&] { return levels.size() >= 200; }));
    }
    packetQueueClose(&queue);
    // The queue is only destroyed after the loop has ended.
    loop.join(); // the loop ends with the queue
    packetQueueDestroySync(&queue);
    std::vector<uint64_t> expected(200);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(levels, expected);
}

} // namespace
