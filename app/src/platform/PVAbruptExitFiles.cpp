#include "platform/PVAbruptExitFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry
{
    std::string path;
    /// A lock file: before it is identified it may be another program's.
    bool lock = false;
    /// Device and inode once made.
    std::optional<std::pair<dev_t, ino_t>> identity;
};

std::mutex& entriesMutex()
{
    static auto* const mutex = new std::mutex;
    return *mutex;
}

// Never destroyed: a thread may remove the files while the program leaves.
std::vector<Entry>& entries()
{
    static auto* const list = new std::vector<Entry>;
    return *list;
}

auto find(const std::string& path)
{
    return std::find_if(entries().begin(), entries().end(),
                        [&path](const Entry& e) { return e.path == path; });
}

/// Whether the lock file at `path` names this process on its first line.
/// Plain system calls only: the caller may be a signal handler.
bool namesThisProcess(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    char text[32];
    const ssize_t length = ::read(fd, text, sizeof text);
    ::close(fd);
    long long id = 0;
    ssize_t at = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9' && at < 19; ++at) {
        id = id * 10 + (text[at] - '0');
    }
    return at > 0 && at < length && text[at] == '\n' && id == ::getpid();
}

bool stillTheOneMade(const Entry& entry)
{
    if (!entry.identity.has_value()) {
        return !entry.lock || namesThisProcess(entry.path);
    }
    struct stat now = {};
    return ::lstat(entry.path.c_str(), &now) == 0 && now.st_dev == entry.identity->first &&
           now.st_ino == entry.identity->second;
}

} // namespace

namespace {

bool addEntry(const std::string& path, bool lock)
{
    const std::lock_guard<std::mutex> guard(entriesMutex());
    if (find(path) != entries().end()) {
        return false;
    }
    entries().push_back({path, lock, std::nullopt});
    return true;
}

} // namespace

bool PVAbruptExitFiles::add(const std::string& path)
{
    return addEntry(path, false);
}

bool PVAbruptExitFiles::addLock(const std::string& path)
{
    return addEntry(path, true);
}

void PVAbruptExitFiles::identify(const std::string& path, dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> lock(entriesMutex());
    if (const auto entry = find(path); entry != entries().end()) {
        entry->identity = std::make_pair(device, inode);
    }
}

void PVAbruptExitFiles::remove(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(entriesMutex());
    if (const auto entry = find(path); entry != entries().end()) {
        entries().erase(entry);
    }
}

void PVAbruptExitFiles::removeAll()
{
    const std::lock_guard<std::mutex> lock(entriesMutex());
    for (const Entry& entry : entries()) {
        if (stillTheOneMade(entry)) {
            ::unlink(entry.path.c_str());
        }
    }
    entries().clear();
}
