#pragma once

// Writes a file whole or not at all: the bytes go to a new file beside the
// path, which then takes the path's place by a rename. Whatever stood at the
// path is replaced as an entry of its folder: a symbolic link there is
// replaced by the new file, and the file it pointed to stays as it was.

#include "settings/PVFileError.h"

#include <QByteArray>
#include <QString>

/// Puts `bytes` at `path` as a new regular file with the permissions of the
/// regular file it replaces (owner read and write, everyone read for a new
/// one). On failure nothing at the path has changed and `error` says why.
bool PVReplaceFile(const QString& path, const QByteArray& bytes, PVFileError* error = nullptr);
