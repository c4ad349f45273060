// Configs and commands through the host: the Device config and commands it
// handles itself, the others it hands to the module, and the status record
// that answers a request which asks for one.

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "extCommon/extStatusCode.h"
#include "extendedBundle/ExtendedBundleRecords.h"
#include "hostFixture.h"
#include "support/FakeModule.h"
#include "support/fusionScenarios.h"

namespace vnx::testsupport {
namespace configs_test {

// Type id passed to host() and deviceConfig() to select the ExtendedBundle module; the statuses
// that answer ExtendedBundle requests carry the same value as their type.
constexpr uint8_t kExtendedBundle = 65;

// Each test starts from the plain HostTest state and calls startBundle only when it needs a live
// ExtendedBundle module.
class HostConfigs : public HostTest
{
  protected:
    /// The host runs an ExtendedBundle on a realistic presenter's SCD.
    void startBundle()
    {
        // The SCD is handed over before host() selects the type; scd_.head lives in a member, so
        // the pointer stays valid for every later call on host_.
        host_->setScd(&scd_.head);
        ASSERT_EQ(host(kExtendedBundle), 0);
        // Selecting a type makes no module yet, as ANewModuleTypeReplacesTheModuleAtTheNextSample
        // shows; storing one sample is what makes getModule() non-null below.
        PresenterSample sample(1);
        ASSERT_EQ(store(sample), 0);
        ASSERT_NE(host_->getModule(), nullptr);
    }

    // Built once per fixture and const, so no test can change the SCD that the host points at.
    const scdGen4Float_s scd_ = realisticDevice().build();
};

// Values sent with setDeviceConfig are read back through getConfig into a freshly initialised
// record, so a passing value cannot be left over from the record that was sent.
TEST_F(HostConfigs, TheDeviceConfigIsKeptAndAnsweredBack)
{
    vnx_Device_Config_s config = deviceConfig(kExtendedBundle);
    config.dcdSaveInterval = 15;
    config.maxBufferedSamplesToProcess = 4;
    ASSERT_EQ(setDeviceConfig(config), 0);
    vnx_Device_Config_s read;
    vnx_Device_initConfig(&read);
    ASSERT_EQ(host_->getConfig(&read.config), 0);
    EXPECT_EQ(read.typeId, kExtendedBundle);
    EXPECT_EQ(read.dcdSaveInterval, 15);
    EXPECT_EQ(read.maxBufferedSamplesToProcess, 4u);
}

// Each width in {0, 1, 16, 31, 64} is refused; the width read back afterwards is still 8, so none
// of the refused records was applied.
TEST_F(HostConfigs, ACounterWidthOtherThanEightOrThirtyTwoIsRefused)
{
    for (uint8_t width : {0, 1, 16, 31, 64}) {
        vnx_Device_Config_s config = deviceConfig(0);
        config.sampleBaseWidth = width;
        EXPECT_EQ(setDeviceConfig(config), VNX_STATUS_INVALID_CONFIG) << int(width);
    }
    vnx_Device_Config_s read;
    vnx_Device_initConfig(&read);
    ASSERT_EQ(host_->getConfig(&read.config), 0);
    EXPECT_EQ(read.sampleBaseWidth, 8);
}

// Each case mixes settings that would apply with one that must be refused: width 16, a ring one
// past kMaxBufferedSamples, ten million slots, or UINT64_MAX samples. The test then checks that
// nothing of the refused record took hold.
TEST_F(HostConfigs, ARefusedDeviceConfigChangesNothing)
{
    struct Case
    {
        const char* what;
        uint8_t width;
        uint64_t ring;
    };
    const Case cases[] = {
        {"width 16", 16, 4},
        {"one sample past the largest ring", 32, ModuleManager::kMaxBufferedSamples + 1},
        {"ten million samples", 32, 10'000'000},
        {"the largest count", 8, UINT64_MAX},
    };
    FakeModuleScript script;
    script.type = kFakeType;
    script.inputInterfaces = {{22, 5}};
    script.outputInterfaces = {{5}};
    // A FakeModule type lets liveModules() count the modules that exist at the end of each case.
    FakeModuleType& fake = useFake(script);
    // Log files would go to the scratch directory, so a .dsf file appearing there would show that
    // the refused logging flags took effect.
    ScopedEnv logDir("VNX_LOGGING_DIR", scratch_.path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every iteration first re-applies an accepted record with a four-sample ring and stores a
        // sample, so a module exists; kept is the exact record compared byte for byte later.
        vnx_Device_Config_s kept = deviceConfig(kFakeType);
        kept.maxBufferedSamplesToProcess = 4;
        ASSERT_EQ(setDeviceConfig(kept), 0);
        PresenterSample sample(1);
        ASSERT_EQ(store(sample), 0);
        ModuleInterface* module = host_->getModule();
        ASSERT_NE(module, nullptr);

        // Every field that takes effect before the checks changes too.
        vnx_Device_Config_s refused = deviceConfig(kExtendedBundle);
        refused.logRawInput = 1;
        refused.logOutput = 1;
        refused.dcdSaveInterval = 5;
        refused.sampleBaseWidth = c.width;
        refused.maxBufferedSamplesToProcess = c.ring;
        // The refused record also asks for kExtendedBundle, which would replace the FakeModule if
        // it were applied.
        EXPECT_EQ(setDeviceConfig(refused), VNX_STATUS_INVALID_CONFIG);

        vnx_Device_Config_s read;
        vnx_Device_initConfig(&read);
        ASSERT_EQ(host_->getConfig(&read.config), 0);
        // The read-back must equal the accepted record in every byte: the type, logging flags,
        // save interval, width and ring of the refused record all count.
        EXPECT_EQ(std::memcmp(&read, &kept, sizeof read), 0);
        // The same module pointer and a single live module show that the refused type change
        // neither replaced nor added a module.
        EXPECT_EQ(host_->getModule(), module);
        EXPECT_EQ(fake.liveModules(), 1u);
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
            EXPECT_NE(entry.path().extension(), ".dsf") << entry.path();
        }
    }
}

// With no module selected, module configs and commands answer VNX_STATUS_NOT_ACTIVE. A null record
// is refused as an invalid parameter even then, so the null check comes first.
TEST_F(HostConfigs, ModuleConfigsNeedAModule)
{
    vnx_ExtendedBundle_Config_s config;
    vnx_ExtendedBundle_initConfig(&config);
    EXPECT_EQ(host_->setConfig(&config.config), VNX_STATUS_NOT_ACTIVE);
    EXPECT_EQ(host_->getConfig(&config.config), VNX_STATUS_NOT_ACTIVE);
    vnx_ExtendedBundle_Command_s command;
    vnx_ExtendedBundle_initCommand(&command);
    EXPECT_EQ(host_->sendCommand(&command), VNX_STATUS_NOT_ACTIVE);
    EXPECT_EQ(host_->setConfig(nullptr), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(host_->sendCommand(nullptr), VNX_STATUS_INVALID_PARAMETER);
}

// A non-zero result field asks for an asynchronous answer. The call returns
// VNX_STATUS_ASYNC_PENDING, and exactly one status reaches the device, carrying the record's type,
// extra as its tag and the header's instanceId.
TEST_F(HostConfigs, ARequestedResultComesAsOneStatusOfTheRecordsType)
{
    startBundle();
    vnx_ExtendedBundle_Config_s config;
    vnx_ExtendedBundle_initConfig(&config);
    ASSERT_EQ(host_->getConfig(&config.config), 0);
    config.config.result = 1;
    config.config.extra = 0x5eed;
    config.config.header.instanceId = 77;
    // Cleared so the count below holds only the answer to this request.
    device_.statuses.clear();

    EXPECT_EQ(host_->setConfig(&config.config), VNX_STATUS_ASYNC_PENDING);
    ASSERT_EQ(device_.statuses.size(), 1u);
    EXPECT_EQ(device_.statuses[0].type, kExtendedBundle);
    // The status result is the outcome of applying the config, here 0.
    EXPECT_EQ(device_.statuses[0].result, 0);
    EXPECT_EQ(device_.statuses[0].tag, 0x5eed);
    EXPECT_EQ(device_.statuses[0].instance, 77u);

    // Without the request flag the answer comes back plainly.
    config.config.result = 0;
    // With result 0 the outcome comes back as the return value and no status is added, so the
    // count stays at one.
    EXPECT_EQ(host_->setConfig(&config.config), 0);
    EXPECT_EQ(device_.statuses.size(), 1u);
}

// The error the command gets when sent plainly is captured first. The same command with result 2
// must then return ASYNC_PENDING and carry that same error in its status.
TEST_F(HostConfigs, AFailedRequestCarriesItsErrorInTheStatus)
{
    startBundle();
    // A command of a type none of the bundle's modules takes.
    vnx_ButtonActivity_Command_s command;
    vnx_ButtonActivity_initCommand(&command);
    // request views the command through its base record type; the fields set on it belong to the
    // command itself.
    vnx_StructCommand_s* request = &command;
    request->result = 2;
    request->extra = 9;
    // A copy with result 0 asks for no status and leaves command untouched.
    const int plain = [&] {
        vnx_ButtonActivity_Command_s once = command;
        once.result = 0;
        return host_->sendCommand(&once);
    }();
    // The plain send must fail, otherwise the status would have no error to carry.
    ASSERT_LT(plain, 0);
    device_.statuses.clear();
    EXPECT_EQ(host_->sendCommand(request), VNX_STATUS_ASYNC_PENDING);
    ASSERT_EQ(device_.statuses.size(), 1u);
    EXPECT_EQ(device_.statuses[0].type, VNX_TYPE_BUTTON_ACTIVITY);
    EXPECT_EQ(device_.statuses[0].result, plain);
    EXPECT_EQ(device_.statuses[0].tag, 9);
}

// A request for an asynchronous answer to a module whose type makes no records fails with
// VNX_STATUS_OUT_OF_MEMORY instead of being answered.
TEST_F(HostConfigs, ARecordWithoutAStatusTypeCannotBeAnsweredAsynchronously)
{
    // The stand-in's factory makes no records at all.
    FakeModuleScript script;
    script.type = kFakeType;
    script.inputInterfaces = {{22, 5}};
    script.outputInterfaces = {{5}};
    useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    vnx_StructConfig_s config = {{sizeof(vnx_StructConfig_s), kFakeType, VNX_KIND_CONFIG, 1, {}, 0}, 1, {}, 3};
    EXPECT_EQ(host_->setConfig(&config), VNX_STATUS_OUT_OF_MEMORY);
}

// One row of the DeviceCommands table: the command code, the expected return of sendCommand,
// whether a module remains, and how many device opens and closes the command causes.
struct CommandCase
{
    uint32_t code;
    int answer;
    bool moduleLeft;
    int opens;
    int closes;
};

TEST_F(HostConfigs, DeviceCommands)
{
    // Codes 0 to 4 all return 0. Code 0 changes nothing, 1 and 2 leave no module, 3 adds one open
    // and 4 adds one close. Code 5 is refused with VNX_STATUS_INVALID_PARAMETER and leaves the
    // module in place.
    const CommandCase cases[] = {
        {0, 0, true, 0, 0},
        {1, 0, false, 0, 0},
        {2, 0, false, 0, 0},
        {3, 0, true, 1, 0},
        {4, 0, true, 0, 1},
        {5, VNX_STATUS_INVALID_PARAMETER, true, 0, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.code);
        // startBundle runs for every case, so each code starts from a live module; opens and
        // closes are measured as differences from that start.
        startBundle();
        const int opens = device_.opens;
        const int closes = device_.closes;
        vnx_Device_Command_s command;
        vnx_Device_initCommand(&command);
        command.code = c.code;
        EXPECT_EQ(host_->sendCommand(&command.command), c.answer);
        EXPECT_EQ(host_->getModule() != nullptr, c.moduleLeft);
        EXPECT_EQ(device_.opens - opens, c.opens);
        EXPECT_EQ(device_.closes - closes, c.closes);
    }
}

// Selecting kFakeType drops the bundle's module at once, so getModule() is null. The new type's
// module is created and initialised once, by the next stored sample.
TEST_F(HostConfigs, ANewModuleTypeReplacesTheModuleAtTheNextSample)
{
    startBundle();
    ModuleInterface* before = host_->getModule();
    FakeModuleScript script;
    script.type = kFakeType;
    script.inputInterfaces = {{22, 5}};
    script.outputInterfaces = {{5}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    EXPECT_EQ(host_->getModule(), nullptr);
    (void)before;
    PresenterSample sample(2);
    ASSERT_EQ(store(sample), 0);
    ASSERT_NE(host_->getModule(), nullptr);
    EXPECT_EQ(host_->getModule()->getType(), kFakeType);
    EXPECT_EQ(fake.calls("init").size(), 1u);
}

// Only null or the host's own device is accepted as listener; any other device is refused.
// getType() reads 255 in this state, with no module type selected.
TEST_F(HostConfigs, OnlyTheDevicesOwnListenerIsTaken)
{
    EXPECT_EQ(host_->setModuleListener(nullptr), 0);
    EXPECT_EQ(host_->setModuleListener(static_cast<DeviceListenerInterface*>(&device_)), 0);
    StubDevice other(2, "OtherStub");
    EXPECT_EQ(host_->setModuleListener(static_cast<DeviceListenerInterface*>(&other)),
              VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(host_->getType(), 255);
}

} // namespace configs_test
} // namespace vnx::testsupport
