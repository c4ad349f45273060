#include "settings/PVSettingsMerge.h"

#include "settings/PVSettingsNumber.h"
#include "settings/PVSettingsShape.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace {

using PVSettingsShape::kDeviceStatus;
using PVSettingsShape::kId;
using PVSettingsShape::kPointerStyle;

/// The name a record goes by in its section: a device's serial id, a
/// style's "_id"; none for a record without one.
std::optional<QString> nameOf(const QString& section, const QVariant& record)
{
    if (record.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = record.toMap();
    if (section == kDeviceStatus) {
        const QString serial = PVSettingsShape::serialIdOf(map);
        return serial.isNull() ? std::nullopt : std::optional(serial);
    }
    const std::optional<quint64> id = PVSettingsUnsigned(map.value(kId));
    return id ? std::optional(QString::number(*id)) : std::nullopt;
}

/// The records of `section` by their names; none when a record has no name
/// or shares it, so that records cannot be told apart.
std::optional<QHash<QString, QVariantMap>> byName(const QString& section, const QVariant& records)
{
    QHash<QString, QVariantMap> named;
    if (!records.isValid()) {
        return named;
    }
    if (records.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    for (const QVariant& record : records.toList()) {
        const std::optional<QString> name = nameOf(section, record);
        if (!name || named.contains(*name)) {
            return std::nullopt;
        }
        named.insert(*name, record.toMap());
    }
    return named;
}

QStringList unionOfKeys(const QVariantMap& a, const QVariantMap& b, const QVariantMap& c)
{
    QStringList keys = a.keys();
    for (const QVariantMap* map : {&b, &c}) {
        for (const QString& key : map->keys()) {
            if (!keys.contains(key)) {
                keys.append(key);
            }
        }
    }
    return keys;
}

/// One value, an invalid QVariant standing for an absent key: the program's
/// when it changed it, else the edited one.
QVariant mergedValue(const QString& where, const QVariant& base, const QVariant& changed, const QVariant& edited,
                     QStringList* unkept)
{
    if (changed == base) {
        return edited;
    }
    if (edited != base && edited != changed) {
        unkept->append(where);
    }
    return changed;
}

QVariantMap mergedMap(const QString& where, const QVariantMap& base, const QVariantMap& changed,
                      const QVariantMap& edited, QStringList* unkept)
{
    QVariantMap merged;
    for (const QString& key : unionOfKeys(base, changed, edited)) {
        const QVariant value =
            mergedValue(where + QLatin1Char('/') + key, base.value(key), changed.value(key), edited.value(key), unkept);
        if (value.isValid()) {
            merged.insert(key, value);
        }
    }
    return merged;
}

/// The edited records in their order, each with the program's changes,
/// then the records the program added.
QVariantList mergedRecords(const QString& section, const QHash<QString, QVariantMap>& base,
                           const QHash<QString, QVariantMap>& changed, const QVariant& changedRecords,
                           const QVariant& editedRecords, QStringList* unkept)
{
    QVariantList merged;
    QSet<QString> edited;
    for (const QVariant& record : editedRecords.toList()) {
        const QString name = *nameOf(section, record);
        const QString where = section + QLatin1Char('/') + name;
        edited.insert(name);
        const bool wasRead = base.contains(name);
        const bool stays = changed.contains(name);
        if (wasRead && stays) {
            merged.append(mergedMap(where, base.value(name), changed.value(name), record.toMap(), unkept));
        } else if (wasRead) {
            // The program removed it: gone, and an edit of it with it.
            if (record.toMap() != base.value(name)) {
                unkept->append(where);
            }
        } else if (stays) {
            // Added on both sides under one name: the program's stands.
            if (record.toMap() != changed.value(name)) {
                unkept->append(where);
            }
            merged.append(changed.value(name));
        } else {
            merged.append(record);
        }
    }
    for (const QVariant& record : changedRecords.toList()) {
        const QString name = *nameOf(section, record);
        if (edited.contains(name)) {
            continue;
        }
        if (!base.contains(name)) {
            merged.append(record);
        } else if (record.toMap() != base.value(name)) {
            // Removed by hand, changed by the program: it stays, changed.
            unkept->append(section + QLatin1Char('/') + name);
            merged.append(record);
        }
    }
    return merged;
}

/// The style the general record chooses, by its "_id".
std::optional<QString> chosenStyleOf(const QVariantMap& root)
{
    for (const QVariant& record : root.value(kDeviceStatus).toList()) {
        if (PVSettingsShape::isGeneral(record.toMap())) {
            const std::optional<quint64> id =
                PVSettingsUnsigned(record.toMap().value(QStringLiteral("pointer_style_id")));
            return id ? std::optional(QString::number(*id)) : std::nullopt;
        }
    }
    return std::nullopt;
}

/// The style record named `name` in `root`; none when there is none.
std::optional<QVariant> styleNamed(const QVariantMap& root, const QString& name)
{
    for (const QVariant& style : root.value(kPointerStyle).toList()) {
        if (nameOf(kPointerStyle, style) == name) {
            return style;
        }
    }
    return std::nullopt;
}

/// The style the program's change chooses stays with the choice, also
/// where the edit removed it: a choice of no style would read as none.
void keepChosenStyle(const QVariantMap& changed, PVSettingsMerge::Merged* merged)
{
    const std::optional<QString> chosen = chosenStyleOf(merged->root);
    if (!chosen || chosen != chosenStyleOf(changed) || styleNamed(merged->root, *chosen)) {
        return;
    }
    const std::optional<QVariant> style = styleNamed(changed, *chosen);
    if (!style || merged->root.value(kPointerStyle).typeId() != QMetaType::QVariantList) {
        return;
    }
    QVariantList styles = merged->root.value(kPointerStyle).toList();
    styles.append(*style);
    merged->root.insert(kPointerStyle, styles);
    merged->unkept.append(kPointerStyle + QLatin1Char('/') + *chosen);
}

} // namespace

namespace PVSettingsMerge {

Merged merged(const QVariantMap& base, const QVariantMap& changed, const QVariantMap& edited)
{
    Merged result;
    for (const QString& key : unionOfKeys(base, changed, edited)) {
        if (key == kDeviceStatus || key == kPointerStyle) {
            const auto baseRecords = byName(key, base.value(key));
            const auto changedRecords = byName(key, changed.value(key));
            const auto editedRecords = byName(key, edited.value(key));
            if (baseRecords && changedRecords && editedRecords) {
                result.root.insert(key, mergedRecords(key, *baseRecords, *changedRecords, changed.value(key),
                                                      edited.value(key), &result.unkept));
                continue;
            }
        }
        const QVariant value = mergedValue(key, base.value(key), changed.value(key), edited.value(key), &result.unkept);
        if (value.isValid()) {
            result.root.insert(key, value);
        }
    }
    keepChosenStyle(changed, &result);
    return result;
}

} // namespace PVSettingsMerge
