// One value the settings file cannot carry back, anywhere in a user's file,
// in its binary and its XML form: the store leaves out that value, or the
// record it names, and nothing more. The user's choices stay through the
// first start, a store and the next start; the user is told only of a
// choice that was lost, and which.

#include "settings/PVDevice.h"
#include "settings/PVPointerStyle.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsLoss.h"
#include "support/DamagedPropertyLists.h"
#include "support/LogCapture.h"
#include "support/SetAsideTold.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <vector>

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

/// Puts the user's settings `root` in `form` into the document folder,
/// beside the image its imported style names; the bytes of the file.
QByteArray placeUsersFile(const SettingsFolder& folder, const QVariantMap& root, Forms form)
{
    EXPECT_TRUE(QDir().mkpath(folder.document()));
    writeBytes(folder.document() + "/mine.png", "the user's image");
    BinaryPlist binary;
    const QByteArray bytes = form == Binary ? binary.bytes(binary.value(root)) : xmlPlist(root);
    writeBytes(folder.settingsFile(), bytes);
    return bytes;
}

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
        // The program's own styles come back as the program has them.
        {"a control character in a built-in style's image name",
         "Pointer_Style/3/image_name, Pointer_Style/3",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kBuiltInStyle, "image_name", withControl("pointer", 0x1b, ""));
         },
         nullptr,
         kUsersChoices,
         {}},
        // The record goes, and with it the image of that name. The image
        // mine.png, which no record names now, comes back as a style of its
        // own, under the same number.
        {"a control character in an imported style's image name",
         "Pointer_Style/5/image_name, Pointer_Style/5",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kImportedStyle, "image_name", withControl("x", 0x1b, ".png"));
         },
         nullptr,
         kUsersChoices,
         {Loss::ImportedPointerImages}},
        {"a control character in the chosen style's image name",
         "Pointer_Style/2/image_name, Pointer_Style/2",
         [](QVariantMap& r) {
             setInRecord(r, "Pointer_Style", kChosenStyle, "image_name", withControl("blue", 0x01, ""));
         },
         nullptr,
         kUsersChoices,
         {}},
        // A lost choice reads as its default.
        {"NaN as the pointer speed",
         "Device_Status/0/pointer_speed",
         [](QVariantMap& r) { setInRecord(r, "Device_Status", kGeneral, "pointer_speed", kNaN); },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "pointer_speed"); },
         {4, 0, 2, 1, 3},
         {Loss::PointerSpeed}},
        {"a UID as the screen for the pointer",
         "Device_Status/0/present_desktop",
         [](QVariantMap& r) {
             setInRecord(r, "Device_Status", kGeneral, "present_desktop", QVariant::fromValue(PlistUid{1}));
         },
         [](QVariantMap& r) { removeFromRecord(r, "Device_Status", kGeneral, "present_desktop"); },
         {4, 0, 3, 2, 3},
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
         {0, 0, 2, 1, 3},
         {Loss::ButtonSetting, Loss::PointerSpeed}},
    };
    for (const auto& row : rows) {
        for (const Forms form : {Binary, Xml}) {
            if ((row.forms & form) == 0) {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + (form == Binary ? ", binary" : ", XML"));
            SettingsFolder folder;
            QVariantMap root = usersFile();
            row.odd(root);
            const QByteArray bytes = placeUsersFile(folder, root, form);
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
                expectSetAsideTold(*started, folder, bytes, row.lost);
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

/// One choice of the general settings: its key, the user's value, its
/// default and the first number past its choices.
struct ChoiceKey
{
    const char* key;
    quint64 Choices::*field;
    quint64 users;
    quint64 fallback;
    /// A number that is no choice: one past the last, or for the style a
    /// number no style has.
    quint64 pastLast;
};

// A choice held as an integer, a real or a text reads as that number when it
// is one of the setting's choices; anything else (and a missing key) reads
// as the setting's default, shows so in the window and is stored so. A style
// number that names no style chooses none, as an integer one always did.
TEST(OddSettingsValue, AChoiceInAnyFormIsTheUsersNumberWhenItIsAChoiceAndElseTheDefault)
{
    const ChoiceKey keys[] = {
        {"button_setting", &Choices::button, 4, 0, 5},   {"pointer_size", &Choices::size, 0, 1, 3},
        {"pointer_speed", &Choices::speed, 3, 2, 5},     {"present_desktop", &Choices::screen, 1, 2, 3},
        {"pointer_style_id", &Choices::style, 3, 1, 99},
    };
    enum class Reads
    {
        Users,
        Default,
        NoChoice, // past the last choice: the default, and no style for the style
    };
    const struct
    {
        const char* name;
        std::function<QVariant(const ChoiceKey&)> value; // invalid: the key is absent
        Reads reads;
    } rows[] = {
        {"an integer", [](const ChoiceKey& k) { return QVariant(qlonglong(k.users)); }, Reads::Users},
        {"a text", [](const ChoiceKey& k) { return QVariant(QString::number(k.users)); }, Reads::Users},
        {"a text with blanks around",
         [](const ChoiceKey& k) { return QVariant(QString(" %1\n").arg(k.users)); }, Reads::Users},
        {"a real without a fraction", [](const ChoiceKey& k) { return QVariant(double(k.users)); },
         Reads::Users},
        {"an integer past the last choice",
         [](const ChoiceKey& k) { return QVariant(qlonglong(k.pastLast)); }, Reads::NoChoice},
        {"a large integer", [](const ChoiceKey&) { return QVariant(qlonglong{1000}); }, Reads::NoChoice},
        {"a text past the last choice",
         [](const ChoiceKey& k) { return QVariant(QString::number(k.pastLast)); }, Reads::NoChoice},
        {"a negative integer", [](const ChoiceKey&) { return QVariant(qlonglong{-1}); }, Reads::Default},
        {"a text that is no number", [](const ChoiceKey&) { return QVariant(QString("fast")); },
         Reads::Default},
        {"a negative text", [](const ChoiceKey&) { return QVariant(QString("-1")); }, Reads::Default},
        {"a real with a fraction", [](const ChoiceKey& k) { return QVariant(k.users + 0.5); },
         Reads::Default},
        {"a boolean", [](const ChoiceKey&) { return QVariant(true); }, Reads::Default},
        {"data", [](const ChoiceKey&) { return QVariant(QByteArray("3")); }, Reads::Default},
        {"a date", [](const ChoiceKey&) { return QVariant::fromValue(PlistDate{3.0}); }, Reads::Default},
        {"no value", [](const ChoiceKey&) { return QVariant(); }, Reads::Default},
    };
    for (const ChoiceKey& key : keys) {
        for (const auto& row : rows) {
            for (const Forms form : {Binary, Xml}) {
                SCOPED_TRACE(std::string(key.key) + " as " + row.name +
                             (form == Binary ? ", binary" : ", XML"));
                SettingsFolder folder;
                QVariantMap root = usersFile();
                const QVariant value = row.value(key);
                if (value.isValid()) {
                    setInRecord(root, "Device_Status", kGeneral, key.key, value);
                } else {
                    removeFromRecord(root, "Device_Status", kGeneral, key.key);
                }
                placeUsersFile(folder, root, form);
                Choices expected = kUsersChoices;
                const bool noStyle = row.reads == Reads::NoChoice && key.field == &Choices::style;
                expected.*key.field = row.reads == Reads::Users ? key.users : noStyle ? 0 : key.fallback;

                {
                    const std::unique_ptr<StartedSettings> started = startSettings();
                    EXPECT_EQ(shownChoices(*started), expected);
                    EXPECT_TRUE(started->notices.isEmpty());
                    EXPECT_TRUE(keptAside(folder).isEmpty());
                    PVDevice& device = started->model->settingDevice();
                    // (A style number that names no style differs from the
                    // style chosen, none.)
                    if (!noStyle) {
                        EXPECT_FALSE(device.isDirty()) << "nothing was edited";
                    }
                    device.syncronizedDeviceDictWithPropertiesAndUpdate();
                }
                // Stored as the number the window showed.
                const QVariantMap general = PVPropertyList::readFile(folder.settingsFile())
                                                .toMap()
                                                .value("Device_Status")
                                                .toList()[kGeneral]
                                                .toMap();
                EXPECT_EQ(general.value(key.key).typeId(), QMetaType::LongLong);
                EXPECT_EQ(general.value(key.key).toULongLong(), expected.*key.field);
                const std::unique_ptr<StartedSettings> next = startSettings();
                EXPECT_EQ(shownChoices(*next), expected);
            }
        }
    }
}

// The XML form as editors save it: with the UTF-8 byte-order mark in front,
// with CR LF line ends, or both. The file is read as it stands, every choice
// kept, and written back without the mark; the binary form reads as before.
TEST(SettingsFileForm, AByteOrderMarkOrCrLfLineEndsKeepEveryChoice)
{
    const QByteArray mark("\xEF\xBB\xBF");
    const auto withCrLf = [](QByteArray xml) { return xml.replace("\n", "\r\n"); };
    const QByteArray xml = PVPropertyList::toXml(usersFile());
    ASSERT_TRUE(xml.contains('\n'));
    BinaryPlist binary;
    const struct
    {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"XML with the mark", mark + xml},
        {"XML with the mark and CR LF", mark + withCrLf(xml)},
        {"XML with CR LF", withCrLf(xml)},
        {"XML", xml},
        {"binary", binary.bytes(binary.value(usersFile()))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        placeUsersFile(folder, usersFile(), Xml);
        writeBytes(folder.settingsFile(), row.bytes);
        {
            const std::unique_ptr<StartedSettings> started = startSettings();
            EXPECT_EQ(shownChoices(*started), kUsersChoices);
            EXPECT_TRUE(started->notices.isEmpty());
            EXPECT_TRUE(keptAside(folder).isEmpty());
            EXPECT_EQ(asStored(started->store->deviceSettingDict()), asStored(usersFile()));
            EXPECT_EQ(readBytes(folder.settingsFile()), row.bytes) << "read, not rewritten";
            started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
        }
        EXPECT_FALSE(readBytes(folder.settingsFile()).startsWith(mark));
        const std::unique_ptr<StartedSettings> next = startSettings();
        EXPECT_EQ(shownChoices(*next), kUsersChoices);
        EXPECT_EQ(asStored(next->store->deviceSettingDict()), asStored(usersFile()));
    }
}

/// Styles as offered: ("_id", tag, image name).
using Offered = std::vector<std::tuple<quint64, quint64, QString>>;

Offered offeredStyles(const StartedSettings& started)
{
    Offered offered;
    for (const PVPointerStyle& style : started.styles->allPointerStyles()) {
        offered.emplace_back(style._id(), style.pointerTag(), style.imageName());
    }
    return offered;
}

/// The styles offered with usersFile(), with `imported` after its own
/// imported image.
Offered usersStylesOffered(const Offered& imported = {})
{
    Offered offered{{1, 0, "pointer_red_dot"},
                    {2, 0, "pointer_green_dot"},
                    {3, 0, "pointer_blue_ring"},
                    {4, 0, "pointer_yellow_spot"},
                    {6, 1, "mine.png"}};
    offered.insert(offered.end(), imported.begin(), imported.end());
    offered.emplace_back(5, 2, "pointer_import_tile");
    return offered;
}

// The built-in styles and the import tile are the program's own: whatever
// odd value stands in one of their keys, the style is offered as the
// resource has it, the user's choice of it stays (the user is told of
// nothing, as nothing of the user's is lost), and the file is written with
// the resource's record.
TEST(OddSettingsValue, AProgramStyleWithAnOddValueInAnyKeyComesBackAsTheProgramHasIt)
{
    const QString dropped = "dropped";
    const struct
    {
        const char* key;
        const char* name;
        QVariant value; // `dropped`: the key is absent
    } odds[] = {
        {"_id", "NaN", kNaN},
        {"_id", "a text that is no number", "blue"},
        {"_id", "a negative number", -3},
        {"_id", "a boolean", true},
        {"_id", "no value", dropped},
        {"tag", "NaN", kNaN},
        {"tag", "a text that is no number", "built-in"},
        {"tag", "the custom images' tag", 1},
        {"tag", "a tag the program does not know", 7},
        {"tag", "no value", dropped},
        {"image_name", "a text with a control character", withControl("pointer", 0x1b, "")},
        {"image_name", "another image's name", "pointer_purple_star"},
        {"image_name", "an empty text", ""},
        {"image_name", "a number", 5},
        {"image_name", "no value", dropped},
    };
    const QVariantList program = resourceRoot().value("Pointer_Style").toList();
    ASSERT_EQ(program.size(), 5) << "four built-in styles and the import tile";
    QVariantMap unharmed;
    {
        SettingsFolder folder;
        placeUsersFile(folder, usersFile(), Xml);
        unharmed = asStored(startSettings()->store->deviceSettingDict()).toMap();
    }
    for (qsizetype index = 0; index < program.size(); ++index) {
        for (const auto& odd : odds) {
            for (const Forms form : {Binary, Xml}) {
                const QVariantMap style = program[index].toMap();
                SCOPED_TRACE(QString("%1 (%2) with %3 as %4, %5")
                                 .arg(style.value("image_name").toString(), odd.key, odd.name,
                                      odd.value.toString(), form == Binary ? "binary" : "XML")
                                 .toStdString());
                SettingsFolder folder;
                QVariantMap root = usersFile();
                if (odd.value == dropped) {
                    removeFromRecord(root, "Pointer_Style", index, odd.key);
                } else {
                    setInRecord(root, "Pointer_Style", index, odd.key, odd.value);
                }
                placeUsersFile(folder, root, form);
                {
                    const std::unique_ptr<StartedSettings> started = startSettings();
                    EXPECT_EQ(shownChoices(*started), kUsersChoices);
                    EXPECT_TRUE(started->notices.isEmpty());
                    EXPECT_TRUE(keptAside(folder).isEmpty());
                    EXPECT_EQ(offeredStyles(*started), usersStylesOffered());
                    EXPECT_EQ(asStored(started->store->deviceSettingDict()), QVariant(unharmed));
                    started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
                }
                EXPECT_EQ(asStored(PVPropertyList::readFile(folder.settingsFile())), QVariant(unharmed));
                const std::unique_ptr<StartedSettings> next = startSettings();
                EXPECT_EQ(shownChoices(*next), kUsersChoices);
            }
        }
    }
}

// An image the user imported under the number of a program style (a file
// edited by hand) stays the user's under a new number, and the program's
// style comes back beside it. The user's choice of that number stays with
// what the user saw under it: the image, when the file held no record of
// the program's style, else the program's style, which the program showed.
TEST(OddSettingsValue, AnImageUnderTheNumberOfAProgramStyleKeepsItsPlaceUnderANewNumber)
{
    const QVariantMap image{{"_id", 3}, {"tag", 1}, {"image_name", "theirs.png"}};
    const struct
    {
        const char* name;
        bool blueRingStays;
        quint64 chosen;
    } rows[] = {
        {"in the place of the blue ring", false, 7},
        {"beside the blue ring", true, 3},
    };
    for (const auto& row : rows) {
        for (const Forms form : {Binary, Xml}) {
            SCOPED_TRACE(std::string(row.name) + (form == Binary ? ", binary" : ", XML"));
            SettingsFolder folder;
            QVariantMap root = usersFile();
            QVariantList styles = root.value("Pointer_Style").toList();
            if (row.blueRingStays) {
                styles.append(image);
            } else {
                styles[kChosenStyle] = image;
            }
            root.insert("Pointer_Style", styles);
            placeUsersFile(folder, root, form);
            writeBytes(folder.document() + "/theirs.png", "their image");
            {
                const std::unique_ptr<StartedSettings> started = startSettings();
                EXPECT_TRUE(started->notices.isEmpty());
                EXPECT_EQ(offeredStyles(*started), usersStylesOffered({{7, 1, "theirs.png"}}));
                Choices expected = kUsersChoices;
                expected.style = row.chosen;
                EXPECT_EQ(shownChoices(*started), expected);
                started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
            }
            const std::unique_ptr<StartedSettings> next = startSettings();
            EXPECT_EQ(next->styles->allPointerStyles().size(), 7);
            EXPECT_EQ(shownChoices(*next).style, row.chosen);
        }
    }
}

} // namespace
