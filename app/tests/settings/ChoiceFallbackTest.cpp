// A choice of the general settings that the program cannot take as it stands
// (a word, a real with a fraction, a negative number, 2^64-1, a boolean, a
// date, a number past its choices) or that is missing reads as its default;
// the user reading the terminal is told so in one line at the level the
// program prints, naming the keys. A choice the program takes says nothing.

#include "log/DXLogConfig.h"
#include "settings/PVDevice.h"
#include "support/DamagedPropertyLists.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

// Named: the sources of a test program are compiled together.
namespace choiceFallbackTest {

/// The general settings of a user who chose every setting.
QVariantMap usersGeneral()
{
    return QVariantMap{
        {"_id", 1},           {"serial_id", "General"}, {"button_setting", 4},  {"pointer_size", 0},
        {"pointer_speed", 3}, {"present_desktop", 1},   {"pointer_style_id", 3}};
}

/// The printed Alert lines that name `key`.
int linesNaming(const LogCapture& log, const char* key)
{
    int lines = 0;
    for (const DXLogEntry& entry : log.entries()) {
        const bool printed = DXLogConfig::sharedInstance().canLog(entry.tag, entry.level);
        if (printed && entry.text.find(std::string("\"") + key + "\"") != std::string::npos) {
            ++lines;
        }
    }
    return lines;
}

/// Stands for 2^64-1 until the XML is written: the writers take no integer
/// past 2^63-1.
constexpr qlonglong kLargestPlaceholder = 987'654'321'987;

TEST(ChoiceFallback, EveryChoiceReadAsItsDefaultIsToldOnceInAPrintedLineNamingItsKey)
{
    const char* const keys[] = {"button_setting", "pointer_size", "pointer_speed", "present_desktop",
                                "pointer_style_id"};
    const struct
    {
        const char* name;
        /// The value in place of the user's; invalid: the key is missing.
        std::function<QVariant(const QVariant& users)> value;
        bool told;
    } rows[] = {
        {"the user's number", [](const QVariant& users) { return users; }, false},
        {"the user's number as a text", [](const QVariant& users) { return QVariant(users.toString()); },
         false},
        {"a word", [](const QVariant&) { return QVariant(QString("fast")); }, true},
        {"a real with a fraction", [](const QVariant&) { return QVariant(1.5); }, true},
        {"a negative number", [](const QVariant&) { return QVariant(qlonglong{-1}); }, true},
        {"2^64-1", [](const QVariant&) { return QVariant(kLargestPlaceholder); }, true},
        {"a boolean", [](const QVariant&) { return QVariant(true); }, true},
        {"a date", [](const QVariant&) { return QVariant::fromValue(PlistDate{3.0}); }, true},
        {"missing", [](const QVariant&) { return QVariant(); }, true},
    };
    for (const char* key : keys) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(key) + " as " + row.name);
            SettingsFolder folder;
            ASSERT_TRUE(QDir().mkpath(folder.document()));
            QVariantMap general = usersGeneral();
            if (const QVariant value = row.value(general.value(key)); value.isValid()) {
                general.insert(key, value);
            } else {
                general.remove(key);
            }
            QVariantMap root = resourceRoot();
            root.insert("Device_Status", QVariantList{general});
            writeBytes(
                folder.settingsFile(),
                xmlPlist(root).replace("<integer>" + QByteArray::number(kLargestPlaceholder) + "</integer>",
                                       "<integer>18446744073709551615</integer>"));

            LogCapture log;
            const std::unique_ptr<StartedSettings> started = startSettings();
            EXPECT_EQ(linesNaming(log, key), row.told ? 1 : 0);
            // The window asks nothing of the user for it.
            EXPECT_TRUE(started->notices.isEmpty());
            // Told at the start only, not at each look at the choices.
            PVDevice& device = started->model->settingDevice();
            EXPECT_FALSE(device.isDirty());
            device.resetPointerStylePageByDeviceDict();
            EXPECT_EQ(linesNaming(log, key), row.told ? 1 : 0);
        }
    }
}

} // namespace choiceFallbackTest
