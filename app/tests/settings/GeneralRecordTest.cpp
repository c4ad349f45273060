// The record of the general settings without its serial id "General": the
// key deleted by hand, a number, a text of other case or blanks, or a text
// that cannot be written back in its place. The one record that holds the
// general settings' choices and names no other owner is theirs: the user's
// choices show, the serial id is written back at once, and no second record
// of defaults comes beside it. Where two such records cannot be told apart,
// the file is kept aside and the user told that the choices must be made
// again.

#include "settings/PVDevice.h"
#include "settings/PVSettingsLoss.h"
#include "support/DamagedPropertyLists.h"
#include "support/LogCapture.h"
#include "support/SetAsideTold.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QDir>
#include <array>
#include <gtest/gtest.h>

// Named: the sources of a test program are compiled together.
namespace generalRecordTest {

/// The choices the settings window shows: button mode, size, speed, screen
/// and style.
using Choices = std::array<quint64, 5>;

Choices shownChoices(const StartedSettings& started)
{
    const PVDevice& device = started.model->settingDevice();
    return {device.buttonSetting.value(), device.pointerSize(), device.pointerSpeed.value(),
            device.presentDesktop(), device.pointerStyle() ? device.pointerStyle()->_id() : 0};
}

const Choices kUsersChoices{4, 0, 3, 1, 3};
const Choices kDefaults{0, 1, 2, 2, 1};

/// The general settings of kUsersChoices, without a serial id.
QVariantMap usersChoices()
{
    return QVariantMap{{"_id", 1},           {"button_setting", 4},  {"pointer_size", 0},
                       {"pointer_speed", 3}, {"present_desktop", 1}, {"pointer_style_id", 3}};
}

QVariantMap withSerial(QVariantMap record, const QVariant& serial)
{
    record.insert("serial_id", serial);
    return record;
}

const QVariantMap kPresenter{{"_id", 2}, {"serial_id", "Development"}, {"battery", 60}};

/// The serial ids of the device records of the file.
QVariantList serialsIn(const SettingsFolder& folder)
{
    QVariantList serials;
    for (const QVariant& record :
         PVPropertyList::readFile(folder.settingsFile()).toMap().value("Device_Status").toList()) {
        serials.append(record.toMap().value("serial_id"));
    }
    return serials;
}

TEST(GeneralRecord, WithoutItsSerialIdIsFoundByItsChoicesOrTheFileIsKeptAsideAndTheUserTold)
{
    using Loss = PVSettingsLoss;
    const QList<Loss> everyChoice{Loss::ButtonSetting, Loss::PointerSize, Loss::PointerSpeed,
                                  Loss::PresentationScreen, Loss::PointerStyle};
    const struct
    {
        const char* name;
        QVariantList devices;
        Choices shown;
        /// The serial ids of the records stored after the start.
        QVariantList stored;
        /// The choices the user is told are lost; the file is then kept aside.
        QList<Loss> lost;
        /// What the log says of the record, beginning so; none: nothing.
        const char* logged;
    } rows[] = {
        {"no serial id, the presenter's record after it",
         {usersChoices(), kPresenter},
         kUsersChoices,
         {"General", "Development"},
         {},
         "The general settings in Device_Status/0 of the settings file have lost their serial id"},
        {"no serial id, the presenter's record before it",
         {kPresenter, usersChoices()},
         kUsersChoices,
         {"Development", "General"},
         {},
         "The general settings in Device_Status/1 of the settings file have lost their serial id"},
        {"a number as the serial id",
         {withSerial(usersChoices(), 7), kPresenter},
         kUsersChoices,
         {"General", "Development"},
         {},
         "The general settings in Device_Status/0"},
        {"\"general\" as the serial id",
         {withSerial(usersChoices(), "general")},
         kUsersChoices,
         {"General"},
         {},
         "The general settings in Device_Status/0"},
        {"\"General\" with blanks around",
         {withSerial(usersChoices(), " General\n")},
         kUsersChoices,
         {"General"},
         {},
         "The general settings in Device_Status/0"},
        {"an empty serial id",
         {withSerial(usersChoices(), "")},
         kUsersChoices,
         {"General"},
         {},
         "The general settings in Device_Status/0"},
        {"a serial id that cannot be written back",
         {withSerial(usersChoices(), QString("Gene") + QChar(0x01) + "ral"), kPresenter},
         kUsersChoices,
         {"General", "Development"},
         {},
         "The general settings in Device_Status/0"},
        {"two records of choices without a serial id",
         {usersChoices(), kPresenter, withSerial(usersChoices(), 5)},
         kDefaults,
         {"Development", "General"},
         everyChoice,
         "The records Device_Status/0, Device_Status/2 of the settings file each hold general settings"},
        // As before: a record named "General" is the one used.
        {"a General record beside one without a serial id",
         {withSerial(usersChoices(), "General"), QVariantMap{{"_id", 3}, {"pointer_size", 2}}},
         kUsersChoices,
         {"General", QVariant()},
         {},
         nullptr},
        {"two General records",
         {withSerial(usersChoices(), "General"),
          withSerial(QVariantMap{{"_id", 3}, {"pointer_size", 2}}, "General")},
         kUsersChoices,
         {"General", "General"},
         {},
         "The settings file holds 2 records of the general settings; the first is used"},
        // No choice in the file to keep: the defaults, as at a first start.
        {"a presenter's record alone", {kPresenter}, kDefaults, {"Development", "General"}, {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        QVariantMap root = resourceRoot();
        root.insert("Device_Status", row.devices);
        const QByteArray bytes = xmlPlist(root);
        writeBytes(folder.settingsFile(), bytes);
        {
            LogCapture log;
            const std::unique_ptr<StartedSettings> started = startSettings();
            EXPECT_EQ(shownChoices(*started), row.shown);
            // Named again in the file at once, not at the next change.
            EXPECT_EQ(serialsIn(folder), row.stored);
            bool logged = false;
            for (const DXLogEntry& entry : log.entries()) {
                logged = logged || (row.logged != nullptr && entry.level == DXLogLevelAlert &&
                                    entry.text.starts_with(row.logged));
            }
            EXPECT_EQ(logged, row.logged != nullptr);
            expectSetAsideTold(*started, folder, bytes, row.lost);
            PVDevice& device = started->model->settingDevice();
            device.setPointerSize(2);
            device.syncronizedDeviceDictWithPropertiesAndUpdate();
        }
        // The next start reads what was stored, by its serial id.
        const std::unique_ptr<StartedSettings> next = startSettings();
        Choices stored = row.shown;
        stored[1] = 2;
        EXPECT_EQ(shownChoices(*next), stored);
        EXPECT_TRUE(next->notices.isEmpty());
        EXPECT_EQ(serialsIn(folder), row.stored);
    }
}

} // namespace generalRecordTest
