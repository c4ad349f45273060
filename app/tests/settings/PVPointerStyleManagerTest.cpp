/*
 * Checks how PVPointerStyleManager builds its list of pointer styles from the records a
 * PVPlistManager holds, and how each PVPointerStyle loads its image. Each test starts with a
 * SettingsFolder and a store, then changes the store's records. It then builds a manager, or calls
 * updatePointerStyleArray so the list is rebuilt from the store. The helpers reduce the list to
 * its tags so tests can count entries by kind. LogCapture collects the warnings logged while it
 * lives, and FifoWatch reports whether a FIFO was ever opened.
 */
#include "settings/PVPointerStyleManager.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerImageFile.h"
#include "support/FifoWatch.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Tags come back in list order, one per style, so both the count of a kind and what stands last
// can be checked.
QList<quint64> tagsOf(const PVPointerStyleManager& manager)
{
    QList<quint64> tags;
    for (const PVPointerStyle& style : manager.allPointerStyles()) {
        tags.append(style.pointerTag());
    }
    return tags;
}

// The count is cast to int so that EXPECT_EQ compares it with plain int literals.
int countOf(const QList<quint64>& tags, quint64 tag)
{
    return static_cast<int>(tags.count(tag));
}

// The single tag-2 entry stays while there are fewer than six custom images: with 0 to 5 there is
// one, and after the sixth there is none and six tag-1 entries end the list. Removing one custom
// image brings the tag-2 entry back at the end.
TEST(PointerStyles, ImportTileLeavesWithTheSixthCustomImageAndComesBack)
{
    SettingsFolder folder;
    PVPlistManager store;
    PVPointerStyleManager manager(store);
    EXPECT_EQ(countOf(tagsOf(manager), 2), 1);
    // The check runs before each add, so it covers 0 to 5 custom images already in the store.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(countOf(tagsOf(manager), 2), 1) << "with " << i << " custom images";
        store.addPointerStyle(QString("custom%1.png").arg(i));
        // The manager sees no change to the store until this rebuild.
        manager.updatePointerStyleArray();
    }
    EXPECT_EQ(countOf(tagsOf(manager), 1), 6);
    EXPECT_EQ(countOf(tagsOf(manager), 2), 0);
    EXPECT_EQ(tagsOf(manager).last(), 1u);

    // The list puts the tag-0 entries first, so their count is the index of the first custom
    // style.
    const quint64 firstCustom = manager.allPointerStyles()[countOf(tagsOf(manager), 0)]._id();
    store.removePointerStyle(firstCustom);
    manager.updatePointerStyleArray();
    EXPECT_EQ(countOf(tagsOf(manager), 1), 5);
    EXPECT_EQ(tagsOf(manager).last(), 2u);
}

// Of seven custom records only c0 to c5 are listed, in the order added, and with six listed the
// tag-2 entry stays away.
TEST(PointerStyles, SevenCustomRecordsListTheFirstSixById)
{
    SettingsFolder folder;
    PVPlistManager store;
    for (int i = 0; i < 7; ++i) {
        store.addPointerStyle(QString("c%1.png").arg(i));
    }
    PVPointerStyleManager manager(store);
    QStringList custom;
    for (const PVPointerStyle& style : manager.allPointerStyles()) {
        if (style.pointerTag() == PVPointerTagCustom) {
            custom.append(style.imageName());
        }
    }
    EXPECT_EQ(custom, (QStringList{"c0.png", "c1.png", "c2.png", "c3.png", "c4.png", "c5.png"}));
    EXPECT_EQ(countOf(tagsOf(manager), 2), 0);
}

TEST(PointerStyles, ImagesComeFromResourcesOrTheDocumentFolder)
{
    SettingsFolder folder;
    PVPlistManager store;
    // A 16 by 8 picture is written into the document folder. "gone.png" names no file, so its
    // image stays null, while every other name must resolve to an image.
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(PVFilePathManager::filePath("mine.png")));
    store.addPointerStyle("mine.png");
    store.addPointerStyle("gone.png");
    PVPointerStyleManager manager(store);
    for (const PVPointerStyle& style : manager.allPointerStyles()) {
        if (style.imageName() == "gone.png") {
            EXPECT_TRUE(style.image().isNull());
        } else if (style.imageName() == "mine.png") {
            EXPECT_EQ(style.image().size(), QSize(16, 8));
        } else {
            EXPECT_FALSE(style.image().isNull()) << style.imageName().toStdString();
        }
    }
    // The lookup goes by record _id; in the default records, id 1 is a built-in style.
    const PVPointerStyle* defaultStyle = manager.pointerStyleAtPKID(1);
    ASSERT_NE(defaultStyle, nullptr);
    EXPECT_EQ(defaultStyle->pointerTag(), PVPointerTagBuiltIn);
}

TEST(PointerStyles, LookupOfAMissingOrSharedIdWarns)
{
    SettingsFolder folder;
    PVPlistManager store;
    // A second record with _id 1 is appended to the default list, so that id is held twice.
    QVariantList styles = store.queryAllPointerStyle();
    styles.append(QVariantMap{{"_id", 1}, {"tag", 1}, {"image_name", "twin.png"}});
    store.updateToWholeData(styles, "Pointer_Style");
    PVPointerStyleManager manager(store);
    // Capture starts after the manager is built, so only the lookups' warnings count: one for 999,
    // found nowhere, and one for 1, held twice, whose first match is still returned.
    LogCapture log;
    EXPECT_EQ(manager.pointerStyleAtPKID(999), nullptr);
    const PVPointerStyle* first = manager.pointerStyleAtPKID(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pointerTag(), PVPointerTagBuiltIn);
    int warnings = 0;
    for (const DXLogEntry& entry : log.entries()) {
        warnings += entry.level == DXLogLevelWarn ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2);
}

TEST(PointerStyles, RecordWithoutAStringNameHasAnEmptyName)
{
    // image_name holds an integer, so the name reads as empty rather than as "12", and no image is
    // loaded without a name.
    const PVPointerStyle style(QVariantMap{{"_id", 4}, {"tag", 0}, {"image_name", 12}});
    EXPECT_EQ(style._id(), 4u);
    EXPECT_TRUE(style.imageName().isEmpty());
    EXPECT_TRUE(style.image().isNull());
}

// A custom image is a file of the user's folder: its size is read from its
// header before it is decoded (decoded, it takes 4 bytes a pixel for every
// style that names it), a larger image than a pointer is drawn is kept
// scaled down, and only a regular file is read (a FIFO would block the
// start for good).
TEST(PointerStyles, ACustomImageIsReadByItsSizeFirstAndKeptNoLargerThanAPointer)
{
    SettingsFolder folder;
    PVPlistManager store;
    const auto picture = [](int width, int height, const QString& name) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(PVFilePathManager::filePath(name), "PNG"));
    };
    // The 600 by 300 picture is shown at kSide by kSide/2: the longer side is brought to kSide and
    // the 2:1 ratio is kept. A side of 2048 is read, while 2049 is refused even though the height
    // is within the limit.
    constexpr int kSide = PVPointerImageFile::kMostSide;
    const struct
    {
        const char* name;
        QSize file; // empty: not made as a picture
        QSize shown; // empty: no image
    } cases[] = {
        {"small.png", {64, 32}, {64, 32}},
        {"wide.png", {600, 300}, {kSide, kSide / 2}},
        {"most.png", {2048, 2048}, {kSide, kSide}},
        {"past-the-most.png", {2049, 2048}, {}},
        {"no-picture.png", {}, {}},
        {"fifo.png", {}, {}},
    };
    for (const auto& c : cases) {
        if (!c.file.isEmpty()) {
            picture(c.file.width(), c.file.height(), c.name);
        }
    }
    // This file has the right name but holds text, so decoding fails and a warning is logged.
    writeBytes(PVFilePathManager::filePath("no-picture.png"), "just text");
    // The FIFO takes the name fifo.png, and FifoWatch tells afterwards whether anything opened it.
    FifoWatch fifo(PVFilePathManager::filePath("fifo.png"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case ties every warning to its own image.
        LogCapture log;
        // The style is built straight from a record map, without a manager.
        const PVPointerStyle style(QVariantMap{{"_id", 9}, {"tag", 1}, {"image_name", c.name}});
        EXPECT_EQ(style.image().isNull(), c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(style.image().size(), c.shown);
        }
        const std::vector<DXLogEntry> entries = log.entries();
        const bool warned = std::any_of(entries.begin(), entries.end(),
                                        [](const DXLogEntry& entry) { return entry.level == DXLogLevelWarn; });
        EXPECT_EQ(warned, c.shown.isEmpty()) << "an image not shown says why";
    }
    // Only regular files are read, so the FIFO is never opened and nothing waits on it.
    EXPECT_FALSE(fifo.opened());
    // problemOf gives the reason a file is refused as text, and an empty string when it can be
    // read.
    EXPECT_FALSE(PVPointerImageFile::problemOf(PVFilePathManager::filePath("past-the-most.png")).isEmpty());
    EXPECT_EQ(PVPointerImageFile::problemOf(PVFilePathManager::filePath("most.png")), QString());
}

TEST(PointerStyles, EveryBuiltInStyleOfANameSharesOneDecodedImage)
{
    SettingsFolder folder;
    PVPlistManager store;
    QVariantList styles;
    for (int id = 1; id <= 20; ++id) {
        // Twenty records alternate tags 0 and 2, and all name the same resource image.
        styles.append(QVariantMap{{"_id", id}, {"tag", id % 2 == 0 ? 0 : 2}, {"image_name", "pointer_red_dot"}});
    }
    store.updateToWholeData(styles, "Pointer_Style");
    PVPointerStyleManager manager(store);
    ASSERT_EQ(manager.allPointerStyles().size(), 20);
    const QImage& first = manager.allPointerStyles().first().image();
    ASSERT_FALSE(first.isNull());
    for (const PVPointerStyle& style : manager.allPointerStyles()) {
        // The same constBits pointer for every style shows that one pixel buffer is shared rather
        // than decoded once per style.
        EXPECT_EQ(style.image().constBits(), first.constBits()) << style._id();
    }
}

} // namespace
