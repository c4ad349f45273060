#include "update/PVReplyBounds.h"
#include "localisation/PVLocalizedStringManager.h"
#include "support/SteppedTimers.h"
#include "update/PVNetworkAPI.h"

#include <QNetworkReply>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// A reply whose body arrives when the test says, announced as the network's
// reply announces it: ready to read, and in a report of progress unless that
// report is dropped (the network's reply drops reports that come too close
// together).
class ArrivingReply final : public QNetworkReply
{
  public:
    ArrivingReply()
    {
        setUrl(QUrl(QStringLiteral("https://host/pelvaro.zip")));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void arrive(qint64 bytes, bool reported = true)
    {
        body_.append(QByteArray(static_cast<qsizetype>(bytes), 'v'));
        received_ += bytes;
        emit readyRead();
        if (reported) {
            emit downloadProgress(received_, -1);
        }
    }

    void finishNow()
    {
        setFinished(true);
        emit finished();
    }

    void abort() override
    {
        if (isFinished()) {
            return;
        }
        ++aborts;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        finishNow();
    }

    qint64 bytesAvailable() const override { return body_.size() + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

    int aborts = 0;

  protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 size = std::min<qint64>(most, body_.size());
        std::copy_n(body_.constData(), size, data);
        body_.remove(0, static_cast<qsizetype>(size));
        return size;
    }

  private:
    QByteArray body_;
    qint64 received_ = 0;
};

constexpr PVTransferPace kPace = PVNetworkAPI::kDownloadPace;
// What one window must bring: 4 KiB a second over 30 s.
constexpr qint64 kLeast = kPace.bytesPerSecond * kPace.windowMs / 1000;

// Bytes arrive window by window; the pace ends the reply in the first
// window that brought less than its share, and never while each brings it.
TEST(TransferPace, EndsTheReplyInTheFirstWindowThatBringsLessThanItsShare)
{
    ASSERT_EQ(kLeast, 122'880);
    const struct
    {
        const char* name;
        std::vector<qint64> perWindow;
        /// Each window's bytes come in eight pieces without reports of
        /// progress; the caller reads each piece and says how much it has
        /// read in all.
        bool callerReads;
        int endsInWindow; ///< 1-based; 0: not ended
    } cases[] = {
        {"nothing at all", {0}, false, 1},
        {"a byte now and then", {1'500, 1'500}, false, 1},
        {"exactly the pace, window after window", {kLeast, kLeast, kLeast, kLeast}, false, 0},
        {"one byte short in the third window", {kLeast, kLeast, kLeast - 1}, false, 3},
        {"a fast start, then nothing", {1'000'000, 0}, false, 2},
        {"a fast start, then a byte now and then", {1'000'000, 1'500}, false, 2},
        {"the pace, read by the caller as it comes", {kLeast, kLeast, kLeast}, true, 0},
        {"too slow, read by the caller as it comes", {kLeast, kLeast - 1}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedTimers timers;
        ArrivingReply reply;
        auto* bounds = new PVReplyBounds(reply, qint64{1} << 40, -1, kPace);
        qint64 read = 0;
        int endedIn = 0;
        for (size_t window = 0; window < c.perWindow.size() && endedIn == 0; ++window) {
            if (c.callerReads) {
                for (int piece = 0; piece < 8; ++piece) {
                    reply.arrive(c.perWindow[window] / 8 + (piece < c.perWindow[window] % 8 ? 1 : 0), false);
                    read += reply.readAll().size();
                    bounds->check(read);
                }
            } else {
                reply.arrive(c.perWindow[window]);
            }
            timers.advanceMilliseconds(kPace.windowMs);
            if (reply.isFinished()) {
                endedIn = static_cast<int>(window) + 1;
            }
        }
        EXPECT_EQ(endedIn, c.endsInWindow);
        const std::optional<PVNetworkError> failure = PVReplyBounds::failureOf(reply);
        if (c.endsInWindow == 0) {
            EXPECT_FALSE(failure.has_value());
            EXPECT_EQ(timers.pendingCount(), 1u) << "the next window waits";
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code, kPVNetworkErrorTimedOut);
        EXPECT_EQ(failure->description, PVLocalizedText("Request timed out"));
        EXPECT_EQ(reply.aborts, 1);
        EXPECT_EQ(timers.pendingCount(), 0u) << "no window after the end";
    }
}

TEST(TransferPace, AWindowEndsAfterItsLengthAndNotBefore)
{
    SteppedTimers timers;
    ArrivingReply reply;
    new PVReplyBounds(reply, qint64{1} << 40, -1, kPace);
    timers.advanceMilliseconds(kPace.windowMs - 1);
    EXPECT_FALSE(reply.isFinished()) << "nothing arrived, but the window is not over";
    timers.advanceMilliseconds(1);
    EXPECT_TRUE(reply.isFinished());
}

// A reply that is over, finished by the server or ended by another bound,
// is left as it is: no later window fails it or waits on.
TEST(TransferPace, AReplyThatIsOverIsLeftAlone)
{
    const struct
    {
        const char* name;
        std::function<void(ArrivingReply&)> end;
        std::optional<int> failure;
    } cases[] = {
        {"finished by the server", [](ArrivingReply& reply) { reply.finishNow(); }, std::nullopt},
        {"past the size", [](ArrivingReply& reply) { reply.arrive(kLeast + 1); },
         kPVNetworkErrorDataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedTimers timers;
        ArrivingReply reply;
        new PVReplyBounds(reply, kLeast, -1, kPace);
        c.end(reply);
        ASSERT_TRUE(reply.isFinished());
        timers.advanceMilliseconds(3 * kPace.windowMs);
        const std::optional<PVNetworkError> failure = PVReplyBounds::failureOf(reply);
        EXPECT_EQ(failure.has_value() ? std::optional<int>(failure->code) : std::nullopt, c.failure);
        EXPECT_LE(reply.aborts, 1);
        EXPECT_EQ(timers.pendingCount(), 0u);
    }
}

} // namespace
