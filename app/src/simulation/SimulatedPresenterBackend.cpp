/*
 * Implements the HID backend over a PresenterScenario: one fixed path, one open handle at a time,
 * and reads that hand out the scenario's reports when their time comes. One mutex guards all
 * state. due_ holds a report taken from the scenario but not yet read, so a read that times out
 * keeps it for the next read. Report times are offsets from startUs_, which only open sets, so
 * readAny expects an open before it. now and waitUntil switch between the steady clock and a
 * virtual counter that waits only move forward.
 */
#include "simulation/SimulatedPresenterBackend.h"

#include "device/receiverIds.h"

#include <algorithm>
#include <chrono>
#include <cstring>

SimulatedPresenterBackend::SimulatedPresenterBackend(PresenterScenario scenario, Clock clock)
    : scenario_(std::move(scenario)), clock_(clock)
{
    // Playback starts from the scenario's first report, whatever state the scenario was passed in.
    scenario_.rewind();
}

bool SimulatedPresenterBackend::finished()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Fetching ahead lets finished see the end without consuming anything: the fetched report
    // stays in due_ for readAny.
    takeNextReport();
    return !due_.has_value();
}

void SimulatedPresenterBackend::takeNextReport()
{
    // exhausted_ stops further calls to next once it has returned nothing.
    if (!due_.has_value() && !exhausted_) {
        due_ = scenario_.next();
        exhausted_ = !due_.has_value();
    }
}

std::vector<HidDeviceInfo> SimulatedPresenterBackend::enumerate(int vendorId, int productId, int usagePage,
                                                                int usage)
{
    HidDeviceInfo info;
    info.path = kPath;
    // A filter value of 0 takes the receiver's own id; the usage page and usage are echoed as
    // given.
    info.vendorId = static_cast<uint16_t>(vendorId != 0 ? vendorId : kReceiverVendorId);
    info.productId = static_cast<uint16_t>(productId != 0 ? productId : kReceiverProductId);
    info.usagePage = static_cast<uint16_t>(usagePage);
    info.usage = static_cast<uint16_t>(usage);
    return {info};
}

HidOpenResult SimulatedPresenterBackend::open(const std::string& path, HidDeviceHandle& handle)
{
    if (path != kPath) {
        return HidOpenResult::NotFound;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first open sets the start, so reopening does not shift the report times.
    if (!startUs_.has_value()) {
        startUs_ = now();
    }
    // Each open hands out a new handle, so a handle from before a reopen reads as removed.
    openHandle_ = nextHandle_++;
    handle = openHandle_;
    return HidOpenResult::Opened;
}

int SimulatedPresenterBackend::readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from,
                                       uint8_t* buffer, size_t length, int timeoutMs)
{
    from = kHidNoDevice;
    if (buffer == nullptr || handles.empty()) {
        return kHidRefused;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Any handle other than the open one fails the whole read, with from naming it.
    for (const HidDeviceHandle handle : handles) {
        if (handle != openHandle_ || handle == kHidNoDevice) {
            from = handle;
            return kHidRemoved;
        }
    }
    takeNextReport();
    // Negative time-outs count as 0; with now at 5000 us and a 20 ms time-out, the deadline is
    // 25000 us.
    const int64_t deadlineUs = now() + std::max(timeoutMs, 0) * int64_t{1000};
    // With no report left, or one due after the deadline, the read waits out the whole time-out;
    // on the virtual clock this moves the clock to the deadline.
    if (!due_.has_value() || *startUs_ + due_->timeUs > deadlineUs) {
        waitUntil(deadlineUs, lock);
        return kHidTimedOut;
    }
    waitUntil(*startUs_ + due_->timeUs, lock);
    // interrupted_ stays set, so after an interrupt the real-clock waits return at once and reads
    // time out until the report's time has passed.
    if (interrupted_ && now() < *startUs_ + due_->timeUs) {
        // Not yet due: the wait was cut short.
        return kHidTimedOut;
    }
    from = openHandle_;
    // A buffer shorter than the report gets its first length bytes; the rest is dropped with the
    // report.
    const size_t copied = std::min(length, due_->report.size());
    std::memcpy(buffer, due_->report.data(), copied);
    due_.reset();
    return static_cast<int>(copied);
}

int SimulatedPresenterBackend::write(HidDeviceHandle handle, const uint8_t* data, size_t length)
{
    if (data == nullptr) {
        return kHidRefused;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // On the open handle a write reports its full length as written, and the data goes nowhere.
    return handle == openHandle_ && handle != kHidNoDevice ? static_cast<int>(length) : kHidRemoved;
}

void SimulatedPresenterBackend::close(HidDeviceHandle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Closing a stale handle leaves the current one open.
    if (handle == openHandle_) {
        openHandle_ = kHidNoDevice;
    }
}

int64_t SimulatedPresenterBackend::nowMicroseconds()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return now();
}

void SimulatedPresenterBackend::sleepMicroseconds(int64_t duration)
{
    std::unique_lock<std::mutex> lock(mutex_);
    waitUntil(now() + std::max<int64_t>(duration, 0), lock);
}

int64_t SimulatedPresenterBackend::now()
{
    if (clock_ == Clock::Virtual) {
        return virtualNowUs_;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SimulatedPresenterBackend::waitUntil(int64_t timeUs, std::unique_lock<std::mutex>& lock)
{
    if (clock_ == Clock::Virtual) {
        // The virtual clock never moves backwards; waiting for a past time leaves it where it is.
        virtualNowUs_ = std::max(virtualNowUs_, timeUs);
        return;
    }
    const int64_t waitUs = timeUs - now();
    if (waitUs > 0) {
        // The predicate also ends the wait at once if interrupted_ was already set before it
        // began.
        interruption_.wait_for(lock, std::chrono::microseconds(waitUs), [this] { return interrupted_; });
    }
}

void SimulatedPresenterBackend::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is set under the lock so that a waiter checks it consistently; notification
        // follows after the lock is released.
        interrupted_ = true;
    }
    interruption_.notify_all();
}
