#include "device/hidDevice.h"

#include "device/hidPacket.h"
#include "device/receiverIds.h"
#include "log/DXLog.h"
#include "log/PVTimingTrace.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

std::atomic<int32_t> hidDeviceRemovedFlag{0};
std::atomic<int32_t> hidDeviceArrivedFlag{0};

namespace {

// hidraw keeps up to 64 reports for a reader of a device; one catch-up read
// takes no more for each device.
constexpr size_t kMaxReportsPerCatchUp = 64;

struct Layer
{
    HidBackend* backend = nullptr;
    packetQueue* queue = nullptr;
    std::vector<std::unique_ptr<hidDeviceRecord>> records;
    /// The devices of the list still open, in slot order: what a read waits on.
    std::vector<HidDeviceHandle> openHandles;
    std::atomic<bool> accessDenied{false};
    std::mutex accessListenerMutex;
    std::function<void()> accessListener;
    /// The filter of the last open, for devices that appear later.
    int filter[4] = {0, 0, 0, 0};
    /// The backend's count of appeared devices when the list was last
    /// looked over.
    uint64_t seenArrivals = 0;
};

// Never destroyed: the reader thread uses it until it is stopped, which a
// process need not do before it ends (a test's).
Layer& layer()
{
    static Layer* const instance = [] {
        auto* created = new Layer;
        created->queue = sharedPacketQueue();
        return created;
    }();
    return *instance;
}

void forgetRecords(Layer& l)
{
    for (auto& record : l.records) {
        hidDeviceRecordClose(record.get());
    }
    l.records.clear();
    l.openHandles.clear();
}

// The packets of one read, handed to the queue together when the read ends
// (or a burst fills the room): a burst of reports wakes the motion thread
// once. A report the queue cannot take is dropped: the reader must not stall.
class PacketBurst
{
  public:
    explicit PacketBurst(packetQueue* queue) : queue_(queue) {}
    ~PacketBurst() { handOver(); } // nothing read is left behind
    PacketBurst(const PacketBurst&) = delete;
    PacketBurst& operator=(const PacketBurst&) = delete;

    void add(const uint8_t* report, size_t length)
    {
        hidPacket* packet = hidPacketAllocate();
        if (packet == nullptr) {
            packet = hidPacketAllocate();
        }
        if (packet == nullptr) {
            return;
        }
        PVTimingTrace::mark(PVTimingStep::Read, length > 1 ? report[1] : -1, length > 3 ? report[3] : -1);
        hidPacketFill(*packet, report, length);
        packets_[count_++] = packet;
        if (count_ == kRoom) {
            handOver();
        }
    }

    void handOver()
    {
        size_t next = 0;
        while (next < count_) {
            next += packetQueuePushBackAll(queue_, packets_ + next, count_ - next);
            if (next < count_) {
                // Refused (no node, or a closed queue): that one is lost, the
                // ones behind it are offered again.
                hidPacketFree(static_cast<hidPacket*>(packets_[next++]));
            }
        }
        count_ = 0;
    }

  private:
    static constexpr size_t kRoom = 64;
    packetQueue* queue_;
    void* packets_[kRoom] = {};
    size_t count_ = 0;
};

// Made again after every change of a record, so that a read finds the list
// ready and allocates nothing.
void refreshOpenHandles(Layer& l)
{
    l.openHandles.clear();
    for (const auto& record : l.records) {
        if (record->open != 0 && record->device != kHidNoDevice) {
            l.openHandles.push_back(record->device);
        }
    }
}

// The device stays held until the next open lets go of it.
void markRemoved(Layer& l, HidDeviceHandle device)
{
    hidDeviceRemovedFlag.store(1, std::memory_order_relaxed);
    for (auto& record : l.records) {
        if (record->device == device) {
            record->open = 0;
        }
    }
    refreshOpenHandles(l);
}

// Opens the device at `info` and appends it to the list; false when it
// cannot be opened (`result` says why).
bool appendOpened(Layer& l, const HidDeviceInfo& info, HidOpenResult& result)
{
    HidDeviceHandle handle = kHidNoDevice;
    result = l.backend->open(info.path, handle);
    if (result != HidOpenResult::Opened) {
        return false;
    }
    auto record = std::make_unique<hidDeviceRecord>();
    record->device = handle;
    record->open = 1;
    record->path = info.path;
    l.records.push_back(std::move(record));
    return true;
}

// The devices that appeared since the list was last looked over and pass its
// filter join it. Nothing but one count is asked of the backend while none
// appeared.
void appendArrivals(Layer& l)
{
    const uint64_t arrivals = l.backend->arrivals();
    if (arrivals == l.seenArrivals) {
        return;
    }
    l.seenArrivals = arrivals;
    bool appended = false;
    for (const HidDeviceInfo& info : l.backend->enumerate(l.filter[0], l.filter[1], l.filter[2], l.filter[3])) {
        const bool listed = std::any_of(l.records.begin(), l.records.end(), [&info](const auto& record) {
            return record->open != 0 && record->path == info.path;
        });
        HidOpenResult result = HidOpenResult::Failed;
        if (!listed && appendOpened(l, info, result)) {
            appended = true;
        }
    }
    if (appended) {
        refreshOpenHandles(l);
        hidDeviceArrivedFlag.store(1, std::memory_order_relaxed);
    }
}

void setAccessDenied(Layer& l, bool denied)
{
    if (l.accessDenied.exchange(denied, std::memory_order_relaxed) == denied) {
        return;
    }
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(l.accessListenerMutex);
        listener = l.accessListener;
    }
    if (listener) {
        listener();
    }
}

void noteAccess(Layer& l, const HidDeviceInfo* refused)
{
    if (refused != nullptr && !l.accessDenied.load(std::memory_order_relaxed)) {
        DXLogAlert("The receiver %04x:%04x at %s may not be opened (permission denied); the udev rule %s "
                   "gives the logged-in user access to it",
                   refused->vendorId, refused->productId, refused->path.c_str(), kReceiverUdevRule);
    }
    setAccessDenied(l, refused != nullptr);
}

} // namespace

void hidDeviceAttach(HidBackend* backend, packetQueue* queue)
{
    Layer& l = layer();
    forgetRecords(l);
    l.backend = backend;
    l.queue = queue;
    setAccessDenied(l, false);
    l.seenArrivals = backend != nullptr ? backend->arrivals() : 0;
    hidDeviceRemovedFlag.store(0, std::memory_order_relaxed);
    hidDeviceArrivedFlag.store(0, std::memory_order_relaxed);
}

int hidDeviceOpen(int maximumDevices, int vendorId, int productId, int usagePage, int usage)
{
    Layer& l = layer();
    forgetRecords(l);
    if (maximumDevices < 1 || l.backend == nullptr) {
        return 0;
    }
    // Counted before looking: a device that appears while the list is made
    // is looked for again at the next read.
    l.seenArrivals = l.backend->arrivals();
    hidDeviceArrivedFlag.store(0, std::memory_order_relaxed); // the open sends its own mode burst
    l.filter[0] = vendorId;
    l.filter[1] = productId;
    l.filter[2] = usagePage;
    l.filter[3] = usage;
    const std::vector<HidDeviceInfo> found = l.backend->enumerate(vendorId, productId, usagePage, usage);
    const HidDeviceInfo* refused = nullptr;
    for (const HidDeviceInfo& info : found) {
        HidOpenResult result = HidOpenResult::Failed;
        if (!appendOpened(l, info, result) && result == HidOpenResult::PermissionDenied && refused == nullptr) {
            refused = &info;
        }
    }
    refreshOpenHandles(l);
    noteAccess(l, l.records.empty() ? refused : nullptr);
    return static_cast<int>(l.records.size());
}

int hidDeviceRecv(int slot, uint8_t* buffer, unsigned length, int timeoutMs)
{
    if (length < 1 || buffer == nullptr) {
        return 0;
    }
    Layer& l = layer();
    hidDeviceRecord* record = hidDeviceRecordAt(slot);
    if (record == nullptr || record->open == 0 || record->device == kHidNoDevice) {
        return -1;
    }
    appendArrivals(l);
    const std::vector<HidDeviceHandle>& handles = l.openHandles;
    uint8_t report[kHidReportSize];
    HidDeviceHandle from = kHidNoDevice;
    const int received = l.backend->readAny(handles, from, report, sizeof report, timeoutMs);
    if (received == kHidRemoved) {
        markRemoved(l, from);
        return from == record->device ? -1 : kHidRecvOtherDevice;
    }
    if (received <= 0) {
        return 0;
    }
    PacketBurst burst(l.queue);
    burst.add(report, static_cast<size_t>(received));
    int answer = kHidRecvOtherDevice;
    if (from == record->device) {
        answer = std::min(received, static_cast<int>(std::min<unsigned>(length, kHidReportSize)));
        std::copy_n(report, answer, buffer);
    }

    // Catch up with a fast receiver: what came in meanwhile, on any of its
    // devices, is queued now rather than one report per pass of the reader.
    // A removal changes the list: the catch-up stops there.
    const size_t catchUpLimit = kMaxReportsPerCatchUp * handles.size();
    for (size_t i = 0; i < catchUpLimit; ++i) {
        const int waiting = l.backend->readAny(handles, from, report, sizeof report, 0);
        if (waiting == kHidRemoved) {
            markRemoved(l, from);
            break;
        }
        if (waiting <= 0) {
            break;
        }
        burst.add(report, static_cast<size_t>(waiting));
    }
    burst.handOver();
    return answer;
}

int hidDeviceSend(int slot, const uint8_t* buffer, unsigned length)
{
    hidDeviceRecord* record = hidDeviceRecordAt(slot);
    if (record == nullptr || record->open == 0 || record->device == kHidNoDevice) {
        return -1;
    }
    const int sent = layer().backend->write(record->device, buffer, length);
    return sent < 0 ? -1 : sent;
}

void hidDeviceClose(int slot)
{
    if (hidDeviceRecord* record = hidDeviceRecordAt(slot)) {
        hidDeviceRecordClose(record);
        record->open = 0;
        refreshOpenHandles(layer());
    }
}

void hidDeviceRecordClose(hidDeviceRecord* record)
{
    // A removed device is closed too: its handle would otherwise stay open
    // for every unplug.
    if (record != nullptr && record->device != kHidNoDevice) {
        if (HidBackend* backend = layer().backend) {
            backend->close(record->device);
        }
        record->device = kHidNoDevice;
        refreshOpenHandles(layer());
    }
}

hidDeviceRecord* hidDeviceRecordAt(int slot)
{
    Layer& l = layer();
    if (slot < 0 || slot >= static_cast<int>(l.records.size())) {
        return nullptr;
    }
    return l.records[static_cast<size_t>(slot)].get();
}

bool hidDeviceAccessDenied()
{
    return layer().accessDenied.load(std::memory_order_relaxed);
}

void hidDeviceSetAccessListener(std::function<void()> listener)
{
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.accessListenerMutex);
    l.accessListener = std::move(listener);
}
