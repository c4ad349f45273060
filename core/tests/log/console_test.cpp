/*
 * Tests the console log path end to end. ConsoleStringFormatter turns a LogEvent and its text into
 * one line holding the level, the logger name and the source line, hands it to an appender and
 * keeps it as the event's text. The other text formatters drop calls when no appender is set and
 * give no text for the struct, output-list and array calls. Each ConsoleAppender test sets
 * VNX_LOG_REDIRECT before building the appender. The tests then check whether lines reach standard
 * error, standard output or a file, and that each line is written whole.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "../common/scopedEnv.h"
#include "log/ConsoleAppender.h"
#include "log/ConsoleStringFormatter.h"
#include "log/LogEvent.h"
#include "log/Logger.h"
#include "log/SimpleStringFormatter.h"
#include "log/TransparentFormatter.h"
#include "recording.h"

namespace {

using namespace vnx::log;

// Reads the whole file back, so the tests can check its contents after each write.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConsoleStringFormatterTest, LineIsPrefixNameLineAndText)
{
    Logger logger("VNX_CORE_NODE_MANAGER", "dftLog", TRACE, TYPE_CONSOLE);
    logger.setName("sys.NodeManager");
    struct Case
    {
        int level;
        const Logger* logger;
        int line;
        const char* text;
        const char* expected;
    };
    // Level names are padded to seven characters ("TRACE" plus two spaces, "NOTICE" plus one).
    // Level 12 has no name, so no prefix is printed. A null logger prints as "[NULL]". Negative
    // and zero line numbers are printed as given.
    const Case cases[] = {
        {TRACE, &logger, 7, "x", "TRACE  sys.NodeManager(7): x"},
        {WARN, &logger, 212, "WARNING: addNode with unspecified name.",
         "WARN   sys.NodeManager(212): WARNING: addNode with unspecified name."},
        {NOTICE, &logger, -3, "", "NOTICE sys.NodeManager(-3): "},
        {OFF, &logger, 0, "t", "OFF    sys.NodeManager(0): t"},
        {12, &logger, 1, "t", "sys.NodeManager(1): t"},
        {ERROR, nullptr, 5, "t", "ERROR  [NULL](5): t"},
    };
    for (const Case& c : cases) {
        ConsoleStringFormatter formatter;
        RecordingAppender appender;
        // false leaves ownership with the caller, since the appender lives on the stack.
        formatter.setAppender(&appender, false);
        // The cast lets the out-of-range level 12 reach the formatter.
        LogEvent event("file.cpp", c.line, static_cast<Priority_e>(c.level), c.logger);
        formatter.log(event, c.text);
        ASSERT_EQ(appender.texts.size(), 1u);
        EXPECT_EQ(appender.texts[0], c.expected);
        EXPECT_EQ(event.getText(), c.expected) << "the line becomes the event's text";
    }
}

TEST(TextFormatters, DropEverythingWithoutAnAppenderAndAllButTextWithOne)
{
    ConsoleStringFormatter console;
    SimpleStringFormatter simple;
    TransparentFormatter transparent;
    for (Formatter* formatter : {static_cast<Formatter*>(&console), static_cast<Formatter*>(&simple),
                                 static_cast<Formatter*>(&transparent)}) {
        LogEvent event("f.cpp", 1, WARN, nullptr);
        formatter->log(event, "no appender");
        EXPECT_EQ(event.getText(), "");

        RecordingAppender appender;
        formatter->setAppender(&appender, false);
        // The struct, output-list and array calls must give no text, even with an appender set.
        formatter->log(event, static_cast<const vnx_Struct_s*>(nullptr));
        formatter->log(event, 0, nullptr, nullptr);
        formatter->log(event, 1, 1, "x", TP_NONE);
        EXPECT_TRUE(appender.texts.empty());
        // Cleared before the stack appender is destroyed, so the formatter is not left pointing at
        // it.
        formatter->setAppender(nullptr, false);
    }
}

TEST(TextFormatters, SimpleAndTransparentRendering)
{
    Logger logger("vnx_core_Test", "test", WARN, TYPE_CONSOLE);
    logger.setName("D.V.M");
    RecordingAppender appender;
    SimpleStringFormatter simple;
    simple.setAppender(&appender, false);
    TransparentFormatter transparent;
    transparent.setAppender(&appender, false);

    LogEvent event("f.cpp", 42, WARN, &logger);
    simple.log(event, "hello");
    transparent.log(event, "as is");
    // 2000 characters are passed in, but the line comes out cut to 1023 characters with its prefix
    // kept.
    const std::string longText(2000, 'z');
    simple.log(event, longText.c_str());
    ASSERT_EQ(appender.texts.size(), 3u);
    EXPECT_EQ(appender.texts[0], "D.V.M(42): hello");
    EXPECT_EQ(appender.texts[1], "as is");
    EXPECT_EQ(appender.texts[2].size(), 1023u);
    EXPECT_EQ(appender.texts[2].substr(0, 12), "D.V.M(42): z");
}

TEST(TextFormatters, OwnedAppenderIsDeletedWithTheFormatter)
{
    // Counts destructions through the pointer, so the test can see whether the formatter deleted
    // it.
    struct CountingAppender : Appender
    {
        explicit CountingAppender(int* deleted) : deleted_(deleted) {}
        ~CountingAppender() override { ++*deleted_; }
        void log(const LogEvent&) override {}
        int* deleted_;
    };
    int deleted = 0;
    // Declared outside both blocks, so its own destruction at the end of the test does not change
    // the count before the checks.
    CountingAppender notOwned(&deleted);
    {
        TransparentFormatter formatter;
        formatter.setAppender(new CountingAppender(&deleted), true);
    }
    EXPECT_EQ(deleted, 1);
    {
        TransparentFormatter formatter;
        formatter.setAppender(&notOwned, false);
    }
    EXPECT_EQ(deleted, 1);
}

class ConsoleAppenderTest : public ::testing::Test
{
  protected:
    // A default event carrying only text is enough, since the appender writes the event's text
    // followed by a newline.
    static void write(ConsoleAppender& appender, const char* text)
    {
        LogEvent event;
        event.setText(text);
        appender.log(event);
    }
};

TEST_F(ConsoleAppenderTest, StandardErrorUnlessRedirected)
{
    for (const char* target : {static_cast<const char*>(nullptr), "stderr"}) {
        ScopedEnv redirect("VNX_LOG_REDIRECT", target);
        ConsoleAppender appender;
        ::testing::internal::CaptureStderr();
        write(appender, "to stderr");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
    }
}

TEST_F(ConsoleAppenderTest, StdoutAndUnopenablePathsGoToStandardOutput)
{
    // A file in a directory that does not exist cannot be opened, so the appender falls back to
    // standard output, as for "stdout".
    for (const char* target : {"stdout", "/nonexistent-dir-of-kinemora/log.txt"}) {
        ScopedEnv redirect("VNX_LOG_REDIRECT", target);
        ConsoleAppender appender;
        ::testing::internal::CaptureStdout();
        write(appender, "to stdout");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n") << target;
    }
}

TEST_F(ConsoleAppenderTest, EachLineGoesOutInOneWrite)
{
    // Standard error is unbuffered: every write of the stream reaches the
    // descriptor as it is made. With a packet socket behind it each write is
    // one packet, so a line written whole arrives as one packet, text and
    // newline together; a line written in parts could be split by another
    // thread's line.
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so each write to the descriptor can be read back as
    // one packet.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    // Anything already buffered for stderr is flushed first, so it does not land in the socket.
    std::fflush(stderr);
    // The duplicate keeps the real standard error so it can be restored afterwards.
    const int savedStderr = dup(STDERR_FILENO);
    ASSERT_GE(savedStderr, 0);
    ASSERT_EQ(dup2(pair[0], STDERR_FILENO), STDERR_FILENO);
    {
        ScopedEnv redirect("VNX_LOG_REDIRECT", nullptr);
        ConsoleAppender appender;
        write(appender, "WARN   D.V.M(12): first");
        // An empty text still gives one packet made of the newline alone.
        write(appender, "");
        write(appender, "WARN   D.V.M(13): second");
    }
    // The appender was destroyed inside the block, while stderr still pointed at the socket.
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    close(pair[0]);
    std::vector<std::string> packets;
    char buffer[256];
    ssize_t got = 0;
    // MSG_DONTWAIT ends the loop once the queued packets are read, instead of blocking. The
    // 256-byte buffer is larger than any line here, so no packet is cut.
    while ((got = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        packets.emplace_back(buffer, static_cast<size_t>(got));
    close(pair[1]);
    EXPECT_EQ(packets,
              (std::vector<std::string>{"WARN   D.V.M(12): first\n", "\n", "WARN   D.V.M(13): second\n"}));
}

TEST_F(ConsoleAppenderTest, FileIsTruncatedOnceAndReceivesEveryLine)
{
    // mkstemp rewrites the XXXXXX part in place, which is why the path is a writable array.
    char path[] = "/tmp/kinemora-console-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Content written beforehand makes the truncation on construction visible.
    ASSERT_EQ(::write(fd, "old content\n", 12), 12);
    close(fd);
    {
        ScopedEnv redirect("VNX_LOG_REDIRECT", path);
        ConsoleAppender appender;
        // The file is emptied when the appender is built, before any line is written.
        EXPECT_EQ(readFile(path), "");
        write(appender, "first");
        EXPECT_EQ(readFile(path), "first\n") << "each line is flushed";
        write(appender, "second");
    }
    // The second line is appended after the first, so the file is truncated only at construction.
    EXPECT_EQ(readFile(path), "first\nsecond\n");
    std::remove(path);
}

} // namespace
