/*
 * Exports the domain half of the flat API and the call-exit helpers that both halves share.
 * Creating a domain makes a handle, registers it, and only then makes it the domain's listener.
 * Destroying removes the handle from the registry first. It then either destroys the handle at
 * once or, while a call runs on it, marks it pending so leaveDomainCall destroys it as the
 * outermost call unwinds. Every other domain call goes through onDomain, whose depth increment
 * leaveDomainCall undoes.
 */
#include <memory>

#include "common/statusCode.h"
#include "deviceApi/apiCalls.h"
#include "deviceApi/deviceApi.h"
#include "domainFactory/DomainFactory.h"

namespace vnx::api {

// Undoes one depth increment from onDomain or onDevice; only the exit that takes depth to 0
// destroys a pending handle. Example: a device callback destroys the domain while onDevice holds
// depth 1, so destroy only marks it pending; leaveDeviceCall then reaches here, depth drops to 0,
// and the domain goes. guardStatus keeps this noexcept, and its status is dropped.
void leaveDomainCall(vnx_DomainHandle_s* handle) noexcept
{
    if (--handle->calls.depth == 0 && handle->calls.destroyPending) {
        guardStatus([&] { return destroyDomainHandle(handle); });
    }
}

void leaveDeviceCall(vnx_DeviceHandle_s* handle) noexcept
{
    // The domain handle is read first because leaveDeviceHandle may free the device handle. The
    // device side is left before the domain side, since destroying the domain ends its device
    // handles.
    vnx_DomainHandle_s* domain = handle->domainHandle;
    leaveDeviceHandle(handle);
    leaveDomainCall(domain);
}

} // namespace vnx::api

using namespace vnx::api;

extern "C" {

vnx_DomainHandle_s* vnx_DomainFactory_createDomain(uint8_t type)
{
    // Any exception becomes null; the unique_ptr frees the handle on every exit before release.
    return vnx::guardValue<vnx_DomainHandle_s*>(nullptr, [&]() -> vnx_DomainHandle_s* {
        vnx::DomainInterface* domain = vnx::DomainFactory::createDomain(type);
        if (domain == nullptr) {
            return nullptr;
        }
        auto handle = std::make_unique<vnx_DomainHandle_s>();
        handle->domain = domain;
        handle->value = domainHandles().add(handle.get());
        // A value of 0 means the registry gave none: the new domain is destroyed here and the
        // unique_ptr frees the handle.
        if (handle->value == 0) {
            vnx::DomainFactory::destroyDomain(domain);
            return nullptr;
        }
        // The listener is registered only after the handle has its value, because the callbacks it
        // drives pass that value to the client.
        domain->registerDomainListener(handle.get());
        // From here the handle is freed only through destroyDomainHandle; the client gets the
        // opaque value.
        return clientValue(handle.release());
    });
}

int vnx_DomainFactory_destroyDomain(vnx_DomainHandle_s* client)
{
    if (client == nullptr) {
        return VNX_STATUS_SUCCESS;
    }
    return vnx::guardStatus([&]() -> int {
        // The handle leaves the registry first: no call through it reaches
        // the domain any more, and a second destroy finds nothing.
        vnx_DomainHandle_s* handle = domainHandles().remove(vnx::handleValueOf(client));
        // Null covers a handle already destroyed or never made here; this answers INTERNAL_ERROR
        // rather than kInvalid.
        if (handle == nullptr) {
            return VNX_STATUS_INTERNAL_ERROR;
        }
        if (handle->calls.depth > 0) {
            // Destroyed from one of its own callbacks: the domain is inside a
            // call and goes when that call has returned.
            handle->statusCallbacks.clear();
            handle->deviceAddedCallbacks.clear();
            handle->deviceRemovedCallbacks.clear();
            handle->fileHandleAddedCallbacks.clear();
            handle->fileHandleRemovedCallbacks.clear();
            // leaveDomainCall checks this flag when depth returns to 0 and destroys the handle
            // then; vnx_Device_getDomain checks it to answer null.
            handle->calls.destroyPending = true;
            return VNX_STATUS_SUCCESS;
        }
        // No call runs on the handle, so the domain and its device handles go now and the
        // registry's answer is returned.
        return destroyDomainHandle(handle);
    });
}

int vnx_Domain_registerDomainListener(vnx_DomainHandle_s* client, vnx_DomainStatusCallback_f status,
                                      vnx_DeviceAddedCallback_f deviceAdded,
                                      vnx_DeviceRemovedCallback_f deviceRemoved,
                                      vnx_FileHandleAddedCallback_f fileHandleAdded,
                                      vnx_FileHandleRemovedCallback_f fileHandleRemoved, void* user)
{
    return onDomain(client, kInvalid, [&](vnx_DomainHandle_s& handle, vnx::DomainInterface&) {
        registerCallback(handle.statusCallbacks, status, user);
        registerCallback(handle.deviceAddedCallbacks, deviceAdded, user);
        registerCallback(handle.deviceRemovedCallbacks, deviceRemoved, user);
        registerCallback(handle.fileHandleAddedCallbacks, fileHandleAdded, user);
        registerCallback(handle.fileHandleRemovedCallbacks, fileHandleRemoved, user);
        // What exists already is told to the callbacks of this call only.
        if (deviceAdded != nullptr) {
            // Devices go oldest first, each as its opaque client value, with this call's user
            // pointer.
            handle.devices.forEach(
                [&](vnx_DeviceHandle_s* device) { deviceAdded(clientValue(device), user); });
        }
        if (fileHandleAdded != nullptr) {
            // Each watched file handle is passed with the fd and events exactly as the domain
            // reported them.
            handle.fileHandles.forEach(
                [&](const WatchedFileHandle& watched) { fileHandleAdded(watched.fd, watched.events, user); });
        }
        return VNX_STATUS_SUCCESS;
    });
}

int vnx_Domain_unregisterDomainListener(vnx_DomainHandle_s* client, vnx_DomainStatusCallback_f status,
                                        vnx_DeviceAddedCallback_f deviceAdded,
                                        vnx_DeviceRemovedCallback_f deviceRemoved,
                                        vnx_FileHandleAddedCallback_f fileHandleAdded,
                                        vnx_FileHandleRemovedCallback_f fileHandleRemoved, void* user)
{
    return onDomain(client, kInvalid, [&](vnx_DomainHandle_s& handle, vnx::DomainInterface&) {
        unregisterCallback(handle.statusCallbacks, status, user);
        unregisterCallback(handle.deviceAddedCallbacks, deviceAdded, user);
        unregisterCallback(handle.deviceRemovedCallbacks, deviceRemoved, user);
        unregisterCallback(handle.fileHandleAddedCallbacks, fileHandleAdded, user);
        unregisterCallback(handle.fileHandleRemovedCallbacks, fileHandleRemoved, user);
        // Only the callbacks that leave are told that everything goes.
        if (deviceRemoved != nullptr) {
            // The replay depends only on the callback being non-null, so it runs even when the
            // pair was never registered.
            handle.devices.forEach(
                [&](vnx_DeviceHandle_s* device) { deviceRemoved(clientValue(device), user); });
        }
        if (fileHandleRemoved != nullptr) {
            handle.fileHandles.forEach(
                [&](const WatchedFileHandle& watched) { fileHandleRemoved(watched.fd, user); });
        }
        return VNX_STATUS_SUCCESS;
    });
}

vnx_DeviceHandle_s* vnx_Domain_createDevice(vnx_DomainHandle_s* client, const vnx_StructConfig_s* config)
{
    return onDomain<vnx_DeviceHandle_s*>(
        client, nullptr,
        [&](vnx_DomainHandle_s& handle, vnx::DomainInterface& domain) -> vnx_DeviceHandle_s* {
            // The domain may run the device-added callbacks before this returns.
            vnx::DeviceInterface* device = domain.createDevice(config);
            // The device-added callbacks may have removed it already.
            vnx_DeviceHandle_s* made = device != nullptr ? handle.lookup(device) : nullptr;
            // lookup searches only this handle's device handles, so a device whose handle has
            // already ended gives null rather than a stale value.
            return made != nullptr ? clientValue(made) : nullptr;
        });
}

int vnx_Domain_process(vnx_DomainHandle_s* client)
{
    return onDomain(client, kInvalid,
                    [](vnx_DomainHandle_s&, vnx::DomainInterface& domain) { return domain.process(); });
}

int vnx_Domain_getConfig(vnx_DomainHandle_s* client, vnx_StructConfig_s* config)
{
    return onDomain(client, kInvalid, [&](vnx_DomainHandle_s&, vnx::DomainInterface& domain) {
        return domain.getConfig(config);
    });
}

int vnx_Domain_setConfig(vnx_DomainHandle_s* client, const vnx_StructConfig_s* config)
{
    return onDomain(client, kInvalid, [&](vnx_DomainHandle_s&, vnx::DomainInterface& domain) {
        return domain.setConfig(config);
    });
}

int vnx_Domain_sendCommand(vnx_DomainHandle_s* client, const vnx_StructCommand_s* command)
{
    return onDomain(client, kInvalid, [&](vnx_DomainHandle_s&, vnx::DomainInterface& domain) {
        return domain.sendCommand(command);
    });
}

uint8_t vnx_Domain_getType(vnx_DomainHandle_s* client)
{
    // The explicit uint8_t keeps Result the type id's type instead of int; a handle that is not
    // live answers 0.
    return onDomain<uint8_t>(
        client, 0, [](vnx_DomainHandle_s&, vnx::DomainInterface& domain) { return domain.getType(); });
}

} // extern "C"
