/*
 * Presents a per-device fusion child and an activity classification child, both made by the module
 * factory, as one sensor fusion module. Configuration and commands reach the activity child only
 * when fusion answers NOT_FOR_ME; listener, init and term go to both, stopping at a negative
 * fusion result. process checks the sample against one of seven input interfaces, copies the
 * buttons through, gets motion and an interpreted record from fusion or a fused input, then runs
 * activity on that record. Each completed motion output is kept and fed back to fusion with the
 * next DeviceSupport sample.
 */
#include "sensorFusionModule/SensorFusion.h"

#include <iterator>
#include <span>
#include <stdexcept>

#include "activityClassification/ActivityClassificationRecordFamily.h"
#include "buttonActivity/ButtonActivityRecordFamily.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "deviceSupport/DeviceSupport.h"
#include "deviceSupport/DeviceSupport6AGRecordFamily.h"
#include "deviceSupport/DeviceSupport9AGM.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"
#include "sensorFusionModule/SensorFusionRecordFamily.h"

using vnx::ModuleFactory;

namespace {

// The records of every sample, cast inline.
using ActivityRecords = vnx::RecordFamilyOperations<vnx::ActivityClassificationRecordFamily>;
using ButtonRecords = vnx::RecordFamilyOperations<vnx::ButtonActivityRecordFamily>;
using FusionRecords = vnx::RecordFamilyOperations<vnx::SensorFusionRecordFamily>;
using Sample6AGRecords = vnx::RecordFamilyOperations<vnx::DeviceSupport6AGRecordFamily>;

// Input interfaces (their record types are listed in kInputInterfaces below).
enum InputInterface_e
{
    // Values index kInputInterfaces and are what callers pass as inputInterface, so both lists
    // must keep the same order; inputsValid treats every value from kSample6AG up as carrying no
    // Format.
    kDeviceSupport6 = 0,
    kDeviceSupport9 = 1,
    kNineAxis = 2,
    kFused = 3,
    kDeviceSupportSingle = 4,
    kSample6AG = 5,
    kSample9AGM = 6,
};
constexpr uint8_t kDs = VNX_TYPE_DEVICE_SUPPORT;
constexpr uint8_t kButtons = VNX_TYPE_BUTTON_ACTIVITY;

// Output slots in this order: process takes motion from slot 0, activity from 1 and buttons from
// 2, and requires exactly this many outputs.
constexpr uint8_t kOutputTypes[] = {VNX_TYPE_SENSOR_FUSION, VNX_TYPE_ACTIVITY_CLASSIFICATION, kButtons};
constexpr size_t kOutputSlots = std::size(kOutputTypes);

// Input and output interfaces of the children.
constexpr int kFusionNineAxisInput = 0;
// Interface indexes of the per-device fusion child; DeviceSupport samples reach it through input 1
// with four records, the last being the previous motion output.
constexpr int kFusionDeviceSupportInput = 1;
constexpr int kFusionSingleSampleInput = 2;
constexpr int kFusion6AGInput = 3;
constexpr int kFusion9AGMInput = 4;
// Output 0 yields motion only; output 1 also fills the interpreted record that activity
// classification reads.
constexpr int kFusionMotionOutput = 0;
constexpr int kFusionMotionAndInterpretedOutput = 1;

/// Whether `record` is a present Output of module type `type`.
bool isOutputOf(uint8_t type, const vnx_StructOutput_s* record)
{
    // Each case asks the record family's checked down-cast; a type without a case, or a record of
    // another type, gives false.
    switch (type) {
    case VNX_TYPE_DEVICE_SUPPORT:
        return vnx_DeviceSupport_dynamicDownCastConstOutput(record) != nullptr;
    case VNX_TYPE_BUTTON_ACTIVITY:
        return ButtonRecords::Output::dynamicCast(record) != nullptr;
    case VNX_TYPE_SENSOR_INTERPRETATION_9AXIS:
        return vnx_SensorInterpretation9Axis_dynamicDownCastConstOutput(record) != nullptr;
    case VNX_TYPE_SENSOR_FUSION:
        return FusionRecords::Output::dynamicCast(record) != nullptr;
    case VNX_TYPE_DEVICE_SUPPORT_6AG:
        return Sample6AGRecords::Output::dynamicCast(record) != nullptr;
    case VNX_TYPE_DEVICE_SUPPORT_9AGM:
        return vnx_DeviceSupport9AGM_dynamicDownCastConstOutput(record) != nullptr;
    default:
        return false;
    }
}

/// Whether `record` is a present Format of module type `type`.
bool isFormatOf(uint8_t type, const vnx_StructFormat_s* record)
{
    switch (type) {
    case VNX_TYPE_DEVICE_SUPPORT:
        return vnx_DeviceSupport_dynamicDownCastConstFormat(record) != nullptr;
    case VNX_TYPE_SENSOR_INTERPRETATION_9AXIS:
        return vnx_SensorInterpretation9Axis_dynamicDownCastConstFormat(record) != nullptr;
    case VNX_TYPE_SENSOR_FUSION:
        return FusionRecords::Format::dynamicCast(record) != nullptr;
    default:
        return false;
    }
}

/// One input interface: the record types, in the order the caller passes
/// them, and the check of a sample's Outputs against them, unrolled for the
/// types at compile time (it runs on every sample).
struct InputInterface
{
    // Points at the static type array of its InputTypes instantiation, so the span stays valid for
    // the whole program.
    std::span<const uint8_t> types;
    bool (*outputsMatch)(const vnx_StructOutput_s** inputs);
};

template <uint8_t... Types> struct InputTypes
{
    static constexpr uint8_t types[] = {Types...};
    static bool outputsMatch(const vnx_StructOutput_s** inputs)
    {
        // The && fold evaluates left to right and stops at the first mismatch, so i steps through
        // inputs in type order; the caller must already have checked that there are that many
        // inputs.
        size_t i = 0;
        return (isOutputOf(Types, inputs[i++]) && ...);
    }
};

template <uint8_t... Types> constexpr InputInterface inputInterface()
{
    return {InputTypes<Types...>::types, &InputTypes<Types...>::outputsMatch};
}

// Indexed by InputInterface_e; the buttons record, where present, is always last, which process
// relies on when copying it from inputs[inputCount - 1].
constexpr InputInterface kInputInterfaces[] = {
    inputInterface<kDs, kDs, kButtons>(),
    inputInterface<kDs, kDs, kDs, kButtons>(),
    inputInterface<VNX_TYPE_SENSOR_INTERPRETATION_9AXIS, kButtons>(),
    inputInterface<VNX_TYPE_SENSOR_FUSION, kButtons>(),
    inputInterface<kDs>(),
    inputInterface<VNX_TYPE_DEVICE_SUPPORT_6AG, kButtons>(),
    inputInterface<VNX_TYPE_DEVICE_SUPPORT_9AGM, kButtons>(),
};

/// Exactly the records of the interface, each present and of its type; the
/// first record's Format too where someone reads it (the DeviceSupport
/// Format carries the sample number, the nine-axis and fused Formats are
/// copied). The 6AG and 9AGM samples carry everything in their Outputs.
bool inputsValid(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                 const vnx_StructFormat_s** inputFormats)
{
    // inputInterface must already be in range; process checks it before calling.
    const InputInterface& expected = kInputInterfaces[inputInterface];
    // The count check comes first so outputsMatch never reads more records than were passed;
    // DeviceSupport9, for example, needs exactly 4.
    if (inputs == nullptr || inputCount != expected.types.size() || !expected.outputsMatch(inputs)) {
        return false;
    }
    // 6AG and 9AGM samples need no Format, so inputFormats may be null for them.
    if (inputInterface >= kSample6AG) {
        return true;
    }
    // Only the first Format is checked, against the interface's first type.
    return inputFormats != nullptr && isFormatOf(expected.types[0], inputFormats[0]);
}

int compositeResult(int first, int second)
{
    // A non-success second status, warning or error, takes precedence; the first status shows only
    // when the second succeeded.
    return second != VNX_STATUS_SUCCESS ? second : first;
}

} // namespace

SensorFusion::SensorFusion()
{
    // The last motion record and format start initialised, as the first DeviceSupport sample
    // already passes them to fusion.
    vnx_SensorFusion_initOutput(&lastOutput_);
    vnx_SensorFusion_initFormat(&lastFormat_);
    vnx_SensorInterpretation9Axis_initOutput(&freshInterpreted_);
    vnx_SensorInterpretation9Axis_initFormat(&freshInterpretedFormat_);
    children_[0] = ModuleFactory::createModule(this, VNX_TYPE_SENSOR_FUSION_PER_DEVICE);
    children_[1] = ModuleFactory::createModule(this, VNX_TYPE_ACTIVITY_CLASSIFICATION);
    // Both slots go to destroyModule before throwing, since the destructor does not run after a
    // failed constructor.
    if (fusion() == nullptr || activity() == nullptr) {
        for (vnx::ModuleInterface* child : children_) {
            ModuleFactory::destroyModule(child);
        }
        throw std::runtime_error(
            "SensorFusion needs the SensorFusionPerDevice and ActivityClassification factories");
    }
}

SensorFusion::~SensorFusion()
{
    // Nulling each slot after destruction leaves no dangling child pointers.
    for (vnx::ModuleInterface*& child : children_) {
        ModuleFactory::destroyModule(child);
        child = nullptr;
    }
}

int SensorFusion::setModuleListener(vnx::ModuleListenerInterface* listener)
{
    // Stored so init can pass it to the children again.
    listener_ = listener;
    const int fusionResult = fusion()->setModuleListener(listener);
    // A negative fusion result stops here and activity never gets the listener.
    if (fusionResult < 0) {
        return fusionResult;
    }
    return compositeResult(fusionResult, activity()->setModuleListener(listener));
}

int SensorFusion::getConfig(vnx_StructConfig_s* config) const
{
    const int result = fusion()->getConfig(config);
    // Only NOT_FOR_ME sends the request on to activity; any other fusion result, error included,
    // is returned as is.
    return result == VNX_STATUS_NOT_FOR_ME ? activity()->getConfig(config) : result;
}

int SensorFusion::setConfig(const vnx_StructConfig_s* config)
{
    const int result = fusion()->setConfig(config);
    return result == VNX_STATUS_NOT_FOR_ME ? activity()->setConfig(config) : result;
}

int SensorFusion::sendCommand(const vnx_StructCommand_s* command)
{
    const int result = fusion()->sendCommand(command);
    return result == VNX_STATUS_NOT_FOR_ME ? activity()->sendCommand(command) : result;
}

uint8_t SensorFusion::getType() const
{
    return VNX_TYPE_SENSOR_FUSION;
}

int SensorFusion::init(const vnx_scdData_s* scd, int& scdOffset, const vnx_dcdData_s* dcd, int& dcdOffset)
{
    // The stored listener is handed to both children again before they initialise; its status is
    // not checked.
    if (listener_ != nullptr) {
        setModuleListener(listener_);
    }
    // The offsets are passed by reference to fusion and then to activity, so activity starts where
    // fusion leaves them.
    const int fusionResult = fusion()->init(scd, scdOffset, dcd, dcdOffset);
    if (fusionResult < 0) {
        return fusionResult;
    }
    return compositeResult(fusionResult, activity()->init(scd, scdOffset, dcd, dcdOffset));
}

int SensorFusion::term()
{
    const int fusionResult = fusion()->term();
    if (fusionResult < 0) {
        return fusionResult;
    }
    return compositeResult(fusionResult, activity()->term());
}

int SensorFusion::getDcd(vnx_dcdData_s* dcd, int capacity, int& dcdOffset) const
{
    return fusion()->getDcd(dcd, capacity, dcdOffset);
}

int SensorFusion::getInputInterfaceCount() const
{
    return static_cast<int>(std::size(kInputInterfaces));
}

int SensorFusion::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index < 0 || index >= getInputInterfaceCount()) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kInputInterfaces[index].types, capacity, typeIds, count);
}

int SensorFusion::getOutputInterfaceCount() const
{
    // One output interface carrying motion, activity and buttons, as listed in kOutputTypes.
    return 1;
}

int SensorFusion::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kOutputTypes, capacity, typeIds, count);
}

int SensorFusion::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                          const vnx_StructFormat_s** inputFormats, int outputInterface, size_t outputCount,
                          vnx_StructOutput_s** outputs, vnx_StructFormat_s** outputFormats)
{
    // An inputCount of 1 to 4 covers every interface's size; the exact count per interface is
    // checked in inputsValid.
    if (inputInterface >= getInputInterfaceCount() || inputCount < 1 || inputCount > 4 ||
        outputInterface != 0 || outputCount != kOutputSlots) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (inputInterface < 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    auto* motion = vnx::processRecord<FusionRecords::Output>(outputCount, outputs, 0);
    auto* motionFormat = vnx::processRecord<FusionRecords::Format>(outputCount, outputFormats, 0);
    auto* activityOutput = vnx::processRecord<ActivityRecords::Output>(outputCount, outputs, 1);
    // DeviceSupportSingle carries no buttons, so slot 2 is not read for it, though outputCount
    // must still be 3.
    const bool withButtons = inputInterface != kDeviceSupportSingle;
    auto* buttons =
        withButtons ? vnx::processRecord<ButtonRecords::Output>(outputCount, outputs, 2) : nullptr;
    // Every output record and the inputs are checked before any output is written.
    if (motion == nullptr || motionFormat == nullptr || activityOutput == nullptr ||
        (withButtons && buttons == nullptr) ||
        !inputsValid(inputInterface, inputCount, inputs, inputFormats)) {
        return VNX_STATUS_INVALID_PARAMETER;
    }

    // Reset on every sample: fusion writes the interpretation only for some interfaces, and
    // activity reads it on every path below.
    interpreted_ = freshInterpreted_;
    interpretedFormat_ = freshInterpretedFormat_;
    if (withButtons) {
        *buttons = *vnx_ButtonActivity_downCastConstOutput(inputs[inputCount - 1]);
    }

    const vnx_StructFormat_s* firstFormat = inputFormats != nullptr ? inputFormats[0] : nullptr;
    vnx_StructOutput_s* fusionOutputs[] = {&motion->output, &interpreted_.interpretation.output};
    vnx_StructFormat_s* fusionFormats[] = {&motionFormat->format, &interpretedFormat_.interpretation.format};
    int fusionResult = VNX_STATUS_SUCCESS;
    switch (inputInterface) {
    case kDeviceSupport6:
    case kDeviceSupport9: {
        // DeviceSupport Format flags are ORed into the copied button activity bits.
        buttons->activity |= vnx_DeviceSupport_downCastConstFormat(firstFormat)->flags;
        const bool withMagnetometer = inputInterface == kDeviceSupport9;
        // The fourth record is the motion kept from the previous completed sample, or the
        // initialised record on the first; DeviceSupport6 passes no magnetometer.
        const vnx_StructOutput_s* samples[] = {inputs[0], inputs[1], withMagnetometer ? inputs[2] : nullptr,
                                               &lastOutput_.output};
        const vnx_StructFormat_s* formats[] = {inputFormats[0], inputFormats[1],
                                               withMagnetometer ? inputFormats[2] : nullptr,
                                               &lastFormat_.format};
        fusionResult = fusion()->process(kFusionDeviceSupportInput, std::size(samples), samples, formats,
                                         kFusionMotionAndInterpretedOutput, 2, fusionOutputs, fusionFormats);
        break;
    }
    case kNineAxis: {
        // The nine-axis input becomes the interpreted record itself, so activity sees its
        // interpretation, while fusion, asked for motion only, leaves it unchanged.
        interpreted_ = *vnx_SensorInterpretation9Axis_downCastConstOutput(inputs[0]);
        interpretedFormat_ = *vnx_SensorInterpretation9Axis_downCastConstFormat(firstFormat);
        const vnx_StructOutput_s* samples[] = {&interpreted_.output};
        const vnx_StructFormat_s* formats[] = {&interpretedFormat_.format};
        fusionResult = fusion()->process(kFusionNineAxisInput, 1, samples, formats, kFusionMotionOutput, 1,
                                         fusionOutputs, fusionFormats);
        break;
    }
    // A fused input is copied straight into the motion output; fusion does not run and
    // interpreted_ keeps its fresh state for activity.
    case kFused:
        *motion = *vnx_SensorFusion_downCastConstOutput(inputs[0]);
        *motionFormat = *vnx_SensorFusion_downCastConstFormat(firstFormat);
        break;
    case kDeviceSupportSingle:
    case kSample6AG:
    case kSample9AGM: {
        // DeviceSupportSingle maps to fusion input 2 with motion only; 6AG and 9AGM map to inputs
        // 3 and 4 with motion and interpretation.
        const int fusionInput = inputInterface == kDeviceSupportSingle ? kFusionSingleSampleInput
                                : inputInterface == kSample6AG         ? kFusion6AGInput
                                                                       : kFusion9AGMInput;
        const int fusionOutput =
            inputInterface == kDeviceSupportSingle ? kFusionMotionOutput : kFusionMotionAndInterpretedOutput;
        const vnx_StructOutput_s* samples[] = {inputs[0]};
        const vnx_StructFormat_s* formats[] = {firstFormat};
        fusionResult =
            fusion()->process(fusionInput, 1, samples, formats, fusionOutput,
                              fusionOutput == kFusionMotionOutput ? 1 : 2, fusionOutputs, fusionFormats);
        // Fusion is still waiting, so return before activity runs and before the kept motion is
        // replaced.
        if (fusionResult == VNX_STATUS_WARNING_WAITING_FOR_FUSION) {
            return fusionResult; // no motion for this sample yet
        }
        break;
    }
    }
    if (fusionResult < 0) {
        return fusionResult;
    }

    // Activity reads the interpretation part of interpreted_, whichever path filled it.
    const vnx_StructOutput_s* motionIn[] = {&interpreted_.interpretation.output};
    const vnx_StructFormat_s* motionInFormats[] = {&interpretedFormat_.interpretation.format};
    vnx_StructOutput_s* activityOut[] = {&activityOutput->output};
    // The activity Format slot is passed as given, without the record check used for its Output.
    vnx_StructFormat_s* activityOutFormats[] = {outputFormats[1]};
    const int activityResult =
        activity()->process(0, 1, motionIn, motionInFormats, 0, 1, activityOut, activityOutFormats);
    if (activityResult < 0) {
        return activityResult;
    }

    // Kept only after fusion and activity both succeed; the next DeviceSupport sample passes it to
    // fusion as its fourth record.
    lastOutput_ = *motion;
    lastFormat_ = *motionFormat;
    // An activity warning takes precedence over fusion's status.
    return compositeResult(fusionResult, activityResult);
}
