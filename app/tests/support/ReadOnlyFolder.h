#pragma once

// Makes a folder read-only for this process while the object lives. Root
// may write into any folder whatever its mode, so for root the folder is
// mounted read-only in a mount namespace of the calling thread's own
// (changing nothing outside it), and unmounted again at the end.

#include <QFile>
#include <QString>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
  public:
    explicit ReadOnlyFolder(const QString& folder) : path_(QFile::encodeName(folder))
    {
        if (::geteuid() != 0) {
            made_ = ::chmod(path_.constData(), 0555) == 0;
            return;
        }
        made_ = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                ::mount(path_.constData(), path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() != 0) {
            ::chmod(path_.constData(), 0755);
        } else {
            ::umount2(path_.constData(), MNT_DETACH);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether the folder is read-only now.
    bool made() const { return made_; }

  private:
    QByteArray path_;
    bool made_ = false;
};
