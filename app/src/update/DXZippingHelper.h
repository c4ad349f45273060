#pragma once

// Zip archives: unpacking an installer archive into a folder of its own, and
// packing a folder into a new archive.

#include <QString>
#include <minizip/zip.h>

class DXZippingHelper
{
  public:
    /// Bounds no installer archive comes near: it holds one package, or a
    /// folder of a few hundred files, of some tens of megabytes already
    /// compressed. An archive past any of them is refused before anything
    /// is written, since unpacking it could fill the disk or run for
    /// minutes. Sizes are those the archive declares; the unpacker never
    /// writes more than an entry declares.
    static constexpr qint64 kMostEntries = 10'000;
    static constexpr qint64 kMostUnpackedBytes = qint64{512} << 20;
    /// Unpacked bytes per packed byte, of an entry or of the whole archive;
    /// counted only past kRatioFloorBytes unpacked, since small text files
    /// may shrink a hundredfold.
    static constexpr qint64 kMostRatio = 100;
    static constexpr qint64 kRatioFloorBytes = qint64{1} << 20;

    /// Why an archive was not unpacked.
    struct UnzipFailure
    {
        enum class Cause
        {
            Damaged,    ///< missing, no zip archive, or an entry that does not read back whole
            Refused,    ///< an entry that would land outside the target, or past a bound
            NotWritten, ///< the target could not be written (systemError says why)
        };
        Cause cause = Cause::Damaged;
        int systemError = 0;
    };

    /// Unpacks `zipPath` into `target`. A missing archive is logged and
    /// answers NO. Every entry is checked first: an archive with an entry
    /// that would land outside the target (a "../" or absolute name, or a
    /// symbolic link), or past one of the bounds above (logged), answers NO
    /// and touches nothing. Otherwise the target is
    /// emptied (removed) and the archive unpacked into it; on success the
    /// archive is deleted, on failure it is kept and the partly unpacked
    /// target removed. `failure` (when given) receives why it answered NO.
    static bool unzip(const QString& zipPath, const QString& target, UnzipFailure* failure = nullptr);

    /// Packs every file under `folder` into a new archive at `zipPath`, each
    /// under `criticalDir` + "/" + its path inside the folder (just its path
    /// when `criticalDir` is empty). NO when the archive cannot be made, a
    /// file cannot be added or the archive cannot be closed.
    static bool addFolder(const QString& folder, const QString& criticalDir, const QString& zipPath);

    /// Adds the files under `folderPath` to the open `archive` with the
    /// prefix `superFolderPath`, descending into sub-folders (".DS_Store"
    /// files and symbolic links are skipped); NO when a file failed.
    static bool addZipArchive(zipFile archive, const QString& folderPath, const QString& superFolderPath);
};
