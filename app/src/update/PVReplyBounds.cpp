#include "update/PVReplyBounds.h"

#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLog.h"
#include "platform/PVMainQueue.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Room in the reply's buffer beyond the bound, so that the part of the
// body that passes the bound arrives and is seen.
constexpr qint64 kSlackBytes = 64 * 1024;

} // namespace

PVReplyBounds::PVReplyBounds(QNetworkReply& reply, qint64 mostBytes, int deadlineMs,
                             std::optional<PVTransferPace> pace)
    : QObject(&reply), reply_(reply), mostBytes_(mostBytes)
{
    // The reply holds little more than the bound: past it the reply is
    // ended, and what the server still sends is never stored. Every arrival
    // is looked at (reports of progress come at most every few
    // milliseconds, and the last before a full buffer may be dropped).
    reply.setReadBufferSize(mostBytes + kSlackBytes);
    connect(&reply, &QNetworkReply::metaDataChanged, this,
            [this] { checkSize(reply_.header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(&reply, &QNetworkReply::readyRead, this, [this] { check(reply_.bytesAvailable()); });
    connect(&reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        check(received);
        checkSize(total);
    });
    if (deadlineMs >= 0) {
        auto* deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] {
            fail(PVNetworkError{kPVNetworkErrorTimedOut, PVLocalizedText("Request timed out")});
        });
        deadline->start(deadlineMs);
    }
    if (pace.has_value() && pace->windowMs > 0) {
        scheduleWindow(*pace);
    }
}

void PVReplyBounds::scheduleWindow(const PVTransferPace& pace)
{
    // On the main queue's timers, which tests step: a window then ends when
    // the test says, not when a loaded machine happens to run the timer.
    PVMainQueue::afterMilliseconds(pace.windowMs, [bounds = QPointer<PVReplyBounds>(this), pace] {
        if (bounds != nullptr && bounds->checkPace(pace)) {
            bounds->scheduleWindow(pace);
        }
    });
}

std::optional<PVNetworkError> PVReplyBounds::failureOf(const QNetworkReply& reply)
{
    const auto* bounds = reply.findChild<PVReplyBounds*>(QString(), Qt::FindDirectChildrenOnly);
    return bounds != nullptr ? bounds->failure_ : std::nullopt;
}

void PVReplyBounds::check(qint64 bytes)
{
    received_ = std::max(received_, bytes);
    checkSize(bytes);
}

bool PVReplyBounds::checkPace(const PVTransferPace& pace)
{
    if (failure_ || reply_.isFinished()) {
        return false;
    }
    const qint64 least = pace.bytesPerSecond * pace.windowMs / 1000;
    const qint64 arrived = received_ - receivedBeforeWindow_;
    if (arrived < least) {
        DXLogWarn("%s is ended: %lld bytes arrived in the last %d ms, less than %lld",
                  qUtf8Printable(reply_.url().toString()), static_cast<long long>(arrived), pace.windowMs,
                  static_cast<long long>(least));
        fail(PVNetworkError{kPVNetworkErrorTimedOut, PVLocalizedText("Request timed out")});
        return false;
    }
    receivedBeforeWindow_ = received_;
    return true;
}

void PVReplyBounds::checkSize(qint64 bytes)
{
    if (bytes > mostBytes_) {
        fail(PVNetworkError{kPVNetworkErrorDataLengthExceedsMaximum,
                            PVLocalizedText("Answer larger than").arg(mostBytes_)});
    }
}

void PVReplyBounds::fail(PVNetworkError error)
{
    if (failure_ || reply_.isFinished()) {
        return;
    }
    // Kept before the abort, which finishes the reply at once.
    failure_ = std::move(error);
    reply_.abort();
}
