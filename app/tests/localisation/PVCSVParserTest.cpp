/*
 * Checks PVCSVParser from one line up to the shipped table. splitLine is tested case by case
 * through a parameterized suite; parseCSVData is fed whole texts to show that lines end only at CR
 * LF, blank lines add nothing and a later line with the same key replaces an earlier one. Broken
 * bytes must yield a table and no crash, and a missing file an empty table. The last test reads
 * the shipped table and finds its language columns through the texts of the "_id" row.
 */
#include "localisation/PVCSVParser.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

// One splitLine case: its name becomes the test's name, so it may hold only letters, digits and
// underscores, as gtest requires.
struct SplitCase
{
    const char* name;
    const char* line;
    QStringList fields;
};

// A trailing comma behaves differently by line kind: on a plain line it gives an empty last text,
// but once a line holds a quoted field it adds nothing. A quote left open takes the rest of the
// line, and a quote inside an unquoted field stays as a character.
const SplitCase splitCases[] = {
    {"PlainLine", "PV001,Quit,Beenden", {"PV001", "Quit", "Beenden"}},
    {"PlainTrailingCommaGivesEmptyLastText", "PV001,Quit,", {"PV001", "Quit", ""}},
    {"PlainTwoCommasGiveEmptyText", "PV001,,Beenden", {"PV001", "", "Beenden"}},
    {"QuotedTextKeepsItsComma", "PV002,\"Yes, go\",Ja", {"PV002", "Yes, go", "Ja"}},
    {"QuotedLineTwoCommasGiveEmptyText", "PV002,\"a,b\",,c", {"PV002", "a,b", "", "c"}},
    {"QuotedLineTrailingCommaAddsNothing", "PV002,\"a,b\",c,", {"PV002", "a,b", "c"}},
    {"QuotedLineLastTextUnquotedReadInFull", "PV002,\"a,b\",last text", {"PV002", "a,b", "last text"}},
    {"QuotedLineLastTextQuotedReadInFull", "PV002,a,\"last, text\"", {"PV002", "a", "last, text"}},
    {"UnclosedQuoteRunsToTheEnd", "PV003,\"open, never closed", {"PV003", "open, never closed"}},
    {"StrayQuoteInsideAField", "PV004,ab\"cd,e", {"PV004", "ab\"cd", "e"}},
    {"KeyAlone", "PV005", {"PV005"}},
};

class SplitLine : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitLine, GivesTheKeyAndTexts)
{
    EXPECT_EQ(PVCSVParser::splitLine(QString::fromUtf8(GetParam().line)), GetParam().fields);
}

// Names each instance after its case, so a failure reads as
// CSV/SplitLine.GivesTheKeyAndTexts/PlainLine.
INSTANTIATE_TEST_SUITE_P(CSV, SplitLine, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CSV, LinesEndOnlyAtCrLfAndLaterLinesWin)
{
    // The blank CR LF line adds no entry, so the four entries are _id, PV001, PV002 and PV003;
    // PV001 keeps the texts of its second line, and a bare line feed stays inside a text.
    const PVLocalizedTable table = PVCSVParser::parseCSVData("_id,en,de\r\n"
                                                             "\r\n"
                                                             "PV001,Quit,Beenden\r\n"
                                                             "PV002,Yes,Ja\r\n"
                                                             "PV001,Exit,Schluss\r\n"
                                                             "PV003,with\nnewline,x\r\n");
    EXPECT_EQ(table.size(), 4);
    EXPECT_EQ(table.value("_id"), (QStringList{"en", "de"}));
    EXPECT_EQ(table.value("PV001"), (QStringList{"Exit", "Schluss"}));
    EXPECT_EQ(table.value("PV003"), (QStringList{"with\nnewline", "x"}));
}

TEST(CSV, LfOnlyTableIsOneLine)
{
    // With no CR LF the whole input is one line, so a single entry comes out and PV001 is never a
    // key.
    const PVLocalizedTable table = PVCSVParser::parseCSVData("_id,en,de\nPV001,Quit,Beenden\n");
    EXPECT_EQ(table.size(), 1);
    EXPECT_FALSE(table.contains("PV001"));
}

TEST(CSV, MalformedBytesNeverCrash)
{
    // Each length is given so the array holds exactly those bytes; the third case is a single zero
    // byte.
    const QByteArray cases[] = {
        QByteArray("\xff\xfe\xc3(,\x80\r\n", 8),
        QByteArray("\"\r\n\",\r\n,,,\r\n", 11),
        QByteArray(1, '\0'),
        QByteArray("\r\n\r\n\r\n"),
        QByteArray("PV001,\xe2\x82\r\n"),
    };
    for (const QByteArray& bytes : cases) {
        const PVLocalizedTable table = PVCSVParser::parseCSVData(bytes);
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Even a quote opened before a CR LF must not carry a key across the line end.
            EXPECT_FALSE(it.key().contains("\r\n"));
        }
    }
    // The literal is split so that "cd" is not read as more hex digits of the \xff escape; the
    // invalid byte comes out as U+FFFD in the text.
    const PVLocalizedTable invalid = PVCSVParser::parseCSVData("PV001,ab\xff"
                                                               "cd\r\n");
    EXPECT_EQ(invalid.value("PV001"), (QStringList{QString::fromUtf8("ab\xEF\xBF\xBD"
                                                                     "cd")}));
}

TEST(CSV, MissingFileGivesAnEmptyTable)
{
    EXPECT_TRUE(PVCSVParser::parseCSVFile("/nonexistent/LocalizedString.csv").isEmpty());
}

TEST(CSV, ShippedTableHasEveryKeyTheCodeAsksForInEnglishAndGerman)
{
    // Header and texts come without the key, so a column index from the "_id" row picks the same
    // language in every other row.
    const PVLocalizedTable table = PVCSVParser::parseCSV();
    const QStringList header = table.value("_id");
    const qsizetype english = header.indexOf("en");
    const qsizetype german = header.indexOf("de");
    ASSERT_GE(english, 0);
    ASSERT_GE(german, 0);
    const char* keys[] = {"PV001",
                          "PV002",
                          "PV003",
                          "PV004",
                          "PV006",
                          "PV007",
                          "PV008",
                          "PV012",
                          "PV013",
                          "PV014",
                          "PV020",
                          "PV021",
                          "PV022",
                          "PV023",
                          "PV029",
                          "PV030",
                          "PV032",
                          "PV033",
                          "PV040",
                          "PV042",
                          "PV044",
                          "PV045",
                          "PV046",
                          "PV047",
                          "PV049",
                          "PV052",
                          "PV054",
                          "PV055",
                          "PV056",
                          "PV057",
                          "PV058",
                          "Setting",
                          "Do you really want to quit?",
                          "Do you want to reset all pointer settings?",
                          "PV043",
                          "Receiver not accessible",
                          "Pointer control unavailable",
                          "Downloading update",
                          "Pointer size",
                          "Small",
                          "Large",
                          "Pointer speed",
                          "Slow",
                          "Fast",
                          "Present the pointer on"};
    for (const char* key : keys) {
        const QStringList texts = table.value(key);
        // QStringList::value gives an empty string past the end, so the size check tells a short
        // row from an empty text.
        EXPECT_GT(texts.size(), std::max(english, german)) << key;
        EXPECT_FALSE(texts.value(english).isEmpty()) << key;
        EXPECT_FALSE(texts.value(german).isEmpty()) << key;
    }
    // Every text a user reads is in both languages, with the same places for
    // what is filled in; a line ended by a bare line feed would run into the
    // next one.
    const QRegularExpression placeholder("%[0-9]");
    // This also walks the "_id" row, whose own texts are the language codes.
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        const std::string key = row.key().toStdString();
        EXPECT_FALSE(row.value().value(english).isEmpty()) << key;
        EXPECT_FALSE(row.value().value(german).isEmpty()) << key;
        QStringList englishPlaces;
        QStringList germanPlaces;
        // Placeholders are compared sorted, so "%1 of %2" and "%2 von %1" both give {"%1", "%2"}
        // and pass; a missing or extra one fails.
        for (const auto& match : placeholder.globalMatch(row.value().value(english))) {
            englishPlaces.append(match.captured());
        }
        for (const auto& match : placeholder.globalMatch(row.value().value(german))) {
            germanPlaces.append(match.captured());
        }
        englishPlaces.sort();
        germanPlaces.sort();
        EXPECT_EQ(englishPlaces, germanPlaces) << key;
        for (const QString& text : row.value()) {
            EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << key;
        }
    }
    EXPECT_TRUE(table.value("PV049").value(english).contains("xx.xx.xx"));
    EXPECT_TRUE(table.value("PV049").value(german).contains("xx.xx.xx"));
}

} // namespace
