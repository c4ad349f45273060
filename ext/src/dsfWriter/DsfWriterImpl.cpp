#include "dsfWriter/DsfWriterImpl.h"

#include <cstdarg>
#include <cstring>

#include "dsfWriter/dsfVocabulary.h"

namespace vnx {

DsfWriterImpl::~DsfWriterImpl()
{
    close();
}

void DsfWriterImpl::attach(std::FILE* file, size_t bufferSize)
{
    file_ = file;
    channelCount = 0;
    column = -1;
    written_ = 0;
    atLineStart_ = true;
    stoppedAtLimit_ = false;
    // Standard output keeps its own buffer: it outlives this writer, and a
    // buffer freed at close would stay installed in it.
    if (bufferSize != 0 && file != stdout) {
        buffer_ = std::make_unique<char[]>(bufferSize);
        std::setvbuf(file_, buffer_.get(), _IOFBF, bufferSize);
    }
}

void DsfWriterImpl::close()
{
    if (file_ == nullptr) {
        return;
    }
    // Closing standard output would silence every later line of the
    // process, the application's own log included.
    if (file_ == stdout) {
        std::fflush(file_);
    } else {
        std::fclose(file_);
    }
    file_ = nullptr;
    buffer_.reset();
    column = -1;
}

bool DsfWriterImpl::mayWrite()
{
    if (file_ == nullptr) {
        return false;
    }
    // Only at a line start: every line written stays whole.
    if (atLineStart_ && sizeLimit_ != 0 && written_ >= sizeLimit_) {
        std::fprintf(file_, "# stopped at the size limit of %llu bytes\n",
                     static_cast<unsigned long long>(sizeLimit_));
        stoppedAtLimit_ = true;
        close();
        return false;
    }
    return true;
}

void DsfWriterImpl::wrote(int64_t bytes, bool endsLine)
{
    if (bytes > 0) {
        written_ += static_cast<uint64_t>(bytes);
        atLineStart_ = endsLine;
    }
}

void DsfWriterImpl::printf(const char* format, ...)
{
    if (!mayWrite()) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    const int bytes = std::vfprintf(file_, format, arguments);
    va_end(arguments);
    const size_t length = std::strlen(format);
    wrote(bytes, length > 0 && format[length - 1] == '\n');
}

void DsfWriterImpl::printBytes(const unsigned char* bytes, unsigned long count)
{
    if (bytes == nullptr) {
        printf("\"\"");
        return;
    }
    printf("\"%02x", bytes[0]);
    for (unsigned long i = 1; i < count; ++i) {
        printf(",%02x", bytes[i]);
    }
    printf("\"");
}

void DsfWriterImpl::printEscaped(const char* text, unsigned long limit)
{
    if (text == nullptr || !mayWrite()) {
        return;
    }
    int64_t bytes = 0;
    for (unsigned long i = 0; i < limit && text[i] != '\0'; ++i) {
        const dsf::EscapedChar escaped = dsf::escapeChar(text[i]);
        bytes += static_cast<int64_t>(std::fwrite(escaped.chars, 1, escaped.length, file_));
    }
    wrote(bytes, false);
}

} // namespace vnx
