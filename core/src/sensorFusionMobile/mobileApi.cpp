/*
 * Implements the flat C API over pooled SensorFusionMobile engines. One process-wide MobileLibrary
 * holds the engine pool, a registry mapping opaque handle values to engines, and a count of live
 * engines. Initialize and finalize change all three under the core lock. When the root-node
 * property is set, the count rising from 0 starts the core library and falling back to 0 stops it.
 * Every per-engine call resolves its handle through the registry and runs inside vnx::guardStatus,
 * and creation logs the banner through a logger that attaches itself under the "sys" log node.
 */
#include "sensorFusionMobile/mobileApi.h"

#include <new>

#include "common/NodeManager.h"
#include "common/coreLock.h"
#include "common/properties.h"
#include "common/statusCode.h"
#include "coreEntry/coreEntry.h"
#include "log/Logger.h"
#include "moduleFactory/HandleRegistry.h"
#include "moduleFactory/handleTags.h"
#include "moduleFactory/flatApiGuard.h"
#include "sensorFusionMobile/SensorFusionMobile.h"

namespace {

using vnx::SensorFusionMobile;

constexpr const char* kVersionBanner = "Kinemora mobile fusion engine 3.1.4.0";
constexpr const char* kRootNodeProperty = "MOBILE_IS_ROOT_NODE";
// Written into the productId of each version record.
constexpr std::uint32_t kProductId = 0x4D4F4249; // "MOBI"

/// The API's own logger: log node "Mobile" under "sys".
class MyLogger_Mobile : public vnx::log::Logger
{
  public:
    MyLogger_Mobile()
        : vnx::log::Logger("vnx_core_SensorFusionMobile", "Mobile", vnx::log::WARN, vnx::log::TYPE_CONSOLE)
    {
        // The node manager must outlive this logger: its destructor removes the node.
        vnx::NodeManager::getInstance();
        // With no "sys" node yet the logger stays unattached; createEngine calls place() again on
        // every initialize.
        place();
    }
    ~MyLogger_Mobile() override
    {
        // Removes by the same Logger base pointer that place() registered, so the two calls name
        // the same node.
        vnx::NodeManager::getInstance().removeNode(static_cast<const void*>(self()));
    }

    /// Adds the node unless it is there already (the tree may have been reset).
    void place()
    {
        vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
        const vnx::NodeInterface* sys = nodes.getNode("sys");
        if (sys != nullptr)
            nodes.addNode(**sys, self(), vnx::NodeInterface::NODE_LOG, "Mobile");
    }

  private:
    const vnx::log::Logger* self() const { return this; }
};

/// Engines of the API, the handle values that name them, and how many are
/// live.
struct MobileLibrary
{
    SensorFusionMobile::Pool instances;
    // A value of 0 from add means registration failed.
    vnx::HandleRegistry<SensorFusionMobile> handles{vnx::handleTag::kMobileEngine};
    // Read and written only under the core lock; it rises before an engine is created and falls on
    // failure or finalize.
    int live = 0;
};

// A function-local static, built on first use with thread-safe initialisation.
MobileLibrary& library()
{
    static MobileLibrary lib;
    return lib;
}

MyLogger_Mobile& apiLogger()
{
    static MyLogger_Mobile logger;
    return logger;
}

bool isRootNode()
{
    // Read on every initialize and finalize, not cached; the default is false.
    return vnx_properties_getAsBoolean(kRootNodeProperty, false);
}

/// The engine of a live handle, else null.
SensorFusionMobile* engineOf(vnx_Mobile_Handle handle)
{
    // A value already removed no longer resolves, so a finalized handle yields null here.
    return library().handles.find(vnx::handleValueOf(handle));
}

// Shared path of every per-engine call. An unresolved handle returns INVALID_PARAMETER without
// running `call`. No lock is taken, since one engine is used by one thread at a time.
template <class Call> int withEngine(vnx_Mobile_Handle handle, Call&& call)
{
    SensorFusionMobile* engine = engineOf(handle);
    if (engine == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return vnx::guardStatus([&] { return call(*engine); });
}

/// One engine less; the last one stops the core library when this API
/// started it.
void releaseOne(MobileLibrary& lib, bool root)
{
    // Pairs with the ++live in vnx_Mobile_initialize. With two engines of a root node, the first
    // release leaves 1 and does nothing; the second leaves 0 and stops the core library.
    --lib.live;
    if (root && lib.live == 0)
        vnx_core_finalize();
}

/// Creates and initialises an engine; a negative result leaves none.
int createEngine(MobileLibrary& lib, const vnx_Mobile_Configuration_s* config, SensorFusionMobile** out)
{
    MyLogger_Mobile& logger = apiLogger();
    // Reattaches the logger if the node tree was reset since it was built.
    logger.place();
    if (logger.isEnabled(vnx::log::NOTICE))
        logger.logf(__FILE__, __LINE__, vnx::log::NOTICE, "%s", kVersionBanner);

    SensorFusionMobile* engine = nullptr;
    // A pool that throws bad_alloc is handled like one that returns null: both give OUT_OF_MEMORY.
    try {
        engine = lib.instances.create();
    } catch (const std::bad_alloc&) {
        engine = nullptr;
    }
    if (engine == nullptr)
        return VNX_STATUS_OUT_OF_MEMORY;
    // A null config never reaches init and keeps this error, so the engine is destroyed below.
    int result = VNX_STATUS_INVALID_SCD;
    try {
        if (config != nullptr)
            result = engine->init(*config);
    } catch (...) {
        // The engine is freed before the exception goes on, so the pool never keeps an engine that
        // no handle names.
        lib.instances.destroy(engine);
        throw;
    }
    // Negative results free the engine; 0 and positive warnings keep it and are passed on to the
    // caller.
    if (result < 0) {
        lib.instances.destroy(engine);
        return result;
    }
    *out = engine;
    return result;
}

} // namespace

extern "C" {

int vnx_Mobile_getVersion(vnx_Mobile_Version_s* version)
{
    if (version == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    version->productId = kProductId;
    version->major = 3;
    version->minor = 1;
    version->patch = 4;
    version->build = 0;
    // Every entry of flags is set to 1.
    for (uint8_t& flag : version->flags)
        flag = 1;
    return VNX_STATUS_SUCCESS;
}

const char* vnx_Mobile_getVersionString(void)
{
    // A string literal, valid for the whole process.
    return kVersionBanner;
}

int vnx_Mobile_getDefaults(vnx_Mobile_Configuration_s* config)
{
    // Forwards config without a null check of its own.
    return SensorFusionMobile::getDefaults(config);
}

int vnx_Mobile_initialize(vnx_Mobile_Handle* handle, const vnx_Mobile_Configuration_s* config)
{
    // *handle is cleared before any work, so every failure below leaves it null.
    if (handle == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *handle = nullptr;
    return vnx::guardStatus([&] {
        // Engines are made and counted under the core lock: several threads
        // may start and stop engines at once.
        vnx::CoreLock lock;
        MobileLibrary& lib = library();
        const bool root = isRootNode();
        // Only the first engine of a root node starts the core library, and it does so before the
        // count rises.
        if (root && lib.live == 0)
            vnx_core_initialize();
        // Counted before creation so that releaseOne undoes it on failure. A failed first engine
        // of a root node goes live 0 to 1, then back to 0, which stops the core library again.
        ++lib.live;
        SensorFusionMobile* engine = nullptr;
        int result = VNX_STATUS_INTERNAL_ERROR;
        // createEngine may throw, for example by rethrowing from init. bad_alloc becomes
        // OUT_OF_MEMORY and anything else INTERNAL_ERROR, with engine still null.
        try {
            result = createEngine(lib, config, &engine);
        } catch (const std::bad_alloc&) {
            result = VNX_STATUS_OUT_OF_MEMORY;
        } catch (...) {
            result = VNX_STATUS_INTERNAL_ERROR;
        }
        vnx::HandleValue value = 0;
        if (result >= 0) {
            try {
                value = lib.handles.add(engine);
            } catch (const std::bad_alloc&) {
                value = 0;
            }
            // A failed registration destroys the engine just created and turns a success or
            // warning into OUT_OF_MEMORY.
            if (value == 0) {
                lib.instances.destroy(engine);
                result = VNX_STATUS_OUT_OF_MEMORY;
            }
        }
        if (result < 0) {
            releaseOne(lib, root);
            return result;
        }
        *handle = vnx::opaqueHandle<vnx_Mobile_Engine_s>(value);
        return result;
    });
}

void vnx_Mobile_finalize(vnx_Mobile_Handle handle)
{
    // The status is dropped because finalize returns nothing.
    vnx::guardStatus([&] {
        vnx::CoreLock lock;
        MobileLibrary& lib = library();
        // Removed from the registry before destruction, so the handle stops resolving first.
        SensorFusionMobile* engine = lib.handles.remove(vnx::handleValueOf(handle));
        // Only an engine really destroyed counts: a null or stale handle
        // must not stop the core library under live engines.
        if (engine == nullptr || !lib.instances.destroy(engine))
            return VNX_STATUS_INVALID_PARAMETER;
        // The property is read again here, and the count drops only after an engine was really
        // destroyed.
        releaseOne(lib, isRootNode());
        return VNX_STATUS_SUCCESS;
    });
}

int vnx_Mobile_enableOutputPeriodsAndDeriveInputPeriods(vnx_Mobile_Handle handle,
                                                        const vnx_Mobile_VirtualSensorPeriods_s* requested,
                                                        vnx_Mobile_PhysicalSensorPeriods_s* derived)
{
    // Input records are checked before the handle is resolved; output pointers such as derived
    // pass to the engine unchecked.
    if (requested == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return withEngine(handle, [&](SensorFusionMobile& e) {
        return e.enableOutputPeriodsAndDeriveInputPeriods(*requested, derived);
    });
}

int vnx_Mobile_setInputPeriods(vnx_Mobile_Handle handle, const vnx_Mobile_PhysicalSensorPeriods_s* periods)
{
    if (periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.setInputPeriods(*periods); });
}

int vnx_Mobile_getEffectiveOutputPeriods(vnx_Mobile_Handle handle,
                                         const vnx_Mobile_PhysicalSensorPeriods_s* periods,
                                         vnx_Mobile_VirtualSensorPeriods_s* effective)
{
    if (periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return withEngine(
        handle, [&](SensorFusionMobile& e) { return e.getEffectiveOutputPeriods(*periods, effective); });
}

int vnx_Mobile_reportAcc(vnx_Mobile_Handle handle, uint32_t timeUs, int16_t x, int16_t y, int16_t z)
{
    // Raw samples and stamps pass to the engine unchanged; the handle is the only check here.
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.reportAcc(timeUs, x, y, z); });
}

int vnx_Mobile_reportMag(vnx_Mobile_Handle handle, uint32_t timeUs, int16_t x, int16_t y, int16_t z)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.reportMag(timeUs, x, y, z); });
}

int vnx_Mobile_reportGyro(vnx_Mobile_Handle handle, uint32_t timeUs, int16_t x, int16_t y, int16_t z,
                          int16_t temperature)
{
    return withEngine(handle,
                      [&](SensorFusionMobile& e) { return e.reportGyro(timeUs, x, y, z, temperature); });
}

int vnx_Mobile_reportFusionTick(vnx_Mobile_Handle handle, uint32_t timeUs)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.reportFusionTick(timeUs); });
}

int vnx_Mobile_process(vnx_Mobile_Handle handle, vnx_Mobile_Output_s* out, uint8_t* flag)
{
    // Cleared even for an invalid handle, so the caller never reads a stale flag.
    if (flag != nullptr)
        *flag = 0;
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.process(out, flag); });
}

int vnx_Mobile_tareNow(vnx_Mobile_Handle handle, uint8_t mode, uint8_t sensor)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.tareNow(mode, sensor); });
}

int vnx_Mobile_getReorientation(vnx_Mobile_Handle handle, vnx_Mobile_Quaternion_s* q)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.getReorientation(q); });
}

int vnx_Mobile_setReorientation(vnx_Mobile_Handle handle, const vnx_Mobile_Quaternion_s* q)
{
    if (q == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.setReorientation(*q); });
}

int vnx_Mobile_setDynamicCalibrationEnable(vnx_Mobile_Handle handle, uint8_t bits)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.setDynamicCalibrationEnable(bits); });
}

int vnx_Mobile_getDynamicCalibrationEnable(vnx_Mobile_Handle handle, uint8_t* bits)
{
    return withEngine(handle, [&](SensorFusionMobile& e) { return e.getDynamicCalibrationEnable(bits); });
}

int vnx_Mobile_getDynamicCalibration(vnx_Mobile_Handle handle, uint8_t* buffer, size_t size, size_t* written)
{
    return withEngine(handle,
                      [&](SensorFusionMobile& e) { return e.getDynamicCalibration(buffer, size, written); });
}

} // extern "C"
