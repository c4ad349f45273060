#pragma once

// What the user is told when an image chosen for a pointer style is not
// imported: that it is too large, unreadable or no image, that it could not
// be stored and why, or that the settings could not keep its style, as the
// application's alert.

#include "settings/PVPointerImageFile.h"

#include <QString>

class PVLocalizedStringManager;

/// Title key of the alert.
inline constexpr const char* kPVPointerImportTitleKey = "Image not imported";

/// The alert's message for `result` of the file `fileName` stored into
/// `folder`, every word of it from `texts`; the name and folder are each one
/// unit of a line. Empty for an image that was stored.
QString PVPointerImportAlertMessage(const PVPointerImageFile::ImportResult& result, const QString& fileName,
                                    const QString& folder, const PVLocalizedStringManager& texts);

/// Shows the alert for `result` in the user's language and returns once it
/// has been answered; nothing for an image that was stored.
void PVPointerImportAlertShow(const PVPointerImageFile::ImportResult& result, const QString& fileName,
                              const QString& folder);

/// The alert's message when the image `fileName` was stored but the settings
/// could not keep the style that shows it, from `texts`.
QString PVPointerStyleNotAddedMessage(const QString& fileName, const PVLocalizedStringManager& texts);

/// Shows that alert in the user's language and returns once it has been
/// answered.
void PVPointerStyleNotAddedAlertShow(const QString& fileName);
