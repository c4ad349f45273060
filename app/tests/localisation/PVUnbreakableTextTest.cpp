#include "localisation/PVUnbreakableText.h"
#include "support/WrappedLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

constexpr QChar kEllipsis(0x2026);

/// The places inside `text` (not at its ends) where a line may break.
QList<qsizetype> breaksInside(const QString& text)
{
    QList<qsizetype> found;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        found.append(at);
    }
    return found;
}

TEST(UnbreakableText, NoLineBreaksInsideAPathAndItReadsAsItWas)
{
    const QString paths[] = {
        "/home/anna/.local/share/Pelvaro/DeviceSetting.plist",
        "/media/usb-stick/Präsentationen 2024/DeviceSetting-unreadable-20240101120000123.plist",
        "/tmp/a-1/b_2/c.d/e+f/(g)/h!i?j;k,l:m",
        "/home/ann\u0301e/\U0001F600/x",  // a combining accent and a surrogate pair
        "https://updates.example/software/version/orvanta/orvntaverMAC.txt",
    };
    for (const QString& path : paths) {
        const QString joined = PVUnbreakable(path);
        EXPECT_TRUE(breaksInside(joined).isEmpty()) << path.toStdString();
        EXPECT_EQ(PVWithoutJoiners(joined), path) << path.toStdString();
        // In a sentence the line breaks only at the spaces around it.
        const QString sentence = "Sie bleibt als " + joined + " erhalten";
        for (qsizetype at : breaksInside(sentence)) {
            EXPECT_EQ(sentence[at - 1], QLatin1Char(' ')) << path.toStdString() << " at " << at;
        }
    }
    // A line feed or tab inside is no line end either.
    EXPECT_TRUE(breaksInside(PVUnbreakable("/a\nb/c\td")).isEmpty());
    EXPECT_EQ(PVWithoutJoiners(PVUnbreakable("/a\nb")), "/a b");
    EXPECT_EQ(PVUnbreakable(""), "");
}

TEST(UnbreakableText, APartTooWideForTheLineIsSplitWhereTheLineIsFullAndTheRestWrapsAtSpaces)
{
    QFont font("Arial");
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const int width = 216;
    const QString path = "/tmp/app_program_tests-Xa8Qz1/Pelvaro/DeviceSetting-unreadable-20240101120000123.plist";
    ASSERT_GT(metrics.horizontalAdvance(path), width) << "the fixture's path must not fit";
    const QString message = "Ihre Einstellungsdatei konnte nicht gelesen werden. Sie bleibt als " +
                            PVUnbreakable(path) + " erhalten, und die Standardeinstellungen werden verwendet.";

    const QString fitted = PVFitUnbreakableParts(message, metrics, width);
    // Every character of the path shows, none gives way to an ellipsis.
    EXPECT_EQ(PVWithoutJoiners(fitted), PVWithoutJoiners(message));
    EXPECT_FALSE(fitted.contains(kEllipsis));

    const QStringList lines = wrappedLines(fitted, font, width);
    ASSERT_GE(lines.size(), 4);
    qsizetype pathLines = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = PVWithoutJoiners(lines[i]);
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << line.toStdString();
        const bool inPath = path.contains(line.trimmed()) || line.trimmed().startsWith(path.right(8));
        pathLines += inPath ? 1 : 0;
        if (i + 1 < lines.size() && !path.contains(line.trimmed())) {
            EXPECT_TRUE(line.endsWith(QLatin1Char(' '))) << "broken inside a word: " << line.toStdString();
        }
    }
    EXPECT_GE(pathLines, 2) << "the path takes the lines it needs";

    // What fits stays as it is, a short path included.
    const QString fits = "Der Ordner " + PVUnbreakable("/home/a/x") + " fehlt.";
    EXPECT_EQ(PVWithoutJoiners(PVFitUnbreakableParts(fits, metrics, width)), PVWithoutJoiners(fits));
}

TEST(UnbreakableText, APathThatDoesNotFitBehindTheWordBeforeItStartsTheNextLine)
{
    QFont font("Arial");
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString path = "/home/anna/.local/share/Pelvaro/DeviceSetting.plist";
    const int width = metrics.horizontalAdvance(path) + 4;
    // A line rule keeps "/" with what stands before it, even across a
    // space: the word before would be glued to the path.
    const QString message = "die Einstellungsdatei " + PVUnbreakable(path) + " kann nicht geschrieben werden";
    const QStringList lines = wrappedLines(PVFitUnbreakableParts(message, metrics, width), font, width);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(PVWithoutJoiners(lines[0]), "die Einstellungsdatei ");
    EXPECT_EQ(PVWithoutJoiners(lines[1]), path + " ");
}

} // namespace
