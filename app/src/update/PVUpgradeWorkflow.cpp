#include "update/PVUpgradeWorkflow.h"

#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLog.h"
#include "platform/PVMainQueue.h"
#include "platform/PVPackageOpener.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"
#include "update/DXZippingHelper.h"
#include "update/PVNetworkAPI.h"
#include "update/PVProgressWindow.h"
#include "update/PVProgressWindowController.h"
#include "update/PVUpgradeFacts.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <algorithm>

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

// The path without its last extension ("/d/setup.zip" gives "/d/setup");
// empty when the name is nothing but the extension, which would name the
// archive's own folder.
QString withoutExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return {};
    }
    return QDir(info.path()).filePath(name.left(dot));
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
    // The callers of the unpack and open steps do not look at their error:
    // the steps log their failures.
    if (filePath.endsWith(QLatin1String(kZipSuffix))) {
        unzipAndThenLaunchTheZipAtPath(filePath, nullptr);
    } else if (filePath.endsWith(QLatin1String(kPackageSuffix))) {
        launchThePKGAtPath(filePath, nullptr);
    }
}

void PVUpgradeWorkflow::unzipAndThenLaunchTheZipAtPath(const QString& path, QString* error)
{
    if (!path.endsWith(QLatin1String(kZipSuffix))) {
        return;
    }
    const QString target = withoutExtension(path);
    if (target.isEmpty()) {
        DXLogAlert("Archive without a name, not unpacked: %s", qUtf8Printable(path));
        return;
    }
    if (!DXZippingHelper::unzip(path, target)) {
        DXLogAlert("Cannot unpack %s", qUtf8Printable(path));
    }
    const QFileInfo info(target);
    if (info.isDir()) {
        QStringList packages;
        QDirIterator entries(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            if (entry.endsWith(QLatin1String(kPackageSuffix))) {
                packages.append(entry);
            }
        }
        // The same order on every file system.
        std::sort(packages.begin(), packages.end());
        for (const QString& package : packages) {
            launchThePKGAtPath(package, error);
        }
    } else if (info.exists()) {
        launchThePKGAtPath(target, error);
    }
}

void PVUpgradeWorkflow::launchThePKGAtPath(const QString& path, QString* error)
{
    if (!path.endsWith(QLatin1String(kPackageSuffix))) {
        return;
    }
    QString reason;
    if (!isInsideDownloadFolder(path)) {
        reason = QStringLiteral("not a file inside the download's folder");
    } else if (opener_->open(QFileInfo(path).absoluteFilePath(), &reason)) {
        DXLogTaggedDebug(kUpgradeLogTag, "opened %s", qUtf8Printable(path));
        return;
    }
    DXLogAlert("Cannot open the package %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
    if (error != nullptr) {
        *error = reason;
    }
}

bool PVUpgradeWorkflow::isInsideDownloadFolder(const QString& path) const
{
    if (downloadFolder_.isEmpty()) {
        return false;
    }
    // Compared after resolving links, so a link inside the folder that
    // points out of it counts as outside.
    const QFileInfo file(path);
    const QString folder = QFileInfo(downloadFolder_).canonicalFilePath();
    const QString resolved = file.canonicalFilePath();
    return file.isFile() && !folder.isEmpty() && !resolved.isEmpty() &&
           resolved.startsWith(folder + QLatin1Char('/'));
}

QWidget* PVUpgradeWorkflow::anchor() const
{
    return qobject_cast<QWidget*>(parent());
}
