#pragma once

// The open file of a DsfWriter and the numbering state of what it writes.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace vnx {

class DsfWriterImpl
{
  public:
    DsfWriterImpl() = default;
    ~DsfWriterImpl();
    DsfWriterImpl(const DsfWriterImpl&) = delete;
    DsfWriterImpl& operator=(const DsfWriterImpl&) = delete;

    /// Takes `file` (standard output is never closed, only flushed) and
    /// gives it a buffer of `bufferSize` bytes when non-zero.
    void attach(std::FILE* file, size_t bufferSize);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    /// Writes formatted text; nothing while closed. A format that ends in a
    /// line feed ends the line. Write errors are ignored: a capture never
    /// stops the device.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// `"01,ab,00"`: two hex digits per byte, the first byte always.
    void printBytes(const unsigned char* bytes, unsigned long count);
    /// At most `limit` characters of `text` (null: none), each escaped
    /// (dsf::escapeChar), so that no text can end its line or start another.
    void printEscaped(const char* text, unsigned long limit = ULONG_MAX);

    /// Bytes a file may grow to, 0 for no limit; see DsfWriter.
    void setSizeLimit(uint64_t bytes) { sizeLimit_ = bytes; }
    bool stoppedAtSizeLimit() const { return stoppedAtLimit_; }

    uint32_t channelCount = 0; ///< channels defined in this file
    int32_t column = -1;       ///< columns of the multi-column line in progress, -1 none

  private:
    /// Whether output may go to the file: false while closed, and from the
    /// first line that would start at or past the size limit, which instead
    /// ends the file with a comment that says so.
    bool mayWrite();
    /// Counts `bytes` written; `endsLine` when they ended a line.
    void wrote(int64_t bytes, bool endsLine);

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    uint64_t sizeLimit_ = 0;
    uint64_t written_ = 0;
    bool atLineStart_ = true;
    bool stoppedAtLimit_ = false;
};

} // namespace vnx
