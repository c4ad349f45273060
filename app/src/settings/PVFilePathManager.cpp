/*
 * Builds the program's file paths under one data folder, whose base is XDG_DATA_HOME when that is
 * an absolute path and the home folder's ".local/share" otherwise. documentPath, dcdDocumentPath
 * and filePath make the folders on demand and hand a null string onward when one cannot be made,
 * so a caller tests isNull before using a path. Image names join a millisecond timestamp with a
 * space-padded random number, and isImageName matches exactly that shape.
 */
#include "settings/PVFilePathManager.h"

#include "log/DXLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg;
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// The folder at `path`, made with its parents when missing (or when a file
// stands in its place); null when it cannot be made.
QString ensureFolder(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        return path;
    }
    DXLogDebug("Need to create a document");
    // The isDir test after mkpath makes sure a folder is what now stands at the path before it is
    // answered.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        DXLogWarn("Create fail.");
        return {};
    }
    return path;
}

} // namespace

QString PVFilePathManager::documentFolderLocation()
{
    return dataHome() + QStringLiteral("/Pelvaro");
}

QString PVFilePathManager::documentPath()
{
    return ensureFolder(documentFolderLocation());
}

QString PVFilePathManager::dcdDocumentPath()
{
    const QString document = documentPath();
    // A null document folder ends here, so no "/dcd" path is built from an empty base.
    return document.isNull() ? QString() : ensureFolder(document + QStringLiteral("/dcd"));
}

QString PVFilePathManager::filePath(const QString& name)
{
    const QString document = documentPath();
    if (name.isEmpty()) {
        DXLogWarn("Not a valid file name");
        return document;
    }
    // A null folder gives a null path rather than a bare "/name".
    return document.isNull() ? QString() : document + QLatin1Char('/') + name;
}

QString PVFilePathManager::filePath(const QString& name, const QString& extension)
{
    return filePath(name + QLatin1Char('.') + extension);
}

QString PVFilePathManager::imageName(const QDateTime& time, int random)
{
    // The random part is padded with spaces to four characters: 42 prints as two spaces then "42".
    return time.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('_') +
           QStringLiteral("%1").arg(random, 4, 10, QLatin1Char(' '));
}

QString PVFilePathManager::createImageName()
{
    return imageName(QDateTime::currentDateTime(),
                     static_cast<int>(QRandomGenerator::global()->bounded(9999)));
}

bool PVFilePathManager::isImageName(const QString& name)
{
    // 17 digits of the time, "_", the random part right-aligned in four.
    static const QRegularExpression form(QStringLiteral("^[0-9]{17}_[ 0-9]{3}[0-9](\\.[^.]+)?$"));
    return form.match(name).hasMatch();
}

QString PVFilePathManager::createImagePathWithExtension(const QString& extension)
{
    return filePath(createImageName(), extension);
}
