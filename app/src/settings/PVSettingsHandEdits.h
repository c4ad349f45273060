#pragma once

// The settings file is the user's as much as the program's: an editor may
// save it while the program runs, by a new file renamed over it or in place.
// The store reads the file through here, which notes what it read; before
// each write it asks what to write. When the file no longer holds what was
// read, the program's change goes onto the file as it stands now
// (PVSettingsMerge) instead of over it. What of the edit cannot stay (a file
// that no longer reads, an edit that gives way to the program's change, a
// value the store would leave out) is not lost: the edited file is kept
// beside, as DeviceSetting-edited-<time>.plist, for the user to be told.

#include "settings/PVFileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class PVSettingsHandEdits
{
  public:
    /// The file at `path` as PVPropertyList::readFile reads it, noted as
    /// what the store read.
    QVariant read(const QString& path);

    struct Write
    {
        /// What to write.
        QVariantMap root;
        /// The file changed since it was read.
        bool edited = false;
        /// Where the edited file is kept; null when all of it stays.
        QString keptAs;
        /// Where an edit gave way, for the log; empty for a file that
        /// does not read.
        QStringList unkept;
        /// Why the edited file could not be kept: then nothing is to be
        /// written.
        std::optional<PVFileError> notKept;
    };
    /// What to write at `path` for `changed`, the program's change of `base`
    /// (what it read last); `resource` is what the program's own styles are
    /// repaired from when the edited file is read.
    Write before(const QString& path, const QVariantMap& base, const QVariantMap& changed,
                 const QVariantMap& resource) const;

  private:
    /// The name of the edited file kept beside `path`, in its folder.
    static QString keptName(const QString& path);
    /// Keeps `bytes`, the edited file, or (when none could be read) the
    /// entry at `path` itself, beside it.
    static void keep(const QString& path, const QByteArray& bytes, Write* write);

    QByteArray readDigest_;
};
