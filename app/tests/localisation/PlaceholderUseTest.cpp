// Every text of the table with places to fill ("%1", "%2", ...) is filled
// where the code takes it, with as many values as it has places, in every
// language. A value too many prints Qt's "argument(s) missing" warning on the
// terminal; one too few leaves a "%2" in the message the user reads. The
// check reads the application's sources: each use of such a key (its text
// in quotes, or a constant that holds it) must be followed by its lookup's
// closing parentheses and ".arg(...)" calls, whose values are counted.

#include "localisation/PVCSVParser.h"
#include "support/buildPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

namespace PlaceholderUseTest {

/// The number of distinct places ("%1" to "%9") in `text`.
int placesIn(const QString& text)
{
    // A set, so a place used twice counts once: "%1 and %1" gives 1, and "%2 ist %1" gives 2, like
    // its "%1 is %2".
    QSet<QChar> places;
    // One digit is read per place, so "%10" counts as place 1.
    for (const auto& match : QRegularExpression(QStringLiteral("%([1-9])")).globalMatch(text)) {
        places.insert(match.captured(1)[0]);
    }
    return static_cast<int>(places.size());
}

/// `source` with its comments blanked out (line ends kept), string and
/// character literals untouched.
QString withoutComments(const QString& source)
{
    // The copy keeps every character's position: comment characters become spaces and line ends
    // stay. Offsets and line numbers found in the result therefore point at the same place in the
    // source.
    QString text = source;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == QLatin1Char('\\') ? 1 : 0;
            }
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) {
            // The loop stops on the line end without blanking it, and the outer loop then steps
            // past it.
            for (; i < text.size() && text[i] != QLatin1Char('\n'); ++i) {
                text[i] = QLatin1Char(' ');
            }
        } else if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? text.size() : end + 2;
            for (; i < stop; ++i) {
                text[i] = text[i] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
            }
            // Steps back one, so the outer loop's increment lands on the first character after the
            // comment instead of skipping it.
            --i;
        }
    }
    return text;
}

qsizetype skipSpaces(const QString& text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace()) {
        ++at;
    }
    return at;
}

/// The values of the call whose "(" is at `open`, and where the call ends;
/// commas inside nested brackets and literals do not count.
std::pair<int, qsizetype> valuesOfCall(const QString& text, qsizetype open)
{
    // The scan starts on the opening bracket itself, so depth is 1 inside the call, and only
    // commas at that depth separate values.
    int depth = 0;
    // Values are the commas plus one. A call whose brackets hold only spaces has 0 values instead.
    int values = 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        // Literal contents are skipped as in withoutComments, so QStringLiteral("x, (y") adds
        // neither a value nor a bracket level.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == QLatin1Char('\\') ? 1 : 0;
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                const bool empty = text.mid(open + 1, i - open - 1).trimmed().isEmpty();
                // The second member is the position just after the closing bracket, where a
                // chained call may follow.
                return {empty ? 0 : values, i + 1};
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            ++values;
        }
    }
    // A call that never closes gives -1 values and the end of the text.
    return {-1, text.size()};
}

/// The values given by the ".arg(...)" calls after the key's lookup that
/// ends behind `at`; -1 when no ".arg(" follows.
int valuesAfter(const QString& text, qsizetype at)
{
    // `at` lies just behind the key's quote or constant name. The closing brackets of the calls
    // around it are passed first, so PVLocalizedText("One").arg(a) and
    // m.at(QStringLiteral("One")).arg(code) both reach their ".arg(".
    at = skipSpaces(text, at);
    while (at < text.size() && text[at] == QLatin1Char(')')) {
        at = skipSpaces(text, at + 1);
    }
    // -1 marks a lookup with no ".arg(" at all. The first call replaces it with 0 plus its values,
    // so a bare ".arg()" gives 0, not -1.
    int total = -1;
    const QString arg = QStringLiteral(".arg(");
    // Calls chain across spaces and line ends: t("Two")\n .arg(a)\n .arg(b) sums 1 + 1 = 2. Only
    // the exact text ".arg(" is matched.
    while (text.mid(at, arg.size()) == arg) {
        const auto [values, end] = valuesOfCall(text, at + arg.size() - 1);
        total = std::max(total, 0) + values;
        at = skipSpaces(text, end);
    }
    return total;
}

// The line of position `at`, counted from 1: the line ends before it plus one.
int lineAt(const QString& text, qsizetype at)
{
    return static_cast<int>(text.left(at).count(QLatin1Char('\n'))) + 1;
}

/// What the check finds wrong in `sources` (file name, text) for the keys
/// of `table` with places, one line per fault.
QStringList placeholderFaults(const PVLocalizedTable& table,
                              const std::vector<std::pair<QString, QString>>& sources)
{
    QStringList faults;
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        // The "_id" row is not a text to check; in the test below it holds the language codes.
        if (row.key() == QLatin1String("_id")) {
            continue;
        }
        // The first language's text sets the count that every other language and every use is held
        // to.
        const int places = placesIn(row.value().value(0));
        bool sameInEach = true;
        for (const QString& text : row.value()) {
            // Only the first language that differs is reported, once per key.
            if (sameInEach && placesIn(text) != places) {
                faults.append(QStringLiteral("\"%1\" has %2 places in one language and %3 in another")
                                  .arg(row.key())
                                  .arg(places)
                                  .arg(placesIn(text)));
                sameInEach = false;
            }
        }
        // Keys with no places need no values, and a key whose languages disagree has no single
        // count to check its uses against. Both skip the search.
        if (places == 0 || !sameInEach) {
            continue;
        }
        // The quotes keep a key from matching inside another: "\"One\"" is not found in
        // "\"None\"".
        const QString quoted = QLatin1Char('"') + row.key() + QLatin1Char('"');
        // Counts every use found in all sources, right or wrong; it only tells apart a key that is
        // never used.
        int uses = 0;
        for (const auto& [name, source] : sources) {
            // Comments are blanked first, so a commented-out call is neither a use nor a fault.
            const QString text = withoutComments(source);
            // The places the key is taken: its text in quotes, and every use
            // of a constant that is set to it.
            std::vector<qsizetype> ends;
            for (qsizetype at = text.indexOf(quoted); at >= 0; at = text.indexOf(quoted, at + 1)) {
                // A quote right after "name =" is taken as a constant's definition. The constant's
                // uses are checked instead of the definition, which has no ".arg(" behind it.
                const QRegularExpression constant(QStringLiteral("(\\w+)\\s*=\\s*$"));
                const auto definition = constant.match(text.left(at));
                if (!definition.hasMatch()) {
                    ends.push_back(at + quoted.size());
                    continue;
                }
                // The whole-word search runs over every source, so a constant defined in one file
                // is followed into the others.
                const QRegularExpression use(QStringLiteral("\\b%1\\b").arg(definition.captured(1)));
                for (const auto& [otherName, otherSource] : sources) {
                    const QString other = withoutComments(otherSource);
                    for (const auto& found : use.globalMatch(other)) {
                        // A name followed by "=" is passed over; this drops the definition kKey =
                        // "Two" itself.
                        if (other.mid(found.capturedEnd()).trimmed().startsWith(QLatin1Char('='))) {
                            continue;
                        }
                        // capturedEnd lies just behind the name, so valuesAfter reads
                        // "kKey).arg(p)" as it would read a quoted key: 1 value.
                        const int values = valuesAfter(other, found.capturedEnd());
                        ++uses;
                        if (values != places) {
                            faults.append(QStringLiteral("%1:%2: \"%3\" has %4 places and is given %5 values")
                                              .arg(otherName)
                                              .arg(lineAt(other, found.capturedStart()))
                                              .arg(row.key())
                                              .arg(places)
                                              .arg(values));
                        }
                    }
                }
            }
            // Direct uses are checked after the scan, and the fault gives the line where the
            // quoted key ends.
            for (const qsizetype end : ends) {
                const int values = valuesAfter(text, end);
                ++uses;
                if (values != places) {
                    faults.append(QStringLiteral("%1:%2: \"%3\" has %4 places and is given %5 values")
                                      .arg(name)
                                      .arg(lineAt(text, end))
                                      .arg(row.key())
                                      .arg(places)
                                      .arg(values));
                }
            }
        }
        // Only keys with places and one count in every language get here. The fault names no file,
        // as there is no use to point at.
        if (uses == 0) {
            faults.append(
                QStringLiteral("\"%1\" has %2 places and is never filled").arg(row.key()).arg(places));
        }
    }
    return faults;
}

std::vector<std::pair<QString, QString>> applicationSources()
{
    std::vector<std::pair<QString, QString>> sources;
    // kAppSourceDir comes from support/buildPaths.h, and faults name files relative to it.
    const QDir root(QString::fromUtf8(kAppSourceDir));
    QDirIterator files(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is left out without a fault.
        if (file.open(QIODevice::ReadOnly)) {
            sources.emplace_back(root.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
        }
    }
    return sources;
}

TEST(PlaceholderUse, EveryTextWithPlacesIsFilledWithAsManyValuesWhereverTheCodeTakesIt)
{
    const PVLocalizedTable table = PVCSVParser::parseCSV();
    const auto sources = applicationSources();
    // With no sources, every key with places would come out as "never filled", a long list that
    // hides the cause; this prints the directory instead.
    ASSERT_GT(sources.size(), 100u) << kAppSourceDir;
    const QStringList faults = placeholderFaults(table, sources);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(PlaceholderUse, TheCheckFindsEachKindOfFault)
{
    PVLocalizedTable table;
    table.insert(QStringLiteral("_id"), {QStringLiteral("en"), QStringLiteral("de")});
    table.insert(QStringLiteral("One"), {QStringLiteral("the folder %1"), QStringLiteral("der Ordner %1")});
    table.insert(QStringLiteral("Two"), {QStringLiteral("%1 is %2"), QStringLiteral("%2 ist %1")});
    // A key without places that no case uses. It must never be reported as unfilled.
    table.insert(QStringLiteral("None"), {QStringLiteral("plain"), QStringLiteral("schlicht")});
    struct Case
    {
        const char* name;
        QString source;
        QStringList extraRow; // a third key, "Three", when given
        const char* fault;    // a part of the one fault expected; null: none
    };
    // Fills "One" and "Two" correctly, so each case adds only the use it is about, and neither key
    // comes out as never filled.
    const QString bothUsed =
        QStringLiteral("PVLocalizedText(\"One\").arg(a);\nPVLocalizedText(\"Two\").arg(a, b);\n");
    const Case cases[] = {
        {"each filled as it should", bothUsed, {}, nullptr},
        {"a value too many",
         bothUsed + "x = PVLocalizedText(\"One\").arg(path, why);",
         {},
         "\"One\" has 1 places and is given 2"},
        {"a value too few",
         bothUsed + "x = PVLocalizedText(\"Two\").arg(path);",
         {},
         "\"Two\" has 2 places and is given 1"},
        {"no values at all", bothUsed + "x = PVLocalizedText(\"Two\");", {}, "is given -1"},
        {"a lookup through another function", bothUsed + "return \"One\";", {}, "is given -1"},
        {"chained calls count together", bothUsed + "t(\"Two\")\n    .arg(a)\n    .arg(b);", {}, nullptr},
        {"commas inside calls and literals are no values",
         bothUsed + "textOf(texts, \"Two\").arg(f(a, b), QStringLiteral(\"x, (y\"));",
         {},
         nullptr},
        {"a lookup inside a lookup", bothUsed + "m.at(QStringLiteral(\"One\")).arg(code);", {}, nullptr},
        {"a commented-out use is none", bothUsed + "// PVLocalizedText(\"One\").arg(a, b);", {}, nullptr},
        {"through a constant",
         bothUsed + "inline constexpr const char* kKey = \"Two\";\nx = PVLocalizedText(kKey).arg(p);",
         {},
         "\"Two\" has 2 places and is given 1"},
        {"a text whose languages differ",
         bothUsed + "PVLocalizedText(\"Three\").arg(a);",
         {QStringLiteral("%1 and %2"), QStringLiteral("%1")},
         "has 2 places in one language and 1 in another"},
        {"never filled",
         QStringLiteral("PVLocalizedText(\"One\").arg(a);"),
         {},
         "\"Two\" has 2 places and is never filled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy per case, so the "Three" row of one case is not seen by the others.
        PVLocalizedTable rows = table;
        if (!c.extraRow.isEmpty()) {
            rows.insert(QStringLiteral("Three"), c.extraRow);
        }
        // One file per case, named "a.cpp", so a use fault reads "a.cpp:<line>: ...".
        const QStringList faults = placeholderFaults(rows, {{QStringLiteral("a.cpp"), c.source}});
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        } else {
            // Exactly one fault. For "a text whose languages differ", the one-value use of "Three"
            // is not checked because its languages disagree, so no second fault appears.
            ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(faults[0].contains(QLatin1String(c.fault))) << faults[0].toStdString();
        }
    }
}

} // namespace PlaceholderUseTest
