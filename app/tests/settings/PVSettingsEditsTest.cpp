#include "settings/PVSettingsEdits.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "support/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

/// The "_id" of the stored style record of `imageName`; 0 when none names it.
quint64 storedIdOf(PVPlistManager& store, const QString& imageName)
{
    for (const QVariant& record : store.queryAllPointerStyle()) {
        if (record.toMap().value("image_name").toString() == imageName) {
            return record.toMap().value("_id").toULongLong();
        }
    }
    return 0;
}

// An image goes only once no stored record names it: where the store cannot
// write the records back (or the removal of one), the image they name stays,
// so that no style is left without its picture.
TEST(SettingsEdits, AnImageGoesOnlyOnceNoStoredRecordNamesIt)
{
    const struct
    {
        const char* name;
        bool imported; // else: a stored style deleted
        bool storeWrites;
        bool imageStays;
    } cases[] = {
        {"an import put back", true, true, false},
        {"an import put back where the records cannot be written", true, false, true},
        {"a deletion kept", false, true, false},
        {"a deletion kept whose record could not be removed", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        PVPlistManager store;
        PVPointerStyleManager styles(store);
        PVSettingsEdits edits(store, styles);
        const QString image = PVFilePathManager::filePath("picture");
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(image, "PNG"));
        if (!c.imported) {
            store.addPointerStyle("picture");
        }
        edits.begin();
        if (c.imported) {
            store.addPointerStyle("picture");
            edits.imageWritten(image);
        }
        const quint64 id = storedIdOf(store, "picture");
        ASSERT_NE(id, 0u);
        if (!c.storeWrites) {
            // A folder where the settings file was: no write replaces it.
            ASSERT_TRUE(QFile::remove(folder.settingsFile()));
            ASSERT_TRUE(QDir().mkdir(folder.settingsFile()));
        }
        if (c.imported) {
            edits.putBack();
        } else {
            store.removePointerStyle(id);
            edits.removeImageWhenKept(image);
            EXPECT_TRUE(QFile::exists(image)) << "removed before the edit is kept";
            edits.keep();
        }
        EXPECT_FALSE(edits.isOpen());
        EXPECT_EQ(storedIdOf(store, "picture") != 0, c.imageStays);
        EXPECT_EQ(QFile::exists(image), c.imageStays);
    }
}

} // namespace
