#pragma once

// Bounds one network reply by the size of its body and, when asked, by the
// time it takes in all: the transfer time-out of a request only ends a
// server that falls silent, not one that sends too much or a byte now and
// then for ever. A reply past a bound is aborted, and the bound it passed is
// kept as its failure, which its caller reports instead of the abort's
// cancellation.

#include "update/PVNetworkError.h"

#include <QObject>
#include <optional>

class QNetworkReply;

class PVReplyBounds : public QObject
{
    Q_OBJECT

  public:
    /// Watches `reply` and lives as long as it: more than `mostBytes` of
    /// body, announced by the server or received, ends it with
    /// kPVNetworkErrorDataLengthExceedsMaximum; when `deadlineMs` is 0 or
    /// more, a reply not finished that long after this call ends with
    /// kPVNetworkErrorTimedOut.
    PVReplyBounds(QNetworkReply& reply, qint64 mostBytes, int deadlineMs = -1);

    /// The bound `reply` passed, if any.
    static std::optional<PVNetworkError> failureOf(const QNetworkReply& reply);

    /// A caller that reads the body as it comes says how much it has read
    /// in all: the reply's own counts only see what it still holds and
    /// reports of its progress may be dropped.
    void check(qint64 bytes);

  private:
    void fail(PVNetworkError error);

    QNetworkReply& reply_;
    qint64 mostBytes_;
    std::optional<PVNetworkError> failure_;
};
