/*
 * Tests NamedPipe over FIFOs made in a FifoDirectory: opening with and without a reader, writes
 * after the reader leaves, name length limits, refusal of anything but a FIFO, creation only with
 * permission, checks against the access mode, flushing, duplex pairs and listener reports. The
 * fixture puts SIGPIPE at its default action around every test and captures the NamedPipe logger
 * at INFO, so tests assert return codes and the logged lines together. Each duplex pair is two
 * FIFOs named after the pair with "_c2s" and "_s2c" added. The SIGPIPE warning is checked inside
 * child processes, each starting from a fresh process state.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scopedEnv.h"
#include "deviceDomain/FileHandleListenerInterface.h"
#include "support/fifoDirectory.h"
#include "namedPipe/NamedPipe.h"
#include "support/logCapture.h"

namespace {

using vnx::NamedPipe;
using vnx::testsupport::FifoDirectory;
using vnx::testsupport::LogCapture;

constexpr auto kRead = NamedPipe::ACCESS_READ;
constexpr auto kWrite = NamedPipe::ACCESS_WRITE;
constexpr auto kNonBlocking = NamedPipe::NON_BLOCKING;
constexpr auto kCreate = NamedPipe::CREATE_BY_PROPERTY;

// Every open is non-blocking and uses CREATE_BY_PROPERTY, so only the access mode varies. Creation
// then depends on VNX_PERMISSION_CREATE_NAMED_PIPE, which the fixture leaves unset.
int openPipe(NamedPipe& pipe, const std::string& name, NamedPipe::AccessMode_e access)
{
    return pipe.open(name.c_str(), access, kNonBlocking, kCreate);
}

// Every test sees the half pipes' lines at INFO, with SIGPIPE at its default
// action (the case in which a departing reader could end the process) and
// without permission to create FIFOs, unless it says otherwise.
class NamedPipeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The default action with an empty mask and no flags; the previous action is saved so
        // TearDown can put it back.
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &defaults, &savedSigPipe_);
    }
    void TearDown() override { sigaction(SIGPIPE, &savedSigPipe_, nullptr); }

    // Declared before log_ and so constructed first: the logger that log_ attaches to already
    // exists when log_ is made.
    NamedPipe anchor_; // the half pipes' logger exists from the first pipe on
    LogCapture log_{"sys", "NamedPipe", vnx::log::INFO};
    // A null value leaves the variable unset during the test, so creating a FIFO is refused unless
    // a test sets it.
    ScopedEnv noCreation_{"VNX_PERMISSION_CREATE_NAMED_PIPE", nullptr};
    FifoDirectory dir_;

  private:
    struct sigaction savedSigPipe_ = {};
};

// A writer opened before any reader still succeeds and logs that no reader is there. Each write
// then returns -1010 and logs that line again. Once a reader opens, the next write succeeds and
// logs the attachment.
TEST_F(NamedPipeTest, WriterBeforeReaderWaitsThenAttaches)
{
    const std::string fifo = dir_.fifo("motion");
    NamedPipe writer;
    ASSERT_EQ(openPipe(writer, fifo, kWrite), 0);
    EXPECT_TRUE(writer.isOpen());
    EXPECT_TRUE(log_.contains("No reader to pipe yet."));

    for (int attempt = 0; attempt < 3; ++attempt) {
        log_.clear();
        EXPECT_EQ(writer.write("abc", 3), -1010);
        EXPECT_EQ(log_.texts(), std::vector<std::string>{"No reader to pipe yet."});
    }

    NamedPipe reader;
    ASSERT_EQ(openPipe(reader, fifo, kRead), 0);
    log_.clear();
    EXPECT_EQ(writer.write("abc", 3), 0);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"Reader now attached to pipe!"});

    char buffer[16] = {};
    size_t count = 0;
    ASSERT_EQ(reader.read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "abc");
    // An empty FIFO reads as -1010 with count 0, not as an error of the pipe.
    EXPECT_EQ(reader.read(buffer, sizeof buffer, &count), -1010);
    EXPECT_EQ(count, 0u);
}

TEST_F(NamedPipeTest, DepartingReaderNeverEndsTheProcess)
{
    const std::string fifo = dir_.fifo("motion");
    NamedPipe writer;
    auto reader = std::make_unique<NamedPipe>();
    ASSERT_EQ(openPipe(*reader, fifo, kRead), 0);
    ASSERT_EQ(openPipe(writer, fifo, kWrite), 0);
    ASSERT_EQ(writer.write("one", 3), 0);

    // Destroying the reader closes the only read end of the FIFO.
    reader.reset();
    log_.clear();
    // SIGPIPE is at its default action: a write into the FIFO without reader
    // must come back as a status, not end the test program.
    EXPECT_EQ(writer.write("two", 3), -1010);
    EXPECT_TRUE(log_.contains("The reader disconnected from the pipe!"));
    EXPECT_TRUE(writer.isOpen());
    // A SIGPIPE that was blocked rather than avoided would still be pending, so the pending set is
    // checked as well.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE is left pending";

    // After the one disconnect report, writes fall back to the "no reader" line until a new reader
    // opens.
    log_.clear();
    EXPECT_EQ(writer.write("three", 5), -1010);
    EXPECT_TRUE(log_.contains("No reader to pipe yet."));

    NamedPipe next;
    ASSERT_EQ(openPipe(next, fifo, kRead), 0);
    EXPECT_EQ(writer.write("four", 4), 0);
    char buffer[16] = {};
    size_t count = 0;
    ASSERT_EQ(next.read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "four") << "the new reader starts with what was written for it";
}

TEST_F(NamedPipeTest, NameLengthLimits)
{
    // Directories of at most 255 characters each make up a path of exactly
    // 260 characters.
    std::string path = dir_.path();
    // Segments of 101 characters are added while the path plus a 200-character file name stays
    // under 260. A 40-character base gets one segment (141), leaving a 118-character file name.
    while (path.size() + 1 + 200 < 260) {
        path += "/" + std::string(100, 'd');
        mkdir(path.c_str(), 0700);
    }
    const std::string longest = path + "/" + std::string(260 - path.size() - 1, 'f');
    ASSERT_EQ(longest.size(), 260u);
    mkfifo(longest.c_str(), 0600);

    NamedPipe reader;
    EXPECT_EQ(openPipe(reader, longest, kRead), 0);
    // A name of 261 characters gives -2 and a log line, and it leaves closed the pipe that the
    // previous open had opened.
    EXPECT_EQ(openPipe(reader, longest + "x", kRead), -2);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(log_.contains("Pipe name is too long"));

    // A pair name that would pass 260 characters is refused, not cut.
    const std::string base = longest.substr(0, 256);
    NamedPipe duplex;
    log_.clear();
    EXPECT_EQ(openPipe(duplex, base + "y", NamedPipe::ACCESS_SERVER_DUPLEX), -2);
    EXPECT_TRUE(log_.contains("Pipe name is too long"));
    EXPECT_FALSE(duplex.isOpen());
}

// A symlink to a FIFO, a regular file and /dev/null are each refused with -962 for both reading
// and writing, so the path itself must be a FIFO; a link to one is not enough.
TEST_F(NamedPipeTest, OnlyAFifoItselfIsOpened)
{
    const std::string fifo = dir_.fifo("motion");
    const std::string link = dir_ / "link";
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    const std::string plain = dir_ / "plain";
    // Creates an empty regular file; the descriptor is closed at once.
    close(::open(plain.c_str(), O_CREAT | O_WRONLY, 0600));

    const struct
    {
        std::string path;
        NamedPipe::AccessMode_e access;
    } cases[] = {
        {link, kRead},   {link, kWrite},       {plain, kRead},
        {plain, kWrite}, {"/dev/null", kRead}, {"/dev/null", kWrite},
    };
    for (const auto& c : cases) {
        NamedPipe pipe;
        EXPECT_EQ(openPipe(pipe, c.path, c.access), -962) << c.path;
        EXPECT_FALSE(pipe.isOpen()) << c.path;
    }
}

// Without permission a missing FIFO gives -962 and a log line with the path and the system's error
// text. With the variable set to 1 the FIFO is made with mode 0600, but a missing parent directory
// still gives -962.
TEST_F(NamedPipeTest, MissingFifoIsCreatedOnlyWithPermission)
{
    const std::string fifo = dir_ / "missing";
    NamedPipe reader;
    EXPECT_EQ(openPipe(reader, fifo, kRead), -962);
    EXPECT_TRUE(log_.contains("Named pipe does not exist: {" + fifo + "} (No such file or directory)"));

    ScopedEnv allowed("VNX_PERMISSION_CREATE_NAMED_PIPE", "1");
    ASSERT_EQ(openPipe(reader, fifo, kRead), 0);
    struct stat made = {};
    ASSERT_EQ(lstat(fifo.c_str(), &made), 0);
    EXPECT_TRUE(S_ISFIFO(made.st_mode));
    // Masking with 0777 drops the file type bits and compares the permissions only.
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    // An existing FIFO is used as it is.
    NamedPipe second;
    EXPECT_EQ(openPipe(second, fifo, kRead), 0);

    const std::string inMissingDir = dir_ / "nowhere/fifo";
    log_.clear();
    EXPECT_EQ(openPipe(second, inMissingDir, kRead), -962);
    EXPECT_TRUE(
        log_.contains("Unable to create named pipe: " + inMissingDir + "(No such file or directory)"));
}

// Writing on a reader, reading on a writer and flushing a writer each give -4. An access mode of 7
// is refused at open with -2, and read and write on that pipe then give -10, not -4.
TEST_F(NamedPipeTest, OperationsAgainstTheAccessMode)
{
    const std::string fifo = dir_.fifo("motion");
    NamedPipe reader;
    NamedPipe writer;
    ASSERT_EQ(openPipe(reader, fifo, kRead), 0);
    ASSERT_EQ(openPipe(writer, fifo, kWrite), 0);
    char buffer[8];
    size_t count = 0;
    EXPECT_EQ(reader.write("x", 1), -4);
    EXPECT_EQ(writer.read(buffer, sizeof buffer, &count), -4);
    EXPECT_EQ(writer.readFlush(), -4);

    NamedPipe odd;
    EXPECT_EQ(odd.open(fifo.c_str(), static_cast<NamedPipe::AccessMode_e>(7), kNonBlocking, kCreate), -2);
    EXPECT_EQ(odd.write("x", 1), -10);
    EXPECT_EQ(odd.read(buffer, sizeof buffer, &count), -10);

    // A closed pipe answers as one not opened for the operation.
    reader.close();
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.read(buffer, sizeof buffer, &count), -4);
}

// readFlush on an empty FIFO returns 0. After 5 × 3000 = 15000 bytes, a single readFlush empties
// the FIFO, so the next read returns -1010.
TEST_F(NamedPipeTest, ReadFlushEmptiesTheFifo)
{
    const std::string fifo = dir_.fifo("motion");
    NamedPipe reader;
    NamedPipe writer;
    ASSERT_EQ(openPipe(reader, fifo, kRead), 0);
    EXPECT_EQ(reader.readFlush(), 0);
    ASSERT_EQ(openPipe(writer, fifo, kWrite), 0);
    const std::vector<char> block(3000, 'z');
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(writer.write(block.data(), block.size()), 0);
    }
    EXPECT_EQ(reader.readFlush(), 0);
    char buffer[8];
    size_t count = 0;
    EXPECT_EQ(reader.read(buffer, sizeof buffer, &count), -1010);
}

// Both FIFOs of the pair are made beforehand, since creation is not permitted, and the server side
// opens first.
TEST_F(NamedPipeTest, DuplexPairCarriesBothWays)
{
    dir_.fifo("link_c2s");
    dir_.fifo("link_s2c");
    const std::string name = dir_ / "link";
    NamedPipe server;
    NamedPipe client;
    ASSERT_EQ(openPipe(server, name, NamedPipe::ACCESS_SERVER_DUPLEX), 0);
    ASSERT_EQ(openPipe(client, name, NamedPipe::ACCESS_CLIENT_DUPLEX), 0);
    EXPECT_TRUE(server.isOpen());
    EXPECT_TRUE(client.isOpen());

    char buffer[16] = {};
    size_t count = 0;
    ASSERT_EQ(client.write("ping", 4), 0);
    ASSERT_EQ(server.read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "ping");
    // The server's write half found no reader when it opened; the client's
    // read half is there now.
    ASSERT_EQ(server.write("pong", 4), 0);
    ASSERT_EQ(client.read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "pong");
}

// With only the _c2s FIFO present the server's open fails with -962 and leaves no half open.
TEST_F(NamedPipeTest, DuplexWithoutItsSecondFifoLeavesNothingOpen)
{
    dir_.fifo("half_c2s");
    NamedPipe server;
    EXPECT_EQ(openPipe(server, dir_ / "half", NamedPipe::ACCESS_SERVER_DUPLEX), -962);
    EXPECT_FALSE(server.isOpen());
}

// Records each call as text, "add <fd> <events>" or "remove <fd>", and always reports success, so
// the descriptor that was added can be compared with the one removed.
class RecordingListener : public vnx::FileHandleListenerInterface
{
  public:
    bool addFileHandle(int fd, uint16_t events) override
    {
        calls.push_back("add " + std::to_string(fd) + " " + std::to_string(events));
        return true;
    }
    bool removeFileHandle(int fd) override
    {
        calls.push_back("remove " + std::to_string(fd));
        return true;
    }
    std::vector<std::string> calls;
};

TEST_F(NamedPipeTest, ReadingFifoIsReportedForPolling)
{
    dir_.fifo("link_c2s");
    dir_.fifo("link_s2c");
    RecordingListener listener;
    NamedPipe reader;
    NamedPipe otherEnd;
    reader.setFileHandleListener(&listener);
    ASSERT_EQ(openPipe(otherEnd, dir_ / "link", NamedPipe::ACCESS_SERVER_DUPLEX), 0);
    ASSERT_EQ(openPipe(reader, dir_ / "link", NamedPipe::ACCESS_CLIENT_DUPLEX), 0);
    // Only the reading half of the pair has a descriptor to watch.
    ASSERT_EQ(listener.calls.size(), 1u);
    const std::string added = listener.calls[0];
    ASSERT_EQ(added.rfind("add ", 0), 0u);
    // The events value registered for the reading descriptor is 1.
    EXPECT_EQ(added.substr(added.size() - 2), " 1");
    reader.close();
    ASSERT_EQ(listener.calls.size(), 2u);
    // substr(4, size - 6) cuts "add " and the trailing " 1", leaving the descriptor number that
    // close() must remove; "add 7 1" gives "7".
    EXPECT_EQ(listener.calls[1], "remove " + added.substr(4, added.size() - 6));
}

// The SIGPIPE check runs once per process, so it is looked at in a program
// of its own.
TEST(NamedPipeSigPipeCheck, DefaultActionIsReportedOnce)
{
    // The threadsafe style starts each child by running the test program anew, not by forking the
    // current process state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child with SIGPIPE at its default action opens two pipes and exits 0 only if the warning
    // was logged exactly once across both opens.
    EXPECT_EXIT(
        {
            signal(SIGPIPE, SIG_DFL);
            FifoDirectory dir;
            const std::string fifo = dir.fifo("motion");
            NamedPipe first;
            LogCapture log("sys", "NamedPipe", vnx::log::INFO);
            first.open(fifo.c_str(), kRead, kNonBlocking, kCreate);
            NamedPipe second;
            second.open(fifo.c_str(), kRead, kNonBlocking, kCreate);
            int reports = 0;
            for (const std::string& text : log.texts()) {
                // The comparison adds 1 for each matching line and 0 for any other line.
                reports += text == "SIGPIPE must be set to SIG_IGN or otherwise ignored";
            }
            std::exit(reports == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // A child with SIGPIPE ignored exits 0 only if no warning was logged.
    EXPECT_EXIT(
        {
            signal(SIGPIPE, SIG_IGN);
            FifoDirectory dir;
            const std::string fifo = dir.fifo("motion");
            NamedPipe pipe;
            LogCapture log("sys", "NamedPipe", vnx::log::INFO);
            pipe.open(fifo.c_str(), kRead, kNonBlocking, kCreate);
            std::exit(log.contains("SIGPIPE must be set to SIG_IGN or otherwise ignored") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
