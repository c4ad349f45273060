#pragma once

// Names, dimensions and units that channel definitions print, and how text
// is written inside a line.

#include "dsfWriter/DsfWriter.h"

namespace vnx::dsf {

/// "LIN_ACC" and so on; "UNKNOWN" for an id outside the vocabulary.
const char* columnName(DsfWriter::ColumnType_e type);
/// "xyz", "wxyz", ...; "?" for an id outside the vocabulary.
const char* columnDims(DsfWriter::ColumnType_e type);
/// "m/s^2", "ADC", ..., "" for UNIT_NONE; "?" outside the vocabulary.
const char* unitName(DsfWriter::Units_e unit);

/// One character of a text as it is written: BEL, BS, TAB, LF, VT, FF and
/// CR as a backslash and a, b, t, n, v, f or r, a double quote and a
/// backslash behind a backslash, any other control character (which some
/// readers take for a line break) as "?", every other byte as it is. At most
/// two characters, so escaped text is at most twice as long.
struct EscapedChar
{
    char chars[2];
    unsigned length;
};
EscapedChar escapeChar(char c);

} // namespace vnx::dsf
