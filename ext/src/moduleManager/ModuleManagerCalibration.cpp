/*
 * Keeps the device's calibration: the SCD, copied into the host's buffer along with the sample
 * period derived from it, and the DCD. The DCD lives in the DCD file store under the device's GUID
 * or, in external mode, in a buffer the client fills and learns of through DCD_UPDATED statuses.
 * loadDcd feeds initializeModule, and saveDcd reads the learned DCD back out of the running
 * module. clearDcd, and setDcd outside external mode, change the stored DCD and then destroy a
 * running module, so the next initializeModule starts from the new one. Without a device the DCD
 * operations answer DEVICE_INVALID_ID; saveDcd does so only when a module exists.
 */
#include <algorithm>
#include <cstring>

#include "common/statusCode.h"
#include "dcdStore/ZephraDcdManager.h"
#include "extCommon/extStatusCode.h"
#include "moduleFactory/moduleInterface.h"
#include "moduleManager/ModuleManager.h"

namespace vnx {

namespace {

// Copies a DCD by its own size field, never more than one buffer holds.
void copyDcd(vnx_dcdMemory_s& to, const vnx_dcdData_s* from)
{
    // Zeroed first, so bytes past the copied size read as zero: a size of 100 copies 100 bytes and
    // zeroes the rest, a size larger than the buffer copies only what fits, and null leaves the
    // buffer all zero.
    std::memset(&to, 0, sizeof to);
    if (from != nullptr) {
        std::memcpy(to.bytes, from, std::min<size_t>(from->size, sizeof to));
    }
}

} // namespace

void ModuleManager::setScd(const vnx_scdData_s* scd)
{
    // A null SCD or one larger than kMaxScdSize leaves the buffer as it was, yet the period is
    // still recomputed and the status still carries the pointer given.
    if (scd != nullptr && scd->size <= kMaxScdSize) {
        std::memcpy(scd_.bytes, scd, scd->size);
    }
    // Sample steps are timed with the period: an SCD without a usable one
    // gives the default rather than no period.
    const int32_t periodUs = vnx_scdGetPeriod(&scd_.head);
    // A period of 0 or below gives kDefaultPeriodUs, 8000 µs.
    periodUs_ = periodUs > 0 ? static_cast<uint32_t>(periodUs) : kDefaultPeriodUs;
    sendDeviceStatus(VNX_DEVICE_STATUS_SCD_SET, VNX_STATUS_SUCCESS, 0, scd);
}

int ModuleManager::setDcdIsExternal(bool external)
{
    // Switching mode either way drops the client's buffer; external mode gets a fresh zeroed one
    // at once.
    dcdExternal_ = external;
    externalDcd_.reset();
    if (external) {
        externalBuffer();
    }
    return VNX_STATUS_SUCCESS;
}

vnx_dcdMemory_s& ModuleManager::externalBuffer()
{
    // Made on first use and zeroed, so an unset external DCD has size 0.
    if (externalDcd_ == nullptr) {
        externalDcd_ = std::make_unique<vnx_dcdMemory_s>();
        std::memset(externalDcd_.get(), 0, sizeof(vnx_dcdMemory_s));
    }
    return *externalDcd_;
}

int ModuleManager::deviceGuid(vnx_DomainGuid_s& guid)
{
    // Callers check device_ before they get here.
    const int result = device_->getGuid(&guid);
    if (result != VNX_STATUS_SUCCESS) {
        logReturn(result);
    }
    return result;
}

int ModuleManager::loadDcd(vnx_dcdMemory_s& buffer)
{
    if (device_ == nullptr) {
        return VNX_STATUS_DEVICE_INVALID_ID;
    }
    // Zeroed first, so the caller sees an empty buffer on every failure path.
    std::memset(&buffer, 0, sizeof buffer);
    if (dcdExternal_) {
        // After term() the client's DCD is gone: the module starts empty.
        if (externalDcd_ != nullptr && externalDcd_->head.size != 0) {
            copyDcd(buffer, &externalDcd_->head);
        }
        return VNX_STATUS_SUCCESS;
    }
    vnx_DomainGuid_s guid;
    int result = deviceGuid(guid);
    if (result != VNX_STATUS_SUCCESS) {
        return result;
    }
    // The device starts: what an interrupted save left is no calibration.
    ZephraDcdManager::removeLeftovers(guid);
    size_t size = 0;
    // size receives the number of bytes read, which places the CRC below.
    result = ZephraDcdManager::readDcd(guid, &buffer.head, sizeof buffer, &size);
    // A device's first start has no learned calibration: no fault, said once
    // as what it is.
    if (result == VNX_STATUS_WARNING_INVALID_DCD) {
        char name[kNameSize];
        deviceName(name);
        VNX_LOGF(dftLog_, log::NOTICE,
                 "No learned calibration (DCD) stored for %s yet: it starts from its defaults and learns one "
                 "while it lies still",
                 name);
        return result;
    }
    if (result != VNX_STATUS_SUCCESS) {
        logReturn(result);
        return result;
    }
    // The last four bytes of a DCD are its CRC-32.
    const uint8_t* crc = buffer.bytes + (size >= 4 ? size - 4 : 0);
    VNX_LOGF(dftLog_, log::INFO, "loadDcd() %02x%02x%02x%02x", crc[0], crc[1], crc[2], crc[3]);
    return VNX_STATUS_SUCCESS;
}

int ModuleManager::saveDcd()
{
    // Without a module nothing has been learned, so there is nothing to save.
    if (module_ == nullptr) {
        return VNX_STATUS_SUCCESS;
    }
    if (device_ == nullptr) {
        return VNX_STATUS_DEVICE_INVALID_ID;
    }
    vnx_dcdMemory_s dcd;
    std::memset(&dcd, 0, sizeof dcd);
    int offset = 0;
    // A refusal from the module is returned and nothing is stored.
    const int read = module_->getDcd(&dcd.head, sizeof dcd, offset);
    if (read != VNX_STATUS_SUCCESS) {
        logReturn(read);
        return read;
    }
    VNX_LOGF(dftLog_, log::INFO, "saveDcd(ver=%d, size=%d)", dcd.head.version, dcd.head.size);
    if (dcdExternal_) {
        copyDcd(externalBuffer(), &dcd.head);
        // The status carries the address of this local copy, which is valid only during the
        // callback.
        sendDeviceStatus(VNX_DEVICE_STATUS_DCD_UPDATED, VNX_STATUS_SUCCESS, 0, &dcd);
        return VNX_STATUS_SUCCESS;
    }
    vnx_DomainGuid_s guid;
    const int result = deviceGuid(guid);
    if (result != VNX_STATUS_SUCCESS) {
        return result;
    }
    // The store's answer is returned as it is, without a log line.
    return ZephraDcdManager::writeDcd(guid, &dcd.head);
}

int ModuleManager::clearDcd()
{
    if (device_ == nullptr) {
        return VNX_STATUS_DEVICE_INVALID_ID;
    }
    VNX_LOGF(dftLog_, log::NOTICE, "clearDcd()");
    if (dcdExternal_) {
        // External mode zeroes the client's buffer; file mode writes an all-zero DCD over the
        // stored one.
        if (externalDcd_ != nullptr) {
            std::memset(externalDcd_.get(), 0, sizeof(vnx_dcdMemory_s));
        }
    } else {
        vnx_DomainGuid_s guid;
        int result = deviceGuid(guid);
        if (result != VNX_STATUS_SUCCESS) {
            return result;
        }
        vnx_dcdMemory_s empty;
        std::memset(&empty, 0, sizeof empty);
        result = ZephraDcdManager::writeDcd(guid, &empty.head);
        if (result != VNX_STATUS_SUCCESS) {
            logReturn(result);
            return result;
        }
    }
    // A running module is destroyed so that it drops what it learned; the next initializeModule
    // loads the cleared DCD.
    return module_ != nullptr ? destroyModule() : VNX_STATUS_SUCCESS;
}

int ModuleManager::setDcd(const vnx_dcdData_s* dcd)
{
    if (device_ == nullptr) {
        return VNX_STATUS_DEVICE_INVALID_ID;
    }
    VNX_LOGF(dftLog_, log::INFO, "setDcd(%p)", static_cast<const void*>(dcd));
    // No DCD form is larger than the buffers it is copied into.
    if (dcd != nullptr && dcd->size > sizeof(vnx_dcdMemory_s)) {
        logReturn(VNX_STATUS_INVALID_PARAMETER);
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (dcdExternal_) {
        // A null DCD in external mode zeroes the client's buffer, since copyDcd leaves it all
        // zero.
        copyDcd(externalBuffer(), dcd);
        sendDeviceStatus(VNX_DEVICE_STATUS_DCD_UPDATED, VNX_STATUS_SUCCESS, 0, dcd);
        return VNX_STATUS_SUCCESS;
    }
    if (dcd == nullptr || dcd->size == 0) {
        // clearDcd's result is ignored; it also destroys a running module.
        clearDcd();
    } else {
        vnx_DomainGuid_s guid;
        int result = deviceGuid(guid);
        if (result != VNX_STATUS_SUCCESS) {
            return result;
        }
        result = ZephraDcdManager::writeDcd(guid, dcd);
        if (result != VNX_STATUS_SUCCESS) {
            logReturn(result);
            return result;
        }
    }
    if (module_ != nullptr) {
        // A running module is destroyed to load the new DCD; on this path no DCD_UPDATED status is
        // sent.
        return destroyModule();
    }
    sendDeviceStatus(VNX_DEVICE_STATUS_DCD_UPDATED, VNX_STATUS_SUCCESS, 0, dcd);
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx
