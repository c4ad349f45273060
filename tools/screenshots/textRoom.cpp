/*
 * Measures each text a window's labels show against the room those labels get. textRoomsOf visits
 * every label that is visible to the window, has non-blank text and shows no pixmap. For each it
 * records the plain text, clips the label's contents rectangle by its ancestors to get the room,
 * and measures the size the text needs in the label's font. textRoomLine turns one result into a
 * tab-separated line.
 */
#include "textRoom.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

namespace {

QString shownText(const QLabel& label)
{
    // Rich text is detected as QLabel itself does for AutoText, and turned into plain text so that
    // markup tags are not measured as letters.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich) {
        return label.text();
    }
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The viewport of a scroll area shows a part of a longer page: what it hides
// is scrolled away, not cut off.
bool isScrollViewport(const QWidget& widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area != nullptr && area->viewport() == &widget;
}

QString describe(const QWidget& widget)
{
    const QString name = widget.objectName();
    // For example "QLabel:title", or just "QLabel" when the object has no name.
    return QString::fromLatin1(widget.metaObject()->className()) + (name.isEmpty() ? QString() : ':' + name);
}

// The label's contents rectangle, as far as every widget it lies in lets it
// be seen; `place` gets the path of classes down to the label.
QRect visibleContents(const QLabel& label, QString* place)
{
    const QWidget* window = label.window();
    const int margin = label.margin();
    // The margin is taken off each side: a 100x20 contents rectangle with margin 4 leaves 92x12.
    const QRect contents = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    QRect visible = contents.translated(label.mapTo(window, QPoint(0, 0)));
    *place = describe(label);
    // The rectangle is intersected with each ancestor up to the window, and the walk stops at a
    // scroll viewport so that scrolled-away text still counts as room.
    for (const QWidget* outer = label.parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
        if (isScrollViewport(*outer)) {
            return visible;
        }
        *place = describe(*outer) + '/' + *place;
        visible &= QRect(outer->mapTo(window, QPoint(0, 0)), outer->size());
    }
    return visible;
}

QSize neededSize(const QLabel& label, const QString& text, int roomWidth)
{
    const QFontMetrics metrics(label.font());
    const QStringList lines = text.split('\n');
    int widest = 0;
    if (label.wordWrap()) {
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
        // The box is at least as wide as the widest word, since a word cannot be broken. Its
        // height of 1<<20 lets the full wrapped height be measured.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(roomWidth, widest), 1 << 20),
                                                   Qt::TextWordWrap | int(label.alignment()), text);
        return {widest, wrapped.height()};
    }
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Without wrapping, each line takes one font height, so three lines need three times
    // metrics.height().
    return {widest, static_cast<int>(lines.size()) * metrics.height()};
}

} // namespace

QList<TextRoom> textRoomsOf(QWidget* window)
{
    QList<TextRoom> rooms;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QString text = shownText(*label);
        if (text.trimmed().isEmpty() || !label->isVisibleTo(window) || !label->pixmap().isNull()) {
            continue;
        }
        TextRoom room;
        room.text = text;
        const QRect visible = visibleContents(*label, &room.place);
        // An empty intersection, from a label wholly cut off, counts as no room at all.
        room.room = visible.isValid() ? visible.size() : QSize(0, 0);
        room.needed = neededSize(*label, text, room.room.width());
        rooms.append(room);
    }
    return rooms;
}

QString textRoomLine(const QString& picture, const TextRoom& room)
{
    QString text = room.text;
    // Tabs and line breaks would split the record, so they become spaces.
    text.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" "));
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
        .arg(picture)
        .arg(room.needed.width())
        .arg(room.needed.height())
        .arg(room.room.width())
        .arg(room.room.height())
        .arg(room.place, text);
}
