/*
 * Tests PVPlistManager, the store of device records, pointer styles and other settings kept in a
 * plist file in the document folder. On first start the file is seeded from the resource at
 * defaultResourcePath. Each start turns stray image files into custom styles (tag 1), drops custom
 * styles whose image is gone, and removes hidden leftovers of writes that were cut short. Writes
 * go to a hidden new file that is then renamed over the old one, so this file replaces rename in
 * order to kill a forked child at that moment. Refused or invalid writes leave the file and the
 * in-memory data as they were, and an unreadable file is set aside before the defaults return.
 */
#include "settings/PVPlistManager.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVPointerImageFile.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVPropertyList.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Set in a child process only: its first rename of a hidden new file (the
/// rename by which a write of the program's ends) kills it, as the end of
/// the program at that moment would.
std::atomic<bool> killedAtTheRename{false};

} // namespace

// Defining the C rename here makes the program's calls reach this function first. RTLD_NEXT finds
// the next definition, normally the C library's, which does the real rename; the lookup runs once,
// on the first call.
extern "C" int rename(const char* from, const char* to)
{
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    const char* name = std::strrchr(from, '/');
    // Only a source whose last path component starts with '.' is cut, and a path without '/' never
    // is. While the flag is unset, every rename passes straight through.
    if (killedAtTheRename && name != nullptr && name[1] == '.') {
        // SIGKILL cannot be caught or ignored, so no destructor or handler runs, just as when the
        // program ends at that instant.
        std::raise(SIGKILL);
    }
    return next(from, to);
}

namespace {

// A failed ASSERT here only returns from this helper; the test goes on with the failure recorded.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte, so the entry is a non-empty regular file.
    file.write("x");
}

// Reads the file on disk, apart from any store's memory, so comparisons show what was actually
// written.
QVariantMap fileRoot(const SettingsFolder& folder)
{
    return PVPropertyList::readFile(folder.settingsFile()).toMap();
}

QList<quint64> idsOf(const QVariantList& records)
{
    QList<quint64> ids;
    for (const QVariant& record : records) {
        ids.append(record.toMap().value("_id").toULongLong());
    }
    return ids;
}

TEST(SettingsStore, FirstStartSeedsAWritableFileFromTheResource)
{
    SettingsFolder folder;
    PVPlistManager store;
    ASSERT_TRUE(store.isLoaded());
    ASSERT_TRUE(QFileInfo::exists(folder.settingsFile()));
    // The seeded copy must be writable by its owner, or every later save would fail.
    EXPECT_TRUE(QFileInfo(folder.settingsFile()).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(fileRoot(folder), PVPropertyList::readFile(PVPlistManager::defaultResourcePath()).toMap());
    EXPECT_EQ(store.deviceSettingDict(), fileRoot(folder));
    EXPECT_GE(store.resourceVersion(), 1);

    // The resource offers style 1 and an import tile.
    const QVariantList styles = store.queryAllPointerStyle();
    EXPECT_TRUE(idsOf(styles).contains(1));
    // The import tile (tag 2) sorts after every other style.
    EXPECT_EQ(styles.last().toMap().value("tag").toULongLong(), 2u);
}

TEST(SettingsStore, OnlyStrayImagesBecomeCustomStyles)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document() + "/dcd"));
    ASSERT_TRUE(QDir().mkpath(folder.document() + "/folder.png"));
    // Besides image-like names, the folder holds folders, a hidden file, Thumbs.db and a "plist"
    // file; only three names become styles.
    for (const char* name : {"photo.png", "a.jpeg", ".DS_Store", "Thumbs.db", "other.plist", "noextension"}) {
        touch(folder.document() + "/" + name);
    }
    PVPlistManager store;
    QStringList custom;
    QList<quint64> customIds;
    // The largest style ID in the resource; new custom styles are numbered on from it.
    const quint64 builtInLargest = 5;
    for (const QVariant& record : store.queryAllPointerStyle()) {
        const QVariantMap style = record.toMap();
        if (style.value("tag").toULongLong() == 1) {
            custom.append(style.value("image_name").toString());
            customIds.append(style.value("_id").toULongLong());
        }
    }
    EXPECT_EQ(custom, (QStringList{"a.jpeg", "noextension", "photo.png"}));
    // In name order, the three images get IDs 6, 7 and 8.
    EXPECT_EQ(customIds, (QList<quint64>{builtInLargest + 1, builtInLargest + 2, builtInLargest + 3}));

    // At the next start the images are named by styles: nothing is added twice.
    PVPlistManager again;
    // Images already named by a style are not added again.
    EXPECT_EQ(again.queryAllPointerStyle().size(), store.queryAllPointerStyle().size());
}

// Custom styles whose image is gone from the document folder go at the
// start: each would be an empty tile that counts toward the six custom
// images offered, and six of them would hide the import tile. An entry of
// any kind at the image's name keeps its style.
TEST(SettingsStore, CustomStylesWhoseImagesAreGoneGoAtTheStart)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& document)> change;
        QStringList kept;
    } rows[] = {
        {"all six there", [](const QString&) {}, {"c0", "c1", "c2", "c3", "c4", "c5"}},
        {"one gone", [](const QString& d) { QFile::remove(d + "/c2"); }, {"c0", "c1", "c3", "c4", "c5"}},
        {"all gone",
         [](const QString& d) {
             for (int i = 0; i < 6; ++i) {
                 QFile::remove(d + QString("/c%1").arg(i));
             }
         },
         {}},
        {"a folder and a link to nothing in the place of two",
         [](const QString& d) {
             QFile::remove(d + "/c0");
             QFile::remove(d + "/c1");
             QDir(d).mkdir("c0");
             QFile::link(d + "/nothing", d + "/c1");
         },
         {"c0", "c1", "c2", "c3", "c4", "c5"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        {
            // The first store seeds the file before the six images exist. The second store finds
            // them, adding six custom styles to the resource's five.
            PVPlistManager store;
            for (int i = 0; i < 6; ++i) {
                touch(folder.document() + QString("/c%1").arg(i));
            }
            PVPlistManager withImages;
            ASSERT_EQ(withImages.queryAllPointerStyle().size(), 5 + 6);
        }
        // The change runs while no store is open, so the next store is the first to see it.
        row.change(folder.document());
        PVPlistManager store;
        PVPointerStyleManager styles(store);
        const auto customNames = [](const QVariantList& records) {
            QStringList names;
            for (const QVariant& record : records) {
                if (record.toMap().value("tag").toULongLong() == 1) {
                    names.append(record.toMap().value("image_name").toString());
                }
            }
            return names;
        };
        EXPECT_EQ(customNames(store.queryAllPointerStyle()), row.kept);
        // The removal is written to the file too, not made only in memory.
        EXPECT_EQ(customNames(fileRoot(folder).value("Pointer_Style").toList()), row.kept) << "stored";
        const bool importOffered = styles.allPointerStyles().last().pointerTag() == 2;
        // Six remaining custom styles hide the import tile, while fewer leave it last in the list.
        EXPECT_EQ(importOffered, row.kept.size() < 6);
    }
}

/// The hidden files of the document folder.
QStringList hiddenEntries(const SettingsFolder& folder)
{
    // QDir::System also lists links whose target is missing, so a leftover of any kind is counted.
    return QDir(folder.document())
        .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

/// Runs `write` in a child process that ends where the program's write
/// renames its new file; true when it ended so.
bool cutAtTheRename(const std::function<void()>& write)
{
    // Flushing first keeps output buffered before the fork from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The flag is set in the child only, so the parent's own renames are untouched.
        killedAtTheRename = true;
        write();
        // _Exit skips exit handlers and destructors. A child that gets here finished its write
        // without the cut rename and ends with status 3, which counts as false.
        std::_Exit(3);
    }
    int status = 0;
    // A failed fork (-1), a failed wait or any end other than SIGKILL gives false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

// A write the program's end cuts at the rename leaves the new file hidden
// beside the old one. The next start removes it, reads it as nothing (no
// image of a new style, no settings) and goes on from what was there
// before the write.
TEST(SettingsStore, AWriteCutAtTheRenameLeavesNothingTheNextStartReads)
{
    // Matches a hidden "DeviceSetting-" name with six letters or digits before ".plist".
    const QString settingsLeftover = "^\\.DeviceSetting-[A-Za-z0-9]{6}\\.plist$";
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(source.filePath("new.png"), "PNG"));
    const struct
    {
        const char* name;
        bool userStarted; // the user's settings are there before the write
        std::function<void()> write;
        /// The form of the new file the write leaves.
        QString leftover;
    } rows[] = {
        {"the first start's settings file", false, [] { PVPlistManager store; }, settingsLeftover},
        {"a store of the settings", true,
         [] {
             // Loads the user's settings, then the store of speed 4 is cut at its rename.
             PVPlistManager store;
             store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_speed", 4}});
         },
         settingsLeftover},
        {"an import of an image", true,
         [&source] {
             PVPlistManager store;
             // The image goes into the document folder under a fresh image name; the cut leaves it
             // hidden under that name with a six-character suffix.
             PVPointerImageFile::importImage(
                 source.filePath("new.png"),
                 PVFilePathManager::filePath(PVFilePathManager::createImageName()));
         },
         // The image's name: the time and a random number of up to four digits.
         "^\\.[0-9]{17}_[ 0-9]{3}[0-9]-[A-Za-z0-9]{6}$"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        QVariant before;
        // Seeds the settings and adds mine.png and speed 3. A second store then takes in mine.png
        // as a sixth style, so before holds the file as the user left it.
        if (row.userStarted) {
            PVPlistManager store;
            touch(folder.document() + "/mine.png");
            store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_speed", 3}});
            PVPlistManager again;
            before = fileRoot(folder);
            ASSERT_EQ(again.queryAllPointerStyle().size(), 6);
        }
        // The child has to die at the rename itself, or the checks below say nothing about a cut
        // write.
        ASSERT_TRUE(cutAtTheRename(row.write));
        const QStringList left = hiddenEntries(folder);
        // Exactly one leftover, of the form the row expects.
        ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
        EXPECT_TRUE(QRegularExpression(row.leftover).match(left.first()).hasMatch())
            << left.first().toStdString();

        PVPlistManager next;
        // Starting again removes the leftover.
        EXPECT_TRUE(hiddenEntries(folder).isEmpty()) << hiddenEntries(folder).join(", ").toStdString();
        if (row.userStarted) {
            // The cut write changed nothing the store reads: there is no style for the new image,
            // and speed is still 3.
            EXPECT_EQ(fileRoot(folder), before.toMap()) << "no new style, the store before the cut";
            EXPECT_EQ(next.queryDevices({"General"}).value(0).toMap().value("pointer_speed").toInt(), 3);
        } else {
            // Without earlier settings, the next start seeds afresh: the resource's five styles
            // and no custom one.
            EXPECT_EQ(next.queryAllPointerStyle().size(), 5);
        }
    }
}

// Only a leftover of the program's own files goes: the settings file's and
// an imported image's, each a regular file of the writer's form.
TEST(SettingsStore, OnlyALeftoverOfTheProgramsOwnWritesIsRemoved)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    // A leftover is a hidden regular file named like the settings file or an image, with exactly
    // six letters or digits appended. A changed count, suffix or stem, or a missing dot, keeps the
    // file.
    const struct
    {
        QString name;
        bool removed;
    } rows[] = {
        {".DeviceSetting-HwYMKD.plist", true},
        {".20261213164142016_2270-HMQTtn", true},
        {".20261213164142016_  42-abc123", true},
        {".DeviceSetting-HwYMK.plist", false},   // five in the unique part
        {".DeviceSetting-HwYMKDx.plist", false}, // seven
        {".DeviceSetting-HwYMKD.plist.x", false},
        {".Other-HwYMKD.plist", false}, // not a file the program writes
        {".my-notes-backup", false},
        {".20261213164142016-HMQTtn", false},
        {"DeviceSetting-HwYMKD.plist", false}, // not hidden
        {".DS_Store", false},
    };
    for (const auto& row : rows) {
        // Each name is made as a one-byte regular file before the store starts.
        touch(folder.document() + "/" + row.name);
    }
    // A folder and a link of a leftover's name are no writer's files.
    ASSERT_TRUE(QDir(folder.document()).mkdir(".DeviceSetting-FoLdEr.plist"));
    // The link points to mine.png, which does not exist in this folder, so the link is dangling.
    ASSERT_TRUE(
        QFile::link(folder.document() + "/mine.png", folder.document() + "/.20261213164142016_2270-LiNkEd"));
    PVPlistManager store;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // Removed names must be gone, and kept names must still exist.
        EXPECT_NE(QFileInfo::exists(folder.document() + "/" + row.name), row.removed);
    }
    EXPECT_TRUE(QFileInfo(folder.document() + "/.DeviceSetting-FoLdEr.plist").isDir());
    EXPECT_TRUE(QFileInfo(folder.document() + "/.20261213164142016_2270-LiNkEd").isSymLink());
}

TEST(SettingsStore, DeviceRecords)
{
    SettingsFolder folder;
    PVPlistManager store;
    LogCapture log;
    // Without choices, the record holds just _id 1 and the serial ID.
    store.insertOrUpdateDeviceSerialID("General", std::nullopt);
    EXPECT_EQ(store.queryDevices({"General"}),
              (QVariantList{QVariantMap{{"_id", 1}, {"serial_id", "General"}}}));

    // Development gets _id 2, the next after General.
    store.insertOrUpdateDeviceSerialID("Development",
                                       QVariantMap{{"button_setting", 2}, {"pointer_size", 0}});
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_speed", 4}, {"present_desktop", 1}});
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_speed", 3}});
    const QVariantMap general = store.queryDevices({"General"}).value(0).toMap();
    EXPECT_EQ(general.value("_id").toInt(), 1);
    EXPECT_EQ(general.value("pointer_speed").toInt(), 3);
    EXPECT_EQ(general.value("present_desktop").toInt(), 1); // not in the last statement: kept
    const QVariantMap development = store.queryDevicesNotContains({"General"}).value(0).toMap();
    EXPECT_EQ(development.value("_id").toInt(), 2);
    EXPECT_EQ(development.value("button_setting").toInt(), 2);
    EXPECT_EQ(idsOf(store.queryDevices({"General", "Development"})), (QList<quint64>{1, 2}));
    EXPECT_EQ(store.deviceSettingDict(), fileRoot(folder));

    const QVariantList before = fileRoot(folder).value("Device_Status").toList();
    // Removing an unknown serial ID leaves the file's device list unchanged.
    store.removeDeviceID("Unknown");
    EXPECT_EQ(fileRoot(folder).value("Device_Status").toList(), before);
    store.removeDeviceID("General");
    EXPECT_EQ(idsOf(fileRoot(folder).value("Device_Status").toList()), (QList<quint64>{2}));
    // None of these steps may log an alert.
    for (const DXLogEntry& entry : log.entries()) {
        EXPECT_NE(entry.level, DXLogLevelAlert) << entry.text;
    }
}

TEST(SettingsStore, StylesSortByTagThenId)
{
    SettingsFolder folder;
    QTemporaryDir resources;
    // The store is given this test's own resource in place of the default one.
    const QString resource = resources.path() + "/Native.plist";
    const auto style = [](int id, int tag) {
        return QVariantMap{{"_id", id}, {"tag", tag}, {"image_name", QString("s%1").arg(id)}};
    };
    // The styles are unordered: tag 0 holds 4 and 1, tag 1 holds 9, 7 and 3, and tag 2 holds 2.
    ASSERT_TRUE(PVPropertyList::writeFile(
        resource, QVariantMap{{"Version", 3},
                              {"Pointer_Style", QVariantList{style(9, 1), style(4, 0), style(2, 2),
                                                             style(7, 1), style(1, 0), style(3, 1)}}}));
    // The custom styles' images.
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    // Without their images, the custom styles would be dropped at start.
    for (const char* name : {"s9", "s7", "s3"}) {
        touch(folder.document() + "/" + name);
    }
    PVPlistManager store(resource);
    EXPECT_EQ(store.resourceVersion(), 3);
    // Sorted by tag, then by _id within a tag: 1 and 4, then 3, 7 and 9, then 2.
    EXPECT_EQ(idsOf(store.queryAllPointerStyle()), (QList<quint64>{1, 4, 3, 7, 9, 2}));

    // The new style gets _id 10, one past the largest ID 9, and tag 1, so it sorts at index 5,
    // just before the import tile.
    store.addPointerStyle("new.png");
    const QVariantMap added = store.queryAllPointerStyle().value(5).toMap();
    EXPECT_EQ(added, (QVariantMap{{"_id", 10}, {"tag", 1}, {"image_name", "new.png"}}));
    store.removePointerStyle(7);
    // An unknown _id is ignored.
    store.removePointerStyle(77);
    EXPECT_EQ(idsOf(store.queryAllPointerStyle()), (QList<quint64>{1, 4, 3, 9, 10, 2}));
    EXPECT_EQ(store.deviceSettingDict(), fileRoot(folder));
}

TEST(SettingsStore, NilValuesAndKeysWriteNothing)
{
    SettingsFolder folder;
    PVPlistManager store;
    // The modification time shows whether any of the calls below rewrote the file.
    const QDateTime before = QFileInfo(folder.settingsFile()).lastModified();
    LogCapture log;
    // A null value, a null key, or both: each is warned about and dropped.
    store.updateToWholeData(QVariant(), "pointer_size");
    store.updateToWholeData(QVariant(), QString());
    store.updateToWholeData(QString("v"), QString());
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "nil value to update at key pointer_size"));
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "nil value to update."));
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "update value v to nil key"));
    EXPECT_EQ(QFileInfo(folder.settingsFile()).lastModified(), before);
    EXPECT_FALSE(fileRoot(folder).contains("pointer_size"));
}

TEST(SettingsStore, OnlineVersionIsStoredWithItsDate)
{
    SettingsFolder folder;
    PVPlistManager store;
    // The one-second margins keep the check from depending on the exact instant the version is
    // stored.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    store.updateOnlineAppVersion("2.1");
    const QVariantMap latest = store.getOnlineAppVerion();
    EXPECT_EQ(latest.value("Version").toString(), "2.1");
    // The map holds only the version and its Updated date.
    EXPECT_EQ(latest.size(), 2);
    const QDateTime updated = latest.value("Updated").toDateTime();
    EXPECT_GE(updated, before);
    EXPECT_LE(updated, QDateTime::currentDateTimeUtc().addSecs(1));

    // Another reader of the file, as the next run is, sees the same.
    PVPlistManager nextRun;
    EXPECT_EQ(nextRun.getOnlineAppVerion().value("Version").toString(), "2.1");
    QFile file(folder.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The raw XML shows the key and a plist date element.
    EXPECT_TRUE(xml.contains("<key>LatestAppVersion</key>"));
    EXPECT_TRUE(xml.contains("<date>"));
}

TEST(SettingsStore, RefusedWriteIsReportedAndMemoryKeepsTheFile)
{
    SettingsFolder folder;
    PVPlistManager store;
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_size", 1}});
    // A non-empty folder standing at the file's name: the rename fails, also for root.
    const QVariantMap onDisk = fileRoot(folder);
    // The file is moved away so that a folder can take its name.
    ASSERT_TRUE(QFile::rename(folder.settingsFile(), folder.home() + "/kept.plist"));
    ASSERT_TRUE(QDir().mkpath(folder.settingsFile() + "/inside"));
    LogCapture log;
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_size", 2}});
    bool alerted = false;
    for (const DXLogEntry& entry : log.entries()) {
        alerted = alerted || (entry.level == DXLogLevelAlert && entry.text.find("Cannot save") == 0);
    }
    EXPECT_TRUE(alerted);
    // After the refused save, memory still equals the last written content, with size 1 rather
    // than 2.
    EXPECT_EQ(store.deviceSettingDict(), onDisk);
    EXPECT_EQ(store.queryDevices({"General"}).value(0).toMap().value("pointer_size").toInt(), 1);
}

TEST(SettingsStore, ValueXmlCannotCarryIsRefused)
{
    SettingsFolder folder;
    PVPlistManager store;
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"firmware_version", "1.0"}});
    QFile file(folder.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    LogCapture log;
    // XML 1.0 allows none of these control characters, so the value cannot be written.
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"firmware_version", QString("\x01\x02\x1b")}});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(store.queryDevices({"General"}).value(0).toMap().value("firmware_version").toString(), "1.0");
    EXPECT_TRUE(log.contains(DXLogLevelAlert,
                             "The value for Device_Status cannot be stored in the settings file; not saved"));
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndTheDefaultsReturn)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    {
        QFile broken(folder.settingsFile());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // A truncated plist that cannot be parsed.
        broken.write("<plist><dict><key>Version</key>");
    }
    LogCapture log;
    PVPlistManager store;
    // The store loads anyway, from the defaults written in place of the broken file.
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(fileRoot(folder), PVPropertyList::readFile(PVPlistManager::defaultResourcePath()).toMap());
    const QStringList aside = QDir(folder.document()).entryList({"DeviceSetting-unreadable-*.plist"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.document() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The set-aside copy keeps the broken bytes unchanged.
    EXPECT_EQ(kept.readAll(), "<plist><dict><key>Version</key>");
    bool alerted = false;
    for (const DXLogEntry& entry : log.entries()) {
        alerted = alerted || entry.level == DXLogLevelAlert;
    }
    EXPECT_TRUE(alerted);
    // The kept file ends in "plist": it never becomes a pointer style.
    for (const QVariant& style : store.queryAllPointerStyle()) {
        EXPECT_NE(style.toMap().value("tag").toInt(), 1);
    }
}

TEST(SettingsStore, StoreWithoutAFileWritesNothing)
{
    SettingsFolder folder;
    LogCapture log;
    // The resource path does not exist, so there is nothing to seed from.
    PVPlistManager store(folder.home() + "/missing-resource.plist");
    EXPECT_FALSE(store.isLoaded());
    EXPECT_TRUE(store.deviceSettingDict().isEmpty());
    store.insertOrUpdateDeviceSerialID("General", QVariantMap{{"pointer_size", 2}});
    store.addPointerStyle("x.png");
    // None of the writes creates the file, and nothing written is kept in memory.
    EXPECT_FALSE(QFileInfo::exists(folder.settingsFile()));
    EXPECT_TRUE(store.queryDevices({"General"}).isEmpty());
    EXPECT_TRUE(store.queryAllPointerStyle().isEmpty());
}

} // namespace
