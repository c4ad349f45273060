#pragma once

// The texts Qt's own dialogs show (the file chooser's labels and buttons),
// in the language the localisation table was chosen in: Qt brings them in
// English and keeps the other languages in translation files of its own.

#include <QString>

/// Installs Qt's translations for `language` (a code of the table's header,
/// "de" or "pt-PT") into the application, once; false when Qt has none for
/// it (English needs none).
bool PVInstallQtTranslations(const QString& language);
