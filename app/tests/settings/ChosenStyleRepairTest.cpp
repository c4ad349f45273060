// The custom pointer style the user chose, as the start repairs it: its
// image gone from the document folder, its number's line removed, its kind
// damaged. Where the repair takes the choice away the window says so, as
// it says of every other choice a repair takes; where the style stays
// chosen, nothing is said. The styles the user did not choose change
// without a word, as before.

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "settings/PVDevice.h"
#include "settings/PVPointerStyle.h"
#include "settings/PVSettingsLoss.h"
#include "support/DamagedPropertyLists.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"
#include "ui/alert/PVSettingsAlert.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// Named: the sources of a test program are compiled together.
namespace chosenStyleRepairTest {

constexpr quint64 kChosen = 6;   // mine.png
constexpr quint64 kUnchosen = 7; // other.png

/// A user who imported two images and chose the first.
QVariantMap usersFile()
{
    QVariantMap root = resourceRoot();
    root.insert("Device_Status", QVariantList{QVariantMap{{"_id", 1},
                                                          {"serial_id", "General"},
                                                          {"button_setting", 4},
                                                          {"pointer_size", 0},
                                                          {"pointer_speed", 3},
                                                          {"present_desktop", 1},
                                                          {"pointer_style_id", kChosen}}});
    QVariantList styles = root.value("Pointer_Style").toList();
    styles.append(QVariantMap{{"_id", kChosen}, {"tag", 1}, {"image_name", "mine.png"}});
    styles.append(QVariantMap{{"_id", kUnchosen}, {"tag", 1}, {"image_name", "other.png"}});
    root.insert("Pointer_Style", styles);
    return root;
}

/// Changes the style record of `id` in `root`.
void changeStyle(QVariantMap& root, quint64 id, const std::function<void(QVariantMap&)>& change)
{
    QVariantList styles = root.value("Pointer_Style").toList();
    for (QVariant& style : styles) {
        QVariantMap record = style.toMap();
        if (record.value("_id").toULongLong() == id && record.value("tag").toULongLong() == 1) {
            change(record);
            style = record;
        }
    }
    root.insert("Pointer_Style", styles);
}

/// The custom images offered, by name, with their numbers.
QMap<QString, quint64> offeredImages(const StartedSettings& started)
{
    QMap<QString, quint64> images;
    for (const PVPointerStyle& style : started.styles->allPointerStyles()) {
        if (style.pointerTag() == PVPointerTagCustom) {
            images.insert(style.imageName(), style._id());
        }
    }
    return images;
}

TEST(ChosenStyleRepair, AChoiceTheRepairTakesAwayIsToldInTheWindowAndOneItKeepsIsNot)
{
    enum class Told
    {
        Nothing,
        ImageGone,  // the window names the image that is gone
        ChoiceLost, // the file is kept aside, the pointer style to be chosen again
    };
    const struct
    {
        const char* name;
        std::function<void(QVariantMap& root, const QString& document)> change;
        Told told;
        /// The images offered afterwards; a number of 0: any new one.
        QMap<QString, quint64> offered;
        /// The style chosen afterwards; none: none of the user's images.
        std::optional<quint64> chosen;
    } rows[] = {
        {"the chosen image removed from the folder",
         [](QVariantMap&, const QString& d) { QFile::remove(d + "/mine.png"); },
         Told::ImageGone,
         {{"other.png", kUnchosen}},
         std::nullopt},
        {"the chosen style's number removed",
         [](QVariantMap& r, const QString&) {
             changeStyle(r, kChosen, [](QVariantMap& s) { s.remove("_id"); });
         },
         Told::ChoiceLost,
         {{"mine.png", 0}, {"other.png", kUnchosen}},
         std::nullopt},
        {"the chosen style's number a word",
         [](QVariantMap& r, const QString&) {
             changeStyle(r, kChosen, [](QVariantMap& s) { s.insert("_id", "six"); });
         },
         Told::ChoiceLost,
         {{"mine.png", 0}, {"other.png", kUnchosen}},
         std::nullopt},
        {"the chosen style's kind a word",
         [](QVariantMap& r, const QString&) {
             changeStyle(r, kChosen, [](QVariantMap& s) { s.insert("tag", "custom"); });
         },
         Told::Nothing,
         {{"mine.png", kChosen}, {"other.png", kUnchosen}},
         kChosen},
        {"the chosen style's kind removed",
         [](QVariantMap& r, const QString&) {
             changeStyle(r, kChosen, [](QVariantMap& s) { s.remove("tag"); });
         },
         Told::Nothing,
         {{"mine.png", kChosen}, {"other.png", kUnchosen}},
         kChosen},
        // With the other image gone, the chosen style holds the largest
        // number: an image the start numbered anew would come back under it
        // and stay chosen, so nothing must be chosen again.
        {"the chosen style, the last, with its kind a word and another image gone",
         [](QVariantMap& r, const QString& d) {
             QFile::remove(d + "/other.png");
             changeStyle(r, kChosen, [](QVariantMap& s) { s.insert("tag", "custom"); });
         },
         Told::Nothing,
         {{"mine.png", kChosen}},
         kChosen},
        // The choice stays: nothing is said.
        {"another image removed from the folder",
         [](QVariantMap&, const QString& d) { QFile::remove(d + "/other.png"); },
         Told::Nothing,
         {{"mine.png", kChosen}},
         kChosen},
        {"another style's number removed",
         [](QVariantMap& r, const QString&) {
             changeStyle(r, kUnchosen, [](QVariantMap& s) { s.remove("_id"); });
         },
         Told::Nothing,
         {{"mine.png", kChosen}, {"other.png", 0}},
         kChosen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        writeBytes(folder.document() + "/mine.png", "the user's image");
        writeBytes(folder.document() + "/other.png", "another image");
        QVariantMap root = usersFile();
        row.change(root, folder.document());
        writeBytes(folder.settingsFile(), xmlPlist(root));

        const std::unique_ptr<StartedSettings> started = startSettings();
        const QMap<QString, quint64> offered = offeredImages(*started);
        ASSERT_EQ(offered.keys(), row.offered.keys());
        for (auto it = row.offered.begin(); it != row.offered.end(); ++it) {
            if (it.value() != 0) {
                EXPECT_EQ(offered.value(it.key()), it.value()) << it.key().toStdString();
            } else {
                // Anew, and not under the number the user chose.
                EXPECT_NE(offered.value(it.key()), kChosen) << it.key().toStdString();
            }
        }
        const PVDevice& device = started->model->settingDevice();
        const std::optional<quint64> chosen =
            device.pointerStyle().has_value() ? std::optional(device.pointerStyle()->_id()) : std::nullopt;
        if (row.chosen.has_value()) {
            EXPECT_EQ(chosen, row.chosen);
        } else {
            EXPECT_FALSE(chosen.has_value() && offered.values().contains(*chosen)) << "an image is chosen";
        }

        switch (row.told) {
        case Told::Nothing:
            EXPECT_TRUE(started->notices.isEmpty());
            EXPECT_TRUE(keptAside(folder).isEmpty());
            break;
        case Told::ImageGone: {
            ASSERT_EQ(started->notices.size(), 1);
            const PVSettingsNotice& notice = started->notices.first();
            EXPECT_EQ(notice.kind, PVSettingsNotice::Kind::ChosenStyleGone);
            EXPECT_EQ(notice.path, folder.document() + "/mine.png");
            const QString message = PVWithoutJoiners(PVSettingsAlertMessage(notice));
            EXPECT_TRUE(message.contains(folder.document() + "/mine.png")) << message.toStdString();
            EXPECT_FALSE(message.contains('%')) << message.toStdString();
            EXPECT_EQ(PVSettingsAlertTitle(notice), PVLocalizedText(kPVChosenStyleGoneTitleKey));
            EXPECT_TRUE(keptAside(folder).isEmpty());
            break;
        }
        case Told::ChoiceLost: {
            ASSERT_EQ(started->notices.size(), 1);
            const PVSettingsNotice& notice = started->notices.first();
            EXPECT_EQ(notice.kind, PVSettingsNotice::Kind::SetAside);
            EXPECT_EQ(notice.lost, QList<PVSettingsLoss>{PVSettingsLoss::PointerStyle});
            EXPECT_EQ(keptAside(folder).size(), 1);
            break;
        }
        }
        // Once told, the next start finds nothing more to say.
        const std::unique_ptr<StartedSettings> next = startSettings();
        EXPECT_TRUE(next->notices.isEmpty());
        EXPECT_EQ(offeredImages(*next), offered);
    }
}

// The file's reader takes a number past 2^63-1 as a negative one. A record
// number of that kind is refused, as any number that is no whole number of
// 0 or more: the record stays under a new number, and nothing negative is
// written back.
TEST(ChosenStyleRepair, ARecordNumberPastTheLargestTheFileHoldsIsNumberedAnewAndNeverWrittenNegative)
{
    // Stands for the number until the XML is written: the writers take no
    // integer past 2^63-1.
    const QByteArray placeholder = "<integer>987654321987</integer>";
    const struct
    {
        const char* name;
        const char* number;
        bool style; // else the presenter's record
    } rows[] = {
        {"another image's number 2^64-1", "18446744073709551615", true},
        {"another image's number 2^63", "9223372036854775808", true},
        {"the presenter's record number 2^64-1", "18446744073709551615", false},
        {"the presenter's record number 2^63", "9223372036854775808", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsFolder folder;
        ASSERT_TRUE(QDir().mkpath(folder.document()));
        writeBytes(folder.document() + "/mine.png", "the user's image");
        writeBytes(folder.document() + "/other.png", "another image");
        QVariantMap root = usersFile();
        if (row.style) {
            changeStyle(root, kUnchosen, [](QVariantMap& s) { s.insert("_id", qlonglong{987654321987}); });
        } else {
            QVariantList devices = root.value("Device_Status").toList();
            devices.append(QVariantMap{{"_id", qlonglong{987654321987}}, {"serial_id", "Development"}});
            root.insert("Device_Status", devices);
        }
        QByteArray bytes = xmlPlist(root);
        ASSERT_TRUE(bytes.contains(placeholder));
        writeBytes(folder.settingsFile(),
                   bytes.replace(placeholder, QByteArray("<integer>") + row.number + "</integer>"));

        {
            const std::unique_ptr<StartedSettings> started = startSettings();
            EXPECT_TRUE(started->notices.isEmpty());
            EXPECT_EQ(offeredImages(*started).value("mine.png"), kChosen);
            EXPECT_EQ(started->model->settingDevice().pointerStyle()->_id(), kChosen);
            started->model->settingDevice().syncronizedDeviceDictWithPropertiesAndUpdate();
        }
        const QByteArray stored = readBytes(folder.settingsFile());
        EXPECT_FALSE(stored.contains("<integer>-")) << stored.toStdString();
        const std::unique_ptr<StartedSettings> next = startSettings();
        const QMap<QString, quint64> offered = offeredImages(*next);
        EXPECT_TRUE(offered.contains("other.png"));
        EXPECT_NE(offered.value("other.png"), kChosen);
        if (!row.style) {
            EXPECT_EQ(next->store->queryDevices({"Development"}).size(), 1);
        }
    }
}

} // namespace chosenStyleRepairTest
