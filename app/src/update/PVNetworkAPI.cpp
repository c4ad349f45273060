#include "update/PVNetworkAPI.h"

#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLog.h"
#include "update/DXZippingHelper.h"
#include "update/PVReachabilityMonitor.h"
#include "update/PVReplyBounds.h"
#include "update/PVTextDecoding.h"
#include "update/PVUpdateServer.h"
#include "update/PVVersionFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <utility>

PVNetworkAPI& PVNetworkAPI::sharedInstance()
{
    // Never destroyed: replies may still be in flight when the application
    // object goes away at exit.
    static PVNetworkAPI* instance = new PVNetworkAPI;
    return *instance;
}

PVNetworkAPI::PVNetworkAPI()
    : manager_(new QNetworkAccessManager(this)), sslConfiguration_(QSslConfiguration::defaultConfiguration()),
      downloadMostBytes_(DXZippingHelper::kMostUnpackedBytes)
{
}

void PVNetworkAPI::setSslConfiguration(const QSslConfiguration& configuration)
{
    sslConfiguration_ = configuration;
    // A configuration must never switch the server's proof of identity off.
    sslConfiguration_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Connections kept open for reuse carry the settings they were made with.
    manager_->clearConnectionCache();
}

QNetworkReply* PVNetworkAPI::requestVersionFile(QNetworkAccessManager& manager, PVNetworkError& refusal) const
{
    QString addressError;
    const QUrl url = PVUpdateServer::versionFileUrl(&addressError);
    if (url.isEmpty()) {
        refusal = PVNetworkError{kPVNetworkErrorInsecureAddress, addressError};
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration_);
    request.setTransferTimeout(versionTimeoutMs());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    // The transfer time-out ends a silent server; the deadline also ends one
    // that sends a byte now and then.
    new PVReplyBounds(*reply, kMostVersionFileBytes, versionTimeoutMs());
    return reply;
}

namespace {

/// What a finished version request answers: its error, or the file's text.
std::pair<std::optional<PVNetworkError>, QString> versionAnswerOf(QNetworkReply& reply)
{
    if (const std::optional<PVNetworkError> failure = PVReplyBounds::failureOf(reply)) {
        return {failure, QString()};
    }
    if (reply.error() != QNetworkReply::NoError) {
        return {PVNetworkErrorOfReply(reply), QString()};
    }
    return {std::nullopt, PVDecodeText(reply.readAll())};
}

} // namespace

void PVNetworkAPI::getVersionStringWithComplete(VersionStringBlock block)
{
    PVNetworkError refusal;
    QNetworkReply* reply = requestVersionFile(*manager_, refusal);
    if (reply == nullptr) {
        QTimer::singleShot(0, this, [block = std::move(block), refusal] {
            if (block) {
                block(refusal, QString());
            }
        });
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, block = std::move(block)] {
        reply->deleteLater();
        if (block) {
            const auto [error, content] = versionAnswerOf(*reply);
            block(error, content);
        }
    });
}

QString PVNetworkAPI::getVersionString(std::optional<PVNetworkError>* error)
{
    // The shared manager belongs to the main thread; another thread's
    // request needs a manager that lives there.
    std::unique_ptr<QNetworkAccessManager> ownManager;
    if (QThread::currentThread() != thread()) {
        ownManager = std::make_unique<QNetworkAccessManager>();
    }
    PVNetworkError refusal;
    std::unique_ptr<QNetworkReply> reply(requestVersionFile(ownManager ? *ownManager : *manager_, refusal));
    std::pair<std::optional<PVNetworkError>, QString> answer{refusal, QString()};
    if (reply != nullptr) {
        // The reply's bounds end it within the time-out.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) {
            loop.exec();
        }
        if (!reply->isFinished()) {
            // The program's quit ends every event loop, this one too: a part
            // of the file is no answer.
            reply->abort();
            answer = {PVNetworkError{kPVNetworkErrorCancelled, PVLocalizedText("Request cancelled")},
                      QString()};
        } else {
            answer = versionAnswerOf(*reply);
        }
    }
    if (error != nullptr) {
        *error = answer.first;
    }
    return answer.second;
}

void PVNetworkAPI::checkVersionCompleteBlock(CheckVersionBlock block)
{
    DXLogDebug("Upgrade");
    getVersionStringWithComplete(
        [block = std::move(block)](const std::optional<PVNetworkError>& error, const QString& content) {
            if (error) {
                if (block) {
                    block(QString(), QString(), error->description);
                }
                return;
            }
            const PVVersionInfo info = PVParseVersionFile(content);
            if (info.version.isEmpty()) {
                // An answer that names no version tells nothing about a newer
                // one: taken as "no newer version", it would show a check that
                // failed as one that found the program up to date. Logged as
                // a failed request is, for the check nobody asked for.
                DXLogWarn("The version check failed: the update server's answer names no version");
                if (block) {
                    block(QString(), QString(), PVLocalizedText("Version answer names no version"));
                }
                return;
            }
            DXLogDebug("ver %s\npath %s", qUtf8Printable(info.version), qUtf8Printable(info.path));
            if (block) {
                // Never null on success, so callers can tell it from failure.
                block(info.version, info.path.isNull() ? QStringLiteral("") : info.path, QString());
            }
        });
}

PVDownloadTask* PVNetworkAPI::downloadFromURL(const QString& address, const QString& folder,
                                              PVDownloadTask::Progress progress,
                                              PVDownloadTask::Completion completionHandler)
{
    // One download at a time: one still running would otherwise escape
    // cancelDownload and still complete into its caller's hands.
    cancelDownload();
    QString compact = address;
    compact.remove(QLatin1Char(' '));
    auto* task = new PVDownloadTask(*manager_, sslConfiguration_, QUrl(compact, QUrl::StrictMode), folder,
                                    downloadMostBytes_, downloadPace_, std::move(progress),
                                    std::move(completionHandler));
    task->setParent(this);
    downloadTask_ = task;
    task->start();
    return task;
}

void PVNetworkAPI::cancelDownload()
{
    if (downloadTask_ != nullptr) {
        downloadTask_->cancel();
    }
}

bool PVNetworkAPI::connected() const
{
    return PVReachabilityMonitor::sharedManager().status() != PVReachabilityStatus::NotReachable;
}
