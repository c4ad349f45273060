#pragma once

// The receiver through its hidraw nodes (/dev/hidraw*): hidapi finds them and
// reads their usages; the backend opens, reads and writes the nodes itself,
// so that one wait covers every interface it has opened.

#include "platform/HidBackend.h"

#include <atomic>
#include <hidapi/hidapi.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/types.h>
#include <vector>

/// The calls the backend makes outside itself, replaceable so a test can
/// stand in for the library and the device nodes.
struct HidapiFunctions
{
    int (*init)();
    int (*exit)();
    hid_device_info* (*enumerate)(unsigned short vendorId, unsigned short productId);
    void (*freeEnumeration)(hid_device_info* devices);
    /// Opens a node for reading and writing without blocking: a descriptor,
    /// or -1 with errno set.
    int (*openNode)(const char* path);
    ssize_t (*writeNode)(int fd, const void* data, size_t length);
    /// The folder whose new "hidraw*" entries are the devices that appear.
    const char* deviceFolder;

    /// The library's own functions and the system's calls.
    static HidapiFunctions library();
};

class HidapiBackend final : public HidBackend
{
  public:
    explicit HidapiBackend(HidapiFunctions functions = HidapiFunctions::library());
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidDeviceInfo> enumerate(int vendorId, int productId, int usagePage, int usage) override;
    HidOpenResult open(const std::string& path, HidDeviceHandle& handle) override;
    int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer,
                size_t length, int timeoutMs) override;
    int write(HidDeviceHandle handle, const uint8_t* data, size_t length) override;
    void close(HidDeviceHandle handle) override;
    /// hidraw nodes made in the device folder, or given their access (udev
    /// grants the user's access a moment after the node appears), as seen
    /// by the waits of readAny.
    uint64_t arrivals() override;
    /// True while the device folder is watched.
    bool tellsArrivals() override;
    bool waitForArrival(uint64_t seen, int64_t timeoutUs) override;
    int64_t nowMicroseconds() override;
    void sleepMicroseconds(int64_t duration) override;
    void interrupt() override;

  private:
    /// The node's descriptor, or -1.
    int nodeOf(HidDeviceHandle handle);
    /// Counts the hidraw entries among the waiting notices of the folder;
    /// notices lost to a full queue count as one.
    void readArrivals();

    HidapiFunctions functions_;
    bool initialised_ = false;
    std::mutex mutex_;
    std::map<HidDeviceHandle, int> nodes_;
    /// The descriptors of one wait; kept so that a read allocates nothing.
    /// Reads come from one thread at a time (the reader's).
    std::vector<pollfd> pollScratch_;
    HidDeviceHandle nextHandle_ = 1;
    /// Notices of the device folder (inotify), -1 when it cannot be watched.
    int folderWatch_ = -1;
    std::atomic<uint64_t> arrivals_{0};
    /// Readable once interrupted (an eventfd never read), so that every wait
    /// ends at once; -1 when it cannot be made, and then the waits end at
    /// their own times.
    int interruption_ = -1;
    std::atomic<bool> interrupted_{false};
};
