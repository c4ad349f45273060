#include "settings/PVSettingsRepair.h"

#include "settings/PVGeneralRecord.h"
#include "settings/PVPointerStyle.h"
#include "settings/PVPropertyList.h"
#include "settings/PVSettingsNumber.h"
#include "settings/PVSettingsShape.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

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

/// The "_id"s of the style records of `styles` that hold one.
QSet<quint64> styleIds(const QVariant& styles)
{
    QSet<quint64> ids;
    for (const QVariant& style : styles.toList()) {
        if (const std::optional<quint64> id = PVSettingsUnsigned(style.toMap().value(kId))) {
            ids.insert(*id);
        }
    }
    return ids;
}

/// A style record's three keys as the program reads them; none for a key
/// that holds no such value.
struct StyleKeys
{
    std::optional<quint64> id;
    std::optional<quint64> tag;
    std::optional<QString> imageName;

    explicit StyleKeys(const QVariantMap& style)
        : id(PVSettingsUnsigned(style.value(kId))), tag(PVSettingsUnsigned(style.value(kTag)))
    {
        const QVariant name = style.value(kImageName);
        if (name.typeId() == QMetaType::QString && !name.toString().isEmpty()) {
            imageName = name.toString();
        }
    }
    /// Whether the program can show the style: each key holds what it reads.
    bool whole() const { return id.has_value() && tag.has_value() && imageName.has_value(); }
    bool operator==(const StyleKeys&) const = default;
};

bool isProgramTag(const std::optional<quint64>& tag)
{
    return tag == quint64{PVPointerTagBuiltIn} || tag == quint64{PVPointerTagImport};
}

/// The resource's own style records, the built-in styles and the import
/// tile, in its order.
QVariantList programStylesOf(const QVariantMap& resource)
{
    QVariantList program;
    for (const QVariant& style : resource.value(kPointerStyle).toList()) {
        const StyleKeys keys(style.toMap());
        if (keys.whole() && isProgramTag(keys.tag) && canBeWritten(style)) {
            program.append(style);
        }
    }
    return program;
}

class SettingsRepair
{
  public:
    explicit SettingsRepair(const QVariantMap& resource)
        : resource_(resource), programStyles_(programStylesOf(resource))
    {
        for (const QVariant& style : programStyles_) {
            programKeys_.emplace_back(style.toMap());
        }
    }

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
        if (!kept.contains(kPointerStyle) && !programStyles_.isEmpty()) {
            kept.insert(kPointerStyle, styles({}));
        }
        renumberStylesOnProgramIds(kept);
        numberStylesWithoutOne(kept);
        noteChosenStyle(root, kept, stylesReplaced);
        return Repaired{kept,
                        dropped_,
                        unreadable_,
                        restored_,
                        QList<PVSettingsLoss>(lost_.begin(), lost_.end()),
                        generalOutcome_,
                        generalsUnnamed_,
                        generalsNamed_,
                        retagged_,
                        renumbered_};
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

    /// Walks the array `section`. An entry that is no record goes to
    /// `others` as far as it can be written, left to the shape's bounds,
    /// which drop it. Each record goes to `take` without what cannot be
    /// written, with the record as read, the known keys it lost and where it
    /// stood.
    template <typename Take>
    void eachRecord(const QVariantList& all, const QString& section, const QStringList& known,
                    QVariantList& others, Take take)
    {
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QString where = section + QLatin1Char('/') + QString::number(i);
            if (all[i].typeId() != QMetaType::QVariantMap) {
                if (std::optional<QVariant> entry = writable(all[i], where)) {
                    others.append(*entry);
                }
                continue;
            }
            const QVariantMap read = all[i].toMap();
            QStringList left;
            const QVariantMap shaped = record(read, known, where, left);
            take(read, shaped, left, where);
        }
    }

    QVariantList devices(const QVariantList& all)
    {
        QVariantList kept;
        // Of each record kept, by its place: the known keys it lost and
        // where it stood.
        QList<QStringList> lefts;
        QStringList wheres;
        eachRecord(all, kDeviceStatus, kDeviceKeys, kept,
                   [&](const QVariantMap&, const QVariantMap& shaped, const QStringList& left,
                       const QString& where) {
                       // The store finds a device by its serial id alone; the
                       // general settings also by the choices they hold.
                       if (left.contains(kSerialId) && !PVGeneralRecord::holdsAChoice(shaped)) {
                           dropped_.append(where);
                           return;
                       }
                       // (Entries that are no records stand between.)
                       while (lefts.size() < kept.size()) {
                           lefts.append(QStringList());
                           wheres.append(QString());
                       }
                       kept.append(shaped);
                       lefts.append(left);
                       wheres.append(where);
                   });
        numberRecordsAnew(kept, wheres);
        const PVGeneralRecord::Found general = PVGeneralRecord::found(kept);
        generalsNamed_ = general.named;
        for (const qsizetype unnamed : general.unnamed) {
            generalsUnnamed_.append(wheres.value(unnamed));
        }
        for (const auto& [key, loss] : kGeneralChoices) {
            if (general.outcome == PVGeneralRecord::Found::Outcome::Ambiguous ||
                lefts.value(general.index).contains(key)) {
                lost_.insert(loss);
            }
        }
        generalOutcome_ = general.outcome;
        return general.devices;
    }

    /// Gives each device record whose number holds no whole number of 0 or
    /// more a new one, past the largest: it would be written back as it was
    /// read, a number past 2^63-1 as a negative one. `wheres` says where
    /// each stood.
    void numberRecordsAnew(QVariantList& records, const QStringList& wheres)
    {
        quint64 largest = 0;
        for (const QVariant& record : records) {
            largest = std::max(largest, PVSettingsUnsigned(record.toMap().value(kId)).value_or(0));
        }
        for (qsizetype i = 0; i < records.size(); ++i) {
            QVariantMap record = records[i].toMap();
            if (!record.contains(kId) || PVSettingsUnsigned(record.value(kId)).has_value() ||
                largest == ~quint64{0}) {
                continue;
            }
            record.insert(kId, qulonglong{++largest});
            records[i] = record;
            renumbered_.append(wheres.value(i));
        }
    }

    /// Which of the program's styles a record of `keys` stands for, by its
    /// number: its index in programKeys_; none for any other record.
    std::optional<size_t> programStyleOf(const StyleKeys& keys) const
    {
        for (size_t i = 0; i < programKeys_.size(); ++i) {
            const StyleKeys& program = programKeys_[i];
            if (keys.id.has_value() && keys.id == program.id) {
                // An image the user imported under a program style's number
                // (a file edited by hand) stays the user's.
                const bool usersImage = keys.tag == quint64{PVPointerTagCustom} &&
                                        keys.imageName.has_value() && keys.imageName != program.imageName;
                return usersImage ? std::nullopt : std::optional(i);
            }
        }
        return std::nullopt;
    }

    /// The style records the store keeps. The built-in styles and the
    /// import tile are the program's: each as the file holds it where the
    /// file holds it whole, else as the resource has it, so that no damaged
    /// or missing record takes one away. Then the other records (custom
    /// images, styles of other versions) that are whole, in stored order;
    /// an entry that is no record is left to the shape's bounds, which drop
    /// it.
    QVariantList styles(const QVariantList& all)
    {
        std::vector<std::optional<QVariant>> own(programKeys_.size());
        QVariantList users;
        eachRecord(all, kPointerStyle, kStyleKeys, users,
                   [&](const QVariantMap& read, const QVariantMap& shaped, const QStringList& left,
                       const QString& where) {
                       const StyleKeys keys(read);
                       if (const std::optional<size_t> program = programStyleOf(keys)) {
                           const bool intact = left.isEmpty() && keys == programKeys_[*program];
                           if (intact && !own[*program].has_value()) {
                               own[*program] = shaped;
                           } else if (!left.isEmpty()) {
                               dropped_.append(where);
                           }
                           return;
                       }
                       if (std::optional<QVariantMap> image = usersImage(shaped, keys, left)) {
                           if (image->contains(kId)) {
                               retagged_.append(where);
                               users.append(*image);
                           } else {
                               renumbered_.append(where);
                               numberless_.append(*image);
                           }
                           return;
                       }
                       if (!left.isEmpty()) {
                           dropped_.append(where);
                           // A style whose image name is lost cannot come
                           // back.
                           if (left.contains(kImageName) && !isProgramTag(keys.tag)) {
                               lost_.insert(PVSettingsLoss::ImportedPointerImages);
                           }
                       } else if (!keys.whole()) {
                           unreadable_.append(where);
                       } else {
                           users.append(shaped);
                       }
                   });
        QVariantList kept;
        fromResource_.assign(own.size(), false);
        for (size_t i = 0; i < own.size(); ++i) {
            if (own[i].has_value()) {
                kept.append(*own[i]);
            } else {
                kept.append(programStyles_[static_cast<qsizetype>(i)]);
                fromResource_[i] = true;
                restored_.append(*programKeys_[i].imageName);
            }
        }
        return kept + users;
    }

    /// The record, as the user's image it is, of a style whose number or
    /// kind holds no value the program reads, while its image name does: a
    /// style of the program's kinds is named by its number, so an image
    /// named beside a damaged kind, or a custom image beside a damaged
    /// number, is one the user imported. Kept with the kind of such images,
    /// and without its number when that is damaged (numberStylesWithoutOne
    /// gives it one). None for any other record.
    static std::optional<QVariantMap> usersImage(QVariantMap shaped, const StyleKeys& keys,
                                                 const QStringList& left)
    {
        const bool kindDamaged = !keys.tag.has_value() || left.contains(kTag);
        const bool numberDamaged = !keys.id.has_value() || left.contains(kId);
        const bool custom = kindDamaged || keys.tag == quint64{PVPointerTagCustom};
        if (!keys.imageName.has_value() || left.contains(kImageName) || !custom ||
            !(kindDamaged || numberDamaged)) {
            return std::nullopt;
        }
        shaped.insert(kTag, qulonglong{PVPointerTagCustom});
        if (numberDamaged) {
            shaped.remove(kId);
        }
        return shaped;
    }

    /// The number the general settings choose, as kept.
    static std::optional<quint64> chosenStyleOf(const QVariantMap& kept)
    {
        for (const QVariant& device : kept.value(kDeviceStatus).toList()) {
            const QVariantMap general = device.toMap();
            if (isGeneral(general)) {
                return PVSettingsUnsigned(general.value(kChosenStyleKey));
            }
        }
        return std::nullopt;
    }

    /// The user's images whose number was damaged, each with a new number
    /// past every style's and the chosen one: no image takes the place of
    /// the style the user chose by chance.
    void numberStylesWithoutOne(QVariantMap& kept)
    {
        if (numberless_.isEmpty()) {
            return;
        }
        QVariantList styles = kept.value(kPointerStyle).toList();
        QSet<quint64> taken = styleIds(styles);
        if (const std::optional<quint64> chosen = chosenStyleOf(kept)) {
            taken.insert(*chosen);
        }
        quint64 next = taken.isEmpty() ? 1 : *std::max_element(taken.begin(), taken.end()) + 1;
        for (QVariantMap image : numberless_) {
            // Past the largest number there is none.
            if (next == 0) {
                break;
            }
            image.insert(kId, qulonglong{next++});
            styles.append(image);
        }
        kept.insert(kPointerStyle, styles);
    }

    /// Gives a user's style that holds the number of a program style a new
    /// number, one past the largest. The general settings' choice of that
    /// number follows it when the file held no record of the program style
    /// beside it: the user saw the image under that number.
    void renumberStylesOnProgramIds(QVariantMap& kept)
    {
        // Only the styles made above begin with the program's own.
        if (fromResource_.empty()) {
            return;
        }
        QVariantList styles = kept.value(kPointerStyle).toList();
        const QSet<quint64> all = styleIds(styles);
        quint64 next = all.isEmpty() ? 1 : *std::max_element(all.begin(), all.end()) + 1;
        for (qsizetype i = static_cast<qsizetype>(programKeys_.size()); i < styles.size(); ++i) {
            QVariantMap style = styles[i].toMap();
            const std::optional<quint64> id = PVSettingsUnsigned(style.value(kId));
            const auto program =
                std::find_if(programKeys_.begin(), programKeys_.end(),
                             [&id](const StyleKeys& keys) { return id.has_value() && keys.id == id; });
            if (program == programKeys_.end()) {
                continue;
            }
            style.insert(kId, qulonglong{next});
            styles[i] = style;
            if (fromResource_[static_cast<size_t>(program - programKeys_.begin())]) {
                moveChoice(kept, *id, next);
            }
            ++next;
        }
        kept.insert(kPointerStyle, styles);
    }

    /// The general settings' choice of style `from` becomes `to`.
    static void moveChoice(QVariantMap& kept, quint64 from, quint64 to)
    {
        QVariantList devices = kept.value(kDeviceStatus).toList();
        for (QVariant& device : devices) {
            QVariantMap general = device.toMap();
            if (isGeneral(general)) {
                if (PVSettingsUnsigned(general.value(kChosenStyleKey)) == from) {
                    general.insert(kChosenStyleKey, qulonglong{to});
                    device = general;
                    kept.insert(kDeviceStatus, devices);
                }
                return;
            }
        }
    }

    /// Notes the chosen style as lost when the general settings name a style
    /// the file had and the repair left out.
    void noteChosenStyle(const QVariantMap& read, const QVariantMap& kept, bool stylesReplaced)
    {
        const std::optional<quint64> chosen = chosenStyleOf(kept);
        if (!chosen.has_value() || styleIds(kept.value(kPointerStyle)).contains(*chosen)) {
            return;
        }
        // An image given a new number may have been the one chosen.
        if (stylesReplaced || !numberless_.isEmpty() ||
            styleIds(read.value(kPointerStyle)).contains(*chosen)) {
            lost_.insert(PVSettingsLoss::PointerStyle);
        }
    }

    const QVariantMap& resource_;
    const QVariantList programStyles_;
    std::vector<StyleKeys> programKeys_;
    QStringList dropped_;
    QStringList unreadable_;
    QStringList restored_;
    /// Per program style: whether the file held no whole record of it.
    std::vector<bool> fromResource_;
    std::set<PVSettingsLoss> lost_;
    /// Where the user's images stood kept with the kind of such images, or
    /// given a new number.
    QStringList retagged_;
    QStringList renumbered_;
    /// The user's images whose number is damaged, for a new one.
    QList<QVariantMap> numberless_;
    PVGeneralRecord::Found::Outcome generalOutcome_ = PVGeneralRecord::Found::Outcome::None;
    QStringList generalsUnnamed_;
    qsizetype generalsNamed_ = 0;
};

} // namespace

Repaired repaired(const QVariantMap& root, const QVariantMap& resource)
{
    return SettingsRepair(resource).run(root);
}

} // namespace PVSettingsRepair
