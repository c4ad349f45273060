/*
 * Checks PVMovePacer, which paces pointer moves to about one per 60 Hz frame. offer() says whether
 * a position goes out at once or is held, deadline() gives the time by which a held position must
 * go out, and sentHeld() records that it did. movesOf replays report times through these calls in
 * the order the reporting thread makes them, firing any due deadline before each offer, and writes
 * the outcome as text for the cases to compare.
 */
#include "platform/PVMovePacer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// One 60 Hz frame rounded to whole nanoseconds; a deadline one frame after a send at 0 prints
// below as 16.66.
constexpr std::chrono::nanoseconds kSixtyHertzFrame(16'666'667);
constexpr int64_t kNsPerMs = 1'000'000;

// What a stream of positions does: at each report time (ms) whether it goes
// out at once, and at each deadline the held one goes out (as the reporting
// thread's timed wait does, whenever it comes before the next report).
std::string movesOf(const std::vector<double>& reportsMs, std::optional<double> endMs = std::nullopt)
{
    PVMovePacer pacer(kSixtyHertzFrame);
    std::string moves;
    // Fires at most one deadline per call, which is enough because sentHeld leaves nothing held.
    // The text keeps only the first five characters of the millisecond value, truncating rather
    // than rounding: 16,666,667 ns gives "16.666667" and so "16.66".
    const auto deadlinesUntil = [&](int64_t untilNs) {
        const std::optional<int64_t> deadline = pacer.deadline();
        if (deadline.has_value() && *deadline <= untilNs) {
            pacer.sentHeld(*deadline);
            moves += "deadline@" + std::to_string(static_cast<double>(*deadline) / kNsPerMs).substr(0, 5) + " ";
        }
    };
    for (const double ms : reportsMs) {
        const auto nowNs = static_cast<int64_t>(ms * kNsPerMs);
        // A due deadline comes before the offer, as the timed wait wakes first. In the late-report
        // case the held position goes at 16.66 before the 19 ms report is offered, and that report
        // is then held.
        deadlinesUntil(nowNs);
        // The time is truncated for the text, so a report at 16.7 ms prints as sent@16.
        moves += pacer.offer(nowNs) ? "sent@" + std::to_string(static_cast<int>(ms)) + " " : "held ";
    }
    if (endMs.has_value()) {
        // Without an end time, a burst's last held position would never reach its deadline in the
        // text.
        deadlinesUntil(static_cast<int64_t>(*endMs * kNsPerMs));
    }
    return moves;
}

TEST(MovePacer, AboutOneMoveAFrameOnTheReportsTheLastOneWithinAFrame)
{
    // A report 16 ms after a send goes out even though a full frame is 16.67 ms, as the 125 Hz
    // case shows. In the stall case 48 ms is held and 56 ms, 16 ms after the send at 40, goes.
    const struct
    {
        const char* name;
        std::vector<double> reportsMs;
        std::optional<double> endMs;
        std::string moves;
    } cases[] = {
        {"125 Hz: every second report, every 16 ms", {0, 8, 16, 24, 32, 40, 48}, std::nullopt,
         "sent@0 held sent@16 held sent@32 held sent@48 "},
        {"a burst's held last position a frame after the last move", {0, 8}, 100.0, "sent@0 held deadline@16.66 "},
        {"a late report: the held one goes at its deadline, the one due 16 ms after the late one moves",
         {0, 8, 19, 24, 32}, std::nullopt, "sent@0 held deadline@16.66 held held sent@32 "},
        {"a report after a pause goes out at once", {0, 8, 300, 308, 316}, std::nullopt,
         "sent@0 held deadline@16.66 sent@300 held sent@316 "},
        {"250 Hz: every fourth report", {0, 4, 8, 12, 16, 20, 24, 28, 32}, std::nullopt,
         "sent@0 held held held sent@16 held held held sent@32 "},
        {"60 Hz reports: every one", {0, 16.7, 33.4, 50.1}, std::nullopt, "sent@0 sent@16 sent@33 sent@50 "},
        {"reports in a bunch after a stall: the first at once, then the pacing", {0, 40, 40.1, 40.2, 48, 56},
         std::nullopt, "sent@0 sent@40 held held held sent@56 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movesOf(c.reportsMs, c.endMs), c.moves) << c.name;
    }
}

TEST(MovePacer, NothingHeldNoDeadline)
{
    PVMovePacer pacer(kSixtyHertzFrame);
    EXPECT_FALSE(pacer.deadline().has_value());
    ASSERT_TRUE(pacer.offer(0));
    EXPECT_FALSE(pacer.deadline().has_value()) << "sent, nothing held";
    ASSERT_FALSE(pacer.offer(5 * kNsPerMs));
    // The deadline falls one frame after the send at 0, not one frame after the held report at 5
    // ms.
    EXPECT_EQ(pacer.deadline(), kSixtyHertzFrame.count());
    pacer.sentHeld(7 * kNsPerMs);
    EXPECT_FALSE(pacer.deadline().has_value()) << "sent before its deadline, by a button";
}

} // namespace
