#pragma once

// The one store of the user's settings: DeviceSetting.plist in the document
// folder, seeded from the resource NativeDeviceSetting.plist at first start.
// Every change rewrites one top-level key of the file atomically and reads
// the whole file back, so memory always equals what is on disk.

#include "settings/PVFileError.h"
#include "settings/PVSettingsHandEdits.h"
#include "settings/PVSettingsLoss.h"
#include "settings/PVSettingsRepair.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

/// What the user is told about the settings file.
struct PVSettingsNotice
{
    enum class Kind
    {
        SetAside,   ///< the file could not be used as it stood: `path` is where it is kept
        CannotSave, ///< changes cannot be written: `failure` on `path`, for `error`
        /// The image `path` of the style the general settings choose is gone
        /// from the document folder, and its style with it.
        ChosenStyleGone,
        /// the file was edited while the program ran, and not all of the
        /// edit could stay beside the program's change: `path` is where
        /// the edited file is kept
        EditKeptBeside,
    };
    /// What could not be done, when changes cannot be written.
    enum class Failure
    {
        FolderNotCreated,     ///< the document folder `path`
        FileNotCreated,       ///< a new settings file at `path`
        DamagedNotMovedAside, ///< the unusable file at `path` stays in the way
        FileNotReadBack,      ///< the file at `path`, just written
        FileNotWritten,       ///< a change into the file at `path`
    };
    Kind kind;
    QString path;
    Failure failure = Failure::FileNotWritten;
    /// Why, where the system or the store said so.
    std::optional<PVFileError> error;
    /// What the user chose and the set-aside file lost; empty when none of
    /// it could be read and the defaults are used.
    QList<PVSettingsLoss> lost = {};

    /// The notice in English, for the log.
    QString logLine() const;
};

class PVPlistManager
{
  public:
    static PVPlistManager& sharedInstance();

    /// A store over the current document folder, seeded from `resourcePath`.
    explicit PVPlistManager(const QString& resourcePath = defaultResourcePath());

    static QString defaultResourcePath();
    /// The settings file, null when there is no document folder.
    static QString settingsFilePath();

    QVariantList queryDevices(const QStringList& serialIds) const;
    QVariantList queryDevicesNotContains(const QStringList& serialIds) const;
    /// Sets every key of `statement` into the first record of `serialId`, or
    /// appends a new record made from it (with "_id" and "serial_id").
    void insertOrUpdateDeviceSerialID(const QString& serialId, const std::optional<QVariantMap>& statement);
    void removeDeviceID(const QString& serialId);

    /// The style records by "tag", then "_id"; also kept in that order.
    QVariantList queryAllPointerStyle();
    void addPointerStyle(const QString& imageName);
    void removePointerStyle(quint64 styleId);

    QVariantMap getOnlineAppVerion() const;
    void updateOnlineAppVersion(const QString& version);

    /// The only writer: `value` under `key` of the file. A null value or key
    /// writes nothing. A file edited since it was read takes the change
    /// on top of the edit (PVSettingsHandEdits).
    void updateToWholeData(const QVariant& value, const QString& key);

    const QVariantMap& deviceSettingDict() const { return root_; }
    /// The "Version" of the resource the store was seeded from.
    qlonglong resourceVersion() const { return resourceVersion_; }
    /// False while the store has no settings file (it then writes nothing).
    bool isLoaded() const { return loaded_; }

    using NoticeHandler = std::function<void(const PVSettingsNotice&)>;
    /// Receives each kind of notice once per run (each edited file kept
    /// beside, though); notices from before it was set (the start) are
    /// handed over at once.
    void setNoticeHandler(NoticeHandler handler);

  private:
    /// Writes the resource as the user's file; on failure `error` says why.
    bool seed(const QString& path, PVFileError* error);
    /// Writes `root` as the settings file, without the keys the program does
    /// not read when the file would otherwise be past the reader's bounds.
    bool writeRoot(const QString& path, QVariantMap root, PVFileError* error);
    bool load(const QString& path);
    /// Turns `root`, the change to write, into the change made on the file
    /// as it stands now; false when it must not be written.
    bool ontoHandEdits(const QString& path, QVariantMap* root);
    void install(const QVariantMap& root);
    /// Keeps the unusable file at `path` aside and starts a new one from
    /// `repaired` (which `lost` the user's choices), or from the resource
    /// when it is null.
    void setAside(const QString& path, const std::optional<QVariantMap>& repaired,
                  const QList<PVSettingsLoss>& lost);
    /// Says in the log how the record of the general settings was found,
    /// where it was not by its serial id alone.
    static void logGeneralRecord(const PVSettingsRepair::Repaired& repaired);
    void cannotSave(PVSettingsNotice::Failure failure, const QString& path,
                    const std::optional<PVFileError>& error = std::nullopt);
    void tell(const PVSettingsNotice& notice);
    /// Whether `name`, an entry of the document folder, is a new file that
    /// a write of the settings or of an imported image left when the
    /// program ended before its rename: no content, whatever its name.
    static bool isLeftoverOfAWrite(const QString& name);
    void removeLeftoversOfWrites();
    /// The style records and the document folder's images agree again:
    /// custom styles whose image is gone go, images no style names come.
    void matchStylesToImages();
    void removeStylesOfGoneImages();
    /// The style the general settings choose; none when they choose none.
    std::optional<quint64> chosenStyleId() const;
    void registerStrayImages();
    static quint64 largestId(const QVariantList& records);

    QString resourcePath_;
    QVariantMap resourceRoot_;
    qlonglong resourceVersion_ = 0;
    bool loaded_ = false;
    /// Why the store has no file, for the log of each change it drops.
    QString failure_;
    NoticeHandler noticeHandler_;
    QList<PVSettingsNotice> pendingNotices_;
    QList<PVSettingsNotice::Kind> told_;
    QVariantMap root_;
    PVSettingsHandEdits handEdits_;
    QVariantList deviceStatus_;
    QVariantList pointerStyles_;
};
