// Logs written from several threads at once: binary log files of their own
// per thread, and console lines of one shared appender.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log/BinaryFileAppender.h"
#include "log/BinaryFileFormatter.h"
#include "log/BinaryFileRecords.h"
#include "log/ConsoleAppender.h"
#include "log/LogEvent.h"
#include "log/Logger.h"
#include "support/scopedEnv.h"
#include "support/scopedTempDir.h"

namespace {

using namespace vnx::log;

/// Starts `body(t)` on `count` threads together and waits for them.
template <class Body> void onThreadsAtOnce(int count, Body body)
{
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            body(t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

/// The ids of the identifier records of a ".dat" file; empty when the
/// records do not frame the file exactly.
std::vector<std::uint32_t> identifierIds(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint32_t> ids;
    std::size_t at = sizeof(BinaryFileHeader);
    while (at + sizeof(BinaryRecordHeader) <= bytes.size()) {
        BinaryRecordHeader header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        if (header.length < sizeof header || header.length > bytes.size() - at)
            return {};
        if (header.id == 0) {
            std::uint32_t id = 0;
            std::memcpy(&id, bytes.data() + at + sizeof header, sizeof id);
            ids.push_back(id);
        }
        at += header.length;
    }
    return at == bytes.size() ? ids : std::vector<std::uint32_t>{};
}

TEST(LogThreads, BinaryFilesOfTwoThreadsGetIdentifiersUniqueInTheProcess)
{
    // Each thread writes a file of its own through a formatter of its own;
    // every new site draws its id from the one counter of the process.
    constexpr int kThreads = 2;
    constexpr int kSites = 400;
    ScopedTempDir directory;
    onThreadsAtOnce(kThreads, [&](int t) {
        Logger logger("vnx_core_Test", "L", TRACE, TYPE_NONE);
        auto* formatter = new BinaryFileFormatter();
        formatter->setAppender(new BinaryFileAppender(("thread" + std::to_string(t)).c_str()), true);
        logger.addFormatter(formatter, true);
        for (int line = 1; line <= kSites; ++line) {
            logger.log("site.cpp", line, WARN, "text");
            logger.log("site.cpp", line, WARN, "again");
        }
        logger.removeFormatter(formatter);
    });
    std::set<std::uint32_t> ids;
    for (int t = 0; t < kThreads; ++t) {
        const std::vector<std::uint32_t> own =
            identifierIds(readFileBytes(directory.path() / ("thread" + std::to_string(t) + ".dat")));
        EXPECT_EQ(own.size(), static_cast<std::size_t>(kSites)) << "thread " << t;
        ids.insert(own.begin(), own.end());
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kSites)) << "an id was drawn twice";
}

TEST(LogThreads, ConsoleLinesOfTwoThreadsNeverInterleave)
{
    constexpr int kThreads = 2;
    constexpr int kLines = 10000;
    const std::string lines[kThreads] = {"WARN   D.V.M(12): the first thread's line",
                                         "ERROR  D.V.N(340): a line of the second thread"};
    ScopedTempDir directory;
    const std::string path = (directory.path() / "console.txt").string();
    {
        ScopedEnv redirect("VNX_LOG_REDIRECT", path.c_str());
        ConsoleAppender appender;
        onThreadsAtOnce(kThreads, [&](int t) {
            for (int i = 0; i < kLines; ++i) {
                LogEvent event;
                event.setText(lines[t]);
                appender.log(event);
            }
        });
    }
    std::ifstream in(path);
    int counts[kThreads] = {};
    int malformed = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == lines[0])
            ++counts[0];
        else if (line == lines[1])
            ++counts[1];
        else
            ++malformed;
    }
    EXPECT_EQ(malformed, 0);
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
}

} // namespace
