/*
 * Turns the fusion engine's SensorFusion Output into a DeviceMotionFloat Output of plain floats,
 * one value group at a time, each decoded with the q code its Format gives that group. process
 * first looks for a DeviceMotionFloat Output among the inputs and copies it through. Only when
 * there is none does it find a SensorFusion Output and convert it with the Format at the same
 * index. The module keeps no state, so init, term and the configuration calls do nothing beyond
 * returning a status.
 */
#include "deviceMotion/DeviceMotionFloat.h"

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "common/valueEncoding.h"
#include "deviceMotion/DeviceMotionFloatRecords.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"
#include "sensorFusionModule/SensorFusionRecordFamily.h"

namespace {

// One type per interface. process also accepts a DeviceMotionFloat Output for pass-through,
// although the input interface lists only SensorFusion.
constexpr uint8_t kFloatInputTypes[] = {VNX_TYPE_SENSOR_FUSION};
constexpr uint8_t kFloatOutputTypes[] = {VNX_TYPE_DEVICE_MOTION_FLOAT};
// Divisor that turns the Format's periodUs into seconds, e.g. 10000 us gives 0.01 s.
constexpr float kMicrosecondsPerSecond = 1000000.0f;

/// Index of the first of `count` records whose type byte is `type`, or -1.
int findByType(size_t count, const vnx_StructOutput_s* const* records, uint8_t type)
{
    // A null array gives -1, which process turns into INVALID_PARAMETER without reading any slot.
    if (records == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        // Null slots are skipped, so a gap in the inputs does not stop the search; the first match
        // wins.
        if (records[i] != nullptr && records[i]->header.type == type) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

/// Converts one value group. The q code holds for the whole group, so an
/// absent group gives 0 in its first value and leaves the others as they were.
template <size_t N> void convertGroup(const vnx_Number32_u (&words)[N], int8_t q, float (&values)[N])
{
    for (size_t i = 0; i < N; ++i) {
        // For a fixed-point q of 16, the word 98304 reads as 98304 / 2^16 = 1.5; with q 127 the
        // word's float bits are taken as they are.
        if (vnx::readFloat32(words[i], q, &values[i], 0.0f) != VNX_STATUS_SUCCESS) {
            return;
        }
    }
}

// Each group is decoded with its own q from the Format, so groups of one record may use different
// encodings. Fields of a group whose q says no value keep what the output held before, except the
// first, which becomes 0.
void convert(const vnx_SensorFusion_Output_s& motion, const vnx_SensorFusion_Format_s& format,
             vnx_DeviceMotionFloat_Output_s& out)
{
    out.sampleNumber = motion.sampleNumber;
    // periodUs is converted to float before the division; integer microsecond counts up to 2^24
    // convert exactly.
    out.period = static_cast<float>(format.periodUs) / kMicrosecondsPerSecond;
    convertGroup(motion.acceleration, format.accelerationQ, out.vector1);
    convertGroup(motion.linearAcceleration, format.linearAccelerationQ, out.vector2);
    convertGroup(motion.angularVelocity, format.angularVelocityQ, out.vector3);
    convertGroup(motion.magneticField, format.magneticFieldQ, out.vector4);
    convertGroup(motion.reservedGroup, format.reservedGroupQ, out.vector5);
    convertGroup(motion.quaternion, format.quaternionQ, out.quaternion);
}

} // namespace

int DeviceMotionFloat::setModuleListener(vnx::ModuleListenerInterface*)
{
    return VNX_STATUS_SUCCESS;
}

// The module has no configuration or commands, so every record is refused as not its own.
int DeviceMotionFloat::getConfig(vnx_StructConfig_s*) const
{
    return VNX_STATUS_NOT_FOR_ME;
}

int DeviceMotionFloat::setConfig(const vnx_StructConfig_s*)
{
    return VNX_STATUS_NOT_FOR_ME;
}

int DeviceMotionFloat::sendCommand(const vnx_StructCommand_s*)
{
    return VNX_STATUS_NOT_FOR_ME;
}

uint8_t DeviceMotionFloat::getType() const
{
    return VNX_TYPE_DEVICE_MOTION_FLOAT;
}

// Nothing to set up or save, so the offsets are left as given.
int DeviceMotionFloat::init(const vnx_scdData_s*, int&, const vnx_dcdData_s*, int&)
{
    return VNX_STATUS_SUCCESS;
}

int DeviceMotionFloat::term()
{
    return VNX_STATUS_SUCCESS;
}

int DeviceMotionFloat::getDcd(vnx_dcdData_s*, int, int&) const
{
    return VNX_STATUS_SUCCESS;
}

int DeviceMotionFloat::getInputInterfaceCount() const
{
    return 1;
}

// Only interface 0 exists; describeInterface fills typeIds up to capacity and reports the count.
int DeviceMotionFloat::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kFloatInputTypes, capacity, typeIds, count);
}

int DeviceMotionFloat::getOutputInterfaceCount() const
{
    return 1;
}

int DeviceMotionFloat::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kFloatOutputTypes, capacity, typeIds, count);
}

int DeviceMotionFloat::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                               const vnx_StructFormat_s** inputFormats, int outputInterface,
                               size_t outputCount, vnx_StructOutput_s** outputs,
                               vnx_StructFormat_s** outputFormats)
{
    // Exactly one output slot is accepted, and it must be a DeviceMotionFloat Output (checked
    // below).
    if (inputInterface != 0 || outputInterface != 0 || outputCount != 1) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    auto* out = vnx::processRecord(outputCount, outputs, 0, vnx_DeviceMotionFloat_dynamicDownCastOutput);
    if (out == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }

    // Motion already converted upstream passes through unchanged.
    const int converted = findByType(inputCount, inputs, VNX_TYPE_DEVICE_MOTION_FLOAT);
    // The pass-through takes priority: a SensorFusion Output elsewhere in the inputs is then
    // ignored.
    if (converted >= 0) {
        const auto* in = vnx::processRecord(inputCount, inputs, converted,
                                            vnx_DeviceMotionFloat_dynamicDownCastConstOutput);
        if (in == nullptr) {
            return VNX_STATUS_INVALID_PARAMETER;
        }
        vnx_StructOutput_copy(&in->output.header, &out->output.header);
        // The Format slots are optional here: copied only when both are
        // present (the copy itself checks that their headers agree).
        if (inputFormats != nullptr && outputFormats != nullptr && inputFormats[converted] != nullptr &&
            outputFormats[0] != nullptr) {
            vnx_StructFormat_copy(&inputFormats[converted]->header, &outputFormats[0]->header);
        }
        // Success whether or not the Format was copied.
        return VNX_STATUS_SUCCESS;
    }

    // inputs and inputFormats are read at the same index, so a caller must keep the two arrays
    // parallel.
    const int fused = findByType(inputCount, inputs, VNX_TYPE_SENSOR_FUSION);
    if (fused < 0) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    using Fusion = vnx::RecordFamilyOperations<vnx::SensorFusionRecordFamily>; // cast inline
    const auto* motion = vnx::processRecord<Fusion::Output>(inputCount, inputs, fused);
    const auto* format = vnx::processRecord<Fusion::Format>(inputCount, inputFormats, fused);
    if (motion == nullptr || format == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // On this path the output Format slot is not touched.
    convert(*motion, *format, *out);
    return VNX_STATUS_SUCCESS;
}
