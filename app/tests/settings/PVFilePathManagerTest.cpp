/*
 * Tests the static paths of PVFilePathManager. The document folder lies under XDG_DATA_HOME when
 * that value is absolute and under ~/.local/share otherwise, and it is created with its parents on
 * first use. When it cannot be made, the document, dcd and file paths come back null with a
 * warning. File names are joined to that folder, and image names combine a timestamp with a padded
 * random number.
 */
#include "settings/PVFilePathManager.h"
#include "support/LogCapture.h"
#include "support/SettingsFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(FilePaths, FoldersAreMadeWithTheirParents)
{
    SettingsFolder folder;
    // Neither level exists yet, so the folder is made only if its parents are made too.
    qputenv("XDG_DATA_HOME", (folder.home() + "/deep/er").toUtf8());
    LogCapture log;
    const QString document = PVFilePathManager::documentPath();
    EXPECT_EQ(document, folder.home() + "/deep/er/Pelvaro");
    EXPECT_TRUE(QFileInfo(document).isDir());
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "Need to create a document"));
    EXPECT_EQ(PVFilePathManager::dcdDocumentPath(), document + "/dcd");
    EXPECT_TRUE(QFileInfo(document + "/dcd").isDir());
}

TEST(FilePaths, RelativeDataHomeIsIgnored)
{
    SettingsFolder folder;
    // The XDG Base Directory rules ignore a relative value, so the home-based default applies.
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(PVFilePathManager::filePath("x"), QDir::homePath() + "/.local/share/Pelvaro/x");
}

TEST(FilePaths, FolderThatCannotBeMadeGivesNoPaths)
{
    SettingsFolder folder;
    // A plain file where the data home should be makes any folder under it impossible to create.
    QFile blocker(folder.home() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", (folder.home() + "/file").toUtf8());
    LogCapture log;
    EXPECT_TRUE(PVFilePathManager::documentPath().isNull());
    EXPECT_TRUE(PVFilePathManager::dcdDocumentPath().isNull());
    EXPECT_TRUE(PVFilePathManager::filePath("DeviceSetting", "plist").isNull());
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "Create fail."));
}

TEST(FilePaths, NamesJoinTheDocumentFolder)
{
    SettingsFolder folder;
    LogCapture log;
    EXPECT_EQ(PVFilePathManager::filePath("DeviceSetting", "plist"),
              folder.document() + "/DeviceSetting.plist");
    EXPECT_EQ(PVFilePathManager::filePath("a b.png"), folder.document() + "/a b.png");
    EXPECT_FALSE(log.contains(DXLogLevelWarn, "Not a valid file name"));
    // An empty or null name gives the folder itself and logs the warning that the valid names
    // above did not.
    EXPECT_EQ(PVFilePathManager::filePath(""), folder.document());
    EXPECT_EQ(PVFilePathManager::filePath(QString()), folder.document());
    EXPECT_TRUE(log.contains(DXLogLevelWarn, "Not a valid file name"));
}

TEST(FilePaths, ImageNamesCarryTheTimeAndAPaddedRandomPart)
{
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 4, 32));
    const struct
    {
        int random;
        const char* name;
    } cases[] = {{0, "20260307090504032_   0"},
                 {7, "20260307090504032_   7"},
                 {999, "20260307090504032_ 999"},
                 {1000, "20260307090504032_1000"},
                 {9998, "20260307090504032_9998"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PVFilePathManager::imageName(time, c.random), c.name);
    }
}

TEST(FilePaths, FreshImagePathsFollowTheNamePattern)
{
    SettingsFolder folder;
    const QRegularExpression pattern("^" + QRegularExpression::escape(folder.document()) +
                                     "/\\d{17}_[ \\d]{3}\\d\\.png$");
    // Twenty tries, since each name takes a new time and random part; the pattern accepts both the
    // padded and the full four-digit forms.
    for (int i = 0; i < 20; ++i) {
        const QString path = PVFilePathManager::createImagePathWithExtension("png");
        EXPECT_TRUE(pattern.match(path).hasMatch()) << path.toStdString();
    }
}

} // namespace
