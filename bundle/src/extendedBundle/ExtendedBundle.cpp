/*
 * Runs a presenter's motion and button records through five child modules per sample and writes
 * their results into the caller's five output slots. The constructor creates the children with the
 * factory; Configs and Commands of the bundle's own type are handled here, and all others are
 * offered to the children in order. init initialises the children in chain order, then applies the
 * stored Config with wake-on-shake off. In process the fusion writes straight into the caller's
 * slots, and the shake, float-motion and wake-shake children and the cursor read those slots back.
 * cursorHidden_ is set by commands, by applyConfig and by updateCursorHidden, and is applied to
 * the cursor record at the end of each sample.
 */
#include "extendedBundle/ExtendedBundle.h"

#include <iterator>
#include <span>

#include "activityClassification/ActivityClassificationRecords.h"
#include "bundleCommon/bundleModuleType.h"
#include "bundleCommon/childCalls.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "log/Logger.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"

namespace vnx {

namespace {

constexpr uint8_t kDs = VNX_TYPE_DEVICE_SUPPORT;
constexpr uint8_t kButtons = VNX_TYPE_BUTTON_ACTIVITY;
constexpr uint8_t kInputTypes0[] = {kDs, kDs, kButtons};
constexpr uint8_t kInputTypes1[] = {kDs, kDs, kDs, kButtons};
constexpr uint8_t kInputTypes2[] = {VNX_TYPE_SENSOR_INTERPRETATION_9AXIS, kButtons};
constexpr uint8_t kInputTypes3[] = {VNX_TYPE_SENSOR_FUSION, kButtons};
constexpr uint8_t kInputTypes4[] = {kDs};
constexpr uint8_t kInputTypes5[] = {VNX_TYPE_DEVICE_SUPPORT_6AG, kButtons};
constexpr uint8_t kInputTypes6[] = {VNX_TYPE_DEVICE_SUPPORT_9AGM, kButtons};
// The position in this array is the input interface number, 0 to 6, and process passes it to the
// fusion unchanged.
constexpr std::span<const uint8_t> kInputInterfaces[] = {
    kInputTypes0, kInputTypes1, kInputTypes2, kInputTypes3, kInputTypes4, kInputTypes5, kInputTypes6};
constexpr int kInputInterfaceCount = static_cast<int>(std::size(kInputInterfaces));

// Output slots of interface 0.
enum OutputSlot_e
{
    // The slot order is the order of the caller's outputs array; kOutputTypes must list the types
    // in the same order, which the static_assert below checks by count.
    kActivitySlot,
    kFusionSlot,
    kCursorSlot,
    kButtonSlot,
    kMotionFloatSlot,
    kOutputSlotCount
};
constexpr uint8_t kOutputTypes[] = {VNX_TYPE_ACTIVITY_CLASSIFICATION, VNX_TYPE_SENSOR_FUSION,
                                    VNX_TYPE_EXTENDED_CURSOR, kButtons, VNX_TYPE_DEVICE_MOTION_FLOAT};
static_assert(std::size(kOutputTypes) == kOutputSlotCount);

// createChildren fills children_ index by index, so this order must match Child_e: the shake
// detector appears twice, once as kShake (index 2) and once as kWakeShake (index 4), as two
// separate instances.
constexpr uint8_t kChildTypes[] = {VNX_TYPE_SENSOR_FUSION, VNX_TYPE_EXTENDED_CURSOR, VNX_TYPE_SHAKE_DETECTOR,
                                   VNX_TYPE_DEVICE_MOTION_FLOAT, VNX_TYPE_SHAKE_DETECTOR};

// Activity flags that make a shown cursor hide itself: the device is still, or
// the interpreted motion carries its first flag.
constexpr uint8_t kRestFlags =
    VNX_ACTIVITY_CLASSIFICATION_OUTPUT_STILL | VNX_ACTIVITY_CLASSIFICATION_OUTPUT_INTERPRETATION_FLAG;

// The ExtendedCursor's pointer state of a hidden pointer.
constexpr uint32_t kPointerHidden = 1;

} // namespace

ExtendedBundle::ExtendedBundle()
{
    // Defaults are set first so that init's copy of config_ and getConfig read defined fields.
    vnx_ExtendedBundle_initConfig(&config_);
    bundle::createChildren(this, kChildTypes, children_);
}

ExtendedBundle::~ExtendedBundle()
{
    bundle::destroyChildren(children_);
}

int ExtendedBundle::setModuleListener(ModuleListenerInterface* listener)
{
    return bundle::chainAll(children_, [&](ModuleInterface& m) { return m.setModuleListener(listener); });
}

int ExtendedBundle::getConfig(vnx_StructConfig_s* config) const
{
    if (config == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // Only the embedded detector record is filled, by the wake-on-shake child.
    if (vnx_StructConfig_isA(&config->header, VNX_TYPE_EXTENDED_BUNDLE)) {
        // A record too short for the embedded detector Config is not read into.
        auto* own = vnx_ExtendedBundle_dynamicDownCastConfig(config);
        if (own == nullptr) {
            return VNX_STATUS_INVALID_PARAMETER;
        }
        const int result = bundle::callChild(children_[kWakeShake], [&](ModuleInterface& m) {
            return m.getConfig(&own->cursorWakeOnShakeConfig.config);
        });
        // A positive warning from the detector is reported as success; for example, a result of 2
        // gives 0, and a result of -3 is returned as is.
        return result < 0 ? result : VNX_STATUS_SUCCESS;
    }
    // An absent child answers NOT_ACTIVE, which is not NOT_FOR_ME, so the routing stops at that
    // child.
    return bundle::routeWhileNotForMe(children_, [&](ModuleInterface& m) { return m.getConfig(config); });
}

int ExtendedBundle::setConfig(const vnx_StructConfig_s* config)
{
    if (config == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (vnx_StructConfig_isA(&config->header, VNX_TYPE_EXTENDED_BUNDLE)) {
        const auto* own = vnx_ExtendedBundle_dynamicDownCastConstConfig(config);
        if (own == nullptr) {
            return VNX_STATUS_INVALID_PARAMETER;
        }
        return applyConfig(*own);
    }
    return bundle::routeWhileNotForMe(children_, [&](ModuleInterface& m) { return m.setConfig(config); });
}

int ExtendedBundle::applyConfig(const vnx_ExtendedBundle_Config_s& config)
{
    // The wake-on-shake detector judges its part first: a record it refuses
    // changes nothing, the bundle's stored one included.
    const int result = bundle::callChild(children_[kWakeShake], [&](ModuleInterface& m) {
        return m.setConfig(&config.cursorWakeOnShakeConfig.config);
    });
    if (result < 0) {
        return result;
    }
    // The Config is stored only after the detector accepted its part; a positive warning from the
    // detector still counts as accepted.
    config_ = config;
    VNX_LOGF(dftLog_, log::INFO, "ExtendedBundle::setConfig cursorWakeOnShakeConfig.mode=%u",
             static_cast<unsigned>(config_.cursorWakeOnShakeConfig.mode));
    // process updates cursorHidden_ only while wake-on-shake is on, so switching it off must show
    // the cursor, or it would stay hidden with nothing to wake it.
    if (!wakeOnShakeOn()) {
        cursorHidden_ = false;
    }
    return VNX_STATUS_SUCCESS;
}

int ExtendedBundle::sendCommand(const vnx_StructCommand_s* command)
{
    if (command == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (vnx_StructCommand_isA(&command->header, VNX_TYPE_EXTENDED_BUNDLE)) {
        return VNX_STATUS_SUCCESS;
    }
    // After a cursor command updates the bundle's state, the command is still routed below so the
    // ExtendedCursor child receives it too. The bundle hides only while wake-on-shake is on, in
    // line with applyConfig.
    if (const auto* cursor = vnx_ExtendedCursor_dynamicDownCastConstCommand(command)) {
        if (cursor->code == ZEPHRA_CURSOR_COMMAND_FORCE_SHOW) {
            VNX_LOGF(dftLog_, log::INFO, "Got Command: ZEPHRA_CURSOR_COMMAND_FORCE_SHOW. Showing Cursor.");
            cursorHidden_ = false;
        } else if (cursor->code == ZEPHRA_CURSOR_COMMAND_FORCE_HIDE && wakeOnShakeOn()) {
            VNX_LOGF(dftLog_, log::INFO, "Got Command: ZEPHRA_CURSOR_COMMAND_FORCE_HIDE. Hiding Cursor.");
            cursorHidden_ = true;
        }
    }
    return bundle::routeWhileNotForMe(children_, [&](ModuleInterface& m) { return m.sendCommand(command); });
}

uint8_t ExtendedBundle::getType() const
{
    return VNX_TYPE_EXTENDED_BUNDLE;
}

int ExtendedBundle::init(const vnx_scdData_s* scd, int& scdOffset, const vnx_dcdData_s* dcd, int& dcdOffset)
{
    // The offsets are passed by reference, so each child reads its part of the calibration blocks
    // after the one before; the chain order therefore fixes the block layout.
    const auto initChild = [&](ModuleInterface& m) { return m.init(scd, scdOffset, dcd, dcdOffset); };
    // A fusion that cannot use the SCD leaves the rest of the chain usable;
    // its other errors are reported once the chain has run.
    int result = bundle::callChild(children_[kFusion], initChild);
    // The fusion's other results, negative ones included, are kept and returned after the
    // remaining children are initialised, unless a later child or the Config fails first.
    if (result == VNX_STATUS_INVALID_SCD) {
        result = VNX_STATUS_SUCCESS;
    }
    for (int i = kFusion + 1; i < kChildCount; ++i) {
        const int childResult = bundle::callChild(children_[i], initChild);
        if (childResult < 0) {
            return childResult;
        }
        // The last positive warning stands: a fusion warning is replaced by a later child's
        // warning.
        if (childResult != VNX_STATUS_SUCCESS) {
            result = childResult;
        }
    }

    // Wake-on-shake stays off until a client asks for it.
    vnx_ExtendedBundle_Config_s config = config_;
    // applyConfig also pushes this Config to the wake-shake child and clears cursorHidden_. For
    // example, if the fusion failed with -5 and everything else returned 0, init returns -5.
    config.cursorWakeOnShakeConfig.mode = 0;
    const int configResult = applyConfig(config);
    return configResult != VNX_STATUS_SUCCESS ? configResult : result;
}

int ExtendedBundle::term()
{
    return VNX_STATUS_SUCCESS;
}

int ExtendedBundle::getDcd(vnx_dcdData_s* dcd, int capacity, int& dcdOffset) const
{
    // Only the fusion stores calibration; the other children are not asked.
    return bundle::callChild(children_[kFusion],
                             [&](ModuleInterface& m) { return m.getDcd(dcd, capacity, dcdOffset); });
}

int ExtendedBundle::getInputInterfaceCount() const
{
    return kInputInterfaceCount;
}

int ExtendedBundle::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index < 0 || index >= kInputInterfaceCount) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return describeInterface(kInputInterfaces[index], capacity, typeIds, count);
}

int ExtendedBundle::getOutputInterfaceCount() const
{
    return 1;
}

int ExtendedBundle::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return describeInterface(kOutputTypes, capacity, typeIds, count);
}

void ExtendedBundle::updateCursorHidden(uint8_t activityFlags, const vnx_ShakeDetector_Output_s& wake)
{
    // The hide check runs before the show check, so a sample with both wins for showing. For
    // example, a shown cursor with STILL set and wake.shake 1 is hidden, then shown again in the
    // same call.
    if (!cursorHidden_ && (activityFlags & kRestFlags) != 0) {
        cursorHidden_ = true;
        VNX_LOGF(dftLog_, log::INFO, "Hiding Cursor");
    }
    if (cursorHidden_ && wake.shake != 0) {
        cursorHidden_ = false;
        VNX_LOGF(dftLog_, log::INFO, "Showing Cursor");
    }
}

int ExtendedBundle::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                            const vnx_StructFormat_s** inputFormats, int outputInterface, size_t outputCount,
                            vnx_StructOutput_s** outputs, vnx_StructFormat_s** outputFormats)
{
    // A count of 4 is the longest input interface (interface 1); the count is not checked against
    // the length of the chosen interface.
    if (inputInterface < 0 || inputInterface >= kInputInterfaceCount || inputCount < 1 || inputCount > 4 ||
        outputInterface != 0 || outputCount != kOutputSlotCount || outputs == nullptr ||
        outputFormats == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }

    bundle::ChainResult chain;
    // Every child is called on output interface 0; run returns false once a child's result is
    // negative, and chain keeps the last non-zero result.
    const auto run = [&](int child, int childInput, size_t count, const vnx_StructOutput_s** in,
                         const vnx_StructFormat_s** inFormats, size_t outCount, vnx_StructOutput_s** out,
                         vnx_StructFormat_s** outFormats) {
        return chain.add(bundle::callChild(children_[child], [&](ModuleInterface& m) {
            return m.process(childInput, count, in, inFormats, 0, outCount, out, outFormats);
        }));
    };

    // The shake record is reset each sample, so the cursor never reads the previous sample's shake
    // verdict.
    vnx_ShakeDetector_initOutput(&shake_);
    vnx_ShakeDetector_initFormat(&shakeFormat_);

    // Fusion: the bundle's inputs as they came; motion, activity and buttons out.
    vnx_StructOutput_s* fusionOut[] = {outputs[kFusionSlot], outputs[kActivitySlot], outputs[kButtonSlot]};
    vnx_StructFormat_s* fusionOutFormats[] = {outputFormats[kFusionSlot], outputFormats[kActivitySlot],
                                              nullptr};
    if (!run(kFusion, inputInterface, inputCount, inputs, inputFormats, 3, fusionOut, fusionOutFormats)) {
        return chain.result();
    }

    // The fused motion just written to the caller's slot feeds the shake, float-motion and
    // wake-shake children.
    const vnx_StructOutput_s* motion[] = {outputs[kFusionSlot]};
    const vnx_StructFormat_s* motionFormat[] = {outputFormats[kFusionSlot]};
    vnx_StructOutput_s* shakeOut[] = {&shake_.output};
    vnx_StructFormat_s* shakeOutFormat[] = {&shakeFormat_};
    if (!run(kShake, 0, 1, motion, motionFormat, 1, shakeOut, shakeOutFormat)) {
        return chain.result();
    }

    vnx_StructOutput_s* floatOut[] = {outputs[kMotionFloatSlot]};
    // The float-motion output gets no format, so outputFormats[kMotionFloatSlot] is not used.
    vnx_StructFormat_s* floatOutFormat[] = {nullptr};
    if (!run(kMotionFloat, 0, 1, motion, motionFormat, 1, floatOut, floatOutFormat)) {
        return chain.result();
    }

    // While wake-on-shake is off, the wake detector does not run and cursorHidden_ is left as
    // commands set it.
    if (wakeOnShakeOn()) {
        vnx_ShakeDetector_initOutput(&wakeShake_);
        vnx_ShakeDetector_initFormat(&wakeShakeFormat_);
        vnx_StructOutput_s* wakeOut[] = {&wakeShake_.output};
        vnx_StructFormat_s* wakeOutFormat[] = {&wakeShakeFormat_};
        if (!run(kWakeShake, 0, 1, motion, motionFormat, 1, wakeOut, wakeOutFormat)) {
            return chain.result();
        }
        const auto* activity = vnx_ActivityClassification_dynamicDownCastConstOutput(outputs[kActivitySlot]);
        // A record that is not an ActivityClassification gives flags 0: nothing hides this sample,
        // but a shake can still show the cursor.
        updateCursorHidden(activity != nullptr ? activity->flags : 0, wakeShake_);
    }

    // The cursor reads the fused motion, the buttons and the per-sample shake verdict, not the
    // wake-shake one.
    const vnx_StructOutput_s* cursorIn[] = {outputs[kFusionSlot], outputs[kButtonSlot], &shake_.output};
    const vnx_StructFormat_s* cursorInFormats[] = {outputFormats[kFusionSlot], nullptr, &shakeFormat_};
    vnx_StructOutput_s* cursorOut[] = {outputs[kCursorSlot]};
    vnx_StructFormat_s* cursorOutFormat[] = {outputFormats[kCursorSlot]};
    if (!run(kCursor, 0, 3, cursorIn, cursorInFormats, 1, cursorOut, cursorOutFormat)) {
        return chain.result();
    }

    auto* cursor = vnx_ExtendedCursor_dynamicDownCastOutput(outputs[kCursorSlot]);
    // This runs after the cursor child, so it overrides what the child wrote for this sample only.
    if (cursorHidden_ && cursor != nullptr) {
        // The engine's position stays; the pointer is hidden and does not move.
        cursor->pointerState = kPointerHidden;
        cursor->dx = 0;
        cursor->dy = 0;
    }
    // The result is 0, or the last positive warning from any child.
    return chain.result();
}

} // namespace vnx
