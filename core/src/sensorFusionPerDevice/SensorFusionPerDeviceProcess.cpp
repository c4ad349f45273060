// One sample through the fusion engine: record checks, reports, drain and
// the output records.

#include <cstring>

#include "common/statusCode.h"
#include "common/valueEncoding.h"
#include "deviceSupport/DeviceSupport6AGRecordFamily.h"
#include "moduleFactory/processArguments.h"
#include "sensorFusionModule/SensorFusionRecordFamily.h"
#include "sensorFusionPerDevice/SensorFusionPerDevice.h"
#include "sensorInterpretationModule/SensorInterpretationRecordFamily.h"

namespace {

// The records of every sample, cast inline.
using FusionRecords = vnx::RecordFamilyOperations<vnx::SensorFusionRecordFamily>;
using InterpretedRecords = vnx::RecordFamilyOperations<vnx::SensorInterpretationRecordFamily>;
using Sample6AGRecords = vnx::RecordFamilyOperations<vnx::DeviceSupport6AGRecordFamily>;

/// A gyroscope reading of 32767 on every axis, and the temperature that goes
/// with it: the sample carries no rate.
constexpr std::int16_t kNoRate = 32767;

/// Interpreted-motion flags written here: bit 0 the engine's stationary flag,
/// bit 1 set (the rate has its offset removed); bits 2 to 7 belong to the record.
constexpr std::uint8_t kStationaryFlag = 0x1;
constexpr std::uint8_t kOffsetRemovedFlag = 0x2;
// Example: stored flags 0x85 with the engine not stationary become (0x85 & 0xFC) | 0x2 = 0x86, so
// the record's own upper bits survive every sample.
constexpr std::uint8_t kKeptFlags = 0xFC;
// Written as the axes mask when the engine step marked the matching value valid, and 0 otherwise,
// so a reader can tell a fresh value from one left over in the engine output.
constexpr std::uint8_t kAllAxes = 7;

/// An engine vector in the motion record's axes: (y, x, -z), as float bits.
void assignOutputXYZ(const float (&in)[3], vnx_Number32_u (&out)[3], int8_t& code)
{
    // Example: an engine vector (1, 2, 3) is written as (2, 1, -3), each word filled through its
    // float member.
    out[0].real = in[1];
    out[1].real = in[0];
    out[2].real = -in[2];
    code = VNX_QPOINT_FLOAT;
}

/// An engine quaternion (x, y, z, w) in the motion record's axes and order
/// (w, x, y, z) = (w, -y, -x, z), as float bits.
void assignOutputQtn(const float (&in)[4], vnx_Number32_u (&out)[4], int8_t& code)
{
    // Example: an engine quaternion (x, y, z, w) = (0.1, 0.2, 0.3, 0.9) is written as (0.9, -0.2,
    // -0.1, 0.3).
    out[0].real = in[3];
    out[1].real = -in[1];
    out[2].real = -in[0];
    out[3].real = in[2];
    code = VNX_QPOINT_FLOAT;
}

/// The same three axes as plain floats (interpreted motion).
void assignOutputXYZ(const float (&in)[3], float (&out)[3])
{
    // Keeps the axis mapping of the overload above, so the motion and interpreted records of one
    // sample agree on their axes.
    out[0] = in[1];
    out[1] = in[0];
    out[2] = -in[2];
}

bool isNoRate(const std::int16_t (&rate)[3])
{
    // All three axes must read 32767; a single saturated axis still counts as a real rate and is
    // reported with its temperature.
    return rate[0] == kNoRate && rate[1] == kNoRate && rate[2] == kNoRate;
}

} // namespace

bool SensorFusionPerDevice::resolveOutputs(int outputInterface, size_t outputCount,
                                           vnx_StructOutput_s** outputs, vnx_StructFormat_s** outputFormats,
                                           Outputs& out)
{
    // A null pointer here means the motion record or its Format in slot 0 is missing or of another
    // type; process then answers INVALID_PARAMETER and writes nothing.
    out.motion = vnx::processRecord<FusionRecords::Output>(outputCount, outputs, 0);
    out.motionFormat = vnx::processRecord<FusionRecords::Format>(outputCount, outputFormats, 0);
    // Cleared before any early return, so on output interface 0 and on failure the interpreted
    // pointers are null; process and writeNineAxis take null to mean there is no interpreted
    // output.
    out.interpreted = nullptr;
    out.interpretedFormat = nullptr;
    if (out.motion == nullptr || out.motionFormat == nullptr) {
        return false;
    }
    if (outputInterface == 0) {
        return true;
    }
    // Any output interface other than 0 or 1 is refused here, so process answers INVALID_PARAMETER
    // for it, not INVALID_INTERFACE.
    if (outputInterface != 1) {
        return false;
    }
    out.interpreted = vnx::processRecord<InterpretedRecords::Output>(outputCount, outputs, 1);
    out.interpretedFormat = vnx::processRecord<InterpretedRecords::Format>(outputCount, outputFormats, 1);
    return out.interpreted != nullptr && out.interpretedFormat != nullptr;
}

bool SensorFusionPerDevice::resolveInputs(int inputInterface, size_t inputCount,
                                          const vnx_StructOutput_s** inputs,
                                          const vnx_StructFormat_s** inputFormats, Inputs& in)
{
    in = {};
    switch (inputInterface) {
    case 0:
        in.nineAxis = vnx::processRecord(inputCount, inputs, 0,
                                         vnx_SensorInterpretation9Axis_dynamicDownCastConstOutput);
        in.nineAxisFormat = vnx::processRecord(inputCount, inputFormats, 0,
                                               vnx_SensorInterpretation9Axis_dynamicDownCastConstFormat);
        return in.nineAxis != nullptr && in.nineAxisFormat != nullptr;
    case 1:
        // Up to three samples, each of which may be absent; a present one
        // must be a DeviceSupport Output. The first Format is required.
        if (inputs == nullptr || inputCount == 0) {
            return false;
        }
        // At most the first three slots are read; further inputs are ignored and null slots stay
        // null. Example: inputCount 2 with inputs[1] null fills only sensors[0].
        for (size_t i = 0; i < 3 && i < inputCount; ++i) {
            if (inputs[i] != nullptr) {
                in.sensors[i] = vnx_DeviceSupport_dynamicDownCastConstOutput(inputs[i]);
                if (in.sensors[i] == nullptr) {
                    return false;
                }
            }
        }
        // This single Format supplies the sample number and the gyroscope temperature for the
        // whole set.
        in.sensorFormat =
            vnx::processRecord(inputCount, inputFormats, 0, vnx_DeviceSupport_dynamicDownCastConstFormat);
        return in.sensorFormat != nullptr;
    case 2:
        in.sensors[0] =
            vnx::processRecord(inputCount, inputs, 0, vnx_DeviceSupport_dynamicDownCastConstOutput);
        in.sensorFormat =
            vnx::processRecord(inputCount, inputFormats, 0, vnx_DeviceSupport_dynamicDownCastConstFormat);
        return in.sensors[0] != nullptr && in.sensorFormat != nullptr;
    case 3:
        in.sample6AG = vnx::processRecord<Sample6AGRecords::Output>(inputCount, inputs, 0);
        return in.sample6AG != nullptr;
    case 4:
        in.sample9AGM =
            vnx::processRecord(inputCount, inputs, 0, vnx_DeviceSupport9AGM_dynamicDownCastConstOutput);
        return in.sample9AGM != nullptr;
    default:
        // Without an engine such a call answers INVALID_SCD before INVALID_INTERFACE is reached.
        return true; // unknown interface: answered after the sample number is cleared
    }
}

int SensorFusionPerDevice::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                                   const vnx_StructFormat_s** inputFormats, int outputInterface,
                                   size_t outputCount, vnx_StructOutput_s** outputs,
                                   vnx_StructFormat_s** outputFormats)
{
    Outputs out;
    Inputs in;
    if (!resolveOutputs(outputInterface, outputCount, outputs, outputFormats, out) ||
        !resolveInputs(inputInterface, inputCount, inputs, inputFormats, in)) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // Zeroed before the engine check so that a failed call leaves 0 rather than the previous
    // sample's number; each report function writes the real number.
    out.motion->sampleNumber = 0;
    if (engine_ == nullptr) {
        return VNX_STATUS_INVALID_SCD;
    }

    Reported reported;
    switch (inputInterface) {
    // The already interpreted sample skips the engine entirely, yet an engine is still required by
    // the check above.
    case 0:
        writeNineAxis(in, out);
        return VNX_STATUS_SUCCESS;
    case 1:
        reportDeviceSupportSet(in, *out.motion, reported);
        break;
    case 2:
        reportDeviceSupportSample(in, *out.motion, reported);
        break;
    case 3:
        report6AG(*in.sample6AG, *out.motion, reported);
        break;
    case 4:
        report9AGM(*in.sample9AGM, *out.motion, reported);
        break;
    default:
        return VNX_STATUS_INVALID_INTERFACE;
    }

    // Drain. The valid bits of every step are gathered: the last step, which
    // finds nothing left to do, clears them, yet the values written by the
    // earlier steps of this sample stand in the record.
    bool stationary = false;
    std::uint32_t validBits = 0;
    const int result = engine_->drain(engineOutput_, validBits, stationary);

    // WARNING_WAITING_FOR_FUSION is the drain's normal finish; any other answer is passed back
    // with no output written beyond the sample number.
    if (result != VNX_STATUS_WARNING_WAITING_FOR_FUSION) {
        return result;
    }
    // A non-gyroscope sample on interface 2 brings no fusion tick, so its engine results are not
    // written; they stay in engineOutput_ for the next gyroscope sample.
    if (!reported.gyroscopeSample) {
        return VNX_STATUS_WARNING_WAITING_FOR_FUSION;
    }
    writeMotion(out);
    if (out.interpreted != nullptr) {
        // Only the DeviceSupport set carries the engine's stationary flag on.
        writeInterpreted(out, reported, inputInterface == 1 && stationary, validBits);
    }
    return VNX_STATUS_SUCCESS;
}

void SensorFusionPerDevice::reportDeviceSupportSet(const Inputs& in, vnx_SensorFusion_Output_s& motion,
                                                   Reported& reported)
{
    const std::uint32_t sampleNumber = in.sensorFormat->sampleNumber;
    motion.sampleNumber = sampleNumber;
    // The accelerometer counter tracks every set, whatever sensors it holds, and yields the sample
    // delta that writeInterpreted later stores.
    counters_[0].calcDSample(sampleNumber, reported.sampleDelta);
    // One stamp serves every sensor of the set. Example: an effective period of 10000 us and
    // sample 250 give 2,500,000 us.
    const std::uint32_t t = stamp(sampleNumber);

    // A later sample of a sensor replaces an earlier one.
    const vnx_DeviceSupport_Output_s* bySensor[4] = {};
    // Example: sensors {gyroscope A, accelerometer, gyroscope B} leave gyroscope B in bySensor;
    // kinds outside accelerometer to magnetometer are skipped.
    for (const vnx_DeviceSupport_Output_s* sample : in.sensors) {
        if (sample != nullptr && sample->sensor >= VNX_DEVICE_SUPPORT_ACCELEROMETER &&
            sample->sensor <= VNX_DEVICE_SUPPORT_MAGNETOMETER) {
            bySensor[sample->sensor] = sample;
        }
    }
    const vnx_DeviceSupport_Output_s* acc = bySensor[VNX_DEVICE_SUPPORT_ACCELEROMETER];
    const vnx_DeviceSupport_Output_s* gyro = bySensor[VNX_DEVICE_SUPPORT_GYROSCOPE];
    const vnx_DeviceSupport_Output_s* mag = bySensor[VNX_DEVICE_SUPPORT_MAGNETOMETER];

    if (acc != nullptr && periods_.accelerometerUs > 0) {
        engine_->reportAcc(t, acc->x, acc->y, acc->z);
    }
    // The magnetometer is always reported, with zeros when the set has none or its period is not
    // positive.
    if (mag != nullptr && periods_.magnetometerUs > 0) {
        engine_->reportMag(t, mag->x, mag->y, mag->z);
    } else {
        engine_->reportMag(t, 0, 0, 0);
    }
    // A set without a gyroscope sends no gyroscope report at all; a gyroscope whose period is not
    // positive is reported as carrying no rate.
    if (gyro != nullptr) {
        if (periods_.gyroscopeUs > 0) {
            engine_->reportGyro(t, gyro->x, gyro->y, gyro->z, in.sensorFormat->temperature);
        } else {
            engine_->reportGyro(t, kNoRate, kNoRate, kNoRate, kNoRate);
        }
    }
    if (periods_.fusionUs > 0) {
        engine_->reportFusionTick(t);
    }
}

void SensorFusionPerDevice::reportDeviceSupportSample(const Inputs& in, vnx_SensorFusion_Output_s& motion,
                                                      Reported& reported)
{
    const vnx_DeviceSupport_Output_s& sample = *in.sensors[0];
    const std::uint32_t sampleNumber = in.sensorFormat->sampleNumber;
    motion.sampleNumber = sampleNumber;
    const std::uint8_t sensor = sample.sensor;
    std::uint32_t t = 0;
    // Only kinds 1 to 4 are counted and stamped; any other kind keeps t = 0 and falls to the
    // default case with no report.
    if (sensor >= 1 && sensor <= 4) {
        counters_[sensor - 1].calcDSample(sampleNumber, reported.sampleDelta);
        t = stamp(sampleNumber);
    }
    // Only the gyroscope sends the fusion tick below, so every other kind ends the call as
    // WARNING_WAITING_FOR_FUSION.
    reported.gyroscopeSample = sensor == VNX_DEVICE_SUPPORT_GYROSCOPE;
    switch (sensor) {
    case VNX_DEVICE_SUPPORT_MAGNETOMETER:
        engine_->reportMag(t, sample.x, sample.y, sample.z);
        break;
    case VNX_DEVICE_SUPPORT_ACCELEROMETER:
        engine_->reportAcc(t, sample.x, sample.y, sample.z);
        break;
    case VNX_DEVICE_SUPPORT_GYROSCOPE: {
        const std::int16_t rate[3] = {sample.x, sample.y, sample.z};
        // The single sample is paired with the no-rate temperature; the Format's temperature is
        // not used on this interface.
        reportGyro(t, rate, kNoRate);
        engine_->reportFusionTick(t);
        break;
    }
    // Temperature samples (kind 4) are counted above but never reported to the engine.
    default:
        break;
    }
}

void SensorFusionPerDevice::report6AG(const vnx_DeviceSupport6AG_Output_s& sample,
                                      vnx_SensorFusion_Output_s& motion, Reported& reported)
{
    const auto sampleNumber = static_cast<std::uint32_t>(sample.sampleNumber);
    motion.sampleNumber = sampleNumber;
    counters_[0].calcDSample(sampleNumber, reported.sampleDelta);
    const std::uint32_t t = stamp(sampleNumber);
    engine_->reportAcc(t, sample.accelerometer[0], sample.accelerometer[1], sample.accelerometer[2]);
    // A 6AG sample has no magnetometer, so zeros are reported for it at the same stamp.
    engine_->reportMag(t, 0, 0, 0);
    reportGyro(t, sample.gyroscope, sample.temperature);
    engine_->reportFusionTick(t);
}

void SensorFusionPerDevice::report9AGM(const vnx_DeviceSupport9AGM_Output_s& sample,
                                       vnx_SensorFusion_Output_s& motion, Reported& reported)
{
    const auto sampleNumber = static_cast<std::uint32_t>(sample.sampleNumber);
    motion.sampleNumber = sampleNumber;
    counters_[0].calcDSample(sampleNumber, reported.sampleDelta);
    const std::uint32_t t = stamp(sampleNumber);
    engine_->reportAcc(t, sample.accelerometer[0], sample.accelerometer[1], sample.accelerometer[2]);
    engine_->reportMag(t, sample.magnetometer[0], sample.magnetometer[1], sample.magnetometer[2]);
    reportGyro(t, sample.gyroscope, sample.temperature);
    // As in report6AG, the tick comes last, after every sensor of the sample has been reported at
    // stamp t.
    engine_->reportFusionTick(t);
}

void SensorFusionPerDevice::reportGyro(std::uint32_t timeUs, const std::int16_t (&rate)[3],
                                       std::int16_t temperature)
{
    // Only a negative period turns the rate off here; a gyroscope period of 0 still reports the
    // rate and temperature.
    if (isNoRate(rate) || periods_.gyroscopeUs < 0) {
        engine_->reportGyro(timeUs, kNoRate, kNoRate, kNoRate, kNoRate);
    } else {
        engine_->reportGyro(timeUs, rate[0], rate[1], rate[2], temperature);
    }
}

// Reads engineOutput_, which keeps values from earlier steps, so a value this sample's steps did
// not refresh is written again as it was.
void SensorFusionPerDevice::writeMotion(const Outputs& out) const
{
    vnx_SensorFusion_Output_s& motion = *out.motion;
    vnx_SensorFusion_Format_s& format = *out.motionFormat;
    // The period written is the effective period of the active SensorInterpretation mode, not
    // necessarily the SCD period.
    format.periodUs = effectivePeriodUs_;
    assignOutputXYZ(engineOutput_.accelerometer, motion.acceleration, format.accelerationQ);
    assignOutputXYZ(engineOutput_.linearAcceleration, motion.linearAcceleration, format.linearAccelerationQ);
    assignOutputXYZ(engineOutput_.rotationRate, motion.angularVelocity, format.angularVelocityQ);
    assignOutputXYZ(engineOutput_.magnetometer, motion.magneticField, format.magneticFieldQ);
    assignOutputQtn(engineOutput_.rotationVector, motion.quaternion, format.quaternionQ);
}

void SensorFusionPerDevice::writeInterpreted(const Outputs& out, const Reported& reported, bool stationary,
                                             std::uint32_t validBits) const
{
    vnx_SensorInterpretation_Output_s& motion = *out.interpreted;
    motion.sampleNumber = out.motion->sampleNumber;
    motion.sampleDelta = reported.sampleDelta;
    // Bit 1 is set on every write; bit 0 only when process passes stationary, which happens on
    // input interface 1 alone.
    motion.flags = static_cast<std::uint8_t>((motion.flags & kKeptFlags) |
                                             (stationary ? kStationaryFlag : 0) | kOffsetRemovedFlag);
    // The interpreted acceleration is the engine's linear acceleration, while accAxes below
    // follows the accelerometer's valid bit.
    assignOutputXYZ(engineOutput_.linearAcceleration, motion.acceleration);
    assignOutputXYZ(engineOutput_.rotationRate, motion.angularVelocity);

    vnx_SensorInterpretation_Format_s& format = *out.interpretedFormat;
    format.periodUs = effectivePeriodUs_;
    format.accValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
    format.rateValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
    format.accAxes = (validBits & VNX_MOBILE_BIT_ACCELEROMETER) != 0 ? kAllAxes : 0;
    format.rateAxes = (validBits & VNX_MOBILE_BIT_CALIBRATED_ROTATION_RATE) != 0 ? kAllAxes : 0;
    // Noise and variance are written as zero on every sample rather than left from the caller's
    // record.
    for (int i = 0; i < 3; ++i) {
        format.accNoise[i] = 0.0f;
        format.rateVariance[i] = 0.0f;
    }
}

void SensorFusionPerDevice::writeNineAxis(const Inputs& in, const Outputs& out)
{
    // What the interpreted sample carries goes over word for word with its
    // number codes; the orientation and the linear acceleration, which only
    // the engine produces, are marked absent.
    const vnx_SensorInterpretation_Output_s& sample = in.nineAxis->interpretation;
    const vnx_SensorInterpretation_Format_s& sampleFormat = in.nineAxisFormat->interpretation;
    vnx_SensorFusion_Output_s& motion = *out.motion;
    vnx_SensorFusion_Format_s& format = *out.motionFormat;
    motion.sampleNumber = sample.sampleNumber;
    std::memcpy(motion.acceleration, sample.acceleration, sizeof motion.acceleration);
    std::memcpy(motion.angularVelocity, sample.angularVelocity, sizeof motion.angularVelocity);
    // The magnetic field lies in the outer nine-axis record, beside the nested interpretation.
    std::memcpy(motion.magneticField, in.nineAxis->magneticField, sizeof motion.magneticField);
    std::memset(motion.linearAcceleration, 0, sizeof motion.linearAcceleration);
    std::memset(motion.quaternion, 0, sizeof motion.quaternion);
    format.periodUs = sampleFormat.periodUs;
    // Each value-format code goes over unchanged as the Q code, narrowed to int8_t.
    format.accelerationQ = static_cast<int8_t>(sampleFormat.accValueFormat);
    format.angularVelocityQ = static_cast<int8_t>(sampleFormat.rateValueFormat);
    format.magneticFieldQ = static_cast<int8_t>(in.nineAxisFormat->magValueFormat);
    format.linearAccelerationQ = VNX_QPOINT_INVALID;
    format.quaternionQ = VNX_QPOINT_INVALID;
    // On output interface 1 the nested record and its Format are copied whole, so the activity
    // side sees exactly the incoming interpretation.
    if (out.interpreted != nullptr) {
        *out.interpreted = sample;
        *out.interpretedFormat = sampleFormat;
    }
}
