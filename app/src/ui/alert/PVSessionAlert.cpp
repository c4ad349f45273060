#include "ui/alert/PVSessionAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVMainQueue.h"
#include "platform/PVSessionEnvironment.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"

bool PVSessionAlertAtLaunch(const PVSessionEnvironment& session)
{
    if (!session.isWayland()) {
        return false;
    }
    PVMainQueue::async([] {
        // The same fact as the pointer control's log line, in the user's
        // language.
        PVAlertViewController::showWithOKButtonAlertTitle(PVLocalizedText(kPVSessionAlertTitleKey),
                                                          PVLocalizedText(kPVSessionAlertMessageKey), {});
    });
    return true;
}
