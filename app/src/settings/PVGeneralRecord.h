#pragma once

// Which device record holds the general settings, the ones the settings
// window edits. The store finds it by its serial id, "General"; a record
// that lost it (the key deleted by hand, a number or a text of other case
// or blanks in its place, a value that cannot be written back) still holds
// the user's choices, and a new record of defaults beside it would take
// their place unseen. So when no record is named "General", the one record
// that names no other owner and holds a choice of the general settings is
// theirs, and is named again. Two or more such records cannot be told apart.

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace PVGeneralRecord {

/// The keys of the general settings' choices; no presenter's record holds
/// them.
extern const QStringList kChoiceKeys;

struct Found
{
    enum class Outcome
    {
        /// A record is named "General" (the first one counts).
        Named,
        /// None was; the one record that can be the general settings' is
        /// named so now.
        NamedAgain,
        /// None was, and two or more records can be: none is used.
        Ambiguous,
        /// No record holds the general settings.
        None,
    };
    Outcome outcome = Outcome::None;
    /// The records: the one named again with its serial id written back;
    /// without the records that can be it, when that is ambiguous.
    QVariantList devices;
    /// The record of the general settings in `devices`; -1 when none.
    qsizetype index = -1;
    /// Where the records stood, in the records as given, that can be the
    /// general settings' though no serial id names them so: the one named
    /// again, or those that cannot be told apart.
    QList<qsizetype> unnamed;
    /// How many records are named "General"; past the first, none is read.
    qsizetype named = 0;
};

/// Whether `record` holds a choice of the general settings.
bool holdsAChoice(const QVariantMap& record);

/// The record of the general settings among `devices`, as above.
Found found(const QVariantList& devices);

} // namespace PVGeneralRecord
