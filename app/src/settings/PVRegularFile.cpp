/*
 * Opens a path only when stat says it is a regular file, then checks again with fstat on the
 * descriptor. Reads a descriptor into a buffer sized from the measured file size, which doubles up
 * to a cap only when more arrives.
 */
#include "settings/PVRegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int PVOpenRegularFile(const QString& path, qint64* bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    // The entry may have changed since stat, so the check on the descriptor itself decides.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait; the descriptor goes back to the
    // blocking mode its readers expect.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *bytes = static_cast<qint64>(info.st_size);
    return fd;
}

QByteArray PVReadAtMost(int fd, qint64 expected, qsizetype most)
{
    QByteArray bytes;
    // Expected 100 gives 101 bytes: the spare byte lets a read of 0 mark the end without first
    // growing the buffer.
    bytes.resize(std::clamp<qint64>(expected + 1, 1, most));
    qsizetype filled = 0;
    while (filled < most) {
        if (filled == bytes.size()) {
            bytes.resize(std::min(2 * bytes.size(), most));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}
