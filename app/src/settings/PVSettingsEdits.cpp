#include "settings/PVSettingsEdits.h"

#include "log/DXLog.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVSettingsShape.h"

#include <QFile>
#include <QFileInfo>

PVSettingsEdits::PVSettingsEdits(PVPlistManager& store, PVPointerStyleManager& styles)
    : store_(store), styles_(styles)
{
}

void PVSettingsEdits::begin()
{
    if (open_) {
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
    if (store_.deviceSettingDict().value(PVSettingsShape::kPointerStyle).toList() != storedStyles_.toList()) {
        store_.updateToWholeData(storedStyles_, PVSettingsShape::kPointerStyle);
        styles_.updatePointerStyleArray();
    }
    for (const QString& path : std::as_const(written_)) {
        removeUnlessNamed(path);
    }
    written_.clear();
    removedWhenKept_.clear();
}

void PVSettingsEdits::removeUnlessNamed(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    const QVariantList records = store_.deviceSettingDict().value(PVSettingsShape::kPointerStyle).toList();
    for (const QVariant& record : records) {
        if (record.toMap().value(QStringLiteral("image_name")).toString() == name) {
            return;
        }
    }
    const QFileInfo file(path);
    if ((file.exists() || file.isSymLink()) && !QFile::remove(path)) {
        DXLogWarn("The pointer image %s cannot be removed", qUtf8Printable(path));
    }
}
