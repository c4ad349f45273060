/*
 * Hands a finished download to the package opener. A zip archive is first unpacked into a sibling
 * folder named after it, and every package found there is opened. A package file is opened only
 * when it resolves to a file inside the download's folder. Every path ends with one call of done,
 * and every answer given before the opener is reached is posted to the event loop rather than
 * given on the spot.
 */
#include "update/PVDownloadedInstaller.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVSystemErrorText.h"
#include "log/DXLog.h"
#include "platform/PVPackageOpener.h"
#include "update/DXZippingHelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using InstallKind = PVInstallOutcome::Kind;

/// `done` with `outcome`, from the event loop, as the opener answers.
void answerLater(const PVDownloadedInstaller::Done& done, const PVInstallOutcome& outcome)
{
    // No context object: the answer is delivered even if the caller's objects have gone in
    // between.
    QTimer::singleShot(0, [done, outcome] { done(outcome); });
}

// The path without its last extension ("/d/setup.zip" gives "/d/setup");
// empty when the name is nothing but the extension, which would name the
// archive's own folder.
QString withoutExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (".zip") or no dot at all gives empty. Example: "/d/a.b.zip" gives
    // "/d/a.b".
    if (dot <= 0) {
        return {};
    }
    return QDir(info.path()).filePath(name.left(dot));
}

QString reasonOf(const DXZippingHelper::UnzipFailure& failure)
{
    switch (failure.cause) {
    case DXZippingHelper::UnzipFailure::Cause::Damaged:
        return PVLocalizedText("Archive is damaged");
    case DXZippingHelper::UnzipFailure::Cause::Refused:
        return PVLocalizedText("Archive holds entries not unpacked");
    case DXZippingHelper::UnzipFailure::Cause::NotWritten:
        // Only a write failure has a system error number to explain it.
        return PVSystemErrorText(failure.systemError);
    }
    return {};
}

/// The packages under `folder`, sub-folders included, in the same order on
/// every file system.
QStringList packagesUnder(const QString& folder)
{
    QStringList packages;
    // Hidden and system entries are included, so a package cannot escape the search by its name
    // alone.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        // Folders whose names end in the suffix are matched too, so package bundles are found.
        if (entry.endsWith(QLatin1String(PVDownloadedInstaller::kPackageSuffix))) {
            packages.append(entry);
        }
    }
    // QDirIterator's order depends on the file system; sorting makes the first failure reported
    // the same everywhere.
    std::sort(packages.begin(), packages.end());
    return packages;
}

/// Opens every package of `packages` at once and answers when all have
/// answered: opened, or the first failure in their order.
void openAll(const QStringList& packages, const QString& folder, PVPackageOpener& opener,
             const PVDownloadedInstaller::Done& done)
{
    // Shared by all callbacks: one slot per package, filled as answers arrive in any order, and a
    // count of those still missing.
    struct Gathering
    {
        std::vector<std::optional<PVInstallOutcome>> outcomes;
        qsizetype waiting = 0;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->outcomes.resize(static_cast<std::size_t>(packages.size()));
    // packages is never empty here; unpackAndOpen answers NoPackage before calling this.
    gathering->waiting = packages.size();
    for (qsizetype i = 0; i < packages.size(); ++i) {
        PVDownloadedInstaller::open(packages[i], folder, opener,
                                    [gathering, done, i](const PVInstallOutcome& outcome) {
                                        gathering->outcomes[static_cast<std::size_t>(i)] = outcome;
                                        // Only the last answer to arrive goes on, so done runs
                                        // exactly once.
                                        if (--gathering->waiting > 0) {
                                            return;
                                        }
                                        // All slots are filled at this point, so dereferencing is
                                        // valid. The first failure in sorted order wins, not the
                                        // first in time.
                                        for (const auto& each : gathering->outcomes) {
                                            if (each->kind != InstallKind::Opened) {
                                                done(*each);
                                                return;
                                            }
                                        }
                                        // Everything opened: the first package's outcome stands
                                        // for the whole.
                                        done(gathering->outcomes.front().value());
                                    });
    }
}

bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    // Compared after resolving links, so a link inside the folder that
    // points out of it counts as outside.
    const QFileInfo file(path);
    // canonicalFilePath is empty for a path that does not exist, which makes the check fail.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolved = file.canonicalFilePath();
    // The trailing "/" keeps a sibling such as "/d/dl2/x" from counting as inside "/d/dl".
    return file.isFile() && !canonicalFolder.isEmpty() && !resolved.isEmpty() &&
           resolved.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

void PVDownloadedInstaller::handOn(const QString& path, const QString& folder, PVPackageOpener& opener,
                                   Done done)
{
    // Only the suffix decides, so a zip is recognised before the package check.
    if (path.endsWith(QLatin1String(kZipSuffix))) {
        unpackAndOpen(path, folder, opener, std::move(done));
    } else if (path.endsWith(QLatin1String(kPackageSuffix))) {
        open(path, folder, opener, std::move(done));
    } else {
        DXLogAlert("The download %s is no installer package or zip archive", qUtf8Printable(path));
        answerLater(done, {InstallKind::NoPackage, path, {}, {}});
    }
}

void PVDownloadedInstaller::unpackAndOpen(const QString& path, const QString& folder, PVPackageOpener& opener,
                                          Done done)
{
    const QString target = withoutExtension(path);
    if (target.isEmpty()) {
        DXLogAlert("Archive without a name, not unpacked: %s", qUtf8Printable(path));
        answerLater(done, {InstallKind::NotUnpacked, path, PVLocalizedText("Archive has no name"), {}});
        return;
    }
    // Filled only when unzip answers NO.
    DXZippingHelper::UnzipFailure failure;
    if (!DXZippingHelper::unzip(path, target, &failure)) {
        DXLogAlert("Cannot unpack %s", qUtf8Printable(path));
        // The archive is kept whole when only the room to unpack it lacked.
        const bool worthKeeping = failure.cause == DXZippingHelper::UnzipFailure::Cause::NotWritten;
        answerLater(done, {InstallKind::NotUnpacked, path, reasonOf(failure),
                           worthKeeping ? QFileInfo(path).absolutePath() : QString()});
        return;
    }
    const QFileInfo unpacked(target);
    // unzip creates the target as a folder, so normally it is searched; otherwise the target path
    // itself is tried as the one package.
    const QStringList packages = unpacked.isDir() ? packagesUnder(target) : QStringList{target};
    if (packages.isEmpty()) {
        DXLogAlert("The archive %s holds no installer package", qUtf8Printable(path));
        answerLater(done, {InstallKind::NoPackage, path, {}, {}});
        return;
    }
    // Each package still has to pass isInside against the caller's folder in open().
    openAll(packages, folder, opener, done);
}

void PVDownloadedInstaller::open(const QString& path, const QString& folder, PVPackageOpener& opener,
                                 Done done)
{
    // The folder holding the package; it goes with every outcome except a wrong suffix.
    const QString kept = QFileInfo(path).absolutePath();
    if (!path.endsWith(QLatin1String(kPackageSuffix))) {
        answerLater(done, {InstallKind::NoPackage, path, {}, {}});
        return;
    }
    // Checked after resolving links, so a link unpacked from an archive cannot point the opener at
    // a file elsewhere.
    if (!isInside(path, folder)) {
        DXLogAlert("Cannot open the package %s: not a file inside the download's folder",
                   qUtf8Printable(path));
        answerLater(done,
                    {InstallKind::NotOpened, path, PVLocalizedText("Package outside the download"), kept});
        return;
    }
    // The opener answers later through this callback, with a reason text when it could not open
    // the package.
    opener.open(QFileInfo(path).absoluteFilePath(), [path, kept, done](bool opened, const QString& reason) {
        if (opened) {
            DXLogTaggedDebug(PVDownloadedInstaller::kLogTag, "opened %s", qUtf8Printable(path));
            done({InstallKind::Opened, path, {}, kept});
            return;
        }
        DXLogAlert("Cannot open the package %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
        done({InstallKind::NotOpened, path, reason, kept});
    });
}
