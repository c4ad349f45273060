/*
 * Formats log messages and hands each to two readers: an installed sink, which receives every
 * message whatever its level or tag, and standard output, which receives only what the shared
 * configuration lets through. Each entry point first checks whether either reader wants the
 * message, so a message both would drop is never formatted; it then formats once, passes the text
 * to the sink under its mutex, and writes a prefixed line in one write call. The variadic wrappers
 * only open their argument list and forward to the two va_list functions. The prepared-line pair
 * formats an alert line ahead of time and writes it later with no formatting.
 */
#include "log/DXLog.h"

#include "log/DXLogConfig.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and replaced only while sinkMutex is held.
DXLogSink& currentSink()
{
    static DXLogSink sink;
    return sink;
}

// Set while a sink is installed: without one, a line the filter drops is
// never formatted (the presenter's movement lines come at its report rate).
std::atomic<bool> sinkInstalled{false};

bool anyoneReads(unsigned tag, unsigned level)
{
    // The sink side has no tag or level filter: any installed sink makes every message worth
    // formatting.
    return DXLogConfig::sharedInstance().canLog(tag, level) || sinkInstalled.load(std::memory_order_relaxed);
}

std::string formatText(const char* format, va_list arguments)
{
    if (format == nullptr) {
        return {};
    }
    va_list copy;
    // vsnprintf consumes a va_list, so the measuring pass uses a copy and the original stays for
    // the second pass.
    va_copy(copy, arguments);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A formatting error gives an empty text, which still reaches the sink and prints as a bare
    // prefix.
    if (length < 0) {
        return {};
    }
    // length excludes the terminator: 255 characters fit the 256-byte buffer, while a
    // 300-character text is measured as 300 and formatted again into a string of that size, with
    // size()+1 bytes allowed for the terminator.
    if (static_cast<size_t>(length) < sizeof small) {
        return std::string(small, static_cast<size_t>(length));
    }
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

void deliverToSink(bool tagged, unsigned tag, unsigned level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        // The sink runs with the non-recursive mutex held, so a sink that logs or installs a sink
        // would lock it again.
        currentSink()(DXLogEntry{tagged, tag, level, text});
    }
}

std::string lineOf(const std::string& prefix, const std::string& text)
{
    std::string line;
    line.reserve(prefix.size() + text.size() + 1);
    line.append(prefix).append(text).push_back('\n');
    return line;
}

void writeToStandardOutput(const std::string& line)
{
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        // An error or a zero-length write ends the loop and drops the rest of the line; a short
        // write continues where it stopped.
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

// The whole line leaves in one write, so lines of different threads never
// interleave. Whatever stdio still buffers goes first, to keep the order.
void writeLine(const std::string& prefix, const std::string& text)
{
    const std::string line = lineOf(prefix, text);
    std::fflush(stdout);
    writeToStandardOutput(line);
}

const char* levelName(unsigned level)
{
    switch (level) {
    case DXLogLevelDebug:
        return "Debug";
    case DXLogLevelWarn:
        return "Warn";
    case DXLogLevelAlert:
        return "Alert";
    default:
        // A level without a name gives plain lines no prefix and tagged lines "(null)".
        return nullptr;
    }
}

// The prefix of a line of the plain form.
std::string plainPrefix(unsigned level)
{
    const char* name = levelName(level);
    return name == nullptr ? std::string() : std::string("[").append(name).append("] ");
}

int lowestTagBit(unsigned tag)
{
    // Only the lowest set bit shows: tag 0b1100 prints as 2, and tag 0 as -1.
    return tag == 0 ? -1 : std::countr_zero(tag);
}

} // namespace

void DXLogSetSink(DXLogSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    // The flag is only a quick early test: a message checked just before an install may be skipped
    // for the new sink.
    sinkInstalled.store(static_cast<bool>(sink), std::memory_order_relaxed);
    currentSink() = std::move(sink);
}

void DXLogMessageV(unsigned level, const char* format, va_list arguments)
{
    // Plain messages pass the filter as if they carried every tag.
    if (!anyoneReads(DXLogAllTags, level)) {
        return;
    }
    const std::string text = formatText(format, arguments);
    deliverToSink(false, DXLogAllTags, level, text);
    // The sink has already had the message: the configuration is asked again because it alone
    // decides the output line.
    if (!DXLogConfig::sharedInstance().canLog(DXLogAllTags, level)) {
        return;
    }
    writeLine(plainPrefix(level), text);
}

void DXLogTaggedV(unsigned tag, unsigned level, const char* format, va_list arguments)
{
    if (!anyoneReads(tag, level)) {
        return;
    }
    const std::string text = formatText(format, arguments);
    deliverToSink(true, tag, level, text);
    if (!DXLogConfig::sharedInstance().canLog(tag, level)) {
        return;
    }
    const char* name = levelName(level);
    // A level without a name prints as a missing object does.
    std::string prefix("[");
    prefix.append(name == nullptr ? "(null)" : name)
        .append(" ")
        .append(std::to_string(lowestTagBit(tag)))
        .append("] ");
    writeLine(prefix, text);
}

// Declares `arguments` and starts it from a parameter named `format`, so each use needs one, as
// the last named parameter.
#define DXLOG_FORWARD(call)                                                                                  \
    va_list arguments;                                                                                       \
    va_start(arguments, format);                                                                             \
    call;                                                                                                    \
    va_end(arguments)

void DXLogMessage(unsigned level, const char* format, ...)
{
    DXLOG_FORWARD(DXLogMessageV(level, format, arguments));
}

void DXLogDebug(const char* format, ...)
{
    DXLOG_FORWARD(DXLogMessageV(DXLogLevelDebug, format, arguments));
}

void DXLogWarn(const char* format, ...)
{
    DXLOG_FORWARD(DXLogMessageV(DXLogLevelWarn, format, arguments));
}

void DXLogAlert(const char* format, ...)
{
    DXLOG_FORWARD(DXLogMessageV(DXLogLevelAlert, format, arguments));
}

void DXLogTagged(unsigned tag, unsigned level, const char* format, ...)
{
    DXLOG_FORWARD(DXLogTaggedV(tag, level, format, arguments));
}

void DXLogTaggedDebug(unsigned tag, const char* format, ...)
{
    DXLOG_FORWARD(DXLogTaggedV(tag, DXLogLevelDebug, format, arguments));
}

void DXLogTaggedWarn(unsigned tag, const char* format, ...)
{
    DXLOG_FORWARD(DXLogTaggedV(tag, DXLogLevelWarn, format, arguments));
}

void DXLogTaggedAlert(unsigned tag, const char* format, ...)
{
    DXLOG_FORWARD(DXLogTaggedV(tag, DXLogLevelAlert, format, arguments));
}

std::string DXLogPreparedAlertLine(const char* format, ...)
{
    std::string text;
    DXLOG_FORWARD(text = formatText(format, arguments));
    // All the formatting and allocation happen here; DXLogWritePreparedLine then only writes.
    return lineOf(plainPrefix(DXLogLevelAlert), text);
}

void DXLogWritePreparedLine(const std::string& line)
{
    // Writes with no stdio flush, configuration filter or sink, unlike writeLine.
    writeToStandardOutput(line);
}
