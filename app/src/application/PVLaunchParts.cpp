/*
 * Binds each launch step of the real program to the shared singletons and engine functions it
 * needs, as lambdas the delegate calls in its own launch order. The HID callback's timer is
 * installed before the callback itself. Starting the worker threads puts the calibration path into
 * the environment, relays receiver-access reports through the main queue, and registers the
 * threads' stop for the program's leave, and only then starts them with the motion thread and the
 * given backend.
 */
#include "application/PVLaunchParts.h"

#include "device/hidDevice.h"
#include "device/hidThreads.h"
#include "device/presenterState.h"
#include "platform/PVFramePacer.h"
#include "platform/PVMainQueue.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVProgramEnd.h"
#include "runtime/PVEventHandler.h"
#include "runtime/PVHIDEventHandler.h"
#include "runtime/PVPresentationControl.h"
#include "sensor/motionThread.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"

PVLaunchParts PVLaunchParts::application(HidBackend* backend)
{
    // Nothing runs here: each field holds a lambda, so a singleton is first reached only when the
    // delegate calls that field; frameTimer stays empty.
    return PVLaunchParts{
        .globalObjectManager = []() -> PVGlobalObjectManager& {
            return PVGlobalObjectManager::sharedInstance();
        },
        .documentPath = [] { return PVFilePathManager::documentPath(); },
        .dcdDocumentPath = [] { return PVFilePathManager::dcdDocumentPath(); },
        .setDcdFolderPath = [](std::string path) { ::setDcdFolderPath(std::move(path)); },
        .settingDevice = []() -> PVDevice& { return PVModelManager::sharedInstance().settingDevice(); },
        .setButtonOnlyModeForButtonMode = [](uint64_t mode) { ::setButtonOnlyModeForButtonMode(mode); },
        .setHidCallback =
            [](HidCallback callback, HidCallbackTimer timer) {
                ::setHidCallbackTimer(std::move(timer));
                ::setHidCallback(std::move(callback));
            },
        .eventHandler = []() -> PVHIDEventHandler& { return PVHIDEventHandler::sharedInstance(); },
        .startObserving = [] { PVEventHandler::sharedInstance().startObserving(); },
        .getPPTVersion = [] { return PVPresentationControl::version(PVPresentationRole::Second); },
        .startHidThreads =
            [backend] {
                // The engine reads its calibration folder from the environment,
                // which is set here, before any other thread runs.
                putDcdPathIntoEnvironment();
                relayReceiverAccessToTheWindows();
                // Stopped and joined as the program leaves, however it ends;
                // added first, so that a leave during the start finds them
                // stopped before they start.
                PVProgramEnd::atLeave(&stopHidThreads);
                // Returns what the engine's start reports, given motionThread and the backend
                // passed to application().
                return ::startHidThreads(motionThread, backend);
            },
        .frameInterval = PVFramePacer::screenFrameInterval,
        .frameTimer = {},
    };
}

void relayReceiverAccessToTheWindows()
{
    // Whatever thread calls the access listener, the notification is posted through the main
    // queue, so its observers hear it there.
    hidDeviceSetAccessListener([] {
        PVMainQueue::async(
            [] { PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameAccess); });
    });
}
