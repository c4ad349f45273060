#include "update/PVUpgradeWorkflow.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"
#include "log/DXLog.h"
#include "platform/PVMainQueue.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVPackageOpener.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"
#include "update/PVNetworkAPI.h"
#include "update/PVProgressWindow.h"
#include "update/PVProgressWindowController.h"
#include "update/PVUpgradeFacts.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

void showOKAlert(const QString& message, QWidget* over, PVAlertViewController::Action block = {})
{
    PVAlertViewController::showWithOKButtonAlertTitle(PVLocalizedText("PV022"), message, std::move(block),
                                                      over);
}

void showYesNoAlert(const QString& message, QWidget* over, PVAlertViewController::Action block)
{
    PVAlertViewController::showWithYesNoButtonAlertTitle(PVLocalizedText("PV022"), message, std::move(block),
                                                         over);
}

/// What the user is told of `outcome`; empty when all went well.
QString messageOf(const PVInstallOutcome& outcome)
{
    // One pass of arg each: a "%2" in a name stays as it is.
    const QString name = PVBreakablePath(QFileInfo(outcome.file).fileName());
    const QString folder = PVBreakablePath(outcome.keptIn);
    switch (outcome.kind) {
    case PVInstallOutcome::Kind::Opened:
        return {};
    case PVInstallOutcome::Kind::NoPackage:
        return PVLocalizedText("Update holds no package").arg(name);
    case PVInstallOutcome::Kind::NotUnpacked:
        if (outcome.keptIn.isEmpty()) {
            return PVLocalizedText("Update not unpacked and removed").arg(name, outcome.reason);
        }
        return PVLocalizedText("Update not unpacked and kept").arg(name, outcome.reason, folder);
    case PVInstallOutcome::Kind::NotOpened:
        return PVLocalizedText("Package cannot be opened").arg(name, outcome.reason, folder);
    }
    return {};
}

/// Whether `folder` is one the download made for itself, which nothing but
/// the download's files are in.
bool isPrivateDownloadFolder(const QString& folder)
{
    QString prefix = QString::fromLatin1(PVDownloadTask::kPrivateFolderPattern);
    prefix.remove(QLatin1Char('X'));
    return QFileInfo(folder).fileName().startsWith(prefix);
}

} // namespace

PVUpgradeWorkflow::PVUpgradeWorkflow(PVUpgradeFacts& facts, QObject* parent)
    : QObject(parent), facts_(facts), opener_(&PVPackageOpener::shared())
{
}

PVUpgradeWorkflow::PVUpgradeWorkflow(QObject* parent) : PVUpgradeWorkflow(PVUpgradeFacts::shared(), parent) {}

PVUpgradeWorkflow::~PVUpgradeWorkflow() = default;

void PVUpgradeWorkflow::setChecking(bool checking)
{
    checking_ = checking;
    emit stateChanged();
}

void PVUpgradeWorkflow::upgrade()
{
    if (!PVNetworkAPI::sharedInstance().connected()) {
        showOKAlert(PVLocalizedText("PV047"), anchor());
        return;
    }
    QPointer<PVUpgradeWorkflow> self(this);
    if (facts_.upgradeAvailable()) {
        showYesNoAlert(PVLocalizedText("PV042"), anchor(), [self](PVAlertViewController*, bool yes) {
            if (yes && self != nullptr) {
                self->tryUpgradeAtPath(self->facts_.downloadPath);
            }
        });
        return;
    }

    setChecking(true);
    PVNetworkAPI::sharedInstance().checkVersionCompleteBlock(
        [self](const QString& version, const QString& downloadPath, const QString& errorText) {
            if (self == nullptr) {
                return;
            }
            self->setChecking(false);
            if (!errorText.isNull()) {
                showOKAlert(errorText, self->anchor());
                return;
            }
            self->facts_.onlineVersion = version;
            self->facts_.downloadPath = downloadPath;
            if (self->facts_.upgradeAvailable()) {
                showYesNoAlert(PVLocalizedText("PV042"), self->anchor(),
                               [self, downloadPath](PVAlertViewController*, bool yes) {
                                   if (self == nullptr) {
                                       return;
                                   }
                                   if (yes) {
                                       self->tryUpgradeAtPath(downloadPath);
                                   }
                                   emit self->factsShown();
                               });
                return;
            }
            showOKAlert(PVLocalizedText("PV040"), self->anchor(), [self](PVAlertViewController*, bool) {
                if (self != nullptr) {
                    emit self->factsShown();
                }
            });
        });
}

void PVUpgradeWorkflow::tryUpgradeAtPath(const QString& address)
{
    // One download at a time: the running one has the dialog and its Cancel,
    // and the upgrade button takes no presses until it ends.
    if (progressWC_ != nullptr) {
        DXLogWarn("A download runs already; %s is not fetched", qUtf8Printable(address));
        return;
    }
    QPointer<PVUpgradeWorkflow> self(this);
    progressWC_ = std::make_unique<PVProgressWindowController>();
    emit stateChanged();
    QPointer<PVProgressWindowController> dialog(progressWC_.get());
    progressWC_->showWithComplete(
        [self](PVProgressWindowController* controller, int code) {
            if (code == PVProgressWindowController::kResponseCancel) {
                PVNetworkAPI::sharedInstance().cancelDownload();
            }
            if (self != nullptr) {
                self->endProgress(controller);
            }
        },
        anchor());
    // Closed by anyone but the workflow (the window manager, the program's
    // end, a display that went away), the dialog cancels the download: the
    // reply's abort ends it before the cancel returns, and with it goes what
    // it wrote, so the program may end right after. Nothing here may call
    // the display. The workflow's own closing comes once the download has
    // ended, when cancelling does nothing.
    PVNotificationCenter::defaultCenter().addObserver(
        progressWC_.get(), kPVWindowWillCloseNotification, [dialog](const PVNotification& notification) {
            if (dialog != nullptr && notification.object == dialog->window()) {
                PVNetworkAPI::sharedInstance().cancelDownload();
            }
        });

    PVNetworkAPI::sharedInstance().downloadFromURL(
        address, QString(),
        [dialog](qint64 completed, qint64 total) {
            // An unknown total (-1) tells nothing about the share done.
            if (total <= 0) {
                return;
            }
            const double progress = static_cast<double>(completed) / static_cast<double>(total);
            PVMainQueue::async([dialog, progress] {
                if (dialog != nullptr) {
                    dialog->setProgress(progress);
                }
            });
        },
        [self, dialog](const PVDownloadResponse&, const QString& filePath, const std::optional<PVNetworkError>& error) {
            if (self == nullptr) {
                return;
            }
            // The dialog stays above every window; it goes before anything
            // else shows, so it can never cover an alert or the installer.
            self->endProgress(dialog);
            if (!error.has_value()) {
                self->finishDownload(filePath);
            } else if (error->code != kPVNetworkErrorCancelled) {
                showOKAlert(error->description, self->anchor());
            }
        });
}

void PVUpgradeWorkflow::endProgress(PVProgressWindowController* dialog)
{
    if (dialog == nullptr) {
        return;
    }
    dialog->dismiss();
    if (progressWC_.get() == dialog) {
        progressWC_.reset();
        emit stateChanged();
    }
}

void PVUpgradeWorkflow::finishDownload(const QString& filePath)
{
    DXLogTaggedDebug(kUpgradeLogTag, "download path: %s", qUtf8Printable(filePath));
    downloadFolder_ = QFileInfo(filePath).absolutePath();
    QPointer<PVUpgradeWorkflow> self(this);
    PVDownloadedInstaller::handOn(filePath, downloadFolder_, *opener_,
                                  [self, folder = downloadFolder_](const PVInstallOutcome& outcome) {
                                      if (self != nullptr) {
                                          self->tell(outcome, folder);
                                      }
                                  });
}

void PVUpgradeWorkflow::tell(const PVInstallOutcome& outcome, const QString& downloadFolder)
{
    if (outcome.kind == PVInstallOutcome::Kind::Opened) {
        return;
    }
    // What is of no use to the user goes: the whole folder the download
    // made for itself, nothing of anyone else's.
    if (outcome.keptIn.isEmpty() && isPrivateDownloadFolder(downloadFolder)) {
        QDir(downloadFolder).removeRecursively();
    }
    showOKAlert(messageOf(outcome), anchor());
}

void PVUpgradeWorkflow::unzipAndThenLaunchTheZipAtPath(const QString& path, PVDownloadedInstaller::Done done)
{
    PVDownloadedInstaller::unpackAndOpen(path, downloadFolder_, *opener_, std::move(done));
}

void PVUpgradeWorkflow::launchThePKGAtPath(const QString& path, PVDownloadedInstaller::Done done)
{
    PVDownloadedInstaller::open(path, downloadFolder_, *opener_, std::move(done));
}

QWidget* PVUpgradeWorkflow::anchor() const
{
    return qobject_cast<QWidget*>(parent());
}
