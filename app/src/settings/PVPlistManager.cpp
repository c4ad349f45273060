/*
 * Keeps the user's settings in one property-list file in the document folder, with the parsed root
 * and its device and pointer-style lists cached in memory. The constructor clears leftovers of
 * interrupted writes, seeds the file from the resource when it is absent, then reads, repairs and
 * installs it; an unreadable or lossy file is renamed aside and replaced. Every later change goes
 * through updateToWholeData, which merges the change onto any edit made to the file meanwhile,
 * writes, and reads the file back into the caches. Pointer styles are then reconciled with the
 * image files of the folder. Notices for the user are told once per kind and queued until a
 * handler is set.
 */
#include "settings/PVPlistManager.h"

#include "log/DXLog.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVPointerStyle.h"
#include "settings/PVPropertyList.h"
#include "settings/PVReplaceFile.h"
#include "settings/PVSettingsNumber.h"
#include "settings/PVSettingsRepair.h"
#include "settings/PVSettingsShape.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using PVSettingsShape::kDeviceStatus;
using PVSettingsShape::kId;
using PVSettingsShape::kImageName;
using PVSettingsShape::kLatestAppVersion;
using PVSettingsShape::kPointerStyle;
using PVSettingsShape::kSerialId;
using PVSettingsShape::kTag;
using PVSettingsShape::kVersion;

// The settings file of the document folder: its name and extension.
const QString kSettingsFileName = QStringLiteral("DeviceSetting");
const QString kSettingsFileExtension = QStringLiteral("plist");

// A missing or unreadable number counts as 0, so such records sort first in queryAllPointerStyle
// and never raise largestId.
quint64 unsignedOf(const QVariant& value)
{
    return PVSettingsUnsigned(value).value_or(0);
}

/// `names` for a log line: the first few, then how many more.
QString namesForLog(const QStringList& names)
{
    // With 13 names this gives the first ten joined by commas, then " and 3 more".
    constexpr qsizetype kNamed = 10;
    QString named = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed) {
        named += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    }
    return named;
}

QString lossesForLog(const QList<PVSettingsLoss>& lost)
{
    QStringList names;
    for (const PVSettingsLoss loss : lost) {
        names.append(QString::fromLatin1(PVSettingsLossName(loss)));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// The three kinds other than CannotSave need only the path; CannotSave picks its text by failure
// and appends the error's text where one was given, an empty reason otherwise.
QString PVSettingsNotice::logLine() const
{
    if (kind == Kind::SetAside) {
        return QStringLiteral("the settings file is kept as %1").arg(path);
    }
    if (kind == Kind::ChosenStyleGone) {
        return QStringLiteral("the image %1 of the chosen pointer style is gone").arg(path);
    }
    if (kind == Kind::EditKeptBeside) {
        return QStringLiteral("the settings file as edited while the program ran is kept as %1").arg(path);
    }
    const QString why = error.has_value() ? error->text : QString();
    switch (failure) {
    case Failure::FolderNotCreated:
        return QStringLiteral("the folder %1 cannot be created").arg(path);
    case Failure::FileNotCreated:
        return QStringLiteral("the settings file %1 cannot be created: %2").arg(path, why);
    case Failure::DamagedNotMovedAside:
        return QStringLiteral("the settings file %1 is damaged and cannot be moved aside: %2").arg(path, why);
    case Failure::FileNotReadBack:
        return QStringLiteral("the settings file %1 cannot be read back").arg(path);
    case Failure::FileNotWritten:
        return QStringLiteral("the settings file %1 cannot be written: %2").arg(path, why);
    }
    // Reached only for a failure value outside the enumerators.
    return {};
}

// A function-local static, built on first call with the default resource.
PVPlistManager& PVPlistManager::sharedInstance()
{
    static PVPlistManager instance;
    return instance;
}

QString PVPlistManager::defaultResourcePath()
{
    return QStringLiteral(":/settings/NativeDeviceSetting.plist");
}

QString PVPlistManager::settingsFilePath()
{
    return PVFilePathManager::filePath(kSettingsFileName, kSettingsFileExtension);
}

// The resource's "Version" reads as 0 when the resource has no such key or cannot be read.
PVPlistManager::PVPlistManager(const QString& resourcePath) : resourcePath_(resourcePath)
{
    resourceRoot_ = PVPropertyList::readFile(resourcePath_).toMap();
    resourceVersion_ = resourceRoot_.value(kVersion).toLongLong();
    const QString path = settingsFilePath();
    // Returning here leaves loaded_ false, so each later change is dropped and logged with
    // failure_ as the reason.
    if (path.isNull()) {
        cannotSave(PVSettingsNotice::Failure::FolderNotCreated, PVFilePathManager::documentFolderLocation());
        return;
    }
    // Runs before seeding and reading, so a half-written file cannot later be taken for a stray
    // image.
    removeLeftoversOfWrites();
    // A dangling link is not seeded over: it is read, fails, and is renamed aside below.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        PVFileError error;
        if (!seed(path, &error)) {
            cannotSave(PVSettingsNotice::Failure::FileNotCreated, path, error);
            return;
        }
    }
    // Read through handEdits_, the same object writes consult later about edits made to the file
    // since.
    const QVariant root = handEdits_.read(path);
    if (root.typeId() != QMetaType::QVariantMap) {
        // An unreadable file would be replaced, with everything in it, by
        // the next write.
        setAside(path, std::nullopt, {});
        return;
    }
    // What cannot be written back is left out now: every later write would
    // fail on it. The file is kept aside only when the user loses a choice
    // with it.
    const PVSettingsRepair::Repaired repaired = PVSettingsRepair::repaired(root.toMap(), resourceRoot_);
    // These lines only report; repaired.root already holds each change, and namesForLog caps every
    // list at ten names.
    if (!repaired.dropped.isEmpty()) {
        DXLogAlert("The values %s of the settings file cannot be written back; they are left out",
                   qUtf8Printable(namesForLog(repaired.dropped)));
    }
    if (!repaired.unreadable.isEmpty()) {
        DXLogAlert(
            "The pointer styles %s of the settings file hold no number, kind or image name the program "
            "reads; they are left out",
            qUtf8Printable(namesForLog(repaired.unreadable)));
    }
    if (!repaired.restored.isEmpty()) {
        DXLogAlert(
            "The program's pointer styles %s are missing or changed in the settings file; they are put "
            "back",
            qUtf8Printable(namesForLog(repaired.restored)));
    }
    if (!repaired.retagged.isEmpty()) {
        DXLogAlert("The pointer styles %s of the settings file hold no kind the program reads; they are "
                   "kept as imported images",
                   qUtf8Printable(namesForLog(repaired.retagged)));
    }
    if (!repaired.renumbered.isEmpty()) {
        DXLogAlert("The records %s of the settings file hold no number the program reads; they are kept "
                   "under new numbers",
                   qUtf8Printable(namesForLog(repaired.renumbered)));
    }
    logGeneralRecord(repaired);
    // With lost choices the original is renamed aside and the repaired root written anew; setAside
    // loads it itself, so install is skipped here.
    if (!repaired.lost.isEmpty()) {
        setAside(path, repaired.root, repaired.lost);
        return;
    }
    install(repaired.root);
    // The general settings are found by their serial id again from now on.
    if (repaired.general == PVGeneralRecord::Found::Outcome::NamedAgain) {
        // The renaming exists only in memory until this write puts the device list back on disk;
        // the write also reloads the caches.
        updateToWholeData(root_.value(kDeviceStatus), kDeviceStatus);
    }
    // Runs after install because it reads pointerStyles_ and the general record in deviceStatus_.
    matchStylesToImages();
}

void PVPlistManager::logGeneralRecord(const PVSettingsRepair::Repaired& repaired)
{
    // Three records serialised "General" give "holds 3 records ... the first is used".
    if (repaired.generalsNamed > 1) {
        DXLogAlert("The settings file holds %lld records of the general settings; the first is used",
                   static_cast<long long>(repaired.generalsNamed));
    }
    switch (repaired.general) {
    case PVGeneralRecord::Found::Outcome::NamedAgain:
        DXLogAlert("The general settings in %s of the settings file have lost their serial id \"General\"; "
                   "they are used and named so again",
                   qUtf8Printable(namesForLog(repaired.generalsUnnamed)));
        break;
    case PVGeneralRecord::Found::Outcome::Ambiguous:
        DXLogAlert("The records %s of the settings file each hold general settings without the serial id "
                   "\"General\"; none can be told to be the one in use",
                   qUtf8Printable(namesForLog(repaired.generalsUnnamed)));
        break;
    case PVGeneralRecord::Found::Outcome::Named:
    // A record found by its serial id, or no record at all, needs no log line.
    case PVGeneralRecord::Found::Outcome::None:
        break;
    }
}

void PVPlistManager::setAside(const QString& path, const std::optional<QVariantMap>& repaired,
                              const QList<PVSettingsLoss>& lost)
{
    // The name carries the time down to milliseconds, so two set-asides a second apart keep
    // distinct files.
    const QString aside = PVFilePathManager::filePath(
        QStringLiteral("DeviceSetting-unreadable-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")),
        QStringLiteral("plist"));
    // A plain rename: whatever stands there (a FIFO, a folder) is moved
    // without being opened.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        // errno is copied at once, before any other call can overwrite it.
        const int code = errno;
        cannotSave(PVSettingsNotice::Failure::DamagedNotMovedAside, path,
                   PVFileError{PVFileError::Cause::System, code, QString::fromLocal8Bit(std::strerror(code))});
        return;
    }
    if (repaired) {
        DXLogAlert(
            "The settings file is kept as it was as %s; of the user's settings, these cannot be read and are "
            "lost: %s",
            qUtf8Printable(aside), qUtf8Printable(lossesForLog(lost)));
    } else {
        DXLogAlert("The settings file could not be read; it is kept as %s and the defaults are used",
                   qUtf8Printable(aside));
    }
    // Told before the new file is written, so the user learns where the old one went even when a
    // CannotSave notice follows.
    tell(PVSettingsNotice{PVSettingsNotice::Kind::SetAside, aside, {}, std::nullopt, lost});
    PVFileError error;
    // A repaired root is written as it stands; with none, the resource is copied in as the
    // defaults.
    const bool written = repaired ? writeRoot(path, *repaired, &error) : seed(path, &error);
    if (!written) {
        cannotSave(PVSettingsNotice::Failure::FileNotCreated, path, error);
        return;
    }
    // loaded_ is still false here, so a file that cannot be read back leaves the store writing
    // nothing.
    if (!load(path)) {
        cannotSave(PVSettingsNotice::Failure::FileNotReadBack, path);
        return;
    }
    matchStylesToImages();
}

// Writes the resource as the user's file. The copy is written, not copied:
// a file copied out of the resources keeps their read-only mode.
bool PVPlistManager::seed(const QString& path, PVFileError* error)
{
    QFile resource(resourcePath_);
    // The caller says what failed, with the file's path.
    if (!resource.open(QIODevice::ReadOnly)) {
        *error = {PVFileError::Cause::System, EIO, resource.errorString()};
        return false;
    }
    // The resource bytes go to path unparsed; PVReplaceFile fills error when it fails.
    return PVReplaceFile(path, resource.readAll(), error);
}

bool PVPlistManager::writeRoot(const QString& path, QVariantMap root, PVFileError* error)
{
    // Trimmed to the shape first; unknown keys go only when the XML of that still exceeds the
    // reader's bounds.
    root = PVSettingsShape::bounded(root);
    // A file the reader refuses would be set aside at the next start, with
    // every setting in it: keys of no use to the program go first, at every
    // level. What the program reads always fits.
    if (!PVPropertyList::withinReadBounds(PVPropertyList::toXml(root))) {
        QStringList dropped;
        root = PVSettingsShape::knownPart(root, &dropped);
        if (!dropped.isEmpty()) {
            DXLogAlert(
                "The keys %s of the settings file are dropped: with them the file would be past the bounds "
                "it is read within",
                qUtf8Printable(namesForLog(dropped)));
        }
    }
    return PVPropertyList::writeFile(path, root, error);
}

// On failure root_ and the lists keep their previous content.
bool PVPlistManager::load(const QString& path)
{
    const QVariant root = handEdits_.read(path);
    if (root.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    install(root.toMap());
    return true;
}

void PVPlistManager::install(const QVariantMap& root)
{
    // Bounded the same way writeRoot bounds, so memory holds what a write of it would put on disk.
    root_ = PVSettingsShape::bounded(root);
    deviceStatus_ = root_.value(kDeviceStatus).toList();
    pointerStyles_ = root_.value(kPointerStyle).toList();
    loaded_ = true;
    // Installing a file ends any earlier failure state.
    failure_.clear();
}

void PVPlistManager::cannotSave(PVSettingsNotice::Failure failure, const QString& path,
                                const std::optional<PVFileError>& error)
{
    const PVSettingsNotice notice{PVSettingsNotice::Kind::CannotSave, path, failure, error};
    // Kept so each change dropped while no file is loaded names this reason.
    failure_ = notice.logLine();
    DXLogAlert("Settings cannot be saved: %s", qUtf8Printable(failure_));
    tell(notice);
}

void PVPlistManager::tell(const PVSettingsNotice& notice)
{
    // Each edited file kept is a file of its own the user is to know of.
    if (notice.kind != PVSettingsNotice::Kind::EditKeptBeside) {
        if (told_.contains(notice.kind)) {
            return;
        }
        told_.append(notice.kind);
    }
    // Without a handler the notice waits in pendingNotices_ for setNoticeHandler.
    if (noticeHandler_) {
        noticeHandler_(notice);
    } else {
        pendingNotices_.append(notice);
    }
}

void PVPlistManager::setNoticeHandler(NoticeHandler handler)
{
    noticeHandler_ = std::move(handler);
    // Clearing the handler leaves anything pending queued for the next one.
    if (!noticeHandler_) {
        return;
    }
    // The queue is emptied before delivery; tell now calls the handler directly, so nothing is
    // appended during the loop.
    const QList<PVSettingsNotice> pending = std::exchange(pendingNotices_, {});
    for (const PVSettingsNotice& notice : pending) {
        noticeHandler_(notice);
    }
}

bool PVPlistManager::isLeftoverOfAWrite(const QString& name)
{
    // A null target means the name is not a temporary of a write; only temporaries of the settings
    // file or of an image name count.
    const QString target = PVReplaceFileTargetOf(name);
    return !target.isNull() &&
           (target == kSettingsFileName + QLatin1Char('.') + kSettingsFileExtension ||
            PVFilePathManager::isImageName(target));
}

void PVPlistManager::removeLeftoversOfWrites()
{
    const QString folder = PVFilePathManager::documentPath();
    if (folder.isNull()) {
        return;
    }
    QStringList removed;
    // Only plain files are listed; a name is reported only once its removal succeeded.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The writer makes regular files only; a link of that name is not
        // its own.
        if (entry.isFile() && !entry.isSymLink() && isLeftoverOfAWrite(entry.fileName()) &&
            QFile::remove(entry.filePath())) {
            removed.append(entry.fileName());
        }
    }
    if (!removed.isEmpty()) {
        DXLogWarn("Files left by writes that did not end are removed: %s",
                  qUtf8Printable(namesForLog(removed)));
    }
}

void PVPlistManager::matchStylesToImages()
{
    // Gone styles are removed first, so their places count free against the style cap when stray
    // images are registered.
    removeStylesOfGoneImages();
    registerStrayImages();
}

std::optional<quint64> PVPlistManager::chosenStyleId() const
{
    // The first general record decides; no general record, or an unreadable "pointer_style_id",
    // gives none.
    for (const QVariant& device : deviceStatus_) {
        if (PVSettingsShape::isGeneral(device.toMap())) {
            return PVSettingsUnsigned(device.toMap().value(QStringLiteral("pointer_style_id")));
        }
    }
    return std::nullopt;
}

void PVPlistManager::removeStylesOfGoneImages()
{
    const std::optional<quint64> chosen = chosenStyleId();
    QString chosenGone;
    QVariantList styles;
    QStringList gone;
    for (const QVariant& style : pointerStyles_) {
        const QVariantMap record = style.toMap();
        const QString name = record.value(kImageName).toString();
        // No image name, or no document folder to resolve it in, keeps the style.
        const QString path = name.isEmpty() ? QString() : PVFilePathManager::filePath(name);
        // An entry of any kind keeps its style, a link whose target is
        // away too: only an image that is not there at all is gone.
        if (PVSettingsUnsigned(record.value(kTag)) == quint64{PVPointerTagCustom} && !path.isNull() &&
            !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            gone.append(name);
            // Both sides are optionals: a style with an unreadable id never matches, nor does any
            // style when nothing is chosen.
            if (chosen.has_value() && PVSettingsUnsigned(record.value(kId)) == chosen) {
                chosenGone = path;
            }
            continue;
        }
        styles.append(style);
    }
    if (gone.isEmpty()) {
        return;
    }
    DXLogAlert(
        "The images %s of custom pointer styles are gone from the document folder; their styles are removed",
        qUtf8Printable(namesForLog(gone)));
    // One write removes every gone style at once.
    updateToWholeData(styles, kPointerStyle);
    // The user chose it: the choice must be made again.
    if (!chosenGone.isNull()) {
        tell(PVSettingsNotice{PVSettingsNotice::Kind::ChosenStyleGone, chosenGone, {}, std::nullopt});
    }
}

void PVPlistManager::registerStrayImages()
{
    const QString folder = PVFilePathManager::documentPath();
    if (folder.isNull()) {
        return;
    }
    // Sorted by name, so stray images are added, and numbered, in name order.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    qsizetype unregistered = 0;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Folders, databases, property lists, Finder metadata and leftovers of writes are never
        // styles; links and other entries are.
        if (entry.isDir() || entry.suffix() == QLatin1String("db") ||
            entry.suffix() == QLatin1String("plist") || name == QLatin1String(".DS_Store") ||
            isLeftoverOfAWrite(name)) {
            continue;
        }
        const bool named =
            std::any_of(pointerStyles_.begin(), pointerStyles_.end(), [&name](const QVariant& style) {
                return style.toMap().value(kImageName).toString() == name;
            });
        if (named) {
            continue;
        }
        // Each style is a rewrite of the file and a tile of the grid: a
        // folder of thousands of files must not turn into as many.
        if (pointerStyles_.size() >= PVSettingsShape::kMostPointerStyles) {
            ++unregistered;
            continue;
        }
        addPointerStyle(name);
    }
    if (unregistered > 0) {
        DXLogAlert(
            "%lld files of the document folder do not become pointer styles: the settings keep at most %lld",
            static_cast<long long>(unregistered),
            static_cast<long long>(PVSettingsShape::kMostPointerStyles));
    }
}

// An empty list gives 0, so the first new record is numbered 1; ids 1 and 4 give 4, and the next
// record gets 5.
quint64 PVPlistManager::largestId(const QVariantList& records)
{
    quint64 largest = 0;
    for (const QVariant& record : records) {
        largest = std::max(largest, unsignedOf(record.toMap().value(kId)));
    }
    return largest;
}

// Exact serial-id matches in file order; duplicates are all returned.
QVariantList PVPlistManager::queryDevices(const QStringList& serialIds) const
{
    QVariantList found;
    for (const QVariant& record : deviceStatus_) {
        if (serialIds.contains(PVSettingsShape::serialIdOf(record.toMap()))) {
            found.append(record);
        }
    }
    return found;
}

QVariantList PVPlistManager::queryDevicesNotContains(const QStringList& serialIds) const
{
    QVariantList found;
    for (const QVariant& record : deviceStatus_) {
        if (!serialIds.contains(PVSettingsShape::serialIdOf(record.toMap()))) {
            found.append(record);
        }
    }
    return found;
}

// Only the first record of the serial id changes; a null statement writes it back unchanged.
void PVPlistManager::insertOrUpdateDeviceSerialID(const QString& serialId,
                                                  const std::optional<QVariantMap>& statement)
{
    QVariantList devices = deviceStatus_;
    const auto existing = std::find_if(devices.begin(), devices.end(), [&serialId](const QVariant& record) {
        return PVSettingsShape::serialIdOf(record.toMap()) == serialId;
    });
    if (existing != devices.end()) {
        QVariantMap record = existing->toMap();
        if (statement) {
            for (auto it = statement->begin(); it != statement->end(); ++it) {
                record.insert(it.key(), it.value());
            }
        }
        *existing = record;
    } else {
        // Any "_id" or "serial_id" in the statement is overwritten by the new number and the given
        // serial id.
        QVariantMap record = statement.value_or(QVariantMap());
        record.insert(kId, static_cast<qulonglong>(largestId(devices) + 1));
        record.insert(kSerialId, serialId);
        devices.append(record);
    }
    updateToWholeData(devices, kDeviceStatus);
}

// Removes only the first record of the serial id, and writes the file even when none matched.
void PVPlistManager::removeDeviceID(const QString& serialId)
{
    QVariantList devices = deviceStatus_;
    const auto existing = std::find_if(devices.begin(), devices.end(), [&serialId](const QVariant& record) {
        return PVSettingsShape::serialIdOf(record.toMap()) == serialId;
    });
    if (existing != devices.end()) {
        devices.erase(existing);
    }
    updateToWholeData(devices, kDeviceStatus);
}

QVariantList PVPlistManager::queryAllPointerStyle()
{
    // Sorts the in-memory list only, stably; the next write reloads it in the file's own order.
    std::stable_sort(pointerStyles_.begin(), pointerStyles_.end(), [](const QVariant& a, const QVariant& b) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        const quint64 leftTag = unsignedOf(left.value(kTag));
        const quint64 rightTag = unsignedOf(right.value(kTag));
        if (leftTag != rightTag) {
            return leftTag < rightTag;
        }
        return unsignedOf(left.value(kId)) < unsignedOf(right.value(kId));
    });
    return pointerStyles_;
}

void PVPlistManager::addPointerStyle(const QString& imageName)
{
    QVariantList styles = pointerStyles_;
    // Tag 1 and the next free id; the image file itself is neither checked nor copied here.
    styles.append(QVariantMap{{kId, static_cast<qulonglong>(largestId(styles) + 1)},
                              {kImageName, imageName},
                              {kTag, qulonglong{1}}});
    updateToWholeData(styles, kPointerStyle);
}

// Only the style record goes; its image file stays in the folder.
void PVPlistManager::removePointerStyle(quint64 styleId)
{
    QVariantList styles = pointerStyles_;
    const auto existing = std::find_if(styles.begin(), styles.end(), [styleId](const QVariant& style) {
        return unsignedOf(style.toMap().value(kId)) == styleId;
    });
    if (existing != styles.end()) {
        styles.erase(existing);
    }
    updateToWholeData(styles, kPointerStyle);
}

QVariantMap PVPlistManager::getOnlineAppVerion() const
{
    return root_.value(kLatestAppVersion).toMap();
}

void PVPlistManager::updateOnlineAppVersion(const QString& version)
{
    // The check time is stored in UTC beside the version.
    updateToWholeData(QVariantMap{{kVersion, version},
                                  {QStringLiteral("Updated"), QDateTime::currentDateTimeUtc()}},
                      kLatestAppVersion);
}

void PVPlistManager::updateToWholeData(const QVariant& value, const QString& key)
{
    // Invalid values and null keys are rejected with their own log lines; an empty, non-null key
    // passes.
    if (!value.isValid() && key.isNull()) {
        DXLogWarn("nil value to update.");
        return;
    }
    if (!value.isValid()) {
        DXLogWarn("nil value to update at key %s", qUtf8Printable(key));
        return;
    }
    if (key.isNull()) {
        DXLogWarn("update value %s to nil key", qUtf8Printable(value.toString()));
        return;
    }
    // With no settings file loaded, a write would make a file of this one
    // key, which would then stand in for the defaults for good.
    if (!loaded_) {
        DXLogAlert("The change of %s is not saved: %s", qUtf8Printable(key),
                   qUtf8Printable(failure_.isEmpty() ? QStringLiteral("no settings file") : failure_));
        return;
    }
    // A value XML cannot carry would make the whole file unreadable.
    if (!PVPropertyList::canHold(value)) {
        DXLogAlert("The value for %s cannot be stored in the settings file; not saved", qUtf8Printable(key));
        return;
    }
    // root starts from the last reading of the file, with only this one key replaced.
    const QString path = settingsFilePath();
    QVariantMap root = root_;
    root.insert(key, value);
    PVFileError error;
    // When the edit cannot be kept, nothing is written and the caches are not reloaded.
    if (!path.isNull() && !ontoHandEdits(path, &root)) {
        return;
    }
    if (path.isNull() || !writeRoot(path, root, &error)) {
        const PVSettingsNotice notice =
            path.isNull() ? PVSettingsNotice{PVSettingsNotice::Kind::CannotSave,
                                             PVFilePathManager::documentFolderLocation(),
                                             PVSettingsNotice::Failure::FolderNotCreated, std::nullopt}
                          : PVSettingsNotice{PVSettingsNotice::Kind::CannotSave, path,
                                             PVSettingsNotice::Failure::FileNotWritten, error};
        DXLogAlert("Cannot save the settings file: %s", qUtf8Printable(notice.logLine()));
        tell(notice);
    }
    // Reloads even after a failed write, so memory drops the unsaved change and again matches the
    // file; an unreadable file leaves the old caches.
    if (!path.isNull()) {
        load(path);
    }
}

bool PVPlistManager::ontoHandEdits(const QString& path, QVariantMap* root)
{
    // The returned root is the change applied to the file as it now stands, which may hold edits
    // made outside the program.
    const PVSettingsHandEdits::Write write = handEdits_.before(path, root_, *root, resourceRoot_);
    // notKept holds the reason the edited file could not be saved aside; it becomes the notice's
    // error.
    if (write.notKept) {
        // Written over, the edit would be lost without a trace.
        const PVSettingsNotice notice{PVSettingsNotice::Kind::CannotSave, path,
                                      PVSettingsNotice::Failure::FileNotWritten, write.notKept};
        DXLogAlert("The settings file was edited while the program ran and cannot be kept; the change is not "
                   "saved: %s",
                   qUtf8Printable(notice.logLine()));
        tell(notice);
        return false;
    }
    *root = write.root;
    // keptAs names the copy of the edited file; unkept lists the keys where the program's change
    // replaced the edit.
    if (!write.keptAs.isNull()) {
        DXLogAlert(
            "The settings file was edited while the program ran; the edit is kept as %s, and the program's "
            "change went over it%s%s",
            qUtf8Printable(write.keptAs), write.unkept.isEmpty() ? "" : " at ",
            qUtf8Printable(namesForLog(write.unkept)));
        tell(PVSettingsNotice{PVSettingsNotice::Kind::EditKeptBeside, write.keptAs, {}, std::nullopt});
    } else if (write.edited) {
        DXLogDebug("The settings file was edited while the program ran; the change is made on the edited file");
    }
    return true;
}
