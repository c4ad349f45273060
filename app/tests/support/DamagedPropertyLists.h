#pragma once

// Property lists as damaged files hold them, built byte by byte: the XML
// and binary forms of deeply nested arrays, a binary form whose arrays share
// their elements (each level doubles the values the parser builds) or name
// themselves, binary objects referenced many times (each reference is a copy
// for the parser), XML text of character references, and strings with NUL
// characters (in the XML form a raw byte, which XML forbids; in the binary
// form a UTF-16 string, which the parser keeps whole, also as a dictionary
// key). Both forms of any value tree, with what XML cannot carry written as
// other programs write it: control characters as character references,
// reals that are no number, the binary form's UIDs and dates of any real.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

/// A UID, the binary form's reference of keyed archives; in a QVariant of a
/// tree given to BinaryPlist::value or xmlPlist.
struct PlistUid
{
    uint64_t value;
};

/// A date as the binary form holds it: seconds since 2001 as a real, which
/// need not be a number.
struct PlistDate
{
    double seconds;
};

class BinaryPlist
{
  public:
    /// Appends an array of the objects `refs` names; its index.
    uint32_t array(const std::vector<uint32_t>& refs)
    {
        std::vector<uint8_t> object = header(0xA, refs.size());
        for (const uint32_t ref : refs) {
            appendBigEndian(object, ref, 4);
        }
        return add(std::move(object));
    }

    /// Appends an ASCII string object of the bytes as they stand.
    uint32_t string(const QByteArray& bytes)
    {
        std::vector<uint8_t> object = header(0x5, static_cast<size_t>(bytes.size()));
        object.insert(object.end(), bytes.begin(), bytes.end());
        return add(std::move(object));
    }

    /// Appends a data object of the bytes.
    uint32_t data(const QByteArray& bytes)
    {
        std::vector<uint8_t> object = header(0x4, static_cast<size_t>(bytes.size()));
        object.insert(object.end(), bytes.begin(), bytes.end());
        return add(std::move(object));
    }

    uint32_t boolean(bool value) { return add({static_cast<uint8_t>(value ? 0x09 : 0x08)}); }

    uint32_t integer(int64_t value)
    {
        std::vector<uint8_t> object{0x13};
        appendBigEndian(object, static_cast<uint64_t>(value), 8);
        return add(std::move(object));
    }

    uint32_t real(double value)
    {
        std::vector<uint8_t> object{0x23};
        appendBigEndian(object, std::bit_cast<uint64_t>(value), 8);
        return add(std::move(object));
    }

    uint32_t date(double secondsSince2001)
    {
        std::vector<uint8_t> object{0x33};
        appendBigEndian(object, std::bit_cast<uint64_t>(secondsSince2001), 8);
        return add(std::move(object));
    }

    uint32_t uid(uint64_t value)
    {
        std::vector<uint8_t> object{0x87};
        appendBigEndian(object, value, 8);
        return add(std::move(object));
    }

    /// Appends `value` (maps, lists, strings, integers, reals, booleans,
    /// data, PlistUid, PlistDate) as objects of their own, each named once;
    /// its index.
    uint32_t value(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<PlistUid>()) {
            return uid(value.value<PlistUid>().value);
        }
        if (value.metaType() == QMetaType::fromType<PlistDate>()) {
            return date(value.value<PlistDate>().seconds);
        }
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            std::vector<std::pair<uint32_t, uint32_t>> pairs;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                const uint32_t key = this->value(it.key());
                pairs.emplace_back(key, this->value(it.value()));
            }
            return dict(pairs);
        }
        case QMetaType::QVariantList: {
            std::vector<uint32_t> refs;
            for (const QVariant& element : value.toList()) {
                refs.push_back(this->value(element));
            }
            return array(refs);
        }
        case QMetaType::QString: {
            const QString text = value.toString();
            const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
            return ascii ? string(text.toLatin1()) : utf16String(text.toStdU16String());
        }
        case QMetaType::Bool:
            return boolean(value.toBool());
        case QMetaType::QByteArray:
            return data(value.toByteArray());
        case QMetaType::Double:
            return real(value.toDouble());
        default:
            return integer(value.toLongLong());
        }
    }

    /// Appends a UTF-16 string object; the parser keeps a NUL inside it.
    uint32_t utf16String(const std::u16string& text)
    {
        std::vector<uint8_t> object = header(0x6, text.size());
        for (const char16_t unit : text) {
            appendBigEndian(object, unit, 2);
        }
        return add(std::move(object));
    }

    /// Appends a dictionary of (key, value) object pairs; its index.
    uint32_t dict(const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
    {
        std::vector<uint8_t> object = header(0xD, pairs.size());
        for (const auto& pair : pairs) {
            appendBigEndian(object, pair.first, 4);
        }
        for (const auto& pair : pairs) {
            appendBigEndian(object, pair.second, 4);
        }
        return add(std::move(object));
    }

    /// Objects are added in any order; `array` may name one added later.
    uint32_t nextIndex() const { return static_cast<uint32_t>(objects_.size()); }

    /// The file with `top` as its top object.
    QByteArray bytes(uint32_t top) const
    {
        std::vector<uint8_t> file{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<uint64_t> offsets;
        for (const std::vector<uint8_t>& object : objects_) {
            offsets.push_back(file.size());
            file.insert(file.end(), object.begin(), object.end());
        }
        const uint64_t table = file.size();
        for (const uint64_t offset : offsets) {
            appendBigEndian(file, offset, 4);
        }
        file.insert(file.end(), 6, 0);
        file.push_back(4); // offset size
        file.push_back(4); // reference size
        appendBigEndian(file, objects_.size(), 8);
        appendBigEndian(file, top, 8);
        appendBigEndian(file, table, 8);
        return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    }

  private:
    static void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, int size)
    {
        for (int i = size - 1; i >= 0; --i) {
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    static std::vector<uint8_t> header(uint8_t type, size_t count)
    {
        if (count < 15) {
            return {static_cast<uint8_t>(type << 4 | count)};
        }
        std::vector<uint8_t> object{static_cast<uint8_t>(type << 4 | 0xF), 0x12};
        appendBigEndian(object, count, 4);
        return object;
    }

    uint32_t add(std::vector<uint8_t> object)
    {
        objects_.push_back(std::move(object));
        return static_cast<uint32_t>(objects_.size() - 1);
    }

    std::vector<std::vector<uint8_t>> objects_;
};

namespace xmlPlistDetail {

/// Text as XML text: markup characters as entities, the characters XML
/// forbids (control characters, U+FFFE, U+FFFF) as character references.
inline QByteArray text(const QString& value)
{
    QByteArray xml;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == '&') {
            xml += "&amp;";
        } else if (u == '<') {
            xml += "&lt;";
        } else if (u == '>') {
            xml += "&gt;";
        } else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) {
            xml += "&#x" + QByteArray::number(u, 16) + ';';
        } else {
            xml += QString(c).toUtf8();
        }
    }
    return xml;
}

inline void append(QByteArray& xml, const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<PlistUid>()) {
        // The XML form of a UID, as keyed archives write it.
        xml += "<dict><key>CF$UID</key><integer>" + QByteArray::number(value.value<PlistUid>().value) +
               "</integer></dict>";
        return;
    }
    if (value.metaType() == QMetaType::fromType<PlistDate>()) {
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        const double seconds = value.value<PlistDate>().seconds;
        // XML has no form of a date that is no number.
        const QByteArray date =
            std::isfinite(seconds)
                ? epoch.addSecs(static_cast<qint64>(seconds)).toString(Qt::ISODate).toUtf8()
                : QByteArray("nan");
        xml += "<date>" + date + "</date>";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        xml += "<dict>";
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml += "<key>" + text(it.key()) + "</key>";
            append(xml, *it);
        }
        xml += "</dict>";
        return;
    }
    case QMetaType::QVariantList:
        xml += "<array>";
        for (const QVariant& element : value.toList()) {
            append(xml, element);
        }
        xml += "</array>";
        return;
    case QMetaType::QString:
        xml += "<string>" + text(value.toString()) + "</string>";
        return;
    case QMetaType::Bool:
        xml += value.toBool() ? "<true/>" : "<false/>";
        return;
    case QMetaType::QByteArray:
        xml += "<data>" + value.toByteArray().toBase64() + "</data>";
        return;
    case QMetaType::Double: {
        const double real = value.toDouble();
        xml += "<real>" +
               (std::isnan(real)   ? QByteArray("nan")
                : std::isinf(real) ? QByteArray(real > 0 ? "inf" : "-inf")
                                   : QByteArray::number(real, 'g', 17)) +
               "</real>";
        return;
    }
    default:
        xml += "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>";
        return;
    }
}

} // namespace xmlPlistDetail

/// The XML form of `value` (the types BinaryPlist::value takes), whatever
/// it holds.
inline QByteArray xmlPlist(const QVariant& value)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    xmlPlistDetail::append(xml, value);
    return xml + "</plist>\n";
}

/// `depth` arrays, each the only element of the one around it.
inline QByteArray nestedArraysXml(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    xml.reserve(xml.size() + depth * 15 + 16);
    for (int i = 0; i < depth; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</array>";
    }
    return xml + "</plist>\n";
}

inline QByteArray nestedArraysBinary(int depth)
{
    BinaryPlist plist;
    for (int i = 0; i < depth - 1; ++i) {
        plist.array({static_cast<uint32_t>(i + 1)});
    }
    plist.array({});
    return plist.bytes(0);
}

/// `levels` arrays, each holding the next one twice: 2^levels values for
/// the parser from a file of a few hundred bytes.
inline QByteArray doublingArraysBinary(int levels)
{
    BinaryPlist plist;
    for (int i = 0; i < levels; ++i) {
        plist.array({static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 1)});
    }
    plist.array({});
    return plist.bytes(0);
}

/// A binary file whose top array refers `references` times to one object
/// that `make` adds.
template <typename Make> QByteArray sharedObjectArrayBinary(Make make, size_t references)
{
    BinaryPlist plist;
    const uint32_t shared = make(plist);
    return plist.bytes(plist.array(std::vector<uint32_t>(references, shared)));
}

/// An XML document of one string: `before` bytes of text, `references`
/// times "&amp;", then `after` bytes of text.
inline QByteArray referencesXml(qsizetype before, qsizetype references, qsizetype after)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><string>";
    xml.reserve(xml.size() + before + references * 5 + after + 32);
    xml.append(QByteArray(before, 'a'));
    for (qsizetype i = 0; i < references; ++i) {
        xml.append("&amp;");
    }
    xml.append(QByteArray(after, 'z'));
    return xml + "</string></plist>\n";
}

/// A settings file whose one string holds a NUL byte.
inline QByteArray nulInsideStringXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>Version</key><integer>1</integer>"
                     "<key>LatestAppVersion</key><dict><key>Version</key><string>1.";
    xml.append('\0');
    return xml + "0</string></dict></dict></plist>\n";
}

/// A settings file in the binary form whose dictionary has a UTF-16 key
/// with a NUL inside ("Ver\0sion"), which libplist cannot hand out.
inline QByteArray nulInsideKeyBinary()
{
    BinaryPlist plist;
    const uint32_t key = plist.utf16String(std::u16string(u"Ver\0sion", 8));
    const uint32_t value = plist.string("1");
    return plist.bytes(plist.dict({{key, value}}));
}
