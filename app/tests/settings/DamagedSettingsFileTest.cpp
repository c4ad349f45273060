// The settings store over damaged files, and the model the program starts
// from: whatever stands at the settings path, the program starts, keeps
// what was there aside, says so once and writes the defaults.

#include "settings/PVDevice.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "settings/PVPropertyList.h"
#include "support/DamagedPropertyLists.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool isFifo(const QString& path)
{
    struct stat info = {};
    // lstat looks at the entry itself, not at what a link names, so only a FIFO standing at the
    // path counts; a path with no entry makes lstat fail and gives false.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Each case puts one kind of damage at the settings path and expects a start that loads anyway,
// with that entry moved aside unchanged, one notice naming where it went, and the defaults both on
// disk and in the model.
TEST(DamagedSettingsFile, IsKeptAsideAndTheModelStartsFromTheDefaults)
{
    struct Case
    {
        // Filled in after the case is built for the byte cases, since the bytes helper leaves it
        // null.
        const char* name;
        // Puts the damaged entry at the settings path it is given.
        std::function<void(const QString&)> place;
        // Given the path the entry was kept at, tells whether what is there is still what was
        // placed.
        std::function<bool(const QString&)> keptAsIs;
    };
    // Builds a case from file contents; both lambdas capture the bytes by value, so they still
    // hold them after the loop that made the case has moved on.
    const auto bytes = [](QByteArray content) {
        return Case{nullptr, [content](const QString& path) { writeBytes(path, content); },
                    [content](const QString& aside) { return readBytes(aside) == content; }};
    };
    std::vector<Case> cases;
    // Each of these is a property list that the start is expected to refuse and keep aside; the
    // last is read by the parser but fails on its root being a list of two numbers.
    const std::pair<const char*, QByteArray> files[] = {
        {"XML of 100,000 nested arrays", nestedArraysXml(100'000)},
        {"binary of 100,000 nested arrays", nestedArraysBinary(100'000)},
        {"NUL byte inside a string", nulInsideStringXml()},
        {"NUL character inside a binary key", nulInsideKeyBinary()},
        {"a root that is no dictionary", PVPropertyList::toXml(QVariantList{1, 2})},
    };
    for (const auto& [name, content] : files) {
        Case c = bytes(content);
        c.name = name;
        cases.push_back(c);
    }
    // A FIFO's check asks that the kept entry is still a FIFO, so the entry must have been moved
    // as it is and not copied by reading its contents. An ASSERT inside the lambda ends only the
    // lambda; the case still runs and fails later.
    cases.push_back(
        {"FIFO",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         isFifo});
    // A folder with an entry in it; finding that entry under the kept path shows the whole folder
    // was moved rather than an empty one made there.
    cases.push_back({"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); },
                     [](const QString& aside) { return QFileInfo::exists(aside + "/inside"); }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        // Placed before the start, so the damage is what the start finds at the path.
        c.place(folder.settingsFile());
        LogCapture log;
        const std::unique_ptr<StartedSettings> started = startSettings();

        // Loaded even though nothing at the path could be read: the store starts from the
        // defaults.
        ASSERT_TRUE(started->store->isLoaded());
        const QStringList aside = keptAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(c.keptAsIs(aside.first()));
        // The notice names the kept path, not the settings path, so the user can find what was
        // there.
        ASSERT_EQ(started->notices.size(), 1) << "said once";
        EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::SetAside);
        EXPECT_EQ(started->notices.first().path, aside.first());

        // A regular file of the defaults, with the model's record in it.
        EXPECT_TRUE(QFileInfo(folder.settingsFile()).isFile());
        // Read back from disk, so this checks what was written, not only what the model holds.
        const QVariantMap onDisk = PVPropertyList::readFile(folder.settingsFile()).toMap();
        EXPECT_EQ(onDisk.value("Pointer_Style"), resourceRoot().value("Pointer_Style"));
        EXPECT_EQ(onDisk.value("Device_Status").toList().size(), 1);
        const PVDevice& device = started->model->settingDevice();
        EXPECT_EQ(device.serialID(), "General");
        // The defaults: button 0, pointer size 1, speed 2, presentation desktop 2, pointer style
        // 1.
        EXPECT_EQ(device.buttonSetting.value(), 0u);
        EXPECT_EQ(device.pointerSize(), 1u);
        EXPECT_EQ(device.pointerSpeed.value(), 2u);
        EXPECT_EQ(device.presentDesktop(), 2u);
        ASSERT_TRUE(device.pointerStyle().has_value());
        EXPECT_EQ(device.pointerStyle()->_id(), 1u);
    }
}

// A known section of another type gives way to the resource's. Only the
// devices hold choices of the user's: losing them keeps the file aside and
// tells; the styles come back from the resource and the document folder,
// and the latest version seen online is the server's to tell again.
TEST(DamagedSettingsFile, ASectionThatCannotBeUsedIsReplacedAndTheOthersKept)
{
    // The user's own values here, 3 and 0, differ from the defaults, 0 and 1, so the last checks
    // can tell a kept record from a default one.
    const QVariantMap general{
        {"_id", 1}, {"serial_id", "General"}, {"button_setting", 3}, {"pointer_size", 0}};
    const QVariantMap latest{{"Version", "3.1"}};
    // Its image is written to the document folder below, so losing the styles section does not
    // lose the image.
    const QVariantMap custom{{"_id", 9}, {"tag", 1}, {"image_name", "mine.png"}};
    QVariantList styles = resourceRoot().value("Pointer_Style").toList();
    styles.append(custom);
    const QVariantMap sound{{"Version", 1},
                            {"Device_Status", QVariantList{general}},
                            {"Pointer_Style", styles},
                            {"LatestAppVersion", latest}};
    struct Case
    {
        const char* name;
        const char* section;
        QVariant damaged;
        bool told;
    };
    // Each case swaps one section for a value of the wrong type and leaves the others sound; only
    // the devices section, which holds the user's choices, is told.
    const Case cases[] = {
        {"styles as a dictionary", "Pointer_Style", QVariantMap{{"_id", 1}}, false},
        {"devices as a string", "Device_Status", QString("General"), true},
        {"latest version as a list", "LatestAppVersion", QVariantList{"3.1"}, false},
    };
    // All five general choices are reported lost, in this order, when the devices section cannot
    // be used.
    const QList<PVSettingsLoss> generalSettings{
        PVSettingsLoss::ButtonSetting, PVSettingsLoss::PointerSize, PVSettingsLoss::PointerSpeed,
        PVSettingsLoss::PresentationScreen, PVSettingsLoss::PointerStyle};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        // A copy per case, so each case damages only its own section.
        QVariantMap root = sound;
        root.insert(c.section, c.damaged);
        ASSERT_TRUE(PVPropertyList::writeFile(folder.settingsFile(), root));
        writeBytes(folder.document() + "/mine.png", "the user's image");
        // Taken before the start, to compare with what is kept aside.
        const QByteArray original = readBytes(folder.settingsFile());
        const std::unique_ptr<StartedSettings> started = startSettings();

        const QStringList aside = keptAside(folder);
        if (c.told) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readBytes(aside.first()), original)
                << "the whole file is kept, the bad section with it";
            ASSERT_EQ(started->notices.size(), 1);
            EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::SetAside);
            EXPECT_EQ(started->notices.first().lost, generalSettings);
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(started->notices.isEmpty());
        }

        QVariantMap expected = sound;
        // A section the resource lacks is expected gone, not replaced.
        if (resourceRoot().contains(c.section)) {
            expected.insert(c.section, resourceRoot().value(c.section));
        } else {
            expected.remove(c.section);
        }
        // The custom style had 9 in the sound file; rebuilt from the folder it is expected as 6.
        if (QString(c.section) == "Pointer_Style") {
            // The user's image comes back from the document folder.
            expected.insert(c.section, expected.value(c.section).toList() << QVariantMap{
                                           {"_id", 6}, {"tag", 1}, {"image_name", "mine.png"}});
        }
        // What the store keeps is what the next write stores.
        started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
        const QVariantMap onDisk = PVPropertyList::readFile(folder.settingsFile()).toMap();
        // Only the two sections that are not devices are compared on disk; the devices are checked
        // through the model below.
        for (const char* key : {"Pointer_Style", "LatestAppVersion"}) {
            EXPECT_EQ(onDisk.value(key), expected.value(key)) << key;
        }
        // The model's record: the stored one when its section was sound.
        const bool devicesKept = QString(c.section) != "Device_Status";
        // Kept: the stored 3 and 0; replaced: the defaults 0 and 1.
        EXPECT_EQ(started->model->settingDevice().buttonSetting.value(), devicesKept ? 3u : 0u);
        EXPECT_EQ(started->model->settingDevice().pointerSize(), devicesKept ? 0u : 1u);
    }
}

TEST(DamagedSettingsFile, AStringXmlCannotCarryIsLeftOutAndTheDevicesAreWrittenAgain)
{
    // The binary form holds a NUL inside the General record's firmware
    // version: every later write of the devices would be refused with it.
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    // Each call adds an object and returns the number that dict and array take to refer to it.
    BinaryPlist plist;
    const uint32_t serialKey = plist.string("serial_id");
    const uint32_t serial = plist.string("General");
    const uint32_t firmwareKey = plist.string("firmware_version");
    // The literal is split so that "\0" is a NUL followed by "2"; written as one, "\02" would be a
    // single octal escape. The length 4 is given because a string built from a pointer stops at
    // the NUL: '1', '.', NUL, '2'.
    const uint32_t firmware = plist.utf16String(std::u16string(u"1.\0"
                                                               "2",
                                                               4));
    // Only the serial and the firmware version: every choice is missing and reads as its default.
    const uint32_t record = plist.dict({{serialKey, serial}, {firmwareKey, firmware}});
    const uint32_t devices = plist.array({record});
    const uint32_t devicesKey = plist.string("Device_Status");
    writeBytes(folder.settingsFile(), plist.bytes(plist.dict({{devicesKey, devices}})));
    const std::unique_ptr<StartedSettings> started = startSettings();
    EXPECT_TRUE(keptAside(folder).isEmpty()) << "the firmware version is no choice of the user's";
    EXPECT_TRUE(started->notices.isEmpty());
    // The version with the NUL is not taken at all.
    EXPECT_FALSE(started->model->settingDevice().firmwareVersion().has_value());
    // A change to the user's choices makes the devices section be written again.
    started->model->settingDevice().setPointerSize(2);
    started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
    EXPECT_TRUE(started->notices.isEmpty());
    const QVariantMap stored = started->store->queryDevices({"General"}).value(0).toMap();
    EXPECT_EQ(stored.value("pointer_size").toInt(), 2) << "the devices are written again";
}

TEST(DamagedSettingsFile, SharedCopiesPastTheBudgetSetTheFileAsideAndTheNextStartReadsWhatTheUserStored)
{
    // A megabyte string named 100 times under a key the program does not
    // read: 100 MiB for the parser.
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    BinaryPlist plist;
    // 1 << 20 is 1,048,576 bytes; the array refers 100 times to this one object, so the file holds
    // it once.
    const uint32_t shared = plist.string(QByteArray(1 << 20, 's'));
    const uint32_t attachments = plist.array(std::vector<uint32_t>(100, shared));
    const uint32_t general = plist.dict({{plist.string("serial_id"), plist.string("General")}});
    const uint32_t devices = plist.array({general});
    writeBytes(folder.settingsFile(),
               plist.bytes(plist.dict({{plist.string("Device_Status"), devices},
                                       {plist.string("Attachments"), attachments}})));
    // Kept to compare byte for byte with what is set aside.
    const QByteArray hostile = readBytes(folder.settingsFile());
    {
        // Inside a block so this start is gone before the next one reads the file.
        const std::unique_ptr<StartedSettings> started = startSettings();
        const QStringList aside = keptAside(folder);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readBytes(aside.first()), hostile);
        ASSERT_EQ(started->notices.size(), 1);
        EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::SetAside);
        PVDevice& device = started->model->settingDevice();
        // Choices made after the set-aside must reach the new file.
        device.buttonSetting.set(4);
        device.setPointerSize(0);
        device.syncronizedDeviceDictWithPropertiesAndUpdate();
    }
    const std::unique_ptr<StartedSettings> next = startSettings();
    EXPECT_TRUE(next->notices.isEmpty());
    // Still one: the next start neither keeps the new file aside nor tells again.
    EXPECT_EQ(keptAside(folder).size(), 1);
    EXPECT_EQ(next->model->settingDevice().buttonSetting.value(), 4u);
    EXPECT_EQ(next->model->settingDevice().pointerSize(), 0u);
}

// A file the reader takes may grow when written as XML (data as base64, "&"
// as "&amp;"): the keys the program does not read are dropped rather than
// the file written past what the next start reads. 7 MiB of data cross the
// file's size as base64; 16 Ki "&" in one string cost, as references decoded
// one after the other, 2.5 times what the reader allows, in a file of 80 KB.
TEST(DamagedSettingsFile, UnknownKeysAreDroppedWhenTheWrittenFileWouldBePastTheReadersBounds)
{
    const struct
    {
        const char* name;
        QVariant unknown;
        bool kept;
    } cases[] = {
        {"7 MiB of data, base64 in XML", QVariantList(7, QByteArray(1 << 20, '\x7f')), false},
        {"a string of 16 Ki \"&\"", QString(1 << 14, QLatin1Char('&')), false},
        {"a few bytes", QVariantList{QByteArray("kept"), QString("a&b")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        // A user's file with button 3 and pointer size 0, as the checks below read them.
        QVariantMap root = userRoot();
        root.insert("Attachments", c.unknown);
        // Written in the binary form, which the reader takes within its
        // bounds.
        BinaryPlist plist;
        const QByteArray binary = plist.bytes(plist.value(root));
        // Asserted so that any refusal comes from the XML written later, not from this file.
        ASSERT_TRUE(PVPropertyList::withinReadBounds(binary));
        writeBytes(folder.settingsFile(), binary);
        // Made before the start so it holds the line logged at the write.
        LogCapture log;
        {
            const std::unique_ptr<StartedSettings> started = startSettings();
            ASSERT_TRUE(started->notices.isEmpty());
            PVDevice& device = started->model->settingDevice();
            EXPECT_EQ(device.buttonSetting.value(), 3u) << "the user's file is read";
            // A change, so the start writes the file again as XML, where the unknown keys would
            // grow.
            device.pointerSpeed.set(4);
            device.syncronizedDeviceDictWithPropertiesAndUpdate();
        }
        // The alert is there exactly when the keys were dropped.
        EXPECT_EQ(log.contains(DXLogLevelAlert,
                               "The keys Attachments of the settings file are dropped: with them "
                               "the file would be past the bounds it is read within"),
                  !c.kept);
        const QVariantMap onDisk = PVPropertyList::readFile(folder.settingsFile()).toMap();
        EXPECT_EQ(onDisk.contains("Attachments"), c.kept);
        // The user's choices, the speed 4 among them, survive the dropping; nothing is set aside.
        const std::unique_ptr<StartedSettings> next = startSettings();
        EXPECT_TRUE(next->notices.isEmpty());
        EXPECT_TRUE(keptAside(folder).isEmpty());
        EXPECT_EQ(next->model->settingDevice().buttonSetting.value(), 3u);
        EXPECT_EQ(next->model->settingDevice().pointerSize(), 0u);
        EXPECT_EQ(next->model->settingDevice().pointerSpeed.value(), 4u);
    }
}

TEST(DamagedSettingsFile, ASymbolicLinkAtTheSettingsPathIsReplacedAndItsTargetLeftAlone)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    // Outside the settings folder, so a write through the link would show up in the target.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("shared.plist");
    ASSERT_TRUE(PVPropertyList::writeFile(target, userRoot()));
    const QByteArray targetBytes = readBytes(target);
    // The settings path is a symbolic link to the user's file.
    ASSERT_TRUE(QFile::link(target, folder.settingsFile()));
    {
        const std::unique_ptr<StartedSettings> started = startSettings();
        EXPECT_TRUE(started->notices.isEmpty());
        PVDevice& device = started->model->settingDevice();
        EXPECT_EQ(device.buttonSetting.value(), 3u) << "read through the link";
        device.setPointerSize(2);
        device.syncronizedDeviceDictWithPropertiesAndUpdate();
    }
    // Unchanged: the write replaced the link instead of following it.
    EXPECT_EQ(readBytes(target), targetBytes);
    const QFileInfo written(folder.settingsFile());
    EXPECT_FALSE(written.isSymLink());
    EXPECT_TRUE(written.isFile());
    const std::unique_ptr<StartedSettings> next = startSettings();
    // The new regular file holds the user's 3 as read through the link and the 2 set after.
    EXPECT_EQ(next->model->settingDevice().buttonSetting.value(), 3u);
    EXPECT_EQ(next->model->settingDevice().pointerSize(), 2u);
}

TEST(DamagedSettingsFile, ChoicesTheProgramDoesNotKnowReadAsTheirDefaults)
{
    struct Case
    {
        const char* key;
        qlonglong stored;
        quint64 read;
    };
    // Each row gives a stored value and what it reads as: for example button 5 and -1 read as 0
    // while 4 stays, pointer size 3 reads as 1 while 2 stays, speed 5 reads as 2 while 4 stays.
    const Case cases[] = {
        {"button_setting", 4, 4},  {"button_setting", 5, 0},  {"button_setting", -1, 0},
        {"present_desktop", 2, 2}, {"present_desktop", 3, 2}, {"present_desktop", 1000, 2},
        {"pointer_size", 2, 2},    {"pointer_size", 3, 1},    {"pointer_speed", 4, 4},
        {"pointer_speed", 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        SettingsFolder folder;
        PVPlistManager store;
        PVPointerStyleManager styles(store);
        // The default record with one key changed, so only that key is under test.
        QVariantMap record = PVDevice::defalutDeviceDict();
        record.insert("serial_id", "General");
        record.insert(c.key, c.stored);
        // Built straight on a store and a style manager, without a start.
        PVDevice device(record, store, styles);
        // Picks the getter for the row's key; any key not named reads the speed.
        const quint64 read = QString(c.key) == "button_setting"    ? device.buttonSetting.value()
                             : QString(c.key) == "present_desktop" ? device.presentDesktop()
                             : QString(c.key) == "pointer_size"    ? device.pointerSize()
                                                                   : device.pointerSpeed.value();
        EXPECT_EQ(read, c.read);
        // Reading a value as its default is no edit, so nothing marks the record to be written
        // back.
        EXPECT_FALSE(device.isDirty()) << "nothing was edited";
    }
}

TEST(SettingsNotices, AFolderThatCannotBeWrittenIsToldOnceWithWhatFailed)
{
    SettingsFolder folder;
    // A file where the document folder should be: it cannot be made.
    writeBytes(folder.document(), "x");
    LogCapture log;
    const std::unique_ptr<StartedSettings> started = startSettings();
    // Not loaded, unlike a damaged file: there is no folder to write into.
    EXPECT_FALSE(started->store->isLoaded());
    ASSERT_EQ(started->notices.size(), 1);
    EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::CannotSave);
    EXPECT_EQ(started->notices.first().failure, PVSettingsNotice::Failure::FolderNotCreated);
    EXPECT_EQ(started->notices.first().path, folder.document());
    EXPECT_TRUE(log.contains(DXLogLevelAlert, "Settings cannot be saved: the folder " +
                                                  folder.document().toStdString() + " cannot be created"));

    // Two later changes of different sections, each failing the same way.
    started->model->settingDevice().setPointerSize(0);
    started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
    started->store->addPointerStyle("x.png");
    // Still one notice; each failed change goes to the log instead.
    EXPECT_EQ(started->notices.size(), 1) << "told once, not at every change";
    const std::string expected = "The change of Device_Status is not saved: the folder " +
                                 folder.document().toStdString() + " cannot be created";
    EXPECT_TRUE(log.contains(DXLogLevelAlert, expected));
}

TEST(SettingsNotices, AWriteRefusedLaterIsToldOnceAndNoticesWaitForTheirReader)
{
    SettingsFolder folder;
    PVPlistManager store;
    // The file's place taken by a folder with an entry: every write fails.
    ASSERT_TRUE(QFile::remove(folder.settingsFile()));
    ASSERT_TRUE(QDir().mkpath(folder.settingsFile() + "/inside"));
    // Both writes fail before any handler is set.
    store.addPointerStyle("a.png");
    store.addPointerStyle("b.png");
    QList<PVSettingsNotice> notices;
    // The notice held back is handed over when the handler is set: one, though two writes failed.
    store.setNoticeHandler([&notices](const PVSettingsNotice& notice) { notices.append(notice); });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().kind, PVSettingsNotice::Kind::CannotSave);
    EXPECT_EQ(notices.first().failure, PVSettingsNotice::Failure::FileNotWritten);
    EXPECT_EQ(notices.first().path, folder.settingsFile());
    ASSERT_TRUE(notices.first().error.has_value());
    // The system's reason, for the user's language: a folder in the way.
    EXPECT_EQ(notices.first().error->cause, PVFileError::Cause::System);
    EXPECT_EQ(notices.first().error->systemError, EISDIR);
    // A third failure after the handler is set adds no notice.
    store.addPointerStyle("c.png");
    EXPECT_EQ(notices.size(), 1);
}

} // namespace
