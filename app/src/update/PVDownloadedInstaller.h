#pragma once

// What follows a completed download: a zip archive is unpacked into a folder
// beside it, named like it without the extension, and every installer
// package (".deb") found in there, sub-folders included, or the package
// downloaded itself, goes to the desktop's installer through the package
// opener. One outcome tells what became of the download, and whether what
// is left of it is worth keeping: a package that could not be opened is
// (the user can open it by hand), an archive that cannot be unpacked for
// want of room is; a damaged or refused archive, or a download without any
// package, is not.
//
// Only files inside the download's folder are ever handed over: a package
// found anywhere else (through a link, or a path given from outside) is
// refused. Main thread only.

#include <QString>
#include <functional>

class PVPackageOpener;

/// What became of a downloaded file.
struct PVInstallOutcome
{
    enum class Kind
    {
        Opened,      ///< every package found went to the desktop's installer
        NoPackage,   ///< no package in it (or it was none)
        NotUnpacked, ///< the archive could not be unpacked
        NotOpened,   ///< a package could not be handed over
    };
    Kind kind = Kind::Opened;
    /// The archive or the package the outcome speaks of.
    QString file;
    /// Why, in the user's language (NotUnpacked, NotOpened).
    QString reason;
    /// The folder that keeps what is worth keeping; empty when nothing is.
    QString keptIn;
};

namespace PVDownloadedInstaller {

/// Tag of the upgrade flow's log lines.
inline constexpr unsigned kLogTag = 8;
inline constexpr const char* kZipSuffix = ".zip";
/// The installer package of this platform.
inline constexpr const char* kPackageSuffix = ".deb";

using Done = std::function<void(const PVInstallOutcome& outcome)>;

/// Unpacks `path` when it is a zip archive and opens the packages in it,
/// or opens it when it is a package; `done` hears once what became of it.
void handOn(const QString& path, const QString& folder, PVPackageOpener& opener, Done done);

/// Unpacks the zip archive at `path` and opens every package found.
void unpackAndOpen(const QString& path, const QString& folder, PVPackageOpener& opener, Done done);

/// Hands the package at `path` to `opener`, as long as it is a file inside
/// `folder`.
void open(const QString& path, const QString& folder, PVPackageOpener& opener, Done done);

} // namespace PVDownloadedInstaller
