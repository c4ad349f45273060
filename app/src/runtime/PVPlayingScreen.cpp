// Where the presentation programs play their shows: read from their
// preference files (property lists, XML or binary) or from the running
// show's window.

#include "runtime/PVScreenSelection.h"

#include "runtime/PVPresentationControl.h"
#include "settings/PVPropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// Only the integer and double variant types count as numbers. A string or boolean under the key
// makes the callers answer nothing rather than convert it.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Compares in the variant's own type so that no value is cut short. A double compares as a double
// and an unsigned 64-bit value as unsigned; every other type is widened to signed 64 bits. For
// example, an Int of -1 stays -1 and matches no displayID, because a quint32 widens only to
// 0..4294967295.
bool numberEquals(const QVariant& number, quint32 displayID)
{
    if (number.typeId() == QMetaType::Double) {
        return number.toDouble() == static_cast<double>(displayID);
    }
    if (number.typeId() == QMetaType::ULongLong) {
        return number.toULongLong() == displayID;
    }
    return number.toLongLong() == static_cast<qlonglong>(displayID);
}

/// The first screen whose display number equals `number`.
std::optional<PVScreen> screenNumbered(const QVariant& number, const PVScreenProvider& provider)
{
    // Scans in the provider's order, so when two screens share a display number the earlier one
    // wins.
    for (const PVScreen& screen : provider.screens()) {
        if (numberEquals(number, screen.displayID)) {
            return screen;
        }
    }
    return std::nullopt;
}

bool fileExists(const QString& path)
{
    // isFile is false for a missing path and for a directory, so a folder with the preference
    // file's name counts as no file.
    return QFileInfo(path).isFile();
}

} // namespace

QString PVScreenSelection::libraryFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    // A non-empty HOME takes precedence over QDir::homePath, so the environment can point the
    // lookup elsewhere; HOME=/home/u gives /home/u/Library.
    return (home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/Library");
}

std::optional<PVScreen> PVScreenSelection::keynotePlayingScreen(const PVScreenProvider& provider)
{
    const QString path = libraryFolder() + QStringLiteral("/Containers/com.apple.iWork.Keynote/Data/Library/"
                                                          "Preferences/com.apple.iWork.Keynote.plist");
    if (!fileExists(path)) {
        return std::nullopt;
    }
    // When the version check is false and a RecordShow entry exists, that entry replaces
    // ShowPlayback.
    const bool laterOrEqualsTo7 = isLaterOrEqualsTo7_0();
    const QVariantMap allocations =
        PVPropertyList::readFile(path).toMap().value("PlaybackDisplayAllocations").toMap();
    // Older versions kept the display of a recorded show apart and used it
    // for playback when it is set.
    QString key = QStringLiteral("ShowPlayback");
    if (!laterOrEqualsTo7 && allocations.contains(QStringLiteral("RecordShow"))) {
        key = QStringLiteral("RecordShow");
    }
    const QVariant list = allocations.value(key);
    // The type and emptiness are both checked before first(), which must not be called on an empty
    // list.
    if (list.typeId() != QMetaType::QVariantList || list.toList().isEmpty()) {
        return std::nullopt;
    }
    const QVariant first = list.toList().first();
    if (first.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariant playback = first.toMap().value(QStringLiteral("Playback"));
    if (!isNumber(playback)) {
        return std::nullopt;
    }
    return screenNumbered(playback, provider);
}

std::optional<PVScreen> PVScreenSelection::pptPlayingScreen(const QString& pptVersion, const PVScreenSpace& space,
                                                            const PVScreenProvider& provider)
{
    // The version prefix picks the source: 15 reads the second role's live show window, 14 reads a
    // preference file, and any other version gives nothing.
    if (pptVersion.startsWith(QStringLiteral("15"))) {
        const QRectF window = PVPresentationControl::showWindow(PVPresentationRole::Second);
        // A zero width or height covers both no answer (0, 0, 0, 0) and no running show (-99, -99,
        // 0, 0), so neither ever matches a screen.
        if (window.width() == 0.0 || window.height() == 0.0) {
            return std::nullopt;
        }
        // The window's bottom-left corner, from the desktop into the
        // screens' coordinates.
        const QRectF bounds = window.normalized();
        // normalized keeps left as the smaller x and bottom as the larger y even when the program
        // reports them reversed.
        const QPointF corner = space.fromDesktop(QPointF(bounds.left(), bounds.bottom()));
        for (const PVScreen& screen : provider.screens()) {
            // Uses exact floating-point equality, so only a screen whose frame origin is exactly
            // the mapped corner matches.
            if (screen.frame.x() == corner.x() && screen.frame.y() == corner.y()) {
                return screen;
            }
        }
        return std::nullopt;
    }
    if (pptVersion.startsWith(QStringLiteral("14"))) {
        const QString container =
            libraryFolder() + QStringLiteral("/Containers/com.microsoft.PowerPoint/Data/Library/"
                                             "Preferences/com.microsoft.PowerPoint.plist");
        // The plain file is spelled with a lower-case p.
        const QString plain = libraryFolder() + QStringLiteral("/Preferences/com.microsoft.Powerpoint.plist");
        // The container copy wins when both files exist; the plain path is used only when the
        // container copy is absent.
        const QString path = fileExists(container) ? container : plain;
        if (!fileExists(path)) {
            return std::nullopt;
        }
        // The key is one flat name with backslashes in it, not a nested path.
        const QVariant screenNumber = PVPropertyList::readFile(path).toMap().value(
            QStringLiteral("14\\Options\\Options\\Slideshow Screen"));
        if (!isNumber(screenNumber)) {
            return std::nullopt;
        }
        return screenNumbered(screenNumber, provider);
    }
    return std::nullopt;
}
