#include "ui/alert/PVSettingsAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVMainQueue.h"
#include "settings/PVPlistManager.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"

namespace {

// A path has no spaces to wrap at: it may also break after each slash and
// hyphen (a hyphen before digits is no break otherwise).
QString wrappable(QString detail)
{
    return detail.replace(QLatin1Char('/'), QStringLiteral("/\u200B"))
        .replace(QLatin1Char('-'), QStringLiteral("-\u200B"));
}

} // namespace

void PVSettingsAlertsInstall(PVPlistManager& store)
{
    store.setNoticeHandler([](const PVSettingsNotice& notice) {
        const bool setAside = notice.kind == PVSettingsNotice::Kind::SetAside;
        const QString title = PVLocalizedText(setAside ? kPVSettingsSetAsideTitleKey : kPVSettingsNotSavedTitleKey);
        const QString message = PVLocalizedText(setAside ? kPVSettingsSetAsideMessageKey : kPVSettingsNotSavedMessageKey)
                                    .arg(wrappable(notice.detail));
        PVMainQueue::async(
            [title, message] { PVAlertViewController::showWithOKButtonAlertTitle(title, message, {}); });
    });
}
