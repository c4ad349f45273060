/*
 * Writes log events through a binary formatter and appender, then checks the resulting ".dat"
 * bytes field by field and reads them back through BinaryFileReader into a CapturingFormatter. An
 * event's file, line and logger form a site. The first event at a site writes a 1076-byte
 * identifier record, and every event writes a data record whose header carries its length, the
 * site's id and the node's sequence number. Later tests copy a file through the reader into a
 * second writer, rename or block the output file, and check that each file still reads back whole.
 * The fixture registers its logger in the NodeManager singleton and resets both managers after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../support/nodeRemover.h"
#include "../common/scopedEnv.h"
#include "binaryFileSupport.h"
#include "common/NodeManager.h"
#include "log/BinaryFileAppender.h"
#include "log/BinaryFileFormatter.h"
#include "log/BinaryFileReader.h"
#include "log/LogManager.h"
#include "log/Logger.h"
#include "log/SingleLoggerFileAppender.h"
#include "log/SingleLoggerFileFormatter.h"
#include "scopedTempDir.h"

namespace {

using namespace vnx::log;
using vnx::NodeInterface;
using vnx::NodeManager;

// Set on the logger's node; every record header in the file is expected to carry it at offset 8.
constexpr uint32_t kSequenceNumber = 42;
// Length of the file header; the first record starts right after it.
constexpr size_t kFileHeaderSize = 64;
// A 12-byte record header plus a 1064-byte site body, of which 1024 bytes are the file-name and
// logger-name fields of 512 bytes each.
constexpr size_t kIdentifierRecordSize = 1076;

// A logger "L" in the ROOT tree whose node counts sequence number 42, writing
// through a binary formatter into "capture.dat" of a fresh directory.
class BinaryFileWriterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The log manager keeps the prefix from its first read, so clearing VNX_LOG_OUTPUT_PREFIX
        // through noPrefix comes too late if something read it earlier. The appender writes under
        // "./" while the tests read from directory.path(), so any other prefix would put the files
        // elsewhere.
        const std::string& prefix = LogManager::getInstance().getFilenamePrefix();
        if (prefix != "./") {
            GTEST_SKIP() << "the log manager holds the file prefix \"" << prefix
                         << "\", read before VNX_LOG_OUTPUT_PREFIX was cleared: files would not land in the "
                            "directory the test reads";
        }
        // A null parent places "L" at the root. The number set on this node is what each record
        // header carries.
        nodes.addNode(nullptr, &logger, NodeInterface::NODE_LOG, "L")
            ->setSequenceNumber(kSequenceNumber, false);
        formatter = new BinaryFileFormatter();
        // The formatter owns the appender and the logger owns the formatter, so removing the
        // formatter in finish() is what closes "capture.dat".
        formatter->setAppender(new BinaryFileAppender("capture"), true);
        logger.addFormatter(formatter, true);
    }
    void TearDown() override
    {
        // Both managers are process-wide singletons; resetting them keeps this test's nodes and
        // wiring out of the next test.
        nodes.reset();
        LogManager::getInstance().reset();
    }

    // Closes the file (the formatter owns the appender) and returns its bytes.
    std::vector<uint8_t> finish()
    {
        // The file is read only after the formatter is removed, which closes it. The pointer is
        // cleared because the logger owned the formatter.
        logger.removeFormatter(formatter);
        formatter = nullptr;
        return readFileBytes(directory.path() / "capture.dat");
    }

    // Declared first because members are built in declaration order: the variable is cleared
    // before anything else in the fixture exists.
    ScopedEnv noPrefix{"VNX_LOG_OUTPUT_PREFIX", nullptr};
    ScopedTempDir directory;
    NodeManager& nodes = NodeManager::getInstance();
    // Built after directory, so it is destroyed before the directory.
    Logger logger{"vnx_core_Test", "L", TRACE, TYPE_NONE};
    BinaryFileFormatter* formatter = nullptr;
};

TEST_F(BinaryFileWriterTest, OneTextEventWritesHeaderIdentifierAndDataRecord)
{
    logger.log("site.cpp", 10, WARN, "hello");
    const std::vector<uint8_t> bytes = finish();
    // The 64-byte header, one identifier record for the new site, then a data record made of a
    // 12-byte header and the 5 bytes of "hello" with no terminator: 64 + 1076 + 17 = 1157 bytes.
    ASSERT_EQ(bytes.size(), kFileHeaderSize + kIdentifierRecordSize + 12 + 5);

    // The first eight header bytes as written; the remaining 56 are zero.
    const std::vector<uint8_t> headerStart{0x43, 0x10, 0x60, 0x24, 0x40, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), headerStart);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 64), std::vector<uint8_t>(56, 0));

    size_t at = kFileHeaderSize;
    // Record header: the length of the whole record, 0 in the second word to mark an identifier
    // record, then the sequence number.
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at), 1076u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 4), 0u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 8), kSequenceNumber);
    at += 12;
    // The identifier body starts with the site's id, which later data records refer to.
    const uint32_t id = fieldAt<uint32_t>(bytes, at);
    EXPECT_GE(id, 1u);
    EXPECT_EQ(fieldAt<uint16_t>(bytes, at + 4), 392);
    EXPECT_EQ(fieldAt<uint16_t>(bytes, at + 6), 1);
    EXPECT_EQ(fieldAt<uint16_t>(bytes, at + 8), 1);
    EXPECT_EQ(fieldAt<uint16_t>(bytes, at + 10), 0);
    // Offset 12 holds the event kind, 1 for text; offset 16 repeats the 392 written at offset 4.
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 12), 1u) << "kind text";
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 16), 392u);
    EXPECT_EQ(fieldAt<int32_t>(bytes, at + 20), WARN);
    // The logger's address is stored as a 64-bit field.
    EXPECT_EQ(fieldAt<uint64_t>(bytes, at + 24), reinterpret_cast<uintptr_t>(&logger));
    EXPECT_EQ(fieldAt<int32_t>(bytes, at + 32), 10);
    // The file-name field spans offsets 36 to 547 and the logger-name field 548 to 1059. Both read
    // as C strings here only because the names are short.
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[at + 36]), "site.cpp");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[at + 548]), "L");
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 1060), 0u);
    // 12 + 1064 = 1076 moves the cursor onto the data record.
    at += 1064;
    // Data record: length 17 = 12 + 5, the site's id where an identifier record has 0, the
    // sequence number, then the raw text.
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at), 17u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 4), id);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 8), kSequenceNumber);
    EXPECT_EQ(std::string(bytes.begin() + at + 12, bytes.end()), "hello");
}

TEST_F(BinaryFileWriterTest, ASiteGetsOneIdentifierAndAnotherLineANewOne)
{
    logger.log("site.cpp", 10, WARN, "a");
    logger.log("site.cpp", 10, WARN, "bb");
    logger.log("site.cpp", 11, WARN, "c");
    const std::vector<uint8_t> bytes = finish();
    const size_t first = kFileHeaderSize + kIdentifierRecordSize + 13;
    ASSERT_EQ(bytes.size(), first + 14 + kIdentifierRecordSize + 13);
    const uint32_t id10 = fieldAt<uint32_t>(bytes, kFileHeaderSize + 12);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, first), 14u) << "the same site again: a data record only";
    EXPECT_EQ(fieldAt<uint32_t>(bytes, first + 4), id10);
    const size_t second = first + 14;
    EXPECT_EQ(fieldAt<uint32_t>(bytes, second + 4), 0u) << "line 11 is a new site";
    const uint32_t id11 = fieldAt<uint32_t>(bytes, second + 12);
    // Ids are handed out in increasing order, so the later site gets the larger one.
    EXPECT_GT(id11, id10);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, second + kIdentifierRecordSize + 4), id11);
}

TEST_F(BinaryFileWriterTest, ArrayPayloadIsCountsTimesElementSize)
{
    // Each case holds a test point, the two counts, and the expected payload length in bytes.
    struct Case
    {
        uint32_t testPoint;
        size_t a;
        size_t b;
        uint32_t payload;
    };
    // Payload = a × b × element size: 3×2×4 = 24 for 110, 5×1×1 = 5 for 1, 2×2×8 = 32 for 10,
    // 4×1×1 = 4 for 300, and 0 for 20, which has no element size.
    const Case cases[] = {
        {110, 3, 2, 24},                                 // 32-bit fixed point
        {20, 3, 2, 0},                                   // unused kind: no elements
        {1, 5, 1, 5},    {10, 2, 2, 32}, {300, 4, 1, 4}, // 8-bit fixed point
    };
    // Only the first 24 bytes are nonzero; the largest payload, 32 bytes, still lies inside the
    // 64-byte array.
    const uint8_t source[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // Each event gets its own line, so each case writes one identifier record and then one data
    // record.
    int line = 100;
    for (const Case& c : cases) {
        LogEvent event("site.cpp", line++, INFO, &logger);
        logger.log(event, c.a, c.b, source, static_cast<TestPoint_e>(c.testPoint));
    }
    const std::vector<uint8_t> bytes = finish();
    size_t at = kFileHeaderSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testPoint);
        ASSERT_LE(at + kIdentifierRecordSize + 12, bytes.size());
        // In the identifier body, offset 12 is the kind (8 for these arrays) and offset 16 is the
        // test point.
        EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 12 + 12), 8u) << "kind: other data";
        EXPECT_EQ(fieldAt<uint32_t>(bytes, at + 12 + 16), c.testPoint);
        at += kIdentifierRecordSize;
        EXPECT_EQ(fieldAt<uint32_t>(bytes, at), 12 + c.payload);
        ASSERT_LE(at + 12 + c.payload, bytes.size());
        // The payload is the leading bytes of source, copied unchanged.
        EXPECT_EQ(std::memcmp(&bytes[at + 12], source, c.payload), 0);
        at += 12 + c.payload;
    }
    // Nothing may follow the last data record.
    EXPECT_EQ(at, bytes.size());
}

TEST_F(BinaryFileWriterTest, OutputListSkipsNullFormatsAndReadsBackAsTwoEntries)
{
    // Two outputs, and a format list whose second entry is null.
    const std::vector<uint8_t> out0 = recordBytes(20, VNX_KIND_OUTPUT, 0x11);
    const std::vector<uint8_t> fmt0 = recordBytes(24, VNX_KIND_FORMAT, 0x22);
    const std::vector<uint8_t> out1 = recordBytes(18, VNX_KIND_OUTPUT, 0x33);
    const vnx_StructOutput_s* outputs[] = {reinterpret_cast<const vnx_StructOutput_s*>(out0.data()),
                                           reinterpret_cast<const vnx_StructOutput_s*>(out1.data())};
    const vnx_StructFormat_s* formats[] = {reinterpret_cast<const vnx_StructFormat_s*>(fmt0.data()), nullptr};
    // A count of 2 means two output entries, each with its optional format.
    logger.log("site.cpp", 10, WARN, 2, outputs, formats);
    const std::vector<uint8_t> bytes = finish();

    // Skips the identifier record; the data record's payload starts 12 bytes past this offset.
    const size_t at = kFileHeaderSize + kIdentifierRecordSize;
    EXPECT_EQ(fieldAt<uint16_t>(bytes, kFileHeaderSize + 12 + 6), 2) << "count a is the entry count";
    EXPECT_EQ(fieldAt<uint32_t>(bytes, kFileHeaderSize + 12 + 12), 4u) << "kind output list";
    // The payload is out0, fmt0 and out1 back to back; the null format leaves no bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at + 12, bytes.end()), concat({out0, fmt0, out1}));

    BinaryFileReader reader((directory.path() / "capture.dat").c_str());
    CapturingFormatter captured;
    reader.setFormatter(&captured, false);
    ASSERT_TRUE(reader.getNext());
    ASSERT_EQ(captured.deliveries.size(), 1u);
    const Delivery& d = captured.deliveries[0];
    EXPECT_EQ(d.slot, "outputs");
    EXPECT_EQ(d.count, 2u);
    // The reader gives the null format back as an empty record, so the list keeps one slot per
    // output and per format: four entries for a count of 2.
    EXPECT_EQ(d.records, (std::vector<std::vector<uint8_t>>{out0, fmt0, out1, {}}));
    // One event made one data record, so the file ends here.
    EXPECT_FALSE(reader.getNext());
}

TEST_F(BinaryFileWriterTest, EveryKindReadsBackAsItWasLogged)
{
    const std::vector<uint8_t> record = recordBytes(40, VNX_KIND_STATUS, 0x5A);
    const int32_t values[] = {-1, 2, 300000};
    // The first and last events share a.cpp:1, so the last one reuses that site's identifier.
    logger.log("a.cpp", 1, ERROR, "first line");
    logger.log("a.cpp", 2, FINE, reinterpret_cast<const vnx_Struct_s*>(record.data()));
    LogEvent event("b.cpp", 3, TRACE, &logger);
    // Three 4-byte integers under test point 3 with counts 3 × 1, read back as 12 bytes.
    logger.log(event, 3, 1, values, static_cast<TestPoint_e>(3));
    logger.log("a.cpp", 1, ERROR, "second line");
    finish();

    BinaryFileReader reader((directory.path() / "capture.dat").c_str());
    ASSERT_TRUE(reader.isOpen());
    CapturingFormatter captured;
    reader.setFormatter(&captured, false);
    // getNext returns false once the file is exhausted, and by then the reader has closed it.
    while (reader.getNext()) {
    }
    EXPECT_FALSE(reader.isOpen());
    ASSERT_EQ(captured.deliveries.size(), 4u);
    // Each delivery takes the logger name from its site's identifier record and the sequence
    // number from its own record header.
    for (const Delivery& d : captured.deliveries) {
        EXPECT_EQ(d.loggerName, "L");
        EXPECT_EQ(d.sequenceNumber, kSequenceNumber);
    }
    EXPECT_EQ(captured.deliveries[0].slot, "text");
    EXPECT_EQ(captured.deliveries[0].text, "first line");
    EXPECT_EQ(captured.deliveries[0].file, "a.cpp");
    EXPECT_EQ(captured.deliveries[0].line, 1);
    EXPECT_EQ(captured.deliveries[0].level, ERROR);
    EXPECT_EQ(captured.deliveries[1].slot, "record");
    EXPECT_EQ(captured.deliveries[1].records, std::vector<std::vector<uint8_t>>{record});
    EXPECT_EQ(captured.deliveries[1].level, FINE);
    EXPECT_EQ(captured.deliveries[2].slot, "data");
    EXPECT_EQ(captured.deliveries[2].testPoint, 3u);
    EXPECT_EQ(captured.deliveries[2].count, 3u);
    EXPECT_EQ(captured.deliveries[2].countB, 1u);
    EXPECT_EQ(captured.deliveries[2].data.size(), sizeof(values));
    EXPECT_EQ(std::memcmp(captured.deliveries[2].data.data(), values, sizeof(values)), 0);
    EXPECT_EQ(captured.deliveries[2].file, "b.cpp");
    EXPECT_EQ(captured.deliveries[3].text, "second line");
}

/// Hands every event to each formatter in turn, as a logger with several
/// formatters does.
class FanOut : public Formatter
{
  public:
    // Holds both formatters by pointer without owning them, so they must outlive this object.
    FanOut(Formatter& first, Formatter& second) : formatters_{&first, &second} {}
    // Each target keeps its own appender, so one passed here is ignored.
    void setAppender(Appender*, bool) override {}
    void log(LogEvent& event, const char* text) override
    {
        // The event is passed by non-const reference, so the second formatter sees whatever the
        // first one set into it.
        for (Formatter* f : formatters_)
            f->log(event, text);
    }
    void log(LogEvent& event, const vnx_Struct_s* record) override
    {
        for (Formatter* f : formatters_)
            f->log(event, record);
    }
    void log(LogEvent& event, size_t count, const vnx_StructOutput_s* const* outputs,
             const vnx_StructFormat_s* const* formats) override
    {
        for (Formatter* f : formatters_)
            f->log(event, count, outputs, formats);
    }
    void log(const LogEvent& event, size_t countA, size_t countB, const void* data,
             TestPoint_e testPoint) override
    {
        for (Formatter* f : formatters_)
            f->log(event, countA, countB, data, testPoint);
    }

  private:
    // The order in this array is the order of delivery.
    Formatter* formatters_[2];
};

// Reads the file to its end and returns what the reader delivered, in file order.
std::vector<Delivery> deliveriesOf(const std::filesystem::path& path)
{
    BinaryFileReader reader(path.c_str());
    CapturingFormatter captured;
    reader.setFormatter(&captured, false);
    while (reader.getNext()) {
    }
    return captured.deliveries;
}

// A file the project's writer made, read and written again: every record,
// output list and array comes out byte for byte, also when a ".dbg"
// formatter (which sets its own buffers into the event) sees each event first.
TEST_F(BinaryFileWriterTest, CopyThroughTheReaderKeepsEveryRecordListAndArray)
{
    const std::vector<uint8_t> record = recordBytes(40, VNX_KIND_STATUS, 0x5A);
    const std::vector<uint8_t> out0 = recordBytes(20, VNX_KIND_OUTPUT, 0x11);
    const std::vector<uint8_t> fmt0 = recordBytes(24, VNX_KIND_FORMAT, 0x22);
    const vnx_StructOutput_s* outputs[] = {reinterpret_cast<const vnx_StructOutput_s*>(out0.data())};
    const vnx_StructFormat_s* formats[] = {reinterpret_cast<const vnx_StructFormat_s*>(fmt0.data())};
    const int32_t values[] = {-1, 2, 300000, 7};
    // Three rounds over the same three sites. Round one writes an identifier per site and the
    // later rounds write data records only, which the reader must still match to their sites.
    for (int round = 0; round < 3; ++round) {
        logger.log("a.cpp", 2, FINE, reinterpret_cast<const vnx_Struct_s*>(record.data()));
        logger.log("a.cpp", 3, WARN, 1, outputs, formats);
        LogEvent event("b.cpp", 4, TRACE, &logger);
        logger.log(event, 2, 2, values, static_cast<TestPoint_e>(3));
    }
    finish();
    {
        // The braces destroy copy, debug and reader before copy.dat is read; destroying each
        // formatter destroys its owned appender and closes its file.
        BinaryFileFormatter copy;
        copy.setAppender(new BinaryFileAppender("copy"), true);
        SingleLoggerFileFormatter debug(TP_NONE);
        debug.setAppender(new SingleLoggerFileAppender(), true);
        // The debug formatter gets each event first, so the copy is written from events it has
        // already handled.
        FanOut both(debug, copy);
        BinaryFileReader reader((directory.path() / "capture.dat").c_str());
        reader.setFormatter(&both, false);
        while (reader.getNext()) {
        }
    }
    const std::vector<Delivery> original = deliveriesOf(directory.path() / "capture.dat");
    const std::vector<Delivery> copied = deliveriesOf(directory.path() / "copy.dat");
    // Three rounds of three events each.
    ASSERT_EQ(original.size(), 9u);
    ASSERT_EQ(copied.size(), original.size());
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].slot, original[i].slot) << i;
        EXPECT_EQ(copied[i].records, original[i].records) << i;
        EXPECT_EQ(copied[i].data, original[i].data) << i;
    }
    // The first three deliveries are round one: the record, the output list with its format, and
    // the four 4-byte values with counts 2 × 2.
    EXPECT_EQ(copied[0].records, std::vector<std::vector<uint8_t>>{record});
    EXPECT_EQ(copied[1].records, (std::vector<std::vector<uint8_t>>{out0, fmt0}));
    ASSERT_EQ(copied[2].data.size(), sizeof values);
    EXPECT_EQ(std::memcmp(copied[2].data.data(), values, sizeof values), 0);
}

// Two loggers whose sites share line numbers, copied through the reader:
// each event comes back from its own logger, with its name, its sequence
// number and its text or array, in the original and in the copy alike.
// (The copy matched sites by logger and line, and a replayed event has no
// logger: the second logger's records landed at the first's sites.)
TEST_F(BinaryFileWriterTest, CopyThroughTheReaderKeepsEachLoggersOwnSites)
{
    Logger other{"vnx_core_Test", "M", TRACE, TYPE_NONE};
    // M's node carries 7, so each delivery's sequence number shows which logger's node it came
    // from.
    nodes.addNode(nullptr, &other, NodeInterface::NODE_LOG, "M")->setSequenceNumber(7, false);
    // Destroyed before other, so M's node leaves the tree before the logger goes.
    const vnx::testsupport::NodeRemover removeOther{&other};
    // M writes into the same file without owning the formatter; L stays its owner.
    other.addFormatter(formatter, false);
    const int32_t fromL[] = {1, 2};
    const int32_t fromM[] = {-3, -4, -5};
    const auto asBytes = [](const auto& values) {
        const auto* first = reinterpret_cast<const uint8_t*>(&values);
        return std::vector<uint8_t>(first, first + sizeof values);
    };
    logger.log("a.cpp", 10, WARN, "from L");
    other.log("b.cpp", 10, ERROR, "from M");
    LogEvent dataM("b.cpp", 20, TRACE, &other);
    other.log(dataM, 3, 1, fromM, static_cast<TestPoint_e>(3));
    LogEvent dataL("a.cpp", 20, TRACE, &logger);
    logger.log(dataL, 2, 1, fromL, static_cast<TestPoint_e>(3));
    // Reuses M's site b.cpp:10, which must still resolve to M and not to L's a.cpp:10.
    other.log("b.cpp", 10, ERROR, "from M again");
    // M drops the formatter before finish() removes it from L, its owner; otherwise M would keep a
    // pointer to it after that.
    other.removeFormatter(formatter);
    finish();
    {
        BinaryFileFormatter copy;
        copy.setAppender(new BinaryFileAppender("copy"), true);
        BinaryFileReader reader((directory.path() / "capture.dat").c_str());
        reader.setFormatter(&copy, false);
        while (reader.getNext()) {
        }
    }
    const std::vector<Delivery> original = deliveriesOf(directory.path() / "capture.dat");
    const std::vector<Delivery> copied = deliveriesOf(directory.path() / "copy.dat");
    // Each event in logging order, with the logger and sequence number it must come back with in
    // both files.
    const struct
    {
        const char* logger;
        uint32_t sequenceNumber;
        const char* slot;
        const char* text;
        std::vector<uint8_t> data;
    } expected[] = {
        {"L", kSequenceNumber, "text", "from L", {}}, {"M", 7, "text", "from M", {}},
        {"M", 7, "data", "", asBytes(fromM)},         {"L", kSequenceNumber, "data", "", asBytes(fromL)},
        {"M", 7, "text", "from M again", {}},
    };
    // The same expectations hold for the first file and for the copy.
    for (const auto* file : {&original, &copied}) {
        SCOPED_TRACE(file == &original ? "original" : "copy");
        ASSERT_EQ(file->size(), std::size(expected));
        for (size_t i = 0; i < file->size(); ++i) {
            const Delivery& d = (*file)[i];
            EXPECT_EQ(d.loggerName, expected[i].logger) << i;
            EXPECT_EQ(d.sequenceNumber, expected[i].sequenceNumber) << i;
            EXPECT_EQ(d.slot, expected[i].slot) << i;
            EXPECT_EQ(d.text, expected[i].text) << i;
            EXPECT_EQ(d.data, expected[i].data) << i;
        }
    }
}

TEST_F(BinaryFileWriterTest, LongFileNameFillsItsFieldAndReadsBackCut)
{
    // 600 characters, more than the 512-byte file-name field holds.
    const std::string longName(600, 'f');
    logger.log(longName.c_str(), 10, WARN, "x");
    const std::vector<uint8_t> bytes = finish();
    // The file-name field sits at body offset 36, past the file header and the 12-byte record
    // header.
    const size_t field = kFileHeaderSize + 12 + 36;
    EXPECT_EQ(std::string(bytes.begin() + field, bytes.begin() + field + 512), longName.substr(0, 512));
    EXPECT_EQ(bytes[field + 512], 'L') << "no terminator: the logger name follows at once";

    BinaryFileReader reader((directory.path() / "capture.dat").c_str());
    CapturingFormatter captured;
    reader.setFormatter(&captured, false);
    ASSERT_TRUE(reader.getNext());
    // The reader stops at the end of the field and gives back the first 512 characters.
    EXPECT_EQ(captured.deliveries.at(0).file, longName.substr(0, 512));
}

TEST_F(BinaryFileWriterTest, SecondFormatterStartsItsOwnListButContinuesTheIds)
{
    logger.log("site.cpp", 10, WARN, "one");
    // finish() has closed capture.dat, so the second formatter writes into its own file.
    const std::vector<uint8_t> first = finish();
    const uint32_t firstId = fieldAt<uint32_t>(first, kFileHeaderSize + 12);

    auto* other = new BinaryFileFormatter();
    other->setAppender(new BinaryFileAppender("other"), true);
    logger.addFormatter(other, true);
    // This is the same site as before, but other.dat has never seen it.
    logger.log("site.cpp", 10, WARN, "one");
    logger.removeFormatter(other);
    const std::vector<uint8_t> second = readFileBytes(directory.path() / "other.dat");
    EXPECT_EQ(fieldAt<uint32_t>(second, kFileHeaderSize + 4), 0u) << "the new file defines the site again";
    // A larger id shows that ids are not restarted for each formatter.
    EXPECT_GT(fieldAt<uint32_t>(second, kFileHeaderSize + 12), firstId);
}

TEST_F(BinaryFileWriterTest, NewFileNameStartsANewFileWithItsOwnHeader)
{
    // The appender is used directly, so each file holds the 64-byte header and then the event
    // buffers as raw bytes, with no record framing.
    BinaryFileAppender appender("first");
    LogEvent event("site.cpp", 1, WARN, &logger);
    event.setBuffer("abc", 3);
    appender.log(event);
    // Switching the name closes "first.dat". The next event opens "second.dat" and writes a header
    // there first.
    appender.setFilename("second");
    event.setBuffer("de", 2);
    appender.log(event);
    appender.setFilename("third"); // closes "second"

    const std::vector<uint8_t> first = readFileBytes(directory.path() / "first.dat");
    const std::vector<uint8_t> second = readFileBytes(directory.path() / "second.dat");
    ASSERT_EQ(first.size(), kFileHeaderSize + 3);
    ASSERT_EQ(second.size(), kFileHeaderSize + 2);
    EXPECT_EQ(fieldAt<uint32_t>(second, 0), 0x24601043u);
    EXPECT_EQ(std::string(second.begin() + kFileHeaderSize, second.end()), "de");
    // The full name is the "./" prefix, the given name and ".dat".
    EXPECT_EQ(BinaryFileAppender::createFullFilename("x"), "./x.dat");
}

TEST_F(BinaryFileWriterTest, UnwritableFileDropsEventsAndRetriesWithTheNext)
{
    // A directory with the file's name makes opening the file fail.
    std::filesystem::create_directory(directory.path() / "capture.dat");
    BinaryFileAppender appender("capture");
    LogEvent event("site.cpp", 1, WARN, &logger);
    event.setBuffer("lost", 4);
    // The failed open drops this event without writing anything.
    appender.log(event);
    std::filesystem::remove(directory.path() / "capture.dat");
    event.setBuffer("kept", 4);
    // The next event tries to open the file again, now succeeds, and writes the header and then
    // "kept".
    appender.log(event);
    // Switching the name closes capture.dat so its bytes can be read.
    appender.setFilename("closed");
    const std::vector<uint8_t> bytes = readFileBytes(directory.path() / "capture.dat");
    ASSERT_EQ(bytes.size(), kFileHeaderSize + 4);
    EXPECT_EQ(std::string(bytes.begin() + kFileHeaderSize, bytes.end()), "kept");
}

// Reads a file to the end; the deliveries, or none when a record failed.
std::vector<Delivery> readWhole(const std::filesystem::path& path)
{
    // Unlike deliveriesOf, this also checks that the reader has closed the file, which it has done
    // after reading to the end.
    BinaryFileReader reader(path.c_str());
    CapturingFormatter captured;
    reader.setFormatter(&captured, false);
    while (reader.getNext()) {
    }
    EXPECT_FALSE(reader.isOpen()) << "a reader that stopped early left the file open: " << path;
    return captured.deliveries;
}

TEST_F(BinaryFileWriterTest, EveryFileOfARenamedAppenderReadsWhole)
{
    BinaryFileAppender appender("first");
    BinaryFileFormatter renamed;
    // The formatter does not own this stack appender, so renaming the appender here acts on the
    // object the formatter writes through.
    renamed.setAppender(&appender, false);
    logger.addFormatter(&renamed, false);
    logger.log("site.cpp", 10, WARN, "one");
    appender.setFilename("second");
    logger.log("site.cpp", 10, WARN, "two");
    logger.log("site.cpp", 10, WARN, "three");
    appender.setFilename("third"); // closes "second"
    // Removed before renamed and appender leave scope. The rename to "third" has already closed
    // second.dat.
    logger.removeFormatter(&renamed);

    const std::vector<Delivery> first = readWhole(directory.path() / "first.dat");
    const std::vector<Delivery> second = readWhole(directory.path() / "second.dat");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, "one");
    ASSERT_EQ(second.size(), 2u) << "the site is defined again in the new file";
    EXPECT_EQ(second[0].text, "two");
    EXPECT_EQ(second[1].text, "three");
}

TEST_F(BinaryFileWriterTest, FileOpenedLateHoldsWholeRecordsOfDefinedSites)
{
    std::filesystem::create_directory(directory.path() / "capture.dat");
    // The first event, at a new site, cannot be written.
    logger.log("site.cpp", 10, WARN, "lost");
    std::filesystem::remove(directory.path() / "capture.dat");
    // The site was already seen, but the file opened now has no identifier for it, so one is
    // written before the data record.
    logger.log("site.cpp", 10, WARN, "kept");
    const std::vector<uint8_t> bytes = finish();
    // 64 + 1076 + 12 + 4: one identifier record and the 4 bytes of "kept"; nothing of "lost"
    // remains.
    EXPECT_EQ(bytes.size(), kFileHeaderSize + kIdentifierRecordSize + 12 + 4);
    const std::vector<Delivery> read = readWhole(directory.path() / "capture.dat");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, "kept");
}

} // namespace
