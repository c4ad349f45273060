/*
 * Builds the title and message for each settings notice from localised texts. Once installed, it
 * shows every notice the store reports as a one-button alert posted to the main queue. The
 * notice's kind picks the title and message keys. Only CannotSave goes further: it composes a
 * failure text from the failure kind and, when present, the error's reason, then places that text
 * in the not-saved message. Paths pass through PVBreakablePath before they are inserted.
 */
#include "ui/alert/PVSettingsAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"
#include "localisation/PVSystemErrorText.h"
#include "platform/PVMainQueue.h"
#include "settings/PVPlistManager.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"

namespace {

QString reasonOf(const PVFileError& error)
{
    // A system error is put into words by PVSystemErrorText, and each of the other causes has its
    // own fixed text.
    switch (error.cause) {
    case PVFileError::Cause::System:
        return PVSystemErrorText(error.systemError);
    case PVFileError::Cause::NoPropertyListForm:
        return PVLocalizedText("A value has no form the file can hold");
    case PVFileError::Cause::PastReadBounds:
        return PVLocalizedText("The settings would be too large");
    }
    // Empty for a cause outside the listed ones.
    return {};
}

/// What failed, on `path`, for `why`: each text filled where it is taken,
/// with as many values as it has places.
QString failureText(PVSettingsNotice::Failure failure, const QString& path, const QString& why)
{
    // The folder-creation and read-back failures take only the path; the others also take the
    // reason, which may be empty.
    switch (failure) {
    case PVSettingsNotice::Failure::FolderNotCreated:
        return PVLocalizedText("Settings folder cannot be created").arg(path);
    case PVSettingsNotice::Failure::FileNotCreated:
        return PVLocalizedText("Settings file cannot be created").arg(path, why);
    case PVSettingsNotice::Failure::DamagedNotMovedAside:
        return PVLocalizedText("Settings file cannot be moved aside").arg(path, why);
    case PVSettingsNotice::Failure::FileNotReadBack:
        return PVLocalizedText("Settings file cannot be read back").arg(path);
    case PVSettingsNotice::Failure::FileNotWritten:
        return PVLocalizedText("Settings file cannot be written").arg(path, why);
    }
    return {};
}

/// The lost choices as one phrase of the user's language: "a, b and c".
QString lostChoices(const QList<PVSettingsLoss>& lost)
{
    // Precondition: lost is not empty, since takeLast needs an entry and the only caller checks
    // first. For example, losses a, b and c become "a, b" and "c" in the list-end text, while a
    // single loss is returned alone.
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
    const QString path = PVBreakablePath(notice.path);
    switch (notice.kind) {
    case PVSettingsNotice::Kind::SetAside:
        // A set-aside file that lost some choices gets the partly-lost message, which names them
        // in "%2".
        if (!notice.lost.isEmpty()) {
            return PVLocalizedText(kPVSettingsPartlyLostMessageKey).arg(path, lostChoices(notice.lost));
        }
        return PVLocalizedText(kPVSettingsSetAsideMessageKey).arg(path);
    case PVSettingsNotice::Kind::ChosenStyleGone:
        return PVLocalizedText(kPVChosenStyleGoneMessageKey).arg(path);
    case PVSettingsNotice::Kind::EditKeptBeside:
        return PVLocalizedText(kPVSettingsEditKeptMessageKey).arg(path);
    case PVSettingsNotice::Kind::CannotSave:
        // Only this kind leaves the switch, to build the failure text below.
        break;
    }
    // One pass of arg each: a "%2" in the path stays as it is.
    const QString why = notice.error.has_value() ? reasonOf(*notice.error) : QString();
    const QString failure = failureText(notice.failure, path, why);
    return PVLocalizedText(kPVSettingsNotSavedMessageKey).arg(failure);
}

QString PVSettingsAlertTitle(const PVSettingsNotice& notice)
{
    switch (notice.kind) {
    case PVSettingsNotice::Kind::SetAside:
        return PVLocalizedText(kPVSettingsSetAsideTitleKey);
    case PVSettingsNotice::Kind::ChosenStyleGone:
        return PVLocalizedText(kPVChosenStyleGoneTitleKey);
    case PVSettingsNotice::Kind::EditKeptBeside:
        return PVLocalizedText(kPVSettingsEditKeptTitleKey);
    case PVSettingsNotice::Kind::CannotSave:
        return PVLocalizedText(kPVSettingsNotSavedTitleKey);
    }
    return {};
}

void PVSettingsAlertsInstall(PVPlistManager& store)
{
    // The title and message are built as soon as the notice arrives. Showing is deferred to the
    // main queue, so the store's call returns without waiting for an answer.
    store.setNoticeHandler([](const PVSettingsNotice& notice) {
        const QString title = PVSettingsAlertTitle(notice);
        const QString message = PVSettingsAlertMessage(notice);
        PVMainQueue::async(
            [title, message] { PVAlertViewController::showWithOKButtonAlertTitle(title, message, {}); });
    });
}
