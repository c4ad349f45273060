// The desktop client's road through the three libraries, with the real
// module host: a manual device fed sample by sample through the flat API.

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bundleEntry/bundleEntry.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/Node.h"
#include "common/NodeManager.h"
#include "coreEntry/coreEntry.h"
#include "dcdStore/ZephraDcdManager.h"
#include "deviceApi/deviceApi.h"
#include "deviceDomain/DeviceRecords.h"
#include "extCommon/extModuleType.h"
#include "extCommon/extStatusCode.h"
#include "extEntry/extEntry.h"
#include "manualRecords/ManualDeviceRecords.h"
#include "sensorFusionModule/SensorFusionRecords.h"
#include "support/MotionTrace.h"
#include "support/fifoDirectory.h"
#include "support/fusionScenarios.h"
#include "support/scopedEnv.h"
#include "support/steppedClock.h"

namespace {

using vnx::testsupport::MotionSample;
using vnx::testsupport::MotionTrace;

// Collects what the device's output callback and the domain's removed callback deliver. calls
// counts batches, and types is rebuilt from each batch's record types. buttons accumulates, across
// batches, every record whose header type is 5, read as a ButtonActivity output, and motion keeps
// the last fused orientation seen.
struct Outputs
{
    int calls = 0;
    std::vector<uint8_t> types;
    std::vector<vnx_ButtonActivity_Output_s> buttons;
    std::vector<vnx_DeviceHandle_s*> removed;
    vnx_SensorFusion_Output_s motion{}; ///< the last fused motion

    static void output(vnx_DeviceHandle_s*, size_t n, const vnx_StructOutput_s** outputs,
                       const vnx_StructFormat_s**, int, void* user)
    {
        auto& self = *static_cast<Outputs*>(user);
        ++self.calls;
        self.types.clear();
        for (size_t i = 0; i < n; ++i) {
            self.types.push_back(outputs[i]->header.type);
            if (outputs[i]->header.type == 5) {
                self.buttons.push_back(*reinterpret_cast<const vnx_ButtonActivity_Output_s*>(outputs[i]));
            }
            // The checked down-cast yields null for records that are not fusion outputs, so only
            // those overwrite motion.
            if (const auto* motion = vnx_SensorFusion_dynamicDownCastConstOutput(outputs[i])) {
                self.motion = *motion;
            }
        }
    }
    static void removedCallback(vnx_DeviceHandle_s* device, void* user)
    {
        static_cast<Outputs*>(user)->removed.push_back(device);
    }
};

class ManualRoadTest : public ::testing::Test
{
  protected:
    // Core, then bundle, then ext are initialized once per suite and finalized in reverse order.
    static void SetUpTestSuite()
    {
        vnx_core_initialize();
        vnx_bundle_initialize();
        vnx_ext_initialize();
    }
    static void TearDownTestSuite()
    {
        vnx_ext_finalize();
        vnx_bundle_finalize();
        vnx_core_finalize();
    }

    void SetUp() override
    {
        domain_ = vnx_DomainFactory_createDomain(VNX_TYPE_MANUAL_DOMAIN);
        ASSERT_NE(domain_, nullptr);
        // Only the removed callback is registered on the domain; output is registered on the
        // device below.
        vnx_Domain_registerDomainListener(domain_, nullptr, nullptr, Outputs::removedCallback, nullptr,
                                          nullptr, &outputs_);
        vnx_ManualDevice_Config_s config;
        vnx_ManualDevice_initConfig(&config);
        for (uint8_t i = 0; i < 8; ++i) {
            config.id[i] = static_cast<uint8_t>(i + 1);
        }
        // Every test's device has ids 1 to 8 and the realistic SCD, and it starts closed.
        std::memcpy(config.scd.bytes, &scd_, sizeof scd_);
        device_ = vnx_Domain_createDevice(domain_, &config.config);
        ASSERT_NE(device_, nullptr);
        vnx_Device_registerDeviceListener(device_, nullptr, nullptr, nullptr, Outputs::output, &outputs_);
    }
    void TearDown() override { vnx_DomainFactory_destroyDomain(domain_); }

    int hostExtendedBundle()
    {
        // Sets the device's generic config. typeId selects the host, and with this one the output
        // test expects five records per batch.
        vnx_Device_Config_s config;
        vnx_Device_initConfig(&config);
        config.typeId = 65; // ExtendedBundle
        return vnx_Device_setConfig(device_, &config.config);
    }

    // The desktop client's host: the extended pipe bundle, whose 8-bit
    // sample counters the host widens on the engine clock.
    int hostAsTheDesktopClient()
    {
        vnx_Device_Config_s config;
        vnx_Device_initConfig(&config);
        config.typeId = VNX_TYPE_EXTENDED_PIPE_BUNDLE;
        config.sampleBaseWidth = 8;
        return vnx_Device_setConfig(device_, &config.config);
    }

    // One sample of the trace with a button record whose activity the
    // device's own ButtonActivity module must derive from the mask.
    int send(const MotionSample& sample, uint32_t buttonMask)
    {
        // Builds a two-record batch: the sample's 6AG output with its format, then a
        // ButtonActivity record carrying the mask and no format. The result of sendInput is
        // returned unchanged.
        vnx_ButtonActivity_Output_s buttons;
        vnx_ButtonActivity_initOutput(&buttons);
        buttons.buttons = buttonMask;
        const vnx_StructOutput_s* outputs[] = {vnx_DeviceSupport6AG_upCastConstOutput(&sample.output6AG),
                                               vnx_ButtonActivity_upCastOutput(&buttons)};
        const vnx_StructFormat_s* formats[] = {vnx_DeviceSupport6AG_upCastConstFormat(&sample.format6AG),
                                               nullptr};
        return vnx_Device_sendInput(device_, 2, outputs, formats);
    }

    // scratch_ is declared before dcdPath_ because members are built in declaration order and
    // dcdPath_ reads scratch_'s path; the calibration test expects its file under that directory.
    vnx::testsupport::FifoDirectory scratch_;
    ScopedEnv dcdPath_{"VNX_DCD_PATH", scratch_.path().c_str()};
    ScopedEnv noRawLog_{"VNX_LOG_RAWINPUT", nullptr};
    ScopedEnv noOutputLog_{"VNX_LOG_OUTPUT", nullptr};
    const scdGen4Float_s scd_ = vnx::testsupport::realisticDevice().build();
    vnx_DomainHandle_s* domain_ = nullptr;
    vnx_DeviceHandle_s* device_ = nullptr;
    Outputs outputs_;
};

TEST_F(ManualRoadTest, EachSampleReachesTheClientAtTheFollowingDomainProcess)
{
    MotionTrace trace(scd_, vnx::testsupport::realisticNoise(7, {0.002, -0.001, 0.003}));
    trace.still(2.0);
    const MotionSample* sample = trace.next();
    // Before open the sample is refused.
    EXPECT_EQ(send(*sample, 0), VNX_STATUS_DEVICE_CLOSED);
    ASSERT_EQ(vnx_Device_open(device_), 0);
    ASSERT_EQ(hostExtendedBundle(), 0);

    ASSERT_EQ(send(*sample, 0x1), 0);
    EXPECT_EQ(outputs_.calls, 0) << "stored, not yet run";
    ASSERT_EQ(vnx_Domain_process(domain_), 0);
    ASSERT_EQ(outputs_.calls, 1);
    EXPECT_EQ(outputs_.types, (std::vector<uint8_t>{4, 3, 9, 5, 13}));
    // The chain saw the device's button activity, not the caller's raw record.
    ASSERT_FALSE(outputs_.buttons.empty());
    // The button record reaching the client no longer holds the derive activity, and it has the
    // press bit set for mask 0x1.
    EXPECT_NE(outputs_.buttons.back().activity, VNX_BUTTON_ACTIVITY_DERIVE);
    EXPECT_EQ(outputs_.buttons.back().activity & VNX_BUTTON_ACTIVITY_PRESS, VNX_BUTTON_ACTIVITY_PRESS);

    int samples = 1;
    // Each further sample is followed by one process, and each must yield exactly one callback
    // with the same five record types.
    for (sample = trace.next(); sample != nullptr; sample = trace.next()) {
        ASSERT_EQ(send(*sample, 0x1), 0);
        ASSERT_EQ(vnx_Domain_process(domain_), 0);
        ++samples;
    }
    EXPECT_EQ(outputs_.calls, samples);
    EXPECT_EQ(outputs_.types.size(), 5u);
}

/// The tilt of a fused orientation from level, degrees.
double tiltDeg(const vnx_SensorFusion_Output_s& motion)
{
    // Components 1 and 2 are taken as x and y. The rotated z axis keeps a z component of 1 - 2(x^2
    // + y^2)/|q|^2, the cosine of the tilt. Dividing by the squared norm lets an unnormalized
    // quaternion through, and clamping to [-1, 1] keeps rounding inside acos's domain. Example: 30
    // degrees about x gives x = sin 15 deg, so x^2 = 0.067, 1 - 0.134 = 0.866, and acos gives 30
    // degrees.
    const double x = motion.quaternion[1].real;
    const double y = motion.quaternion[2].real;
    const double norm = motion.quaternion[0].real * motion.quaternion[0].real + x * x + y * y +
                        motion.quaternion[3].real * motion.quaternion[3].real;
    return std::acos(std::fmax(-1.0, std::fmin(1.0, 1.0 - 2.0 * (x * x + y * y) / norm))) * 180.0 / M_PI;
}

TEST_F(ManualRoadTest, AfterAPauseOnTheEngineClockTheFusionShowsTheNewTilt)
{
    // The device lies flat, the computer sleeps while the device is tipped
    // by 30 degrees, and the device's 8-bit counter goes on by one: only the
    // engine clock tells how long the pause was. From 2^32 us of pause on,
    // the sample periods it stands for pass the fusion's 32-bit stamps: the
    // pause and the 8 ms after the last sample are 536,871 periods, 2^32 us
    // and 704 us, and twice that.
    const uint64_t pausesMs[] = {3'600'000, 4'294'960, 8'589'928, 9'000'000};
    for (const uint64_t pauseMs : pausesMs) {
        SCOPED_TRACE(::testing::Message() << pauseMs << " ms");
        // Each pause starts over: a new stepped clock, the device opened and hosted again, and a
        // fresh flat trace that must bring the fused tilt back near 0 before the pause.
        vnx::testsupport::SteppedClock clock;
        ASSERT_EQ(vnx_Device_open(device_), 0);
        ASSERT_EQ(hostAsTheDesktopClient(), 0);
        MotionTrace flat(scd_);
        flat.still(4.0);
        vnx::testsupport::MotionTraceOptions tipped;
        tipped.initialOrientation = vnx::testsupport::axisAngle({1.0, 0.0, 0.0}, 30.0 * M_PI / 180.0);
        MotionTrace after(scd_, tipped);
        after.still(0.1);

        // The trace's own sample numbers are replaced by this 8-bit counter, which wraps at 256
        // and rises by exactly one across the pause, so the counter alone cannot show the pause's
        // length. The clock moves 8 ms after each processed sample.
        uint8_t counter = 0;
        auto feed = [&](MotionTrace& trace) {
            for (const MotionSample* s = trace.next(); s != nullptr; s = trace.next()) {
                MotionSample sample = *s;
                sample.output6AG.sampleNumber = ++counter;
                ASSERT_EQ(send(sample, 0), 0);
                ASSERT_EQ(vnx_Domain_process(domain_), 0);
                clock.advanceMs(8);
            }
        };
        feed(flat);
        ASSERT_NEAR(tiltDeg(outputs_.motion), 0.0, 0.5);
        // The clock jumps by the whole pause before the first tipped sample is sent.
        clock.advanceMs(pauseMs);
        const MotionSample* first = after.next();
        MotionSample sample = *first;
        sample.output6AG.sampleNumber = ++counter;
        ASSERT_EQ(send(sample, 0), 0);
        ASSERT_EQ(vnx_Domain_process(domain_), 0);
        EXPECT_NEAR(tiltDeg(outputs_.motion), 30.0, 1.0) << "first sample after the pause";
        // Closed at the end of each pause so the next iteration can open it afresh.
        ASSERT_EQ(vnx_Device_close(device_), 0);
    }
}

TEST_F(ManualRoadTest, ClosingTheDeviceStoresItsCalibrationUnderItsGuid)
{
    MotionTrace trace(scd_, vnx::testsupport::realisticNoise(3, {0.004, 0.0, -0.002}));
    trace.still(3.0);
    ASSERT_EQ(vnx_Device_open(device_), 0);
    ASSERT_EQ(hostExtendedBundle(), 0);
    for (const MotionSample* sample = trace.next(); sample != nullptr; sample = trace.next()) {
        // Three seconds of still samples are fed and processed before the close that writes the
        // file.
        send(*sample, 0);
        vnx_Domain_process(domain_);
    }
    vnx_DomainGuid_s guid;
    ASSERT_EQ(vnx_Device_getGuid(device_, &guid), 0);
    char path[vnx::ZephraDcdManager::kPathSize];
    ASSERT_TRUE(vnx::ZephraDcdManager::createPath(guid, path));
    // The name follows the guid bytes seen in the manual domain test (75 00 74 00, then ids 1-8,
    // then four zeros), each four-byte group written as a little-endian 32-bit hex word: bytes 01
    // 02 03 04 become 04030201.
    EXPECT_EQ(std::string(path), scratch_.path() + "/00740075-04030201-08070605-00000000-1.dcd");
    // There is no file before the close; the close alone writes it, 260 bytes long.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(vnx_Device_close(device_), 0);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 260u);
}

TEST_F(ManualRoadTest, ARemovedDeviceLeavesNothingBehind)
{
    MotionTrace trace(scd_, vnx::testsupport::realisticNoise(5, {}));
    trace.still(0.5);
    ASSERT_EQ(vnx_Device_open(device_), 0);
    ASSERT_EQ(hostExtendedBundle(), 0);
    for (const MotionSample* sample = trace.next(); sample != nullptr; sample = trace.next()) {
        send(*sample, 0);
        vnx_Domain_process(domain_);
    }
    vnx_ManualDevice_Command_s remove;
    vnx_ManualDevice_initCommand(&remove);
    remove.code = VNX_MANUAL_DEVICE_COMMAND_REMOVE;
    EXPECT_EQ(vnx_Device_sendCommand(device_, &remove.command), 0);
    // Removal calls the domain's removed callback with the handle. Afterwards each call tried here
    // on that handle answers -2 or type 0, and a domain process delivers no further output.
    EXPECT_EQ(outputs_.removed, std::vector<vnx_DeviceHandle_s*>{device_});
    EXPECT_EQ(vnx_Device_sendCommand(device_, &remove.command), -2);
    EXPECT_EQ(vnx_Device_open(device_), -2);
    EXPECT_EQ(vnx_Device_getType(device_), 0);
    char name[40];
    EXPECT_EQ(vnx_Device_getName(device_, sizeof name, name), -2);
    const int before = outputs_.calls;
    EXPECT_EQ(vnx_Domain_process(domain_), 0);
    EXPECT_EQ(outputs_.calls, before);
    // The domain's node has no device left.
    auto* domainNode = static_cast<vnx::Node*>(vnx::NodeManager::getInstance().getNode("ManualDomain"));
    ASSERT_NE(domainNode, nullptr);
    EXPECT_TRUE(domainNode->getChildren().empty());
}

} // namespace
