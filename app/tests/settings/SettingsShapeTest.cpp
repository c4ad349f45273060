// What the settings store keeps of a file the reader accepts: every such
// file is written back with the user's settings in it, whatever it holds at
// whichever level, and what multiplies the work of a start (records by the
// ten thousand, files of the document folder) is bounded by what a user can
// have.

#include "settings/PVDevice.h"
#include "settings/PVDongle.h"
#include "settings/PVFilePathManager.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsShape.h"
#include "support/DamagedPropertyLists.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QVariantList manyRecords(qsizetype count, const std::function<QVariantMap(qsizetype)>& make)
{
    QVariantList records;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        records.append(make(i));
    }
    return records;
}

/// The root in the binary form, each value an object of its own.
QByteArray binaryOf(const QVariantMap& root)
{
    BinaryPlist plist;
    return plist.bytes(plist.value(root));
}

/// Whether `out` holds the line `text` as the terminal shows an Alert line.
bool printsAlert(const StdoutCapture& out, const std::string& text)
{
    return out.text().find("[Alert] " + text + "\n") != std::string::npos;
}

/// Whether `out` holds an Alert line about the settings file.
bool printsSettingsAlert(const StdoutCapture& out)
{
    const std::string text = out.text();
    for (std::size_t at = text.find("[Alert] "); at != std::string::npos;
         at = text.find("[Alert] ", at + 1)) {
        const std::size_t end = text.find('\n', at);
        if (text.substr(at, end - at).find("settings file") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Every file below is taken by the reader in the binary form, and its XML
// form is past what the reader takes: written as it stands, every store of
// the settings would fail. Whatever the level and the kind of value, the
// store keeps the user's settings, stores the next change and reads it back
// at the next start.
TEST(SettingsShape, EveryFileTheReaderTakesIsWrittenBackWithTheUsersSettings)
{
    const QString ampersands(1 << 14, QLatin1Char('&'));
    const QVariantList sevenMebibytes(7, QByteArray(1 << 20, '\x7f'));
    const struct
    {
        const char* name;
        std::function<void(QVariantMap&)> hostile;
    } cases[] = {
        {"16 Ki \"&\" under an unknown key of the General record",
         [&](QVariantMap& root) { setInRecord(root, "Device_Status", 0, "notes", ampersands); }},
        {"16 Ki \"&\" deeper under an unknown key of the General record",
         [&](QVariantMap& root) {
             setInRecord(root, "Device_Status", 0, "extra", QVariantMap{{"inner", QVariantList{ampersands}}});
         }},
        {"16 Ki \"&\" under an unknown key of a style",
         [&](QVariantMap& root) { setInRecord(root, "Pointer_Style", 2, "notes", ampersands); }},
        {"16 Ki \"&\" under an unknown key of LatestAppVersion",
         [&](QVariantMap& root) { root.insert("LatestAppVersion", QVariantMap{{"Version", "1.0"}, {"notes", ampersands}}); }},
        {"16 Ki \"&\" under an unknown top-level key",
         [&](QVariantMap& root) { root.insert("Attachments", ampersands); }},
        {"16 Ki \"&\" as the version of LatestAppVersion",
         [&](QVariantMap& root) { root.insert("LatestAppVersion", QVariantMap{{"Version", ampersands}}); }},
        {"16 Ki \"&\" as the General record's firmware version",
         [&](QVariantMap& root) { setInRecord(root, "Device_Status", 0, "firmware_version", ampersands); }},
        {"16 Ki \"&\" as a style's image name",
         [&](QVariantMap& root) { setInRecord(root, "Pointer_Style", 1, "image_name", ampersands); }},
        {"7 MiB of data under an unknown key of the General record",
         [&](QVariantMap& root) { setInRecord(root, "Device_Status", 0, "attachments", sevenMebibytes); }},
        {"7 MiB of data as the General record's product id",
         [&](QVariantMap& root) { setInRecord(root, "Device_Status", 0, "product_id", sevenMebibytes); }},
        {"60,000 pointer styles",
         [](QVariantMap& root) {
             QVariantList styles = root.value("Pointer_Style").toList();
             styles.append(manyRecords(60'000, [](qsizetype i) {
                 return QVariantMap{{"_id", 100 + i}, {"tag", 0}, {"image_name", "pointer_red_dot"}};
             }));
             root.insert("Pointer_Style", styles);
         }},
        {"60,000 device records",
         [](QVariantMap& root) {
             QVariantList devices = root.value("Device_Status").toList();
             devices.append(manyRecords(60'000, [](qsizetype i) {
                 return QVariantMap{{"_id", 2 + i}, {"serial_id", QString("D%1").arg(i)}, {"battery", 50}};
             }));
             root.insert("Device_Status", devices);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        QVariantMap root = userRoot();
        c.hostile(root);
        const QByteArray binary = binaryOf(root);
        ASSERT_TRUE(PVPropertyList::withinReadBounds(binary));
        ASSERT_FALSE(PVPropertyList::withinReadBounds(PVPropertyList::toXml(root))) << "not hostile";
        writeBytes(folder.settingsFile(), binary);
        const StdoutCapture out;
        {
            const std::unique_ptr<StartedSettings> started = startSettings();
            ASSERT_TRUE(started->notices.isEmpty()) << "the file is used, not set aside";
            PVDevice& device = started->model->settingDevice();
            EXPECT_EQ(device.buttonSetting.value(), 3u);
            EXPECT_EQ(device.pointerSize(), 0u);
            device.pointerSpeed.set(4);
            device.syncronizedDeviceDictWithPropertiesAndUpdate();
            EXPECT_TRUE(started->notices.isEmpty()) << "the change is stored";
        }
        EXPECT_TRUE(printsSettingsAlert(out)) << "what is left out is told on the terminal\n" << out.text();
        EXPECT_TRUE(PVPropertyList::withinReadBounds(readBytes(folder.settingsFile())));
        const std::unique_ptr<StartedSettings> next = startSettings();
        EXPECT_TRUE(next->notices.isEmpty());
        EXPECT_EQ(next->model->settingDevice().buttonSetting.value(), 3u);
        EXPECT_EQ(next->model->settingDevice().pointerSize(), 0u);
        EXPECT_EQ(next->model->settingDevice().pointerSpeed.value(), 4u);
    }
}

// Records past what a user can have are left out at the start, the ones the
// user's settings need first: the General record, the style it chooses and
// the import tile, wherever they stand.
TEST(SettingsShape, RecordsPastWhatAUserCanHaveAreLeftOutKeepingTheOnesTheSettingsNeed)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    QVariantMap root = userRoot();
    setInRecord(root, "Device_Status", 0, "pointer_style_id", 70'000);
    QVariantList devices = manyRecords(30'000, [](qsizetype i) {
        return QVariantMap{{"_id", 2 + i}, {"serial_id", QString("D%1").arg(i)}};
    });
    devices << 7 << "no record" << root.value("Device_Status").toList().first();
    root.insert("Device_Status", devices);
    QVariantList styles = manyRecords(30'000, [](qsizetype i) {
        return QVariantMap{{"_id", 100 + i}, {"tag", 0}, {"image_name", "pointer_red_dot"}};
    });
    styles.append(QVariantMap{{"_id", 70'000}, {"tag", 0}, {"image_name", "pointer_blue_ring"}});
    styles.append(QVariantMap{{"_id", 70'001}, {"tag", 2}, {"image_name", "pointer_import_tile"}});
    root.insert("Pointer_Style", styles);
    writeBytes(folder.settingsFile(), binaryOf(root));

    const StdoutCapture out;
    const std::unique_ptr<StartedSettings> started = startSettings();
    ASSERT_TRUE(started->notices.isEmpty());
    EXPECT_EQ(started->store->queryDevicesNotContains({}).size(), PVSettingsShape::kMostDeviceRecords);
    EXPECT_EQ(static_cast<qsizetype>(started->model->currentDongle().pairedDevices().size()),
              PVSettingsShape::kMostDeviceRecords - 1);
    const PVDevice& device = started->model->settingDevice();
    EXPECT_EQ(device.buttonSetting.value(), 3u);
    ASSERT_TRUE(device.pointerStyle().has_value());
    EXPECT_EQ(device.pointerStyle()->_id(), 70'000u);

    const QList<PVPointerStyle>& listed = started->styles->allPointerStyles();
    EXPECT_EQ(listed.size(), PVSettingsShape::kMostPointerStyles);
    EXPECT_EQ(listed.last().pointerTag(), PVPointerTagImport) << "the import tile stays";
    // The program's own styles, which the file lacks, are put back and
    // kept.
    for (const quint64 id : {1, 2, 3, 4, 5}) {
        EXPECT_NE(started->styles->pointerStyleAtPKID(id), nullptr) << id;
    }
    // A user reading the terminal learns what was left out.
    EXPECT_TRUE(printsAlert(out,
                            "The settings file holds 30007 records in Pointer_Style; 64 are kept, the most "
                            "the program reads"))
        << out.text();
    EXPECT_TRUE(printsAlert(out,
                            "The settings file holds 30001 records in Device_Status; 16 are kept, the most "
                            "the program reads"))
        << out.text();
    EXPECT_TRUE(
        printsAlert(out, "2 entries of Device_Status in the settings file are no records; they are dropped"))
        << out.text();
}

// Every file of the document folder that no style names becomes a style at
// the start, each a rewrite of the settings file and a tile of the grid: a
// folder of many files gives no more styles than the settings keep, and no
// later addition passes that bound either.
TEST(SettingsShape, AFolderOfManyImagesGivesNoMoreStylesThanTheSettingsKeep)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    constexpr int kFiles = 100;
    for (int i = 0; i < kFiles; ++i) {
        writeBytes(PVFilePathManager::filePath(QString("stray%1.png").arg(i, 3, 10, QLatin1Char('0'))), "x");
    }
    const StdoutCapture out;
    const std::unique_ptr<StartedSettings> started = startSettings();
    const qsizetype builtIn = resourceRoot().value("Pointer_Style").toList().size();
    EXPECT_EQ(started->store->queryAllPointerStyle().size(), PVSettingsShape::kMostPointerStyles);
    const qsizetype left = kFiles - (PVSettingsShape::kMostPointerStyles - builtIn);
    EXPECT_TRUE(printsAlert(out, QString("%1 files of the document folder do not become pointer styles: the "
                                         "settings keep at most 64")
                                     .arg(left)
                                     .toStdString()))
        << out.text();
    started->store->addPointerStyle("one-more.png");
    EXPECT_EQ(started->store->queryAllPointerStyle().size(), PVSettingsShape::kMostPointerStyles);
}

} // namespace
