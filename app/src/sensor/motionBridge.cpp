/*
 * Translates the receiver's raw packets into calls on the motion engine and turns the engine's
 * cursor output back into presenter events. dispatchPacket sorts packets by kind. Motion samples
 * go through sendSample into the current device and vnx_Domain_process, while button and status
 * packets update the shared presenter atomics and report an event at once. All bookkeeping lives
 * in the single MotionBridgeState from motionBridge(): the identity taken from packets, the device
 * made from it, the last cursor position and a pending cursor reset. Samples reach the engine only
 * once makePendingDevice has made a device from a pending identity and it is passed in as
 * `device`. The listener callbacks then configure the opened device and deliver cursor output to
 * onDeviceOutput.
 */
#include "sensor/motionBridge.h"

#include "device/hidCallback.h"
#include "device/presenterCodes.h"
#include "device/presenterState.h"
#include "log/PVTimingTrace.h"
#include "sensor/defaultScd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "activityClassification/ActivityClassificationRecords.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "common/valueEncoding.h"
#include "deviceDomain/DeviceRecords.h"
#include "extCommon/extModuleType.h"
#include "extendedBundle/ExtendedBundleRecords.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "extendedPipeBundle/ExtendedPipeBundleRecords.h"
#include "manualRecords/ManualDeviceRecords.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Pointing mode 3 hides the pointer off the display; curve 3 is the
// presenter's ballistics.
constexpr uint32_t kCurveSelector = 3;
constexpr uint32_t kPointingMode = 3;
// ActivityClassification statuses the application asks for.
constexpr uint8_t kActivityStatusEnable = 3;

// Reads the packet as raw bytes from the start of the struct, so indexes are byte offsets into
// hidPacket itself.
uint8_t byteAt(const hidPacket& packet, size_t index)
{
    return reinterpret_cast<const uint8_t*>(&packet)[index];
}

// The little-endian 16-bit word at packet bytes index, index + 1.
uint16_t wordAt(const hidPacket& packet, size_t index)
{
    // For example, bytes 0x34, 0x12 give 0x1234; building the word from single bytes keeps the
    // host's byte order out of it.
    return static_cast<uint16_t>(byteAt(packet, index) | (byteAt(packet, index + 1) << 8));
}

int16_t signedWordAt(const hidPacket& packet, size_t index)
{
    // Reinterprets the word as two's complement: 0xFFFE becomes -2.
    return static_cast<int16_t>(wordAt(packet, index));
}

// Both records of a sample from the packet; `sampleNumber` goes to byte 16.
void fillSample(vnx_DeviceSupport6AG_Output_s& record, const hidPacket& packet, int32_t sampleNumber)
{
    record.sampleNumber = sampleNumber;
    record.temperature = signedWordAt(packet, 6);
    // Layout: temperature at bytes 6-7, gyroscope x, y, z at 8-13, accelerometer x, y, z at 14-19;
    // for axis 2 that is gyroscope 12-13 and accelerometer 18-19.
    for (size_t axis = 0; axis < 3; ++axis) {
        record.accelerometer[axis] = signedWordAt(packet, 14 + 2 * axis);
        record.gyroscope[axis] = signedWordAt(packet, 8 + 2 * axis);
    }
    record.gyroscopeGlitch = 0;
}

// The event every report carries, with the presenter state as it stands.
PresenterEvent presenterEvent(int32_t dx, int32_t dy, uint8_t hotState, uint8_t pointerPressed)
{
    // Pair state and info word are read at call time, so an event built right after a status store
    // on this thread carries the new value.
    return PresenterEvent{1, presenterPairState.load(relaxed), dx, dy, hotState, pointerPressed,
                          presenterInfoWord.load(relaxed)};
}

int report(const PresenterEvent& event)
{
    // Maps reportPresenterEvent's success to the bridge's 0 and its failure to 1.
    return reportPresenterEvent(event) ? 0 : 1;
}

void takeIdentity(MotionBridgeState& bridge, const hidPacket& packet)
{
    // Only byte 0 comes from the packet; bytes 1-7 are filled later by makeDeviceIdentity.
    bridge.deviceIdentity[0] = packet.deviceNumber;
    bridge.deviceIdentitySeen = 1;
    // Pending tells the motion thread to run makePendingDevice; Seen keeps takeFirstIdentity from
    // overwriting the identity later.
    bridge.deviceIdentityPending = 1;
}

void takeFirstIdentity(MotionBridgeState& bridge, const hidPacket& packet)
{
    // Button and status packets supply an identity only until the first one is taken; a
    // receiverStatusIdentity packet replaces it at any time through takeIdentity.
    if (bridge.deviceIdentitySeen == 0) {
        takeIdentity(bridge, packet);
    }
}

int dispatchMotion(MotionBridgeState& bridge, const hidPacket& packet, vnx_DomainHandle_s* domain,
                   vnx_DeviceHandle_s* device)
{
    // Without a device the sample is dropped, but the packet can still supply the first identity
    // so that a device can be made.
    if (device == nullptr) {
        takeFirstIdentity(bridge, packet);
        return 0;
    }
    // A pointer press that came before any device is finished here, and this motion sample is used
    // up by it instead of going to the engine.
    if (bridge.cursorResetPending != 0) {
        resetCursorBounds(device);
        sendCursorReset(device);
        bridge.cursorResetPending = 0;
        return 0;
    }
    // Engine callbacks such as onDeviceOutput may run inside these two calls, on this thread.
    sendSample(device, packet);
    vnx_Domain_process(domain);
    return 0;
}

int dispatchButton(MotionBridgeState& bridge, const hidPacket& packet, vnx_DeviceHandle_s* device)
{
    // Byte 4 holds the button code; an unknown code returns 1 without touching the button state.
    switch (byteAt(packet, 4)) {
    case presenterButtonPointerDown:
        hotButtonState.store(0, relaxed);
        pointerButtonDown.store(1, relaxed);
        // A press resets the bounds and sends Recenter so the cursor starts over for each press;
        // with no device yet, the reset is left pending for dispatchMotion.
        if (device != nullptr) {
            resetCursorBounds(device);
            sendCursorReset(device);
        }
        bridge.cursorResetPending = device == nullptr ? 1 : 0;
        return report(presenterEvent(0, 0, 0, 1));
    case presenterButtonPointerUp:
        pointerButtonDown.store(0, relaxed);
        hotButtonState.store(0, relaxed);
        return report(presenterEvent(0, 0, 0, 0));
    case presenterButtonHotDown:
        pointerButtonDown.store(0, relaxed);
        hotButtonState.store(2, relaxed);
        return report(presenterEvent(0, 0, 2, 0));
    case presenterButtonHotUp:
        hotButtonState.store(0, relaxed);
        pointerButtonDown.store(0, relaxed);
        return report(presenterEvent(0, 0, 0, 0));
    case presenterButtonHotClick: {
        // A click has no up packet: the hot state is 1 only while this one event is reported, then
        // falls back to 0, so later motion events carry 0.
        hotButtonState.store(1, relaxed);
        const int result = report(presenterEvent(0, 0, 1, 0));
        hotButtonState.store(0, relaxed);
        return result;
    }
    default:
        return 1;
    }
}

int dispatchStatus(MotionBridgeState& bridge, const hidPacket& packet)
{
    // Paired, battery and firmware fall through to one report carrying the updated state; an
    // identity is taken without any report.
    switch (byteAt(packet, 4)) {
    case receiverStatusPaired:
        presenterPairState.store(1, relaxed);
        break;
    case receiverStatusIdentity:
        takeIdentity(bridge, packet);
        return 0;
    case receiverStatusBattery:
        // The battery byte replaces the whole info word, which it shares with the firmware value.
        presenterInfoWord.store(byteAt(packet, 6), relaxed);
        break;
    case receiverStatusFirmware: {
        uint64_t info = 0;
        // Packs bytes 6-13 little-endian: byte 6 becomes the lowest byte and byte 13 the highest.
        for (size_t i = 0; i < 8; ++i) {
            info |= static_cast<uint64_t>(byteAt(packet, 6 + i)) << (8 * i);
        }
        presenterInfoWord.store(info, relaxed);
        break;
    }
    default:
        return 1;
    }
    return report(presenterEvent(0, 0, 0, 0));
}

} // namespace

MotionBridgeState& motionBridge()
{
    // Function-local static: built on first use, one instance per process.
    static MotionBridgeState state;
    return state;
}

void resetMotionBridge()
{
    // Assigning a fresh state forgets currentDevice without removing it from the engine.
    motionBridge() = MotionBridgeState{};
}

int dispatchPacket(const hidPacket& packet, vnx_DomainHandle_s* domain, vnx_DeviceHandle_s* device)
{
    MotionBridgeState& bridge = motionBridge();
    // Identity from the first button or status packet; motion packets take it only while no device
    // exists (dispatchMotion).
    if (packet.kind == hidPacketKindButton || packet.kind == hidPacketKindStatus) {
        takeFirstIdentity(bridge, packet);
    }
    switch (packet.kind) {
    case hidPacketKindMotion:
        return dispatchMotion(bridge, packet, domain, device);
    case hidPacketKindButton:
        return dispatchButton(bridge, packet, device);
    case hidPacketKindStatus:
        return dispatchStatus(bridge, packet);
    default:
        // Unknown kinds return 1 with no state change.
        return 1;
    }
}

void makeDeviceIdentity(uint8_t* identity, size_t size, uint8_t* scd)
{
    // Byte 0, the device number, stays as taken from the packet; bytes 1-7 get 2 to 8 every time,
    // so two identities differ only in byte 0.
    for (uint8_t i = 1; i < 8; ++i) {
        identity[i] = static_cast<uint8_t>(i + 1);
    }
    // Zeroing first means a size beyond kDefaultScd leaves zeros after the copied calibration; a
    // smaller size copies only its prefix.
    std::memset(scd, 0, size);
    std::memcpy(scd, kDefaultScd.data(), std::min(size, kDefaultScd.size()));
}

vnx_DeviceHandle_s* createManualDevice(vnx_DomainHandle_s* domain, const uint8_t* identity,
                                       const vnx_scdData_s* scd)
{
    vnx_ManualDevice_Config_s config;
    // The config is initialised before the null checks, which return null without creating
    // anything.
    vnx_ManualDevice_initConfig(&config);
    if (scd == nullptr || identity == nullptr) {
        return nullptr;
    }
    uint16_t size = 0;
    // The leading 16-bit size field is read in host byte order; the copy below takes `size` bytes
    // from the very start, the size field included.
    std::memcpy(&size, scd, sizeof size);
    // A block that does not fit the Config would be cut and refused anyway.
    if (size >= sizeof config.scd) {
        return nullptr;
    }
    std::memcpy(config.id, identity, sizeof config.id);
    std::memcpy(config.scd.bytes, scd, size);
    return vnx_Domain_createDevice(domain, vnx_ManualDevice_upCastConfig(&config));
}

vnx_DeviceHandle_s* makePendingDevice(vnx_DomainHandle_s* domain)
{
    MotionBridgeState& bridge = motionBridge();
    // Cleared first so the flag is used up even when no device results.
    bridge.deviceIdentityPending = 0;
    uint8_t scd[kDefaultScdSize];
    makeDeviceIdentity(bridge.deviceIdentity, sizeof scd, scd);
    // Same identity and a live device: it is reused rather than removed and recreated, which would
    // restart the sample numbering.
    if (bridge.currentDevice != nullptr &&
        std::memcmp(bridge.currentDeviceIdentity, bridge.deviceIdentity, sizeof bridge.deviceIdentity) == 0) {
        return bridge.currentDevice;
    }
    // Removed through a ManualDevice command before the next device is created; sampleNumberDevice
    // is cleared so the next sample restarts numbering.
    if (bridge.currentDevice != nullptr) {
        vnx_ManualDevice_Command_s remove;
        vnx_ManualDevice_initCommand(&remove);
        remove.code = VNX_MANUAL_DEVICE_COMMAND_REMOVE;
        vnx_Device_sendCommand(bridge.currentDevice, vnx_ManualDevice_upCastCommand(&remove));
        bridge.currentDevice = nullptr;
        bridge.sampleNumberDevice = nullptr;
    }
    vnx_DeviceHandle_s* device =
        createManualDevice(domain, bridge.deviceIdentity, reinterpret_cast<const vnx_scdData_s*>(scd));
    // Stored even when null, and the identity is copied as well, so the next call with this
    // identity finds no current device and tries creating again.
    bridge.currentDevice = device;
    std::memcpy(bridge.currentDeviceIdentity, bridge.deviceIdentity, sizeof bridge.deviceIdentity);
    return device;
}

void onDomainStatus(vnx_DomainHandle_s*, const vnx_StructStatus_s*, void*) {}

void onDeviceAdded(vnx_DeviceHandle_s* device, void*)
{
    vnx_Device_Config_s config;
    vnx_Device_initConfig(&config);
    // Each failing step returns quietly, leaving the device unconfigured, unopened or without a
    // listener; each later step depends on the earlier ones.
    if (vnx_Device_getConfig(device, vnx_Device_upCastConfig(&config)) < 0) {
        return;
    }
    config.typeId = VNX_TYPE_EXTENDED_PIPE_BUNDLE;
    config.sampleBaseWidth = 8;
    config.logRawInput = 0;
    config.logOutput = 0;
    if (vnx_Device_setConfig(device, vnx_Device_upCastConfig(&config)) < 0) {
        return;
    }
    if (vnx_Device_open(device) < 0) {
        return;
    }
    // The listener is registered only after a successful open, so onModuleReady and onDeviceOutput
    // are not set up for a device that failed to open.
    vnx_Device_registerDeviceListener(device, isActivityStatus, onModuleReady, nullptr, onDeviceOutput, nullptr);
}

void onDeviceRemoved(vnx_DeviceHandle_s* device, void*)
{
    // Unregisters the same callbacks that onDeviceAdded registered.
    vnx_Device_unregisterDeviceListener(device, isActivityStatus, onModuleReady, nullptr, onDeviceOutput,
                                        nullptr);
}

// The type test's result is discarded; the call has no effect on the bridge.
void isActivityStatus(vnx_DeviceHandle_s*, const vnx_StructStatus_s* status, void*)
{
    // The application takes nothing from activity statuses.
    if (status != nullptr) {
        (void)vnx_StructStatus_isA(&status->header, VNX_TYPE_ACTIVITY_CLASSIFICATION);
    }
}

void onModuleReady(vnx_DeviceHandle_s* device, void*)
{
    // Stops at the first failing step, which also skips the activity setup. configureCursor resets
    // and sends the full extent, and the explicit full-extent bounds follow the pointer scale.
    if (configureCursor(device) < 0 || setCursorConfigFloat(device, 1.0f) < 0 ||
        sendCursorBounds(device, 0, 0, static_cast<int32_t>(kCursorExtentX),
                         static_cast<int32_t>(kCursorExtentY)) < 0) {
        return;
    }
    vnx_ActivityClassification_Config_s activity;
    vnx_ActivityClassification_initConfig(&activity);
    if (vnx_Device_getConfig(device, vnx_ActivityClassification_upCastConfig(&activity)) < 0) {
        return;
    }
    activity.statusEnable = kActivityStatusEnable;
    vnx_Device_setConfig(device, vnx_ActivityClassification_upCastConfig(&activity));
}

void onDeviceOutput(vnx_DeviceHandle_s*, size_t count, const vnx_StructOutput_s** outputs,
                    const vnx_StructFormat_s**, int, void*)
{
    // Each of the `count` entries is then checked on its own for null, type and size.
    if (outputs == nullptr) {
        return;
    }
    MotionBridgeState& bridge = motionBridge();
    for (size_t i = 0; i < count; ++i) {
        const vnx_StructOutput_s* output = outputs[i];
        // x and y lie at bytes 20-27: a shorter record does not hold them.
        if (output == nullptr || output->header.type != VNX_TYPE_EXTENDED_CURSOR ||
            output->header.size < offsetof(vnx_ExtendedCursor_Output_s, y) + sizeof(int32_t)) {
            continue;
        }
        int32_t x = 0;
        int32_t y = 0;
        // Copied byte by byte at their offsets, because the size check covers the record only up
        // to y, not the whole struct.
        const auto* bytes = reinterpret_cast<const uint8_t*>(output);
        std::memcpy(&x, bytes + offsetof(vnx_ExtendedCursor_Output_s, x), sizeof x);
        std::memcpy(&y, bytes + offsetof(vnx_ExtendedCursor_Output_s, y), sizeof y);
        // An unchanged position reports nothing, so no event with dx = dy = 0 comes from here.
        if (x == bridge.lastCursorX && y == bridge.lastCursorY) {
            continue;
        }
        // Subtraction in uint32_t wraps instead of overflowing. For example, last x 100 and x 103
        // give dx 3, and last y 50 and y 40 give dy 10, so y is inverted.
        const auto dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(bridge.lastCursorX));
        const auto dy = static_cast<int32_t>(static_cast<uint32_t>(bridge.lastCursorY) - static_cast<uint32_t>(y));
        bridge.lastCursorX = x;
        bridge.lastCursorY = y;
        PVTimingTrace::mark(PVTimingStep::Reported, dx, dy);
        reportPresenterEvent(presenterEvent(dx, dy, hotButtonState.load(relaxed), pointerButtonDown.load(relaxed)));
    }
}

int sendSample(vnx_DeviceHandle_s* device, const hidPacket& packet)
{
    MotionBridgeState& bridge = motionBridge();
    // A new device restarts the running sample number so that it does not continue the previous
    // device's count.
    if (bridge.sampleNumberDevice != device) {
        bridge.sampleNumberDevice = device;
        bridge.sampleNumbers.restart();
    }
    vnx_DeviceSupport6AG_Output_s motion;
    vnx_DeviceSupport6AG_Format_s motionFormat;
    vnx_ButtonActivity_Output_s buttons;
    vnx_ButtonActivity_Format_s buttonsFormat;
    vnx_DeviceSupport6AG_initOutput(&motion);
    vnx_DeviceSupport6AG_initFormat(&motionFormat);
    vnx_ButtonActivity_initOutput(&buttons);
    vnx_ButtonActivity_initFormat(&buttonsFormat);
    // The packet's 16-bit counter at bytes 4-5 becomes a running sample number through
    // sampleNumbers.
    fillSample(motion, packet, bridge.sampleNumbers.next(wordAt(packet, 4)));
    // The presenter's buttons never reach the engine.
    buttons.activity = VNX_BUTTON_ACTIVITY_DERIVE;
    buttons.buttons = 0;
    buttons.wheel = 0;
    const vnx_StructOutput_s* outputs[] = {&motion.output, &buttons.output};
    const vnx_StructFormat_s* formats[] = {&motionFormat, &buttonsFormat};
    // Both records go in one call: 2 is the length of outputs and formats.
    return vnx_Device_sendInput(device, 2, outputs, formats);
}

int configureCursor(vnx_DeviceHandle_s* device)
{
    vnx_ExtendedCursor_Config_s config;
    vnx_ExtendedCursor_initConfig(&config);
    // Resetting the origin here makes the bounds sent below always the full extent.
    resetCursorOrigin();
    int result = vnx_Device_getConfig(device, vnx_ExtendedCursor_upCastConfig(&config));
    if (result < 0) {
        return result;
    }
    // The angle the display spans seen from the presenter: its diagonal
    // direction's share of a 90-degree field at a distance of 138 units.
    const double diagonal = std::atan(static_cast<double>(kCursorExtentX) / kCursorExtentY);
    config.viewingAngle = static_cast<float>(2.0 * std::atan2(std::sin(diagonal) * 90.0 * 0.5, 138.0));
    config.curveSelector = kCurveSelector;
    config.pointingMode = kPointingMode;
    MotionBridgeState& bridge = motionBridge();
    // Bounds go out before setConfig, so a failure here returns before the new angle, curve and
    // mode are written.
    result = sendCursorBounds(device, bridge.cursorLeft, bridge.cursorTop, bridge.cursorRight, bridge.cursorBottom);
    if (result < 0) {
        return result;
    }
    return vnx_Device_setConfig(device, vnx_ExtendedCursor_upCastConfig(&config));
}

int setCursorConfigFloat(vnx_DeviceHandle_s* device, float value)
{
    vnx_ExtendedCursor_Config_s config;
    vnx_ExtendedCursor_initConfig(&config);
    const int result = vnx_Device_getConfig(device, vnx_ExtendedCursor_upCastConfig(&config));
    if (result < 0) {
        return result;
    }
    vnx_Number32_u word{};
    // With 16 fraction bits, 1.0 becomes 0x10000 in word.fixed.
    vnx_setFloat32(value, 16, &word);
    config.standardCursor.pointerScale = word.fixed;
    return vnx_Device_setConfig(device, vnx_ExtendedCursor_upCastConfig(&config));
}

int sendCursorBounds(vnx_DeviceHandle_s* device, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    vnx_ExtendedCursor_Command_s command;
    vnx_ExtendedCursor_initCommand(&command);
    command.code = ZEPHRA_CURSOR_COMMAND_SET_BOUNDS;
    // The same rectangle serves as both the display area and the pointer limits.
    command.data.setBounds.osdBounds = {left, top, right, bottom};
    command.data.setBounds.pointerLimits = {left, top, right, bottom};
    return vnx_Device_sendCommand(device, vnx_ExtendedCursor_upCastCommand(&command));
}

int sendCursorReset(vnx_DeviceHandle_s* device)
{
    vnx_ExtendedCursor_Command_s command;
    vnx_ExtendedCursor_initCommand(&command);
    command.code = ZEPHRA_CURSOR_COMMAND_RECENTER;
    return vnx_Device_sendCommand(device, vnx_ExtendedCursor_upCastCommand(&command));
}

int resetCursorBounds(vnx_DeviceHandle_s* device)
{
    resetCursorOrigin();
    const MotionBridgeState& bridge = motionBridge();
    return sendCursorBounds(device, bridge.cursorLeft, bridge.cursorTop, bridge.cursorRight, bridge.cursorBottom);
}

void resetCursorOrigin()
{
    MotionBridgeState& bridge = motionBridge();
    bridge.cursorLeft = 0;
    bridge.cursorTop = 0;
    bridge.cursorRight = static_cast<int32_t>(kCursorExtentX);
    bridge.cursorBottom = static_cast<int32_t>(kCursorExtentY);
}

int reconfigureCursor(int)
{
    configureCursor(motionBridge().currentDevice);
    return 0;
}

void onDeviceEvent(vnx_DeviceHandle_s* device, int value)
{
    if (value == 2) {
        configureCursor(device);
    }
}

const char* getDeviceName(vnx_DeviceHandle_s* device)
{
    static char name[40];
    // Set before the call so the buffer holds an empty string if vnx_Device_getName writes
    // nothing.
    name[0] = '\0';
    vnx_Device_getName(device, sizeof name, name);
    return name;
}

int setBundleConfigField(vnx_DeviceHandle_s* device, uint32_t value)
{
    vnx_ExtendedBundle_Config_s config;
    vnx_ExtendedBundle_initConfig(&config);
    // Read-modify-write: only the one field changes, and the rest keeps the device's current
    // config.
    const int result = vnx_Device_getConfig(device, vnx_ExtendedBundle_upCastConfig(&config));
    if (result < 0) {
        return result;
    }
    config.cursorWakeOnShakeConfig.mode = value;
    return vnx_Device_setConfig(device, vnx_ExtendedBundle_upCastConfig(&config));
}

int setPipeBundleConfigField(vnx_DeviceHandle_s* device, uint8_t value)
{
    vnx_ExtendedPipeBundle_Config_s config;
    vnx_ExtendedPipeBundle_initConfig(&config);
    // Same read-modify-write as setBundleConfigField, on the pipe bundle's config.
    const int result = vnx_Device_getConfig(device, vnx_ExtendedPipeBundle_upCastConfig(&config));
    if (result < 0) {
        return result;
    }
    config.motionPipeEnabled = value;
    return vnx_Device_setConfig(device, vnx_ExtendedPipeBundle_upCastConfig(&config));
}

void unpackSample(vnx_DeviceSupport6AG_Output_s* record, const hidPacket& packet)
{
    if (record != nullptr) {
        // Unlike sendSample, this uses the raw counter directly: bytes 4-5 of 0xFFFF give sample
        // number -1.
        fillSample(*record, packet, signedWordAt(packet, 4));
    }
}

int32_t swapBytes16(uint16_t value)
{
    // For example, 0x0180 swaps to 0x8001, which as int16_t is -32767.
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 8) | (value << 8)));
}

int initSampleTime(vnx_StructConfig_s* record)
{
    if (record == nullptr) {
        return 0;
    }
    record->result = 0x80000000u;
    record->extra = 0;
    return 1;
}
