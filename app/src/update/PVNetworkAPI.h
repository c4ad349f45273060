#pragma once

// The application's access to the update server: the version file, which
// tells the newest version and where its installer lies, and the download of
// that installer. Every request is https with the server's certificate and
// host name checked; the results arrive on the main thread.

#include "update/PVDownloadTask.h"
#include "update/PVNetworkError.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <atomic>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class PVNetworkAPI : public QObject
{
    Q_OBJECT

  public:
    /// (error or none, the file's text; empty on error).
    using VersionStringBlock = std::function<void(const std::optional<PVNetworkError>& error, const QString& content)>;
    /// (version, installer address, error text). On failure version and
    /// address are null strings and the error text tells why; on success the
    /// version is dotted numbers and the error text a null string.
    using CheckVersionBlock =
        std::function<void(const QString& version, const QString& downloadPath, const QString& errorText)>;

    /// Time without any byte arriving after which the version fetch fails;
    /// both forms of the fetch end within this time in all.
    static constexpr int kVersionTimeoutMs = 60'000;
    /// Bytes of the version file read at most: it is one short line, and a
    /// longer answer fails with kPVNetworkErrorDataLengthExceedsMaximum
    /// before more of it is stored.
    static constexpr qint64 kMostVersionFileBytes = 8 * 1024;

    /// Made on first use, on the main thread; lives for the run.
    static PVNetworkAPI& sharedInstance();

    /// Fetches the version file and hands its text, decoded by its byte-order
    /// mark or else as UTF-8 when valid, else as Latin-1, to `block`; within
    /// versionTimeoutMs() whatever the server does, with
    /// kPVNetworkErrorTimedOut when that time ran out.
    void getVersionStringWithComplete(VersionStringBlock block);

    /// The same fetch, waiting for it: the text, or a null string with
    /// `error` (when given) set to the failure, the same answers the block of
    /// getVersionStringWithComplete gets. The wait ends within
    /// versionTimeoutMs() whatever the server does, with
    /// kPVNetworkErrorTimedOut when that time ran out. On the main thread the
    /// event loop runs meanwhile; another thread fetches on a connection of
    /// its own.
    QString getVersionString(std::optional<PVNetworkError>* error);

    /// The version fetch's time-out (kVersionTimeoutMs unless changed).
    int versionTimeoutMs() const { return versionTimeoutMs_.load(); }
    void setVersionTimeoutMs(int timeoutMs) { versionTimeoutMs_.store(timeoutMs); }

    /// Fetches the version file and parses its last line into the version
    /// and the installer's address. An answer whose last line names no
    /// valid version (none at all, or anything but dotted numbers) is a
    /// failed check: the error text says so.
    void checkVersionCompleteBlock(CheckVersionBlock block);

    /// Downloads `address` (every space removed) into `folder`, or into a
    /// fresh private folder when `folder` is empty; an address that is not
    /// https is refused before any request, an answer of more than
    /// downloadMostBytes() ends in kPVNetworkErrorDataLengthExceedsMaximum,
    /// and one slower than downloadPace() in kPVNetworkErrorTimedOut.
    /// The task is kept until it completes; a download still running when
    /// the next one starts is cancelled first.
    PVDownloadTask* downloadFromURL(const QString& address, const QString& folder, PVDownloadTask::Progress progress,
                                    PVDownloadTask::Completion completionHandler);
    /// The largest download: what the unpacker takes at most
    /// (DXZippingHelper::kMostUnpackedBytes) unless changed.
    qint64 downloadMostBytes() const { return downloadMostBytes_; }
    void setDownloadMostBytes(qint64 bytes) { downloadMostBytes_ = bytes; }

    /// The slowest a download may go: 4 KiB a second on average over every
    /// 30 seconds, unless changed. A total deadline fit for the largest
    /// download on a slow line would be hours, and would also end a slow
    /// line that makes progress; a pace ends a server that sends a byte now
    /// and then (or stops after a fast start) within one window, and never
    /// a line that brings 32 kbit/s, slower than any worth downloading an
    /// installer over. A window of 30 s leaves a slow connection time to
    /// start; a long stall ends by the idle time-out as before.
    static constexpr PVTransferPace kDownloadPace{4 * 1024, 30'000};
    const PVTransferPace& downloadPace() const { return downloadPace_; }
    void setDownloadPace(const PVTransferPace& pace) { downloadPace_ = pace; }

    /// Cancels the kept download, which then completes with
    /// kPVNetworkErrorCancelled; nothing when none runs.
    void cancelDownload();
    /// The download kept now, null once it has completed.
    PVDownloadTask* downloadTask() const { return downloadTask_; }

    /// The manager every request goes through.
    QNetworkAccessManager& manager() { return *manager_; }

    /// YES unless the shared reachability monitor reports the network as not
    /// reachable: an unknown state counts as connected.
    bool connected() const;

    /// The TLS settings of every request (certificate authorities trusted,
    /// protocols); the system's by default. Peer verification stays on.
    const QSslConfiguration& sslConfiguration() const { return sslConfiguration_; }
    void setSslConfiguration(const QSslConfiguration& configuration);

  private:
    PVNetworkAPI();

    /// The version file's request on `manager`, started; null with `refusal`
    /// set when the address is refused before any request.
    QNetworkReply* requestVersionFile(QNetworkAccessManager& manager, PVNetworkError& refusal) const;

    QNetworkAccessManager* manager_;
    QSslConfiguration sslConfiguration_;
    std::atomic<int> versionTimeoutMs_{kVersionTimeoutMs};
    qint64 downloadMostBytes_;
    PVTransferPace downloadPace_ = kDownloadPace;
    QPointer<PVDownloadTask> downloadTask_;
};
