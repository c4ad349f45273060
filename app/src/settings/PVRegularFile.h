#pragma once

// Opens a file of the user's folders for reading only when it is a regular
// file. Opening a FIFO would wait for a writer and a device node may answer
// forever: the path is looked at before it is opened, and opened without
// waiting in case it changed in between.

#include <QByteArray>
#include <QString>

/// A descriptor open for reading on the regular file at `path` (the
/// caller closes it), with its size in `bytes`; -1 when the path is no
/// regular file or cannot be opened.
int PVOpenRegularFile(const QString& path, qint64* bytes);

/// The bytes of `fd` up to its end, or the first `most` of them. The buffer
/// starts with room for `expected` bytes and one more (a file's size as
/// measured: a small file costs no larger buffer) and grows, up to `most`,
/// only when there is more to read than was expected.
QByteArray PVReadAtMost(int fd, qint64 expected, qsizetype most);
