/*
 * Exercises the SensorInterpretation9Axis module's process call, through NineAxisRig and, in Call,
 * through hand-built record arrays. The tests cover: learning the gyroscope offset while still,
 * the magnetometer with and without a stored calibration, and the restart command. They also cover
 * refusal of malformed calls, samples that lack a gyroscope, long pauses, and two instances
 * running side by side. Input interface 0 takes two records, interface 1 takes three including a
 * magnetometer, and output interface 0 takes one 9-axis Output with its Format. Where a test
 * claims nothing changed, outputs are compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "nineAxisRig.h"
#include "sensorFusionModule/SensorFusionRecords.h"

namespace nineAxisTest {
namespace {

// Standard gravity in m/s^2, which a device lying flat should report on z.
constexpr float kG = 9.80665f;

// Reads the real part of one axis in microtesla, so the tests scale gauss by 100 (1 gauss = 100
// µT).
float fieldUt(const vnx_SensorInterpretation9Axis_Output_s& output, int axis)
{
    return output.magneticField[axis].real;
}

TEST(SensorInterpretation9AxisProcess, StillDeviceOnATableLearnsTheGyroOffsetThroughInterfaceZero)
{
    NineAxisRig rig;
    ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
    // All flag bits are set before the first sample so the later check shows which bits the module
    // rewrites. 0xFF comes back as 0xFC: the two lowest bits are cleared and the rest are kept.
    rig.outputRecord().interpretation.flags = 0xFF;

    ASSERT_EQ(rig.step(kGravityUp, kGyroBias), VNX_STATUS_SUCCESS);
    EXPECT_EQ(rig.motion().sampleDelta, 0xFFFFFFFFu);           // first sample: unknown gap
    EXPECT_NEAR(rig.motion().angularVelocity[1], -0.02f, 1e-6); // nothing learned yet

    // Three seconds still, which is long enough for the offset to be learned and removed from the
    // rate.
    ASSERT_EQ(rig.hold(kGravityUp, kGyroBias, 3 * kSamplesPerSecond), VNX_STATUS_SUCCESS);
    const vnx_SensorInterpretation_Output_s& motion = rig.motion();
    // The output carries the number of the last input format, and a step of one sample once past
    // the first.
    EXPECT_EQ(motion.sampleNumber, rig.inputFormat().sampleNumber);
    EXPECT_EQ(motion.sampleDelta, 1u);
    // No table or convergence detector runs here; other bits are the caller's.
    EXPECT_EQ(motion.flags, 0xFC);
    // Gravity, up to what the frame turned by the offset in the first second
    // still leaves in the slow filter.
    EXPECT_NEAR(motion.acceleration[0], 0.0f, 0.01f);
    EXPECT_NEAR(motion.acceleration[1], 0.0f, 0.01f);
    EXPECT_NEAR(motion.acceleration[2], kG, 0.001f);
    // Interface 0 carries no magnetometer record, so the field stays exactly zero.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(motion.angularVelocity[axis], 0.0f, 1e-5) << "axis " << axis;
        EXPECT_EQ(fieldUt(rig.output(), axis), 0.0f) << "axis " << axis;
    }

    const vnx_SensorInterpretation9Axis_Format_s& format = rig.outputFormat();
    EXPECT_EQ(format.interpretation.periodUs, kPeriodUs);
    EXPECT_EQ(format.interpretation.accValueFormat, 127);
    EXPECT_EQ(format.interpretation.rateValueFormat, 127);
    EXPECT_EQ(format.magValueFormat, 127);
    // Two counts of gyroscope noise, squared.
    EXPECT_NEAR(format.interpretation.rateVariance[0], 4e-6f, 1e-9);
    EXPECT_NEAR(format.interpretation.rateVariance[2], 4e-6f, 1e-9);
    // The spread of the filtered acceleration, the same on every axis.
    EXPECT_LT(format.interpretation.accNoise[0], 0.05f);
    // The check is for exact equality, because one spread value serves all three axes.
    EXPECT_EQ(format.interpretation.accNoise[0], format.interpretation.accNoise[2]);
}

TEST(SensorInterpretation9AxisProcess, MagnetometerThroughInterfaceOneGivesTheCalibratedFieldInMicrotesla)
{
    const scdGen4Float_s scd = testDevice().build();
    // The raw field in gauss. The factor 100 below turns it into microtesla.
    const double gauss[3] = {kField[0] * kMagGaussPerCount, kField[1] * kMagGaussPerCount,
                             kField[2] * kMagGaussPerCount};

    // Without a stored calibration the field passes unchanged.
    NineAxisRig raw;
    ASSERT_EQ(raw.init(scd), VNX_STATUS_WARNING_INVALID_DCD);
    ASSERT_EQ(raw.hold(kGravityUp, kGyroBias, 50, kField), VNX_STATUS_SUCCESS);
    // The field is filtered in a frame that turned a little before the
    // offset was learned: equal to a few hundredths of a microtesla.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(fieldUt(raw.output(), axis), 100.0 * gauss[axis], 0.02) << "axis " << axis;
    }

    // With one: ((I + D) m - offset) * s.
    const dcdMagAmpCal_s mag = storedMagCalibration();
    // Zero gyroscope state plus the magnetometer calibration. A DCD sealed with this SCD's CRC
    // makes init succeed rather than warn.
    const dcdAlg49AxisFixed_s dcd = nineAxisDcd(scdCrcOf(scd), storedGyroState(0, 0, 0), mag);
    NineAxisRig calibrated;
    ASSERT_EQ(calibrated.init(scd, &dcd.head), VNX_STATUS_SUCCESS);
    ASSERT_EQ(calibrated.hold(kGravityUp, kGyroBias, 50, kField), VNX_STATUS_SUCCESS);
    for (int axis = 0; axis < 3; ++axis) {
        // 1.1 plays the part of I + D along each axis, so a field of g gauss gives 100 × (1.1g −
        // offset) × fieldStrength µT.
        const double expected = 100.0 * (1.1 * gauss[axis] - mag.offset[axis]) * mag.fieldStrength;
        EXPECT_NEAR(fieldUt(calibrated.output(), axis), expected, 0.02) << "axis " << axis;
    }
    EXPECT_EQ(calibrated.outputFormat().magValueFormat, 127);
}

TEST(SensorInterpretation9AxisProcess, RestartCommandDropsTheMagnetometerCalibration)
{
    const scdGen4Float_s scd = testDevice().build();
    const dcdAlg49AxisFixed_s dcd =
        nineAxisDcd(scdCrcOf(scd), storedGyroState(0, 0, 0), storedMagCalibration());
    NineAxisRig rig;
    // The twin gets the same samples but no commands, so it serves as the reference for the
    // byte-wise comparisons.
    NineAxisRig twin;
    ASSERT_EQ(rig.init(scd, &dcd.head), VNX_STATUS_SUCCESS);
    ASSERT_EQ(twin.init(scd, &dcd.head), VNX_STATUS_SUCCESS);
    ASSERT_EQ(rig.step(kGravityUp, kGyroBias, kField), VNX_STATUS_SUCCESS);
    ASSERT_EQ(twin.step(kGravityUp, kGyroBias, kField), VNX_STATUS_SUCCESS);

    // Another fusion command changes nothing.
    vnx_SensorFusion_Command_s command{};
    vnx_SensorFusion_initCommand(&command);
    command.code = VNX_SENSOR_FUSION_TARE_HEADING;
    ASSERT_EQ(rig.module().sendCommand(&command.command), VNX_STATUS_SUCCESS);
    ASSERT_EQ(rig.hold(kGravityUp, kGyroBias, 20, kField), VNX_STATUS_SUCCESS);
    ASSERT_EQ(twin.hold(kGravityUp, kGyroBias, 20, kField), VNX_STATUS_SUCCESS);
    // memcmp over the whole record also catches changes in fields the test does not read.
    EXPECT_EQ(std::memcmp(&rig.output(), &twin.output(), sizeof twin.output()), 0);

    command.code = VNX_SENSOR_FUSION_RESTART_MAG_CALIBRATION;
    ASSERT_EQ(rig.module().sendCommand(&command.command), VNX_STATUS_SUCCESS);
    // The field filter follows within its short group delay.
    ASSERT_EQ(rig.hold(kGravityUp, kGyroBias, 50, kField), VNX_STATUS_SUCCESS);
    // After the restart the field is the raw one again, as with no stored calibration.
    EXPECT_NEAR(fieldUt(rig.output(), 0), 100.0 * kField[0] * kMagGaussPerCount, 0.02);
    // The module's DCD drops to a field strength of 1, while the twin keeps the stored 0.8.
    EXPECT_EQ(rig.readDcd().magAmpCal.fieldStrength, 1.0f);
    EXPECT_EQ(twin.readDcd().magAmpCal.fieldStrength, 0.8f);
}

// The records of one valid call, each of which a case may spoil.
struct Call
{
    int inputInterface = 0;
    size_t inputCount = 2;
    int outputInterface = 0;
    size_t outputCount = 1;
    vnx_DeviceSupport_Output_s acc = sensorRecord(VNX_DEVICE_SUPPORT_ACCELEROMETER, kGravityUp);
    vnx_DeviceSupport_Output_s gyro = sensorRecord(VNX_DEVICE_SUPPORT_GYROSCOPE, kGyroBias);
    vnx_DeviceSupport_Output_s mag = sensorRecord(VNX_DEVICE_SUPPORT_MAGNETOMETER, kField);
    vnx_DeviceSupport_Format_s format{};
    vnx_DeviceSupport6AG_Output_s sixAxis{};
    vnx_SensorInterpretation_Output_s sixAxisOutput{};
    // The fourth slot stays null. Interface 1 reads three records and never touches it.
    const vnx_StructOutput_s* inputs[4] = {&acc.output, &gyro.output, &mag.output, nullptr};
    const vnx_StructFormat_s* formats[4] = {&format.format, &format.format, &format.format, nullptr};
    // Output slots start null and run fills them from the rig, so a case can place a foreign
    // record there first.
    vnx_StructOutput_s* outputs[1] = {nullptr};
    vnx_StructFormat_s* outputFormats[1] = {nullptr};
    const vnx_StructOutput_s** inputArray = inputs;
    const vnx_StructFormat_s** formatArray = formats;
    vnx_StructOutput_s** outputArray = outputs;
    vnx_StructFormat_s** outputFormatArray = outputFormats;
    // Keeps the output format slot null even in run, which would otherwise fill it.
    bool nullOutputFormat = false;

    Call()
    {
        vnx_DeviceSupport_initFormat(&format);
        // Sample number 7 is what a successful call reports back.
        format.sampleNumber = 7;
        vnx_DeviceSupport6AG_initOutput(&sixAxis);
        vnx_SensorInterpretation_initOutput(&sixAxisOutput);
    }
    // Not copyable: the pointer arrays point at this Call's own records, and a copy would still
    // point at the original's records.
    Call(const Call&) = delete;

    int run(NineAxisRig& rig)
    {
        vnx_SensorInterpretation9Axis_Output_s& output = rig.outputRecord();
        if (outputs[0] == nullptr)
            outputs[0] = &output.output;
        if (outputFormats[0] == nullptr && !nullOutputFormat)
            outputFormats[0] = &rig.outputFormatRecord().format;
        return rig.module().process(inputInterface, inputCount, inputArray, formatArray, outputInterface,
                                    outputCount, outputArray, outputFormatArray);
    }
};

// One refusal case: spoil turns a valid Call into a bad one, and result is the status expected
// back.
struct BadCall
{
    const char* name;
    std::function<void(Call&)> spoil;
    int result;
};

TEST(SensorInterpretation9AxisProcess, RefusesMissingOrForeignRecordsWithoutTouchingAnything)
{
    // A 9-axis format, placed where a DeviceSupport format belongs.
    vnx_SensorInterpretation9Axis_Format_s foreignFormat{};
    vnx_SensorInterpretation9Axis_initFormat(&foreignFormat);
    // Parameter errors and interface errors are told apart. An interface out of range gives
    // INVALID_INTERFACE even though the records themselves are valid.
    const BadCall cases[] = {
        {"no input array", [](Call& c) { c.inputArray = nullptr; }, VNX_STATUS_INVALID_PARAMETER},
        {"one record on interface 0", [](Call& c) { c.inputCount = 1; }, VNX_STATUS_INVALID_PARAMETER},
        {"two records on interface 1", [](Call& c) { c.inputInterface = 1; }, VNX_STATUS_INVALID_PARAMETER},
        {"a null sensor record", [](Call& c) { c.inputs[1] = nullptr; }, VNX_STATUS_INVALID_PARAMETER},
        {"a DeviceSupport6AG record", [](Call& c) { c.inputs[0] = &c.sixAxis.output; },
         VNX_STATUS_INVALID_PARAMETER},
        {"a sensor record of another version", [](Call& c) { ++c.gyro.output.header.version; },
         VNX_STATUS_INVALID_PARAMETER},
        {"no format array", [](Call& c) { c.formatArray = nullptr; }, VNX_STATUS_INVALID_PARAMETER},
        {"a foreign first format", [&](Call& c) { c.formats[0] = &foreignFormat.format; },
         VNX_STATUS_INVALID_PARAMETER},
        {"no output slot", [](Call& c) { c.outputCount = 0; }, VNX_STATUS_INVALID_PARAMETER},
        {"no output array", [](Call& c) { c.outputArray = nullptr; }, VNX_STATUS_INVALID_PARAMETER},
        {"a 6-axis Output", [](Call& c) { c.outputs[0] = &c.sixAxisOutput.output; },
         VNX_STATUS_INVALID_PARAMETER},
        {"no output format array", [](Call& c) { c.outputFormatArray = nullptr; },
         VNX_STATUS_INVALID_PARAMETER},
        {"a null output format", [](Call& c) { c.nullOutputFormat = true; }, VNX_STATUS_INVALID_PARAMETER},
        {"input interface 2", [](Call& c) { c.inputInterface = 2; }, VNX_STATUS_INVALID_INTERFACE},
        {"input interface -1", [](Call& c) { c.inputInterface = -1; }, VNX_STATUS_INVALID_INTERFACE},
        {"output interface 1", [](Call& c) { c.outputInterface = 1; }, VNX_STATUS_INVALID_INTERFACE},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, so that one refusal cannot hide another.
        NineAxisRig rig;
        ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
        const vnx_SensorInterpretation9Axis_Output_s before = rig.output();
        {
            Call call;
            c.spoil(call);
            EXPECT_EQ(call.run(rig), c.result);
        }
        // The refused call must leave the output record byte for byte as it was.
        EXPECT_EQ(std::memcmp(&before, &rig.output(), sizeof before), 0);
        // The sample counter did not move: the next good sample is still the first.
        ASSERT_EQ(rig.step(kGravityUp, kGyroBias), VNX_STATUS_SUCCESS);
        EXPECT_EQ(rig.motion().sampleDelta, 0xFFFFFFFFu);
    }
}

TEST(SensorInterpretation9AxisProcess, InterfaceOneReadsThreeRecordsWithoutTheFourth)
{
    NineAxisRig rig;
    ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
    Call call;
    // Interface 1 with three records: the accelerometer, gyroscope and magnetometer records from
    // Call's defaults.
    call.inputInterface = 1;
    call.inputCount = 3;
    EXPECT_EQ(call.run(rig), VNX_STATUS_SUCCESS);
    // 7 is the sample number set in Call's format.
    EXPECT_EQ(rig.motion().sampleNumber, 7u);
    EXPECT_NEAR(fieldUt(rig.output(), 0), 100.0 * kField[0] * kMagGaussPerCount, 0.02);
}

TEST(SensorInterpretation9AxisProcess, SampleWithoutGyroscopeIsClearedAndCounted)
{
    NineAxisRig rig;
    ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
    ASSERT_EQ(rig.step(kGravityUp, kGyroBias, kField), VNX_STATUS_SUCCESS);
    rig.outputRecord().interpretation.flags = 0xFF;

    Call call;
    call.inputInterface = 1;
    call.inputCount = 3;
    call.inputs[1] = &call.mag.output; // accelerometer, magnetometer, magnetometer
    // Two numbers ahead of the last good sample, so the delta below must be 2 even though the call
    // fails.
    call.format.sampleNumber = rig.inputFormat().sampleNumber + 2;
    // Without a gyroscope the call fails, but unlike the refusals above it still writes the
    // output.
    EXPECT_EQ(call.run(rig), VNX_STATUS_INVALID_CONFIG);

    const vnx_SensorInterpretation_Output_s& motion = rig.motion();
    EXPECT_EQ(motion.sampleDelta, 2u);
    EXPECT_EQ(motion.sampleNumber, 0u);
    // The 0xFF set before the call comes back as 0xFE, so only the lowest bit is cleared. The
    // sample number and the vectors are zeroed.
    EXPECT_EQ(motion.flags, 0xFE);
    EXPECT_EQ(motion.acceleration[2], 0.0f);
    EXPECT_EQ(fieldUt(rig.output(), 0), 0.0f);
}

TEST(SensorInterpretation9AxisProcess, LongGapMakesTheFiltersFollowTheRawVectorsAgain)
{
    // A sideways acceleration the gyroscope does not explain: the 2 s group
    // delay built up over a still period holds the filtered gravity back.
    const RawTriple sideways{0, 16384, 0};
    // Runs 3 s still, then one sample `gap` numbers on, then five sideways samples, and returns
    // the filtered y acceleration.
    auto sidewaysAfter = [&](uint32_t gap) {
        NineAxisRig rig;
        rig.init(testDevice().build());
        rig.hold(kGravityUp, kGyroBias, 3 * kSamplesPerSecond);
        rig.step(kGravityUp, kGyroBias, std::nullopt, gap);
        rig.hold(sideways, kGyroBias, 5);
        return rig.motion().acceleration[1];
    };
    // A step of one keeps the built-up delay, so little of the sideways 1 g gets through.
    EXPECT_LT(sidewaysAfter(1), 0.1f * kG);
    // More than a second of lost samples starts the delays over.
    EXPECT_GT(sidewaysAfter(kSamplesPerSecond + 1), 0.5f * kG);
}

TEST(SensorInterpretation9AxisProcess, APauseOfAnyLengthStartsTheFiltersOver)
{
    // Tipped by 30 degrees during the pause: the first sample after it shows
    // the new gravity, also where the pause's microseconds pass 2^32 (from
    // 536,871 periods of 8 ms on) and would wrap into a short step.
    const RawTriple tipped{0, 8192, static_cast<std::int16_t>(std::lround(16384 * std::cos(M_PI / 6)))};
    // The jumps are 2 s, an hour, the last jump whose microseconds fit in 32 bits (536870 × 8000 =
    // 4,294,960,000), the first that passes 2^32, one further, and twice that.
    const std::uint32_t jumps[] = {2 * kSamplesPerSecond, 450000, 536870, 536871, 536900, 2 * 536871};
    for (const std::uint32_t jump : jumps) {
        SCOPED_TRACE(jump);
        NineAxisRig rig;
        ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
        // Zero gyroscope counts, so there is no offset to learn and no rotation to explain the
        // tilt.
        ASSERT_EQ(rig.hold(kGravityUp, {0, 0, 0}, 500), VNX_STATUS_SUCCESS);
        ASSERT_EQ(rig.step(tipped, {0, 0, 0}, std::nullopt, jump), VNX_STATUS_SUCCESS);
        const float* a = rig.motion().acceleration;
        // The tilt is the angle between the filtered acceleration and the z axis, acos(z / |a|).
        const double tilt = std::acos(a[2] / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
        EXPECT_NEAR(tilt * 180.0 / M_PI, 30.0, 0.5);
    }
}

TEST(SensorInterpretation9AxisProcess, LongStillnessInHandGivesTheMeanRateAsOffset)
{
    // Noise far above the sensors' own keeps the device off the table and
    // its still windows unweighted; only the long-stillness rule can learn.
    NineAxisRig rig;
    ASSERT_EQ(rig.init(testDevice().build()), VNX_STATUS_WARNING_INVALID_DCD);
    const int seconds = 25;
    double mean[3] = {0, 0, 0};
    // The tail is even, so the alternating ±50 counts cancel in the mean and what remains is the
    // offset left in the output.
    const int tail = 100;
    for (int k = 0; k < seconds * kSamplesPerSecond; ++k) {
        const int16_t sign = (k % 2 == 0) ? 1 : -1;
        // ±800 counts sideways on x, alternating each sample, which keeps the device from being
        // taken as lying on a table.
        const RawTriple acc{static_cast<int16_t>(800 * sign), 0, 16384};
        const RawTriple gyro{static_cast<int16_t>(kGyroBias[0] + 50 * sign),
                             static_cast<int16_t>(kGyroBias[1] - 50 * sign),
                             static_cast<int16_t>(kGyroBias[2] + 50 * sign)};
        ASSERT_EQ(rig.step(acc, gyro), VNX_STATUS_SUCCESS);
        if (k >= seconds * kSamplesPerSecond - tail) {
            for (int axis = 0; axis < 3; ++axis)
                mean[axis] += rig.motion().angularVelocity[axis] / tail;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mean[axis], 0.0, 2e-3) << "axis " << axis;
    }
}

TEST(SensorInterpretation9AxisProcess, SecondDeviceLeavesARunningDeviceAlone)
{
    const scdGen4Float_s scdA = testDevice().build();
    // This device differs in period and gyroscope noise, so any shared state would show in A's
    // output.
    const scdGen4Float_s scdB = testDevice().period(0.01).gyroNoise(5, 5, 5).build();
    auto sampleA = [](int k) {
        // A deterministic wobble between −10 and 10 counts, so both runs of A see exactly the same
        // samples.
        const int16_t wobble = static_cast<int16_t>((k * 37) % 21 - 10);
        return std::pair{
            RawTriple{wobble, static_cast<int16_t>(-wobble), 16384},
            RawTriple{static_cast<int16_t>(10 + wobble), -20, static_cast<int16_t>(30 + k % 50)}};
    };
    const int samples = 400;

    std::vector<vnx_SensorInterpretation9Axis_Output_s> alone;
    {
        NineAxisRig a;
        a.init(scdA);
        for (int k = 0; k < samples; ++k) {
            const auto [acc, gyro] = sampleA(k);
            ASSERT_EQ(a.step(acc, gyro, kField), VNX_STATUS_SUCCESS);
            alone.push_back(a.output());
        }
    }

    NineAxisRig a;
    NineAxisRig b;
    a.init(scdA);
    b.init(scdB);
    for (int k = 0; k < samples; ++k) {
        // Each time, B steps first with its own fixed vectors, before A's sample.
        ASSERT_EQ(b.step(RawTriple{3000, 0, -16000}, RawTriple{-40, 5, 300}, RawTriple{-900, 400, 2000}),
                  VNX_STATUS_SUCCESS);
        const auto [acc, gyro] = sampleA(k);
        ASSERT_EQ(a.step(acc, gyro, kField), VNX_STATUS_SUCCESS);
        // Each output of A must match, byte for byte, the output of the run of A alone.
        ASSERT_EQ(std::memcmp(&a.output(), &alone[k], sizeof alone[k]), 0) << "sample " << k;
    }
}

} // namespace
} // namespace nineAxisTest
