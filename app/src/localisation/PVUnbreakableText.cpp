#include "localisation/PVUnbreakableText.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

constexpr QChar kWordJoiner(0x2060);
constexpr QChar kNoBreakSpace(0x00A0);
constexpr QChar kZeroWidthSpace(0x200B);

} // namespace

QString PVUnbreakable(const QString& text)
{
    QString joined;
    joined.reserve(text.size() * 2);
    // Between grapheme clusters, so a letter keeps its accents and a
    // surrogate pair stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        QString cluster = text.mid(start, end - start);
        // Any space, a line feed or tab included, would end the line there.
        if (std::all_of(cluster.cbegin(), cluster.cend(), [](QChar c) { return c.isSpace(); })) {
            cluster = kNoBreakSpace;
        }
        if (start > 0) {
            joined.append(kWordJoiner);
        }
        joined.append(cluster);
        start = end;
    }
    return joined;
}

QString PVWithoutJoiners(QString text)
{
    return text.remove(kWordJoiner).remove(kZeroWidthSpace).replace(kNoBreakSpace, QLatin1Char(' '));
}

QString PVFitUnbreakableParts(const QString& input, const QFontMetrics& metrics, int width)
{
    // A space before a unit is a place to break: the line rules keep a
    // "/" with whatever stands before it, spaces or not, which would glue a
    // path to the word before it.
    QString text;
    text.reserve(input.size() + 8);
    for (qsizetype i = 0; i < input.size(); ++i) {
        text.append(input[i]);
        if (input[i] == QLatin1Char(' ') && i + 2 < input.size() && input[i + 2] == kWordJoiner) {
            text.append(kZeroWidthSpace);
        }
    }
    QString fitted;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        const QString part = text.mid(start, end - start);
        start = end;
        // The spaces a part ends with (and the mark of a break after it) stay
        // at the line's end, unmeasured.
        qsizetype visible = part.size();
        while (visible > 0 && ((part[visible - 1].isSpace() && part[visible - 1] != kNoBreakSpace) ||
                               part[visible - 1] == kZeroWidthSpace)) {
            --visible;
        }
        const QString word = part.left(visible);
        if (metrics.horizontalAdvance(word) <= width) {
            fitted.append(part);
            continue;
        }
        // Wider than a line: split where the line is full, between grapheme
        // clusters, rather than shortened, which would hide a folder or a
        // file's name. The joiners part letters that the font would kern:
        // each piece is measured joined.
        const QString plain = PVWithoutJoiners(word);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, plain);
        QString piece;
        qsizetype from = 0;
        for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
            const QString cluster = plain.mid(from, to - from);
            from = to;
            if (!piece.isEmpty() && metrics.horizontalAdvance(PVUnbreakable(piece + cluster)) > width) {
                fitted.append(PVUnbreakable(piece)).append(kZeroWidthSpace);
                piece.clear();
            }
            piece.append(cluster);
        }
        fitted.append(PVUnbreakable(piece)).append(part.mid(visible));
    }
    return fitted;
}
