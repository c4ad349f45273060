// A configuration that is refused changes nothing: what the part hands back
// afterwards, and what it does, are as before the refused record, for every
// part whose configuration can be refused for what it holds.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "deviceApi/deviceApi.h"
#include "deviceDomain/DeviceRecords.h"
#include "extendedBundle/ExtendedBundle.h"
#include "extendedBundle/ExtendedBundleRecords.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "manualRecords/ManualDeviceRecords.h"
#include "moduleFactory/ModuleFactory.h"
#include "sensorInterpretationModule/SensorInterpretationRecords.h"
#include "support/MotionTrace.h"
#include "support/desktopDevice.h"
#include "support/extLibraries.h"
#include "support/fifoDirectory.h"
#include "support/fusionScenarios.h"
#include "support/scopedEnv.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies all sizeof bytes of the record's object representation. Records of unrelated types can
// then share one Bytes type in Case, be compared with ==, and be handed to setConfig or getConfig
// through a cast of data().
template <class Record> Bytes bytesOf(const Record& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

// Zeroes every byte before the library's init function runs, so any byte init leaves alone starts
// at zero. The filled record is returned by value.
template <class Record> Record freshRecord(int (*init)(Record*))
{
    Record record;
    std::memset(&record, 0, sizeof record);
    init(&record);
    return record;
}

/// Something that takes configurations: a module or a device.
class Configurable
{
  public:
    virtual ~Configurable() = default;
    virtual int setConfig(const vnx_StructConfig_s* config) = 0;
    virtual int getConfig(vnx_StructConfig_s* config) = 0;
    /// What the part does that its getConfig does not show; empty by default.
    virtual Bytes behaviour() { return {}; }
};

/// A module made by type id and initialised with the SCD of a real device.
class FactoryModule : public Configurable
{
  public:
    // module_ is declared before scd_, yet scd_ is built before this body runs, so init receives a
    // complete block. Both offsets start at 0, and init must answer a non-negative status.
    explicit FactoryModule(uint8_t type) : module_(vnx::ModuleFactory::createModule(nullptr, type))
    {
        EXPECT_NE(module_, nullptr);
        int scdOffset = 0;
        int dcdOffset = 0;
        EXPECT_GE(module_->init(&scd_.head, scdOffset, nullptr, dcdOffset), 0);
    }
    // term runs before destroyModule. Each case's unique_ptr runs this at the end of its loop
    // turn.
    ~FactoryModule() override
    {
        module_->term();
        vnx::ModuleFactory::destroyModule(module_);
    }
    int setConfig(const vnx_StructConfig_s* config) override { return module_->setConfig(config); }
    int getConfig(vnx_StructConfig_s* config) override { return module_->getConfig(config); }

  protected:
    vnx::ModuleInterface* module_;
    // Held for the object's whole life, so the block passed to init stays valid as long as module_
    // does.
    const scdGen4Float_s scd_ = vnx::testsupport::realisticDevice().build();
};

/// The bundle also hides the cursor on a force-hide command only while its
/// stored record has wake-on-shake on.
class ExtendedBundleModule : public FactoryModule
{
  public:
    ExtendedBundleModule() : FactoryModule(VNX_TYPE_EXTENDED_BUNDLE) {}
    // Only the read between the hide and show commands is kept, and every call ends on a
    // force-show. dynamic_cast to a reference throws std::bad_cast if module_ is not an
    // ExtendedBundle.
    Bytes behaviour() override
    {
        auto command = freshRecord(vnx_ExtendedCursor_initCommand);
        command.code = ZEPHRA_CURSOR_COMMAND_FORCE_HIDE;
        module_->sendCommand(&command.command);
        const bool hidden = dynamic_cast<vnx::ExtendedBundle&>(*module_).cursorHidden();
        command.code = ZEPHRA_CURSOR_COMMAND_FORCE_SHOW;
        module_->sendCommand(&command.command);
        return {static_cast<uint8_t>(hidden)};
    }
};

/// The desktop client's device, open and running its pipe bundle.
class DesktopDeviceUnderTest : public Configurable
{
  public:
    // device_ is built from scd_, which is declared first and is therefore complete by then. One
    // still sample from a trace of the same block supplies the output and format that start needs,
    // and start must answer 0.
    DesktopDeviceUnderTest() : device_(scd_)
    {
        vnx::testsupport::MotionTrace trace(scd_);
        trace.still(0.1);
        const vnx::testsupport::MotionSample* first = trace.next();
        EXPECT_EQ(device_.start(first->output6AG, first->format6AG, false), 0);
    }
    int setConfig(const vnx_StructConfig_s* config) override
    {
        return vnx_Device_setConfig(device_.device(), config);
    }
    int getConfig(vnx_StructConfig_s* config) override
    {
        return vnx_Device_getConfig(device_.device(), config);
    }

  private:
    // Must stay declared before device_, since members are constructed in declaration order.
    const scdGen4Float_s scd_ = vnx::testsupport::realisticDevice().build();
    vnx::testsupport::DesktopDevice device_;
};

// The cases pair mode 1 with 1 us and 1 000 000 us, and mode 2 with 5000 us. (0, 0) serves only as
// the probe.
vnx_SensorInterpretation_Config_s periodConfig(uint32_t mode, uint32_t periodUs)
{
    auto config = freshRecord(vnx_SensorInterpretation_initConfig);
    config.periodSelector = mode;
    config.periodUs = periodUs;
    return config;
}

/// The device's own config with the SCD of `scd` and, when `dcdSize` is not
/// 0, an external DCD whose size word says so.
vnx_ManualDevice_Config_s deviceConfig(const scdGen4Float_s& scd, uint16_t dcdSize = 0)
{
    // Id bytes run 0x40 to 0x47 for i = 0..7. Only a non-zero dcdSize marks the DCD external and
    // writes its size and version words, as 1000 does in the case below.
    auto config = freshRecord(vnx_ManualDevice_initConfig);
    for (uint8_t i = 0; i < 8; ++i) {
        config.id[i] = static_cast<uint8_t>(0x40 + i);
    }
    std::memcpy(config.scd.bytes, &scd, sizeof scd);
    if (dcdSize != 0) {
        config.dcdIsExternal = 1;
        config.dcd.head.size = dcdSize;
        config.dcd.head.version = 27;
    }
    return config;
}

struct Case
{
    const char* what;
    // Builds a new part on each call, so every case starts from a fresh module or device and no
    // refusal carries into the next case.
    std::function<std::unique_ptr<Configurable>()> make;
    Bytes refused; ///< the record offered, refused for what it holds
    int expected;  ///< the answer to it
    Bytes probe;   ///< the record getConfig is asked to fill
};

class RefusedConfigs : public ::testing::Test
{
  protected:
    vnx::testsupport::ExtLibraries libraries_;
    vnx::testsupport::FifoDirectory scratch_;
    // scratch_ is declared above this member, so its directory exists when VNX_DCD_PATH is set to
    // it.
    ScopedEnv dcdPath_{"VNX_DCD_PATH", scratch_.path().c_str()};
    ScopedEnv noRawLog_{"VNX_LOG_RAWINPUT", nullptr};
    ScopedEnv noOutputLog_{"VNX_LOG_OUTPUT", nullptr};
};

TEST_F(RefusedConfigs, ARefusedConfigChangesNothing)
{
    const auto fusionModule = [] {
        return std::make_unique<FactoryModule>(VNX_TYPE_SENSOR_FUSION_PER_DEVICE);
    };
    const auto mainRoad = [] { return std::make_unique<FactoryModule>(VNX_TYPE_SENSOR_FUSION); };
    const auto extendedBundle = [] { return std::make_unique<ExtendedBundleModule>(); };
    const auto desktopDevice = [] { return std::make_unique<DesktopDeviceUnderTest>(); };

    // Zeroing the whole wake-on-shake sub-record clears every field init put there; only mode is
    // then set, to 3.
    auto wakeRecordWithoutHeader = freshRecord(vnx_ExtendedBundle_initConfig);
    std::memset(&wakeRecordWithoutHeader.cursorWakeOnShakeConfig, 0,
                sizeof wakeRecordWithoutHeader.cursorWakeOnShakeConfig);
    wakeRecordWithoutHeader.cursorWakeOnShakeConfig.mode = 3;

    // The two blocks differ only in the gyro noise call, whose first value is NaN. With the
    // accepted block, the DCD case can be refused for its size alone.
    const scdGen4Float_s refusedScd = vnx::testsupport::realisticDevice().gyroNoise(NAN, 2, 2).build();
    const scdGen4Float_s acceptedScd = vnx::testsupport::realisticDevice().build();

    auto missingOutput = freshRecord(vnx_Device_initConfig);
    missingOutput.typeId = VNX_TYPE_EXTENDED_PIPE_BUNDLE;
    missingOutput.inputId = -1;
    missingOutput.dcdSaveInterval = 0;
    missingOutput.outputId = 7;

    // getConfig fills a period record of the same type as the refused ones.
    const Bytes periodProbe = bytesOf(periodConfig(0, 0));
    const Case cases[] = {
        {"fusion module: a period of 1 us", fusionModule, bytesOf(periodConfig(1, 1)),
         VNX_STATUS_INVALID_CONFIG, periodProbe},
        {"fusion module: a period of 1 s", fusionModule, bytesOf(periodConfig(1, 1000000)),
         VNX_STATUS_INVALID_CONFIG, periodProbe},
        {"fusion module: the unsupported period mode", fusionModule, bytesOf(periodConfig(2, 5000)),
         VNX_STATUS_UNSUPPORTED_CONFIG, periodProbe},
        {"main road: a period of 1 us", mainRoad, bytesOf(periodConfig(1, 1)), VNX_STATUS_INVALID_CONFIG,
         periodProbe},
        {"extended bundle: a wake-on-shake record its detector refuses", extendedBundle,
         bytesOf(wakeRecordWithoutHeader), VNX_STATUS_NOT_FOR_ME,
         bytesOf(freshRecord(vnx_ExtendedBundle_initConfig))},
        {"manual device: an SCD the rules refuse", desktopDevice, bytesOf(deviceConfig(refusedScd)),
         VNX_STATUS_INVALID_SCD, bytesOf(freshRecord(vnx_ManualDevice_initConfig))},
        {"manual device: an external DCD longer than its room", desktopDevice,
         bytesOf(deviceConfig(acceptedScd, 1000)), VNX_STATUS_INVALID_PARAMETER,
         bytesOf(freshRecord(vnx_ManualDevice_initConfig))},
        {"device host: an output interface its module does not have", desktopDevice, bytesOf(missingOutput),
         VNX_STATUS_INVALID_PARAMETER, bytesOf(freshRecord(vnx_Device_initConfig))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Configurable> part = c.make();
        // before and after both start as copies of the same probe. Bytes getConfig does not write
        // are therefore equal, and any difference comes from its answer.
        Bytes before = c.probe;
        ASSERT_EQ(part->getConfig(reinterpret_cast<vnx_StructConfig_s*>(before.data())), VNX_STATUS_SUCCESS);
        const Bytes behaviourBefore = part->behaviour();

        // EXPECT rather than ASSERT, so a wrong status still lets the state checks below run.
        EXPECT_EQ(part->setConfig(reinterpret_cast<const vnx_StructConfig_s*>(c.refused.data())), c.expected);

        Bytes after = c.probe;
        ASSERT_EQ(part->getConfig(reinterpret_cast<vnx_StructConfig_s*>(after.data())), VNX_STATUS_SUCCESS);
        EXPECT_EQ(after, before);
        // behaviour() is empty for every part except the extended bundle, whose one byte must
        // match.
        EXPECT_EQ(part->behaviour(), behaviourBefore);
    }
}

} // namespace
