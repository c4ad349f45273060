/*
 * Builds a pointer style from its settings dictionary: the id and tag are read as unsigned numbers
 * (0 when absent or unreadable), then an image is chosen by name. A custom style loads its image
 * from the document folder through PVPointerImageFile, while any other style takes a built-in
 * resource decoded once per name.
 */
#include "settings/PVPointerStyle.h"

#include "settings/PVFilePathManager.h"
#include "settings/PVPointerImageFile.h"
#include "settings/PVSettingsNumber.h"

#include <QHash>

namespace {

// Every built-in style of a name shares one decoded copy of its image.
// Main thread only, like the styles.
QImage sharedResourceImage(const QString& name)
{
    // Never emptied: a name whose resource fails to load is stored as a null image, so it is not
    // looked up again.
    static QHash<QString, QImage> decoded;
    auto found = decoded.find(name);
    if (found == decoded.end()) {
        found = decoded.insert(name, PVPointerStyle::resourceImage(name));
    }
    return *found;
}

} // namespace

PVPointerStyle::PVPointerStyle(const QVariantMap& styleDict)
    : id_(PVSettingsUnsigned(styleDict.value(QStringLiteral("_id"))).value_or(0)),
      pointerTag_(PVSettingsUnsigned(styleDict.value(QStringLiteral("tag"))).value_or(0))
{
    const QVariant name = styleDict.value(QStringLiteral("image_name"));
    // A name that is not a string counts as empty, and the style then keeps a null image.
    imageName_ = name.typeId() == QMetaType::QString ? name.toString() : QString(QLatin1String(""));
    if (imageName_.isEmpty()) {
        return;
    }
    if (pointerTag_ == PVPointerTagCustom) {
        const QString path = PVFilePathManager::filePath(imageName_);
        // A null path leaves image_ null, as does a file that load refuses.
        if (!path.isNull()) {
            image_ = PVPointerImageFile::load(path);
        }
    } else {
        image_ = sharedResourceImage(imageName_);
    }
}

QImage PVPointerStyle::resourceImage(const QString& name)
{
    QImage image(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
    if (image.isNull()) {
        // Falls back to the name as given, e.g. "arrow.png" after ":/images/arrow.png.png" fails.
        image.load(QStringLiteral(":/images/") + name);
    }
    return image;
}
