#include "log/ConsoleAppender.h"

#include <cstring>
#include <string>

#include "common/properties.h"
#include "log/LogEvent.h"

namespace vnx::log {

ConsoleAppender::ConsoleAppender() : stream_(stderr)
{
    const char* target = vnx_properties_get("LOG_REDIRECT");
    if (target == nullptr || std::strcmp(target, "stderr") == 0) {
        return;
    }
    if (std::strcmp(target, "stdout") == 0) {
        stream_ = stdout;
        return;
    }
    std::FILE* file = std::fopen(target, "w");
    if (file == nullptr) {
        stream_ = stdout;
        return;
    }
    stream_ = file;
    ownsStream_ = true;
}

ConsoleAppender::~ConsoleAppender()
{
    if (ownsStream_) {
        std::fclose(stream_);
    }
}

void ConsoleAppender::log(const LogEvent& event)
{
    // The line and its newline go out in one write: each stdio call locks
    // the stream on its own, so text and newline written apart let another
    // thread's line in between (and an unbuffered stream wrote them as two
    // writes). The buffer is the thread's own and keeps its room.
    thread_local std::string line;
    line.assign(event.getText());
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fflush(stream_);
}

} // namespace vnx::log
