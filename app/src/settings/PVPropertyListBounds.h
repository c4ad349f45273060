#pragma once

// Checks the shape of property list bytes before they are parsed. The parser
// builds its tree recursively and, for the binary form, walks every object
// reference anew: a file of thousands of nested arrays exhausts the stack,
// and a binary file whose objects share references multiplies into more
// values than memory holds. Files the program reads need a handful of
// levels and a few thousand values; anything far beyond is damage.

#include <cstddef>
#include <string_view>

namespace PVPropertyListBounds {

/// Containers (arrays, dictionaries, sets) inside one another, the outermost
/// counting 1.
inline constexpr int kMaxDepth = 64;
/// Values as the parser builds them, dictionary keys included; a binary
/// object referenced twice counts twice, as the parser copies it.
inline constexpr std::size_t kMaxValues = 500'000;
/// Bytes of a file.
inline constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

/// The XML form: true when its elements nest at most kMaxDepth containers
/// deep and number at most kMaxValues, and it holds no character XML
/// forbids (NUL and the other control characters but tab, line feed and
/// carriage return). False also for an unterminated tag, comment, CDATA
/// section or declaration, and for a container closed that was not open.
bool xmlWithinBounds(std::string_view text);

/// The binary form ("bplist00"): true when its trailer, offset table and
/// object references point inside the file, the values reached from the top
/// object nest at most kMaxDepth deep and number at most kMaxValues, and no
/// dictionary key holds a NUL character (libplist aborts on reading one).
bool binaryWithinBounds(std::string_view bytes);

} // namespace PVPropertyListBounds
