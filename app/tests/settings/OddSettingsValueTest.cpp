// One value the settings file cannot carry back, anywhere in a user's file,
// in its binary and its XML form: the store leaves out that value, or the
// record it names, and nothing more. The user's choices stay through the
// first start, a store and the next start; the user is told only of a
// choice that was lost, and which.

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "settings/PVDevice.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsLoss.h"
#include "support/DamagedPropertyLists.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"
#include "ui/alert/PVSettingsAlert.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

/// The choices the settings window shows; a style of 0 is none.
struct Choices
{
    quint64 button;
    quint64 size;
    quint64 speed;
    quint64 screen;
    quint64 style;

    bool operator==(const Choices&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Choices& c)
{
    return out << "button " << c.button << ", size " << c.size << ", speed " << c.speed << ", screen "
               << c.screen << ", style " << c.style;
}

Choices shownChoices(const StartedSettings& started)
{
    const PVDevice& device = started.model->settingDevice();
    return Choices{device.buttonSetting.value(), device.pointerSize(), device.pointerSpeed.value(),
                   device.presentDesktop(), device.pointerStyle() ? device.pointerStyle()->_id() : 0};
}

const Choices kUsersChoices{4, 0, 3, 1, 3};

/// The file of a user who chose kUsersChoices, with a paired presenter, an
/// imported image and the latest version seen online.
QVariantMap usersFile()
{
    QVariantMap root = resourceRoot();
    root.insert("Device_Status",
                QVariantList{QVariantMap{{"_id", 1},
                                         {"serial_id", "General"},
                                         {"button_setting", 4},
                                         {"pointer_size", 0},
                                         {"pointer_speed", 3},
                                         {"present_desktop", 1},
                                         {"pointer_style_id", 3},
                                         {"battery", 80},
                                         {"firmware_version", "1.0"}},
                             QVariantMap{{"_id", 2}, {"serial_id", "Development"}, {"battery", 60}}});
    QVariantList styles = root.value("Pointer_Style").toList();
    styles.append(QVariantMap{{"_id", 6}, {"tag", 1}, {"image_name", "mine.png"}});
    root.insert("Pointer_Style", styles);
    root.insert("LatestAppVersion", QVariantMap{{"Version", "1.2.0"}});
    return root;
}

// Where the user's file keeps what.
constexpr qsizetype kGeneral = 0;
constexpr qsizetype kPresenter = 1;
constexpr qsizetype kChosenStyle = 2;   // _id 3
constexpr qsizetype kBuiltInStyle = 3;  // _id 4
constexpr qsizetype kImportedStyle = 5; // _id 6

void removeFromRecord(QVariantMap& root, const QString& section, qsizetype index, const QString& key)
{
    QVariantList records = root.value(section).toList();
    QVariantMap record = records[index].toMap();
    record.remove(key);
    records[index] = record;
    root.insert(section, records);
}

void removeRecord(QVariantMap& root, const QString& section, qsizetype index)
{
    QVariantList records = root.value(section).toList();
    records.removeAt(index);
    root.insert(section, records);
}

/// `root` as the file holds it once written and read.
QVariant asStored(const QVariant& root)
{
    return PVPropertyList::parse(PVPropertyList::toXml(root));
}

QString withControl(const char* before, char control, const char* after)
{
    return QString(before) + QChar(control) + QString(after);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

enum Forms
{
    Binary = 1,
    Xml = 2,
    BothForms = Binary | Xml,
};

TEST(OddSettingsValue, LeavesOutItselfAloneKeepsTheUsersChoicesThroughAStoreAndTellsOnlyWhatTheUserLost)
{
    using Loss = PVSettingsLoss;
    const struct
    {
        const char* name;
        /// Where the log says the values left out stood.
        const char* where;
        std::function<void(QVariantMap&)> odd;
        /// What the store keeps of the user's file; none: all of it.
        std::function<void(QVariantMap&)> kept;
        Choices shown;
        QList<PVSettingsLoss> lost;
        // A UID and a date that is no number have no XML form.
        int forms = BothForms;
    } rows[] = {
        {"a control character under an unknown key of the general settings",
         "Device_Status/0/note",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "note", withControl("a", 0x01, "b"));
         },
         nullptr,
         kUsersChoices,
         {}},
        {"U+FFFE under an unknown key of the general settings",
         "Device_Status/0/note",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "note", QString("a") + QChar(0xFFFE) + QString("b"));
         },
         nullptr,
         kUsersChoices,
         {}},
        {"a control character in the name of an unknown key of the general settings",
         "Device_Status/0/no\\u0001te",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, withControl("no", 0x01, "te"), "x");
         },
         nullptr,
         kUsersChoices,
         {}},
        {"a control character in the general settings' firmware version",
         "Device_Status/0/firmware_version",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "firmware_version", withControl("1.0", 0x01, "3"));
         },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "firmware_version"); },
         kUsersChoices,
         {}},
        {"NaN as the general settings' record number",
         "Device_Status/0/_id",
         [](QVariantMap& r) { setInRecord(r, "Device_Status", kGeneral, "_id", kNaN); },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "_id"); },
         kUsersChoices,
         {}},
        {"infinity under an unknown key of the general settings",
         "Device_Status/0/ratio",
         [](QVariantMap& r) { setInRecord(r, "Device_Status", kGeneral, "ratio", kInfinity); },
         nullptr,
         kUsersChoices,
         {}},
        {"a UID under an unknown key of the general settings",
         "Device_Status/0/archive",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "archive", QVariant::fromValue(PlistUid{7}));
         },
         nullptr,
         kUsersChoices,
         {},
         Binary},
        {"a control character under an unknown key of the paired presenter's record",
         "Device_Status/1/name",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kPresenter, "name", withControl("Presenter", 0x07, ""));
         },
         nullptr,
         kUsersChoices,
         {}},
        {"NaN under an unknown key of the paired presenter's record",
         "Device_Status/1/ratio",
         [](QVariantMap& r) { setInRecord(r, "Device_Status", kPresenter, "ratio", kNaN); },
         nullptr,
         kUsersChoices,
         {}},
        {"a control character in the paired presenter's serial id",
         "Device_Status/1/serial_id, Device_Status/1",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kPresenter, "serial_id", withControl("Dev", 0x01, ""));
         },
         [](QVariantMap& r) { removeRecord(r, "Device_Status", kPresenter); },
         kUsersChoices,
         {}},
        {"NaN as the file's version",
         "Version",
         [](QVariantMap& r) { r.insert("Version", kNaN); },
         [](QVariantMap& r) { r.remove("Version"); },
         kUsersChoices,
         {}},
        {"a control character in the name of an unknown top-level key",
         "Ex\\u001btra",
         [](QVariantMap& r) { r.insert(withControl("Ex", 0x1b, "tra"), "x"); },
         nullptr,
         kUsersChoices,
         {}},
        {"values that cannot be written deep inside an unknown top-level key",
         "Extra/1, Extra/2/k\\u0001, Extra/3",
         [](QVariantMap& r) {
             r.insert("Extra", QVariantList{1, withControl("a", 0x01, ""),
                                            QVariantMap{{withControl("k", 0x01, ""), 2}, {"ok", 3}}, kNaN});
         },
         [](QVariantMap& r) {
             r.insert("Extra", QVariantList{1, QVariantMap{{"ok", 3}}});
         },
         kUsersChoices,
         {}},
        {"a control character in the latest version seen online",
         "LatestAppVersion/Version",
         [](QVariantMap& r) {
             r.insert("LatestAppVersion", QVariantMap{{"Version", withControl("1.2", 0x01, "")}});
         },
         [](QVariantMap& r) { r.insert("LatestAppVersion", QVariantMap()); },
         kUsersChoices,
         {}},
        {"a date that is no number under an unknown key of a style",
         "Pointer_Style/3/added",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kBuiltInStyle, "added", QVariant::fromValue(PlistDate{kNaN}));
         },
         nullptr,
         kUsersChoices,
         {},
         Binary},
        {"an entry of the styles that is no record and cannot be written",
         "Pointer_Style/6",
         [](QVariantMap& r) { r.insert("Pointer_Style", r.value("Pointer_Style").toList() << kNaN); },
         nullptr,
         kUsersChoices,
         {}},
        {"a control character in a built-in style's image name",
         "Pointer_Style/3/image_name, Pointer_Style/3",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kBuiltInStyle, "image_name", withControl("pointer", 0x1b, ""));
         },
         [](QVariantMap& r) { removeRecord(r, "Pointer_Style", kBuiltInStyle); },
         kUsersChoices,
         {}},
        {"a control character in an imported style's image name",
         "Pointer_Style/5/image_name, Pointer_Style/5",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kImportedStyle, "image_name", withControl("x", 0x1b, ".png"));
         },
         [](QVariantMap& r) { removeRecord(r, "Pointer_Style", kImportedStyle); },
         kUsersChoices,
         {Loss::ImportedPointerImages}},
        {"a control character in the chosen style's image name",
         "Pointer_Style/2/image_name, Pointer_Style/2",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kChosenStyle, "image_name", withControl("blue", 0x01, ""));
         },
         [](QVariantMap& r) { removeRecord(r, "Pointer_Style", kChosenStyle); },
         {4, 0, 3, 1, 0},
         {Loss::PointerStyle}},
        {"NaN as the pointer speed",
         "Device_Status/0/pointer_speed",
         [](QVariantMap& r) { setInRecord(r, "Device_Status", kGeneral, "pointer_speed", kNaN); },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "pointer_speed"); },
         {4, 0, 0, 1, 3},
         {Loss::PointerSpeed}},
        {"a UID as the screen for the pointer",
         "Device_Status/0/present_desktop",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "present_desktop", QVariant::fromValue(PlistUid{1}));
         },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "present_desktop"); },
         {4, 0, 3, 0, 3},
         {Loss::PresentationScreen},
         Binary},
        {"infinities as the button setting and the pointer speed",
         "Device_Status/0/button_setting, Device_Status/0/pointer_speed",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "button_setting", kInfinity);
             setInRecord(r, "Device_Status", kGeneral, "pointer_speed", -kInfinity);
         },
         [](QVariantMap& r) {
             removeFromRecord(r, "Device_Status", kGeneral, "button_setting");
             removeFromRecord(r, "Device_Status", kGeneral, "pointer_speed");
         },
         {0, 0, 0, 1, 3},
         {Loss::ButtonSetting, Loss::PointerSpeed}},
    };
    const Loss everyLoss[] = {Loss::ButtonSetting,      Loss::PointerSize,  Loss::PointerSpeed,
                              Loss::PresentationScreen, Loss::PointerStyle, Loss::ImportedPointerImages};

    for (const auto& row : rows) {
        for (const Forms form : {Binary, Xml}) {
            if ((row.forms & form) == 0) {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + (form == Binary ? ", binary" : ", XML"));
            SettingsFolder folder;
            ASSERT_TRUE(QDir().mkpath(folder.document()));
            QVariantMap root = usersFile();
            row.odd(root);
            BinaryPlist binary;
            const QByteArray bytes = form == Binary ? binary.bytes(binary.value(root)) : xmlPlist(root);
            writeBytes(folder.settingsFile(), bytes);
            ASSERT_TRUE(PVPropertyList::readFile(folder.settingsFile()).isValid())
                << "the reader takes the file";
            ASSERT_FALSE(PVPropertyList::canHold(PVPropertyList::readFile(folder.settingsFile())))
                << "nothing odd in it";
            QVariantMap kept = usersFile();
            if (row.kept) {
                row.kept(kept);
            }

            {
                LogCapture log;
                const std::unique_ptr<StartedSettings> started = startSettings();
                EXPECT_TRUE(log.contains(DXLogLevelAlert, std::string("The values ") + row.where +
                                                              " of the settings file cannot be written back; "
                                                              "they are left out"));
                EXPECT_EQ(shownChoices(*started), row.shown);
                EXPECT_EQ(asStored(started->store->deviceSettingDict()), asStored(kept));
                const QStringList aside = keptAside(folder);
                if (row.lost.isEmpty()) {
                    EXPECT_TRUE(started->notices.isEmpty());
                    EXPECT_TRUE(aside.isEmpty());
                } else {
                    ASSERT_EQ(started->notices.size(), 1);
                    const PVSettingsNotice& notice = started->notices.first();
                    EXPECT_EQ(notice.kind, PVSettingsNotice::Kind::SetAside);
                    EXPECT_EQ(notice.lost, row.lost);
                    ASSERT_EQ(aside.size(), 1);
                    EXPECT_EQ(notice.path, aside.first());
                    EXPECT_EQ(readBytes(aside.first()), bytes) << "the file as it was";
                    const QString message = PVWithoutJoiners(PVSettingsAlertMessage(notice));
                    for (const Loss loss : everyLoss) {
                        EXPECT_EQ(message.contains(PVLocalizedText(PVSettingsLossName(loss))),
                                  row.lost.contains(loss))
                            << PVSettingsLossName(loss) << " in: " << message.toStdString();
                    }
                    EXPECT_TRUE(message.contains(QFileInfo(aside.first()).fileName()))
                        << message.toStdString();
                    EXPECT_FALSE(message.contains('%')) << message.toStdString();
                }
                PVDevice& device = started->model->settingDevice();
                device.buttonSetting.set(1);
                device.syncronizedDeviceDictWithPropertiesAndUpdate();
            }

            const std::unique_ptr<StartedSettings> next = startSettings();
            Choices stored = row.shown;
            stored.button = 1;
            EXPECT_EQ(shownChoices(*next), stored);
            EXPECT_TRUE(next->notices.isEmpty());
            EXPECT_EQ(keptAside(folder).size(), row.lost.isEmpty() ? 0 : 1);
            // What was kept is in the file, with the choices as stored.
            setInRecord(kept, "Device_Status", kGeneral, "button_setting", stored.button);
            setInRecord(kept, "Device_Status", kGeneral, "pointer_size", stored.size);
            setInRecord(kept, "Device_Status", kGeneral, "pointer_speed", stored.speed);
            setInRecord(kept, "Device_Status", kGeneral, "present_desktop", stored.screen);
            setInRecord(kept, "Device_Status", kGeneral, "pointer_style_id", stored.style);
            EXPECT_EQ(asStored(PVPropertyList::readFile(folder.settingsFile())), asStored(kept));
        }
    }
}

} // namespace
