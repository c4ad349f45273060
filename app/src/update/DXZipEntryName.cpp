/*
 * Reads and vets the raw fields of a zip central-directory entry: the name's bytes become text,
 * the text is checked to stay inside an unpack folder, and the Unix attributes in the high half of
 * the external attributes are tested for a symbolic link or turned into permission bits. The
 * unpacker calls these for each entry before anything is written.
 */
#include "update/DXZipEntryName.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Made-by host number for Unix, taken from the high byte of "version made by".
constexpr uint32_t kUnixHost = 3;
// Unix file-type field and the symbolic-link type inside it. Example: attributes 0xA1FF0000
// shifted right by 16 give 0120777, whose type field is 0120000.
constexpr uint32_t kFileTypeMask = 0170000;
constexpr uint32_t kSymbolicLinkType = 0120000;

} // namespace

QString DXZipEntryNameText(const QByteArray& name, uint32_t generalPurposeFlag)
{
    if ((generalPurposeFlag & kZipUtf8NameFlag) != 0) {
        return QString::fromUtf8(name);
    }
    // Stateless strict decoding, so invalid bytes set hasError. For example, a lone byte 0xE9 is
    // not UTF-8 and falls back to Latin-1 "é".
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(name);
    return utf8.hasError() ? QString::fromLatin1(name) : text;
}

bool DXZipEntryNameIsSafe(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(u'\0'))) {
        return false;
    }
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) {
        return false;
    }
    // Rejects a Windows drive prefix such as "C:x" or "c:/x", even though it has no leading
    // separator.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch()) {
        return false;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Only whole components are compared, so "a/../b" and "a\.." are refused while "a..b" and
    // "./x" pass.
    const QStringList components = name.split(separators);
    return !components.contains(QStringLiteral(".."));
}

bool DXZipEntryIsSymbolicLink(uint32_t versionMadeBy, uint32_t externalAttributes)
{
    return (versionMadeBy >> 8) == kUnixHost && ((externalAttributes >> 16) & kFileTypeMask) == kSymbolicLinkType;
}

uint32_t DXZipEntryUnixMode(uint32_t versionMadeBy, uint32_t externalAttributes)
{
    // Keeps only the permission and set-id bits (07777), without the file type. Example: 0100755
    // gives 0755.
    return (versionMadeBy >> 8) == kUnixHost ? (externalAttributes >> 16) & 07777 : 0;
}
