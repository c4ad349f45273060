// The program's one road out: every ask ends the main thread's loop with its
// status, the first one counting; the leave takes its steps newest first,
// removes the files that must not stay, flushes what was written and ends
// the process with the status; a display lost during the start is left at
// once by the thread that heard it, unless that thread only asks.

#include "platform/PVProgramEnd.h"
#include "platform/PVAbruptExitFiles.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(ProgramEnd, EachAskEndsTheLoopWithItsStatusAndOnlyTheFirstCounts)
{
    const struct
    {
        const char* ask;
        std::function<void()> first;
        PVEndCause cause;
        int status;
    } asks[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }, PVEndCause::Signal, 0},
        {"SIGINT", [] { std::raise(SIGINT); }, PVEndCause::Signal, 0},
        {"SIGHUP", [] { std::raise(SIGHUP); }, PVEndCause::Signal, 0},
        {"the user's quit", [] { PVProgramEnd::request(PVEndCause::Quit); }, PVEndCause::Quit, 0},
        {"the display gone", [] { PVProgramEnd::request(PVEndCause::DisplayGone); }, PVEndCause::DisplayGone,
         1},
        {"the display gone, asked from another thread",
         [] { std::thread([] { PVProgramEnd::request(PVEndCause::DisplayGone); }).join(); },
         PVEndCause::DisplayGone, 1},
    };
    // As a terminal starts the program, whatever started the test: a hang-up
    // is heard.
    std::signal(SIGHUP, SIG_DFL);
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.ask);
        PVProgramEnd end;
        ASSERT_TRUE(end.listen());
        QSignalSpy ending(&end, &PVProgramEnd::ending);
        bool timedOut = false;
        // The round's timers go with it: the give-up timer writes into this
        // frame.
        QObject roundTimers;
        QTimer::singleShot(0, &roundTimers, [&ask] {
            ask.first();
            // Another ask right behind it, of the other status.
            PVProgramEnd::request(ask.status == 0 ? PVEndCause::DisplayGone : PVEndCause::Quit);
        });
        QTimer::singleShot(10'000, &roundTimers, [&timedOut] {
            timedOut = true;
            QApplication::exit(7);
        });
        EXPECT_EQ(QApplication::exec(), ask.status);
        EXPECT_FALSE(timedOut);
        ASSERT_EQ(ending.count(), 1);
        EXPECT_EQ(ending.at(0).at(0).value<PVEndCause>(), ask.cause);
    }
}

// A program started under nohup was asked to outlive its terminal: the
// hang-up stays ignored, before, while and after the road listens, and the
// other signals still end it.
TEST(ProgramEnd, AHangUpIgnoredAtTheStartStaysIgnored)
{
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &before), 0);
    std::signal(SIGHUP, SIG_IGN);
    {
        PVProgramEnd end;
        ASSERT_TRUE(end.listen());
        QSignalSpy ending(&end, &PVProgramEnd::ending);
        QObject roundTimers;
        QTimer::singleShot(0, &roundTimers, [] { std::raise(SIGHUP); });
        QTimer::singleShot(200, &roundTimers, [] { std::raise(SIGTERM); });
        QTimer::singleShot(10'000, &roundTimers, [] { QApplication::exit(7); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(ending.count(), 1);
    }
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    sigaction(SIGHUP, &before, nullptr);
}

// ---- The leave, in a child process: it ends the process ----

// A child runs the test again from its start: it takes the folder the test
// made, and makes none of its own (its _exit would leave it behind).
constexpr const char* kFolderVariable = "PELVARO_TEST_LEAVE_FOLDER";

class ProgramLeave : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* tests = std::getenv(kFolderVariable)) {
            path = tests;
            return;
        }
        folder.emplace();
        ASSERT_TRUE(folder->isValid());
        path = folder->path().toStdString();
        setenv(kFolderVariable, path.c_str(), 1);
    }
    void TearDown() override
    {
        if (folder.has_value()) {
            unsetenv(kFolderVariable);
        }
    }

    std::optional<QTemporaryDir> folder;
    std::string path;
};

// Steps that say, on standard error, where they run.
void addSteps(std::thread::id mainThread)
{
    for (const char* name : {"first", "second"}) {
        PVProgramEnd::atLeave([name, mainThread] {
            std::fprintf(stderr, "the %s step on the %s thread\n", name,
                         std::this_thread::get_id() == mainThread ? "main" : "other");
        });
    }
}

[[noreturn]] void leaveAfterWritingAndMakingAFile(const std::string& written, const std::string& made)
{
    addSteps(std::this_thread::get_id());
    std::FILE* file = std::fopen(written.c_str(), "w");
    std::fputs("words not yet flushed", file);
    PVAbruptExitFiles::add(made);
    std::fclose(std::fopen(made.c_str(), "w"));
    PVProgramEnd::leave(3);
}

TEST_F(ProgramLeave, TakesItsStepsNewestFirstRemovesTheFilesFlushesAndEndsWithTheStatus)
{
    const std::string written = path + "/written";
    const std::string made = path + "/made";
    EXPECT_EXIT(leaveAfterWritingAndMakingAFile(written, made), ::testing::ExitedWithCode(3),
                "the second step on the main thread\nthe first step on the main thread\n");
    QFile words(QString::fromStdString(written));
    ASSERT_TRUE(words.open(QIODevice::ReadOnly));
    EXPECT_EQ(words.readAll(), "words not yet flushed");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(made)));
}

/// Where the display's loss is heard, in the child.
enum class Heard
{
    /// The main thread, during the start.
    OnTheMainThreadWhileStarting,
    /// Another thread (the display's watch), during the start.
    OnAnotherThreadWhileStarting,
    /// A worker thread, which only asks, during the start; the loop then
    /// runs and serves the ask.
    OnAWorkerThreadWhileStarting,
    /// Another thread while the loop runs, which serves the ask.
    OnAnotherThreadWhileTheLoopRuns,
};

void hearTheLossOnAnotherThread(bool worker)
{
    std::thread([worker] {
        if (worker) {
            PVProgramEnd::onlyAskFromThisThread();
        }
        PVProgramEnd::askOrLeave(PVEndCause::DisplayGone);
        std::fprintf(stderr, "asked\n");
    }).join();
}

/// Hears the display go as `heard` says; leaves with the display's status
/// once the leave is taken, 3 when the ask goes unserved.
[[noreturn]] void hearTheDisplayGo(Heard heard)
{
    addSteps(std::this_thread::get_id());
    static PVProgramEnd end;
    end.listen();
    QObject::connect(&end, &PVProgramEnd::ending, [] { std::fprintf(stderr, "the loop serves the ask\n"); });
    QTimer::singleShot(10'000, [] { _exit(3); });
    switch (heard) {
    case Heard::OnTheMainThreadWhileStarting:
        PVProgramEnd::askOrLeave(PVEndCause::DisplayGone);
        break;
    case Heard::OnAnotherThreadWhileStarting:
    case Heard::OnAWorkerThreadWhileStarting:
        hearTheLossOnAnotherThread(heard == Heard::OnAWorkerThreadWhileStarting);
        break;
    case Heard::OnAnotherThreadWhileTheLoopRuns:
        QTimer::singleShot(0, [] { hearTheLossOnAnotherThread(false); });
        break;
    }
    PVProgramEnd::run();
}

TEST_F(ProgramLeave, ADisplayLostDuringTheStartIsLeftAtOnceByTheThreadThatHeardItUnlessItOnlyAsks)
{
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    const auto stepsOn = [](const char* thread) {
        return std::string("the second step on the ") + thread + " thread\nthe first step on the " + thread +
               " thread\n";
    };
    const struct
    {
        const char* where;
        Heard heard;
        ::testing::Matcher<const std::string&> output;
    } cases[] = {
        {"the main thread during the start", Heard::OnTheMainThreadWhileStarting,
         AllOf(HasSubstr(stepsOn("main")), Not(HasSubstr("serves")))},
        {"another thread during the start", Heard::OnAnotherThreadWhileStarting,
         AllOf(HasSubstr(stepsOn("other")), Not(HasSubstr("asked")), Not(HasSubstr("serves")))},
        {"a worker thread during the start", Heard::OnAWorkerThreadWhileStarting,
         HasSubstr("asked\nthe loop serves the ask\n" + stepsOn("main"))},
        {"another thread while the loop runs", Heard::OnAnotherThreadWhileTheLoopRuns,
         HasSubstr("asked\nthe loop serves the ask\n" + stepsOn("main"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EXIT(hearTheDisplayGo(c.heard), ::testing::ExitedWithCode(1), c.output);
    }
}

} // namespace
