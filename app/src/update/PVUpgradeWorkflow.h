#pragma once

// The upgrade behind the help page's button: asks the update server for the
// newest version (unless a newer one is known already), asks the user,
// downloads the installer with a progress dialog, unpacks it when it is a zip
// archive and hands every installer package (".deb") it finds to the
// desktop's installer through the package opener (PVDownloadedInstaller).
// Every message is an alert titled with PV022, over the window the workflow's
// parent belongs to: a failed check or download, and a download that cannot
// be unpacked or opened, with the reason and the folder that keeps what is
// worth keeping (what is not is removed). The page shows the state: it
// listens to stateChanged (checking, downloading) and reloads its upgrade
// line on factsShown.
//
// The progress dialog closed by anyone but itself (the window manager, the
// program's end, a display that went away) cancels the download, which then
// leaves nothing behind. Main thread only.

#include "update/PVDownloadedInstaller.h"

#include <QObject>
#include <QString>
#include <memory>

class PVPackageOpener;
class PVProgressWindowController;
class PVUpgradeFacts;

class PVUpgradeWorkflow : public QObject
{
    Q_OBJECT

  public:
    /// Tag of the upgrade flow's log lines.
    static constexpr unsigned kUpgradeLogTag = PVDownloadedInstaller::kLogTag;

    /// A workflow on `facts` (the running program's by default; not owned).
    explicit PVUpgradeWorkflow(PVUpgradeFacts& facts, QObject* parent = nullptr);
    explicit PVUpgradeWorkflow(QObject* parent = nullptr);
    ~PVUpgradeWorkflow() override;

    PVUpgradeFacts& facts() const { return facts_; }

    /// The upgrade button's press: without network an alert says so; a
    /// known upgrade is asked about at once; otherwise the server is asked
    /// (checking() meanwhile) and the answer shown, then factsShown.
    void upgrade();
    /// Downloads the installer at `address` with the progress dialog, then
    /// unpacks and opens it, and tells the user what failed. One download at
    /// a time: a second start while one runs is logged and ignored.
    void tryUpgradeAtPath(const QString& address);
    /// Unpacks the zip archive at `path` and opens every package found in it
    /// (PVDownloadedInstaller::unpackAndOpen, inside the last download's
    /// folder); `done` hears what became of it.
    void unzipAndThenLaunchTheZipAtPath(const QString& path, PVDownloadedInstaller::Done done);
    /// Hands the package at `path` to the package opener, as long as it is a
    /// file inside the last download's folder; `done` hears what became of it.
    void launchThePKGAtPath(const QString& path, PVDownloadedInstaller::Done done);

    /// While the version check runs.
    bool checking() const { return checking_; }
    /// While a download runs (its dialog is shown).
    bool downloading() const { return progressWC_ != nullptr; }

    /// The opener packages go to (the application's unless a test sets
    /// another; not owned).
    void setPackageOpener(PVPackageOpener* opener) { opener_ = opener; }

    /// The folder the last completed download landed in; empty before one.
    const QString& downloadFolder() const { return downloadFolder_; }
    /// The progress dialog; null unless a download runs.
    PVProgressWindowController* progressWC() const { return progressWC_.get(); }

  signals:
    /// checking() or downloading() changed.
    void stateChanged();
    /// A version check's answer has been shown (and answered): the facts
    /// may have changed.
    void factsShown();

  private:
    void setChecking(bool checking);
    void finishDownload(const QString& filePath);
    void endProgress(PVProgressWindowController* dialog);
    /// Tells the user what failed, and removes the download's folder when
    /// nothing in it is worth keeping.
    void tell(const PVInstallOutcome& outcome, const QString& downloadFolder);
    /// The window the dialog and the alerts stand over: the parent's.
    QWidget* anchor() const;

    PVUpgradeFacts& facts_;
    bool checking_ = false;
    std::unique_ptr<PVProgressWindowController> progressWC_;
    PVPackageOpener* opener_;
    QString downloadFolder_;
};
