// The device's SCD and DCD in the host: handed to each new module, read back
// out of it, kept in the DCD file store under the device's GUID or, in
// external mode, with the client.

#include <filesystem>

#include <gtest/gtest.h>

#include "common/statusCode.h"
#include "dcdStore/ZephraDcdManager.h"
#include "extCommon/extStatusCode.h"
#include "hostFixture.h"
#include "support/FakeModule.h"
#include "support/MotionTrace.h"
#include "support/dcdBlocks.h"
#include "support/fusionScenarios.h"
#include "support/logCapture.h"
#include "support/scopedTempDir.h"

namespace vnx::testsupport {
namespace calibration_test {

// Tests of how ModuleManager handles the device's SCD and DCD, using a fake module whose
// calls("init") record the SCD and DCD bytes each init received. setScd reports SCD_SET with the
// caller's pointer but only reaches the next module, and an SCD with an oversized size field is
// reported but not kept. In external mode setDcd reports DCD_UPDATED and hands the block to the
// next module without a file. In file mode the DCD goes to a file whose path comes from the
// device's GUID, and the module is dropped so it restarts from it. term and saveDcd write what the
// module learned, and the tests check the log levels used when no DCD is stored or a stored one is
// refused.
constexpr uint8_t kExtendedBundle = 65;

// Copies size raw bytes from block, for comparing with the bytes the fake module or the DCD file
// recorded.
std::vector<uint8_t> bytesOf(const void* block, size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(block);
    return std::vector<uint8_t>(begin, begin + size);
}

class HostCalibration : public HostTest
{
  protected:
    // Registers the fake type with input interfaces {22, 5} and output {5}; the returned type
    // records each call the host makes on its modules.
    FakeModuleType& fakeModule()
    {
        FakeModuleScript script;
        script.type = kFakeType;
        script.inputInterfaces = {{22, 5}};
        script.outputInterfaces = {{5}};
        return useFake(script);
    }

    /// A sealed DCD as a module learns it, for this device's SCD.
    dcdAlg4MinFixed_s learnedDcd() const
    {
        // Zeroed before the state is set, so every call gives the same bytes and blocks from
        // separate calls compare equal.
        dcdAlg4MinFixedInnards_s innards;
        std::memset(&innards, 0, sizeof innards);
        innards.state = VNX_DCD_STATE_EMPTY;
        return gyroOnlyDcd(0x1234abcd, innards);
    }

    /// Feeds `seconds` of a still presenter through the hosted module.
    void runStill(ModuleManager& host, double seconds, uint64_t seed = 4)
    {
        // Unlike the other tests' helpers, this ignores the results of store and tick; it only
        // advances the module's learning.
        MotionTrace trace(scd_, realisticNoise(seed, {0.003, -0.002, 0.001}));
        trace.still(seconds);
        for (const MotionSample* sample = trace.next(); sample != nullptr; sample = trace.next()) {
            vnx_ButtonActivity_Output_s buttons;
            vnx_ButtonActivity_initOutput(&buttons);
            buttons.activity = 0;
            const vnx_StructOutput_s* outputs[] = {&sample->output6AG.output, &buttons.output};
            const vnx_StructFormat_s* formats[] = {&sample->format6AG, nullptr};
            host.process(2, outputs, formats);
            host.process();
        }
    }

    // The file path for the stub device's GUID, built the same way the DCD store builds it, so
    // tests can check the file.
    std::string dcdPath() const
    {
        vnx_DomainGuid_s guid;
        device_.getGuid(&guid);
        char path[ZephraDcdManager::kPathSize];
        EXPECT_TRUE(ZephraDcdManager::createPath(guid, path));
        return path;
    }

    const scdGen4Float_s scd_ = realisticDevice().build();
};

TEST_F(HostCalibration, AnScdIsKeptForTheNextModuleAndReportedWithTheCallersAddress)
{
    FakeModuleType& fake = fakeModule();
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    host_->setScd(&scd_.head);
    const std::vector<StubStatus> set = device_.deviceStatuses(VNX_DEVICE_STATUS_SCD_SET);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].record, &scd_);
    // The running module keeps the SCD it was made with.
    ASSERT_EQ(fake.calls("init").size(), 1u);
    // The module was started before setScd, so its init got no SCD, and setScd did not restart it.
    EXPECT_EQ(fake.calls("init")[0].scd, std::vector<uint8_t>{});

    vnx_Device_Command_s restart;
    vnx_Device_initCommand(&restart);
    // Code 1 drops the module; the next stored sample creates a new one, as the second init shows.
    restart.code = 1;
    ASSERT_EQ(host_->sendCommand(&restart.command), 0);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 2u);
    // The new init gets the whole scdGen4Float_s, byte for byte.
    EXPECT_EQ(fake.calls("init")[1].scd, bytesOf(&scd_, sizeof scd_));
}

TEST_F(HostCalibration, AnOversizedScdIsIgnored)
{
    FakeModuleType& fake = fakeModule();
    host_->setScd(&scd_.head);
    std::vector<uint8_t> huge(400, 0x5a);
    const uint16_t size = 300;
    // Writes 300 into the block's leading size field, in the host's byte order.
    std::memcpy(huge.data(), &size, sizeof size);
    host_->setScd(reinterpret_cast<const vnx_scdData_s*>(huge.data()));
    // Both calls report SCD_SET, the ignored one too; the init below shows the first SCD was kept.
    EXPECT_EQ(device_.deviceStatuses(VNX_DEVICE_STATUS_SCD_SET).size(), 2u);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(fake.calls("init")[0].scd, bytesOf(&scd_, sizeof scd_));
}

TEST_F(HostCalibration, ExternalModeHandsTheClientsDcdToTheNextModule)
{
    FakeModuleType& fake = fakeModule();
    ASSERT_EQ(host_->setDcdIsExternal(true), 0);
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    EXPECT_EQ(host_->setDcd(&dcd.head), 0);
    const std::vector<StubStatus> updated = device_.deviceStatuses(VNX_DEVICE_STATUS_DCD_UPDATED);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].record, &dcd);

    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 1u);
    EXPECT_EQ(fake.calls("init")[0].dcd, bytesOf(&dcd, sizeof dcd));
    // External mode writes no file for the device.
    EXPECT_FALSE(std::filesystem::exists(dcdPath()));
}

TEST_F(HostCalibration, ADcdLargerThanAnyFormIsRefusedInBothModes)
{
    std::vector<uint8_t> block(1024, 0x77);
    // 261 is one past the 260-byte stored form; the 1024-byte block keeps a 1000-byte read inside
    // it. Both modes must refuse both sizes.
    for (uint16_t size : {261, 1000}) {
        std::memcpy(block.data(), &size, sizeof size);
        const auto* dcd = reinterpret_cast<const vnx_dcdData_s*>(block.data());
        host_->setDcdIsExternal(true);
        EXPECT_EQ(host_->setDcd(dcd), VNX_STATUS_INVALID_PARAMETER) << size;
        host_->setDcdIsExternal(false);
        EXPECT_EQ(host_->setDcd(dcd), VNX_STATUS_INVALID_PARAMETER) << size;
    }
    EXPECT_TRUE(device_.deviceStatuses(VNX_DEVICE_STATUS_DCD_UPDATED).empty());
    EXPECT_FALSE(std::filesystem::exists(dcdPath()));
}

TEST_F(HostCalibration, ExternalSaveReportsTheLearnedDcdAndKeepsIt)
{
    host_->setScd(&scd_.head);
    ASSERT_EQ(host_->setDcdIsExternal(true), 0);
    ASSERT_EQ(host(kExtendedBundle), 0);
    runStill(*host_, 3.0);
    // Cleared so only the DCD_UPDATED from saveDcd is counted.
    device_.statuses.clear();
    EXPECT_EQ(host_->saveDcd(), 0);
    const std::vector<StubStatus> updated = device_.deviceStatuses(VNX_DEVICE_STATUS_DCD_UPDATED);
    ASSERT_EQ(updated.size(), 1u);
    const std::vector<uint8_t> learned = updated[0].recordBytes;
    ASSERT_GE(learned.size(), 184u);

    // The next module starts from those bytes, and its init takes them.
    FakeModuleType& fake = fakeModule();
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 1u);
    EXPECT_EQ(fake.calls("init")[0].dcd, learned);
}

TEST_F(HostCalibration, ExternalClearEmptiesTheBufferAndRestartsTheModule)
{
    FakeModuleType& fake = fakeModule();
    host_->setDcdIsExternal(true);
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    host_->setDcd(&dcd.head);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(host_->clearDcd(), 0);
    // clearDcd drops the module; the next stored sample starts one with an empty DCD.
    EXPECT_EQ(host_->getModule(), nullptr);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 2u);
    EXPECT_TRUE(fake.calls("init")[1].dcd.empty());
}

TEST_F(HostCalibration, AfterTermAnExternalModeModuleStartsEmpty)
{
    FakeModuleType& fake = fakeModule();
    host_->setDcdIsExternal(true);
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    host_->setDcd(&dcd.head);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(host_->term(), 0);
    EXPECT_EQ(host_->getModule(), nullptr);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 2u);
    EXPECT_TRUE(fake.calls("init")[1].dcd.empty());
    // term does not persist an external-mode DCD, and it does not reuse it.
    EXPECT_FALSE(std::filesystem::exists(dcdPath()));
}

TEST_F(HostCalibration, TermStoresTheLearnedDcdForTheNextHostOfTheDevice)
{
    host_->setScd(&scd_.head);
    ASSERT_EQ(host(kExtendedBundle), 0);
    runStill(*host_, 3.0);
    // Nothing is written while samples run; the file appears only at term.
    EXPECT_FALSE(std::filesystem::exists(dcdPath()));
    EXPECT_EQ(host_->term(), 0);
    ASSERT_TRUE(std::filesystem::exists(dcdPath()));
    const std::vector<uint8_t> stored = readFileBytes(dcdPath());
    ASSERT_EQ(stored.size(), 260u);

    // The same device (same GUID) on a new host.
    dropHost(host_);
    StubDevice again(1, "StubDeviceAgain");
    std::unique_ptr<ModuleManager> next = makeHost(again);
    next->setScd(&scd_.head);
    const vnx_Device_Config_s config = deviceConfig(kExtendedBundle);
    ASSERT_EQ(next->setConfig(&config.config), 0);
    PresenterSample sample(1);
    // The first stored sample creates the module from the Device config; a result of 0 means its
    // init accepted the stored DCD.
    EXPECT_EQ(next->process(2, sample.outputs, sample.formats), 0) << "init took the stored DCD without warning";
    EXPECT_EQ(again.deviceStatuses(VNX_DEVICE_STATUS_MODULE_READY).size(), 1u);
    EXPECT_TRUE(again.deviceStatuses(VNX_DEVICE_STATUS_MODULE_FAILED).empty());
    // It learned nothing new yet: what it would save is what was stored.
    int offset = 0;
    vnx_dcdMemory_s read;
    // Reads the DCD from offset 0; its first head.size bytes must equal the file.
    ASSERT_EQ(next->getModule()->getDcd(&read.head, sizeof read, offset), 0);
    EXPECT_EQ(bytesOf(&read, read.head.size), stored);
    dropHost(next);
}

// What a save that did not end left beside the device's file is no
// calibration: the module's start removes it and reads the stored DCD.
TEST_F(HostCalibration, TheModulesStartRemovesWhatASaveThatDidNotEndLeft)
{
    FakeModuleType& fake = fakeModule();
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    writeFileBytes(dcdPath(), bytesOf(&dcd, sizeof dcd));
    // A file with the DCD's name plus a suffix, as an unfinished save would leave.
    const std::string leftover = dcdPath() + ".Ab12Cd";
    writeFileBytes(leftover, {1, 2, 3});
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    ASSERT_EQ(fake.calls("init").size(), 1u);
    EXPECT_EQ(fake.calls("init")[0].dcd, bytesOf(&dcd, sizeof dcd));
}

TEST_F(HostCalibration, FileModeSetDcdWritesTheFileAndRestartsTheModule)
{
    FakeModuleType& fake = fakeModule();
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    device_.statuses.clear();
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    EXPECT_EQ(host_->setDcd(&dcd.head), 0);
    EXPECT_EQ(host_->getModule(), nullptr);
    EXPECT_TRUE(device_.deviceStatuses(VNX_DEVICE_STATUS_DCD_UPDATED).empty());
    // File mode reports no DCD_UPDATED for a non-null block; it writes the block to the file and
    // drops the module.
    EXPECT_EQ(readFileBytes(dcdPath()), bytesOf(&dcd, sizeof dcd));
    ASSERT_EQ(store(sample), 0);
    EXPECT_EQ(fake.calls("init").back().dcd, bytesOf(&dcd, sizeof dcd));
}

TEST_F(HostCalibration, FileModeSetDcdOfNothingClearsTheFile)
{
    fakeModule();
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    ASSERT_EQ(host_->setDcd(&dcd.head), 0);
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    device_.statuses.clear();
    EXPECT_EQ(host_->setDcd(nullptr), 0);
    EXPECT_EQ(host_->getModule(), nullptr);
    // A null DCD truncates the file to zero bytes rather than removing it, and it is reported with
    // a null record.
    EXPECT_EQ(std::filesystem::file_size(dcdPath()), 0u);
    const std::vector<StubStatus> updated = device_.deviceStatuses(VNX_DEVICE_STATUS_DCD_UPDATED);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].record, nullptr);
}

TEST_F(HostCalibration, SavingWithoutAModuleWritesNothing)
{
    // Without a module there is nothing to save, which still returns 0.
    EXPECT_EQ(host_->saveDcd(), 0);
    EXPECT_FALSE(std::filesystem::exists(dcdPath()));
}

TEST_F(HostCalibration, AnUnknownGuidStartsTheModuleWithoutADcd)
{
    FakeModuleType& fake = fakeModule();
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    ASSERT_EQ(host_->setDcd(&dcd.head), 0);
    // The device's getGuid now fails, so no file path exists: init gets no DCD and saveDcd passes
    // the error on.
    device_.guidAnswer = VNX_STATUS_INVALID_PARAMETER;
    ASSERT_EQ(host(kFakeType), 0);
    PresenterSample sample(1);
    ASSERT_EQ(store(sample), 0);
    ASSERT_EQ(fake.calls("init").size(), 1u);
    EXPECT_TRUE(fake.calls("init")[0].dcd.empty());
    EXPECT_EQ(host_->saveDcd(), VNX_STATUS_INVALID_PARAMETER);
}

// A device's first start, with no calibration stored, is no fault: it is
// told once, at NOTICE, as what it is; nothing reads as an error. A stored
// calibration the module refuses is one warning saying so.
TEST_F(HostCalibration, NoStoredDcdIsToldOnceAsNoFaultAndARefusedOneAsAWarning)
{
    struct Case
    {
        const char* name;
        // Empty means no file is written for this case.
        std::vector<uint8_t> stored; // empty: no file
        const char* told;
        log::Priority_e level;
    };
    const Case cases[] = {
        {"none stored", {}, "No learned calibration (DCD) stored for", log::NOTICE},
        {"garbage stored", std::vector<uint8_t>(64, 0xA5), "The stored calibration (DCD) of", log::WARN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropHost(host_);
        host_ = makeHost(device_);
        // Removed first so the "none stored" case finds no file; the directory is created only
        // when bytes are written.
        std::filesystem::remove(dcdPath());
        if (!c.stored.empty()) {
            std::filesystem::create_directories(std::filesystem::path(dcdPath()).parent_path());
            writeFileBytes(dcdPath(), c.stored);
        }
        host_->setScd(&scd_.head);
        // Captures from FINE up, so lines of every level the test compares are seen.
        LogCapture log(LogCapture::defaultLoggerOf(host_.get()), log::FINE);
        ASSERT_TRUE(log.attached());
        ASSERT_EQ(host(kExtendedBundle), 0);
        runStill(*host_, 0.5);
        int told = 0;
        for (const LoggedLine& line : log.lines()) {
            // rfind with position 0 is a starts-with test on the line.
            const bool isTold = line.text.rfind(c.told, 0) == 0;
            told += isTold ? 1 : 0;
            if (isTold) {
                EXPECT_EQ(line.level, c.level) << line.text;
            } else {
                // Any other line must compare greater than WARN, so the told line is the only one
                // at WARN or below.
                EXPECT_GT(line.level, log::WARN) << line.text;
            }
        }
        EXPECT_EQ(told, 1) << ::testing::PrintToString(log.texts());
    }
}

TEST_F(HostCalibration, CalibrationNeedsADevice)
{
    // A default-built host has no device: setDcd and clearDcd fail with DEVICE_INVALID_ID, and
    // saveDcd returns 0 because there is no module.
    ModuleManager lonely;
    const dcdAlg4MinFixed_s dcd = learnedDcd();
    EXPECT_EQ(lonely.setDcd(&dcd.head), VNX_STATUS_DEVICE_INVALID_ID);
    EXPECT_EQ(lonely.clearDcd(), VNX_STATUS_DEVICE_INVALID_ID);
    EXPECT_EQ(lonely.saveDcd(), 0);
}

} // namespace calibration_test
} // namespace vnx::testsupport
