#include "settings/PVPointerImageFile.h"

#include "log/DXLog.h"
#include "settings/PVRegularFile.h"

#include <QFile>
#include <QImageReader>
#include <memory>
#include <unistd.h>

namespace PVPointerImageFile {

namespace {

/// The reader of the image at `path` with its size from the header, or
/// why there is none.
struct OpenedImage
{
    std::unique_ptr<QFile> file;
    std::unique_ptr<QImageReader> reader;
    QSize size;
    QString problem;
};

OpenedImage open(const QString& path)
{
    OpenedImage opened;
    qint64 bytes = 0;
    const int fd = PVOpenRegularFile(path, &bytes);
    if (fd < 0) {
        opened.problem = QStringLiteral("it is no regular file that can be read");
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    if (!opened.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        opened.problem = QStringLiteral("it cannot be read");
        return opened;
    }
    if (bytes > kMostFileBytes) {
        opened.problem = QStringLiteral("it has %1 bytes, more than %2").arg(bytes).arg(kMostFileBytes);
        return opened;
    }
    opened.reader = std::make_unique<QImageReader>(opened.file.get());
    // A file whose header tells no size is no image the reader knows: it
    // is not decoded either.
    opened.size = opened.reader->size();
    if (opened.size.isValid() && qint64{opened.size.width()} * opened.size.height() > kMostPixels) {
        opened.problem = QStringLiteral("it has %1 x %2 pixels, more than %3")
                             .arg(opened.size.width())
                             .arg(opened.size.height())
                             .arg(kMostPixels);
    }
    return opened;
}

} // namespace

QString problemOf(const QString& path)
{
    return open(path).problem;
}

QImage load(const QString& path)
{
    OpenedImage opened = open(path);
    if (!opened.problem.isEmpty()) {
        DXLogWarn("The pointer image %s is not shown: %s", qUtf8Printable(path), qUtf8Printable(opened.problem));
        return {};
    }
    if (!opened.size.isValid() || opened.size.isEmpty()) {
        DXLogWarn("The pointer image %s is not shown: it is no image whose size can be read",
                  qUtf8Printable(path));
        return {};
    }
    if (opened.size.width() > kMostSide || opened.size.height() > kMostSide) {
        opened.reader->setScaledSize(
            opened.size.scaled(kMostSide, kMostSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = opened.reader->read();
    if (image.isNull()) {
        DXLogWarn("The pointer image %s is not shown: %s", qUtf8Printable(path),
                  qUtf8Printable(opened.reader->errorString()));
    }
    return image;
}

} // namespace PVPointerImageFile
