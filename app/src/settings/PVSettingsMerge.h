#pragma once

// A settings file edited by hand while the program runs, and a change the
// program makes from what it read before: both are the user's. The merge
// takes the file as it stands now and applies on top only what the program
// changed since it read it, key by key and record by record (device records
// by their serial id, style records by their "_id"), so that the program's
// change wins for the keys it changed and every other edit stays. Where a
// hand edit cannot stay beside the program's change (both set one key to
// different values, one side removed a record the other changed, both
// added a record under one name) the program's change is taken and the
// place is named in `unkept`, so that the caller can keep the edited file.

#include <QStringList>
#include <QVariantMap>

namespace PVSettingsMerge {

struct Merged
{
    QVariantMap root;
    /// Where a hand edit gave way ("Device_Status/General/pointer_speed").
    QStringList unkept;
};

/// `edited` (the file as it stands now) with the changes that lead from
/// `base` (the file as the program read it) to `changed` (what the program
/// would write).
Merged merged(const QVariantMap& base, const QVariantMap& changed, const QVariantMap& edited);

} // namespace PVSettingsMerge
