/*
 * Turns the result of an image import into a message and shows it as an alert with one OK button.
 * A stored image gives an empty message, and no alert opens. The second pair of functions does the
 * same for a style the settings could not keep. Every word comes from the string table, and file
 * names and folders pass through PVBreakablePath before they are inserted.
 */
#include "ui/alert/PVPointerImportAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"
#include "localisation/PVSystemErrorText.h"
#include "ui/alert/PVAlertViewController.h"

namespace {

using Outcome = PVPointerImageFile::ImportResult::Outcome;

// The keys are Latin-1 C strings, converted before the lookup.
QString textOf(const PVLocalizedStringManager& texts, const char* key)
{
    return texts.localizedStringAtKey(QString::fromLatin1(key));
}

} // namespace

QString PVPointerImportAlertMessage(const PVPointerImageFile::ImportResult& result, const QString& fileName,
                                    const QString& folder, const PVLocalizedStringManager& texts)
{
    const QString name = PVBreakablePath(fileName);
    // One pass of arg each: a "%2" in the file name stays as it is.
    switch (result.outcome) {
    case Outcome::Stored:
        return {};
    case Outcome::NotARegularFile:
        return textOf(texts, "Image file cannot be read").arg(name);
    case Outcome::TooManyBytes:
        // The byte limit is shown in whole mebibytes, rounded down: a limit of 20,971,520 bytes
        // shows as 20.
        return textOf(texts, "Image file too large")
            .arg(name, QString::number(PVPointerImageFile::kMostFileBytes / (1024 * 1024)));
    case Outcome::TooManyPixels:
        // Four values in one arg call: the image's width and height, then the pixel limit in whole
        // millions, rounded down, so 16,777,216 shows as 16.
        return textOf(texts, "Image has too many pixels")
            .arg(name, QString::number(result.pixels.width()), QString::number(result.pixels.height()),
                 QString::number(PVPointerImageFile::kMostImportPixels / 1'000'000));
    case Outcome::NotAnImage:
        return textOf(texts, "File is no image").arg(name);
    case Outcome::NotStored:
        // The folder is also one unit of a line, and the reason comes from the system error, read
        // from the same table.
        return textOf(texts, "Image cannot be stored")
            .arg(name, PVBreakablePath(folder), PVSystemErrorText(result.storeError.systemError, texts));
    }
    // Reached only for an outcome value outside the listed cases.
    return {};
}

void PVPointerImportAlertShow(const PVPointerImageFile::ImportResult& result, const QString& fileName,
                              const QString& folder)
{
    const PVLocalizedStringManager& texts = PVLocalizedStringManager::sharedInstance();
    const QString message = PVPointerImportAlertMessage(result, fileName, folder, texts);
    // A stored image gives no message, so nothing is shown.
    if (message.isEmpty()) {
        return;
    }
    // The alert runs its own event loop, so this returns only after the alert is dismissed. The
    // empty block ignores the answer, and the returned controller is dropped at once.
    PVAlertViewController::showWithOKButtonAlertTitle(textOf(texts, kPVPointerImportTitleKey), message, {});
}

QString PVPointerStyleNotAddedMessage(const QString& fileName, const PVLocalizedStringManager& texts)
{
    return textOf(texts, "Image style not added").arg(PVBreakablePath(fileName));
}

void PVPointerStyleNotAddedAlertShow(const QString& fileName)
{
    const PVLocalizedStringManager& texts = PVLocalizedStringManager::sharedInstance();
    PVAlertViewController::showWithOKButtonAlertTitle(textOf(texts, kPVPointerImportTitleKey),
                                                      PVPointerStyleNotAddedMessage(fileName, texts), {});
}
