#include "settings/PVPointerImageFile.h"

#include "log/DXLog.h"
#include "settings/PVRegularFile.h"
#include "settings/PVReplaceFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <memory>
#include <optional>
#include <unistd.h>

namespace PVPointerImageFile {

namespace {

using Outcome = ImportResult::Outcome;

/// The reader of the image at `path` with its size from the header, or
/// why it is not read (one of the refusals before decoding).
struct OpenedImage
{
    std::unique_ptr<QFile> file;
    std::unique_ptr<QImageReader> reader;
    QSize size;
    qint64 bytes = 0;
    /// None: the image may be decoded.
    std::optional<Outcome> refusal;
};

OpenedImage open(const QString& path, qint64 mostPixels)
{
    OpenedImage opened;
    const int fd = PVOpenRegularFile(path, &opened.bytes);
    if (fd < 0) {
        opened.refusal = Outcome::NotARegularFile;
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        opened.refusal = Outcome::NotARegularFile;
        return opened;
    }
    if (opened.bytes > kMostFileBytes) {
        opened.refusal = Outcome::TooManyBytes;
        return opened;
    }
    opened.reader = std::make_unique<QImageReader>(opened.file.get());
    // A file whose header tells no size is no image the reader knows: it
    // is not decoded either.
    opened.size = opened.reader->size();
    if (opened.size.isValid() && qint64{opened.size.width()} * opened.size.height() > mostPixels) {
        opened.refusal = Outcome::TooManyPixels;
    }
    return opened;
}

/// Why `opened` is refused, in English for the log; empty when it is not.
QString problemText(const OpenedImage& opened, qint64 mostPixels)
{
    if (!opened.refusal.has_value()) {
        return {};
    }
    switch (*opened.refusal) {
    case Outcome::NotARegularFile:
        return QStringLiteral("it is no regular file that can be read");
    case Outcome::TooManyBytes:
        return QStringLiteral("it has %1 bytes, more than %2").arg(opened.bytes).arg(kMostFileBytes);
    case Outcome::TooManyPixels:
        return QStringLiteral("it has %1 x %2 pixels, more than %3")
            .arg(opened.size.width())
            .arg(opened.size.height())
            .arg(mostPixels);
    case Outcome::Stored:
    case Outcome::NotAnImage:
    case Outcome::NotStored:
        break;
    }
    return {};
}

/// Asks the reader for the image at no more than kMostSide a side, aspect
/// kept: a format that decodes scaled (JPEG, PNG) never holds the whole
/// image.
void scaleToPointer(QImageReader& reader, const QSize& size)
{
    if (size.width() > kMostSide || size.height() > kMostSide) {
        reader.setScaledSize(size.scaled(kMostSide, kMostSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
}

ImportResult notImported(const QString& source, Outcome outcome, const QSize& pixels, const QString& why,
                         const PVFileError& storeError = {})
{
    DXLogWarn("The image %s is not imported: %s", qUtf8Printable(source), qUtf8Printable(why));
    return {outcome, pixels, storeError};
}

} // namespace

QString problemOf(const QString& path)
{
    return problemText(open(path, kMostPixels), kMostPixels);
}

QImage load(const QString& path)
{
    OpenedImage opened = open(path, kMostPixels);
    if (opened.refusal.has_value()) {
        DXLogWarn("The pointer image %s is not shown: %s", qUtf8Printable(path),
                  qUtf8Printable(problemText(opened, kMostPixels)));
        return {};
    }
    if (!opened.size.isValid() || opened.size.isEmpty()) {
        DXLogWarn("The pointer image %s is not shown: it is no image whose size can be read",
                  qUtf8Printable(path));
        return {};
    }
    scaleToPointer(*opened.reader, opened.size);
    QImage image = opened.reader->read();
    if (image.isNull()) {
        DXLogWarn("The pointer image %s is not shown: %s", qUtf8Printable(path),
                  qUtf8Printable(opened.reader->errorString()));
    }
    return image;
}

ImportResult importImage(const QString& source, const QString& target)
{
    OpenedImage opened = open(source, kMostImportPixels);
    if (opened.refusal.has_value()) {
        return notImported(source, *opened.refusal, opened.size, problemText(opened, kMostImportPixels));
    }
    if (!opened.size.isValid() || opened.size.isEmpty()) {
        return notImported(source, Outcome::NotAnImage, opened.size, QStringLiteral("its size cannot be read"));
    }
    // A photo stands as its camera held it.
    opened.reader->setAutoTransform(true);
    scaleToPointer(*opened.reader, opened.size);
    const QImage image = opened.reader->read();
    if (image.isNull()) {
        return notImported(source, Outcome::NotAnImage, opened.size, opened.reader->errorString());
    }
    QByteArray png;
    QBuffer buffer(&png);
    PVFileError error{PVFileError::Cause::System, EIO, QStringLiteral("no PNG could be made of it")};
    if (target.isEmpty()) {
        error = {PVFileError::Cause::System, ENOENT, QStringLiteral("the document folder is unknown")};
    } else if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && PVReplaceFile(target, png, &error)) {
        return {Outcome::Stored, opened.size, {}};
    }
    return notImported(source, Outcome::NotStored, opened.size,
                       QStringLiteral("it cannot be stored as %1: %2").arg(target, error.text), error);
}

} // namespace PVPointerImageFile
