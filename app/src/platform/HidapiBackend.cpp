/*
 * Implements the HID backend over Linux hidraw nodes. hidapi, reached through a table of
 * functions, only initialises and enumerates; open, read and write act on the device nodes
 * directly, as descriptors kept in a handle map under a mutex. readAny polls the chosen nodes
 * together with an eventfd that interrupt() signals and an inotify watch on the device folder. New
 * hidraw entries in that folder raise an arrival counter that waitForArrival watches. After
 * interrupt(), reads answer timed out and waits and sleeps return early.
 */
#include "platform/HidapiBackend.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

HidapiFunctions HidapiFunctions::library()
{
    // Not blocking: a read follows only a wait that found a report, and a
    // report taken meanwhile must not hold the reader.
    const auto openNode = [](const char* path) { return ::open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK); };
    return HidapiFunctions{hid_init, hid_exit, hid_enumerate, hid_free_enumeration, openNode, ::write, "/dev"};
}

// hidapi's state is process-wide: only the last backend to go may end it.
static std::atomic<int> liveBackends{0};

HidapiBackend::HidapiBackend(HidapiFunctions functions) : functions_(functions)
{
    // If init fails, enumerate finds nothing and open fails, but the watch and the eventfd are
    // still made.
    initialised_ = functions_.init() == 0;
    if (initialised_) {
        liveBackends.fetch_add(1);
    }
    // Without the notices a device that comes back is found at the next open.
    folderWatch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A folder that is missing or cannot be watched leaves folderWatch_ at -1. tellsArrivals then
    // answers false and waitForArrival only sleeps.
    if (folderWatch_ >= 0 && (functions_.deviceFolder == nullptr ||
                              ::inotify_add_watch(folderWatch_, functions_.deviceFolder,
                                                  IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0)) {
        ::close(folderWatch_);
        folderWatch_ = -1;
    }
    // If this fails, interruption_ stays negative and is left out of every poll. interrupt then
    // only raises the flag.
    interruption_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HidapiBackend::~HidapiBackend()
{
    for (auto& [handle, fd] : nodes_) {
        ::close(fd);
    }
    if (folderWatch_ >= 0) {
        ::close(folderWatch_);
    }
    if (interruption_ >= 0) {
        ::close(interruption_);
    }
    // fetch_sub returns the count before the decrement, so 1 means this was the last initialised
    // backend.
    if (initialised_ && liveBackends.fetch_sub(1) == 1) {
        functions_.exit();
    }
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate(int vendorId, int productId, int usagePage, int usage)
{
    std::vector<HidDeviceInfo> found;
    if (!initialised_) {
        return found;
    }
    // Negative filters go to hidapi as 0, meaning any. Usage page and usage are not passed to
    // hidapi, so hidDeviceMatches checks every entry.
    hid_device_info* devices = functions_.enumerate(static_cast<unsigned short>(std::max(vendorId, 0)),
                                                    static_cast<unsigned short>(std::max(productId, 0)));
    for (hid_device_info* d = devices; d != nullptr; d = d->next) {
        HidDeviceInfo info;
        // A null path becomes empty, which open reports as NotFound.
        info.path = d->path != nullptr ? d->path : "";
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.usagePage = d->usage_page;
        info.usage = d->usage;
        if (hidDeviceMatches(info, vendorId, productId, usagePage, usage)) {
            found.push_back(std::move(info));
        }
    }
    functions_.freeEnumeration(devices);
    return found;
}

static HidOpenResult openFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return HidOpenResult::NotFound;
    case EACCES:
    case EPERM:
        return HidOpenResult::PermissionDenied;
    default:
        return HidOpenResult::Failed;
    }
}

HidOpenResult HidapiBackend::open(const std::string& path, HidDeviceHandle& handle)
{
    handle = kHidNoDevice;
    if (!initialised_ || path.empty()) {
        // An empty path is NotFound even when hidapi did not initialise.
        return path.empty() ? HidOpenResult::NotFound : HidOpenResult::Failed;
    }
    const int fd = functions_.openNode(path.c_str());
    if (fd < 0) {
        return openFailure(errno);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Each open takes the next number; close does not hand numbers back.
    handle = nextHandle_++;
    nodes_[handle] = fd;
    return HidOpenResult::Opened;
}

int HidapiBackend::nodeOf(HidDeviceHandle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = nodes_.find(handle);
    // -1 stands for a handle never opened or already closed, and callers report it as removed.
    return found == nodes_.end() ? -1 : found->second;
}

int HidapiBackend::readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer,
                           size_t length, int timeoutMs)
{
    from = kHidNoDevice;
    if (buffer == nullptr || handles.empty()) {
        return kHidRefused;
    }
    std::vector<pollfd>& nodes = pollScratch_;
    nodes.clear();
    for (const HidDeviceHandle handle : handles) {
        const int fd = nodeOf(handle);
        // A handle that is no longer open is reported as removed at once, without waiting.
        if (fd < 0) {
            from = handle;
            return kHidRemoved;
        }
        nodes.push_back(pollfd{fd, POLLIN, 0});
    }
    const size_t deviceCount = handles.size();
    // After the devices: the interruption, which ends the wait, and the
    // folder's notices, which are counted while the wait goes on.
    const size_t interruptionAt = nodes.size();
    if (interruption_ >= 0) {
        nodes.push_back(pollfd{interruption_, POLLIN, 0});
    }
    const size_t folderAt = nodes.size();
    if (folderWatch_ >= 0) {
        nodes.push_back(pollfd{folderWatch_, POLLIN, 0});
    }
    // The deadline is in milliseconds; a timeout of 0 or less polls without waiting.
    const int64_t deadline = nowMicroseconds() / 1000 + std::max(timeoutMs, 0);
    int ready = 0;
    for (;;) {
        if (interrupted_.load()) {
            return kHidTimedOut;
        }
        // Each turn waits only for the time left: with a 500 ms timeout and a folder notice at 200
        // ms, the next poll waits 300 ms.
        const int64_t left = std::max<int64_t>(deadline - nowMicroseconds() / 1000, 0);
        ready = ::poll(nodes.data(), nodes.size(), static_cast<int>(left));
        // An interruption ends the read as a time-out, even when a report is ready at the same
        // moment.
        if (ready > 0 && interruption_ >= 0 && (nodes[interruptionAt].revents & POLLIN) != 0) {
            return kHidTimedOut;
        }
        // The notices are counted and taken off ready, so a wake caused only by them loops back to
        // waiting.
        if (ready > 0 && folderWatch_ >= 0 && (nodes[folderAt].revents & POLLIN) != 0) {
            readArrivals();
            --ready;
        }
        if (ready != 0 || left == 0) {
            break;
        }
    }
    if (ready <= 0) {
        // A signal ends the wait early like a time-out; any other failure
        // of the wait itself cannot be told from a node gone.
        if (ready == 0 || errno == EINTR) {
            return kHidTimedOut;
        }
        from = handles.front();
        return kHidRemoved;
    }
    // Devices come first in nodes, so nodes[i] is handles[i]. The first handle with an event
    // decides the result.
    for (size_t i = 0; i < deviceCount; ++i) {
        // An unplugged node wakes the wait with an error or a hang-up.
        if ((nodes[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            from = handles[i];
            return kHidRemoved;
        }
        if ((nodes[i].revents & POLLIN) == 0) {
            continue;
        }
        unsigned char report[kHidReportSize];
        // The node is non-blocking, so a report taken by another reader since the poll gives
        // EAGAIN here rather than a block.
        const ssize_t received = ::read(nodes[i].fd, report, sizeof report);
        if (received < 0 && errno != EAGAIN && errno != EINTR) {
            from = handles[i];
            return kHidRemoved;
        }
        // A read of zero bytes moves on to the next device.
        if (received > 0) {
            const size_t count = std::min({static_cast<size_t>(received), length, kHidReportSize});
            std::copy_n(report, count, buffer);
            from = handles[i];
            return static_cast<int>(count);
        }
    }
    // A device that was ready but yielded no report counts as a time-out.
    return kHidTimedOut;
}

void HidapiBackend::readArrivals()
{
    alignas(inotify_event) char notices[4096];
    for (;;) {
        const ssize_t got = ::read(folderWatch_, notices, sizeof notices);
        // The watch is non-blocking, so the loop ends once the queue is empty or on an error.
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(notices + at);
            const bool lost = (notice->mask & IN_Q_OVERFLOW) != 0;
            // A queue overflow may have dropped a hidraw notice, so it counts as an arrival too.
            // Any name beginning with hidraw counts.
            if (lost || (notice->len > 0 && std::strncmp(notice->name, "hidraw", 6) == 0)) {
                arrivals_.fetch_add(1, std::memory_order_relaxed);
            }
            // Each notice is a fixed header followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
        }
    }
}

uint64_t HidapiBackend::arrivals()
{
    return arrivals_.load(std::memory_order_relaxed);
}

bool HidapiBackend::tellsArrivals()
{
    return folderWatch_ >= 0;
}

bool HidapiBackend::waitForArrival(uint64_t seen, int64_t timeoutUs)
{
    if (folderWatch_ < 0) {
        return HidBackend::waitForArrival(seen, timeoutUs);
    }
    // This deadline is in microseconds; the poll rounds up to milliseconds, so 1500 µs polls 2 ms.
    const int64_t deadline = nowMicroseconds() + std::max<int64_t>(timeoutUs, 0);
    for (;;) {
        // Notices are drained first, so an arrival already queued returns true without waiting.
        readArrivals();
        if (arrivals() != seen) {
            return true;
        }
        const int64_t left = deadline - nowMicroseconds();
        if (left <= 0 || interrupted_.load()) {
            return false;
        }
        // Other entries of the folder wake the wait too; it goes on.
        pollfd waits[] = {{folderWatch_, POLLIN, 0}, {interruption_, POLLIN, 0}};
        ::poll(waits, interruption_ >= 0 ? 2 : 1,
               static_cast<int>(std::min<int64_t>((left + 999) / 1000, 60'000)));
    }
}

int HidapiBackend::write(HidDeviceHandle handle, const uint8_t* data, size_t length)
{
    // The report plus its leading id byte must fit the 65-byte buffer.
    if (data == nullptr || length == 0 || length > kHidReportSize) {
        return kHidRefused;
    }
    const int fd = nodeOf(handle);
    if (fd < 0) {
        return kHidRemoved;
    }
    // The receiver numbers no reports: hidraw wants a leading report id 0.
    unsigned char report[kHidReportSize + 1] = {0};
    std::copy_n(data, length, report + 1);
    const ssize_t written = functions_.writeNode(fd, report, length + 1);
    // Example: 8 data bytes send 9; a write of fewer than 8 answers kHidRemoved.
    return written >= static_cast<ssize_t>(length) ? static_cast<int>(length) : kHidRemoved;
}

void HidapiBackend::close(HidDeviceHandle handle)
{
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = nodes_.find(handle);
        if (found == nodes_.end()) {
            return;
        }
        fd = found->second;
        // The entry is erased under the lock and the node closed after it. A second close of the
        // same handle finds nothing.
        nodes_.erase(found);
    }
    ::close(fd);
}

int64_t HidapiBackend::nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void HidapiBackend::sleepMicroseconds(int64_t duration)
{
    if (duration <= 0 || interrupted_.load()) {
        return;
    }
    // Without an eventfd this sleep cannot be cut short.
    if (interruption_ < 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(duration));
        return;
    }
    // A wait on the interruption alone, to the microsecond (the mode
    // burst's pauses are 100 µs).
    const int64_t deadline = nowMicroseconds() + duration;
    // ppoll may return early on a signal, so each turn waits only until the deadline. For example,
    // 1'500'000 µs left is 1 s and 500'000'000 ns.
    for (int64_t left = duration; left > 0 && !interrupted_.load(); left = deadline - nowMicroseconds()) {
        pollfd interruption{interruption_, POLLIN, 0};
        const timespec wait{static_cast<time_t>(left / 1'000'000),
                            static_cast<long>(left % 1'000'000) * 1000};
        if (::ppoll(&interruption, 1, &wait, nullptr) > 0) {
            return;
        }
    }
}

void HidapiBackend::interrupt()
{
    // The flag is set first, so loops that check it before polling stop even without the eventfd.
    interrupted_.store(true);
    if (interruption_ >= 0) {
        const uint64_t one = 1;
        // Nothing here reads the eventfd back, so it stays readable and every later poll on it
        // wakes at once.
        [[maybe_unused]] const ssize_t written = ::write(interruption_, &one, sizeof one);
    }
}
