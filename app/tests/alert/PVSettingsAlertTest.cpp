#include "ui/alert/PVSettingsAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "settings/PVPlistManager.h"
#include "support/AlertAnswer.h"
#include "support/SettingsFolder.h"
#include "support/WidgetShots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace PVSettingsAlertTest {

QString text(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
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
            EXPECT_LE(alert->textField()->minimumSizeHint().width(), alert->textField()->width());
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
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), size_t{1}, 10'000);
    EXPECT_EQ(shown[0].title, text(kPVSettingsSetAsideTitleKey));
    EXPECT_TRUE(shown[0].message.remove(QChar(0x200B)).contains(folder.document() + "/" + aside.first()))
        << qPrintable(shown[0].message);
    EXPECT_FALSE(shown[0].message.contains("%1"));

    // Writes refused from now on: the first one is told, the later ones not.
    ASSERT_TRUE(QFile::remove(folder.settingsFile()));
    ASSERT_TRUE(QDir().mkpath(folder.settingsFile() + "/inside"));
    answerEveryAlert(shown, 1);
    store.addPointerStyle("a.png");
    store.addPointerStyle("b.png");
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), size_t{2}, 10'000);
    EXPECT_EQ(shown[1].title, text(kPVSettingsNotSavedTitleKey));
    EXPECT_TRUE(shown[1].message.remove(QChar(0x200B)).contains(folder.settingsFile()))
        << qPrintable(shown[1].message);
    // A third alert would be queued now and block this turn of the loop.
    store.addPointerStyle("c.png");
    QApplication::processEvents();
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    EXPECT_EQ(shown.size(), size_t{2});
}

} // namespace PVSettingsAlertTest
