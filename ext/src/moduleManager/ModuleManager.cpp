/*
 * Runs the life of one device's hosted module. initializeModule creates the module under the
 * device's node, makes the device its listener, shapes the output store, loads the DCD and
 * initialises the module with the stored SCD, opening the capture logs the config asks for.
 * destroyModule and term undo this, and term saves the learned DCD first. Each outcome reaches the
 * device as a Device status built by sendDeviceStatus, which does nothing without a device. The
 * device pointer given to setDevice is also the source of the name, of the node lookup (cached
 * until setDevice clears it) and of the instance id stamped on statuses. SideLoggers keeps three
 * further loggers under this host in the node tree for as long as the host lives.
 */
#include "moduleManager/ModuleManager.h"

#include <algorithm>
#include <cstring>

#include "common/NodeManager.h"
#include "common/properties.h"
#include "common/statusCode.h"
#include "common/stringTable.h"
#include "common/timeSource.h"
#include "extCommon/extStatusCode.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"

namespace vnx {

/// The host's further loggers, kept in the node tree beside its default one.
struct ModuleManager::SideLoggers
{
    // The owner is the host itself, so each logger's node is placed under the host's node.
    explicit SideLoggers(const void* owner) : owner_(owner)
    {
        for (log::Logger* logger : {&scd, &dcd, &capture}) {
            log::placeLoggerUnder(logger, owner_);
        }
    }
    ~SideLoggers()
    {
        // Each logger's node is removed by the logger's address, so none stays in the node tree
        // once the host is gone.
        for (log::Logger* logger : {&scd, &dcd, &capture}) {
            NodeManager::getInstance().removeNode(static_cast<const void*>(logger));
        }
    }
    SideLoggers(const SideLoggers&) = delete;
    SideLoggers& operator=(const SideLoggers&) = delete;

    log::Logger scd{"vnx_ext_ModuleManager", "scd", log::WARN, log::TYPE_SINGLE_FILE};
    log::Logger dcd{"vnx_ext_ModuleManager", "dcd", log::WARN, log::TYPE_SINGLE_FILE};
    log::Logger capture{"vnx_ext_ModuleManager", "capture", log::WARN, log::TYPE_CAPTURE};

  private:
    const void* owner_;
};

ModuleManager::ModuleManager() : sideLoggers_(std::make_unique<SideLoggers>(this))
{
    // setScd reads the period from this buffer even when it was handed no SCD, so the buffer must
    // hold defined bytes from the start.
    std::memset(&scd_, 0, sizeof scd_);
    vnx_Device_initConfig(&config_);
    vnx_ExtendedCursor_initSetBoundsData(&bounds_);
    // The counter exists only while counters are 8 bits wide; here the initial config's width
    // decides it, later setDeviceConfig adds or drops it.
    if (config_.sampleBaseWidth == 8) {
        counter_.emplace();
    }
    // The capture logs start from the LOG_RAWINPUT and LOG_OUTPUT properties, off by default; a
    // Device config can switch them later.
    config_.logRawInput = vnx_properties_getAsBoolean("LOG_RAWINPUT", false) ? 1 : 0;
    config_.logOutput = vnx_properties_getAsBoolean("LOG_OUTPUT", false) ? 1 : 0;
}

ModuleManager::~ModuleManager()
{
    // term() saves the DCD and frees the module and the ring; the capture writers are closed only
    // after that.
    term();
    if (rawLog_ != nullptr) {
        rawLog_->close();
    }
    if (outputLog_ != nullptr) {
        outputLog_->close();
    }
}

int ModuleManager::setModuleListener(ModuleListenerInterface* listener)
{
    // The cast goes through DeviceListenerInterface so the comparison uses the same pointer
    // initializeModule gives the module as its listener.
    if (listener == nullptr ||
        (device_ != nullptr && listener == static_cast<DeviceListenerInterface*>(device_))) {
        return VNX_STATUS_SUCCESS;
    }
    return VNX_STATUS_INVALID_PARAMETER;
}

void ModuleManager::setDevice(ModuleManagerListenerInterface* device)
{
    device_ = device;
    // The cached node belongs to the old device; deviceNode() looks it up again for the new one.
    deviceNode_ = nullptr;
}

void ModuleManager::statusCallback(ModuleConfigInterface* source, const vnx_StructStatus_s* status)
{
    // statusSent_ is cleared just before a config or command goes to the module; set here, it
    // tells reply() that an answer was already sent.
    statusSent_ = true;
    if (device_ != nullptr) {
        device_->statusCallback(source, status);
    }
}

int ModuleManager::initializeModule()
{
    // A module that already exists, or a config with type id 0, leaves nothing to do and counts as
    // success.
    if (module_ != nullptr || config_.typeId == 0) {
        return VNX_STATUS_SUCCESS;
    }
    captureStartNs_ = static_cast<int64_t>(vnx_time_ns());
    // Cleared so that each new attempt is judged afresh; the later failures set it again.
    initFailed_ = false;
    char name[kNameSize];
    deviceName(name);
    VNX_LOGF(dftLog_, log::NOTICE, "Initializing Module %s for %s", ModuleFactory::typeIdToString(config_.typeId),
             name);
    if (NodeInterface* node = deviceNode()) {
        // Sequence numbering on the device's node restarts at 0 for the new module.
        node->setSequenceNumber(0, false);
    }

    // The module's node goes under the device's node.
    void* parent = device_ != nullptr ? static_cast<void*>(static_cast<ModuleConfigInterface*>(deviceSelf()))
                                      : nullptr;
    // The parent is the device seen as ModuleConfigInterface, the same pointer deviceNode() looks
    // its node up by; without a device the module has no parent.
    module_ = ModuleFactory::createModule(parent, config_.typeId);
    if (module_ == nullptr) {
        // Unlike the later failures, this one leaves initFailed_ false.
        sendDeviceStatus(VNX_DEVICE_STATUS_MODULE_FAILED, VNX_STATUS_MODULE_ALLOCATION_ERROR, 0, nullptr);
        return VNX_STATUS_MODULE_ALLOCATION_ERROR;
    }
    // The input interface matched so far belonged to the old module.
    inputMatch_.forget();

    VNX_LOGF(dftLog_, log::INFO, "Setting Module: %s", ModuleFactory::typeIdToString(module_->getType()));
    ModuleListenerInterface* listener =
        device_ != nullptr ? static_cast<DeviceListenerInterface*>(device_) : nullptr;
    // Any non-zero answer is logged, but only a negative one stops the setup; a positive one is a
    // warning and setup goes on.
    const int listening = module_->setModuleListener(listener);
    if (listening != VNX_STATUS_SUCCESS) {
        logReturn(listening);
    }
    // A module that refuses its listener is not set up: it is not run until
    // it is made again, as for a failed init.
    if (listening < 0) {
        initFailed_ = true;
        sendDeviceStatus(VNX_DEVICE_STATUS_MODULE_FAILED, listening, 0, nullptr);
        return listening;
    }

    // On failure module_ stays set and initFailed_ marks it as not to be run.
    if (!shapeOutputs()) {
        VNX_LOGF(dftLog_, log::WARN, "Failed initializing module.");
        sendDeviceStatus(VNX_DEVICE_STATUS_MODULE_FAILED, VNX_STATUS_INTERNAL_ERROR, 0, nullptr);
        initFailed_ = true;
        return VNX_STATUS_INTERNAL_ERROR;
    }

    vnx_dcdMemory_s dcd;
    // When no DCD loads (a first start answers WARNING_INVALID_DCD), the module and the raw log
    // both get null and the module starts from its defaults.
    const bool haveDcd = loadDcd(dcd) == VNX_STATUS_SUCCESS;
    if (config_.logRawInput != 0) {
        openRawInputLog(haveDcd ? &dcd.head : nullptr);
    }
    int scdOffset = 0;
    int dcdOffset = 0;
    const int result = module_->init(&scd_.head, scdOffset, haveDcd ? &dcd.head : nullptr, dcdOffset);
    if (config_.logOutput != 0) {
        // The output log is opened before the result is checked, so it opens even for a module
        // whose init fails.
        openOutputLog();
    }
    // Negative answers are errors; positive ones are warnings and the module still counts as
    // ready.
    if (result < 0) {
        VNX_LOGF(dftLog_, log::ERROR, "Error initializing module: %s", vnx_statusToString(result));
        initFailed_ = true;
        sendDeviceStatus(VNX_DEVICE_STATUS_MODULE_FAILED, result, 0, nullptr);
        return result;
    }
    // Without a stored calibration the module says so too: that was told
    // when none was found. A stored one the module refuses is worth a word.
    if (result == VNX_STATUS_WARNING_INVALID_DCD && haveDcd) {
        VNX_LOGF(dftLog_, log::WARN,
                 "The stored calibration (DCD) of %s is not valid: it starts from its defaults and learns one anew",
                 name);
    } else if (result > 0 && result != VNX_STATUS_WARNING_INVALID_DCD) {
        VNX_LOGF(dftLog_, log::WARN, "Module initialized with warning %s(%d)", vnx_statusToString(result), result);
    }
    if (device_ != nullptr) {
        // The device learns of the module before the READY status; the value returned is the init
        // result, which may be a positive warning.
        device_->moduleReady(deviceSelf());
    }
    sendDeviceStatus(VNX_DEVICE_STATUS_MODULE_READY, VNX_STATUS_SUCCESS, 0, nullptr);
    return result;
}

int ModuleManager::destroyModule()
{
    // Set to now whether or not there is a module to destroy.
    lastSaveNs_ = static_cast<int64_t>(vnx_time_ns());
    if (module_ != nullptr) {
        const int destroyed = ModuleFactory::destroyModule(module_);
        if (destroyed != VNX_STATUS_SUCCESS) {
            // A refusal leaves everything as it was, module_ included.
            logReturn(destroyed);
            return destroyed;
        }
        outputs_.clear();
    }
    module_ = nullptr;
    inputMatch_.forget();
    initFailed_ = false;
    // Only the raw-input writer is closed here; initializeModule opens the raw log again when
    // logRawInput is set.
    if (rawLog_ != nullptr) {
        rawLog_->close();
    }
    return VNX_STATUS_SUCCESS;
}

bool ModuleManager::shapeOutputs()
{
    // A negative outputId counts as 0: an outputId of -1 shapes the store after output interface
    // 0.
    return outputs_.initFromModuleOutput(module_, std::max(config_.outputId, 0));
}

int ModuleManager::term()
{
    // The DCD is read from the module before it is destroyed; term() returns the save's result and
    // ignores destroyModule's.
    const int saved = saveDcd();
    // After term() the client's DCD is gone, so a later loadDcd in external mode hands the module
    // nothing.
    externalDcd_.reset();
    destroyModule();
    // Cleared even if the factory refused to destroy the module.
    module_ = nullptr;
    outputs_.clear();
    // The ring is made again at the first sample that needs it.
    ring_.reset();
    ringSize_ = 0;
    stored_ = 0;
    return saved;
}

void ModuleManager::sendDeviceStatus(uint32_t kind, int result, uint64_t count, const void* record)
{
    if (device_ == nullptr) {
        return;
    }
    // Zeroed first: the initialiser leaves the header's and the status's
    // padding alone, which would hand the listener stack bytes.
    vnx_Device_Status_s status;
    // The status is zeroed first so that bytes the initialiser leaves alone are not handed to the
    // listener uninitialised.
    std::memset(&status, 0, sizeof status);
    vnx_Device_initStatus(&status);
    // The instance id is the device's address.
    status.status.header.instanceId = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(deviceSelf()));
    status.status.result = static_cast<uint32_t>(result);
    status.status.extra = 0;
    status.statusKind = kind;
    // A record pointer fills the payload when given; otherwise the count does, which carries the
    // log id for CAPTURE_STOPPED.
    if (record != nullptr) {
        status.payload.record = record;
    } else {
        status.payload.count = count;
    }
    // The status is reported as coming from the device itself, not from the module.
    device_->statusCallback(deviceSelf(), &status.status);
}

void ModuleManager::logReturn(int code) const
{
    VNX_LOGF(dftLog_, log::WARN, "Returning with error code %s(%d)", vnx_statusToString(code), code);
}

void ModuleManager::deviceName(char (&name)[kNameSize]) const
{
    // Without a device the name is empty; getName cuts it to kNameSize bytes.
    name[0] = '\0';
    if (device_ != nullptr) {
        device_->getName(kNameSize, name);
    }
}

DeviceInterface* ModuleManager::deviceSelf() const
{
    return device_;
}

NodeInterface* ModuleManager::deviceNode()
{
    // A found node is cached; a failed lookup is retried and logged on every call.
    if (deviceNode_ == nullptr && device_ != nullptr) {
        deviceNode_ = NodeManager::getInstance().getNode(
            static_cast<const void*>(static_cast<ModuleConfigInterface*>(deviceSelf())));
    }
    if (deviceNode_ == nullptr) {
        VNX_LOGF(dftLog_, log::WARN, "Could not find the device in the node hierarchy");
    }
    return deviceNode_;
}

void ModuleManager::openRawInputLog(const vnx_dcdData_s* dcd)
{
    if (rawLog_ == nullptr) {
        // The writer is made once and reused for each module; opening starts a new file on it.
        rawLog_ = std::make_unique<DsfWriter>();
    }
    char name[kNameSize];
    deviceName(name);
    // The subject points at config_ itself; bounds go in only after a SET_BOUNDS command has been
    // seen, and periodUs_ comes from setScd.
    const capture::Subject subject{name, config_.typeId, &config_};
    capture::openRawInputLog(*rawLog_, dftLog_, subject, &scd_.head, dcd, boundsKnown_ ? &bounds_ : nullptr,
                             periodUs_);
}

void ModuleManager::reportStoppedLogs()
{
    const struct
    {
        std::unique_ptr<DsfWriter>& writer;
        vnx_Device_CaptureLog_e log;
    } logs[] = {{rawLog_, VNX_DEVICE_CAPTURE_RAW_INPUT}, {outputLog_, VNX_DEVICE_CAPTURE_OUTPUT}};
    for (const auto& entry : logs) {
        if (entry.writer != nullptr && entry.writer->stoppedAtSizeLimit()) {
            VNX_LOGF(dftLog_, log::WARN, "Capture log %s stopped at its size limit",
                     entry.log == VNX_DEVICE_CAPTURE_RAW_INPUT ? "rawInput" : "Output");
            // Gone before the device hears of it: a listener may switch the
            // logs from inside.
            entry.writer.reset();
            // The count slot carries the log id, so the device knows which log stopped.
            sendDeviceStatus(VNX_DEVICE_STATUS_CAPTURE_STOPPED, VNX_STATUS_SUCCESS, entry.log, nullptr);
        }
    }
}

void ModuleManager::openOutputLog()
{
    if (outputLog_ == nullptr) {
        // The writer is made once and reused, as for the raw-input log.
        outputLog_ = std::make_unique<DsfWriter>();
    }
    char name[kNameSize];
    deviceName(name);
    const capture::Subject subject{name, config_.typeId, &config_};
    capture::openOutputLog(*outputLog_, dftLog_, subject);
}

} // namespace vnx
