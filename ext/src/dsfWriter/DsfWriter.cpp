/*
 * Turns each call into text lines of a DSF log through a DsfWriterImpl, which owns the file,
 * counts the bytes and applies the size limit, so every method here only formats. Channel
 * definitions and sample lines share the impl's channelCount and column fields. channelCount
 * numbers channels from 1 after each open. column is -1 outside a multi-column definition or
 * sample line, and otherwise counts the columns written so far. A definition sequence
 * (addMultiColumnChannel, addColumn, End) and a sample sequence (Begin, nextColumn, End) therefore
 * must not be interleaved. Names, texts and comments pass through dsf::escapeChar, so none of them
 * can break a line.
 */
#include "dsfWriter/DsfWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dsfWriter/DsfWriterImpl.h"
#include "dsfWriter/dsfVocabulary.h"

namespace vnx {

namespace {

// Longest part of a text property value that is written.
constexpr unsigned long kMaxTextLength = 256;

// "name=" of a file or channel property, the name escaped like any text.
void propertyStart(DsfWriterImpl& impl, int channel, const char* name)
{
    // Only file properties reach here with a negative channel, since setChannelProperty drops
    // negatives; they print a bare "!", e.g. "! name=" against "!3 name=" for channel 3.
    if (channel < 0) {
        impl.printf("! ");
    } else {
        impl.printf("!%d ", channel);
    }
    impl.printEscaped(name);
    impl.printf("=");
}

// `"text"`: at most the first kMaxTextLength characters, escaped.
void quotedText(DsfWriterImpl& impl, const char* text)
{
    impl.printf("\"");
    // Longer texts are cut, not rejected, and the closing quote and line feed are still written,
    // so the line stays well formed.
    impl.printEscaped(text, kMaxTextLength);
    impl.printf("\"\n");
}

// File properties are written as channel -1 here.
constexpr int kFile = -1;

} // namespace

DsfWriter::DsfWriter() : impl_(std::make_unique<DsfWriterImpl>()) {}

DsfWriter::~DsfWriter() = default;

int DsfWriter::open(const char* path, size_t bufferSize)
{
    // An open writer is left untouched; close must come first, and the channel count and column
    // state reset only when attach runs.
    if (impl_->isOpen()) {
        return -1;
    }
    if (path == nullptr) {
        return -2;
    }
    // The name is matched exactly and never opens a file called "stdout"; the impl later flushes
    // this stream instead of closing it.
    if (std::strcmp(path, "stdout") == 0) {
        impl_->attach(stdout, bufferSize);
        return 0;
    }
    // Mode "w" truncates an existing file and follows a link in its place, unlike openNew.
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return -2;
    }
    impl_->attach(file, bufferSize);
    return 0;
}

int DsfWriter::openNew(const char* path, size_t bufferSize)
{
    if (impl_->isOpen()) {
        return -1;
    }
    if (path == nullptr) {
        return -2;
    }
    // O_EXCL never follows a link and never reuses a file another writer
    // has just made.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Any failure other than a taken name, such as a missing directory or no permission, reads as
    // -2.
    if (fd < 0) {
        return errno == EEXIST ? -3 : -2;
    }
    std::FILE* file = fdopen(fd, "w");
    // The file was just created empty by this call, so it is closed and removed to free the name
    // for a later openNew.
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path);
        return -2;
    }
    impl_->attach(file, bufferSize);
    return 0;
}

void DsfWriter::close()
{
    impl_->close();
}

bool DsfWriter::isOpen() const
{
    return impl_->isOpen();
}

void DsfWriter::setSizeLimit(uint64_t bytes)
{
    impl_->setSizeLimit(bytes);
}

bool DsfWriter::stoppedAtSizeLimit() const
{
    return impl_->stoppedAtSizeLimit();
}

int DsfWriter::addChannel(ColumnType_e type, Units_e unit, bool withSampleId)
{
    // Pre-increment makes the first channel after an open number 1; two addChannel calls return 1
    // and then 2, and multi-column channels draw from the same counter.
    const int channel = static_cast<int>(++impl_->channelCount);
    // Time always comes first, then the optional sample id, then the type's name, dimension
    // letters and unit; e.g. LIN_ACC in m/s^2 without sample id on channel 2 gives "+2
    // TIME{s},LIN_ACC[xyz]{m/s^2}".
    impl_->printf(withSampleId ? "+%d TIME{s},SAMPLE_ID{samples},%s[%s]{%s}\n" : "+%d TIME{s},%s[%s]{%s}\n",
                  channel, dsf::columnName(type), dsf::columnDims(type), dsf::unitName(unit));
    return channel;
}

DsfWriter& DsfWriter::addMultiColumnChannel(int* channel)
{
    int number = -1;
    // While a definition is in progress (column 0 or more), no new number is drawn and nothing is
    // printed, so the open line is not split.
    if (impl_->column < 0) {
        number = static_cast<int>(++impl_->channelCount);
        impl_->printf("+%d ", number);
        impl_->column = 0;
    }
    if (channel != nullptr) {
        *channel = number;
    }
    return *this;
}

DsfWriter& DsfWriter::addColumn(ColumnType_e type, Units_e unit, int* column)
{
    int position = -1;
    // Columns after the first are preceded by ", "; the position is the count after the increment,
    // so the third addColumn gets 3.
    if (impl_->column >= 0) {
        impl_->printf("%s%s[%s]{%s}", impl_->column > 0 ? ", " : "", dsf::columnName(type),
                      dsf::columnDims(type), dsf::unitName(unit));
        position = ++impl_->column;
    }
    if (column != nullptr) {
        *column = position;
    }
    return *this;
}

void DsfWriter::addMultiColumnChannelEnd()
{
    // Definitions and sample lines share the column state, so ending either one writes the line
    // feed and resets column to -1 the same way.
    reportMultiColumnEnd();
}

void DsfWriter::setProperty(const char* name, const char* text)
{
    propertyStart(*impl_, kFile, name);
    quotedText(*impl_, text);
}

void DsfWriter::setProperty(const char* name, double value)
{
    propertyStart(*impl_, kFile, name);
    // %f prints six decimals, so 0.5 is written as 0.500000.
    impl_->printf("%f\n", value);
}

void DsfWriter::setProperty(const char* name, int value)
{
    propertyStart(*impl_, kFile, name);
    impl_->printf("%d\n", value);
}

void DsfWriter::setProperty(const char* name, const unsigned char* bytes, unsigned long count)
{
    propertyStart(*impl_, kFile, name);
    impl_->printBytes(bytes, count);
    impl_->printf("\n");
}

void DsfWriter::setChannelProperty(int channel, const char* name, const char* text)
{
    // Negative numbers are turned away here because propertyStart would print them as a file
    // property.
    if (channel < 0) {
        return;
    }
    propertyStart(*impl_, channel, name);
    quotedText(*impl_, text);
}

void DsfWriter::setChannelProperty(int channel, const char* name, double value)
{
    if (channel < 0) {
        return;
    }
    propertyStart(*impl_, channel, name);
    impl_->printf("%f\n", value);
}

void DsfWriter::setChannelProperty(int channel, const char* name, const unsigned char* bytes,
                                   unsigned long count)
{
    if (channel < 0) {
        return;
    }
    propertyStart(*impl_, channel, name);
    impl_->printBytes(bytes, count);
    impl_->printf("\n");
}

void DsfWriter::reportChannel(int channel, double time, int a, int b, int c, bool withSampleId, int sampleId)
{
    if (withSampleId) {
        // The sample id sits right after the time, before the values: channel 3, time 1, id 7 and
        // values 1, 2, 3 give ".3 1.000000, 7,1,2,3".
        impl_->printf(".%d %f, %d,%d,%d,%d\n", channel, time, sampleId, a, b, c);
    } else {
        impl_->printf(".%d %f, %d,%d,%d\n", channel, time, a, b, c);
    }
}

void DsfWriter::reportChannel(int channel, double time, double a, double b, double c, bool withSampleId,
                              int sampleId)
{
    if (withSampleId) {
        impl_->printf(".%d %f, %d,%f,%f,%f\n", channel, time, sampleId, a, b, c);
    } else {
        impl_->printf(".%d %f, %f,%f,%f\n", channel, time, a, b, c);
    }
}

void DsfWriter::reportChannel(int channel, double time, int value, bool withSampleId, int sampleId)
{
    if (withSampleId) {
        impl_->printf(".%d %f, %d, %d\n", channel, time, sampleId, value);
    } else {
        impl_->printf(".%d %f, %d\n", channel, time, value);
    }
}

void DsfWriter::reportChannel(int channel, double time, double value, bool withSampleId, int sampleId)
{
    if (withSampleId) {
        impl_->printf(".%d %f, %d, %f\n", channel, time, sampleId, value);
    } else {
        impl_->printf(".%d %f, %f\n", channel, time, value);
    }
}

namespace {

// "$N time, name(" or "$ time, name(" on channel 0.
void eventStart(DsfWriterImpl& impl, int channel, double time, const char* name)
{
    // Channel 0 leaves the number out, so the event is bound to no channel.
    if (channel == 0) {
        impl.printf("$ %f, ", time);
    } else {
        impl.printf("$%d %f, ", channel, time);
    }
    impl.printEscaped(name);
    impl.printf("(");
}

} // namespace

void DsfWriter::reportEvent(int channel, double time, const char* name, double a, double b)
{
    eventStart(*impl_, channel, time, name);
    impl_->printf("%f, %f)\n", a, b);
}

void DsfWriter::reportEvent(int channel, double time, const char* name, const unsigned char* bytes,
                            unsigned long count)
{
    eventStart(*impl_, channel, time, name);
    // printBytes supplies the quotes, giving e.g. name("01,ab").
    impl_->printBytes(bytes, count);
    impl_->printf(")\n");
}

void DsfWriter::reportMultiColumnBegin(int channel)
{
    impl_->printf(".%d ", channel);
    // Setting 0 enables nextColumn, and the first column then gets no leading separator.
    impl_->column = 0;
}

void DsfWriter::nextColumn(double value)
{
    if (impl_->column >= 0) {
        // The post-increment tests the count before this column, so 0 means first and no
        // separator: 1.5 then 2 give "1.500000, 2.000000". A pair, triple or quadruple counts as a
        // single column.
        impl_->printf(impl_->column++ > 0 ? ", %f" : "%f", value);
    }
}

void DsfWriter::nextColumn(unsigned value)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %u" : "%u", value);
    }
}

void DsfWriter::nextColumn(int value)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %d" : "%d", value);
    }
}

void DsfWriter::nextColumn(int a, int b)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %d,%d" : "%d,%d", a, b);
    }
}

void DsfWriter::nextColumn(int a, int b, int c)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %d,%d,%d" : "%d,%d,%d", a, b, c);
    }
}

void DsfWriter::nextColumn(double a, double b, double c)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %f,%f,%f" : "%f,%f,%f", a, b, c);
    }
}

void DsfWriter::nextColumn(double a, double b, double c, double d)
{
    if (impl_->column >= 0) {
        impl_->printf(impl_->column++ > 0 ? ", %f,%f,%f,%f" : "%f,%f,%f,%f", a, b, c, d);
    }
}

void DsfWriter::reportMultiColumnEnd()
{
    // Outside a line nothing is written, so a second End adds no empty line.
    if (impl_->column >= 0) {
        impl_->printf("\n");
        impl_->column = -1;
    }
}

void DsfWriter::addComment(const char* text)
{
    // Escaping turns an embedded line feed into \n, so a comment cannot start a data line.
    impl_->printf("# ");
    impl_->printEscaped(text);
    impl_->printf("\n");
}

// Uses the same escapeChar rules as printEscaped, but writes into caller memory; a null source
// still writes the terminator, leaving an empty string.
void expand_escapes(const char* source, char* destination, unsigned long count)
{
    if (destination == nullptr) {
        return;
    }
    char* out = destination;
    for (unsigned long i = 0; source != nullptr && i < count && source[i] != '\0'; ++i) {
        const dsf::EscapedChar escaped = dsf::escapeChar(source[i]);
        std::memcpy(out, escaped.chars, escaped.length);
        out += escaped.length;
    }
    *out = '\0';
}

} // namespace vnx
