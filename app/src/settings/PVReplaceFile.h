#pragma once

// Writes a file whole or not at all: the bytes go to a new file beside the
// path, which then takes the path's place by a rename. Whatever stood at the
// path is replaced as an entry of its folder: a symbolic link there is
// replaced by the new file, and the file it pointed to stays as it was.
// The new file is hidden and named after the path: ".NAME-XXXXXX.SUFFIX"
// for NAME.SUFFIX, six letters or digits in place of the X. A program ended
// before the rename leaves it behind; its owner knows it by that name
// (PVReplaceFileTargetOf) and removes it at the next start.

#include "settings/PVFileError.h"

#include <QByteArray>
#include <QString>

/// Puts `bytes` at `path` as a new regular file with the permissions of the
/// regular file it replaces (owner read and write, everyone read for a new
/// one). On failure nothing at the path has changed and `error` says why.
bool PVReplaceFile(const QString& path, const QByteArray& bytes, PVFileError* error = nullptr);

/// The name of the file that a new file named `name`, left by a
/// PVReplaceFile that did not end, was to become: "DeviceSetting.plist" for
/// ".DeviceSetting-AbCdEf.plist"; null for a name of no such form.
QString PVReplaceFileTargetOf(const QString& name);
