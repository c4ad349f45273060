#pragma once

// Property lists as Qt values, on libplist: dictionaries are QVariantMap,
// arrays QVariantList, strings QString, integers qlonglong (written as
// integers; unsigned values up to 2^63-1 round-trip), reals double, booleans
// bool, data QByteArray and dates QDateTime (UTC).

#include "settings/PVFileError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace PVPropertyList {

/// The value in `bytes` (XML or binary form); an invalid QVariant when they
/// hold no property list or one past the bounds of PVPropertyListBounds
/// (size, nesting depth, number of values). Strings are read whole, NUL
/// characters included. The XML form may begin with the UTF-8 byte-order
/// mark.
QVariant parse(const QByteArray& bytes);

/// The XML form of `value`; empty when some part of it has no property list
/// type or cannot be written to XML (see canHold).
QByteArray toXml(const QVariant& value);

/// False when `value` holds something XML cannot carry back: a type with no
/// property list form, or a string or key with control characters other than
/// tab, line feed and carriage return.
bool canHold(const QVariant& value);

/// False for bytes that `parse` refuses before parsing them: past the file
/// size, or past the bounds of PVPropertyListBounds for their form.
bool withinReadBounds(const QByteArray& bytes);

/// Reads the file at `path`; invalid when it is missing, unreadable, not a
/// regular file (a FIFO, device node or folder is never opened for reading)
/// or past the bounds `parse` keeps.
QVariant readFile(const QString& path);

/// The bytes of the file at `path` as readFile takes them (parse gives its
/// value); empty when it is missing, unreadable, no regular file or past
/// the file size bound.
QByteArray readFileBytes(const QString& path);

/// Writes `value` as XML to `path` atomically (a new file in the same
/// folder renamed over the path, which replaces a symbolic link there rather
/// than writing through it). A value whose XML `readFile` would refuse is
/// not written. On failure `error` says why.
bool writeFile(const QString& path, const QVariant& value, PVFileError* error = nullptr);

} // namespace PVPropertyList
