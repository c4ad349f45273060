#pragma once

// The application's only way to the receiver: find HID devices, open one by
// path, read its input reports, write output reports, close it. The program
// uses the hidraw backend; tests use an in-process fake with a virtual clock,
// which is why the time source and sleeping go through the backend too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HidDeviceInfo
{
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

/// True when `info` passes the filter; a filter value of 0 matches anything.
bool hidDeviceMatches(const HidDeviceInfo& info, int vendorId, int productId, int usagePage, int usage);

enum class HidOpenResult
{
    Opened,
    NotFound,
    PermissionDenied,
    Failed,
};

const char* hidOpenResultName(HidOpenResult result);

/// An open device; kHidNoDevice when none.
using HidDeviceHandle = int;
constexpr HidDeviceHandle kHidNoDevice = -1;

/// Longest input report the receiver sends; longer reports are cut to this.
constexpr size_t kHidReportSize = 64;

/// Results of read and write besides a byte count.
constexpr int kHidTimedOut = 0;
constexpr int kHidRemoved = -1; ///< the device is gone (or the handle is not open)
constexpr int kHidRefused = -2; ///< bad arguments: nothing was read or written

class HidBackend
{
  public:
    virtual ~HidBackend() = default;

    /// Devices present now that pass the filter (0 = any).
    virtual std::vector<HidDeviceInfo> enumerate(int vendorId, int productId, int usagePage, int usage) = 0;

    /// Opens the device at `path`; on success `handle` names it.
    virtual HidOpenResult open(const std::string& path, HidDeviceHandle& handle) = 0;

    /// Waits up to `timeoutMs` for one input report of any of `handles` and
    /// copies at most min(length, 64) bytes of it: the count, kHidTimedOut,
    /// kHidRemoved, or kHidRefused for a null buffer or no handle. `from`
    /// names the handle the report came from, or the handle found gone;
    /// kHidNoDevice on a time-out. A receiver shows several interfaces, each
    /// a device of its own, and any of them may speak at any time.
    virtual int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer,
                        size_t length, int timeoutMs) = 0;

    /// readAny of one handle.
    int read(HidDeviceHandle handle, uint8_t* buffer, size_t length, int timeoutMs)
    {
        HidDeviceHandle from = kHidNoDevice;
        return readAny({handle}, from, buffer, length, timeoutMs);
    }

    /// Sends `data` as an output report without report id: `length` on
    /// success, kHidRemoved when the device refuses it or is gone,
    /// kHidRefused for a null buffer.
    virtual int write(HidDeviceHandle handle, const uint8_t* data, size_t length) = 0;

    virtual void close(HidDeviceHandle handle) = 0;

    /// How many devices have appeared since the backend was made, any
    /// device at all: when the count moves, a device that matches may have
    /// come (back) and can be looked for. A backend that cannot tell answers
    /// 0; its devices are then found only by the next open.
    virtual uint64_t arrivals() { return 0; }

    /// True when arrivals() moves for every device that appears or is given
    /// access, so that a search for an absent device may wait for it to
    /// move instead of looking again and again.
    virtual bool tellsArrivals() { return false; }

    /// Waits until arrivals() differs from `seen` or `timeoutUs` has passed;
    /// true when it differs. A backend that does not tell arrivals sleeps
    /// the whole time.
    virtual bool waitForArrival(uint64_t seen, int64_t timeoutUs)
    {
        sleepMicroseconds(timeoutUs);
        return arrivals() != seen;
    }

    /// Monotonic time in microseconds and a pause, on the backend's clock.
    virtual int64_t nowMicroseconds() = 0;
    virtual void sleepMicroseconds(int64_t duration) = 0;

    /// Ends the waits of the thread that reads the backend at once, now and
    /// from then on: reads time out, waits for an arrival and sleeps return,
    /// so that the thread sees that it is to stop. Any thread. Nothing by
    /// default, for a backend whose waits do not block (a virtual clock).
    virtual void interrupt() {}
};
