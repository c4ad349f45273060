#include "ui/alert/PVSettingsAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVPathText.h"
#include "localisation/PVSystemErrorText.h"
#include "localisation/PVUnbreakableText.h"
#include "settings/PVPlistManager.h"
#include "support/AlertAnswer.h"
#include "support/DamagedPropertyLists.h"
#include "support/SettingsFolder.h"
#include "support/StartedSettings.h"
#include "support/WidgetShots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <cerrno>
#include <gtest/gtest.h>
#include <limits>

namespace PVSettingsAlertTest {

QString text(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
}

/// Whether `message` shows `path` whole: its folder and its file name, every
/// character of them.
bool showsPath(const QString& message, const QString& path)
{
    return PVWithoutJoiners(message).contains(path);
}

struct Shown
{
    QString title;
    QString message;
};

/// Answers every alert shown from now on with OK, noting what it said.
void answerEveryAlert(std::vector<Shown>& shown, int count)
{
    for (int i = 0; i < count; ++i) {
        pressWhenShown(1, 1, [&shown](PVAlertViewController* alert) {
            shown.push_back({alert->titleTextField()->text(), alert->textField()->text()});
            // The message fits the alert's width, a long path included.
            EXPECT_LE(alert->textField()->minimumSizeHint().width(), alert->textField()->width())
                << alert->textField()->text().toStdString();
            grabWidget(alert->alertWindow(), QStringLiteral("alert-settings-%1").arg(shown.size()));
        });
    }
}

TEST(SettingsAlert, TheUserIsToldOnceWhereTheDamagedFileIsKeptAndOnceThatChangesCannotBeSaved)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    {
        QFile damaged(folder.settingsFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("<plist><dict><key>Version</key>");
    }
    PVPlistManager store;
    const QStringList aside = QDir(folder.document()).entryList({"DeviceSetting-unreadable-*.plist"});
    ASSERT_EQ(aside.size(), 1);

    std::vector<Shown> shown;
    answerEveryAlert(shown, 1);
    PVSettingsAlertsInstall(store);
    EXPECT_TRUE(shown.empty()) << "queued: whatever runs goes on first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == size_t{1}; }, 10'000));
    EXPECT_EQ(shown[0].title, text(kPVSettingsSetAsideTitleKey));
    EXPECT_TRUE(showsPath(shown[0].message, folder.document() + "/" + aside.first())) << qPrintable(shown[0].message);
    EXPECT_FALSE(shown[0].message.contains("%1"));

    // Writes refused from now on: the first one is told, the later ones not.
    ASSERT_TRUE(QFile::remove(folder.settingsFile()));
    ASSERT_TRUE(QDir().mkpath(folder.settingsFile() + "/inside"));
    answerEveryAlert(shown, 1);
    store.addPointerStyle("a.png");
    store.addPointerStyle("b.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == size_t{2}; }, 10'000));
    EXPECT_EQ(shown[1].title, text(kPVSettingsNotSavedTitleKey));
    EXPECT_TRUE(showsPath(shown[1].message, folder.settingsFile())) << qPrintable(shown[1].message);
    EXPECT_TRUE(shown[1].message.contains(PVSystemErrorText(EISDIR))) << qPrintable(shown[1].message);
    // A third alert would be queued now and block this turn of the loop.
    store.addPointerStyle("c.png");
    QApplication::processEvents();
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    EXPECT_EQ(shown.size(), size_t{2});
}

TEST(SettingsAlert, EveryReasonReadsFromTheTableWithTheWholePathAndSaysTheChangesLastUntilTheEnd)
{
    using Failure = PVSettingsNotice::Failure;
    const PVFileError errors[] = {{PVFileError::Cause::System, EROFS, "Read-only file system"},
                                  {PVFileError::Cause::System, EACCES, "Permission denied"},
                                  {PVFileError::Cause::System, 9999, "Unknown error 9999"},
                                  {PVFileError::Cause::NoPropertyListForm, 0, "the value has no property list form"},
                                  {PVFileError::Cause::PastReadBounds, 0, "the file would be past the bounds it is read within"}};
    const char* failureKeys[] = {"Settings folder cannot be created", "Settings file cannot be created",
                                 "Settings file cannot be moved aside", "Settings file cannot be read back",
                                 "Settings file cannot be written"};
    // "%2" in a path is no place for the reason.
    const QString path = "/home/user %2/Pelvaro/DeviceSetting.plist";
    const QString stays = text(kPVSettingsNotSavedMessageKey).section("%1", 1);
    ASSERT_FALSE(stays.isEmpty());
    // A value given to a text without a place for it is Qt's warning on the
    // user's terminal.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings << message; });
    for (const Failure failure : {Failure::FolderNotCreated, Failure::FileNotCreated, Failure::DamagedNotMovedAside,
                                  Failure::FileNotReadBack, Failure::FileNotWritten}) {
        for (const PVFileError& error : errors) {
            const PVSettingsNotice notice{PVSettingsNotice::Kind::CannotSave, path, failure, error};
            const QString message = PVSettingsAlertMessage(notice);
            const std::string name = notice.logLine().toStdString();
            EXPECT_TRUE(message.contains(PVBreakablePath(path))) << name;
            EXPECT_TRUE(message.endsWith(stays)) << name;
            EXPECT_FALSE(message.contains("%1")) << name;
            EXPECT_EQ(PVWithoutJoiners(message).count("%2"), 1) << name;
            // A key the table lacks would show as itself.
            EXPECT_FALSE(message.contains(failureKeys[static_cast<int>(failure)])) << name;
            EXPECT_FALSE(message.contains("System error")) << name;
            EXPECT_FALSE(message.contains(error.text)) << "the English reason shows: " << name;
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    const QString unknown = PVSystemErrorText(9999);
    EXPECT_TRUE(unknown.contains("9999")) << unknown.toStdString();

    const PVSettingsNotice aside{PVSettingsNotice::Kind::SetAside, path, {}, std::nullopt};
    EXPECT_EQ(PVSettingsAlertMessage(aside), text(kPVSettingsSetAsideMessageKey).arg(PVBreakablePath(path)));
}

// A file that lost some of the user's choices is kept aside; the alert
// names each choice once, as one list of the user's language, and the file
// kept, and fits the alert however long the list and the path.
TEST(SettingsAlert, AFileThatLostSomeChoicesSaysWhichAndWhereItIsKept)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVariantMap root = resourceRoot();
    root.insert("Device_Status", QVariantList{QVariantMap{{"_id", 1},
                                                          {"serial_id", "General"},
                                                          {"button_setting", nan},
                                                          {"pointer_speed", nan},
                                                          {"pointer_style_id", 6}}});
    QVariantList styles = root.value("Pointer_Style").toList();
    styles.append(
        QVariantMap{{"_id", 6}, {"tag", 1}, {"image_name", QString("mine") + QChar(0x1b) + ".png"}});
    root.insert("Pointer_Style", styles);
    writeBytes(folder.settingsFile(), xmlPlist(root));
    PVPlistManager store;
    const QStringList aside = keptAside(folder);
    ASSERT_EQ(aside.size(), 1);

    std::vector<Shown> shown;
    answerEveryAlert(shown, 1);
    PVSettingsAlertsInstall(store);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == size_t{1}; }, 10'000));
    const QString message = PVWithoutJoiners(shown[0].message);
    const QStringList lost{text("the button setting"), text("the pointer speed"), text("the pointer style"),
                           text("imported pointer images")};
    const QString list = lost.mid(0, 3).join(", ");
    EXPECT_EQ(message.count(text(kPVSettingsListEndKey).arg(list, lost.last())), 1) << qPrintable(message);
    EXPECT_FALSE(message.contains(text("the pointer size"))) << qPrintable(message);
    EXPECT_FALSE(message.contains(text(kPVSettingsSetAsideMessageKey).section("%1", 1))) << "not all is lost";
    EXPECT_TRUE(showsPath(shown[0].message, aside.first())) << qPrintable(message);
    EXPECT_FALSE(message.contains('%')) << qPrintable(message);
    EXPECT_EQ(shown[0].title, text(kPVSettingsSetAsideTitleKey));
}

// The file edited while the program runs, then a change of the program's
// own over the same choice: the edited file is kept beside, and each such
// file is told, in the user's language, with its whole path.
TEST(SettingsAlert, EachEditedFileKeptBesideIsToldWithWhereItIs)
{
    SettingsFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.document()));
    writeBytes(folder.settingsFile(), xmlPlist(userRoot()));
    PVPlistManager store;
    std::vector<Shown> shown;
    PVSettingsAlertsInstall(store);
    for (const char* version : {"2.0.0", "3.0.0"}) {
        QVariantMap edited = userRoot();
        edited.insert("LatestAppVersion", QVariantMap{{"Version", "by hand"}});
        writeBytes(folder.settingsFile(), xmlPlist(edited));
        answerEveryAlert(shown, 1);
        const size_t before = shown.size();
        store.updateOnlineAppVersion(version);
        // (QTRY_COMPARE would fail into Qt's test log, not this test.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == before + 1; }, 10'000));
    }
    const QStringList kept = QDir(folder.document()).entryList({"DeviceSetting-edited-*.plist"});
    ASSERT_EQ(kept.size(), 2);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].title, text(kPVSettingsEditKeptTitleKey));
        EXPECT_TRUE(showsPath(shown[i].message, folder.document() + "/" + kept[qsizetype(i)]))
            << qPrintable(shown[i].message);
        EXPECT_EQ(PVWithoutJoiners(shown[i].message).section(folder.document(), 0, 0),
                  text(kPVSettingsEditKeptMessageKey).section("%1", 0, 0));
    }
}

} // namespace PVSettingsAlertTest
