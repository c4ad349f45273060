#pragma once

// Hands a downloaded installer package to the desktop, whose software
// installer then takes over and asks the user to confirm. The application's
// opener runs xdg-open; tests put their own in its place to record what
// would have been opened.

#include <QString>
#include <functional>

class PVPackageOpener
{
  public:
    /// (whether the desktop took the file; why not, in the user's language).
    using Opened = std::function<void(bool opened, const QString& reason)>;

    /// The application's opener.
    static PVPackageOpener& shared();

    virtual ~PVPackageOpener() = default;

    /// Hands the file at `path` to the desktop, as one argument whatever
    /// characters it holds. `opened` hears once, from the event loop,
    /// whether the desktop took the file, and if not, why.
    virtual void open(const QString& path, Opened opened) = 0;
};
