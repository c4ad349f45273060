#include "update/PVVersionFile.h"

#include <QRegularExpression>
#include <QStringList>

PVVersionInfo PVParseVersionFile(const QString& content)
{
    QString lastLine = content.mid(content.lastIndexOf(QLatin1Char('\n')) + 1);
    // A last line ended by a CR, or holding line ends of another kind, would
    // keep them: none may reach the installer's address, which would then be
    // refused as no valid https address.
    lastLine.removeIf([](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f') ||
               c == QChar(0x0085) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    lastLine.remove(QLatin1Char('}'));
    const QStringList pieces = lastLine.split(QLatin1Char(';'));
    const QString version = pieces.first().trimmed();
    if (!PVIsDottedVersion(version)) {
        return {QStringLiteral(""), QStringLiteral("")};
    }
    QString path = pieces.last();
    path.remove(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    return {version, path};
}

bool PVIsDottedVersion(const QString& text)
{
    static const QRegularExpression dotted(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){0,7}")));
    return dotted.match(text).hasMatch();
}
