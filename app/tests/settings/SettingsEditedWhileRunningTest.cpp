// The settings file edited by hand while the program runs, as an editor
// saves it (a new file renamed over it, or written in place), then each way
// the program writes it with the settings window open: OK after a change,
// the window closed at the end of the program with nothing changed, an
// import, a delete and OK, the pointer page's Reset and OK, Cancel after an
// import or a delete. The edit stays,
// with the window's change on top; or, where the two cannot stand together,
// the edited file is kept beside and the user told. With the window closed
// nothing is written and the edit is read at the next start.

#include "settings/PVDevice.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsEdits.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kImage = QStringLiteral("mine.png");
constexpr quint64 kImageStyleId = 6;

/// A user's file: General with speed 3 and the screen chosen automatically,
/// and an imported image.
QVariantMap usersFile()
{
    QVariantMap root = resourceRoot();
    root.insert("Device_Status", QVariantList{QVariantMap{{"_id", 1},
                                                          {"serial_id", "General"},
                                                          {"button_setting", 3},
                                                          {"pointer_size", 1},
                                                          {"pointer_speed", 3},
                                                          {"present_desktop", 2},
                                                          {"pointer_style_id", 1}}});
    QVariantList styles = root.value("Pointer_Style").toList();
    styles.append(QVariantMap{{"_id", qulonglong{kImageStyleId}}, {"tag", 1}, {"image_name", kImage}});
    root.insert("Pointer_Style", styles);
    return root;
}

QVariantMap storedRoot(const SettingsFolder& folder)
{
    return PVPropertyList::readFile(folder.settingsFile()).toMap();
}

std::optional<QVariantMap> generalOf(const QVariantMap& root)
{
    for (const QVariant& record : root.value("Device_Status").toList()) {
        if (record.toMap().value("serial_id") == "General") {
            return record.toMap();
        }
    }
    return std::nullopt;
}

bool hasStyle(const QVariantMap& root, const QString& image)
{
    for (const QVariant& style : root.value("Pointer_Style").toList()) {
        if (style.toMap().value("image_name") == image) {
            return true;
        }
    }
    return false;
}

/// The edited files kept beside the settings file.
QStringList keptEdits(const SettingsFolder& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder.document()).entryList({"DeviceSetting-edited-*.plist"}, QDir::Files)) {
        paths.append(folder.document() + "/" + name);
    }
    return paths;
}

enum class Saving
{
    RenamedOver,
    InPlace,
};

const char* nameOf(Saving saving)
{
    return saving == Saving::RenamedOver ? ", saved as a new file" : ", saved in place";
}

/// The user's file and its image in a fresh document folder.
void placeUsersFile(const SettingsFolder& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    writeBytes(folder.document() + "/" + kImage, "image");
    ASSERT_TRUE(PVPropertyList::writeFile(folder.settingsFile(), usersFile()));
}

/// Puts `bytes` at the settings file as an editor saves it.
void saveAsAnEditor(const SettingsFolder& folder, const QByteArray& bytes, Saving saving)
{
    if (saving == Saving::InPlace) {
        QFile file(folder.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        return;
    }
    const QString fresh = folder.home() + "/DeviceSetting.plist~";
    writeBytes(fresh, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(folder.settingsFile()).constData()), 0);
}

/// The file as stored now, changed by `edit`, in the XML form.
QByteArray editedFile(const SettingsFolder& folder, const std::function<void(QVariantMap&)>& edit)
{
    QVariantMap root = storedRoot(folder);
    edit(root);
    return PVPropertyList::toXml(root);
}

/// The edit: the speed from 3 to 1, a key of the user's own added to the
/// general record, and a style of an image put into the folder by hand.
void speedOneANoteAndAStyle(QVariantMap& root)
{
    setInRecord(root, "Device_Status", 0, "pointer_speed", 1);
    setInRecord(root, "Device_Status", 0, "note", "mine");
    QVariantList styles = root.value("Pointer_Style").toList();
    styles.append(QVariantMap{{"_id", 50}, {"tag", 1}, {"image_name", "hand.png"}});
    root.insert("Pointer_Style", styles);
}

/// The settings window open over a started program: what it changes and
/// how it stores it, as the pages and the window's closing do.
struct OpenWindow
{
    explicit OpenWindow(StartedSettings& started) : started(started) { edits.begin(); }

    PVDevice& device() const { return started.model->settingDevice(); }
    /// OK, or the window closed by the end of the program: the same store.
    void close()
    {
        device().syncronizedDeviceDictWithPropertiesAndUpdate();
        edits.keep();
    }
    void import(const SettingsFolder& folder, const QString& name)
    {
        writeBytes(folder.document() + "/" + name, "image");
        started.store->addPointerStyle(name);
        started.styles->updatePointerStyleArray();
        edits.imageWritten(folder.document() + "/" + name);
    }
    void cancel()
    {
        edits.putBack();
        device().resetPointerStylePageByDeviceDict();
        device().resetButtonSettingPageByDeviceDict();
    }
    void remove(const SettingsFolder& folder, quint64 id, const QString& name)
    {
        started.store->removePointerStyle(id);
        edits.removeImageWhenKept(folder.document() + "/" + name);
        started.styles->updatePointerStyleArray();
    }

    StartedSettings& started;
    PVSettingsEdits edits{*started.store, *started.styles};
};

TEST(SettingsEditedWhileRunning, TheEditStaysUnderEveryWriteOfTheWindowOrIsKeptBesideAndTold)
{
    // What a user asked for in the window, and what then holds the edit
    // apart (an edit in the way: the edited file kept beside and told).
    struct Row
    {
        const char* name;
        std::function<void(OpenWindow&, const SettingsFolder&)> act;
        quint64 speed;          // stored after
        quint64 screen;         // stored after
        bool imported;          // "new.png" is a style after
        bool mine;              // "mine.png" is a style after
        bool keptBeside;        // the edit is kept beside and told
        bool stores = true;     // the window stores its settings
    } rows[] = {
        {"the window closed: nothing written", nullptr, 1, 2, false, true, false, false},
        {"Primary screen and OK",
         [](OpenWindow& window, const SettingsFolder&) {
             window.device().setPresentDesktop(PVPresentDesktopPrimary);
             window.close();
         },
         1, 0, false, true, false},
        {"the end of the program with the window open, nothing changed",
         [](OpenWindow& window, const SettingsFolder&) { window.close(); }, 1, 2, false, true, false},
        {"an import, then OK",
         [](OpenWindow& window, const SettingsFolder& folder) {
             window.import(folder, "new.png");
             window.close();
         },
         1, 2, true, true, false},
        {"an import, then Cancel",
         [](OpenWindow& window, const SettingsFolder& folder) {
             window.import(folder, "new.png");
             window.cancel();
         },
         1, 2, false, true, false, false},
        {"a delete, then Cancel",
         [](OpenWindow& window, const SettingsFolder& folder) {
             window.remove(folder, kImageStyleId, kImage);
             window.cancel();
         },
         1, 2, false, true, false, false},
        {"an import, left open",
         [](OpenWindow& window, const SettingsFolder& folder) { window.import(folder, "new.png"); }, 1, 2, true,
         true, false, false},
        {"a delete and OK",
         [](OpenWindow& window, const SettingsFolder& folder) {
             window.remove(folder, kImageStyleId, kImage);
             window.close();
         },
         1, 2, false, false, false},
        // Reset asks for the defaults of every pointer setting: the speed
        // the edit chose gives way, and the edit is kept beside.
        {"Reset and OK",
         [](OpenWindow& window, const SettingsFolder&) {
             window.device().resetPointerStyleToDefault();
             window.close();
         },
         2, 2, false, true, true},
        {"another speed and OK",
         [](OpenWindow& window, const SettingsFolder&) {
             window.device().pointerSpeed.set(4);
             window.close();
         },
         4, 2, false, true, true},
    };
    for (const Saving saving : {Saving::RenamedOver, Saving::InPlace}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + nameOf(saving));
            SettingsFolder folder;
            ASSERT_NO_FATAL_FAILURE(placeUsersFile(folder));
            const std::unique_ptr<StartedSettings> started = startSettings();
            QByteArray edited;
            {
                OpenWindow window(*started);
                writeBytes(folder.document() + "/hand.png", "image");
                edited = editedFile(folder, speedOneANoteAndAStyle);
                saveAsAnEditor(folder, edited, saving);
                if (row.act) {
                    row.act(window, folder);
                }
            }

            const QVariantMap stored = storedRoot(folder);
            const std::optional<QVariantMap> general = generalOf(stored);
            ASSERT_TRUE(general.has_value());
            EXPECT_EQ(general->value("pointer_speed").toULongLong(), row.speed);
            EXPECT_EQ(general->value("present_desktop").toULongLong(), row.screen);
            EXPECT_EQ(general->value("button_setting").toULongLong(), 3u) << "a choice nobody changed";
            EXPECT_EQ(general->value("note").toString(), QString("mine"));
            EXPECT_EQ(hasStyle(stored, "new.png"), row.imported);
            EXPECT_EQ(hasStyle(stored, kImage), row.mine);
            EXPECT_TRUE(hasStyle(stored, "hand.png"));
            EXPECT_EQ(QFileInfo::exists(folder.document() + "/" + kImage), row.mine);

            const QStringList kept = keptEdits(folder);
            if (row.keptBeside) {
                ASSERT_EQ(kept.size(), 1);
                EXPECT_EQ(readBytes(kept.first()), edited);
                ASSERT_EQ(started->notices.size(), 1);
                EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::EditKeptBeside);
                EXPECT_EQ(started->notices.first().path, kept.first());
            } else {
                EXPECT_TRUE(kept.isEmpty());
                EXPECT_TRUE(started->notices.isEmpty());
            }
            // What the window stored is in effect; an open window holds
            // what it showed until it stores, and a program without a
            // write reads the edit at its next start.
            EXPECT_EQ(started->model->settingDevice().pointerSpeed.value(), row.stores ? row.speed : 3u);
            const std::unique_ptr<StartedSettings> next = startSettings();
            EXPECT_EQ(next->model->settingDevice().pointerSpeed.value(), row.speed);
            EXPECT_EQ(next->model->settingDevice().presentDesktop(), row.screen);
        }
    }
}

TEST(SettingsEditedWhileRunning, AnEditThatCannotBeMergedIsKeptBesideAndToldAndTheWindowsChangeIsStored)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const SettingsFolder&)> edit;
    } rows[] = {
        {"a file that no longer reads",
         [](const SettingsFolder&) { return QByteArray("<plist><dict><key>Version</key>"); }},
        {"the general record removed",
         [](const SettingsFolder& folder) {
             return editedFile(folder, [](QVariantMap& root) { root.insert("Device_Status", QVariantList{}); });
         }},
        {"the style chosen in the window removed",
         [](const SettingsFolder& folder) {
             return editedFile(folder, [](QVariantMap& root) {
                 QVariantList styles = root.value("Pointer_Style").toList();
                 styles.removeLast();
                 root.insert("Pointer_Style", styles);
             });
         }},
    };
    for (const Saving saving : {Saving::RenamedOver, Saving::InPlace}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + nameOf(saving));
            SettingsFolder folder;
            ASSERT_NO_FATAL_FAILURE(placeUsersFile(folder));
            const std::unique_ptr<StartedSettings> started = startSettings();
            QByteArray edited;
            {
                OpenWindow window(*started);
                edited = row.edit(folder);
                saveAsAnEditor(folder, edited, saving);
                // The image chosen, a speed changed: records the edit took
                // away or left unreadable.
                window.device().pointerSpeed.set(4);
                window.device().setPointerStyle(
                    *started->styles->pointerStyleAtPKID(kImageStyleId));
                window.close();
            }
            const QStringList kept = keptEdits(folder);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(readBytes(kept.first()), edited);
            ASSERT_EQ(started->notices.size(), 1);
            EXPECT_EQ(started->notices.first().kind, PVSettingsNotice::Kind::EditKeptBeside);
            EXPECT_EQ(started->notices.first().path, kept.first());
            EXPECT_TRUE(keptAside(folder).isEmpty()) << "no other file set aside";

            const std::unique_ptr<StartedSettings> next = startSettings();
            EXPECT_TRUE(next->notices.isEmpty());
            const PVDevice& device = next->model->settingDevice();
            EXPECT_EQ(device.pointerSpeed.value(), 4u);
            ASSERT_TRUE(device.pointerStyle().has_value());
            EXPECT_EQ(device.pointerStyle()->_id(), kImageStyleId);
            EXPECT_EQ(device.buttonSetting.value(), 3u);
        }
    }
}

TEST(SettingsEditedWhileRunning, AWriteOfTheProgramsOwnWithTheWindowClosedKeepsTheEdit)
{
    // The newest version seen online, stored by the update check: a write
    // of a section the edit did not touch.
    SettingsFolder folder;
    ASSERT_NO_FATAL_FAILURE(placeUsersFile(folder));
    const std::unique_ptr<StartedSettings> started = startSettings();
    saveAsAnEditor(folder, editedFile(folder, speedOneANoteAndAStyle), Saving::RenamedOver);
    started->store->updateOnlineAppVersion("9.9.9");
    const QVariantMap stored = storedRoot(folder);
    EXPECT_EQ(stored.value("LatestAppVersion").toMap().value("Version").toString(), QString("9.9.9"));
    EXPECT_EQ(generalOf(stored)->value("pointer_speed").toULongLong(), 1u);
    EXPECT_EQ(generalOf(stored)->value("note").toString(), QString("mine"));
    EXPECT_TRUE(keptEdits(folder).isEmpty());
    EXPECT_TRUE(started->notices.isEmpty());
}

} // namespace
