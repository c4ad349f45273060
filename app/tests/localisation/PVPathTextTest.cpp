// A path in a message of a wrapping label shows whole, its folder and its
// file name: it wraps before a "/" or after a dash or underscore of the file
// name, never ends a line in a "/", and only a part wider than a line is
// split where the line is full. Outside text stays bounded.

#include "localisation/PVPathText.h"
#include "localisation/PVUnbreakableText.h"
#include "support/WrappedLines.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace PVPathTextTest {

constexpr QChar kEllipsis(0x2026);
constexpr int kWidth = 216; // the alert's text width

QFont alertFont()
{
    QFont font("Arial");
    font.setPixelSize(13);
    return font;
}

TEST(PathText, APathWrapsOnlyBetweenItsPartsAndShowsItsFolderAndFileNameWhole)
{
    const QFontMetrics metrics(alertFont());
    struct Case
    {
        const char* name;
        QString path;
        /// A part of it is wider than a line: it may break inside that part.
        bool partWiderThanALine;
    };
    const Case cases[] = {
        {"the kept settings file under a long home",
         "/home/anna-maria.schmidt/.local/share/Pelvaro/DeviceSetting-unreadable-20240101120000123.plist",
         false},
        {"a folder with spaces and an image name",
         "/media/usb-stick/Präsentationen 2024/Bilder/mein_zeiger-bild_für-den-großen-saal.png", false},
        {"an address", "https://updates.example/software/version/orvanta/pelvaro-setup-2.0.0.zip", false},
        {"a file name alone", "Präsentations_zeiger-in-rot-und-blau-fuer-den-saal.png", false},
        {"accents and a surrogate pair", "/home/ann\u0301e/\U0001F600/Pelvaro/DeviceSetting.plist", false},
        {"a folder part wider than a line", "/tmp/" + QString(60, QLatin1Char('x')) + "/DeviceSetting.plist",
         true},
        {"a file name part wider than a line", "/tmp/" + QString(60, QLatin1Char('y')) + ".plist", true},
    };
    const QString sentences[] = {
        "Your settings file could not be read. It is kept as %1, and the default "
        "settings are used.",
        "Ihre Einstellungsdatei konnte nicht gelesen werden. Sie bleibt als %1 erhalten, "
        "und die Standardeinstellungen werden verwendet."};
    for (const Case& c : cases) {
        for (const QString& sentence : sentences) {
            SCOPED_TRACE(std::string(c.name) + ": " + sentence.left(20).toStdString());
            const QString breakable = PVBreakablePath(c.path);
            EXPECT_EQ(PVWithoutJoiners(breakable), c.path);
            const QString fitted = PVFitUnbreakableParts(sentence.arg(breakable), metrics, kWidth);
            // Every character shows: nothing is elided.
            ASSERT_EQ(PVWithoutJoiners(fitted), sentence.arg(c.path));

            const QStringList lines = wrappedLines(fitted, alertFont(), kWidth);
            const qsizetype pathStart = PVWithoutJoiners(sentence).indexOf("%1");
            const qsizetype pathEnd = pathStart + c.path.size();
            qsizetype at = 0;
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                const QString line = PVWithoutJoiners(lines[i]);
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), kWidth) << line.toStdString();
                at += line.size();
                if (at <= pathStart || at >= pathEnd) {
                    EXPECT_TRUE(line.endsWith(' ')) << "broken inside a word: " << line.toStdString();
                    continue;
                }
                EXPECT_FALSE(line.endsWith('/')) << line.toStdString();
                // Inside the path: before a "/", after a dash or underscore of
                // the file name, or inside a part too wide for any line.
                const QString path = c.path;
                const qsizetype inPath = at - pathStart;
                const bool beforeSlash = path[inPath] == QLatin1Char('/');
                const bool inName = inPath > path.lastIndexOf(QLatin1Char('/'));
                const bool afterDash =
                    path[inPath - 1] == QLatin1Char('-') || path[inPath - 1] == QLatin1Char('_');
                EXPECT_TRUE(beforeSlash || (inName && afterDash) || c.partWiderThanALine)
                    << "broken at " << line.toStdString();
            }
            EXPECT_LE(metrics.horizontalAdvance(PVWithoutJoiners(lines.last()).trimmed()), kWidth);
        }
    }
}

TEST(PathText, APathPastTheBoundLosesTheMiddleOfItsFolderAndKeepsItsFileName)
{
    QString deep;
    for (int i = 0; i < 400; ++i) {
        deep += QStringLiteral("/folder%1").arg(i);
    }
    const QString name = QStringLiteral("DeviceSetting-unreadable-20240101120000123.plist");
    struct Case
    {
        const char* name;
        QString path;
        QString head; // what it starts with when shown
        QString tail; // what it ends with when shown
    };
    const Case cases[] = {
        {"a deep folder", deep + "/" + name, "/folder0/folder1", "/" + name},
        {"a long file name", "/home/anna/" + QString(500, QLatin1Char('n')) + ".plist", "/home/anna/nnn",
         "nnn.plist"},
        {"a long name without a folder", QString(500, QLatin1Char('m')), "mmm", "mmm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = PVWithoutJoiners(PVBreakablePath(c.path));
        EXPECT_LE(shown.size(), kPVMostPathCharacters);
        EXPECT_EQ(shown.count(kEllipsis), 1) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.head)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.tail)) << shown.toStdString();
    }
    // At the bound the path shows as it is.
    const QString atBound = "/" + QString(kPVMostPathCharacters - 1, QLatin1Char('a'));
    EXPECT_EQ(PVWithoutJoiners(PVBreakablePath(atBound)), atBound);
    EXPECT_EQ(PVBreakablePath(""), "");
}

} // namespace PVPathTextTest
