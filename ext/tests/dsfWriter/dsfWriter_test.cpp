/*
 * Exercises DsfWriter, a writer of line-based text files in which the first character of each line
 * marks its kind: + for channel definitions, ! for properties, . for samples, $ for events and #
 * for comments. Most tests go through written, which opens a fresh file in a scratch directory,
 * lets a lambda write, closes it and returns the whole text for an exact comparison. Other tests
 * drive a writer by hand to check opening, reopening, the size limit and standard output, and one
 * checks expand_escapes, the escaping applied to free text.
 */
#include "dsfWriter/DsfWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/fifoDirectory.h"

namespace {

using vnx::DsfWriter;

// Reads the whole file as raw bytes, so comparisons see every newline exactly as written.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DsfWriterTest : public ::testing::Test
{
  protected:
    // What `write` puts into a fresh file.
    std::string written(const std::function<void(DsfWriter&)>& write)
    {
        // Each call gets its own numbered file, so cases run in a loop never read each other's
        // output.
        const std::string path = scratch / ("file" + std::to_string(++files_) + ".dsf");
        DsfWriter writer;
        // Opening must succeed; the writer is closed before reading, so the text read is its
        // complete output.
        EXPECT_EQ(writer.open(path.c_str(), 64), 0);
        write(writer);
        writer.close();
        return readText(path);
    }

    // Scratch directory; joining it with a name through / yields a path string.
    vnx::testsupport::FifoDirectory scratch;

  private:
    int files_ = 0;
};

TEST_F(DsfWriterTest, ChannelDefinitionsNameTypeDimsAndUnitAndCountFromOne)
{
    int numbers[3] = {};
    const std::string text = written([&](DsfWriter& w) {
        // A true last argument adds a SAMPLE_ID{samples} column after the TIME{s} that every
        // definition starts with; false leaves only TIME.
        numbers[0] = w.addChannel(DsfWriter::LIN_ACC_GRAVITY, DsfWriter::UNIT_ADC, true);
        numbers[1] = w.addChannel(DsfWriter::ANG_POS_GLOBAL, DsfWriter::UNIT_QUATERNION, false);
        // Values the writer has no name for print as UNKNOWN[?] with a unit of {?}.
        numbers[2] =
            w.addChannel(static_cast<DsfWriter::ColumnType_e>(41), static_cast<DsfWriter::Units_e>(17), true);
    });
    // Channels are numbered from 1 in order of definition; addChannel returns the number and each
    // + line carries it.
    EXPECT_EQ(text, "+1 TIME{s},SAMPLE_ID{samples},LIN_ACC_GRAVITY[xyz]{ADC}\n"
                    "+2 TIME{s},ANG_POS_GLOBAL[wxyz]{quaternion}\n"
                    "+3 TIME{s},SAMPLE_ID{samples},UNKNOWN[?]{?}\n");
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 2);
    EXPECT_EQ(numbers[2], 3);
}

TEST_F(DsfWriterTest, EveryChannelTypeAndUnitPrintsItsVocabulary)
{
    struct Case
    {
        DsfWriter::ColumnType_e type;
        DsfWriter::Units_e unit;
        const char* line;
    };
    // Each type prints its own dimension labels in brackets, such as [xyz], [xy], [x] or
    // [0123456789]; UNIT_NONE prints empty braces.
    const Case cases[] = {
        {DsfWriter::ACTIVITY, DsfWriter::UNIT_M_PER_S2, "ACTIVITY[xyz]{m/s^2}"},
        {DsfWriter::AAR_P, DsfWriter::UNIT_DEG, "AAR_P[0123456789]{deg}"},
        {DsfWriter::ANG_POS_ACCURACY, DsfWriter::UNIT_RAD, "ANG_POS_ACCURACY[x]{rad}"},
        {DsfWriter::ANG_VEL, DsfWriter::UNIT_RAD_PER_S, "ANG_VEL[xyz]{rad/s}"},
        {DsfWriter::MAG, DsfWriter::UNIT_MICROTESLA, "MAG[xyz]{uT}"},
        {DsfWriter::CURSOR_VEL, DsfWriter::UNIT_MICKEYS, "CURSOR_VEL[xy]{mickeys}"},
        {DsfWriter::CURSOR_POS, DsfWriter::UNIT_PX, "CURSOR_POS[xy]{px}"},
        {DsfWriter::SAMPLE_ID, DsfWriter::UNIT_SAMPLES, "SAMPLE_ID[x]{samples}"},
        {DsfWriter::TIME, DsfWriter::UNIT_S, "TIME[x]{s}"},
        {DsfWriter::POINTER_STATE, DsfWriter::UNIT_STATE, "POINTER_STATE[x]{state}"},
        {DsfWriter::TEMPERATURE, DsfWriter::UNIT_DEGC, "TEMPERATURE[x]{degc}"},
        {DsfWriter::STEP_COUNTER, DsfWriter::UNIT_INTEGER, "STEP_COUNTER[x]{integer}"},
        {DsfWriter::TAP_DETECTED, DsfWriter::UNIT_PERCENT, "TAP_DETECTED[xyz]{percent}"},
        {DsfWriter::PRESSURE, DsfWriter::UNIT_HPA, "PRESSURE[x]{hPa}"},
        {DsfWriter::STATUS, DsfWriter::UNIT_NONE, "STATUS[x]{}"},
        {static_cast<DsfWriter::ColumnType_e>(-1), DsfWriter::UNIT_NONE, "UNKNOWN[?]{}"},
    };
    for (const Case& c : cases) {
        const std::string text = written([&](DsfWriter& w) { w.addChannel(c.type, c.unit, false); });
        // Every case gets a fresh file and passes false, so each line is channel 1 with TIME only.
        EXPECT_EQ(text, std::string("+1 TIME{s},") + c.line + "\n") << c.line;
    }
}

TEST_F(DsfWriterTest, MultiColumnDefinitionRefusesASecondStartAndColumnsOutsideOne)
{
    int first = 0;
    int second = 0;
    int columns[3] = {};
    int stray = 0;
    const std::string text = written([&](DsfWriter& w) {
        // This single-column definition takes channel 1.
        w.addChannel(DsfWriter::TICK_INPUT, DsfWriter::UNIT_NONE, true);
        // A column outside a multi-column definition is refused: its number is set to -1 and
        // nothing is written.
        w.addColumn(DsfWriter::TIME, DsfWriter::UNIT_S, &stray);
        // Opens channel 2; the nested start inside it gets -1 and opens nothing, and the following
        // columns keep joining channel 2, numbered 1 to 3.
        w.addMultiColumnChannel(&first)
            .addColumn(DsfWriter::TIME, DsfWriter::UNIT_S, &columns[0])
            .addMultiColumnChannel(&second)
            .addColumn(DsfWriter::SAMPLE_ID, DsfWriter::UNIT_SAMPLES, &columns[1])
            .addColumn(DsfWriter::CURSOR_POS, DsfWriter::UNIT_PX, &columns[2])
            .addMultiColumnChannelEnd();
        // The second end finds no open definition and writes nothing.
        w.addMultiColumnChannelEnd();
    });
    // A multi-column definition lists its columns with their dimensions, separated by a comma and
    // a space, with no implied TIME column.
    EXPECT_EQ(text, "+1 TIME{s},SAMPLE_ID{samples},TICK_INPUT[x]{}\n"
                    "+2 TIME[x]{s}, SAMPLE_ID[x]{samples}, CURSOR_POS[xy]{px}\n");
    EXPECT_EQ(stray, -1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(columns[0], 1);
    EXPECT_EQ(columns[1], 2);
    EXPECT_EQ(columns[2], 3);
}

TEST_F(DsfWriterTest, PropertiesOfTheFileAndOfChannels)
{
    // Bytes print as two lowercase hex digits each, joined by commas inside quotes.
    const unsigned char bytes[] = {0x01, 0xab, 0x00};
    const std::string text = written([&](DsfWriter& w) {
        // Text values are quoted, and the quote, the backslash and each control character print as
        // backslash escapes, as the expected first line shows.
        w.setProperty("text", "say \"hi\"\\now\n\tdone\a\b\v\f\r");
        // Reals print with six decimals, integers as they are.
        w.setProperty("real", 1.25);
        w.setProperty("integer", -7);
        w.setProperty("bytes", bytes, 3);
        w.setProperty("none", bytes + 1, 0);
        // A channel property puts the channel number straight after the !.
        w.setChannelProperty(2, "unit", "m/s^2");
        w.setChannelProperty(2, "scale", 0.5);
        w.setChannelProperty(3, "raw", bytes, 2);
        // Channel -1 writes no line for any of the three value forms.
        w.setChannelProperty(-1, "lost", "x");
        w.setChannelProperty(-1, "lost", 1.0);
        w.setChannelProperty(-1, "lost", bytes, 3);
    });
    EXPECT_EQ(text, "! text=\"say \\\"hi\\\"\\\\now\\n\\tdone\\a\\b\\v\\f\\r\"\n"
                    "! real=1.250000\n"
                    "! integer=-7\n"
                    "! bytes=\"01,ab,00\"\n"
                    "! none=\"ab\"\n"
                    "!2 unit=\"m/s^2\"\n"
                    "!2 scale=0.500000\n"
                    "!3 raw=\"01,ab\"\n");
}

TEST_F(DsfWriterTest, ALongTextValueIsCutBeforeEscapingAndEscapedWhole)
{
    // 300 double quotes: the first 256 are taken and every one keeps its
    // backslash, even where the escaped text is far longer than 256.
    const std::string value(300, '"');
    // Each of the 256 kept quotes becomes backslash and quote, 512 characters between the outer
    // quotes; the other 44 are dropped.
    std::string expected = "! long=\"";
    for (int i = 0; i < 256; ++i) {
        expected += "\\\"";
    }
    expected += "\"\n";
    EXPECT_EQ(written([&](DsfWriter& w) { w.setProperty("long", value.c_str()); }), expected);
}

TEST_F(DsfWriterTest, SampleLinesInEveryForm)
{
    const std::string text = written([&](DsfWriter& w) {
        // The arguments are channel, time, three values, whether to print the sample id, and the
        // id; with true the id comes first after the time, and the value types choose integer or
        // six-decimal printing.
        w.reportChannel(1, 0.5, 1, -2, 3, true, 7);
        w.reportChannel(1, 0.5, 1, -2, 3, false, 7);
        w.reportChannel(2, 1.0, 0.25, -0.5, 2.0, true, 8);
        w.reportChannel(2, 1.0, 0.25, -0.5, 2.0, false, 8);
        // The single-value forms put a space after each comma, as in ".3 2.000000, 9, 42".
        w.reportChannel(3, 2.0, 42, true, 9);
        w.reportChannel(3, 2.0, 42, false, 9);
        w.reportChannel(4, 3.0, 1.5, true, 10);
        w.reportChannel(4, 3.0, 1.5, false, 10);
    });
    EXPECT_EQ(text, ".1 0.500000, 7,1,-2,3\n"
                    ".1 0.500000, 1,-2,3\n"
                    ".2 1.000000, 8,0.250000,-0.500000,2.000000\n"
                    ".2 1.000000, 0.250000,-0.500000,2.000000\n"
                    ".3 2.000000, 9, 42\n"
                    ".3 2.000000, 42\n"
                    ".4 3.000000, 10, 1.500000\n"
                    ".4 3.000000, 1.500000\n");
}

TEST_F(DsfWriterTest, EventsCommentsAndMultiColumnLines)
{
    const unsigned char bytes[] = {0x10, 0xff};
    const std::string text = written([&](DsfWriter& w) {
        // Event lines start with $; channel 0 prints no number, any other channel follows the $
        // directly, and two reals print as name(a, b).
        w.reportEvent(0, 1.5, "x", 2.0, 3.0);
        w.reportEvent(4, 0.0, "period", 0.008, 0.008);
        // Bytes use the same quoted hex as properties.
        w.reportEvent(0, 2.0, "raw", bytes, 2);
        w.reportEvent(5, 2.0, "raw", bytes, 1);
        w.addComment("replayed");
        // A column with no multi-column line begun writes nothing.
        w.nextColumn(1);
        // The first column follows the channel number; each later one follows a comma and a space,
        // with several values of one column joined by bare commas.
        w.reportMultiColumnBegin(1);
        w.nextColumn(0.25);
        w.nextColumn(7u);
        w.nextColumn(-3);
        w.nextColumn(1, 2);
        w.nextColumn(1, 2, 3);
        w.nextColumn(0.5, 1.5, 2.5);
        w.nextColumn(1.0, 0.0, 0.0, 0.0);
        w.reportMultiColumnEnd();
        // The second end has no line open and writes nothing.
        w.reportMultiColumnEnd();
        w.reportMultiColumnBegin(2);
        w.nextColumn(4u);
        w.reportMultiColumnEnd();
    });
    EXPECT_EQ(text, "$ 1.500000, x(2.000000, 3.000000)\n"
                    "$4 0.000000, period(0.008000, 0.008000)\n"
                    "$ 2.000000, raw(\"10,ff\")\n"
                    "$5 2.000000, raw(\"10\")\n"
                    "# replayed\n"
                    ".1 0.250000, 7, -3, 1,2, 1,2,3, 0.500000,1.500000,2.500000, "
                    "1.000000,0.000000,0.000000,0.000000\n"
                    ".2 4\n");
}

TEST_F(DsfWriterTest, NoNameTextOrCommentCanStartALine)
{
    // Each text tries to end its line and smuggle in a property line.
    const char* injected = "x\n! injected=\"1\"\r\x1e.1 0.0, 1";
    const unsigned char bytes[] = {0x01};
    const std::string text = written([&](DsfWriter& w) {
        w.setProperty(injected, "v");
        w.setProperty("t", injected);
        w.setProperty(injected, 1.0);
        w.setProperty(injected, 2);
        w.setProperty(injected, bytes, 1);
        w.setChannelProperty(1, injected, "v");
        w.setChannelProperty(1, injected, 1.0);
        w.setChannelProperty(1, injected, bytes, 1);
        w.reportEvent(0, 1.0, injected, 1.0, 2.0);
        w.reportEvent(2, 1.0, injected, bytes, 1);
        w.addComment(injected);
    });
    // Newlines, quotes and the carriage return become backslash escapes and the 0x1e control
    // becomes ?, so every text stays on its own line.
    const std::string escaped = "x\\n! injected=\\\"1\\\"\\r?.1 0.0, 1";
    // Each line: what comes before the escaped text, and after it.
    const std::pair<const char*, const char*> lines[] = {
        {"! ", "=\"v\""},
        {"! t=\"", "\""},
        {"! ", "=1.000000"},
        {"! ", "=2"},
        {"! ", "=\"01\""},
        {"!1 ", "=\"v\""},
        {"!1 ", "=1.000000"},
        {"!1 ", "=\"01\""},
        {"$ 1.000000, ", "(1.000000, 2.000000)"},
        {"$2 1.000000, ", "(\"01\")"},
        {"# ", ""},
    };
    std::string expected;
    for (const auto& [before, after] : lines) {
        expected += before + escaped + after + "\n";
    }
    EXPECT_EQ(text, expected);
}

TEST_F(DsfWriterTest, AFileStopsWholeAtItsSizeLimit)
{
    const std::string path = scratch / "limited.dsf";
    DsfWriter writer;
    // The limit is in bytes of file content.
    writer.setSizeLimit(80);
    ASSERT_EQ(writer.open(path.c_str(), 64), 0);
    // Three lines of 23 bytes, then a multi-column line of 19 that starts
    // at 69, below the limit, and ends at 88, past it; the next line would
    // start past the limit.
    for (int i = 0; i < 3; ++i) {
        writer.reportChannel(1, 0.5, 100 + i, 2, 3, true, 7);
    }
    writer.reportMultiColumnBegin(2);
    writer.nextColumn(0.25);
    writer.nextColumn(1, 2, 3);
    writer.reportMultiColumnEnd();
    EXPECT_TRUE(writer.isOpen()) << "the limit is checked where a line starts";
    EXPECT_FALSE(writer.stoppedAtSizeLimit());
    // This line would start at byte 88, past 80: the writer writes a comment naming the limit
    // instead and closes.
    writer.reportChannel(1, 0.5, 104, 2, 3, true, 7);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(writer.stoppedAtSizeLimit());
    // Writes nothing, since the writer is closed.
    writer.addComment("after");
    writer.close();
    EXPECT_EQ(readText(path), ".1 0.500000, 7,100,2,3\n"
                              ".1 0.500000, 7,101,2,3\n"
                              ".1 0.500000, 7,102,2,3\n"
                              ".2 0.250000, 1,2,3\n"
                              "# stopped at the size limit of 80 bytes\n");

    // The next file starts afresh under the same limit.
    const std::string next = scratch / "next.dsf";
    // Opening again clears the stopped state; the limit still applies.
    ASSERT_EQ(writer.open(next.c_str(), 0), 0);
    EXPECT_FALSE(writer.stoppedAtSizeLimit());
    writer.addComment("again");
    writer.close();
    EXPECT_EQ(readText(next), "# again\n");
}

TEST(ExpandEscapes, EscapesUpToCountCharactersAndStopsAtTheEnd)
{
    struct Case
    {
        const char* source;
        unsigned long count;
        const char* expected;
    };
    // count limits how many source characters are read, not how many are written: an escaped
    // character takes two, and other control characters each become a single ?.
    const Case cases[] = {
        {"plain", 10, "plain"},
        {"a\"b", 10, "a\\\"b"},
        {"back\\slash", 4, "back"},
        {"back\\slash", 5, "back\\\\"},
        {"\a\b\t\n\v\f\r", 7, "\\a\\b\\t\\n\\v\\f\\r"},
        // Other control characters, line separators to some readers.
        {"a\x1c\x1d\x1e\x1b\x7f\x01z", 8, "a??????z"},
        {"anything", 0, ""},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        char destination[64];
        // Filling with Z makes the comparison fail unless expand_escapes writes its terminator,
        // even for a count of 0.
        std::memset(destination, 'Z', sizeof destination);
        vnx::expand_escapes(c.source, destination, c.count);
        EXPECT_STREQ(destination, c.expected) << c.source << " / " << c.count;
    }
}

TEST_F(DsfWriterTest, OpenRefusesASecondOpenAndReportsFailure)
{
    DsfWriter writer;
    EXPECT_FALSE(writer.isOpen());
    // A path in a missing directory fails with -2 and leaves the writer closed.
    EXPECT_EQ(writer.open((scratch / "missing/dir.dsf").c_str(), 0), -2);
    EXPECT_FALSE(writer.isOpen());
    const std::string path = scratch / "a.dsf";
    ASSERT_EQ(writer.open(path.c_str(), 0), 0);
    // A second open while a file is open returns -1, and the first file stays in use.
    EXPECT_EQ(writer.open((scratch / "b.dsf").c_str(), 0), -1);
    writer.addChannel(DsfWriter::MAG, DsfWriter::UNIT_MICROTESLA, false);
    writer.close();
    // Closing an already closed writer is allowed.
    writer.close();
    EXPECT_FALSE(writer.isOpen());

    // A closed writer writes nothing and does not fail.
    writer.addComment("lost");
    writer.setProperty("lost", 1);
    writer.reportChannel(1, 0.0, 1, true, 1);
    EXPECT_EQ(readText(path), "+1 TIME{s},MAG[xyz]{uT}\n");

    // Reopening truncates the file and restarts the numbering.
    ASSERT_EQ(writer.open(path.c_str(), 16), 0);
    // Numbering restarts at 1 and the old definition line is gone.
    EXPECT_EQ(writer.addChannel(DsfWriter::TIME, DsfWriter::UNIT_S, false), 1);
    writer.close();
    EXPECT_EQ(readText(path), "+1 TIME{s},TIME[x]{s}\n");
}

TEST_F(DsfWriterTest, OpenNewNeverReplacesAFileOrFollowsALink)
{
    const std::string taken = scratch / "taken.dsf";
    std::ofstream(taken) << "kept";
    const std::string target = scratch / "target";
    std::ofstream(target) << "target";
    const std::string link = scratch / "link.dsf";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    DsfWriter writer;
    // openNew refuses an existing file and a symbolic link with -3, leaving both untouched, and a
    // missing directory with -2.
    EXPECT_EQ(writer.openNew(taken.c_str(), 0), -3);
    EXPECT_EQ(writer.openNew(link.c_str(), 0), -3);
    EXPECT_EQ(writer.openNew((scratch / "no/such.dsf").c_str(), 0), -2);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(readText(taken), "kept");
    EXPECT_EQ(readText(target), "target");

    const std::string fresh = scratch / "fresh.dsf";
    ASSERT_EQ(writer.openNew(fresh.c_str(), 16384), 0);
    // Once a file is open, openNew refuses with -1 as open does.
    EXPECT_EQ(writer.openNew(fresh.c_str(), 0), -1);
    writer.addComment("new");
    writer.close();
    EXPECT_EQ(readText(fresh), "# new\n");
}

TEST(DsfWriterStdout, WritesToStandardOutputAndLeavesItOpen)
{
    DsfWriter writer;
    ::testing::internal::CaptureStdout();
    // The name stdout selects standard output; close leaves it open, so the printf after it is
    // still captured.
    ASSERT_EQ(writer.open("stdout", 16384), 0);
    writer.addComment("to the console");
    writer.close();
    std::printf("still open\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "# to the console\nstill open\n");
}

} // namespace
