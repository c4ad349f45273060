#pragma once

// Byte-level views of records, for tests of initialisers that must leave
// some bytes alone: fill a record with a marker, initialise it, then look at
// single bytes by their offset in the layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vnx::testsupport {

/// The marker that `filled` writes into every byte.
inline constexpr std::uint8_t kFillByte = 0xEE;

/// A record whose every byte is kFillByte.
template <class Record> Record filled()
{
    Record record;
    std::memset(&record, kFillByte, sizeof(record));
    return record;
}

/// The byte at `offset` of a record.
template <class Record> std::uint8_t byteAt(const Record& record, std::size_t offset)
{
    std::uint8_t byte;
    std::memcpy(&byte, reinterpret_cast<const unsigned char*>(&record) + offset, 1);
    return byte;
}

/// The value of type T stored at `offset` of a record.
template <class T> T valueAt(const void* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

/// Fills the next 16 KiB of the stack below the caller with `pattern`, so
/// that the frames of the calls that follow start from known bytes: a record
/// a callee builds on its stack and leaves partly unwritten then carries the
/// pattern. Two runs painted with different patterns must give the same
/// record bytes.
[[gnu::noinline]] inline void paintStack(std::uint8_t pattern)
{
    volatile std::uint8_t stack[16384];
    for (std::size_t i = 0; i < sizeof stack; ++i)
        stack[i] = pattern;
}

/// Every byte of a record, in order.
template <class Record> std::vector<std::uint8_t> bytesOf(const Record& record)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(&record);
    return {first, first + sizeof record};
}

} // namespace vnx::testsupport
