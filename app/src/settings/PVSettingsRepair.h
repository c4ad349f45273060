#pragma once

// What the store keeps of a settings file the reader took. A value XML
// cannot carry (a text or key with a control character or a noncharacter, a
// real that is no finite number, a date past what the writer takes, a value
// of a type with no property list form) would make every later write of its
// section fail; a known section of another type than the program reads
// would read as empty and be replaced by the next write of it. Each is left
// out where it stands, and no more: the value; the record, where the value
// is what names it (a device's serial id, a style's id, tag or image name,
// also when it holds no value the program reads, but for the record of the
// general settings, found by its choices); a known section of the
// wrong type gives way to the resource's. The built-in styles and the import
// tile are the program's own: whatever became of their records in the file,
// the resource's come back. Everything kept can be written back, and the
// user's choices around it stay.

#include "settings/PVGeneralRecord.h"
#include "settings/PVSettingsLoss.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace PVSettingsRepair {

struct Repaired
{
    /// The settings the store keeps.
    QVariantMap root;
    /// Where each part left out stood ("Device_Status/1/name"), control
    /// characters escaped and long keys cut, for the log.
    QStringList dropped;
    /// Where each style record stood that the program cannot show (its
    /// number, kind or image name holds no value it reads), for the log.
    QStringList unreadable;
    /// The image names of the program's styles put back from the resource.
    QStringList restored;
    /// The user's choices lost with them, each once, in the enum's order.
    QList<PVSettingsLoss> lost;
    /// How the record of the general settings was found (see
    /// PVGeneralRecord): named again, or none used as none could be told
    /// apart (its choices then lost).
    PVGeneralRecord::Found::Outcome general = PVGeneralRecord::Found::Outcome::None;
    /// Where the records stood that hold general settings without naming
    /// them so: the one named again, or those none of which is used.
    QStringList generalsUnnamed;
    /// How many records are named "General"; the first is read.
    qsizetype generalsNamed = 0;
    /// Where each style record stood that holds a user's image under a
    /// damaged kind, kept as an imported image; and each record, of a
    /// device or a user's image, under a damaged number, kept under a new
    /// one.
    QStringList retagged;
    QStringList renumbered;
};

/// `root` as read, without what cannot be written back; a known section of
/// another type is replaced by `resource`'s, or left out when it has none.
Repaired repaired(const QVariantMap& root, const QVariantMap& resource);

} // namespace PVSettingsRepair
