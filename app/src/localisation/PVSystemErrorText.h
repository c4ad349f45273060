#pragma once

// The system's reason for a failed file operation, as a text of the
// localisation table: the C library's own messages are English whatever
// language the user reads.

#include <QString>

class PVLocalizedStringManager;

/// The reason named by the error number `code` (an errno value) in the
/// user's language; an error number without a text of its own reads as
/// "system error <code>".
QString PVSystemErrorText(int code);
/// The same reason in the language of `texts`.
QString PVSystemErrorText(int code, const PVLocalizedStringManager& texts);
