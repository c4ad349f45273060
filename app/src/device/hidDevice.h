#pragma once

// The reader thread's HID layer: plain functions over one HID backend that
// keep a list of the opened devices, named by slot (slot 0 is the first
// device opened). The receiver shows itself as several devices, one per
// interface: the layer opens every one that matches, and a read of any slot
// turns the input reports of every opened device into hidPackets on the
// packet queue. Every function runs on the reader thread only.

#include "device/packetQueue.h"
#include "platform/HidBackend.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct hidDeviceRecord
{
    HidDeviceHandle device = kHidNoDevice; ///< kHidNoDevice once closed
    int32_t open = 0;                      ///< 1 while open, 0 once closed or removed
    std::string path;                      ///< where the backend found it
};

/// Set to 1 when a device of the list is found removed; cleared by the reader.
extern std::atomic<int32_t> hidDeviceRemovedFlag;
/// Set to 1 when a device that passes the list's filter appeared and joined
/// the list; cleared by the reader, which then sends it the mode.
extern std::atomic<int32_t> hidDeviceArrivedFlag;

/// Chooses the backend the layer talks to and the queue its packets go to.
/// Closes and forgets the devices opened on the previous backend and clears
/// the removal flag.
void hidDeviceAttach(HidBackend* backend, packetQueue* queue);

/// Forgets every device of the list (closing those still held), then opens
/// every device that passes the filter (0 = any value), in the order the
/// backend finds them. Answers the number of devices now in the list; 0 when
/// none, when `maximumDevices` is below 1 or when no backend is attached. A
/// device present but refused for lack of permission counts as absent; when
/// none could be opened, the first such refusal logs one Alert line and sets
/// hidDeviceAccessDenied until an open finds no such device.
int hidDeviceOpen(int maximumDevices, int vendorId, int productId, int usagePage, int usage);

/// hidDeviceRecv's answer when the wait ended for a report or a removal of
/// another slot's device.
constexpr int kHidRecvOtherDevice = 24;

/// Waits up to `timeoutMs` for an input report of any open device of the
/// list. First, when the backend saw devices appear since the list was last
/// looked over, every device that passes the filter of the last open and is
/// not open in the list is opened and appended to it (a new slot), and
/// hidDeviceArrivedFlag is set: an interface that comes back is read
/// however busy the others keep the reader. Every report goes on the packet queue as a hidPacket, and reports
/// already waiting behind the first are queued too, without waiting: all of
/// them in one hand-over, which wakes the motion thread once. A report
/// of the slot's own device puts min(report length, length) of its bytes into
/// `buffer`, which is the answer; a report or a removal of another device
/// answers kHidRecvOtherDevice. Answers 0 on time-out or when `length` is 0 or
/// `buffer` null, -1 when the slot is missing or closed or its device is
/// gone. A gone device sets hidDeviceRemovedFlag and marks its slot closed.
int hidDeviceRecv(int slot, uint8_t* buffer, unsigned length, int timeoutMs);

/// Sends `buffer` as an output report: the length, or -1 when the slot is
/// missing or closed or the device refuses the report.
int hidDeviceSend(int slot, const uint8_t* buffer, unsigned length);

/// Closes the slot's device and marks the slot closed; nothing for a missing slot.
void hidDeviceClose(int slot);

/// Closes one record's device, if it still holds one.
void hidDeviceRecordClose(hidDeviceRecord* record);

/// The record at `slot`, or null.
hidDeviceRecord* hidDeviceRecordAt(int slot);

/// True while the device last looked for is present but may not be opened.
/// Any thread may ask.
bool hidDeviceAccessDenied();

/// Called, on the thread that opens, each time hidDeviceAccessDenied changes
/// (none: an empty function), so that nobody need ask again and again.
void hidDeviceSetAccessListener(std::function<void()> listener);
