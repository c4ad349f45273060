/*
 * Simulates a HID backend on a virtual microsecond clock. Tests add timed events through schedule,
 * which keeps script_ sorted, and each backend call first applies the events that are due. Plugs
 * and access grants raise the arrival count, unplugs flag open handles as removed, and reports are
 * queued per open handle with a global arrival number. Only readAny, waitForArrival and
 * sleepMicroseconds move the clock, and they jump to the next event or to the deadline instead of
 * waiting. One mutex guards all state.
 */
#include "support/FakeHidBackend.h"

#include <algorithm>

void FakeHidBackend::schedule(Event event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // After every event of the same time, so a script runs in the order written.
    const auto at = std::upper_bound(script_.begin(), script_.end(), event.timeUs,
                                     [](int64_t time, const Event& e) { return time < e.timeUs; });
    script_.insert(at, std::move(event));
    // An event at or before the current time is applied here at once, which is how plug, unplug
    // and queueReport take effect immediately.
    applyDueEvents();
}

void FakeHidBackend::plugAt(int64_t timeUs, HidDeviceInfo device)
{
    schedule(Event{timeUs, EventKind::Plug, std::move(device), {}});
}

void FakeHidBackend::unplugAt(int64_t timeUs, std::string path)
{
    HidDeviceInfo device;
    device.path = std::move(path);
    schedule(Event{timeUs, EventKind::Unplug, std::move(device), {}});
}

void FakeHidBackend::reportAt(int64_t timeUs, std::string path, std::vector<uint8_t> report)
{
    HidDeviceInfo device;
    device.path = std::move(path);
    schedule(Event{timeUs, EventKind::Report, std::move(device), std::move(report)});
}

void FakeHidBackend::allowOpenAt(int64_t timeUs, std::string path)
{
    HidDeviceInfo device;
    device.path = std::move(path);
    schedule(Event{timeUs, EventKind::Access, std::move(device), {}});
}

void FakeHidBackend::setTellsArrivals(bool tells)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tellsArrivals_ = tells;
}

void FakeHidBackend::refuseOpen(const std::string& path, HidOpenResult result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refusedOpens_[path] = result;
}

void FakeHidBackend::refuseWrites(const std::string& path, bool refused)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refusedWrites_[path] = refused;
}

std::vector<FakeHidBackend::Write> FakeHidBackend::writes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

std::vector<FakeHidBackend::Sleep> FakeHidBackend::sleeps() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sleeps_;
}

int FakeHidBackend::openCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = openCounts_.find(path);
    return found == openCounts_.end() ? 0 : found->second;
}

int FakeHidBackend::openHandleCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(open_.size());
}

void FakeHidBackend::applyDueEvents()
{
    while (!script_.empty() && script_.front().timeUs <= nowUs_) {
        const Event event = std::move(script_.front());
        script_.erase(script_.begin());
        apply(event);
    }
}

void FakeHidBackend::apply(const Event& event)
{
    const std::string& path = event.device.path;
    switch (event.kind) {
    case EventKind::Plug:
        present_[path] = event.device;
        // A plug of a path already present replaces its info and still counts as an arrival.
        ++plugs_;
        break;
    case EventKind::Unplug:
        present_.erase(path);
        // Handles stay in open_ after an unplug, flagged removed, until they are closed; reads and
        // writes on them then report removal.
        for (auto& [handle, device] : open_) {
            if (device.path == path) {
                device.removed = true;
            }
        }
        break;
    case EventKind::Report:
        // As with hidraw, a report reaches only the handles open at the time.
        for (auto& [handle, device] : open_) {
            if (device.path == path && !device.removed) {
                device.reports.push_back(QueuedReport{arrivals_, event.report});
            }
        }
        // Counted even when no handle receives the report, so the numbers stay ordered across all
        // handles.
        ++arrivals_;
        break;
    case EventKind::Access:
        refusedOpens_.erase(path);
        ++plugs_;
        break;
    }
}

std::vector<HidDeviceInfo> FakeHidBackend::enumerate(int vendorId, int productId, int usagePage, int usage)
{
    std::lock_guard<std::mutex> lock(mutex_);
    applyDueEvents();
    std::vector<HidDeviceInfo> found;
    for (const auto& [path, device] : present_) {
        if (hidDeviceMatches(device, vendorId, productId, usagePage, usage)) {
            found.push_back(device);
        }
    }
    return found;
}

HidOpenResult FakeHidBackend::open(const std::string& path, HidDeviceHandle& handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    applyDueEvents();
    handle = kHidNoDevice;
    if (present_.count(path) == 0) {
        return HidOpenResult::NotFound;
    }
    const auto refused = refusedOpens_.find(path);
    // An entry of Opened, as allowOpen stores, means no refusal.
    if (refused != refusedOpens_.end() && refused->second != HidOpenResult::Opened) {
        return refused->second;
    }
    // Handles count up from 1 and are never reused, even after close.
    handle = nextHandle_++;
    open_[handle] = OpenDevice{path, false, {}};
    ++openCounts_[path];
    return HidOpenResult::Opened;
}

int FakeHidBackend::readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer,
                            size_t length, int timeoutMs)
{
    // Bad arguments are rejected before locking and before any due events are applied.
    from = kHidNoDevice;
    if (buffer == nullptr || handles.empty()) {
        return kHidRefused;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    applyDueEvents();
    // A negative time-out counts as zero; with the clock at 0 and 5 ms, the deadline is 5000 us.
    const int64_t deadline = nowUs_ + std::max(timeoutMs, 0) * int64_t{1000};
    for (;;) {
        OpenDevice* first = nullptr;
        for (const HidDeviceHandle handle : handles) {
            const auto found = open_.find(handle);
            // A handle that is unknown or removed ends the read at once, even if other handles
            // hold reports.
            if (found == open_.end() || found->second.removed) {
                from = handle;
                return kHidRemoved;
            }
            auto& reports = found->second.reports;
            // The smallest arrival number across the handles wins, whatever their order in the
            // list.
            if (!reports.empty() && (first == nullptr || reports.front().arrival < first->reports.front().arrival)) {
                first = &found->second;
                from = handle;
            }
        }
        if (first != nullptr) {
            const std::vector<uint8_t> report = std::move(first->reports.front().bytes);
            first->reports.pop_front();
            // Longer reports are cut to the buffer length and to kHidReportSize, and the rest is
            // dropped.
            const size_t count = std::min({report.size(), length, kHidReportSize});
            std::copy_n(report.begin(), count, buffer);
            return static_cast<int>(count);
        }
        // With no event due by the deadline the clock jumps to it; otherwise it jumps to the next
        // event and tries again, so a report for a listed handle scripted at 3000 us, read with a
        // 5 ms wait from 0, returns with the clock at 3000.
        if (script_.empty() || script_.front().timeUs > deadline) {
            nowUs_ = std::max(nowUs_, deadline);
            return kHidTimedOut;
        }
        nowUs_ = std::max(nowUs_, script_.front().timeUs);
        applyDueEvents();
    }
}

int FakeHidBackend::write(HidDeviceHandle handle, const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0 || length > kHidReportSize) {
        return kHidRefused;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    applyDueEvents();
    const auto found = open_.find(handle);
    if (found == open_.end() || found->second.removed) {
        return kHidRemoved;
    }
    const auto refused = refusedWrites_.find(found->second.path);
    // A refused write looks to the caller like a removed device.
    if (refused != refusedWrites_.end() && refused->second) {
        return kHidRemoved;
    }
    // The recorded time is the virtual clock, which a write does not advance.
    writes_.push_back(Write{nowUs_, found->second.path, std::vector<uint8_t>(data, data + length)});
    return static_cast<int>(length);
}

void FakeHidBackend::close(HidDeviceHandle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(handle);
}

uint64_t FakeHidBackend::arrivals()
{
    std::lock_guard<std::mutex> lock(mutex_);
    applyDueEvents();
    return plugs_;
}

bool FakeHidBackend::tellsArrivals()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tellsArrivals_;
}

bool FakeHidBackend::waitForArrival(uint64_t seen, int64_t timeoutUs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!tellsArrivals_) {
        lock.unlock();
        return HidBackend::waitForArrival(seen, timeoutUs);
    }
    const int64_t start = nowUs_;
    const int64_t end = start + std::max<int64_t>(timeoutUs, 0);
    applyDueEvents();
    // The clock goes from one scripted event to the next until one is an
    // arrival or the time is up.
    while (plugs_ == seen && !script_.empty() && script_.front().timeUs <= end) {
        nowUs_ = std::max(nowUs_, script_.front().timeUs);
        applyDueEvents();
    }
    if (plugs_ == seen) {
        // No arrival came, so the clock lands on the end: from 1000 with a 10000 us wait it
        // reaches 11000, while a plug at 4000 would have stopped it at 4000.
        nowUs_ = end;
        applyDueEvents();
    }
    // The sleep records the time that actually passed, such as {1000, 3000} for that plug at 4000.
    sleeps_.push_back({start, nowUs_ - start});
    return plugs_ != seen;
}

int64_t FakeHidBackend::nowMicroseconds()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nowUs_;
}

void FakeHidBackend::sleepMicroseconds(int64_t duration)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps_.push_back({nowUs_, std::max<int64_t>(duration, 0)});
    nowUs_ += std::max<int64_t>(duration, 0);
    applyDueEvents();
}
