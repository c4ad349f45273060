/*
 * Tracks one edit of the pointer style records. begin snapshots the stored records and clears both
 * lists, the two notes record paths only while an edit is open, and keep or putBack closes it.
 * putBack rebuilds the records from the snapshot and the store, and writes them only when they
 * differ. Any image removal is skipped while a stored record still names that file.
 */
#include "settings/PVSettingsEdits.h"

#include "log/DXLog.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVSettingsNumber.h"
#include "settings/PVSettingsShape.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

using PVSettingsShape::kId;
using PVSettingsShape::kImageName;

} // namespace

PVSettingsEdits::PVSettingsEdits(PVPlistManager& store, PVPointerStyleManager& styles)
    : store_(store), styles_(styles)
{
}

void PVSettingsEdits::begin()
{
    if (open_) {
        // An edit still open is kept, so its deferred removals happen before the lists are
        // cleared.
        keep();
    }
    open_ = true;
    storedStyles_ = store_.deviceSettingDict().value(PVSettingsShape::kPointerStyle).toList();
    written_.clear();
    removedWhenKept_.clear();
}

void PVSettingsEdits::imageWritten(const QString& path)
{
    if (open_) {
        written_.append(path);
    }
}

void PVSettingsEdits::removeImageWhenKept(const QString& path)
{
    if (open_) {
        removedWhenKept_.append(path);
    } else {
        // With no edit open there is no put back to wait for, so the image goes now.
        removeUnlessNamed(path);
    }
}

void PVSettingsEdits::keep()
{
    open_ = false;
    for (const QString& path : std::as_const(removedWhenKept_)) {
        removeUnlessNamed(path);
    }
    written_.clear();
    removedWhenKept_.clear();
}

void PVSettingsEdits::putBack()
{
    if (!open_) {
        return;
    }
    open_ = false;
    // The records first: an image goes only once no record names it, so a
    // store that cannot write them back keeps the images they name.
    const QVariantList stored = store_.deviceSettingDict().value(PVSettingsShape::kPointerStyle).toList();
    const QVariantList putBack = withoutTheEdit(stored);
    if (stored != putBack) {
        store_.updateToWholeData(putBack, PVSettingsShape::kPointerStyle);
        styles_.updatePointerStyleArray();
    }
    for (const QString& path : std::as_const(written_)) {
        removeUnlessNamed(path);
    }
    written_.clear();
    removedWhenKept_.clear();
}

QVariantList PVSettingsEdits::withoutTheEdit(const QVariantList& stored) const
{
    // Only this edit's own imports go and the deleted styles come back, in
    // the order of begin: the records may also hold a hand edit of the
    // settings file that a write since begin took in, which stays.
    const auto idOf = [](const QVariant& record) { return PVSettingsUnsigned(record.toMap().value(kId)); };
    // Matches by "_id" read as unsigned. Two records that both lack a readable id compare equal.
    const auto find = [&idOf](const QVariantList& records, const QVariant& record) {
        return std::find_if(records.begin(), records.end(),
                            [&](const QVariant& other) { return idOf(other) == idOf(record); });
    };
    const QVariantList atBegin = storedStyles_.toList();
    QVariantList styles;
    // Each record of begin keeps its place. Its stored version stands when one with its id is
    // stored now, and a deleted one comes back as it was at begin.
    for (const QVariant& record : atBegin) {
        const auto now = find(stored, record);
        styles.append(now != stored.end() ? *now : record);
    }
    QStringList imported;
    for (const QString& path : written_) {
        imported.append(QFileInfo(path).fileName());
    }
    // Records new since begin follow, unless their image name is one this edit wrote: writing
    // /docs/a.png drops the record naming a.png.
    for (const QVariant& record : stored) {
        if (find(atBegin, record) == atBegin.end() &&
            !imported.contains(record.toMap().value(kImageName).toString())) {
            styles.append(record);
        }
    }
    return styles;
}

void PVSettingsEdits::removeUnlessNamed(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const QVariantList records = store_.deviceSettingDict().value(PVSettingsShape::kPointerStyle).toList();
    for (const QVariant& record : records) {
        if (record.toMap().value(kImageName).toString() == name) {
            return;
        }
    }
    const QFileInfo file(path);
    // isSymLink also catches a dangling link, for which exists() is false.
    if ((file.exists() || file.isSymLink()) && !QFile::remove(path)) {
        DXLogWarn("The pointer image %s cannot be removed", qUtf8Printable(path));
    }
}
