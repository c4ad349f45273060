#pragma once

// How the program reads a number of the settings file: a level, a choice, a
// record's "_id" or "tag". A hand-edited file, or an editor that keeps every
// value as text, may hold the number 3 as an integer, a real or a text; each
// reader takes all three alike, so that a value means the same wherever it
// is read.

#include <QVariant>
#include <optional>

/// The whole number of 0 or more that `value` holds: an integer, a real
/// without a fraction, or a text of decimal digits (blanks around it
/// allowed). None for anything else: no value, a negative number, a
/// fraction, a boolean, data, a date or another text.
std::optional<quint64> PVSettingsUnsigned(const QVariant& value);
