#pragma once

// Files the program made that must not outlive it, for the ways out that run
// no destructor: a lost display ends the program with _exit(), and its
// listening socket would stay behind in the user's runtime folder. A file is
// registered before it is made, so that there is no moment at which it
// exists unregistered, and forgotten once it is removed the ordinary way.

#include <string>
#include <sys/types.h>

namespace PVAbruptExitFiles {

/// Registers `path`, a file about to be made; false when it is registered
/// already (then a failure to make it must not forget it).
bool add(const std::string& path);
/// Registers `path`, a lock file about to be taken, which until then may be
/// another program's: before it is identified it is removed only when it
/// names this process (its first line is this process's id, as in every lock
/// file the program takes).
bool addLock(const std::string& path);
/// The file at `path` is made: from now on only this file (its device and
/// inode) is removed, not one that another program puts there later.
void identify(const std::string& path, dev_t device, ino_t inode);
/// Forgets `path`.
void remove(const std::string& path);
/// Removes every registered file that is still the one made; a file whose
/// making was under way goes too. Any thread; the program leaves after it.
void removeAll();

} // namespace PVAbruptExitFiles
