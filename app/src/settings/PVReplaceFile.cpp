#include "settings/PVReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The error number is taken before anything else can change it; a short
// write that set none reads as an input/output error.
bool failed(PVFileError* error, int code)
{
    code = code != 0 ? code : EIO;
    if (error != nullptr) {
        *error = {PVFileError::Cause::System, code, QString::fromLocal8Bit(std::strerror(code))};
    }
    return false;
}

/// The characters QTemporaryFile puts in place of "XXXXXX".
constexpr int kUniqueCharacters = 6;

} // namespace

bool PVReplaceFile(const QString& path, const QByteArray& bytes, PVFileError* error)
{
    const QFileInfo target(path);
    // Hidden, and with the file's own suffix: a new file left behind by a
    // crash is taken for neither a settings file nor an image.
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    QTemporaryFile file(target.absolutePath() + QLatin1String("/.") + target.completeBaseName() +
                        QLatin1Char('-') + QString(kUniqueCharacters, QLatin1Char('X')) + suffix);
    if (!file.open()) {
        return failed(error, errno);
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return failed(error, errno);
    }
    // lstat: the link itself is replaced, so its target's mode is not the
    // new file's.
    struct stat existing = {};
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = ::lstat(name.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
                            ? existing.st_mode & 07777
                            : S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    if (::fchmod(file.handle(), mode) != 0 || ::fsync(file.handle()) != 0) {
        return failed(error, errno);
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), name.constData()) != 0) {
        return failed(error, errno);
    }
    file.setAutoRemove(false);
    return true;
}

QString PVReplaceFileTargetOf(const QString& name)
{
    // ".", the name's base, "-", the unique part, and the suffix when the
    // name had one (".a.b-XXXXXX.c" for "a.b.c").
    static const QRegularExpression leftover(
        QStringLiteral("^\\.(.+)-[A-Za-z0-9]{%1}(\\.[^.]+)?$").arg(kUniqueCharacters));
    const QRegularExpressionMatch match = leftover.match(name);
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}
