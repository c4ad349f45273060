#include "settings/PVSettingsRepair.h"

#include "settings/PVPointerStyle.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsShape.h"

#include <QSet>
#include <optional>
#include <set>
#include <utility>

namespace PVSettingsRepair {

namespace {

// The keys and sections of the settings.
using namespace PVSettingsShape;

const QString kChosenStyleKey = QStringLiteral("pointer_style_id");

/// The choices of the general settings, by their keys.
const std::pair<QString, PVSettingsLoss> kGeneralChoices[] = {
    {QStringLiteral("button_setting"), PVSettingsLoss::ButtonSetting},
    {QStringLiteral("pointer_size"), PVSettingsLoss::PointerSize},
    {QStringLiteral("pointer_speed"), PVSettingsLoss::PointerSpeed},
    {QStringLiteral("present_desktop"), PVSettingsLoss::PresentationScreen},
    {kChosenStyleKey, PVSettingsLoss::PointerStyle},
};

/// Characters of a key a log line shows: a file may hold keys of megabytes.
constexpr qsizetype kShownKeyLength = 64;

/// `key` as a log line may show it: characters a terminal would act on or
/// hide written as escapes, a long key cut.
QString shownKey(const QString& key)
{
    QString shown;
    for (const QChar c : key.left(kShownKeyLength)) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.isNonCharacter()) {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    if (key.size() > kShownKeyLength) {
        shown += QChar(0x2026);
    }
    return shown;
}

bool canBeWritten(const QVariant& value)
{
    return PVPropertyList::canHold(value);
}

/// The type a known section must have; UnknownType for any other key.
int sectionType(const QString& key)
{
    if (key == kDeviceStatus || key == kPointerStyle) {
        return QMetaType::QVariantList;
    }
    return key == kLatestAppVersion ? QMetaType::QVariantMap : QMetaType::UnknownType;
}

/// The "_id"s of the style records of `styles` that can be written.
QSet<quint64> styleIds(const QVariant& styles)
{
    QSet<quint64> ids;
    for (const QVariant& style : styles.toList()) {
        const QVariant id = style.toMap().value(kId);
        if (id.isValid() && canBeWritten(id)) {
            ids.insert(id.toULongLong());
        }
    }
    return ids;
}

class SettingsRepair
{
  public:
    explicit SettingsRepair(const QVariantMap& resource) : resource_(resource) {}

    Repaired run(const QVariantMap& root)
    {
        QVariantMap kept;
        bool stylesReplaced = false;
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QString& key = it.key();
            const QString where = shownKey(key);
            if (!canBeWritten(key)) {
                dropped_.append(where);
                continue;
            }
            const int type = sectionType(key);
            if (type != QMetaType::UnknownType && it->typeId() != type) {
                replaceSection(kept, key);
                stylesReplaced = stylesReplaced || key == kPointerStyle;
                continue;
            }
            if (key == kDeviceStatus) {
                kept.insert(key, devices(it->toList()));
            } else if (key == kPointerStyle) {
                kept.insert(key, styles(it->toList()));
            } else if (std::optional<QVariant> value = writable(*it, where)) {
                kept.insert(key, *value);
            }
        }
        noteChosenStyle(root, kept, stylesReplaced);
        return Repaired{kept, dropped_, QList<PVSettingsLoss>(lost_.begin(), lost_.end())};
    }

  private:
    /// The section `key` of the resource in place of the file's.
    void replaceSection(QVariantMap& kept, const QString& key)
    {
        dropped_.append(key);
        const QVariant replacement = resource_.value(key);
        if (replacement.isValid() && canBeWritten(replacement)) {
            kept.insert(key, replacement);
        }
        // The general settings were somewhere in it.
        if (key == kDeviceStatus) {
            for (const auto& choice : kGeneralChoices) {
                lost_.insert(choice.second);
            }
        }
    }

    /// `value` without the parts that cannot be written: entries of a
    /// dictionary, elements of an array, at any depth; none when the value
    /// itself cannot be.
    std::optional<QVariant> writable(const QVariant& value, const QString& where)
    {
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            QVariantMap kept;
            for (auto it = map.begin(); it != map.end(); ++it) {
                const QString at = where + QLatin1Char('/') + shownKey(it.key());
                if (!canBeWritten(it.key())) {
                    dropped_.append(at);
                } else if (std::optional<QVariant> element = writable(*it, at)) {
                    kept.insert(it.key(), *element);
                }
            }
            return kept;
        }
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            QVariantList kept;
            kept.reserve(list.size());
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (std::optional<QVariant> element =
                        writable(list[i], where + QLatin1Char('/') + QString::number(i))) {
                    kept.append(*element);
                }
            }
            return kept;
        }
        default:
            if (canBeWritten(value)) {
                return value;
            }
            dropped_.append(where);
            return std::nullopt;
        }
    }

    /// A record without what cannot be written. The program reads the value
    /// of a known key as a whole, so such a value is kept whole or not at
    /// all; the known keys left out are added to `left`.
    QVariantMap record(const QVariantMap& record, const QStringList& known, const QString& where,
                       QStringList& left)
    {
        QVariantMap kept;
        for (auto it = record.begin(); it != record.end(); ++it) {
            const QString at = where + QLatin1Char('/') + shownKey(it.key());
            if (!known.contains(it.key())) {
                if (!canBeWritten(it.key())) {
                    dropped_.append(at);
                } else if (std::optional<QVariant> value = writable(*it, at)) {
                    kept.insert(it.key(), *value);
                }
            } else if (canBeWritten(*it)) {
                kept.insert(it.key(), *it);
            } else {
                dropped_.append(at);
                left.append(it.key());
            }
        }
        return kept;
    }

    /// The records of the array `section`, each without what cannot be
    /// written. `stays` decides from the record as read and the known keys it
    /// lost whether it is kept, and notes what the user lost with it. An
    /// entry that is no record is left to the shape's bounds, which drop it.
    template <typename Stays>
    QVariantList records(const QVariantList& all, const QString& section, const QStringList& known,
                         Stays stays)
    {
        QVariantList kept;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QString where = section + QLatin1Char('/') + QString::number(i);
            if (all[i].typeId() != QMetaType::QVariantMap) {
                if (std::optional<QVariant> entry = writable(all[i], where)) {
                    kept.append(*entry);
                }
                continue;
            }
            const QVariantMap read = all[i].toMap();
            QStringList left;
            const QVariantMap shaped = record(read, known, where, left);
            if (stays(read, left)) {
                kept.append(shaped);
            } else {
                dropped_.append(where);
            }
        }
        return kept;
    }

    QVariantList devices(const QVariantList& all)
    {
        bool generalSeen = false;
        return records(all, kDeviceStatus, kDeviceKeys,
                       [this, &generalSeen](const QVariantMap& read, const QStringList& left) {
                           // The store finds a device by its serial id alone.
                           if (left.contains(kSerialId)) {
                               return false;
                           }
                           // The model reads the first general record only.
                           if (!generalSeen && isGeneral(read)) {
                               generalSeen = true;
                               for (const auto& [key, loss] : kGeneralChoices) {
                                   if (left.contains(key)) {
                                       lost_.insert(loss);
                                   }
                               }
                           }
                           return true;
                       });
    }

    QVariantList styles(const QVariantList& all)
    {
        return records(
            all, kPointerStyle, kStyleKeys, [this](const QVariantMap& read, const QStringList& left) {
                // Each known key of a style is part of what the style is.
                if (left.isEmpty()) {
                    return true;
                }
                // A custom style whose id or tag is lost comes back at
                // this start as a stray image of the document folder;
                // one whose image name is lost cannot.
                const QVariant tag = read.value(kTag);
                const bool programStyle = canBeWritten(tag) && (tag.toULongLong() == PVPointerTagBuiltIn ||
                                                                tag.toULongLong() == PVPointerTagImport);
                if (left.contains(kImageName) && !programStyle) {
                    lost_.insert(PVSettingsLoss::ImportedPointerImages);
                }
                return false;
            });
    }

    /// Notes the chosen style as lost when the general settings name a style
    /// the file had and the repair left out.
    void noteChosenStyle(const QVariantMap& read, const QVariantMap& kept, bool stylesReplaced)
    {
        std::optional<quint64> chosen;
        for (const QVariant& device : kept.value(kDeviceStatus).toList()) {
            const QVariantMap general = device.toMap();
            if (isGeneral(general)) {
                const QVariant id = general.value(kChosenStyleKey);
                if (id.isValid() && id.typeId() != QMetaType::QString) {
                    chosen = id.toULongLong();
                }
                break;
            }
        }
        if (!chosen.has_value() || styleIds(kept.value(kPointerStyle)).contains(*chosen)) {
            return;
        }
        if (stylesReplaced || styleIds(read.value(kPointerStyle)).contains(*chosen)) {
            lost_.insert(PVSettingsLoss::PointerStyle);
        }
    }

    const QVariantMap& resource_;
    QStringList dropped_;
    std::set<PVSettingsLoss> lost_;
};

} // namespace

Repaired repaired(const QVariantMap& root, const QVariantMap& resource)
{
    return SettingsRepair(resource).run(root);
}

} // namespace PVSettingsRepair
