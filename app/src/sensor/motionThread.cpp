#include "sensor/motionThread.h"

#include "device/hidCallback.h"
#include "device/packetQueue.h"
#include "log/PVTimingTrace.h"
#include "sensor/motionBridge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bundleEntry/bundleEntry.h"
#include "coreEntry/coreEntry.h"
#include "extCommon/extModuleType.h"
#include "extEntry/extEntry.h"

namespace {

constexpr char kDcdPathPrefix[] = "VNX_DCD_PATH=";

struct DcdFolder
{
    std::mutex mutex;
    std::string path;
};

DcdFolder& dcdFolder()
{
    static DcdFolder* const folder = new DcdFolder; // read by the motion thread
    return *folder;
}

} // namespace

void setDcdFolderPath(std::string path)
{
    DcdFolder& folder = dcdFolder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    folder.path = std::move(path);
}

std::string dcdFolderPath()
{
    DcdFolder& folder = dcdFolder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    return folder.path;
}

void putDcdPathIntoEnvironment()
{
    // putenv keeps the text itself: it lives as long as the process.
    static char text[4096];
    const std::string folder = dcdFolderPath();
    if (folder.empty()) {
        return;
    }
    std::memset(text, 0, sizeof text);
    const size_t prefix = sizeof kDcdPathPrefix - 1;
    std::memcpy(text, kDcdPathPrefix, prefix);
    std::memcpy(text + prefix, folder.data(), std::min(folder.size(), sizeof text - 1 - prefix));
    putenv(text);
}

vnx_DomainHandle_s* startMotionEngine()
{
    vnx_core_initialize();
    vnx_bundle_initialize();
    vnx_ext_initialize();
    vnx_DomainHandle_s* domain = vnx_DomainFactory_createDomain(VNX_TYPE_MANUAL_DOMAIN);
    vnx_Domain_registerDomainListener(domain, onDomainStatus, onDeviceAdded, onDeviceRemoved, nullptr, nullptr,
                                      nullptr);
    if (motionBridge().deviceIdentityPending != 0) {
        makePendingDevice(domain);
    }
    return domain;
}

void serveMotionPacket(vnx_DomainHandle_s* domain, hidPacket* packet)
{
    if (packet == nullptr) {
        return;
    }
    PVTimingTrace::mark(PVTimingStep::Popped, packet->kind);
    dispatchPacket(*packet, domain, motionBridge().currentDevice);
    hidPacketFree(packet);
    if (motionBridge().deviceIdentityPending != 0) {
        makePendingDevice(domain);
    }
}

void runMotionLoop(vnx_DomainHandle_s* domain, packetQueue* queue)
{
    // Everything waiting is taken at once: a burst of reports costs one
    // wake-up of this thread. Work the event callback holds (the last
    // pointer move of a burst) is done here at its time: the wait for the
    // next packet ends then at the latest.
    void* packets[kMotionPacketsPerWakeUp];
    for (;;) {
        const std::optional<int64_t> due = hidCallbackDueTime();
        bool closed = false;
        const size_t count = due.has_value()
                                 ? packetQueuePopFrontAllBefore(queue, packets, kMotionPacketsPerWakeUp, *due, &closed)
                                 : packetQueuePopFrontAll(queue, packets, kMotionPacketsPerWakeUp);
        if (count == 0 && (closed || !due.has_value())) {
            // Nothing more will come.
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            serveMotionPacket(domain, static_cast<hidPacket*>(packets[i]));
        }
        runHidCallbackTimer();
    }
}

void motionThread()
{
    vnx_DomainHandle_s* domain = startMotionEngine();
    runMotionLoop(domain, sharedPacketQueue());
}
