#include "ui/alert/PVSettingsAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVSystemErrorText.h"
#include "localisation/PVUnbreakableText.h"
#include "platform/PVMainQueue.h"
#include "settings/PVPlistManager.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"

namespace {

QString reasonOf(const PVFileError& error)
{
    switch (error.cause) {
    case PVFileError::Cause::System:
        return PVSystemErrorText(error.systemError);
    case PVFileError::Cause::NoPropertyListForm:
        return PVLocalizedText("A value has no form the file can hold");
    case PVFileError::Cause::PastReadBounds:
        return PVLocalizedText("The settings would be too large");
    }
    return {};
}

const char* failureKey(PVSettingsNotice::Failure failure)
{
    switch (failure) {
    case PVSettingsNotice::Failure::FolderNotCreated:
        return "Settings folder cannot be created";
    case PVSettingsNotice::Failure::FileNotCreated:
        return "Settings file cannot be created";
    case PVSettingsNotice::Failure::DamagedNotMovedAside:
        return "Settings file cannot be moved aside";
    case PVSettingsNotice::Failure::FileNotReadBack:
        return "Settings file cannot be read back";
    case PVSettingsNotice::Failure::FileNotWritten:
        return "Settings file cannot be written";
    }
    return "";
}

/// The lost choices as one phrase of the user's language: "a, b and c".
QString lostChoices(const QList<PVSettingsLoss>& lost)
{
    QStringList names;
    for (const PVSettingsLoss loss : lost) {
        names.append(PVLocalizedText(PVSettingsLossName(loss)));
    }
    const QString last = names.takeLast();
    if (names.isEmpty()) {
        return last;
    }
    return PVLocalizedText(kPVSettingsListEndKey).arg(names.join(QStringLiteral(", ")), last);
}

} // namespace

QString PVSettingsAlertMessage(const PVSettingsNotice& notice)
{
    const QString path = PVUnbreakable(notice.path);
    if (notice.kind == PVSettingsNotice::Kind::SetAside) {
        if (!notice.lost.isEmpty()) {
            return PVLocalizedText(kPVSettingsPartlyLostMessageKey).arg(path, lostChoices(notice.lost));
        }
        return PVLocalizedText(kPVSettingsSetAsideMessageKey).arg(path);
    }
    // One pass of arg: a "%2" in the path stays as it is.
    const QString why = notice.error.has_value() ? reasonOf(*notice.error) : QString();
    const QString failure = PVLocalizedText(failureKey(notice.failure)).arg(path, why);
    return PVLocalizedText(kPVSettingsNotSavedMessageKey).arg(failure);
}

void PVSettingsAlertsInstall(PVPlistManager& store)
{
    store.setNoticeHandler([](const PVSettingsNotice& notice) {
        const bool setAside = notice.kind == PVSettingsNotice::Kind::SetAside;
        const QString title = PVLocalizedText(setAside ? kPVSettingsSetAsideTitleKey : kPVSettingsNotSavedTitleKey);
        const QString message = PVSettingsAlertMessage(notice);
        PVMainQueue::async(
            [title, message] { PVAlertViewController::showWithOKButtonAlertTitle(title, message, {}); });
    });
}
