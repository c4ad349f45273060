#pragma once

// Bounds one network reply by the size of its body and, when asked, by the
// time it takes in all or by the pace its body arrives at: the transfer
// time-out of a request only ends a server that falls silent, not one that
// sends too much or a byte now and then for ever. A reply past a bound is
// aborted, and the bound it passed is kept as its failure, which its caller
// reports instead of the abort's cancellation.

#include "update/PVNetworkError.h"

#include <QObject>
#include <optional>

class QNetworkReply;

/// The slowest pace a transfer may keep: at least `bytesPerSecond` on
/// average over every window of `windowMs` (the first one from the request).
struct PVTransferPace
{
    qint64 bytesPerSecond = 0;
    int windowMs = 0;
};

class PVReplyBounds : public QObject
{
    Q_OBJECT

  public:
    /// Watches `reply` and lives as long as it: more than `mostBytes` of
    /// body, announced by the server or received, ends it with
    /// kPVNetworkErrorDataLengthExceedsMaximum; when `deadlineMs` is 0 or
    /// more, a reply not finished that long after this call ends with
    /// kPVNetworkErrorTimedOut, and so does one whose body arrives slower
    /// than `pace` (when given). The pace's windows are timed on the main
    /// thread's queue (PVMainQueue): a paced reply belongs to the main
    /// thread.
    PVReplyBounds(QNetworkReply& reply, qint64 mostBytes, int deadlineMs = -1,
                  std::optional<PVTransferPace> pace = std::nullopt);

    /// The bound `reply` passed, if any.
    static std::optional<PVNetworkError> failureOf(const QNetworkReply& reply);

    /// A caller that reads the body as it comes says how much it has read
    /// in all: the reply's own counts only see what it still holds and
    /// reports of its progress may be dropped.
    void check(qint64 bytes);

  private:
    void checkSize(qint64 bytes);
    void scheduleWindow(const PVTransferPace& pace);
    /// Ends the window now: false once the reply is over (failed here or
    /// finished), when no further window is needed.
    bool checkPace(const PVTransferPace& pace);
    void fail(PVNetworkError error);

    QNetworkReply& reply_;
    qint64 mostBytes_;
    /// Bytes of body received so far, and at the start of the pace's window.
    qint64 received_ = 0;
    qint64 receivedBeforeWindow_ = 0;
    std::optional<PVNetworkError> failure_;
};
