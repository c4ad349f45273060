/*
 * Exports the device half of the flat API as thin wrappers. Each call hands its client handle to
 * onDevice. onDevice finds the live device handle, counts the call on it and on its domain handle,
 * and runs the lambda under an exception guard. It returns the given failure value (kInvalid, 0 or
 * null) when the handle is not live or the lambda throws. Each lambda either edits the handle's
 * callback lists or forwards to the device operation of the same name and returns its answer
 * unchanged.
 */
#include "deviceApi/deviceApi.h"

#include "common/statusCode.h"
#include "deviceApi/apiCalls.h"

using namespace vnx::api;

extern "C" {

// Each non-null function is erased and then added again with the same user pointer, so registering
// a pair twice leaves one entry, now at the end of its list. Null functions leave their lists
// untouched, and no callback runs here.
int vnx_Device_registerDeviceListener(vnx_DeviceHandle_s* client, vnx_DeviceStatusCallback_f status,
                                      vnx_ModuleReadyCallback_f moduleReady,
                                      vnx_MotionInputCallback_f motionInput,
                                      vnx_MotionOutputCallback_f motionOutput, void* user)
{
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s& handle, vnx::DeviceInterface&) {
        registerCallback(handle.statusCallbacks, status, user);
        registerCallback(handle.moduleReadyCallbacks, moduleReady, user);
        registerCallback(handle.motionInputCallbacks, motionInput, user);
        registerCallback(handle.motionOutputCallbacks, motionOutput, user);
        return VNX_STATUS_SUCCESS;
    });
}

// Only entries equal in both function and user pointer go; the same function registered with
// another user pointer stays. Nothing is called back on removal.
int vnx_Device_unregisterDeviceListener(vnx_DeviceHandle_s* client, vnx_DeviceStatusCallback_f status,
                                        vnx_ModuleReadyCallback_f moduleReady,
                                        vnx_MotionInputCallback_f motionInput,
                                        vnx_MotionOutputCallback_f motionOutput, void* user)
{
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s& handle, vnx::DeviceInterface&) {
        unregisterCallback(handle.statusCallbacks, status, user);
        unregisterCallback(handle.moduleReadyCallbacks, moduleReady, user);
        unregisterCallback(handle.motionInputCallbacks, motionInput, user);
        unregisterCallback(handle.motionOutputCallbacks, motionOutput, user);
        return VNX_STATUS_SUCCESS;
    });
}

int vnx_Device_getConfig(vnx_DeviceHandle_s* client, vnx_StructConfig_s* config)
{
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        return device.getConfig(config);
    });
}

int vnx_Device_setConfig(vnx_DeviceHandle_s* client, const vnx_StructConfig_s* config)
{
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        return device.setConfig(config);
    });
}

int vnx_Device_sendCommand(vnx_DeviceHandle_s* client, const vnx_StructCommand_s* command)
{
    // The command may remove the device: nothing of it is touched after the
    // device's answer.
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        // The depths onDevice raised keep the device handle and its domain handle allocated until
        // leaveDeviceCall runs, even when the command ends the device handle.
        return device.sendCommand(command);
    });
}

uint8_t vnx_Device_getType(vnx_DeviceHandle_s* client)
{
    // The explicit uint8_t makes Result the type id's type; deduced from the literal 0 it would be
    // int. A handle that is not live answers 0.
    return onDevice<uint8_t>(
        client, 0, [](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) { return device.getType(); });
}

int vnx_Device_getGuid(vnx_DeviceHandle_s* client, vnx_DomainGuid_s* guid)
{
    // The guid is checked before the handle, so a null guid answers kInvalid without reaching the
    // device, even on a live handle.
    if (guid == nullptr) {
        return kInvalid;
    }
    return onDevice(client, kInvalid,
                    [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) { return device.getGuid(guid); });
}

int vnx_Device_isOpen(vnx_DeviceHandle_s* client)
{
    return onDevice(client, kInvalid, [](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        // The device's bool becomes 1 or 0.
        return device.isOpen() ? 1 : 0;
    });
}

int vnx_Device_open(vnx_DeviceHandle_s* client)
{
    return onDevice(client, kInvalid,
                    [](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) { return device.open(); });
}

int vnx_Device_close(vnx_DeviceHandle_s* client)
{
    return onDevice(client, kInvalid,
                    [](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) { return device.close(); });
}

int vnx_Device_process(vnx_DeviceHandle_s* client)
{
    return onDevice(client, kInvalid,
                    [](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) { return device.process(); });
}

int vnx_Device_getName(vnx_DeviceHandle_s* client, int size, char* buffer)
{
    // A size below 1 leaves no room for the NUL terminator; for example, size 0 or -3 answers
    // kInvalid before the handle is looked up.
    if (buffer == nullptr || size < 1) {
        return kInvalid;
    }
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        return device.getName(size, buffer);
    });
}

int vnx_Device_sendInput(vnx_DeviceHandle_s* client, size_t n, const vnx_StructOutput_s** outputs,
                         const vnx_StructFormat_s** formats)
{
    return onDevice(client, kInvalid, [&](vnx_DeviceHandle_s&, vnx::DeviceInterface& device) {
        return device.sendInput(n, outputs, formats);
    });
}

vnx_DomainHandle_s* vnx_Device_getDomain(vnx_DeviceHandle_s* client)
{
    // The explicit pointer type keeps Result from being deduced as std::nullptr_t from the failure
    // argument.
    return onDevice<vnx_DomainHandle_s*>(
        client, nullptr, [](vnx_DeviceHandle_s& handle, vnx::DeviceInterface&) {
            vnx_DomainHandle_s* domain = handle.domainHandle;
            // A domain destroyed from inside a callback has already left its registry and stays
            // allocated only until the outermost call returns, so its value would name nothing
            // live; null is answered instead. Otherwise the domain's opaque value, not its
            // address, is returned.
            return domain->calls.destroyPending ? nullptr : clientValue(domain);
        });
}

} // extern "C"
