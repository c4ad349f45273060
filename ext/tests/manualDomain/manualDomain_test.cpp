/*
 * Exercises the manual domain through the flat device API, with a fake module host standing in for
 * the real one. Core and then ext are initialized once for the suite, and each test gets a fresh
 * manual domain whose listener records added, removed and file-handle events in order in an Events
 * log. Devices are made from a manual config, either by direct call or by a domain command, and
 * FakeModuleManager::last shows what the latest device's host received: SCD size, DCD sizes,
 * configs, stored input and button records. It goes back to null once the device and its host are
 * removed. The last test, outside the fixture, checks what ext initialization registers and what
 * finalizing takes away.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Node.h"
#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "common/stringTable.h"
#include "coreEntry/coreEntry.h"
#include "deviceApi/deviceApi.h"
#include "deviceDomain/DeviceRecords.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "extCommon/extModuleType.h"
#include "extCommon/extStatusCode.h"
#include "extEntry/extEntry.h"
#include "support/fakeModuleManager.h"
#include "manualRecords/ManualDomainRecords.h"
#include "moduleFactory/moduleApi.h"
#include "support/ScdBuilder.h"

namespace {

using vnx::testsupport::FakeModuleManager;

// Ids run from firstId to firstId+7, kept to a byte, so the default gives 01 to 08 in the device
// name, and another firstId gives a second device distinct ids. The built SCD is copied byte for
// byte into the config's raw area.
vnx_ManualDevice_Config_s manualConfig(uint8_t firstId = 1)
{
    vnx_ManualDevice_Config_s config;
    vnx_ManualDevice_initConfig(&config);
    for (uint8_t i = 0; i < 8; ++i) {
        config.id[i] = static_cast<uint8_t>(firstId + i);
    }
    const scdGen4Float_s scd =
        vnx::testsupport::ScdBuilder().period(0.008).accelNoise(6, 6, 8).gyroNoise(2.5f, 2.5f, 3).build();
    std::memcpy(config.scd.bytes, &scd, sizeof scd);
    return config;
}

// Collects, in order, what the domain and device callbacks report, for the test to compare; the
// user pointer given at registration is cast back to this object.
struct Events
{
    std::vector<std::string> log;
    std::vector<vnx_DeviceHandle_s*> removed;
    size_t lastOutputCount = 0;
    std::vector<const vnx_StructOutput_s*> lastOutputs;

    static void added(vnx_DeviceHandle_s*, void* user) { static_cast<Events*>(user)->log.push_back("added"); }
    static void removedCallback(vnx_DeviceHandle_s* device, void* user)
    {
        static_cast<Events*>(user)->log.push_back("removed");
        static_cast<Events*>(user)->removed.push_back(device);
    }
    static void fdAdded(int fd, short, void* user)
    {
        static_cast<Events*>(user)->log.push_back("fd added " + std::to_string(fd));
    }
    static void fdRemoved(int fd, void* user)
    {
        static_cast<Events*>(user)->log.push_back("fd removed " + std::to_string(fd));
    }
    static void output(vnx_DeviceHandle_s*, size_t n, const vnx_StructOutput_s** outputs,
                       const vnx_StructFormat_s**, int, void* user)
    {
        auto& events = *static_cast<Events*>(user);
        events.log.push_back("output");
        events.lastOutputCount = n;
        // Only the n pointers are copied, not the records they point at.
        events.lastOutputs.assign(outputs, outputs + n);
    }
};

class ManualDomainTest : public ::testing::Test
{
  protected:
    // Ext is initialized after core and finalized before it, once for the whole suite.
    static void SetUpTestSuite()
    {
        vnx_core_initialize();
        vnx_ext_initialize();
    }
    static void TearDownTestSuite()
    {
        vnx_ext_finalize();
        vnx_core_finalize();
    }

    void SetUp() override
    {
        domain_ = vnx_DomainFactory_createDomain(VNX_TYPE_MANUAL_DOMAIN);
        ASSERT_NE(domain_, nullptr);
        // events_ is the user pointer. TearDown runs before the fixture's members are destroyed,
        // so the domain goes while events_ is still alive.
        vnx_Domain_registerDomainListener(domain_, nullptr, Events::added, Events::removedCallback,
                                          Events::fdAdded, Events::fdRemoved, &events_);
    }
    void TearDown() override { vnx_DomainFactory_destroyDomain(domain_); }

    vnx_DeviceHandle_s* createDevice(const vnx_ManualDevice_Config_s& config)
    {
        // Passes the generic config embedded in the manual config, the form the domain API takes.
        return vnx_Domain_createDevice(domain_, &config.config);
    }

    vnx_DomainHandle_s* domain_ = nullptr;
    Events events_;
};

TEST_F(ManualDomainTest, AManualDeviceIsNamedAfterItsIdAndPlacedUnderItsDomain)
{
    EXPECT_NE(vnx::NodeManager::getInstance().getNode("ManualDomain"), nullptr);
    vnx_DeviceHandle_s* device = createDevice(manualConfig());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(events_.log, std::vector<std::string>{"added"});
    EXPECT_EQ(vnx_Device_getType(device), VNX_TYPE_MANUAL_DEVICE);

    // 40 bytes hold the 36-character name (12 for ManualDevice and 3 per id) plus its terminator.
    // The 8-byte buffer below gets the first 7 characters and the call still returns 0.
    char name[40];
    ASSERT_EQ(vnx_Device_getName(device, sizeof name, name), 0);
    EXPECT_STREQ(name, "ManualDevice-01-02-03-04-05-06-07-08");
    char shortName[8];
    ASSERT_EQ(vnx_Device_getName(device, sizeof shortName, shortName), 0);
    EXPECT_STREQ(shortName, "ManualD");

    vnx_DomainGuid_s guid;
    ASSERT_EQ(vnx_Device_getGuid(device, &guid), 0);
    // Bytes 4-11 of the guid are the config's ids 1 to 8, and the last four are zero.
    const uint8_t expected[16] = {0x75, 0x00, 0x74, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&guid, expected, sizeof expected), 0);

    // The SCD of the config reached the host.
    ASSERT_NE(FakeModuleManager::last, nullptr);
    EXPECT_EQ(FakeModuleManager::last->scdSize, 260);
    EXPECT_FALSE(FakeModuleManager::last->externalDcd);
    EXPECT_TRUE(FakeModuleManager::last->dcdSizes.empty());

    // Nodes: the device under its domain, named by type and counter, and its
    // host under it.
    auto* domainNode = static_cast<vnx::Node*>(vnx::NodeManager::getInstance().getNode("ManualDomain"));
    ASSERT_EQ(domainNode->getChildren().size(), 1u);
    const std::string deviceName = domainNode->getChildren()[0]->getLocalName();
    EXPECT_EQ(deviceName.rfind("ManualDevice", 0), 0u) << deviceName;
    EXPECT_NE(
        vnx::NodeManager::getInstance().getNode(("ManualDomain." + deviceName + ".ModuleManager").c_str()),
        nullptr);
    vnx_DeviceHandle_s* second = createDevice(manualConfig(9));
    ASSERT_NE(second, nullptr);
    const std::string secondName = domainNode->getChildren()[1]->getLocalName();
    // substr(12) drops the 12 characters of ManualDevice and leaves each counter; the second
    // device's counter is one above the first's.
    EXPECT_EQ(std::stoul(secondName.substr(12)), std::stoul(deviceName.substr(12)) + 1);
}

TEST_F(ManualDomainTest, InputIsRefusedWhileClosedAndCarriesTheDevicesButtonActivity)
{
    vnx_DeviceHandle_s* device = createDevice(manualConfig());
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Events::output, &events_);
    vnx_DeviceSupport6AG_Output_s motion;
    vnx_DeviceSupport6AG_initOutput(&motion);
    vnx_ButtonActivity_Output_s buttons;
    vnx_ButtonActivity_initOutput(&buttons);
    buttons.buttons = 0x1;
    // Copied after the mask is set, so the second record carries mask 0x1 and the activity
    // initOutput gave it, just as the first does.
    vnx_ButtonActivity_Output_s secondButtons = buttons;
    const vnx_StructOutput_s* outputs[] = {vnx_DeviceSupport6AG_upCastOutput(&motion),
                                           vnx_ButtonActivity_upCastOutput(&buttons),
                                           vnx_ButtonActivity_upCastOutput(&secondButtons)};
    const vnx_StructFormat_s* formats[] = {nullptr, nullptr, nullptr};

    // While the device is closed, input is refused with DEVICE_CLOSED and nothing reaches the
    // host's store.
    EXPECT_EQ(vnx_Device_sendInput(device, 2, outputs, formats), VNX_STATUS_DEVICE_CLOSED);
    EXPECT_TRUE(FakeModuleManager::last->stored.empty());
    ASSERT_EQ(vnx_Device_open(device), 0);
    ASSERT_EQ(vnx_Device_sendInput(device, 3, outputs, formats), 0);

    // The host saw the device's ButtonActivity result for the first record
    // (a press derived from the mask), the second one as the caller sent it.
    const FakeModuleManager& host = *FakeModuleManager::last;
    ASSERT_EQ(host.buttonsSeen.size(), 2u);
    EXPECT_EQ(host.buttonsSeen[0].activity, static_cast<uint32_t>(VNX_BUTTON_ACTIVITY_PRESS));
    EXPECT_EQ(host.buttonsSeen[0].buttons, 0x1u);
    EXPECT_EQ(host.buttonsSeen[1].activity, VNX_BUTTON_ACTIVITY_DERIVE);
    // stored[1] is not the caller's record but the device's substitute, while stored[2] is the
    // caller's own pointer: in this batch only the first button record is replaced.
    EXPECT_NE(host.stored[1], outputs[1]);
    EXPECT_EQ(host.stored[2], outputs[2]);
    // The caller's array holds its own pointers again.
    EXPECT_EQ(outputs[1], vnx_ButtonActivity_upCastOutput(&buttons));
    // The caller's record is read, not changed: its activity still holds the derive value.
    EXPECT_EQ(buttons.activity, VNX_BUTTON_ACTIVITY_DERIVE);

    // Without a button record the batch goes on as it is.
    ASSERT_EQ(vnx_Device_sendInput(device, 1, outputs, formats), 0);
    EXPECT_EQ(host.stored, std::vector<const vnx_StructOutput_s*>{outputs[0]});
}

TEST_F(ManualDomainTest, RemoveCommandDeletesTheDeviceAndEndsItsHandle)
{
    vnx_DeviceHandle_s* device = createDevice(manualConfig());
    vnx_Device_open(device);
    vnx_ManualDevice_Command_s remove;
    vnx_ManualDevice_initCommand(&remove);
    remove.code = VNX_MANUAL_DEVICE_COMMAND_REMOVE;
    events_.log.clear();
    EXPECT_EQ(vnx_Device_sendCommand(device, &remove.command), 0);
    // Removal reports the handle to the removed callback and destroys the host, yet the handle
    // stays callable: further calls answer -2, type 0 and a null domain.
    EXPECT_EQ(events_.removed, std::vector<vnx_DeviceHandle_s*>{device});
    EXPECT_EQ(FakeModuleManager::last, nullptr) << "the device and its host are gone";
    EXPECT_EQ(vnx_Device_sendCommand(device, &remove.command), -2);
    EXPECT_EQ(vnx_Device_getType(device), 0);
    EXPECT_EQ(vnx_Device_getDomain(device), nullptr);

    // Unknown codes and short records are refused.
    vnx_DeviceHandle_s* other = createDevice(manualConfig(3));
    // A second device is needed because the first is gone. Code 7 is refused with -2, while NONE
    // is accepted with 0.
    remove.code = 7;
    EXPECT_EQ(vnx_Device_sendCommand(other, &remove.command), -2);
    remove.code = VNX_MANUAL_DEVICE_COMMAND_NONE;
    EXPECT_EQ(vnx_Device_sendCommand(other, &remove.command), 0);
    // With only header.size changed to 36, the same NONE command is refused.
    remove.command.header.size = 36;
    EXPECT_EQ(vnx_Device_sendCommand(other, &remove.command), -2);
}

TEST_F(ManualDomainTest, DomainCommandsCreateDevicesAndWatchFileHandles)
{
    vnx_ManualDomain_Command_s command;
    vnx_ManualDomain_initCommand(&command);
    command.code = VNX_MANUAL_DOMAIN_COMMAND_CREATE_DEVICE;
    // The payload carries a whole manual config, and the device it makes is reported to the added
    // callback just as a direct createDevice would be.
    command.payload.deviceConfig = manualConfig();
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), 0);
    EXPECT_EQ(events_.log, std::vector<std::string>{"added"});

    // Re-initialized so the file-handle command starts from a clean header and payload rather than
    // the device config just sent.
    vnx_ManualDomain_initCommand(&command);
    command.code = VNX_MANUAL_DOMAIN_COMMAND_ADD_FILE_HANDLE;
    command.payload.fileHandle.fd = 12;
    command.payload.fileHandle.events = 1;
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), 0);
    // Removal reuses the same payload, so it names fd 12 again; both events reach the listener in
    // order.
    command.code = VNX_MANUAL_DOMAIN_COMMAND_REMOVE_FILE_HANDLE;
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), 0);
    EXPECT_EQ(events_.log, (std::vector<std::string>{"added", "fd added 12", "fd removed 12"}));

    // Unknown domain code 4 gets -2, NONE gets 0, a device command record sent to the domain gets
    // -3, and a header size of 100 gets -2.
    command.code = 4;
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), -2);
    command.code = VNX_MANUAL_DOMAIN_COMMAND_NONE;
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), 0);
    vnx_Device_Command_s deviceCommand;
    vnx_Device_initCommand(&deviceCommand);
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &deviceCommand.command), -3);
    command.command.header.size = 100;
    EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), -2);
    // The manual domain answers 0 to both setConfig and getConfig, whereas the generic domain's
    // getConfig answers -1 in the ExtEntry test.
    vnx_StructConfig_s anything = {};
    EXPECT_EQ(vnx_Domain_setConfig(domain_, &anything), 0);
    EXPECT_EQ(vnx_Domain_getConfig(domain_, &anything), 0);
    EXPECT_EQ(vnx_Domain_getType(domain_), VNX_TYPE_MANUAL_DOMAIN);
}

TEST_F(ManualDomainTest, OnlyAManualDeviceConfigMakesADevice)
{
    vnx_Device_Config_s generic;
    vnx_Device_initConfig(&generic);
    // Neither a generic device config nor a manual one whose header version is 2 makes a device,
    // and no added event is raised.
    EXPECT_EQ(vnx_Domain_createDevice(domain_, &generic.config), nullptr);
    vnx_ManualDevice_Config_s wrongVersion = manualConfig();
    wrongVersion.config.header.version = 2;
    EXPECT_EQ(createDevice(wrongVersion), nullptr);
    EXPECT_TRUE(events_.log.empty());
}

TEST_F(ManualDomainTest, ADeviceIsMadeOnlyWithAnScdTheRulesAcceptOrWithNone)
{
    struct Case
    {
        const char* what;
        scdGen4Float_s scd;
        bool made;
    };
    // Raising the check word by one makes an otherwise accepted SCD fail.
    scdGen4Float_s unsealed = vnx::testsupport::ScdBuilder().period(0.008).gyroNoise(2, 2, 2).build();
    unsealed.checkWord += 1;
    // Each case is tried twice, by createDevice and by a create-device domain command, and the two
    // must agree; the command reports a refused SCD as VNX_STATUS_INVALID_SCD. An all-zero SCD
    // counts as none and is accepted.
    const Case cases[] = {
        {"accepted", vnx::testsupport::ScdBuilder().period(0.008).gyroNoise(2, 2, 2).build(), true},
        {"none", scdGen4Float_s{}, true},
        {"a noise that is not a number", vnx::testsupport::ScdBuilder().gyroNoise(NAN, 2, 2).build(), false},
        {"not sealed", unsealed, false},
        {"a period of 2 s", vnx::testsupport::ScdBuilder().period(2.0).build(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vnx_ManualDevice_Config_s config = manualConfig();
        std::memcpy(config.scd.bytes, &c.scd, sizeof c.scd);
        vnx_DeviceHandle_s* device = createDevice(config);
        EXPECT_EQ(device != nullptr, c.made);

        vnx_ManualDomain_Command_s command;
        vnx_ManualDomain_initCommand(&command);
        command.code = VNX_MANUAL_DOMAIN_COMMAND_CREATE_DEVICE;
        command.payload.deviceConfig = config;
        EXPECT_EQ(vnx_Domain_sendCommand(domain_, &command.command), c.made ? 0 : VNX_STATUS_INVALID_SCD);
    }
}

TEST_F(ManualDomainTest, AnExternalDcdGoesToTheHostAndItsRefusalRefusesTheDevice)
{
    vnx_ManualDevice_Config_s config = manualConfig();
    config.dcd.head.size = 184;
    vnx_DeviceHandle_s* device = createDevice(config);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(FakeModuleManager::last->dcdSizes.empty()) << "not external: the DCD bytes are ignored";

    // With dcdIsExternal switched on, setting the config again passes the DCD to the host, which
    // records size 184. The host's answer, here -2, becomes setConfig's result.
    config.dcdIsExternal = 1;
    // Taken as a reference because the host made with the device stays in place across setConfig,
    // so its records can be read after each call.
    FakeModuleManager& host = *FakeModuleManager::last;
    EXPECT_EQ(vnx_Device_setConfig(device, &config.config), 0);
    EXPECT_TRUE(host.externalDcd);
    EXPECT_EQ(host.dcdSizes, std::vector<uint16_t>{184});
    host.dcdAnswer = -2;
    EXPECT_EQ(vnx_Device_setConfig(device, &config.config), -2);

    // Other configs go to the host; the device's own Config comes back whole.
    vnx_Device_Config_s deviceConfig;
    vnx_Device_initConfig(&deviceConfig);
    EXPECT_EQ(vnx_Device_setConfig(device, &deviceConfig.config), 0);
    EXPECT_EQ(host.configTypes.back(), VNX_TYPE_DEVICE);
    vnx_ManualDevice_Config_s back;
    vnx_ManualDevice_initConfig(&back);
    ASSERT_EQ(vnx_Device_getConfig(device, &back.config), 0);
    // getConfig returns the last manual config byte for byte, dcdIsExternal and DCD size included,
    // even after a generic config has passed through to the host.
    EXPECT_EQ(std::memcmp(&back, &config, sizeof back), 0);
}

TEST_F(ManualDomainTest, ClosingTheDeviceEndsItsHostOnlyWhenOpen)
{
    vnx_DeviceHandle_s* device = createDevice(manualConfig());
    FakeModuleManager& host = *FakeModuleManager::last;
    // Closing a device that was never opened succeeds without ending the host; only a close after
    // open counts a term.
    EXPECT_EQ(vnx_Device_close(device), 0);
    EXPECT_EQ(host.terms, 0);
    vnx_Device_open(device);
    EXPECT_EQ(vnx_Device_isOpen(device), 1);
    EXPECT_EQ(vnx_Device_close(device), 0);
    EXPECT_EQ(host.terms, 1);
    EXPECT_EQ(vnx_Device_isOpen(device), 0);
}

TEST_F(ManualDomainTest, ProcessingTheDomainReportsTheStoredBatch)
{
    vnx_DeviceHandle_s* device = createDevice(manualConfig());
    vnx_Device_registerDeviceListener(device, nullptr, nullptr, nullptr, Events::output, &events_);
    vnx_Device_open(device);
    vnx_DeviceSupport6AG_Output_s motion;
    vnx_DeviceSupport6AG_initOutput(&motion);
    const vnx_StructOutput_s* outputs[] = {vnx_DeviceSupport6AG_upCastOutput(&motion)};
    const vnx_StructFormat_s* formats[] = {nullptr};
    // sendInput only stores the batch. The output callback fires during Domain_process, with the
    // one record sent.
    vnx_Device_sendInput(device, 1, outputs, formats);
    events_.log.clear();
    EXPECT_EQ(vnx_Domain_process(domain_), 0);
    EXPECT_EQ(events_.log, std::vector<std::string>{"output"});
    EXPECT_EQ(events_.lastOutputCount, 1u);
}

TEST(ExtEntry, RegistersTheGenericAndManualDomainsAndTheSerializationModule)
{
    // Core alone cannot make a manual domain. Ext initialization returns 1 and registers it along
    // with the serialization, button mapper and motion pipe modules, and finalizing takes them
    // away again.
    vnx_core_initialize();
    EXPECT_EQ(vnx_DomainFactory_createDomain(VNX_TYPE_MANUAL_DOMAIN), nullptr);
    EXPECT_EQ(vnx_ext_initialize(), 1);
    vnx_ModuleHandle_s* module = vnx_ModuleFactory_createModule(VNX_TYPE_SERIALIZATION_MODULE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(vnx_Module_getType(module), VNX_TYPE_SERIALIZATION_MODULE);
    vnx_ModuleFactory_destroyModule(module);
    for (uint8_t type : {VNX_TYPE_BUTTON_MAPPER, VNX_TYPE_MOTION_PIPE}) {
        module = vnx_ModuleFactory_createModule(type);
        ASSERT_NE(module, nullptr) << int(type);
        vnx_ModuleFactory_destroyModule(module);
    }
    EXPECT_STREQ(vnx_typeToString(VNX_TYPE_MANUAL_DEVICE), "ManualDevice");

    // The generic domain exists but holds no config and makes no devices.
    vnx_DomainHandle_s* generic = vnx_DomainFactory_createDomain(VNX_TYPE_DOMAIN);
    ASSERT_NE(generic, nullptr);
    vnx_StructConfig_s config = {};
    EXPECT_EQ(vnx_Domain_getConfig(generic, &config), -1);
    EXPECT_EQ(vnx_Domain_createDevice(generic, &config), nullptr);
    EXPECT_EQ(vnx_DomainFactory_destroyDomain(generic), 0);
    EXPECT_EQ(vnx_ext_platform_initialize(), 1);
    EXPECT_EQ(vnx_ext_platform_finalize(), 1);

    EXPECT_EQ(vnx_ext_finalize(), 1);
    EXPECT_EQ(vnx_DomainFactory_createDomain(VNX_TYPE_MANUAL_DOMAIN), nullptr);
    EXPECT_EQ(vnx_ModuleFactory_createModule(VNX_TYPE_SERIALIZATION_MODULE), nullptr);
    vnx_core_finalize();
}

} // namespace
