/*
 * Tests how PVModelManager, PVDevice and PVDongle work on top of a PVPlistManager store and a
 * PVPointerStyleManager. Building a PVModelManager seeds a "General" record with the default
 * choices when the store has none, and exposes that record as the settings device. A PVDevice
 * keeps its edited values apart from the record it was read from. Edits make it dirty, the two
 * page resets bring the stored values back, and syncronizedDeviceDictWithPropertiesAndUpdate
 * writes the edits to the store. PVDongle adds, finds, updates and removes paired devices by
 * serial ID, each backed by a record in the same store.
 */
#include "log/DXLogConfig.h"
#include "settings/PVDevice.h"
#include "settings/PVDongle.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"

#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so comparing the bytes before and after a
// call still holds when no settings file exists. The tests use it to show that a call did not
// rewrite the file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Yields the record only when exactly one matches the serial ID. None or several give an empty
// map, so the checks on its fields fail instead of reading an arbitrary match.
QVariantMap onlyRecordOf(const PVPlistManager& store, const QString& serialId)
{
    const QVariantList records = store.queryDevices({serialId});
    return records.size() == 1 ? records.first().toMap() : QVariantMap();
}

// A fresh settings folder with its store and styles.
class DeviceModel : public ::testing::Test
{
  protected:
    /// Stores `records` as the whole "Device_Status".
    void storeRecords(const QVariantList& records) { store_.updateToWholeData(records, "Device_Status"); }

    // Declared first, so by member order the folder is set up before store_ loads.
    SettingsFolder folder_;
    PVPlistManager store_;
    // Built from store_, which must therefore be declared before it.
    PVPointerStyleManager styles_{store_};
};

TEST_F(DeviceModel, FirstStartStoresAGeneralRecordWithTheDefaults)
{
    // Precondition: the seeding checked below is done by the model, not by the store on its own.
    ASSERT_TRUE(store_.queryDevices({"General"}).isEmpty());
    PVModelManager model(store_, styles_);
    const QVariantMap general = onlyRecordOf(store_, "General");
    // The seeded record carries _id 1 and the five defaults: button 0, size 1, speed 2, desktop 2,
    // style 1.
    EXPECT_EQ(general.value("_id").toULongLong(), 1u);
    EXPECT_EQ(general.value("button_setting").toULongLong(), 0u);
    EXPECT_EQ(general.value("pointer_size").toULongLong(), 1u);
    EXPECT_EQ(general.value("pointer_speed").toULongLong(), 2u);
    EXPECT_EQ(general.value("present_desktop").toULongLong(), 2u);
    EXPECT_EQ(general.value("pointer_style_id").toULongLong(), 1u);

    const PVDevice& device = model.settingDevice();
    EXPECT_EQ(device.buttonSetting.value(), 0u);
    EXPECT_EQ(device.pointerSize(), 1u);
    EXPECT_EQ(device.pointerSpeed.value(), 2u);
    EXPECT_EQ(device.presentDesktop(), 2u);
    ASSERT_TRUE(device.pointerStyle().has_value());
    EXPECT_EQ(device.pointerStyle()->_id(), 1u);
    EXPECT_EQ(device.serialID(), QString("General"));
    // Right after loading, the properties equal the stored record, so nothing counts as edited.
    EXPECT_FALSE(device.isDirty());
    EXPECT_TRUE(model.currentDongle().pairedDevices().empty());

    // A second model on the same store finds the record and must not append another.
    PVModelManager again(store_, styles_);
    EXPECT_EQ(store_.queryDevices({"General"}).size(), 1);
}

TEST(DeviceModelWithoutStore, AStoreThatCannotWriteStillGivesTheDefaultSettingsDevice)
{
    // A plain file where the document folder belongs: nothing can be stored.
    SettingsFolder folder;
    QFile blocker(folder.document());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PVPlistManager store;
    PVPointerStyleManager styles{store};
    PVModelManager model(store, styles);

    // The write failed, so the store holds no record, yet the model's device still carries the
    // defaults in memory.
    EXPECT_TRUE(store.queryDevices({"General"}).isEmpty());
    const PVDevice& device = model.settingDevice();
    EXPECT_EQ(device.serialID(), QString("General"));
    EXPECT_EQ(device.buttonSetting.value(), 0u);
    EXPECT_EQ(device.pointerSize(), 1u);
    EXPECT_EQ(device.pointerSpeed.value(), 2u);
    EXPECT_EQ(device.presentDesktop(), 2u);
}

TEST_F(DeviceModel, DefaultDictionaryHoldsExactlyTheFiveSettings)
{
    // QVariantMap keeps its keys sorted, so the list is in alphabetical order, not in the order
    // the settings were added.
    const QVariantMap defaults = PVDevice::defalutDeviceDict();
    EXPECT_EQ(defaults.keys(), (QStringList{"button_setting", "pointer_size", "pointer_speed",
                                            "pointer_style_id", "present_desktop"}));
    const std::unique_ptr<PVDevice> device = PVDevice::initWithDefaultValues();
    // A device made from defaults alone has no facts: empty serial and product IDs, battery 0 and
    // no firmware.
    EXPECT_EQ(device->serialID(), QString(""));
    EXPECT_EQ(device->productID(), QString(""));
    EXPECT_EQ(device->battery(), 0u);
    EXPECT_FALSE(device->firmwareVersion().has_value());
}

TEST_F(DeviceModel, EachEditedSettingMakesTheDeviceDirtyUntilItsPageIsReset)
{
    PVModelManager model(store_, styles_);
    PVDevice& device = model.settingDevice();
    // Both page resets run after each edit, so the device is no longer dirty whichever page the
    // edit belongs to, and every edit starts from the stored values.
    const QList<std::pair<const char*, std::function<void()>>> edits = {
        {"button mode", [&] { device.buttonSetting.set(PVButtonModeMagnifier); }},
        {"size", [&] { device.setPointerSize(2); }},
        {"speed", [&] { device.pointerSpeed.set(4); }},
        {"present desktop", [&] { device.setPresentDesktop(PVPresentDesktopExtended); }},
        {"style", [&] { device.setPointerStyle(*styles_.pointerStyleAtPKID(3)); }},
        {"no style", [&] { device.setPointerStyle(std::nullopt); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        EXPECT_TRUE(device.isDirty());
        device.resetButtonSettingPageByDeviceDict();
        device.resetPointerStylePageByDeviceDict();
        EXPECT_FALSE(device.isDirty());
    }
    // Battery and firmware are facts, not choices, so changing them leaves the device not dirty.
    device.setBattery(80);
    device.setFirmwareVersion(QString("1.2.3"));
    EXPECT_FALSE(device.isDirty());
}

TEST_F(DeviceModel, ButtonPageResetRestoresTheStoredMode)
{
    PVModelManager model(store_, styles_);
    PVDevice& device = model.settingDevice();
    device.buttonSetting.set(PVButtonModeCursor);
    device.setPointerSize(0);
    // Syncing makes cursor mode and size 0 the stored values, so the reset below returns to them
    // rather than to the defaults.
    device.syncronizedDeviceDictWithPropertiesAndUpdate();
    device.buttonSetting.set(PVButtonModeHighlighter);
    EXPECT_TRUE(device.isDirty());
    device.resetButtonSettingPageByDeviceDict();
    EXPECT_EQ(device.buttonSetting.value(), static_cast<quint64>(PVButtonModeCursor));
    // Size 0 was stored by the sync, so it is unchanged after the reset as well.
    EXPECT_EQ(device.pointerSize(), 0u);
    EXPECT_FALSE(device.isDirty());
}

TEST_F(DeviceModel, PointerDefaultsAreEditsThatKeepTheButtonModeAndReachTheFileOnlyWhenStored)
{
    // Every pointer choice in this stored record differs from its default (style 3, size 2, speed
    // 0, desktop 1, button mode 4), so each reset below is visible.
    storeRecords({QVariantMap{{"_id", 1},
                              {"serial_id", "General"},
                              {"button_setting", 4},
                              {"pointer_size", 2},
                              {"pointer_speed", 0},
                              {"present_desktop", 1},
                              {"pointer_style_id", 3}}});
    PVModelManager model(store_, styles_);
    PVDevice& device = model.settingDevice();
    EXPECT_EQ(device.pointerStyle()->_id(), 3u);
    const QByteArray before = fileBytes(folder_.settingsFile());

    // Changes only the in-memory properties of the pointer page: the checks below find the
    // defaults, while the button mode and the file's bytes stay as they were.
    device.resetPointerStyleToDefault();
    EXPECT_EQ(device.pointerStyle()->_id(), 1u);
    EXPECT_EQ(device.pointerSize(), 1u);
    EXPECT_EQ(device.pointerSpeed.value(), 2u);
    EXPECT_EQ(device.presentDesktop(), 2u);
    EXPECT_EQ(device.buttonSetting.value(), 4u);
    EXPECT_EQ(fileBytes(folder_.settingsFile()), before);
    // The defaults are edits: dropping the pointer page's edits goes back to
    // what is stored.
    EXPECT_TRUE(device.isDirty());
    device.resetPointerStylePageByDeviceDict();
    EXPECT_EQ(device.pointerStyle()->_id(), 3u);
    EXPECT_EQ(device.pointerSize(), 2u);
    EXPECT_EQ(device.pointerSpeed.value(), 0u);
    EXPECT_EQ(device.presentDesktop(), 1u);
    EXPECT_FALSE(device.isDirty());

    // Setting the defaults and then syncing is how they reach the file; button mode 4 is written
    // back unchanged.
    device.resetPointerStyleToDefault();
    device.syncronizedDeviceDictWithPropertiesAndUpdate();
    const QVariantMap stored = onlyRecordOf(store_, "General");
    EXPECT_EQ(stored.value("pointer_style_id").toULongLong(), 1u);
    EXPECT_EQ(stored.value("pointer_size").toULongLong(), 1u);
    EXPECT_EQ(stored.value("pointer_speed").toULongLong(), 2u);
    EXPECT_EQ(stored.value("present_desktop").toULongLong(), 2u);
    EXPECT_EQ(stored.value("button_setting").toULongLong(), 4u);
}

TEST_F(DeviceModel, StoringADeviceWithoutARecordAppendsOneAndAnAbsentFirmwareKeepsTheStoredOne)
{
    PVModelManager model(store_, styles_);
    // Replaces the whole device list with the seeded General record (_id 1) plus A1 (_id 2), so
    // after _id 1 and 2 the next new record gets _id 3.
    storeRecords(store_.queryDevices({"General"}) +
                 QVariantList{QVariantMap{{"_id", 2}, {"serial_id", "A1"}, {"firmware_version", "0.9"}}});

    // B7 has no record yet, and its dictionary carries only the two IDs.
    PVDevice fresh(QVariantMap{{"serial_id", "B7"}, {"product_id", "P-100"}}, store_, styles_);
    fresh.setBattery(55);
    fresh.setFirmwareVersion(QString("2.0"));
    fresh.syncronizedDeviceDictWithPropertiesAndUpdate();
    const QVariantMap appended = onlyRecordOf(store_, "B7");
    EXPECT_EQ(appended.value("_id").toULongLong(), 3u);
    EXPECT_EQ(appended.value("battery").toULongLong(), 55u);
    EXPECT_EQ(appended.value("firmware_version").toString(), QString("2.0"));
    EXPECT_EQ(appended.value("product_id").toString(), QString("P-100"));
    // A device record without choices reads as the defaults.
    EXPECT_EQ(appended.value("pointer_style_id").toULongLong(), 1u);
    EXPECT_EQ(appended.value("pointer_speed").toULongLong(), 2u);

    PVDevice known(onlyRecordOf(store_, "A1"), store_, styles_);
    ASSERT_EQ(known.firmwareVersion(), QString("0.9"));
    // nullopt means no firmware is known, so the dirty dictionary leaves the key out. The store
    // keeps "0.9" while battery 12 is written.
    known.setFirmwareVersion(std::nullopt);
    known.setBattery(12);
    known.syncronizedDeviceDictWithPropertiesAndUpdate();
    EXPECT_FALSE(known.dirtyDeviceDict().contains("firmware_version"));
    const QVariantMap stored = onlyRecordOf(store_, "A1");
    EXPECT_EQ(stored.value("firmware_version").toString(), QString("0.9"));
    EXPECT_EQ(stored.value("battery").toULongLong(), 12u);
    EXPECT_EQ(stored.value("_id").toULongLong(), 2u);
    // Excluding no serial ID lists all three records: General, A1 and the appended B7.
    EXPECT_EQ(store_.queryDevicesNotContains({}).size(), 3);
}

// The device's facts (the choices are OddSettingsValue's).
TEST_F(DeviceModel, FactsOfTheWrongTypeReadAsEmptyOrZeroWithAWarning)
{
    // Captures the warnings logged while the device reads the record below.
    LogCapture log;
    // Each fact here has a type that does not fit: an integer serial, a list as product ID, a
    // boolean battery and an integer firmware.
    const QVariantMap record{{"_id", 4},
                             {"serial_id", 17},
                             {"product_id", QVariantList{}},
                             {"battery", true},
                             {"firmware_version", 5}};
    PVDevice device(record, store_, styles_);
    // The integer serial is not converted to text but reads as empty, which is why the warning
    // names the device "".
    EXPECT_EQ(device.serialID(), QString(""));
    EXPECT_EQ(device.productID(), QString(""));
    EXPECT_EQ(device.battery(), 0u);
    EXPECT_FALSE(device.firmwareVersion().has_value());
    EXPECT_TRUE(log.contains(DXLogLevelWarn,
                             "The setting \"battery\" of device \"\" holds no whole number of 0 or more"));
    // A string holding a whole number is accepted and converted, while a missing battery reads as
    // 0.
    EXPECT_EQ(PVDevice(QVariantMap{{"serial_id", "A"}, {"battery", "80"}}, store_, styles_).battery(), 80u);
    EXPECT_EQ(PVDevice(QVariantMap{{"serial_id", "A"}}, store_, styles_).battery(), 0u);
}

TEST_F(DeviceModel, ButtonModeObserversHearEverySetAlsoOfTheSameValue)
{
    PVModelManager model(store_, styles_);
    QObject observer;
    std::vector<std::pair<quint64, quint64>> heard;
    // With false, registering adds no entry: the expected list starts with the first set.
    model.settingDevice().buttonSetting.startObserving(
        &observer, [&heard](quint64 oldValue, quint64 newValue) { heard.emplace_back(oldValue, newValue); },
        false);
    // Setting the current value 0 still reaches the observer, as (0, 0).
    model.settingDevice().buttonSetting.set(0);
    model.settingDevice().buttonSetting.set(2);
    // The reset also goes through the observed property, reporting the return from 2 to the stored
    // 0.
    model.settingDevice().resetButtonSettingPageByDeviceDict();
    EXPECT_EQ(heard, (std::vector<std::pair<quint64, quint64>>{{0, 0}, {0, 2}, {2, 0}}));
}

TEST_F(DeviceModel, PairedDevicesComeAndGoByTheirSerialId)
{
    PVModelManager model(store_, styles_);
    PVDongle& dongle = model.currentDongle();
    LogCapture log;
    EXPECT_EQ(dongle.deviceWithSerialID("X"), nullptr);
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "No such paired serial ID X"));
    const QByteArray before = fileBytes(folder_.settingsFile());
    // A battery update for an unknown serial ID changes nothing on disk.
    dongle.updateBattery(40, "X");
    EXPECT_EQ(fileBytes(folder_.settingsFile()), before);

    dongle.addDevice("Development");
    // A newly paired device's record holds only its _id and serial ID.
    EXPECT_EQ(onlyRecordOf(store_, "Development").keys(), (QStringList{"_id", "serial_id"}));
    ASSERT_EQ(dongle.pairedDevices().size(), 1u);
    EXPECT_EQ(dongle.pairedDevices()[0]->serialID(), QString("Development"));
    dongle.updateBattery(40, "Development");
    EXPECT_EQ(dongle.deviceWithSerialID("Development")->battery(), 40u);

    // Removal drops both the in-memory device and its record, and leaves the General record in
    // place.
    dongle.removeDevice("Development");
    EXPECT_TRUE(dongle.pairedDevices().empty());
    EXPECT_TRUE(store_.queryDevices({"Development"}).isEmpty());
    EXPECT_EQ(store_.queryDevices({"General"}).size(), 1);
}

TEST_F(DeviceModel, TwoRecordsOfOneSerialIdAnswerTheFirstWithAWarning)
{
    // Both records share the serial ID; only their _id and battery tell them apart.
    storeRecords({QVariantMap{{"_id", 1}, {"serial_id", "Twin"}, {"battery", 10}},
                  QVariantMap{{"_id", 2}, {"serial_id", "Twin"}, {"battery", 20}}});
    PVDongle dongle(store_, styles_);
    LogCapture log;
    const std::shared_ptr<PVDevice> device = dongle.deviceWithSerialID("Twin");
    ASSERT_NE(device, nullptr);
    // The record listed first, with battery 10, is the one returned.
    EXPECT_EQ(device->battery(), 10u);
    EXPECT_TRUE(
        log.contains(DXLogLevelWarn, "There are too many paired devices that have the same serial ID Twin"));
}

} // namespace
