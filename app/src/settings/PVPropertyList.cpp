#include "settings/PVPropertyList.h"

#include "settings/PVPropertyListBounds.h"
#include "settings/PVRegularFile.h"
#include "settings/PVReplaceFile.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <plist/plist.h>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace {

// Property list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime plistEpoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

struct PlistFree
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// Turns the parser's tree into Qt values. The bounds were checked on the
// bytes; the depth is checked here again so that no tree, however it came
// about, takes this recursion deeper than they allow.
class NodeReader
{
  public:
    /// The value, or an invalid one when the tree is deeper than allowed.
    QVariant read(plist_t root)
    {
        QVariant value = fromNode(root, 0);
        return failed_ ? QVariant() : value;
    }

  private:
    /// `release`: the dictionary is an element of an array, and gives its
    /// items back to the parser once read. A file of many records would
    /// otherwise be held twice, as the parser's tree and as Qt values.
    QVariant fromDict(plist_t node, int depth, bool release)
    {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (iter == nullptr) {
            return map;
        }
        std::vector<std::unique_ptr<char, decltype(&std::free)>> read;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            std::unique_ptr<char, decltype(&std::free)> owned(key, &std::free);
            if (value == nullptr || failed_) {
                break;
            }
            map.insert(sharedKey(key), fromNode(value, depth));
            if (release) {
                read.push_back(std::move(owned));
            }
        }
        std::free(iter);
        // In the order read: each is then the dictionary's first item, found
        // without a walk.
        for (const auto& key : read) {
            plist_dict_remove_item(node, key.get());
        }
        return map;
    }

    /// One string for every use of a key: records of an array name the same
    /// few keys thousands of times.
    QString sharedKey(const char* key)
    {
        const QString text = QString::fromUtf8(key);
        const auto found = keys_.constFind(text);
        if (found != keys_.constEnd()) {
            return *found;
        }
        keys_.insert(text);
        return text;
    }

    // Walked with an iterator: the binary parser builds arrays without the
    // index that makes plist_array_get_item direct, so reading item i walks
    // i items, and a whole array of n items n*n/2.
    QVariant fromArray(plist_t node, int depth)
    {
        QVariantList list;
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (iter == nullptr) {
            return list;
        }
        list.reserve(static_cast<qsizetype>(plist_array_get_size(node)));
        while (!failed_) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (item == nullptr) {
                break;
            }
            list.append(fromNode(item, depth, true));
        }
        std::free(iter);
        return list;
    }

    QVariant fromNode(plist_t node, int outerDepth, bool release = false)
    {
        const plist_type type = plist_get_node_type(node);
        if (type == PLIST_DICT || type == PLIST_ARRAY) {
            if (outerDepth >= PVPropertyListBounds::kMaxDepth) {
                failed_ = true;
                return {};
            }
        }
        switch (type) {
        case PLIST_DICT:
            return fromDict(node, outerDepth + 1, release);
        case PLIST_ARRAY:
            return fromArray(node, outerDepth + 1);
        case PLIST_STRING: {
            // By its length: a string may hold NUL characters.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return text == nullptr ? QString("") : QString::fromUtf8(text, static_cast<qsizetype>(length));
        }
        case PLIST_KEY: {
            char* text = nullptr;
            plist_get_key_val(node, &text);
            const QString value = QString::fromUtf8(text);
            std::free(text);
            return value;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return static_cast<qlonglong>(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* data = plist_get_data_ptr(node, &length);
            return QByteArray(data, data == nullptr ? 0 : static_cast<qsizetype>(length));
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return plistEpoch.addMSecs(qint64{seconds} * 1000 + microseconds / 1000);
        }
        default:
            return {};
        }
    }

    bool failed_ = false;
    QSet<QString> keys_;
};

bool textCanBeXml(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) {
            return false;
        }
    }
    return true;
}

PlistPtr toNode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        PlistPtr dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            PlistPtr item = toNode(it.value());
            if (!item) {
                return nullptr;
            }
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item.release());
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        PlistPtr array(plist_new_array());
        for (const QVariant& element : value.toList()) {
            PlistPtr item = toNode(element);
            if (!item) {
                return nullptr;
            }
            plist_array_append_item(array.get(), item.release());
        }
        return array;
    }
    case QMetaType::QString:
        return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            return nullptr;
        }
        return PlistPtr(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? PlistPtr(plist_new_real(value.toDouble())) : nullptr;
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return PlistPtr(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = plistEpoch.msecsTo(value.toDateTime());
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            return nullptr;
        }
        return PlistPtr(plist_new_date(static_cast<int32_t>(seconds),
                                       static_cast<int32_t>((ms - seconds * 1000) * 1000)));
    }
    default:
        return nullptr;
    }
}

} // namespace

namespace PVPropertyList {

bool canHold(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!textCanBeXml(it.key()) || !canHold(it.value())) {
                return false;
            }
        }
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant& element : value.toList()) {
            if (!canHold(element)) {
                return false;
            }
        }
        return true;
    case QMetaType::QString:
        return textCanBeXml(value.toString());
    default:
        return static_cast<bool>(toNode(value));
    }
}

bool withinReadBounds(const QByteArray& bytes)
{
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) > PVPropertyListBounds::kMaxFileBytes) {
        return false;
    }
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    return plist_is_binary(bytes.constData(), static_cast<uint32_t>(bytes.size())) != 0
               ? PVPropertyListBounds::binaryWithinBounds(view)
               : PVPropertyListBounds::xmlWithinBounds(view);
}

QVariant parse(const QByteArray& read)
{
    // Some editors put the UTF-8 byte-order mark in front of the text they
    // save; the parser takes no text with it.
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const QByteArray bytes = read.startsWith(byteOrderMark) ? read.sliced(byteOrderMark.size()) : read;
    if (!withinReadBounds(bytes)) {
        return {};
    }
    const auto length = static_cast<uint32_t>(bytes.size());
    const bool binary = plist_is_binary(bytes.constData(), length) != 0;
    plist_t root = nullptr;
    if (binary) {
        plist_from_bin(bytes.constData(), length, &root);
    } else {
        plist_from_xml(bytes.constData(), length, &root);
    }
    if (root == nullptr) {
        return {};
    }
    PlistPtr owner(root);
    return NodeReader().read(root);
}

QByteArray toXml(const QVariant& value)
{
    if (!canHold(value)) {
        return {};
    }
    PlistPtr node = toNode(value);
    if (!node) {
        return {};
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node.get(), &xml, &length);
    const QByteArray result(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    return result;
}

QVariant readFile(const QString& path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        // A resource built into the program.
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly)) {
            return {};
        }
        // A buffer of its size, as for a file below.
        return parse(resource.read(
            std::min(resource.size(), static_cast<qint64>(PVPropertyListBounds::kMaxFileBytes)) + 1));
    }
    return parse(readFileBytes(path));
}

QByteArray readFileBytes(const QString& path)
{
    qint64 size = 0;
    const int fd = PVOpenRegularFile(path, &size);
    if (fd < 0) {
        return {};
    }
    QByteArray bytes;
    if (static_cast<uint64_t>(size) <= PVPropertyListBounds::kMaxFileBytes) {
        // One byte more than allowed tells a file that grew meanwhile. The
        // file's own size sets the buffer: a settings file of a few
        // kilobytes is read at every start and after every write.
        bytes = PVReadAtMost(fd, size, static_cast<qsizetype>(PVPropertyListBounds::kMaxFileBytes) + 1);
    }
    ::close(fd);
    return bytes;
}

bool writeFile(const QString& path, const QVariant& value, PVFileError* error)
{
    const QByteArray xml = toXml(value);
    if (xml.isEmpty()) {
        if (error != nullptr) {
            *error = {PVFileError::Cause::NoPropertyListForm, 0, QStringLiteral("the value has no property list form")};
        }
        return false;
    }
    if (!withinReadBounds(xml)) {
        if (error != nullptr) {
            *error = {PVFileError::Cause::PastReadBounds, 0,
                      QStringLiteral("the file would be past the bounds it is read within")};
        }
        return false;
    }
    return PVReplaceFile(path, xml, error);
}

} // namespace PVPropertyList
