// The per-device fusion module on its own: records, life cycle without and
// with an engine, configuration of reorientation and periods, commands,
// the input interfaces and the DCD.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/NodeManager.h"
#include "common/moduleType.h"
#include "common/properties.h"
#include "common/statusCode.h"
#include "sensorFusionPerDevice/SensorFusionPerDevice.h"
#include "support/ScdBuilder.h"
#include "support/allocationCounter.h"
#include "support/recordBytes.h"

namespace {

using vnx::testsupport::I;
using vnx::testsupport::ScdBuilder;

constexpr std::int16_t kOneG = 16384;
constexpr float kGravity = 9.80665f;

// The 0.008 s period is the 8000 us that effective periods fall back to at init or under selector
// 0. The accelerometer gain makes half of full scale equal one g.
scdGen4Float_s testDevice()
{
    return ScdBuilder()
        .period(0.008)
        .accelMatrix(vnx::Fp32(19.6133f) * I)
        .accelNoise(4, 4, 4)
        .gyroMatrix(vnx::Fp32(0.001f) * I)
        .gyroNoise(4, 4, 4)
        .deviceKind(1)
        .build();
}

// Only the selector and the period differ from the initConfig defaults. Selector 1 takes the given
// period and selector 0 returns to the SCD's period.
vnx_SensorInterpretation_Config_s periodConfig(std::uint32_t mode, std::uint32_t periodUs)
{
    vnx_SensorInterpretation_Config_s config;
    vnx_SensorInterpretation_initConfig(&config);
    config.periodSelector = mode;
    config.periodUs = periodUs;
    return config;
}

/// One module with the records of output interface 1.
class PerDeviceRig
{
  public:
    // Output records and their formats get valid headers before process writes into them.
    PerDeviceRig()
    {
        vnx_SensorFusion_initOutput(&motion);
        vnx_SensorFusion_initFormat(&motionFormat);
        vnx_SensorInterpretation_initOutput(&interpreted);
        vnx_SensorInterpretation_initFormat(&interpretedFormat);
    }

    // The module receives a pointer into the rig's own copy of the SCD rather than into the
    // caller's argument. Both integer out-parameters are discarded.
    int init(const scdGen4Float_s& scd)
    {
        scd_ = scd;
        int a = 0;
        int b = 0;
        return module.init(&scd_.head, a, nullptr, b);
    }

    // Feeds input interface 3 and asks for both records of output interface 1. The record is
    // zeroed before initOutput so that every byte the initialiser skips is zero. Its format slot
    // is null.
    int step6AG(std::int16_t accZ, const std::int16_t (&gyro)[3], std::int32_t sampleNumber)
    {
        vnx_DeviceSupport6AG_Output_s sample;
        std::memset(&sample, 0, sizeof sample);
        vnx_DeviceSupport6AG_initOutput(&sample);
        sample.sampleNumber = sampleNumber;
        sample.accelerometer[2] = accZ;
        // gyro is a reference to an array, so sizeof covers all three int16 values and not a
        // pointer.
        std::memcpy(sample.gyroscope, gyro, sizeof gyro);
        const vnx_StructOutput_s* inputs[] = {&sample.output};
        const vnx_StructFormat_s* formats[] = {nullptr};
        return module.process(3, 1, inputs, formats, 1, 2, outputs(), outputFormats());
    }

    // Feeds one reading from one sensor through input interface 2 and asks for output interface 0.
    // The sample number travels in the format record, not in the output.
    int stepSingle(std::uint8_t sensor, std::int16_t x, std::int16_t y, std::int16_t z,
                   std::uint32_t sampleNumber)
    {
        vnx_DeviceSupport_Output_s sample;
        vnx_DeviceSupport_initOutput(&sample);
        sample.sensor = sensor;
        sample.x = x;
        sample.y = y;
        sample.z = z;
        vnx_DeviceSupport_Format_s format;
        vnx_DeviceSupport_initFormat(&format);
        format.sampleNumber = sampleNumber;
        const vnx_StructOutput_s* inputs[] = {&sample.output};
        const vnx_StructFormat_s* formats[] = {&format.format};
        return module.process(2, 1, inputs, formats, 0, 1, outputs(), outputFormats());
    }

    // Both arrays are rebuilt on every call to point at this rig's members, in the order motion,
    // interpreted. That order matches the types 3, 2 of output interface 1.
    vnx_StructOutput_s** outputs()
    {
        outputs_[0] = &motion.output;
        outputs_[1] = &interpreted.output;
        return outputs_;
    }
    vnx_StructFormat_s** outputFormats()
    {
        formats_[0] = &motionFormat.format;
        formats_[1] = &interpretedFormat.format;
        return formats_;
    }

    SensorFusionPerDevice module;
    vnx_SensorFusion_Output_s motion;
    vnx_SensorFusion_Format_s motionFormat;
    vnx_SensorInterpretation_Output_s interpreted;
    vnx_SensorInterpretation_Format_s interpretedFormat;

  private:
    scdGen4Float_s scd_{};
    vnx_StructOutput_s* outputs_[2] = {};
    vnx_StructFormat_s* formats_[2] = {};
};

constexpr std::int16_t kStill[3] = {0, 0, 0};

TEST(SensorFusionPerDeviceRecords, DefaultsSizesAndValidity)
{
    // Starting from fill bytes shows that each checked field was written by initConfig and did not
    // just happen to be zero.
    auto config = vnx::testsupport::filled<vnx_SensorFusionPerDevice_Config_s>();
    ASSERT_EQ(vnx_SensorFusionPerDevice_initConfig(&config), VNX_STATUS_SUCCESS);
    EXPECT_EQ(config.config.header.size, 88);
    EXPECT_EQ(config.config.header.type, VNX_TYPE_SENSOR_FUSION_PER_DEVICE);
    EXPECT_EQ(config.config.header.instanceId, 0u);
    EXPECT_EQ(config.config.result, 0u);
    EXPECT_EQ(config.config.extra, -1);
    EXPECT_EQ(vnx_SensorFusion_isStructValid(&config.sensorFusion.config.header), 1);
    // 16384 is the unit of this scale. A 90 degree turn later uses 11585, which is 16384 × 0.70711
    // rounded.
    EXPECT_EQ(config.sensorFusion.reorientation[0], 16384);

    auto command = vnx::testsupport::filled<vnx_SensorFusionPerDevice_Command_s>();
    vnx_SensorFusionPerDevice_initCommand(&command);
    EXPECT_EQ(command.code, 0u);
    EXPECT_EQ(command.value, 0);
    // Byte 37 still holds the fill pattern, so initCommand does not clear the whole record.
    EXPECT_EQ(vnx::testsupport::byteAt(command, 37), vnx::testsupport::kFillByte);

    // Each kind is valid only at exactly its listed size. The same header 4 bytes longer is
    // refused.
    const struct
    {
        uint8_t kind;
        uint16_t size;
    } kinds[] = {{1, 88}, {2, 40}, {3, 32}, {4, 16}, {5, 16}};
    for (const auto& k : kinds) {
        vnx_Struct_s header{};
        header.type = VNX_TYPE_SENSOR_FUSION_PER_DEVICE;
        header.kind = k.kind;
        header.version = 1;
        header.size = k.size;
        EXPECT_EQ(vnx_SensorFusionPerDevice_isStructValid(&header), 1) << int(k.kind);
        header.size = static_cast<uint16_t>(k.size + 4);
        EXPECT_EQ(vnx_SensorFusionPerDevice_isStructValid(&header), 0) << int(k.kind);
    }
}

TEST(SensorFusionPerDevice, WithoutEngineStoresConfigurationAndRefusesEngineWork)
{
    PerDeviceRig rig;
    SensorFusionPerDevice& module = rig.module;
    rig.motion.sampleNumber = 99;
    // Without an engine, process is refused. It still resets the motion record's sample number
    // from 99 to 0.
    EXPECT_EQ(rig.step6AG(-kOneG, kStill, 1), VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(rig.motion.sampleNumber, 0u);

    vnx_SensorFusion_Config_s fusion;
    vnx_SensorFusion_initConfig(&fusion);
    fusion.reorientation[0] = 11585;
    fusion.reorientation[1] = 11585; // 90 degrees about x
    // Accepted with no engine present. The stored rotation takes effect when init creates the
    // engine.
    EXPECT_EQ(module.setConfig(&fusion.config), VNX_STATUS_SUCCESS);
    const vnx_SensorInterpretation_Config_s tenMs = periodConfig(1, 10000);
    EXPECT_EQ(module.setConfig(&tenMs.config), VNX_STATUS_SUCCESS);

    vnx_SensorFusion_Command_s tare;
    vnx_SensorFusion_initCommand(&tare);
    tare.code = VNX_SENSOR_FUSION_TARE_HEADING;
    // Both commands act on the engine and are refused while there is none. Code 11 is answered
    // with success even without an engine.
    EXPECT_EQ(module.sendCommand(&tare.command), VNX_STATUS_NOT_ACTIVE);
    vnx_SensorFusionPerDevice_Command_s dynamic;
    vnx_SensorFusionPerDevice_initCommand(&dynamic);
    dynamic.code = VNX_SENSOR_FUSION_PER_DEVICE_SET_DYNAMIC_CALIBRATION;
    EXPECT_EQ(module.sendCommand(&dynamic.command), VNX_STATUS_NOT_ACTIVE);
    dynamic.code = 11;
    EXPECT_EQ(module.sendCommand(&dynamic.command), VNX_STATUS_SUCCESS);

    dcdAlg49AxisFixed_s dcd{};
    int offset = 0;
    // No engine means no calibration to report.
    EXPECT_EQ(module.getDcd(&dcd.head, sizeof dcd, offset), VNX_STATUS_WARNING_INVALID_DCD);

    // At init the stored reorientation acts on the engine; the periods
    // start from the SCD.
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    ASSERT_NE(module.engine(), nullptr);
    vnx_Mobile_Quaternion_s q{};
    module.engine()->getReorientation(&q);
    // A 90 degree turn about x is the quaternion w = x = cos 45° = 0.70710678.
    EXPECT_NEAR(q.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
    EXPECT_EQ(module.effectivePeriodUs(), 8000u);
    EXPECT_EQ(module.sendCommand(&tare.command), VNX_STATUS_SUCCESS);
    dynamic.code = VNX_SENSOR_FUSION_PER_DEVICE_SET_DYNAMIC_CALIBRATION;
    // The value's bits reach the engine unchanged as its dynamic-calibration enable mask.
    dynamic.value = 0x3;
    EXPECT_EQ(module.sendCommand(&dynamic.command), VNX_STATUS_SUCCESS);
    std::uint8_t bits = 0;
    module.engine()->getDynamicCalibrationEnable(&bits);
    EXPECT_EQ(bits, 0x3);

    // After term, process and getDcd answer as they did before any init.
    EXPECT_EQ(module.term(), VNX_STATUS_SUCCESS);
    EXPECT_EQ(module.engine(), nullptr);
    EXPECT_EQ(rig.step6AG(-kOneG, kStill, 2), VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(module.getDcd(&dcd.head, sizeof dcd, offset), VNX_STATUS_WARNING_INVALID_DCD);
}

TEST(SensorFusionPerDevice, RefusedScdLeavesNoEngine)
{
    PerDeviceRig rig;
    scdGen4Float_s broken = testDevice();
    broken.innards.accNoise[0] += 1.0f; // check word no longer matches
    // A single altered noise value is enough for init to refuse the whole SCD.
    EXPECT_EQ(rig.init(broken), VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(rig.module.engine(), nullptr);
    int a = 0;
    int b = 0;
    EXPECT_EQ(rig.module.init(nullptr, a, nullptr, b), VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(rig.step6AG(-kOneG, kStill, 1), VNX_STATUS_INVALID_SCD);
}

TEST(SensorFusionPerDevice, RefusedReinitLeavesTheRunningModuleAsItWas)
{
    // Two modules run the same device side by side; one is offered every
    // kind of refused SCD halfway. Afterwards both must still agree sample
    // for sample: same engine, same periods, same learned state.
    PerDeviceRig kept;
    PerDeviceRig twin;
    const vnx_SensorInterpretation_Config_s tenMs = periodConfig(1, 10000);
    for (PerDeviceRig* rig : {&kept, &twin}) {
        ASSERT_EQ(rig->init(testDevice()), VNX_STATUS_SUCCESS);
        ASSERT_EQ(rig->module.setConfig(&tenMs.config), VNX_STATUS_SUCCESS);
    }
    const std::int16_t turning[3] = {0, 0, 300};
    std::int32_t sample = 0;
    auto runBoth = [&](int count) {
        for (int k = 0; k < count; ++k, ++sample) {
            // Samples 0–99 are still, 100–199 turn, 200–299 are still again, and so on. Both arms
            // are int16_t[3], so the reference binds to either one.
            const std::int16_t(&rate)[3] = (sample / 100) % 2 == 0 ? kStill : turning;
            // Both the status codes and the output bytes must match exactly, with no tolerance, so
            // any state that differs between the two modules shows up.
            ASSERT_EQ(kept.step6AG(-kOneG, rate, sample), twin.step6AG(-kOneG, rate, sample));
            ASSERT_EQ(
                std::memcmp(kept.motion.quaternion, twin.motion.quaternion, sizeof kept.motion.quaternion), 0)
                << "sample " << sample;
            ASSERT_EQ(std::memcmp(kept.motion.angularVelocity, twin.motion.angularVelocity,
                                  sizeof kept.motion.angularVelocity),
                      0)
                << "sample " << sample;
        }
    };
    runBoth(300);

    const vnx::SensorFusionMobile* engine = kept.module.engine();
    ASSERT_NE(engine, nullptr);
    // Three ways an SCD is refused: a header size of 0, a noise value changed after sealing, and
    // version 4.
    scdGen4Float_s size0 = testDevice();
    size0.head.size = 0;
    scdGen4Float_s unsealed = testDevice();
    unsealed.innards.rsNoise[0] += 1.0f;
    scdGen4Float_s version4 = testDevice();
    version4.head.version = 4;
    int a = 0;
    int b = 0;
    EXPECT_EQ(kept.module.init(nullptr, a, nullptr, b), VNX_STATUS_INVALID_SCD);
    for (const scdGen4Float_s& refused : {size0, unsealed, version4}) {
        EXPECT_EQ(kept.init(refused), VNX_STATUS_INVALID_SCD);
        // Comparing pointers shows the very same engine object is kept, not a fresh one built with
        // equal settings.
        EXPECT_EQ(kept.module.engine(), engine);
        EXPECT_EQ(kept.module.effectivePeriodUs(), 10000u);
    }
    {
        // No memory for the new engine: answered, and the running one stays.
        const vnx::test::FailingAllocations noMemory;
        const int answer = kept.init(testDevice());
        EXPECT_EQ(answer, VNX_STATUS_OUT_OF_MEMORY);
    }
    EXPECT_EQ(kept.module.engine(), engine);
    EXPECT_EQ(kept.module.effectivePeriodUs(), 10000u);
    // If any refused init had reset the periods or the learned state, the twins would diverge in
    // these 300 further samples.
    runBoth(300);
    // The learned calibration is the twin's too.
    dcdAlg49AxisFixed_s dcds[2]{};
    int offset = 0;
    ASSERT_EQ(kept.module.getDcd(&dcds[0].head, sizeof dcds[0], offset), VNX_STATUS_SUCCESS);
    ASSERT_EQ(twin.module.getDcd(&dcds[1].head, sizeof dcds[1], offset), VNX_STATUS_SUCCESS);
    EXPECT_EQ(std::memcmp(&dcds[0], &dcds[1], sizeof dcds[0]), 0);
}

TEST(SensorFusionPerDevice, PeriodModesSetTheSensorPeriods)
{
    PerDeviceRig rig;
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    struct Case
    {
        const char* name;
        std::uint32_t mode;
        std::uint32_t periodUs;
        int expected;
        std::uint32_t effectiveUs;
    };
    const Case cases[] = {
        {"given period", 1, 10000, VNX_STATUS_SUCCESS, 10000},
        {"another mode keeps it", 7, 3000, VNX_STATUS_SUCCESS, 10000},
        {"unsupported mode", 2, 5000, VNX_STATUS_UNSUPPORTED_CONFIG, 10000},
        {"given period 0", 1, 0, VNX_STATUS_INVALID_CONFIG, 10000},
        // Periods from 2^31 us are negative as engine periods: they would
        // switch every sensor off.
        {"given period 2^31 us", 1, 0x80000000u, VNX_STATUS_INVALID_CONFIG, 10000},
        {"largest given period", 1, 0xFFFFFFFFu, VNX_STATUS_INVALID_CONFIG, 10000},
        // From 1 s on no orientation follows the device.
        {"2^31 - 1 us", 1, 0x7FFFFFFFu, VNX_STATUS_INVALID_CONFIG, 10000},
        {"longest given period", 1, 999999, VNX_STATUS_SUCCESS, 999999},
        {"back to the SCD", 0, 0, VNX_STATUS_SUCCESS, 8000},
    };
    // Seeded from getConfig right after init, so the first comparison is against the period record
    // that init stored itself.
    vnx_SensorInterpretation_Config_s accepted = periodConfig(0, 0);
    ASSERT_EQ(rig.module.getConfig(&accepted.config), VNX_STATUS_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vnx_SensorInterpretation_Config_s config = periodConfig(c.mode, c.periodUs);
        EXPECT_EQ(rig.module.setConfig(&config.config), c.expected);
        if (c.expected == VNX_STATUS_SUCCESS) {
            accepted = config;
        }
        EXPECT_EQ(rig.module.effectivePeriodUs(), c.effectiveUs);
        const vnx_Mobile_PhysicalSensorPeriods_s& p = rig.module.sensorPeriods();
        // The accelerometer, gyroscope and fusion periods all follow the effective period,
        // including when a record is refused.
        EXPECT_EQ(p.accelerometerUs, static_cast<std::int32_t>(c.effectiveUs));
        EXPECT_EQ(p.gyroscopeUs, static_cast<std::int32_t>(c.effectiveUs));
        EXPECT_EQ(p.fusionUs, static_cast<std::int32_t>(c.effectiveUs));
        // A refused record leaves the last accepted one stored.
        vnx_SensorInterpretation_Config_s stored = periodConfig(0, 0);
        EXPECT_EQ(rig.module.getConfig(&stored.config), VNX_STATUS_SUCCESS);
        EXPECT_EQ(std::memcmp(&stored, &accepted, sizeof accepted), 0);
    }
    // A record addressed to another instance is not this module's.
    vnx_SensorInterpretation_Config_s elsewhere = periodConfig(1, 10000);
    // Everything else matches a record that was accepted earlier; only the instance differs.
    elsewhere.config.header.instanceId = 12345;
    EXPECT_EQ(rig.module.setConfig(&elsewhere.config), VNX_STATUS_NOT_FOR_ME);
}

TEST(SensorFusionPerDevice, PeriodConfigOfInitCarriesNoStackBytes)
{
    // init stores a period Config of its own making, which getConfig hands
    // to clients. Made over stacks of different contents it reads the same,
    // with every byte its initialiser leaves alone zero, as in a record the
    // factory makes.
    vnx_SensorInterpretation_Config_s expected;
    std::memset(&expected, 0, sizeof expected);
    vnx_SensorInterpretation_initConfig(&expected);
    // A byte copied from an uninitialised stack slot would read 0x11 in one pass and 0xEE in the
    // other. Either way it would differ from the zeroed expected record.
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        SCOPED_TRACE(testing::Message() << "stack painted " << int(pattern));
        PerDeviceRig rig;
        vnx::testsupport::paintStack(pattern);
        ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
        // Filled first, so any byte that getConfig does not overwrite keeps the fill byte and
        // fails the comparison.
        auto got = vnx::testsupport::filled<vnx_SensorInterpretation_Config_s>();
        vnx_SensorInterpretation_initConfig(&got);
        ASSERT_EQ(rig.module.getConfig(&got.config), VNX_STATUS_SUCCESS);
        EXPECT_EQ(vnx::testsupport::bytesOf(got), vnx::testsupport::bytesOf(expected));
    }
}

TEST(SensorFusionPerDevice, StillSampleFillsMotionAndInterpretedMotion)
{
    PerDeviceRig rig;
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    // Sample numbers run from 1 to 20, so the last delta is 1.
    for (int k = 1; k <= 20; ++k) {
        ASSERT_EQ(rig.step6AG(-kOneG, kStill, k), VNX_STATUS_SUCCESS);
    }
    EXPECT_EQ(rig.motion.sampleNumber, 20u);
    EXPECT_NEAR(rig.motion.acceleration[2].real, -kGravity, 1e-3f);
    EXPECT_NEAR(rig.motion.quaternion[0].real, 1.0f, 1e-6f);
    EXPECT_EQ(rig.motionFormat.periodUs, 8000u);
    // Every group with data is reported as float. The reserved group is marked invalid.
    for (int8_t code :
         {rig.motionFormat.accelerationQ, rig.motionFormat.linearAccelerationQ,
          rig.motionFormat.angularVelocityQ, rig.motionFormat.magneticFieldQ, rig.motionFormat.quaternionQ}) {
        EXPECT_EQ(code, VNX_QPOINT_FLOAT);
    }
    EXPECT_EQ(rig.motionFormat.reservedGroupQ, VNX_QPOINT_INVALID);

    EXPECT_EQ(rig.interpreted.sampleNumber, 20u);
    EXPECT_EQ(rig.interpreted.sampleDelta, 1u);
    EXPECT_EQ(rig.interpreted.flags & 0x3, 0x2); // offset removed; the 6AG path carries no stationary flag
    // Gravity is removed, so a still device shows almost no linear acceleration.
    EXPECT_NEAR(rig.interpreted.acceleration[2], 0.0f, 0.05f); // linear acceleration
    EXPECT_EQ(rig.interpretedFormat.periodUs, 8000u);
    // 7 has the three low bits set.
    EXPECT_EQ(rig.interpretedFormat.accAxes, 7);
    EXPECT_EQ(rig.interpretedFormat.rateAxes, 7);
}

TEST(SensorFusionPerDevice, SingleSamplesProduceOutputOnlyWithTheGyroscope)
{
    PerDeviceRig rig;
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    // A sentinel value showing whether the motion acceleration gets overwritten.
    rig.motion.acceleration[0].real = 123.0f;
    // A magnetometer reading alone updates only the sample number and leaves the acceleration
    // sentinel in place.
    EXPECT_EQ(rig.stepSingle(VNX_DEVICE_SUPPORT_MAGNETOMETER, 10, 20, 30, 1),
              VNX_STATUS_WARNING_WAITING_FOR_FUSION);
    EXPECT_EQ(rig.motion.sampleNumber, 1u);
    EXPECT_EQ(rig.motion.acceleration[0].real, 123.0f);
    EXPECT_EQ(rig.stepSingle(VNX_DEVICE_SUPPORT_ACCELEROMETER, 0, 0, -kOneG, 2),
              VNX_STATUS_WARNING_WAITING_FOR_FUSION);
    // The gyroscope reading carries the same sample number as the accelerometer reading before it.
    // Only then does the module produce output and write the acceleration.
    EXPECT_EQ(rig.stepSingle(VNX_DEVICE_SUPPORT_GYROSCOPE, 0, 0, 0, 2), VNX_STATUS_SUCCESS);
    EXPECT_EQ(rig.motion.sampleNumber, 2u);
    EXPECT_NEAR(rig.motion.acceleration[2].real, -kGravity, 1e-3f);
}

TEST(SensorFusionPerDevice, ProcessRefusesMissingOrForeignRecordsAndWritesNothing)
{
    PerDeviceRig rig;
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    rig.motion.sampleNumber = 7;
    vnx_DeviceSupport_Output_s wrong;
    vnx_DeviceSupport_initOutput(&wrong);
    const vnx_StructOutput_s* inputs[] = {&wrong.output};
    const vnx_StructFormat_s* formats[] = {nullptr};
    // A plain DeviceSupport record on the 6AG interface is refused.
    EXPECT_EQ(rig.module.process(3, 1, inputs, formats, 1, 2, rig.outputs(), rig.outputFormats()),
              VNX_STATUS_INVALID_PARAMETER);
    // Output interface 1 needs both of its records, so a count of 1 is refused.
    EXPECT_EQ(rig.module.process(3, 1, inputs, formats, 1, 1, rig.outputs(), rig.outputFormats()),
              VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rig.module.process(3, 1, nullptr, formats, 0, 1, rig.outputs(), rig.outputFormats()),
              VNX_STATUS_INVALID_PARAMETER);
    // None of the refused calls touched the motion record.
    EXPECT_EQ(rig.motion.sampleNumber, 7u);
    // 9 is beyond the five input interfaces.
    EXPECT_EQ(rig.module.process(9, 1, inputs, formats, 0, 1, rig.outputs(), rig.outputFormats()),
              VNX_STATUS_INVALID_INTERFACE);
}

TEST(SensorFusionPerDevice, InterfacesAndNodes)
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    PerDeviceRig rig;
    // Expected type lists for input interfaces 0 to 4. Interface 1 takes three records and each of
    // the others takes one.
    const std::vector<std::vector<uint8_t>> inputs = {{16}, {1, 1, 1}, {1}, {22}, {23}};
    ASSERT_EQ(rig.module.getInputInterfaceCount(), 5);
    for (int id = 0; id < 5; ++id) {
        uint8_t types[4] = {};
        size_t count = 0;
        ASSERT_EQ(rig.module.getInputInterface(id, sizeof types, types, count), VNX_STATUS_SUCCESS);
        EXPECT_EQ(std::vector<uint8_t>(types, types + count), inputs[id]) << id;
    }
    uint8_t types[4] = {};
    size_t count = 0;
    EXPECT_EQ(rig.module.getInputInterface(5, sizeof types, types, count), VNX_STATUS_INVALID_INTERFACE);
    // A buffer of 2 cannot hold interface 1's three types. count still reports the 3 that are
    // needed.
    EXPECT_EQ(rig.module.getInputInterface(1, 2, types, count), VNX_STATUS_SIZE_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(rig.module.getOutputInterfaceCount(), 2);
    ASSERT_EQ(rig.module.getOutputInterface(1, sizeof types, types, count), VNX_STATUS_SUCCESS);
    // Motion first, then interpreted, the same order the rig's outputs() uses.
    EXPECT_EQ(std::vector<uint8_t>(types, types + count), (std::vector<uint8_t>{3, 2}));
    EXPECT_EQ(rig.module.getOutputInterface(2, sizeof types, types, count), VNX_STATUS_INVALID_INTERFACE);

    nodes.addNode(nullptr, &rig.module, vnx::NodeInterface::NODE_MODULE, "fusion");
    // The state-management node exists from construction. The engine's node appears only once init
    // has built an engine.
    EXPECT_NE(nodes.getNode("fusion.StateManagementTemp"), nullptr);
    EXPECT_EQ(nodes.getNode("fusion.mobile"), nullptr);
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    // A second init without term still leaves a single mobile node that getNode finds, and term
    // removes it.
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS); // again, without term
    EXPECT_NE(nodes.getNode("fusion.mobile"), nullptr);
    rig.module.term();
    EXPECT_EQ(nodes.getNode("fusion.mobile"), nullptr);
    // The manager is a process-wide instance, so the module is unregistered before the rig on the
    // stack goes away.
    nodes.removeNode(&rig.module);
}

TEST(SensorFusionPerDevice, DcdNeedsRoomForTheWholeBlock)
{
    PerDeviceRig rig;
    ASSERT_EQ(rig.init(testDevice()), VNX_STATUS_SUCCESS);
    dcdAlg49AxisFixed_s dcd{};
    int offset = 0;
    // 259 is one byte short of the 260-byte block. The call writes nothing, and the header size
    // stays 0.
    EXPECT_EQ(rig.module.getDcd(&dcd.head, 259, offset), VNX_STATUS_SIZE_TOO_SMALL);
    EXPECT_EQ(dcd.head.size, 0);
    EXPECT_EQ(rig.module.getDcd(&dcd.head, sizeof dcd, offset), VNX_STATUS_SUCCESS);
    EXPECT_EQ(dcd.head.size, 260);
    EXPECT_NE(dcdAlg49AxisFixedValidateAndCast(&dcd.head), nullptr);
}

TEST(SensorFusionPerDevice, LogPathNamesTheDirectoryAndTheModule)
{
    PerDeviceRig rig;
    const char* before = vnx_properties_get("LOGGING_DIR");
    // The old value is copied into a string and before is repointed at that copy, so restoring
    // does not rely on the store's buffer after it has been overwritten.
    const std::string saved = before != nullptr ? before : "";
    before = before != nullptr ? saved.c_str() : nullptr;
    vnx_properties_set("LOGGING_DIR", "/tmp/logs");
    char path[128];
    // The return value is the full path length, so length equals the string that was written.
    const int length = rig.module.getLogPath(path, sizeof path);
    const std::string text(path);
    EXPECT_EQ(length, static_cast<int>(text.size()));
    EXPECT_EQ(text.rfind("/tmp/logs/", 0), 0u);
    EXPECT_NE(text.find("-SensorFusion-0x"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), ".dsf");
    char shortPath[12];
    // A 12-byte buffer receives the first 11 characters and a terminator. The return value is
    // still the full length, so callers can size a second attempt.
    EXPECT_EQ(rig.module.getLogPath(shortPath, sizeof shortPath), length);
    EXPECT_EQ(std::string(shortPath), text.substr(0, sizeof shortPath - 1));
    // The property is put back if it was set before. Otherwise VNX_LOGGING_DIR is removed from the
    // environment.
    if (before != nullptr) {
        vnx_properties_set("LOGGING_DIR", saved.c_str());
    } else {
        unsetenv("VNX_LOGGING_DIR");
    }
}

} // namespace
