/*
 * Runs one https download into a temporary file. start() checks the address, picks or makes the
 * folder, opens the temporary file, sends the request and attaches PVReplyBounds. writeAvailable
 * copies arriving bytes to disk and reports the count to the bounds. finished() sorts out the
 * outcome in a fixed order, then gives the file its suggested name. Every path ends in complete(),
 * which sets done_, removes leftovers on error and runs the completion once from the event loop
 * before the task deletes itself.
 */
#include "update/PVDownloadTask.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"
#include "localisation/PVSystemErrorText.h"
#include "update/PVReplyBounds.h"
#include "update/PVSuggestedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <cerrno>
#include <cstdlib>

namespace {

// A folder only this user can enter, made fresh for one download.
QString makePrivateFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder with mode 0700, so the
    // byte array must be writable and stay alive.
    QByteArray pattern =
        QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + QLatin1String(PVDownloadTask::kPrivateFolderPattern));
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return QFile::decodeName(pattern);
}

} // namespace

PVDownloadTask::PVDownloadTask(QNetworkAccessManager& manager, const QSslConfiguration& sslConfiguration,
                               QUrl url, QString folder, qint64 mostBytes, PVTransferPace pace,
                               Progress progress, Completion completion)
    : manager_(manager), sslConfiguration_(sslConfiguration), url_(std::move(url)), folder_(std::move(folder)),
      mostBytes_(mostBytes), pace_(pace), progress_(std::move(progress)), completion_(std::move(completion))
{
    // Set here so a failure before any reply still reports the requested address.
    response_.url = url_;
}

PVDownloadTask::~PVDownloadTask()
{
    if (reply_ != nullptr) {
        // Disconnected first, so the finished signal that abort emits cannot call back into a task
        // being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    // A task destroyed before it completed still removes its partial file and its private folder.
    if (!done_) {
        removeLeftovers();
    }
}

void PVDownloadTask::start()
{
    // Whatever arrives here is run on the user's machine: only a server that
    // proves its identity over TLS may provide it.
    if (!url_.isValid() || url_.host().isEmpty()) {
        fail(kPVNetworkErrorBadURL,
             PVLocalizedText("Download address not valid").arg(PVBreakablePath(url_.toString())));
        return;
    }
    if (url_.scheme() != QLatin1String("https")) {
        fail(kPVNetworkErrorInsecureAddress,
             PVLocalizedText("Download address not https").arg(PVBreakablePath(url_.toString())));
        return;
    }
    if (folder_.isEmpty()) {
        folder_ = makePrivateFolder();
        // Only a folder made here is removed afterwards; a caller's folder is never removed.
        ownsFolder_ = !folder_.isEmpty();
    }
    if (folder_.isEmpty()) {
        fail(kPVNetworkErrorCannotWriteFile, PVLocalizedText("No folder for the download"));
        return;
    }
    // Placed in the destination folder so the final rename stays on the same file system.
    file_ = std::make_unique<QTemporaryFile>(folder_ + QLatin1String("/download-XXXXXX.part"));
    if (!file_->open()) {
        fail(kPVNetworkErrorCannotWriteFile,
             PVLocalizedText("Download cannot be written into").arg(PVBreakablePath(folder_)));
        return;
    }

    QNetworkRequest request(url_);
    request.setSslConfiguration(sslConfiguration_);
    // Qt counts this transfer timeout in milliseconds, with no data arriving.
    request.setTransferTimeout(kIdleTimeoutMs);
    // Follows redirects only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_.get(request);
    // No bigger than what the unpacker takes: a server sending without end
    // would otherwise fill the disk; and no slower than the pace: a server
    // sending a byte now and then would keep the download open for ever.
    bounds_ = new PVReplyBounds(*reply_, mostBytes_, -1, pace_);
    connect(reply_, &QNetworkReply::readyRead, this, &PVDownloadTask::writeAvailable);
    // Progress stops once the task is done, so the caller sees no progress after the completion.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (progress_ && !done_) {
            progress_(received, total);
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &PVDownloadTask::finished);
}

void PVDownloadTask::cancel()
{
    if (done_ || cancelled_) {
        return;
    }
    cancelled_ = true;
    if (reply_ != nullptr) {
        // abort makes the reply emit finished, and finished() then reports the cancellation.
        reply_->abort();
    }
}

void PVDownloadTask::fail(int code, const QString& description)
{
    complete({}, PVNetworkError{code, description});
}

void PVDownloadTask::writeAvailable()
{
    // The buffer is drained even after a write failure, so unread bytes do not pile up in the
    // reply.
    const QByteArray bytes = reply_->readAll();
    if (writeFailed_ || bytes.isEmpty()) {
        return;
    }
    errno = 0;
    // errno is cleared so the reason recorded is the one from this write.
    if (file_->write(bytes) != bytes.size()) {
        // The system's reason, before anything else can change it.
        writeError_ = errno != 0 ? errno : EIO;
        writeFailed_ = true;
        reply_->abort();
        return;
    }
    received_ += bytes.size();
    if (bounds_ != nullptr) {
        // The bounds compare bytes actually received against mostBytes and the pace, and end the
        // reply when they are exceeded.
        bounds_->check(received_);
    }
}

void PVDownloadTask::finished()
{
    QNetworkReply& reply = *reply_;
    // The final address after redirects.
    response_.url = reply.url();
    response_.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked first: cancel, the bounds and a write failure all abort the reply, so its own error
    // would only say it was cancelled and would hide the real reason.
    if (cancelled_) {
        fail(kPVNetworkErrorCancelled, PVLocalizedText("Download cancelled"));
        return;
    }
    if (const std::optional<PVNetworkError> failure = PVReplyBounds::failureOf(reply)) {
        complete({}, failure);
        return;
    }
    // Our own abort after a failed write would otherwise show as a cancelled reply.
    if (writeFailed_) {
        fail(kPVNetworkErrorCannotWriteFile,
             PVLocalizedText("Download not written because").arg(PVSystemErrorText(writeError_)));
        return;
    }
    if (reply.error() != QNetworkReply::NoError) {
        const PVNetworkError error = PVNetworkErrorOfReply(reply);
        complete({}, error);
        return;
    }
    // Any status outside 2xx fails, including a redirect that was not followed.
    if (response_.statusCode < 200 || response_.statusCode > 299) {
        fail(kPVNetworkErrorBadServerResponse,
             PVLocalizedText("Server answered with status").arg(response_.statusCode));
        return;
    }
    // Writes bytes that arrived together with finished before the file is flushed and kept.
    writeAvailable();
    if (writeFailed_ || !file_->flush()) {
        fail(kPVNetworkErrorCannotWriteFile, PVLocalizedText("Download not written"));
        return;
    }

    response_.suggestedFilename =
        PVSuggestedFileName(reply.rawHeader("Content-Disposition"), response_.url);
    QString path = file_->fileName();
    if (!response_.suggestedFilename.isEmpty()) {
        const QString destination = folder_ + QLatin1Char('/') + response_.suggestedFilename;
        const QFileInfo existing(destination);
        // A dangling link does not exist for QFileInfo::exists, so the link check removes it too.
        if ((existing.exists() || existing.isSymLink()) && !QFile::remove(destination)) {
            fail(kPVNetworkErrorCannotWriteFile,
                 PVLocalizedText("In the way of the download").arg(PVBreakablePath(destination)));
            return;
        }
        if (!file_->rename(destination)) {
            fail(kPVNetworkErrorCannotWriteFile,
                 PVLocalizedText("Download cannot be named").arg(PVBreakablePath(destination)));
            return;
        }
        path = destination;
    }
    // Kept only on success; on every error path file_ is still set to remove itself.
    file_->setAutoRemove(false);
    file_->close();
    complete(path, std::nullopt);
}

void PVDownloadTask::complete(const QString& filePath, const std::optional<PVNetworkError>& error)
{
    // Only the first outcome counts. A later finished after a fail in start, or a second call,
    // does nothing.
    if (done_) {
        return;
    }
    done_ = true;
    if (error) {
        removeLeftovers();
    }
    if (reply_ != nullptr) {
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    // From the event loop: the caller may be inside cancel (a dialog's
    // cancel button) and must not see its own completion run underneath it.
    QTimer::singleShot(0, this, [this, filePath, error] {
        // Moved out so the callback and whatever it captured are released even if it deletes other
        // objects.
        Completion completion = std::move(completion_);
        if (completion) {
            completion(response_, filePath, error);
        }
        deleteLater();
    });
}

void PVDownloadTask::removeLeftovers()
{
    // Destroying the QTemporaryFile closes it and removes the file unless setAutoRemove(false) was
    // called.
    file_.reset(); // removes the temporary file unless it was kept
    if (ownsFolder_) {
        QDir(folder_).removeRecursively();
        ownsFolder_ = false;
    }
}
