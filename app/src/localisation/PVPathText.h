#pragma once

// A path (or an address) inside a message of a wrapping label. Kept in one
// unit, a path wider than a line is shortened in its middle, and then neither
// its folder nor its file name shows. Here it may wrap, but only before a "/"
// (so no line ends in one and the next line reads as its continuation) and,
// inside its last part, after a "-" or "_" (a file name wider than a line
// wraps there rather than lose its middle). Every other character stays
// joined to its neighbours, spaces included.

#include <QString>

/// Characters of a path shown whole; a longer one loses the middle of its
/// folder part to an ellipsis (its file name only when that alone is
/// longer), so that outside text cannot make a message taller than the
/// screen.
inline constexpr qsizetype kPVMostPathCharacters = 160;

/// `path` as text that a wrapping label breaks only at the places above,
/// bounded as said. PVWithoutJoiners gives back the path as it reads.
QString PVBreakablePath(const QString& path);
