#include "dcdStore/ZephraDcdManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/properties.h"
#include "common/statusCode.h"
#include "extCommon/SysLogger.h"
#include "extCommon/extStatusCode.h"

namespace vnx {

namespace {

const log::Logger& storeLog()
{
    static log::SysLogger logger("vnx_ext_ZephraDcdManager", "ZephraDcdManager");
    return logger;
}

uint32_t littleEndianWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool writeAll(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// What mkostemp puts in place of the template's "XXXXXX".
constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr size_t kUniqueCharacters = sizeof kTemporarySuffix - 2;

// The directory part of `path` ("." when it has none) and the name after it.
std::pair<std::string, std::string> splitPath(const char* path)
{
    const std::string whole(path);
    const size_t slash = whole.rfind('/');
    if (slash == std::string::npos) {
        return {".", whole};
    }
    return {slash == 0 ? "/" : whole.substr(0, slash), whole.substr(slash + 1)};
}

// Makes a rename in the directory of `path` durable.
void syncDirectoryOf(const char* path)
{
    const std::string directory = splitPath(path).first;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ZephraDcdManager::createPath(const vnx_DomainGuid_s& guid, char* path)
{
    storeLog(); // the store's logger exists from its first use on
    uint8_t bytes[sizeof(vnx_DomainGuid_s)];
    std::memcpy(bytes, &guid, sizeof bytes);
    const int length = std::snprintf(path, kPathSize, "%s%s/%08X-%08X-%08X-%08X-%1d.dcd",
                                     vnx_properties_getAsString("DCD_PATH", "/tmp"), "",
                                     littleEndianWord(bytes), littleEndianWord(bytes + 4),
                                     littleEndianWord(bytes + 8), littleEndianWord(bytes + 12), 1);
    if (length < 0 || static_cast<size_t>(length) >= kPathSize) {
        // A cut name would be another file.
        path[0] = '\0';
        return false;
    }
    return true;
}

int ZephraDcdManager::writeDcd(const vnx_DomainGuid_s& guid, const vnx_dcdData_s* dcd)
{
    if (dcd == nullptr || dcd->size > kMaxDcdSize) {
        VNX_LOGF(storeLog(), log::WARN, "Invalid DCD");
        return VNX_STATUS_INVALID_PARAMETER;
    }
    char path[kPathSize];
    if (!createPath(guid, path)) {
        VNX_LOGF(storeLog(), log::WARN, "DCD path too long: check DCD_PATH property");
        return VNX_STATUS_INVALID_PARAMETER;
    }
    VNX_LOGF(storeLog(), log::INFO, "Saving DCD to: %s, %u", path, static_cast<unsigned>(dcd->size));

    // The new content goes to a private file of its own beside the target
    // (created exclusively, mode 0600, so nothing planted at a predictable
    // name is written through) and replaces the target only once it is
    // complete on disk.
    std::string temporary = std::string(path) + kTemporarySuffix;
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        VNX_LOGF(storeLog(), log::WARN, "Unable to save DCD to %s", path);
        return VNX_STATUS_IO_DENIED;
    }
    const bool written = writeAll(fd, reinterpret_cast<const uint8_t*>(dcd), dcd->size) && fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return VNX_STATUS_WARNING_INVALID_DCD;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        ::unlink(temporary.c_str());
        VNX_LOGF(storeLog(), log::WARN, "Unable to save DCD to %s", path);
        return VNX_STATUS_IO_DENIED;
    }
    syncDirectoryOf(path);
    return VNX_STATUS_SUCCESS;
}

void ZephraDcdManager::removeLeftovers(const vnx_DomainGuid_s& guid)
{
    char path[kPathSize];
    if (!createPath(guid, path)) {
        return;
    }
    const auto [directory, file] = splitPath(path);
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    const int directoryFd = ::dirfd(listing);
    const std::string prefix = file + '.';
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name(entry->d_name);
        const bool leftoverName =
            name.size() == prefix.size() + kUniqueCharacters && name.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
        // The writer makes regular files only; a link or a folder of that
        // name is not its own.
        struct stat status = {};
        if (leftoverName && ::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && ::unlinkat(directoryFd, name.c_str(), 0) == 0) {
            VNX_LOGF(storeLog(), log::INFO, "Removed %s/%s, left by a save that did not end",
                     directory.c_str(), name.c_str());
        }
    }
    ::closedir(listing);
}

int ZephraDcdManager::readDcd(const vnx_DomainGuid_s& guid, vnx_dcdData_s* buffer, size_t capacity,
                              size_t* size)
{
    // Every answer writes the record's head: a buffer without room for it
    // is refused before anything is written.
    if (buffer == nullptr || size == nullptr || capacity < sizeof(vnx_dcdData_s)) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    buffer->size = 0;
    char path[kPathSize];
    const bool named = createPath(guid, path);
    VNX_LOGF(storeLog(), log::INFO, "Reading DCD from: %s", path);

    // Only a regular file is read, checked before anything can block: a FIFO
    // at the name would hold the engine thread, a link would read another
    // file.
    const int fd = named ? ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC) : -1;
    struct stat status = {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        std::memset(buffer, 0, sizeof(vnx_dcdData_s));
        return VNX_STATUS_WARNING_INVALID_DCD;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    size_t count = 0;
    while (count < capacity) {
        const ssize_t got = ::read(fd, bytes + count, capacity - count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        count += static_cast<size_t>(got);
    }
    ::close(fd);
    if (count == 0) {
        return VNX_STATUS_WARNING_INVALID_DCD;
    }
    *size = count;
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx
