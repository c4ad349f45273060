#pragma once

// Opening a file that only a regular file may be: the check is made on the
// open descriptor, and the open itself cannot block, so a FIFO or a device
// at the path is refused instead of holding the caller.

#include <cstdint>
#include <cstdio>

namespace vnx {

enum class SymbolicLinks
{
    Follow,
    Refuse,
};

/// A stream reading the regular file at `path`, or null when there is none,
/// when it is anything else (FIFO, device, directory) or cannot be opened;
/// with SymbolicLinks::Refuse a link at the path is refused too. When
/// `sizeBytes` is not null it receives the file's size. The caller closes the
/// stream with fclose.
FILE* openRegularFileForReading(const char* path, SymbolicLinks links, std::uint64_t* sizeBytes = nullptr);

} // namespace vnx
