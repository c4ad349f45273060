#include "settings/PVSettingsHandEdits.h"

#include "settings/PVPropertyList.h"
#include "settings/PVReplaceFile.h"
#include "settings/PVSettingsMerge.h"
#include "settings/PVSettingsRepair.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

QVariant PVSettingsHandEdits::read(const QString& path)
{
    const QByteArray bytes = PVPropertyList::readFileBytes(path);
    readDigest_ = digestOf(bytes);
    return PVPropertyList::parse(bytes);
}

PVSettingsHandEdits::Write PVSettingsHandEdits::before(const QString& path, const QVariantMap& base,
                                                       const QVariantMap& changed, const QVariantMap& resource) const
{
    Write write;
    write.root = changed;
    // The content, not the file's identity or time: an editor that saves
    // what was there changed nothing, and one that writes in place within
    // the same tick of the clock still changed the file.
    const QByteArray bytes = PVPropertyList::readFileBytes(path);
    if (digestOf(bytes) == readDigest_) {
        return write;
    }
    write.edited = true;
    // Removed by hand, or no file in its place (a folder, a FIFO): nothing
    // of the user's settings to keep, and the write goes as it would.
    if (bytes.isEmpty() && !QFileInfo(path).isFile()) {
        return write;
    }
    const QVariant edited = PVPropertyList::parse(bytes);
    if (edited.typeId() != QMetaType::QVariantMap) {
        keep(path, bytes, &write);
        return write;
    }
    const PVSettingsRepair::Repaired repaired = PVSettingsRepair::repaired(edited.toMap(), resource);
    PVSettingsMerge::Merged merged = PVSettingsMerge::merged(base, changed, repaired.root);
    write.root = merged.root;
    // What the store leaves out of the edited file is lost with it too.
    write.unkept = merged.unkept + repaired.dropped + repaired.unreadable + repaired.restored;
    if (!write.unkept.isEmpty()) {
        keep(path, bytes, &write);
    }
    return write;
}

QString PVSettingsHandEdits::keptName(const QString& path)
{
    const QFileInfo file(path);
    const QString stem = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() +
                         QStringLiteral("-edited-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    const QString suffix = QLatin1Char('.') + file.suffix();
    // Two kept within one millisecond keep both.
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        name = stem + QLatin1Char('-') + QString::number(n) + suffix;
    }
    return name;
}

void PVSettingsHandEdits::keep(const QString& path, const QByteArray& bytes, Write* write)
{
    const QString kept = keptName(path);
    if (!bytes.isEmpty()) {
        // A copy of what was merged from: the file at the path is replaced
        // only after, so a settings file stands there all along.
        PVFileError error;
        if (!PVReplaceFile(kept, bytes, &error)) {
            write->notKept = error;
            return;
        }
    } else if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
        // A file that gave nothing to read (empty, or not readable by the
        // user): moved as it is.
        const int code = errno;
        write->notKept = PVFileError{PVFileError::Cause::System, code, QString::fromLocal8Bit(std::strerror(code))};
        return;
    }
    write->keptAs = kept;
}
