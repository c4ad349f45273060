#include "platform/PVAbruptExitFiles.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry
{
    std::string path;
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

bool stillTheOneMade(const Entry& entry)
{
    if (!entry.identity.has_value()) {
        return true;
    }
    struct stat now = {};
    return ::lstat(entry.path.c_str(), &now) == 0 && now.st_dev == entry.identity->first &&
           now.st_ino == entry.identity->second;
}

} // namespace

bool PVAbruptExitFiles::add(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(entriesMutex());
    if (find(path) != entries().end()) {
        return false;
    }
    entries().push_back({path, std::nullopt});
    return true;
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
