/*
 * Tests the C device API over a test domain type that TestDomainFactory makes available. Domains
 * are created by type, devices through their domain, and both take listeners for status, device,
 * file-handle and output callbacks. Recorder turns each callback into a line in its log, prefixed
 * with its name, and optional hooks let a test call back into the API from inside added, removed
 * and output callbacks. The factory's liveDomains and liveDevices counts show what really exists,
 * and its last coordinator and device let tests report status and add file handles directly.
 * Several tests check how handles answer once their device or domain is gone, or when passed as
 * the wrong kind.
 */
#include "deviceApi/deviceApi.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/stringTable.h"
#include "support/allocationCounter.h"
#include "support/testDomain.h"

namespace {

using vnx::testsupport::kTestDomainType;
using vnx::testsupport::TestDevice;
using vnx::testsupport::testDeviceConfig;
using vnx::testsupport::TestDomainFactory;

// Callbacks that write what they get into the Recorder passed as user data.
struct Recorder
{
    // One line per callback, in call order, e.g. "r added" then "r status 1".
    std::vector<std::string> log;
    std::string name = "r";
    // Each handle passed to deviceAdded, in order, so two recorders' lists can be compared.
    std::vector<vnx_DeviceHandle_s*> devices;
    // Hooks run after the line is logged, so a test can re-enter the API from inside the callback.
    std::function<void(vnx_DeviceHandle_s*)> onDeviceAdded;
    std::function<void(vnx_DeviceHandle_s*)> onDeviceRemoved;
    std::function<void(vnx_DeviceHandle_s*)> onMotionOutput;

    // The user pointer must be the Recorder given at registration; it is cast back unchecked.
    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }
    static void domainStatus(vnx_DomainHandle_s*, const vnx_StructStatus_s* status, void* user)
    {
        // The callback receives a vnx_StructStatus_s but reads statusKind through
        // vnx_Domain_Status_s. The tests see 1 after a device is added and 2 on its removal.
        const auto* domainStatus = reinterpret_cast<const vnx_Domain_Status_s*>(status);
        of(user).log.push_back(of(user).name + " status " + std::to_string(domainStatus->statusKind));
    }
    static void deviceAdded(vnx_DeviceHandle_s* device, void* user)
    {
        of(user).log.push_back(of(user).name + " added");
        of(user).devices.push_back(device);
        if (of(user).onDeviceAdded) {
            of(user).onDeviceAdded(device);
        }
    }
    static void deviceRemoved(vnx_DeviceHandle_s* device, void* user)
    {
        of(user).log.push_back(of(user).name + " removed");
        if (of(user).onDeviceRemoved) {
            of(user).onDeviceRemoved(device);
        }
    }
    static void fileHandleAdded(int fd, short events, void* user)
    {
        // Logs the descriptor and event mask, e.g. "late fd added 9/1".
        of(user).log.push_back(of(user).name + " fd added " + std::to_string(fd) + "/" +
                               std::to_string(events));
    }
    static void fileHandleRemoved(int fd, void* user)
    {
        of(user).log.push_back(of(user).name + " fd removed " + std::to_string(fd));
    }
    static void motionOutput(vnx_DeviceHandle_s* device, size_t n, const vnx_StructOutput_s**,
                             const vnx_StructFormat_s**, int value, void* user)
    {
        // n and value are logged, not the outputs themselves; the test device's output reads
        // "output 1 1".
        of(user).log.push_back(of(user).name + " output " + std::to_string(n) + " " + std::to_string(value));
        if (of(user).onMotionOutput) {
            of(user).onMotionOutput(device);
        }
    }
    static void deviceStatus(vnx_DeviceHandle_s*, const vnx_StructStatus_s* status, void* user)
    {
        of(user).log.push_back(of(user).name + " device status " + std::to_string(status->result));
    }
};

// Registers all five domain callbacks with one recorder as user data. Unregistering passes the
// same set of callbacks and user pointer.
int registerAll(vnx_DomainHandle_s* domain, Recorder& recorder)
{
    return vnx_Domain_registerDomainListener(domain, Recorder::domainStatus, Recorder::deviceAdded,
                                             Recorder::deviceRemoved, Recorder::fileHandleAdded,
                                             Recorder::fileHandleRemoved, &recorder);
}

class DeviceApiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The string table is initialised before the domain is created. An ASSERT failure in SetUp
        // skips the test body.
        vnx_StringTable_initialize();
        domain_ = vnx_DomainFactory_createDomain(kTestDomainType);
        ASSERT_NE(domain_, nullptr);
    }
    // Tests that destroy the domain themselves null domain_ first; destroyDomain(nullptr) returns
    // 0, as the destroy test checks.
    void TearDown() override { vnx_DomainFactory_destroyDomain(domain_); }

    vnx_DeviceHandle_s* createDevice()
    {
        const vnx_StructConfig_s config = testDeviceConfig();
        return vnx_Domain_createDevice(domain_, &config);
    }
    // Makes the test domain type available while the fixture lives and counts live domains and
    // devices; last is the coordinator of the newest domain.
    TestDomainFactory factory_;
    vnx_DomainHandle_s* domain_ = nullptr;
    Recorder recorder_;
};

TEST_F(DeviceApiTest, ADeviceIsCreatedThroughItsDomainAndAnnouncedOnce)
{
    ASSERT_EQ(registerAll(domain_, recorder_), 0);
    EXPECT_EQ(vnx_Domain_getType(domain_), kTestDomainType);
    vnx_DeviceHandle_s* device = createDevice();
    ASSERT_NE(device, nullptr);
    // A new device reaches the domain listeners as "added" followed by status 1, in that order.
    EXPECT_EQ(recorder_.log, (std::vector<std::string>{"r added", "r status 1"}));
    EXPECT_EQ(recorder_.devices, std::vector<vnx_DeviceHandle_s*>{device});
    EXPECT_EQ(vnx_Device_getDomain(device), domain_);
    EXPECT_EQ(vnx_Device_getType(device), vnx::testsupport::kTestDeviceType);
    char name[40];
    EXPECT_EQ(vnx_Device_getName(device, sizeof name, name), 0);
    EXPECT_STREQ(name, "TestDevice-1");
    vnx_DomainGuid_s guid;
    EXPECT_EQ(vnx_Device_getGuid(device, &guid), 0);
    EXPECT_EQ(guid.id[0], 1);

    EXPECT_EQ(vnx_Device_isOpen(device), 0);
    // Input is refused with VNX_STATUS_DEVICE_CLOSED until open succeeds, after which the same
    // call returns 0.
    EXPECT_EQ(vnx_Device_sendInput(device, 0, nullptr, nullptr), VNX_STATUS_DEVICE_CLOSED);
    EXPECT_EQ(vnx_Device_open(device), 0);
    EXPECT_EQ(vnx_Device_isOpen(device), 1);
    EXPECT_EQ(vnx_Device_sendInput(device, 0, nullptr, nullptr), 0);

    vnx_StructConfig_s other = testDeviceConfig();
    // A config whose header type is not the test device's, or no config at all, gives no device
    // and no announcement.
    other.header.type = 5;
    EXPECT_EQ(vnx_Domain_createDevice(domain_, &other), nullptr);
    EXPECT_EQ(vnx_Domain_createDevice(domain_, nullptr), nullptr);
    EXPECT_EQ(recorder_.devices.size(), 1u);
}

TEST_F(DeviceApiTest, OutputsReachTheDeviceCallbacksWithTheHandle)
{
    vnx_DeviceHandle_s* device = createDevice();
    Recorder other;
    other.name = "o";
    // recorder_ gets status and output callbacks, and other gets outputs only. The same output
    // event then reaches both with the same handle.
    ASSERT_EQ(vnx_Device_registerDeviceListener(device, Recorder::deviceStatus, nullptr, nullptr,
                                                Recorder::motionOutput, &recorder_),
              0);
    ASSERT_EQ(
        vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &other),
        0);
    vnx_DeviceHandle_s* seen = nullptr;
    recorder_.onMotionOutput = [&](vnx_DeviceHandle_s* handle) { seen = handle; };
    EXPECT_EQ(vnx_Domain_process(domain_), 0);
    EXPECT_EQ(recorder_.log, std::vector<std::string>{"r output 1 1"});
    EXPECT_EQ(other.log, std::vector<std::string>{"o output 1 1"});
    EXPECT_EQ(seen, device);

    vnx_StructStatus_s status = {};
    status.result = 42;
    // Status is pushed from the test device itself, not through the API, and reaches the status
    // callback as its result field.
    factory_.last->lastDevice->reportStatus(&status);
    EXPECT_EQ(recorder_.log.back(), "r device status 42");

    // Unregistered: nothing more.
    EXPECT_EQ(vnx_Device_unregisterDeviceListener(device, Recorder::deviceStatus, nullptr, nullptr,
                                                  Recorder::motionOutput, &recorder_),
              0);
    // After unregistering the same callbacks and user pointer, processing the device reaches only
    // other, whose log grows to two lines.
    recorder_.log.clear();
    vnx_Device_process(device);
    EXPECT_TRUE(recorder_.log.empty());
    EXPECT_EQ(other.log.size(), 2u);
}

TEST_F(DeviceApiTest, ARegisteredPairIsKeptOnceAndMovedToTheEnd)
{
    vnx_DeviceHandle_s* device = createDevice();
    Recorder second;
    second.name = "s";
    // Registering an existing callback and user pair again keeps one entry but moves it last. The
    // fan-out therefore calls s and then r, and r only once.
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &recorder_);
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &second);
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &recorder_);
    // One log for both recorders, to see the order.
    std::vector<std::string> order;
    recorder_.onMotionOutput = [&](vnx_DeviceHandle_s*) { order.push_back("r"); };
    second.onMotionOutput = [&](vnx_DeviceHandle_s*) { order.push_back("s"); };
    vnx_Domain_process(domain_);
    EXPECT_EQ(order, (std::vector<std::string>{"s", "r"}));
}

TEST_F(DeviceApiTest, LateDomainCallbacksHearOfExistingDevicesTheOthersDoNot)
{
    ASSERT_EQ(registerAll(domain_, recorder_), 0);
    createDevice();
    createDevice();
    vnx::testsupport::TestCoordinator* coordinator = factory_.last;
    // A file handle added straight through the coordinator, so the late registration has one to
    // replay.
    coordinator->addFileHandle(9, 1);
    recorder_.log.clear();

    Recorder late;
    late.name = "late";
    ASSERT_EQ(registerAll(domain_, late), 0);
    // A late registration is told of each existing device and file handle, and only it is; earlier
    // callbacks hear nothing.
    EXPECT_EQ(late.log, (std::vector<std::string>{"late added", "late added", "late fd added 9/1"}));
    EXPECT_TRUE(recorder_.log.empty()) << "callbacks registered earlier are not called again";
    EXPECT_EQ(late.devices, recorder_.devices);

    // Unregistering tells only the callbacks that leave.
    late.log.clear();
    ASSERT_EQ(vnx_Domain_unregisterDomainListener(domain_, Recorder::domainStatus, Recorder::deviceAdded,
                                                  Recorder::deviceRemoved, Recorder::fileHandleAdded,
                                                  Recorder::fileHandleRemoved, &late),
              0);
    // Unregistering replays removals of the devices and file handle to the leaving callbacks only.
    // Afterwards, a new device reaches none of them.
    EXPECT_EQ(late.log, (std::vector<std::string>{"late removed", "late removed", "late fd removed 9"}));
    EXPECT_TRUE(recorder_.log.empty());
    late.log.clear();
    createDevice();
    EXPECT_TRUE(late.log.empty());
}

TEST_F(DeviceApiTest, ADeviceRemovedByItsOwnCommandLeavesADeadHandle)
{
    ASSERT_EQ(registerAll(domain_, recorder_), 0);
    vnx_DeviceHandle_s* device = createDevice();
    vnx_DeviceHandle_s* removedHandle = nullptr;
    recorder_.onDeviceRemoved = [&](vnx_DeviceHandle_s* handle) { removedHandle = handle; };
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &recorder_);

    // A command of the test device's own type and kind makes the device remove itself. The removed
    // callback gets the same handle, and liveDevices drops to 0.
    vnx_StructCommand_s remove = {};
    remove.header.size = sizeof remove;
    remove.header.type = vnx::testsupport::kTestDeviceType;
    remove.header.kind = VNX_KIND_COMMAND;
    EXPECT_EQ(vnx_Device_sendCommand(device, &remove), 0);
    EXPECT_EQ(removedHandle, device);
    EXPECT_EQ(factory_.liveDevices, 0);

    // Every call with the handle now answers as for a handle never made.
    vnx_StructConfig_s config = testDeviceConfig();
    char name[8];
    vnx_DomainGuid_s guid;
    const vnx_StructOutput_s* outputs[1] = {};
    // The handle is now dead: every call returns −2, getType returns 0 and getDomain returns
    // nullptr. The final domain process checks that the domain carries on without the device.
    EXPECT_EQ(vnx_Device_sendCommand(device, &remove), -2);
    EXPECT_EQ(vnx_Device_getConfig(device, &config), -2);
    EXPECT_EQ(vnx_Device_setConfig(device, &config), -2);
    EXPECT_EQ(vnx_Device_getType(device), 0);
    EXPECT_EQ(vnx_Device_getGuid(device, &guid), -2);
    EXPECT_EQ(vnx_Device_isOpen(device), -2);
    EXPECT_EQ(vnx_Device_open(device), -2);
    EXPECT_EQ(vnx_Device_close(device), -2);
    EXPECT_EQ(vnx_Device_process(device), -2);
    EXPECT_EQ(vnx_Device_getName(device, sizeof name, name), -2);
    EXPECT_EQ(vnx_Device_sendInput(device, 1, outputs, nullptr), -2);
    EXPECT_EQ(vnx_Device_getDomain(device), nullptr);
    EXPECT_EQ(vnx_Device_registerDeviceListener(device, Recorder::deviceStatus, nullptr, nullptr, nullptr,
                                                &recorder_),
              -2);
    EXPECT_EQ(vnx_Device_unregisterDeviceListener(device, Recorder::deviceStatus, nullptr, nullptr, nullptr,
                                                  &recorder_),
              -2);
    vnx_Domain_process(domain_);
}

TEST_F(DeviceApiTest, AHandleOfTheOtherKindNamesNothing)
{
    // Domains and devices made side by side, so that their slots line up.
    std::vector<vnx_DomainHandle_s*> domains = {domain_};
    for (int i = 0; i < 2; ++i) {
        domains.push_back(vnx_DomainFactory_createDomain(kTestDomainType));
        ASSERT_NE(domains.back(), nullptr);
    }
    const vnx_StructConfig_s config = testDeviceConfig();
    std::vector<vnx_DeviceHandle_s*> devices;
    for (vnx_DomainHandle_s* domain : domains) {
        for (int i = 0; i < 2; ++i) {
            devices.push_back(vnx_Domain_createDevice(domain, &config));
            ASSERT_NE(devices.back(), nullptr);
        }
    }
    const int liveDevices = factory_.liveDevices;

    // A device handle passed as a domain is refused: −2, type 0, no device. Destroying it returns
    // VNX_STATUS_INTERNAL_ERROR instead.
    for (vnx_DeviceHandle_s* device : devices) {
        auto* asDomain = reinterpret_cast<vnx_DomainHandle_s*>(device);
        EXPECT_EQ(vnx_Domain_process(asDomain), -2);
        EXPECT_EQ(vnx_Domain_getType(asDomain), 0);
        EXPECT_EQ(vnx_Domain_createDevice(asDomain, &config), nullptr);
        EXPECT_EQ(vnx_DomainFactory_destroyDomain(asDomain), VNX_STATUS_INTERNAL_ERROR);
    }
    for (vnx_DomainHandle_s* domain : domains) {
        auto* asDevice = reinterpret_cast<vnx_DeviceHandle_s*>(domain);
        EXPECT_EQ(vnx_Device_open(asDevice), -2);
        EXPECT_EQ(vnx_Device_getType(asDevice), 0);
        EXPECT_EQ(vnx_Device_getDomain(asDevice), nullptr);
    }

    // Nothing reached a domain or a device.
    EXPECT_EQ(factory_.liveDevices, liveDevices);
    // The devices are still closed and still in their own domains, and no device count changed.
    for (size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(vnx_Device_isOpen(devices[i]), 0);
        EXPECT_EQ(vnx_Device_getDomain(devices[i]), domains[i / 2]);
    }
    // Starts at 1 because domains[0] is domain_, which TearDown destroys.
    for (size_t i = 1; i < domains.size(); ++i) {
        EXPECT_EQ(vnx_DomainFactory_destroyDomain(domains[i]), 0);
    }
}

TEST_F(DeviceApiTest, ADeviceRemovedFromItsOwnOutputCallbackGoesAfterTheCall)
{
    vnx_DeviceHandle_s* device = createDevice();
    vnx_StructCommand_s remove = {};
    remove.header.size = sizeof remove;
    remove.header.type = vnx::testsupport::kTestDeviceType;
    remove.header.kind = VNX_KIND_COMMAND;
    // The removal is requested from inside the device's own output callback. The process call
    // still returns 0, and the device is gone by the time it returns.
    recorder_.onMotionOutput = [&](vnx_DeviceHandle_s* handle) { vnx_Device_sendCommand(handle, &remove); };
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &recorder_);
    EXPECT_EQ(vnx_Domain_process(domain_), 0);
    EXPECT_EQ(factory_.liveDevices, 0);
    EXPECT_EQ(vnx_Device_process(device), -2);
}

TEST_F(DeviceApiTest, CallbacksThatLeaveDuringAFanOutAreNotCalledAgain)
{
    vnx_DeviceHandle_s* device = createDevice();
    Recorder quitter;
    quitter.name = "q";
    Recorder stayer;
    stayer.name = "s";
    // During the first fan-out, quitter removes itself and adds recorder_. The first process calls
    // q and s; the second calls s and r. That gives counts of 1, 2 and 1.
    quitter.onMotionOutput = [&](vnx_DeviceHandle_s* handle) {
        vnx_Device_unregisterDeviceListener(handle, nullptr, nullptr, nullptr, Recorder::motionOutput,
                                            &quitter);
        vnx_Device_registerDeviceListener(handle, nullptr, nullptr, nullptr, Recorder::motionOutput,
                                          &recorder_);
    };
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &quitter);
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &stayer);
    vnx_Domain_process(domain_);
    vnx_Domain_process(domain_);
    EXPECT_EQ(quitter.log, std::vector<std::string>{"q output 1 1"});
    EXPECT_EQ(stayer.log.size(), 2u);
    EXPECT_EQ(recorder_.log.size(), 1u) << "added during the first fan-out, called from the second";
}

TEST_F(DeviceApiTest, TheOutputFanOutAllocatesNothing)
{
    vnx_DeviceHandle_s* device = createDevice();
    const vnx_MotionOutputCallback_f count = [](vnx_DeviceHandle_s*, size_t, const vnx_StructOutput_s**,
                                                const vnx_StructFormat_s**, int,
                                                void* user) { ++*static_cast<int*>(user); };
    int first = 0;
    int second = 0;
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, count, &first);
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, count, &second);
    // One process before measuring, so that allocations made only on the first fan-out fall
    // outside it. The 100 measured calls allocate nothing, and each counter ends at 101.
    vnx_Domain_process(domain_);
    EXPECT_EQ(vnx::test::allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) {
                      vnx_Domain_process(domain_);
                  }
              }),
              0);
    EXPECT_EQ(first, 101);
    EXPECT_EQ(second, 101);
}

TEST_F(DeviceApiTest, DestroyingTheDomainTellsRemovalsOnceAndEndsEveryHandle)
{
    ASSERT_EQ(registerAll(domain_, recorder_), 0);
    vnx_DeviceHandle_s* first = createDevice();
    createDevice();
    recorder_.log.clear();
    vnx_DomainHandle_s* domain = domain_;
    domain_ = nullptr;
    // Each device's removal is told as "removed" then status 2, once per device, and afterwards no
    // domain or device is counted live.
    EXPECT_EQ(vnx_DomainFactory_destroyDomain(domain), 0);
    EXPECT_EQ(recorder_.log,
              (std::vector<std::string>{"r removed", "r status 2", "r removed", "r status 2"}));
    EXPECT_EQ(factory_.liveDomains, 0);
    EXPECT_EQ(factory_.liveDevices, 0);

    // Destroying the same handle again returns −10, while nullptr returns 0. Every other call on
    // the dead domain, its devices or nullptr returns −2.
    EXPECT_EQ(vnx_DomainFactory_destroyDomain(domain), -10);
    EXPECT_EQ(vnx_DomainFactory_destroyDomain(nullptr), 0);
    vnx_StructConfig_s config = testDeviceConfig();
    vnx_StructCommand_s command = {};
    EXPECT_EQ(vnx_Domain_process(domain), -2);
    EXPECT_EQ(vnx_Domain_getConfig(domain, &config), -2);
    EXPECT_EQ(vnx_Domain_setConfig(domain, &config), -2);
    EXPECT_EQ(vnx_Domain_sendCommand(domain, &command), -2);
    EXPECT_EQ(vnx_Domain_getType(domain), 0);
    EXPECT_EQ(vnx_Domain_createDevice(domain, &config), nullptr);
    EXPECT_EQ(registerAll(domain, recorder_), -2);
    EXPECT_EQ(
        vnx_Domain_unregisterDomainListener(domain, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        -2);
    EXPECT_EQ(vnx_Device_process(first), -2);
    EXPECT_EQ(vnx_Domain_process(nullptr), -2);
    EXPECT_EQ(vnx_Device_process(nullptr), -2);
}

TEST_F(DeviceApiTest, DestroyingTheDomainFromItsOwnCallbackWaitsForTheCall)
{
    vnx_DeviceHandle_s* device = createDevice();
    int destroyed = -1;
    recorder_.onMotionOutput = [&](vnx_DeviceHandle_s*) {
        // Destroying from inside the callback returns 0 but waits until the callback returns. The
        // device process still answers 0, and after it both counts are 0.
        destroyed = vnx_DomainFactory_destroyDomain(domain_);
    };
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Recorder::motionOutput, &recorder_);
    EXPECT_EQ(vnx_Device_process(device), 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(factory_.liveDomains, 0);
    EXPECT_EQ(factory_.liveDevices, 0);
    EXPECT_EQ(vnx_Domain_process(domain_), -2);
    // Nulled so that TearDown does not destroy the domain a second time.
    domain_ = nullptr;
}

TEST(DeviceApiDomainFactory, AnUnregisteredTypeGivesNoDomain)
{
    // No fixture here, so no TestDomainFactory: the test type is unknown and no domain is created.
    EXPECT_EQ(vnx_DomainFactory_createDomain(kTestDomainType), nullptr);
}

} // namespace
