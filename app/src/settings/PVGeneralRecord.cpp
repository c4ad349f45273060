/*
 * Picks, from the store's device list, the record that holds the general settings. A record that
 * PVSettingsShape counts as general wins. Otherwise a single record that names no other owner and
 * holds a choice key is renamed "General" in a copy of the list, and several such records are all
 * removed from that copy. The caller gets the edited list, the chosen index and the positions
 * considered, together in one Found value.
 */
#include "settings/PVGeneralRecord.h"

#include "settings/PVSettingsShape.h"

#include <algorithm>

namespace PVGeneralRecord {

namespace {

const QString kGeneral = QStringLiteral("General");

/// Whether `record` names no owner the program tells apart from the
/// general settings: no serial id, one that is no text, an empty one, or
/// "General" in other case or with blanks around.
bool namesNoOtherOwner(const QVariantMap& record)
{
    const QVariant serial = record.value(PVSettingsShape::kSerialId);
    // An absent serial id gives an invalid variant, so it also counts as naming no owner, as does
    // a number.
    if (serial.typeId() != QMetaType::QString) {
        return true;
    }
    const QString text = serial.toString().trimmed();
    return text.isEmpty() || text.compare(kGeneral, Qt::CaseInsensitive) == 0;
}

} // namespace

bool holdsAChoice(const QVariantMap& record)
{
    return std::any_of(kChoiceKeys.begin(), kChoiceKeys.end(),
                       [&record](const QString& key) { return record.contains(key); });
}

const QStringList kChoiceKeys{QStringLiteral("button_setting"), QStringLiteral("pointer_size"),
                              QStringLiteral("pointer_speed"), QStringLiteral("present_desktop"),
                              QStringLiteral("pointer_style_id")};

Found found(const QVariantList& devices)
{
    Found found;
    found.devices = devices;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QVariantMap record = devices[i].toMap();
        if (PVSettingsShape::isGeneral(record)) {
            // Only the first general record sets the index; named keeps counting, so later
            // duplicates show in the count while the index stays on the earliest.
            found.index = found.named++ == 0 ? i : found.index;
        } else if (namesNoOtherOwner(record) && holdsAChoice(record)) {
            found.unnamed.append(i);
        }
    }
    if (found.named > 0) {
        found.outcome = Found::Outcome::Named;
        // Once a named record exists, the unnamed candidates are neither renamed nor removed.
        found.unnamed.clear();
        return found;
    }
    if (found.unnamed.size() == 1) {
        found.outcome = Found::Outcome::NamedAgain;
        found.index = found.unnamed.first();
        QVariantMap record = devices[found.index].toMap();
        record.insert(PVSettingsShape::kSerialId, kGeneral);
        // Only the copy in found.devices is changed; the list passed in stays as it was.
        found.devices[found.index] = record;
        return found;
    }
    if (found.unnamed.isEmpty()) {
        found.outcome = Found::Outcome::None;
        return found;
    }
    found.outcome = Found::Outcome::Ambiguous;
    // Removing from the back keeps the remaining positions valid: with candidates at 1 and 3,
    // removing 3 first leaves 1 still on its record.
    for (auto i = found.unnamed.rbegin(); i != found.unnamed.rend(); ++i) {
        found.devices.removeAt(*i);
    }
    return found;
}

} // namespace PVGeneralRecord
