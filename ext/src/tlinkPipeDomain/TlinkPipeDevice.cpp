/*
 * Runs a link-protocol device over three named pipes, whose names come from the stored Config.
 * open() opens the in-pipe for reading and the out-pipe and pass-through pipe for writing, then
 * opens TlinkDevice and registers this object as its receiver. Each process() call reads a bounded
 * number of frames from the in-pipe into the device with deviceIoSend. Any frame the device
 * answers as unrecognised is copied to the pass-through pipe. Bytes the device sends back arrive
 * in deviceIoReceive and go to the out-pipe. Config and Command records of this device's own type
 * are handled here; all other records go to TlinkDevice.
 */
#include "tlinkPipeDomain/TlinkPipeDevice.h"

#include <cstring>

#include "common/statusCode.h"
#include "common/stringTable.h"
#include "extCommon/extStatusCode.h"
#include "tlinkPipeDomain/TlinkPipeCoordinator.h"

namespace vnx {

namespace {

/// A pipe name of a Config as a string: at most its 32 characters, also
/// when the field has no terminating zero.
struct PipeName
{
    // strnlen is bounded by the field size, so a full 32-character field with no zero gives length
    // 32 and the terminator lands in text[32]; that is why text has one byte more than the field.
    explicit PipeName(const char (&field)[VNX_TLINK_PIPE_NAME_SIZE])
    {
        const size_t length = strnlen(field, sizeof field);
        std::memcpy(text, field, length);
        text[length] = '\0';
    }
    // A field whose first byte is zero counts as empty, and open() refuses it.
    bool empty() const { return text[0] == '\0'; }
    char text[VNX_TLINK_PIPE_NAME_SIZE + 1];
};

// Both type and kind must match; a record of another type or kind goes to TlinkDevice instead.
bool isOwnRecord(const vnx_Struct_s& header, uint8_t kind)
{
    return header.type == VNX_TYPE_TLINK_PIPE_DEVICE && header.kind == kind;
}

} // namespace

TlinkPipeDevice::TlinkPipeDevice(TlinkPipeCoordinator* coordinator)
    : TlinkDevice(nullptr), pipeCoordinator_(coordinator)
{
    // Starting from the initialised Config means getConfig answers even before any setConfig.
    vnx_TlinkPipeDevice_initConfig(&pipeConfig_);
}

TlinkPipeDevice::~TlinkPipeDevice()
{
    // The data-off request of the close still goes out through the pipes.
    if (isOpen()) {
        close();
    }
    // Undoes the registration made by open(); it also runs when the device was never opened or
    // already closed.
    deviceIoRegisterReceiver(nullptr);
}

uint8_t TlinkPipeDevice::getType() const
{
    return VNX_TYPE_TLINK_PIPE_DEVICE;
}

DomainInterface* TlinkPipeDevice::getDomain() const
{
    return pipeCoordinator_;
}

// A null record or one of another type or kind is passed to TlinkDevice. An own record that fails
// the downcast is INVALID_PARAMETER. While open, the pipe names in use cannot be changed.
// Otherwise the whole struct is copied.
int TlinkPipeDevice::setConfig(const vnx_StructConfig_s* config)
{
    if (config == nullptr || !isOwnRecord(config->header, VNX_KIND_CONFIG)) {
        return TlinkDevice::setConfig(config);
    }
    const vnx_TlinkPipeDevice_Config_s* own = vnx_TlinkPipeDevice_dynamicDownCastConstConfig(config);
    if (own == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (isOpen()) {
        return VNX_STATUS_UNSUPPORTED_CONFIG;
    }
    std::memcpy(&pipeConfig_, own, sizeof pipeConfig_);
    return VNX_STATUS_SUCCESS;
}

// Mirrors setConfig: foreign or null records go to TlinkDevice, and an own record gets a byte copy
// of the stored Config, also while open.
int TlinkPipeDevice::getConfig(vnx_StructConfig_s* config) const
{
    if (config == nullptr || !isOwnRecord(config->header, VNX_KIND_CONFIG)) {
        return TlinkDevice::getConfig(config);
    }
    vnx_TlinkPipeDevice_Config_s* own = vnx_TlinkPipeDevice_dynamicDownCastConfig(config);
    if (own == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    std::memcpy(own, &pipeConfig_, sizeof pipeConfig_);
    return VNX_STATUS_SUCCESS;
}

int TlinkPipeDevice::sendCommand(const vnx_StructCommand_s* command)
{
    if (command == nullptr || !isOwnRecord(command->header, VNX_KIND_COMMAND)) {
        return TlinkDevice::sendCommand(command);
    }
    const vnx_TlinkPipeDevice_Command_s* own = vnx_TlinkPipeDevice_dynamicDownCastConstCommand(command);
    // DESTROY is the only command code accepted here.
    if (own == nullptr || own->code != VNX_TLINK_PIPE_DEVICE_COMMAND_DESTROY) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    VNX_LOGF(dftLog_, log::INFO, "sendCommand: Destroy device");
    // Removal runs inside guarded, so a device removed by its own command is not torn down while
    // sendCommand is still on the stack.
    return guarded([&] { return removeFromDomain(); });
}

int TlinkPipeDevice::removeFromDomain()
{
    // Without a coordinator there is no domain to leave, and the answer is DEVICE_NOT_FOUND.
    return pipeCoordinator_ != nullptr ? pipeCoordinator_->deviceRemove(this) : VNX_STATUS_DEVICE_NOT_FOUND;
}

int TlinkPipeDevice::open()
{
    const PipeName in(pipeConfig_.inPipe);
    const PipeName out(pipeConfig_.outPipe);
    const PipeName passThrough(pipeConfig_.passThroughPipe);
    VNX_LOGF(dftLog_, log::INFO, "Open Device\n    In:       %s\n    Out       %s\n    Passthru: %s", in.text,
             out.text, passThrough.text);
    // All three names are needed; one empty name stops open() before any pipe is touched.
    if (in.empty() || out.empty() || passThrough.empty()) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // readFlush runs only when the open succeeded, and its status shares the in-pipe's warning.
    int status = tlinkInPipe_.open(in.text, NamedPipe::ACCESS_READ, NamedPipe::CREATE_BY_PROPERTY);
    if (status == VNX_STATUS_SUCCESS) {
        status = tlinkInPipe_.readFlush();
    }
    if (status != VNX_STATUS_SUCCESS) {
        VNX_LOGF(dftLog_, log::WARN, "Open tlinkInPipe Failed: %s", vnx_statusToString(status));
    }
    status = tlinkOutPipe_.open(out.text, NamedPipe::ACCESS_WRITE, NamedPipe::CREATE_BY_PROPERTY);
    if (status != VNX_STATUS_SUCCESS) {
        VNX_LOGF(dftLog_, log::WARN, "Open tlinkOutPipe Failed: %s", vnx_statusToString(status));
    }
    status =
        tlinkPassThroughPipe_.open(passThrough.text, NamedPipe::ACCESS_WRITE, NamedPipe::CREATE_BY_PROPERTY);
    if (status != VNX_STATUS_SUCCESS) {
        VNX_LOGF(dftLog_, log::WARN, "Open tlinkPassThroughPipe Failed: %s", vnx_statusToString(status));
    }
    // Each open failure above is only logged; this check on all three pipes decides. Any pipe that
    // is not open closes the others too, so no half-open set remains.
    if (!tlinkInPipe_.isOpen() || !tlinkOutPipe_.isOpen() || !tlinkPassThroughPipe_.isOpen()) {
        tlinkInPipe_.close();
        tlinkOutPipe_.close();
        tlinkPassThroughPipe_.close();
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // A failure here is only logged; open() returns the status of registering as receiver.
    const int opened = TlinkDevice::open();
    if (opened != VNX_STATUS_SUCCESS) {
        VNX_LOGF(dftLog_, log::WARN, "%s = %d:%s", "TlinkDevice::open()", opened, vnx_statusToString(opened));
    }
    return deviceIoRegisterReceiver(this);
}

int TlinkPipeDevice::close()
{
    return TlinkDevice::close();
}

int TlinkPipeDevice::process()
{
    if (!isOpen()) {
        // A closed device has nothing to read, and the call is a successful no-op.
        return VNX_STATUS_SUCCESS;
    }
    if (!tlinkInPipe_.isOpen()) {
        VNX_LOGF(dftLog_, log::INFO, "process() but input pipe is not open.");
        return VNX_STATUS_SUCCESS;
    }
    // A listener may remove the device while a report is handled: it goes
    // once this pass is over.
    return guarded([&] {
        const int ended = readReports();
        // IO_NOT_READY (pipe empty) and 0 (share read) are the normal ends; any other read status
        // closes the device and reports an IO error.
        if (ended != VNX_STATUS_IO_NOT_READY && ended != VNX_STATUS_SUCCESS) {
            VNX_LOGF(dftLog_, log::WARN, "process() Unexpected error from tlinkInPipe_.read");
            close();
            sendStatus(VNX_STATUS_IO_ERROR, VNX_TLINK_DEVICE_STATUS_DEVICE);
        }
        // The device's own processing runs after the reading, also after an error close.
        return TlinkDevice::process();
    });
}

int TlinkPipeDevice::readReports()
{
    uint8_t report[TlinkPipe::kMaxPayload];
    // With 300 frames waiting, the first call reads 256 and returns 0. The next call reads 44, and
    // its 45th read ends it with the pipe's status.
    for (size_t frames = 0; frames < kMaxFramesPerProcess; ++frames) {
        size_t length = 0;
        const int status = tlinkInPipe_.read(report, sizeof report, &length);
        if (status != VNX_STATUS_SUCCESS) {
            return status;
        }
        // Only the answer WARNING_IO_UNRECOGNIZED_MSG sends the frame on, unchanged and with its
        // own length.
        if (deviceIoSend(report, length) == VNX_STATUS_WARNING_IO_UNRECOGNIZED_MSG) {
            tlinkPassThroughPipe_.write(report, length);
        }
    }
    return VNX_STATUS_SUCCESS;
}

int TlinkPipeDevice::deviceIoReceive(DeviceIOInterface*, const void* bytes, size_t length)
{
    // The write's status is the answer to the device.
    return tlinkOutPipe_.write(bytes, length);
}

} // namespace vnx
