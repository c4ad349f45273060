/*
 * Routes config and command records. Device records are handled by the host itself; every other
 * record goes to the running module, or answers NOT_ACTIVE without one. setDeviceConfig checks a
 * new Device config before it touches anything. It then applies capture log switches, a module
 * type change (which destroys the module, so the next initializeModule makes the new type), an
 * output interface change, a ring resize and the counter width, and finally stores the whole
 * config. reply() turns a result into an asynchronous Status record when the request asks for one
 * and the module has not already sent one, which is why statusSent_ is cleared right before each
 * call into the module.
 */
#include <algorithm>
#include <cstring>

#include "captureLog/captureLog.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "extCommon/extModuleType.h"
#include "extCommon/extStatusCode.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"
#include "moduleManager/ModuleManager.h"

namespace vnx {

namespace {

/// Device command codes.
enum DeviceCommand : uint32_t
{
    kCommandNone = 0,
    // Destroys the module; a new one is made when initializeModule next runs.
    kCommandRestartModule = 1,
    kCommandClearDcd = 2,
    kCommandOpen = 3,
    kCommandClose = 4,
};

bool isDeviceRecord(const vnx_Struct_s& header, uint8_t kind)
{
    // Type and kind must both match, so a Device command is never read as a Device config.
    return header.type == VNX_TYPE_DEVICE && header.kind == kind;
}

} // namespace

int ModuleManager::getConfig(vnx_StructConfig_s* config) const
{
    if (config == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (isDeviceRecord(config->header, VNX_KIND_CONFIG)) {
        // The stored config is copied into the caller's record; a false from the copy answers
        // INVALID_PARAMETER.
        return vnx_StructConfig_copy(&config_.config.header, &config->header) ? VNX_STATUS_SUCCESS
                                                                          : VNX_STATUS_INVALID_PARAMETER;
    }
    if (module_ == nullptr) {
        return VNX_STATUS_NOT_ACTIVE;
    }
    return module_->getConfig(config);
}

int ModuleManager::setConfig(const vnx_StructConfig_s* config)
{
    if (config == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (isDeviceRecord(config->header, VNX_KIND_CONFIG)) {
        const vnx_Device_Config_s* device = vnx_Device_dynamicDownCastConstConfig(config);
        // Only the exact size is accepted: a record of any other size, even a larger one, is
        // refused.
        if (device == nullptr || config->header.size != sizeof(vnx_Device_Config_s)) {
            return VNX_STATUS_INVALID_PARAMETER;
        }
        return reply(*config, setDeviceConfig(*device));
    }
    if (module_ == nullptr) {
        return VNX_STATUS_NOT_ACTIVE;
    }
    // Cleared so that reply() counts only a status the module sends during this call.
    statusSent_ = false;
    return reply(*config, module_->setConfig(config));
}

int ModuleManager::setDeviceConfig(const vnx_Device_Config_s& config)
{
    // A refused config changes nothing: every check comes before the first
    // effect.
    if (config.sampleBaseWidth != 8 && config.sampleBaseWidth != 32) {
        return VNX_STATUS_INVALID_CONFIG;
    }
    // A ring of 20000 samples is refused here; one of 16384 is accepted.
    if (config.maxBufferedSamplesToProcess > kMaxBufferedSamples) {
        VNX_LOGF(dftLog_, log::WARN, "Refused a ring of %llu samples: at most %llu",
                 static_cast<unsigned long long>(config.maxBufferedSamplesToProcess),
                 static_cast<unsigned long long>(kMaxBufferedSamples));
        return VNX_STATUS_INVALID_CONFIG;
    }
    // A new output interface of the running module must be one it has.
    if (module_ != nullptr && config.typeId == config_.typeId && config.inputId == config_.inputId &&
        config.outputId != config_.outputId &&
        std::max(config.outputId, 0) >= module_->getOutputInterfaceCount()) {
        // A module with two output interfaces refuses outputId 2 here; an outputId of -1 counts as
        // 0 and passes.
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // The interfaces may have changed with the settings.
    inputMatch_.forget();
    // Every change is judged against the settings before this record, also
    // after a new module type has stored it.
    const vnx_Device_Config_s previous = config_;
    int result = VNX_STATUS_SUCCESS;
    // Switching a log off drops its writer; switching it on without a module only takes effect
    // when the config is stored, and initializeModule opens the log later.
    if (config.logRawInput != config_.logRawInput) {
        if (config.logRawInput == 0) {
            rawLog_.reset();
        } else if (module_ != nullptr) {
            vnx_dcdMemory_s dcd;
            std::memset(&dcd, 0, sizeof dcd);
            int offset = 0;
            // The raw log starts with the DCD the running module holds now; config_.logRawInput is
            // set first, since the log's subject points at config_.
            const bool haveDcd = module_->getDcd(&dcd.head, sizeof dcd, offset) == VNX_STATUS_SUCCESS;
            config_.logRawInput = config.logRawInput;
            openRawInputLog(haveDcd ? &dcd.head : nullptr);
        }
    }
    if (config.logOutput != config_.logOutput) {
        if (config.logOutput == 0) {
            outputLog_.reset();
        } else if (module_ != nullptr) {
            config_.logOutput = config.logOutput;
            openOutputLog();
        }
    }
    if (config.typeId != config_.typeId) {
        // Destroying the module is enough: the next initializeModule reads the new type id from
        // config_.
        config_ = config;
        result = destroyModule();
    } else if (config.inputId == config_.inputId && config.outputId != config_.outputId && module_ != nullptr) {
        const int previous = config_.outputId;
        // shapeOutputs reads config_.outputId, so the new id is put in place for the call; a
        // failed shape answers INVALID_PARAMETER.
        config_.outputId = config.outputId;
        if (!shapeOutputs()) {
            result = VNX_STATUS_INVALID_PARAMETER;
        }
        config_.outputId = previous;
    }
    // A new ring size drops the ring and every buffered sample; the next sample makes it again.
    if (config.maxBufferedSamplesToProcess != previous.maxBufferedSamplesToProcess && ring_ != nullptr) {
        ring_.reset();
        ringSize_ = 0;
        stored_ = 0;
    }
    if (config.sampleBaseWidth == 8) {
        // A counter already present is kept, so its state carries over.
        if (!counter_.has_value()) {
            counter_.emplace();
        }
    } else {
        counter_.reset();
    }
    // The config is stored whole, even when destroyModule or shapeOutputs returned an error.
    config_ = config;
    return result;
}

int ModuleManager::sendCommand(const vnx_StructCommand_s* command)
{
    if (command == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // The command is read as a config-shaped request; reply() uses only its header, result and
    // extra.
    const vnx_StructConfig_s& request = *reinterpret_cast<const vnx_StructConfig_s*>(command);
    if (vnx_StructCommand_isA(&command->header, VNX_TYPE_EXTENDED_CURSOR)) {
        const vnx_ExtendedCursor_Command_s* cursor = vnx_ExtendedCursor_dynamicDownCastConstCommand(command);
        // SET_BOUNDS is remembered for the raw log, but the command is not consumed: it still goes
        // on to the module below.
        if (cursor != nullptr && cursor->code == ZEPHRA_CURSOR_COMMAND_SET_BOUNDS) {
            bounds_ = cursor->data.setBounds;
            boundsKnown_ = true;
            if (rawLog_ != nullptr && rawLog_->isOpen()) {
                capture::logBoundsData(*rawLog_, bounds_);
            }
        }
    }
    if (isDeviceRecord(command->header, VNX_KIND_COMMAND)) {
        const vnx_Device_Command_s* device = vnx_Device_dynamicDownCastConstCommand(command);
        if (device == nullptr) {
            return VNX_STATUS_INVALID_PARAMETER;
        }
        return reply(request, deviceCommand(device->code));
    }
    if (module_ == nullptr) {
        return VNX_STATUS_NOT_ACTIVE;
    }
    statusSent_ = false;
    return reply(request, module_->sendCommand(command));
}

int ModuleManager::deviceCommand(uint32_t code)
{
    switch (code) {
    case kCommandNone:
        return VNX_STATUS_SUCCESS;
    case kCommandRestartModule:
        return destroyModule();
    case kCommandClearDcd:
        return clearDcd();
    case kCommandOpen:
        // Open and close are handed to the device, which owns that state.
        return device_ != nullptr ? device_->open() : VNX_STATUS_DEVICE_INVALID_ID;
    case kCommandClose:
        return device_ != nullptr ? device_->close() : VNX_STATUS_DEVICE_INVALID_ID;
    default:
        return VNX_STATUS_INVALID_PARAMETER;
    }
}

int ModuleManager::reply(const vnx_StructConfig_s& request, int result)
{
    const uint8_t kind = request.header.kind;
    // Only config and command requests can be answered with a Status.
    if (kind != VNX_KIND_CONFIG && kind != VNX_KIND_COMMAND) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // A request with result 0 asks for no Status, so the result is returned directly.
    if (statusSent_ || request.result == 0) {
        return result;
    }
    vnx_StructStatus_s* status = ModuleFactory::createStatus(request.header.type);
    if (status == nullptr) {
        return VNX_STATUS_OUT_OF_MEMORY;
    }
    // The instance id and extra are copied from the request so the client can match the answer to
    // it.
    status->header.instanceId = request.header.instanceId;
    status->extra = request.extra;
    status->result = static_cast<uint32_t>(result);
    // The record is destroyed right after the callback, so a listener must copy what it keeps;
    // statusCallback also sets statusSent_.
    statusCallback(deviceSelf(), status);
    ModuleFactory::destroyStatus(status);
    return VNX_STATUS_ASYNC_PENDING;
}

} // namespace vnx
