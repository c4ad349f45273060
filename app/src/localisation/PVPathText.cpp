#include "localisation/PVPathText.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

constexpr QChar kPathWordJoiner(0x2060);
constexpr QChar kPathBreak(0x200B); // zero-width space: a place to break
constexpr QChar kPathNoBreakSpace(0x00A0);
constexpr QChar kPathEllipsis(0x2026);

/// The grapheme clusters of `text`, so that a letter keeps its accents and
/// a surrogate pair stays whole.
QStringList clustersOf(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

qsizetype charactersOf(const QStringList& clusters)
{
    qsizetype count = 0;
    for (const QString& cluster : clusters) {
        count += cluster.size();
    }
    return count;
}

/// `clusters` without their middle ones, an ellipsis in their place, until
/// they hold at most `room` characters.
QStringList withoutMiddle(QStringList clusters, qsizetype room)
{
    if (charactersOf(clusters) <= room) {
        return clusters;
    }
    // The ellipsis takes one character.
    while (clusters.size() > 1 && charactersOf(clusters) + 1 > room) {
        clusters.removeAt(clusters.size() / 2);
    }
    clusters.insert(clusters.size() / 2 + clusters.size() % 2, QString(kPathEllipsis));
    return clusters;
}

bool isSlash(const QString& cluster)
{
    return cluster == QLatin1String("/");
}

} // namespace

QString PVBreakablePath(const QString& path)
{
    QStringList clusters = clustersOf(path);
    // The file name: the clusters after the last "/" that has something
    // after it; the folder: those before that "/".
    qsizetype nameStart = 0;
    for (qsizetype i = clusters.size() - 2; i >= 0; --i) {
        if (isSlash(clusters[i])) {
            nameStart = i + 1;
            break;
        }
    }
    if (charactersOf(clusters) > kPVMostPathCharacters) {
        QStringList folder = clusters.mid(0, std::max<qsizetype>(nameStart - 1, 0));
        QStringList name = clusters.mid(nameStart);
        // A few characters of the folder stay to show where it starts; the
        // name gives way only when it alone is past the bound.
        constexpr qsizetype kLeastFolder = 16;
        const qsizetype separator = nameStart > 0 ? 1 : 0;
        folder = withoutMiddle(
            folder, std::max(kLeastFolder, kPVMostPathCharacters - charactersOf(name) - separator));
        name = withoutMiddle(name, kPVMostPathCharacters - charactersOf(folder) - separator);
        clusters = folder;
        if (nameStart > 0) {
            clusters.append(QStringLiteral("/"));
        }
        nameStart = clusters.size();
        clusters.append(name);
    }

    QString text;
    text.reserve(path.size() * 2);
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        QString cluster = clusters[i];
        // Any space, a line feed or tab included, would end the line there.
        if (std::all_of(cluster.cbegin(), cluster.cend(), [](QChar c) { return c.isSpace(); })) {
            cluster = kPathNoBreakSpace;
        }
        if (i > 0) {
            const QString& before = clusters[i - 1];
            // Before the first "/" of a run, and after a dash or underscore
            // of the file name; joined everywhere else.
            const bool breakBeforeSlash = isSlash(cluster) && !isSlash(before);
            const bool breakInName = i > nameStart && i < clusters.size() - 1 &&
                                     (before == QLatin1String("-") || before == QLatin1String("_"));
            text.append(breakBeforeSlash || breakInName ? kPathBreak : kPathWordJoiner);
        }
        text.append(cluster);
    }
    return text;
}
