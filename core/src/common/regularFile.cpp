#include "common/regularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnx {

FILE* openRegularFileForReading(const char* path, SymbolicLinks links, std::uint64_t* sizeBytes)
{
    if (path == nullptr)
        return nullptr;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for
    // one; on a regular file the flag changes nothing.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == SymbolicLinks::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path, flags);
    if (fd < 0)
        return nullptr;
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, "r");
    if (stream == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (sizeBytes != nullptr)
        *sizeBytes = static_cast<std::uint64_t>(status.st_size);
    return stream;
}

} // namespace vnx
