#pragma once

// What the launch sequence starts, one entry per outside call, so that a test
// can record the calls in order or stand in for parts it must not start (the
// worker threads start once per process). `application` gives the program's
// own parts.

#include "device/hidCallback.h"
#include "platform/PVRunTimer.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class HidBackend;
class PVDevice;
class PVGlobalObjectManager;
class PVHIDEventHandler;

struct PVLaunchParts
{
    /// The run-time facts; making them starts watching the screens.
    std::function<PVGlobalObjectManager&()> globalObjectManager;
    /// The document folder and its calibration subfolder.
    std::function<QString()> documentPath;
    std::function<QString()> dcdDocumentPath;
    /// The calibration folder the motion thread hands the engine.
    std::function<void(std::string)> setDcdFolderPath;
    /// The settings device whose button mode decides buttonOnlyMode.
    std::function<PVDevice&()> settingDevice;
    std::function<void(uint64_t buttonMode)> setButtonOnlyModeForButtonMode;
    /// Where the worker threads find the event callback, and the timer of
    /// the work it holds for a moment (the last pointer move of a burst).
    std::function<void(HidCallback, HidCallbackTimer)> setHidCallback;
    /// The device event handler that receives every event.
    std::function<PVHIDEventHandler&()> eventHandler;
    /// The button-mode actions start observing the handler and the settings.
    std::function<void()> startObserving;
    /// The second presentation program's version text; nothing when it
    /// gives none.
    std::function<std::optional<QString>()> getPPTVersion;
    /// The engine's calibration folder into the environment, then the
    /// reader and motion threads, which the program's leave stops.
    std::function<int()> startHidThreads;
    /// The time between the screens' frames: the main thread takes the
    /// presenter events at most once a frame while they keep coming (none:
    /// each burst at once). The timer of those runs (the program's precise
    /// one when empty).
    std::function<std::chrono::nanoseconds()> frameInterval;
    PVRunTimer::Factory frameTimer;

    /// The program's parts, the worker threads reading `backend` (hidapi
    /// when null; the backend must outlive the process's threads).
    static PVLaunchParts application(HidBackend* backend = nullptr);
};

/// From now on, each time the reader finds a plugged-in receiver refused or
/// no longer refused, kPVDongleNotificationNameAccess is posted on the main
/// thread, where the settings window shows it.
void relayReceiverAccessToTheWindows();
