#include "settings/PVSettingsShape.h"

#include "log/DXLog.h"
#include "settings/PVPointerStyle.h"
#include "settings/PVPropertyListBounds.h"
#include "settings/PVSettingsNumber.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace PVSettingsShape {

namespace {

/// The top-level keys the program reads.
const QStringList kRootKeys{kVersion, kDeviceStatus, kPointerStyle, kLatestAppVersion};

// ---- Proof that the part the program reads fits the reader's bounds ----
//
// The XML form of a root in shape, without unknown keys, at its largest:
// every known key holds a text of kMostTextLength characters, each written
// in its longest form. libplist indents with tabs (three levels here) and
// writes "&", "<" and ">" as entities of at most 5 bytes; a character of
// UTF-16 takes at most 3 bytes of UTF-8 (a pair 4 for two). 6 bytes a
// character leaves room for any entity.
constexpr std::size_t kBytesPerCharacter = 6;
constexpr std::size_t kIndent = 8;
constexpr std::size_t kLongestKey = 16; // "firmware_version"
constexpr std::size_t kKeyLine = kIndent + sizeof("<key></key>\n") + kLongestKey;
constexpr std::size_t kTextBytes = kBytesPerCharacter * static_cast<std::size_t>(kMostTextLength);
// Numbers (20 digits, or a real of 24 characters), dates and booleans are
// far shorter than a text.
constexpr std::size_t kValueLine = kIndent + sizeof("<string></string>\n") + kTextBytes;
constexpr std::size_t kContainerLines = 2 * (kIndent + sizeof("<dict>\n"));
constexpr std::size_t kEntry = kKeyLine + kValueLine;
constexpr std::size_t kDeviceRecordBytes = kContainerLines + 10 * kEntry;
constexpr std::size_t kStyleRecordBytes = kContainerLines + 3 * kEntry;
constexpr std::size_t kHeaderBytes = 512; // XML declaration, document type, plist element
constexpr std::size_t kMostXmlBytes =
    kHeaderBytes + kContainerLines + kEntry /* Version */ +
    kKeyLine + kContainerLines + static_cast<std::size_t>(kMostDeviceRecords) * kDeviceRecordBytes +
    kKeyLine + kContainerLines + static_cast<std::size_t>(kMostPointerStyles) * kStyleRecordBytes +
    kKeyLine + kContainerLines + 2 * kEntry /* LatestAppVersion */;
static_assert(kMostXmlBytes <= PVPropertyListBounds::kMaxFileBytes);

// Every text may be all references; each costs the reader the bytes from it
// to the end of its element.
constexpr std::size_t kTexts = 1 + static_cast<std::size_t>(kMostDeviceRecords) * 10 +
                               static_cast<std::size_t>(kMostPointerStyles) * 3 + 2;
constexpr std::size_t kReferenceCostPerText = static_cast<std::size_t>(kMostTextLength) * kTextBytes;
static_assert(kTexts * kReferenceCostPerText <= PVPropertyListBounds::kMaxReferenceBytes);

// Elements: each container, key and value (the root dictionary, its four
// keys and values, the records with their keys and values).
constexpr std::size_t kMostValues = 1 + 4 * 2 + static_cast<std::size_t>(kMostDeviceRecords) * (1 + 10 * 2) +
                                    static_cast<std::size_t>(kMostPointerStyles) * (1 + 3 * 2) + 2 * 2;
static_assert(kMostValues <= PVPropertyListBounds::kMaxValues);
// Root dictionary, record array, record.
static_assert(3 <= PVPropertyListBounds::kMaxDepth);

// ---- Bringing a root into shape ----

/// A value the program can read under a known key, whose XML form is short.
bool isPlainValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
        return true;
    case QMetaType::QString:
        return value.toString().size() <= kMostTextLength;
    default:
        return false;
    }
}

/// `record` without the values of its known keys that are not plain.
QVariantMap withPlainValues(QVariantMap record, const QStringList& known, const QString& where)
{
    for (const QString& key : known) {
        const auto found = record.find(key);
        if (found != record.end() && !isPlainValue(*found)) {
            DXLogAlert(
                "The value of \"%s\" in %s of the settings file is no number, date, boolean or text of at "
                "most %lld characters; it is dropped",
                qUtf8Printable(key), qUtf8Printable(where), static_cast<long long>(kMostTextLength));
            record.erase(found);
        }
    }
    return record;
}

/// The records of the array `section` (named `name`): its dictionaries, at
/// most `most` of them, those `mustKeep` names counted first, in stored
/// order, each with plain values under `known`.
QVariantList boundedRecords(const QVariantList& all, const QString& name, qsizetype most,
                            const std::function<bool(const QVariantMap&)>& mustKeep, const QStringList& known)
{
    std::vector<bool> keep(static_cast<std::size_t>(all.size()), false);
    qsizetype records = 0;
    qsizetype kept = 0;
    for (const bool mustPass : {true, false}) {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].typeId() != QMetaType::QVariantMap) {
                continue;
            }
            records += mustPass ? 1 : 0;
            if (kept < most && !keep[static_cast<std::size_t>(i)] && (!mustPass || mustKeep(all[i].toMap()))) {
                keep[static_cast<std::size_t>(i)] = true;
                ++kept;
            }
        }
    }
    if (records < all.size()) {
        DXLogAlert("%lld entries of %s in the settings file are no records; they are dropped",
                   static_cast<long long>(all.size() - records), qUtf8Printable(name));
    }
    if (kept < records) {
        DXLogAlert("The settings file holds %lld records in %s; %lld are kept, the most the program reads",
                   static_cast<long long>(records), qUtf8Printable(name), static_cast<long long>(kept));
    }
    QVariantList shaped;
    shaped.reserve(kept);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (keep[static_cast<std::size_t>(i)]) {
            shaped.append(withPlainValues(all[i].toMap(), known, QStringLiteral("%1/%2").arg(name).arg(i)));
        }
    }
    return shaped;
}

/// A known key's list of another type is left to the store's own check.
template <typename Shape> void shapeSection(QVariantMap& root, const QString& key, int type, Shape shape)
{
    const auto found = root.find(key);
    if (found != root.end() && found->typeId() == type) {
        *found = shape(*found);
    }
}

} // namespace

QString serialIdOf(const QVariantMap& record)
{
    const QVariant serial = record.value(kSerialId);
    return serial.typeId() == QMetaType::QString ? serial.toString() : QString();
}

bool isGeneral(const QVariantMap& record)
{
    return serialIdOf(record) == QLatin1String("General");
}

QVariantMap bounded(QVariantMap root)
{
    if (root.contains(kVersion) && !isPlainValue(root.value(kVersion))) {
        DXLogAlert("The \"Version\" of the settings file is no number; it is dropped");
        root.remove(kVersion);
    }
    shapeSection(root, kDeviceStatus, QMetaType::QVariantList, [](const QVariant& devices) {
        return boundedRecords(devices.toList(), kDeviceStatus, kMostDeviceRecords, isGeneral, kDeviceKeys);
    });
    // The style the general settings choose stays, like the import tile.
    std::optional<quint64> chosen;
    for (const QVariant& record : root.value(kDeviceStatus).toList()) {
        if (isGeneral(record.toMap())) {
            chosen = PVSettingsUnsigned(record.toMap().value(QStringLiteral("pointer_style_id")));
            break;
        }
    }
    shapeSection(root, kPointerStyle, QMetaType::QVariantList, [&chosen](const QVariant& styles) {
        const auto mustKeep = [&chosen](const QVariantMap& style) {
            const std::optional<quint64> id = PVSettingsUnsigned(style.value(kId));
            return PVSettingsUnsigned(style.value(kTag)) == quint64{PVPointerTagImport} ||
                   (chosen.has_value() && id == chosen);
        };
        return boundedRecords(styles.toList(), kPointerStyle, kMostPointerStyles, mustKeep, kStyleKeys);
    });
    shapeSection(root, kLatestAppVersion, QMetaType::QVariantMap, [](const QVariant& latest) {
        return withPlainValues(latest.toMap(), kLatestKeys, kLatestAppVersion);
    });
    return root;
}

namespace {

QVariantMap knownKeysOf(const QVariantMap& record, const QStringList& known, const QString& where,
                        QStringList& dropped)
{
    QVariantMap kept;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (known.contains(it.key())) {
            kept.insert(it.key(), it.value());
        } else {
            dropped.append(where + QLatin1Char('/') + it.key());
        }
    }
    return kept;
}

QVariantList knownRecordsOf(const QVariantList& records, const QStringList& known, const QString& name,
                            QStringList& dropped)
{
    QVariantList kept;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString where = QStringLiteral("%1/%2").arg(name).arg(i);
        if (records[i].typeId() == QMetaType::QVariantMap) {
            kept.append(knownKeysOf(records[i].toMap(), known, where, dropped));
        } else {
            dropped.append(where);
        }
    }
    return kept;
}

} // namespace

QVariantMap knownPart(const QVariantMap& root, QStringList* dropped)
{
    QStringList left;
    QVariantMap known = knownKeysOf(root, kRootKeys, QString(), left);
    // Top-level keys by their names alone.
    for (QString& key : left) {
        key.remove(0, 1);
    }
    shapeSection(known, kDeviceStatus, QMetaType::QVariantList, [&left](const QVariant& devices) {
        return knownRecordsOf(devices.toList(), kDeviceKeys, kDeviceStatus, left);
    });
    shapeSection(known, kPointerStyle, QMetaType::QVariantList, [&left](const QVariant& styles) {
        return knownRecordsOf(styles.toList(), kStyleKeys, kPointerStyle, left);
    });
    shapeSection(known, kLatestAppVersion, QMetaType::QVariantMap, [&left](const QVariant& latest) {
        return knownKeysOf(latest.toMap(), kLatestKeys, kLatestAppVersion, left);
    });
    if (dropped != nullptr) {
        *dropped = left;
    }
    return known;
}

} // namespace PVSettingsShape
