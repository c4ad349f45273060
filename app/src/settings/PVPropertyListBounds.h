#pragma once

// Checks the shape of property list bytes before they are parsed. The parser
// builds its tree recursively and, for the binary form, walks every object
// reference anew: a file of thousands of nested arrays exhausts the stack,
// and a binary file whose objects share references multiplies into more
// values, and more copies of its strings, than memory holds. In the XML form
// it decodes each character reference by moving the rest of its text
// forward, so a text of references takes time in the square of its length.
// Files the program reads need a handful of levels, a few thousand values,
// some kilobytes of text and a handful of references; anything far beyond is
// damage.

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
/// Bytes of strings, data and dictionary keys the parser copies out of a
/// binary file: an object referenced twice is copied, and counts, twice.
inline constexpr std::size_t kMaxCopiedBytes = kMaxFileBytes;
/// Bytes the XML parser moves to decode character references ("&amp;",
/// "&#x41;"): each reference counts the bytes from it to the end of its
/// element, which the decoder moves forward once per reference. A few
/// milliseconds of work; a settings file holds a handful of short ones.
inline constexpr std::size_t kMaxReferenceBytes = 256 * 1024 * 1024;

/// The XML form: true when its elements nest at most kMaxDepth containers
/// deep and number at most kMaxValues, its character references cost at
/// most kMaxReferenceBytes to decode, and it holds no character XML forbids
/// (NUL and the other control characters but tab, line feed and carriage
/// return). False also for an unterminated tag, comment, CDATA section or
/// declaration, and for a container closed that was not open.
bool xmlWithinBounds(std::string_view text);

/// The binary form ("bplist00"): true when its trailer, offset table and
/// object references point inside the file, the values reached from the top
/// object nest at most kMaxDepth deep, number at most kMaxValues and copy at
/// most kMaxCopiedBytes of strings, data and keys, and no dictionary key
/// holds a NUL character (libplist aborts on reading one).
bool binaryWithinBounds(std::string_view bytes);

} // namespace PVPropertyListBounds
