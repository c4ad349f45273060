// The road of one sample through the host: stored by process(n, ...), run by
// the following process(), reported to the device.

#include <gtest/gtest.h>

#include "common/statusCode.h"
#include "extCommon/extStatusCode.h"
#include "hostFixture.h"
#include "support/FakeModule.h"
#include "support/allocationCounter.h"
#include "support/logCapture.h"
#include "support/recordBytes.h"

namespace vnx::testsupport {
namespace {

// Record types of the two records a PresenterSample carries, in this order. They are used to
// script interfaces and to check what the module received.
constexpr uint8_t k6AG = 22;
constexpr uint8_t kButtons = 5;

// A kFakeType module with one input interface of the 6AG and button records and one output
// interface of buttons, matching exactly what a PresenterSample provides.
FakeModuleScript presenterModule()
{
    FakeModuleScript script;
    script.type = kFakeType;
    script.inputInterfaces = {{k6AG, kButtons}};
    script.outputInterfaces = {{kButtons}};
    return script;
}

// The sample number a stored 6AG copy carried when the module ran it.
int32_t runSampleNumber(const FakeCall& call)
{
    // The first input of a call is the stored 6AG copy, so its sampleNumber tells which stored
    // sample the call ran; at(0) throws if the call got no inputs.
    return reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(call.inputs.at(0))->sampleNumber;
}

using SampleRoad = HostTest;

// store() only queues the sample: the module is created and reported ready, but nothing is
// processed or output yet. The next process() runs the sample once through interface 0.
TEST_F(SampleRoad, AStoredSampleRunsAtTheNextTick)
{
    FakeModuleType& fake = useFake(presenterModule());
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(10);

    EXPECT_EQ(store(sample), 0);
    EXPECT_TRUE(device_.outputs.empty());
    EXPECT_TRUE(fake.calls("process").empty());
    EXPECT_EQ(device_.readyCalls, 1);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_MODULE_READY).size(), 1u);

    EXPECT_EQ(host_->process(), 0);
    ASSERT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(fake.calls("process")[0].inputInterface, 0);
    EXPECT_EQ(fake.calls("process")[0].inputTypes, (std::vector<uint8_t>{k6AG, kButtons}));
    ASSERT_EQ(device_.outputs.size(), 1u);
    EXPECT_EQ(device_.outputs[0].types, std::vector<uint8_t>{kButtons});

    // Nothing new: the next tick runs nothing.
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(fake.calls("process").size(), 1u);
}

// A ring of zero makes each store() run its batch itself: after the nth store there are n outputs,
// without any call to process().
TEST_F(SampleRoad, WithoutBufferingEveryBatchRunsInsideItsCall)
{
    useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = 0;
    ASSERT_EQ(setDeviceConfig(config), 0);
    for (int32_t counter = 1; counter <= 3; ++counter) {
        PresenterSample sample(counter);
        EXPECT_EQ(store(sample), 0);
        EXPECT_EQ(device_.outputs.size(), static_cast<size_t>(counter));
    }
}

// After host() alone the ring holds one sample, so storing 11 overwrites 10. process() then runs
// only sample 11 and sends one SAMPLES_OVERWRITTEN status with count 1.
TEST_F(SampleRoad, ARingOfOneKeepsTheNewestSampleAndReportsTheLostOne)
{
    FakeModuleType& fake = useFake(presenterModule());
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample first(10);
    PresenterSample second(11);
    ASSERT_EQ(store(first), 0);
    ASSERT_EQ(store(second), 0);
    EXPECT_EQ(host_->process(), 0);

    const std::vector<StubStatus> lost = device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].count, 1u);
    // The instance is the address of device_'s DeviceInterface base; the static_cast matters
    // because that base's address can differ from &device_.
    EXPECT_EQ(lost[0].instance, reinterpret_cast<uintptr_t>(static_cast<DeviceInterface*>(&device_)));
    ASSERT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(runSampleNumber(fake.calls("process")[0]), 11);
}

// Six samples go into a ring of four, so 5 and 6 are overwritten. That gives one status with count
// 2, and the drain runs 7, 8, 9 and 10 in storing order.
TEST_F(SampleRoad, ALargerRingRunsEverySampleOldestFirst)
{
    FakeModuleType& fake = useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = 4;
    ASSERT_EQ(setDeviceConfig(config), 0);
    for (int32_t counter : {5, 6, 7, 8, 9, 10}) {
        PresenterSample sample(counter);
        ASSERT_EQ(store(sample), 0);
    }
    EXPECT_EQ(host_->process(), 0);
    ASSERT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN).size(), 1u);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN)[0].count, 2u);
    std::vector<int32_t> run;
    for (const FakeCall& call : fake.calls("process")) {
        run.push_back(runSampleNumber(call));
    }
    EXPECT_EQ(run, (std::vector<int32_t>{7, 8, 9, 10}));
}

TEST_F(SampleRoad, ARingOfTenMillionIsRefusedAndTheRingInUseStays)
{
    FakeModuleType& fake = useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = 4;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample first(1);
    ASSERT_EQ(store(first), 0);

    // Far more than a working device needs, far less than gigabytes of
    // ring slots.
    const test::AllocationLimit limit(64u << 20);
    config.maxBufferedSamplesToProcess = 10'000'000;
    EXPECT_EQ(setDeviceConfig(config), VNX_STATUS_INVALID_CONFIG);
    // Sample 1 plus 2, 3 and 4 fill a ring of four exactly, so nothing is overwritten if the old
    // ring survived the refusal.
    for (int32_t counter : {2, 3, 4}) {
        PresenterSample sample(counter);
        ASSERT_EQ(store(sample), 0);
    }
    EXPECT_EQ(host_->process(), 0);
    // The ring of four kept every sample.
    EXPECT_TRUE(device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN).empty());
    std::vector<int32_t> run;
    for (const FakeCall& call : fake.calls("process")) {
        run.push_back(runSampleNumber(call));
    }
    EXPECT_EQ(run, (std::vector<int32_t>{1, 2, 3, 4}));
    // Asked directly, setMaxBufferedSamples refuses ten million too, by returning false.
    EXPECT_FALSE(host_->setMaxBufferedSamples(10'000'000));
}

// kMaxBufferedSamples itself is accepted. The allocation limit is set only after the config, so it
// covers the store and the drain of sample 7.
TEST_F(SampleRoad, TheLargestRingIsMadeAndRuns)
{
    FakeModuleType& fake = useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = ModuleManager::kMaxBufferedSamples;
    ASSERT_EQ(setDeviceConfig(config), 0);
    const test::AllocationLimit limit(64u << 20);
    PresenterSample sample(7);
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(host_->process(), 0);
    ASSERT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(runSampleNumber(fake.calls("process")[0]), 7);
}

// No inputId is set, so the host picks the interface. The expected pick is 1, not 2, although 2
// matches both records exactly: the first interface that fits wins.
TEST_F(SampleRoad, TheInputInterfaceIsTheFirstTheBatchFits)
{
    FakeModuleScript script = presenterModule();
    // Interface 0 wants more records than the batch has.
    script.inputInterfaces = {{k6AG, kButtons, kButtons}, {k6AG}, {k6AG, kButtons}};
    FakeModuleType& fake = useFake(script);
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    // A zero ring makes the store run the batch at once, so no process() call is needed.
    config.maxBufferedSamplesToProcess = 0;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("process").size(), 1u);
    // Interface 1 names the batch's first record only: it fits, and the
    // module is handed that one record.
    EXPECT_EQ(fake.calls("process")[0].inputInterface, 1);
    EXPECT_EQ(fake.calls("process")[0].inputTypes, std::vector<uint8_t>{k6AG});
}

// Neither interface fits: interface 0 starts with type 1, and interface 1 lists buttons before
// 6AG, so order counts. process() returns VNX_STATUS_PROCESS_ERROR, the module is never called,
// and the reason is logged with the module's name.
TEST_F(SampleRoad, ABatchNoInterfaceFitsIsRefusedWithTheReason)
{
    FakeModuleScript script = presenterModule();
    script.inputInterfaces = {{1, 1, kButtons}, {kButtons, k6AG}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    // The capture is attached to the host's default logger before the sample goes in, so the line
    // logged by process() is caught.
    LogCapture log(LogCapture::defaultLoggerOf(host_.get()));
    ASSERT_TRUE(log.attached());
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(host_->process(), VNX_STATUS_PROCESS_ERROR);
    EXPECT_TRUE(fake.calls("process").empty());
    EXPECT_TRUE(log.contains("Could not match input interface for module. Ensure input structures match one of "
                             "FakeModule's input interfaces."))
        << ::testing::PrintToString(log.texts());
    // The ring is empty afterwards.
    EXPECT_EQ(host_->process(), 0);
}

TEST_F(SampleRoad, AGivenInputInterfaceIsUsedAsItIs)
{
    FakeModuleScript script = presenterModule();
    script.inputInterfaces = {{1}, {k6AG, kButtons}};
    FakeModuleType& fake = useFake(script);
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    // inputId 1 names interface 1 outright, so the host makes no search, and both records are
    // handed over.
    config.inputId = 1;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(host_->process(), 0);
    ASSERT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(fake.calls("process")[0].inputInterface, 1);
    EXPECT_EQ(fake.calls("process")[0].inputTypes.size(), 2u);
}

// Type 0 leaves no module. With a ring of three, process() outputs only the oldest sample, number
// 1, unchanged and with value 0.
TEST_F(SampleRoad, WithoutAModuleTheOldestBatchPassesThroughUnchanged)
{
    vnx_Device_Config_s config = deviceConfig(0);
    config.maxBufferedSamplesToProcess = 3;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample first(1);
    PresenterSample second(2);
    ASSERT_EQ(store(first), 0);
    ASSERT_EQ(store(second), 0);
    EXPECT_EQ(host_->process(), 0);
    ASSERT_EQ(device_.outputs.size(), 1u);
    EXPECT_EQ(device_.outputs[0].types, (std::vector<uint8_t>{k6AG, kButtons}));
    EXPECT_EQ(device_.outputs[0].value, 0);
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(device_.outputs[0].outputs[0])->sampleNumber, 1);
    // The rest of the ring was dropped.
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(device_.outputs.size(), 1u);
}

// The -5 from setModuleListener is returned by the store that created the module and reported in
// one MODULE_FAILED status. init is never called and no ready report follows.
TEST_F(SampleRoad, AModuleThatRefusesItsListenerIsNeverRun)
{
    FakeModuleScript script = presenterModule();
    script.answers = {{"setModuleListener", -5}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample first(1);
    EXPECT_EQ(store(first), -5);
    const std::vector<StubStatus> failed = device_.deviceStatuses(VNX_DEVICE_STATUS_MODULE_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].result, -5);
    EXPECT_TRUE(fake.calls("init").empty());
    EXPECT_EQ(device_.readyCalls, 0);
    // The refused batch was not stored.
    EXPECT_EQ(host_->process(), 0);
    EXPECT_TRUE(device_.outputs.empty());

    // Later samples pass the module by, unchanged.
    PresenterSample second(2);
    EXPECT_EQ(store(second), 0);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_TRUE(fake.calls("process").empty());
    ASSERT_EQ(device_.outputs.size(), 1u);
    EXPECT_EQ(device_.outputs[0].types, (std::vector<uint8_t>{k6AG, kButtons}));
    // Only one module was ever created: the one that failed is not made again for later samples.
    EXPECT_EQ(fake.createdModules(), 1);
}

// A positive answer, 4, from setModuleListener does not stop the start: init runs and the sample
// is processed.
TEST_F(SampleRoad, AListenerWarningIsLoggedAndTheModuleStillStarts)
{
    FakeModuleScript script = presenterModule();
    script.answers = {{"setModuleListener", 4}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    EXPECT_EQ(store(sample), 0);
    EXPECT_EQ(fake.calls("init").size(), 1u);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(fake.calls("process").size(), 1u);
}

// When init fails with VNX_STATUS_INVALID_SCD, the first store returns that code and one
// MODULE_FAILED status. The next store returns 0, and its sample goes out unprocessed.
TEST_F(SampleRoad, FailedInitialisationsPassSamplesThroughUntilTheModuleIsMadeAgain)
{
    FakeModuleScript script = presenterModule();
    script.answers = {{"init", VNX_STATUS_INVALID_SCD}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    EXPECT_EQ(store(sample), VNX_STATUS_INVALID_SCD);
    ASSERT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_MODULE_FAILED).size(), 1u);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_MODULE_FAILED)[0].result, VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(store(sample), 0);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_TRUE(fake.calls("process").empty());
    EXPECT_EQ(device_.outputs.size(), 1u);

    // Restarting the module (Device command 1) tries again.
    fake.script().answers.clear();
    vnx_Device_Command_s restart;
    vnx_Device_initCommand(&restart);
    restart.code = 1;
    ASSERT_EQ(host_->sendCommand(&restart.command), 0);
    EXPECT_EQ(store(sample), 0);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(fake.createdModules(), 2);
}

// A warning from init still counts as ready, but the batch whose store triggered init is dropped:
// only sample 2 runs.
TEST_F(SampleRoad, AnInitWarningDropsTheFirstBatchOnly)
{
    FakeModuleScript script = presenterModule();
    script.answers = {{"init", VNX_STATUS_WARNING_DCD_SCD_MISMATCH}};
    FakeModuleType& fake = useFake(script);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample first(1);
    PresenterSample second(2);
    EXPECT_EQ(store(first), VNX_STATUS_WARNING_DCD_SCD_MISMATCH);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_MODULE_READY).size(), 1u);
    EXPECT_EQ(store(second), 0);
    EXPECT_EQ(host_->process(), 0);
    ASSERT_EQ(fake.calls("process").size(), 1u);
    EXPECT_EQ(runSampleNumber(fake.calls("process")[0]), 2);
}

TEST_F(SampleRoad, ModuleErrorsAreReportedPerSampleAndTheDrainGoesOn)
{
    FakeModuleScript script = presenterModule();
    // Every module process call answers with this warning. Both samples still run, and each one
    // gives a PROCESS_FAILED status and an output whose value is the warning.
    script.answers = {{"process", VNX_STATUS_WARNING_WAITING_FOR_FUSION}};
    FakeModuleType& fake = useFake(script);
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = 3;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample first(1);
    PresenterSample second(2);
    ASSERT_EQ(store(first), 0);
    ASSERT_EQ(store(second), 0);
    // Warnings are reported, not answered.
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_PROCESS_FAILED).size(), 2u);
    ASSERT_EQ(device_.outputs.size(), 2u);
    EXPECT_EQ(device_.outputs[1].value, VNX_STATUS_WARNING_WAITING_FOR_FUSION);

    // With VNX_STATUS_SATURATION both samples still run, 4 calls in all over the two rounds, but
    // process() returns that error after the drain.
    fake.script().answers = {{"process", VNX_STATUS_SATURATION}};
    ASSERT_EQ(store(first), 0);
    ASSERT_EQ(store(second), 0);
    EXPECT_EQ(host_->process(), VNX_STATUS_SATURATION);
    EXPECT_EQ(fake.calls("process").size(), 4u);
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_PROCESS_FAILED).back().result, VNX_STATUS_SATURATION);
}

TEST_F(SampleRoad, ReportedErrorsCarryNoStackBytes)
{
    // The host builds each Device status on its stack: the same error over
    // stacks of different contents reads the same, byte for byte.
    FakeModuleScript script = presenterModule();
    script.answers = {{"process", VNX_STATUS_WARNING_WAITING_FOR_FUSION}};
    useFake(script);
    ASSERT_EQ(setDeviceConfig(deviceConfig(kFakeType)), 0);
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        PresenterSample sample(1);
        ASSERT_EQ(store(sample), 0);
        // paintStack fills stack memory with the pattern just before process(). Equal status bytes
        // for 0x11 and 0xEE show that every byte of the status is written by the host.
        vnx::testsupport::paintStack(pattern);
        EXPECT_EQ(host_->process(), 0);
    }
    const auto failed = device_.deviceStatuses(VNX_DEVICE_STATUS_PROCESS_FAILED);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].bytes, failed[1].bytes);
}

// term() is called from inside the first output report. process() still returns 0, only one of the
// two stored samples is reported, the module is gone, and a later process() reports nothing more.
TEST_F(SampleRoad, AListenerMayEndTheModuleFromInsideAReport)
{
    useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.maxBufferedSamplesToProcess = 3;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample first(1);
    PresenterSample second(2);
    ASSERT_EQ(store(first), 0);
    ASSERT_EQ(store(second), 0);
    // The device closes while its first output is being reported.
    device_.onOutput = [&] { host_->term(); };
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(device_.outputs.size(), 1u);
    EXPECT_EQ(host_->getModule(), nullptr);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_EQ(device_.outputs.size(), 1u);
}

// The test starts with type 0 and the one-sample ring. After the combined change both stored
// samples are output and none is overwritten, so the two-sample ring is in use.
TEST_F(SampleRoad, ANewRingSizeTakesEffectWithANewModuleType)
{
    useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(0);
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample first(1);
    ASSERT_EQ(store(first), 0);
    // Type and ring size change in one record: the one-sample ring goes.
    config.typeId = kFakeType;
    config.maxBufferedSamplesToProcess = 2;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample second(2);
    PresenterSample third(3);
    ASSERT_EQ(store(second), 0);
    ASSERT_EQ(store(third), 0);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_TRUE(device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN).empty());
    EXPECT_EQ(device_.outputs.size(), 2u);
}

// reportMotionInput without reportMotionOutput gives the device one input report for the sample
// and no output report.
TEST_F(SampleRoad, InputsAreReportedWhenAskedFor)
{
    useFake(presenterModule());
    vnx_Device_Config_s config = deviceConfig(kFakeType);
    config.reportMotionInput = 1;
    config.reportMotionOutput = 0;
    ASSERT_EQ(setDeviceConfig(config), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(host_->process(), 0);
    ASSERT_EQ(device_.inputs.size(), 1u);
    // The caller's own records, not the stored copies.
    EXPECT_EQ(device_.inputs[0].outputs[0], sample.outputs[0]);
    EXPECT_TRUE(device_.outputs.empty());
}

// A null second record makes process(2, ...) return INVALID_PARAMETER. Nothing is stored, so the
// next process() runs nothing.
TEST_F(SampleRoad, ABatchTheStoreCannotCopyIsRefused)
{
    FakeModuleType& fake = useFake(presenterModule());
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    const vnx_StructOutput_s* withHole[] = {sample.outputs[0], nullptr};
    EXPECT_EQ(host_->process(2, withHole, sample.formats), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(host_->process(), 0);
    EXPECT_TRUE(fake.calls("process").empty());
}

// A ModuleManager with no device refuses process() with VNX_STATUS_DEVICE_INVALID_ID.
TEST_F(SampleRoad, WithoutADeviceTheDrainRefuses)
{
    ModuleManager lonely;
    EXPECT_EQ(lonely.process(), VNX_STATUS_DEVICE_INVALID_ID);
}

} // namespace
} // namespace vnx::testsupport
