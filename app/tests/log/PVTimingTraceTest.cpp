/*
 * Tests the timing trace that an environment variable switches on by naming its output file. Marks
 * from any thread are kept, written to that file in the order made only when finish is called, and
 * ignored after it. Each written line holds the step's name, a time in nanoseconds and two values.
 */
#include "log/PVTimingTrace.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::vector<std::string> lines;
    std::istringstream text(file.readAll().toStdString());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TimingTrace, WithTheVariableSetEveryMarkIsWrittenAtTheEndInOrder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("trace.txt");
    // The variable is read only by startFromEnvironment, so clearing it right after does not stop
    // the trace.
    setenv(PVTimingTrace::kVariable, path.toUtf8().constData(), 1);
    PVTimingTrace::startFromEnvironment();
    unsetenv(PVTimingTrace::kVariable);

    PVTimingTrace::mark(PVTimingStep::Read, 1);
    // A mark from another thread lands in the same file, in its place between the main thread's
    // marks.
    std::thread([] { PVTimingTrace::mark(PVTimingStep::Popped, 1); }).join();
    PVTimingTrace::mark(PVTimingStep::Reported, 12, -7);
    PVTimingTrace::mark(PVTimingStep::Handled, 12, -7);
    PVTimingTrace::mark(PVTimingStep::Sent, 960, 540);
    EXPECT_TRUE(linesOf(path).empty()) << "written at the end only";
    PVTimingTrace::finish();
    PVTimingTrace::mark(PVTimingStep::Read, 1); // after the end: not traced

    const std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 5u);
    const std::vector<std::string> steps{"read", "popped", "reported", "handled", "sent"};
    // A mark given a single value is written with 0 as its second.
    const std::vector<std::string> values{"1 0", "1 0", "12 -7", "12 -7", "960 540"};
    long long previous = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::istringstream line(lines[i]);
        std::string step;
        long long timeNs = 0;
        long long a = 0;
        long long b = 0;
        ASSERT_TRUE(line >> step >> timeNs >> a >> b) << lines[i];
        EXPECT_EQ(step, steps[i]);
        EXPECT_EQ(std::to_string(a) + " " + std::to_string(b), values[i]);
        // Times may repeat but never go back from one line to the next.
        EXPECT_GE(timeNs, previous) << "monotonic times, in the order marked";
        previous = timeNs;
    }
}

TEST(TimingTrace, WithoutTheVariableNothingIsTraced)
{
    unsetenv(PVTimingTrace::kVariable);
    PVTimingTrace::startFromEnvironment();
    // Without the variable the tracing flag stays off, and the mark and finish calls that follow
    // must simply return.
    EXPECT_FALSE(PVTimingTrace::detail::tracing.load());
    PVTimingTrace::mark(PVTimingStep::Sent, 1, 2);
    PVTimingTrace::finish();
}

} // namespace
