#pragma once

// Every text a window shows, with the room its label gives it: the label's
// contents, less what the widgets around it cut off. A text needs its widest
// line (or, when it wraps, its widest word) across and all its lines down.
// The screenshot driver lists them beside its pictures; its test checks that
// each one fits, in every language.

#include <QList>
#include <QSize>
#include <QString>

class QWidget;

struct TextRoom
{
    /// The label's class and object name, and those of the widgets it lies in.
    QString place;
    QString text;
    QSize needed;
    QSize room;

    bool fits() const { return needed.width() <= room.width() && needed.height() <= room.height(); }
};

/// The texts of the labels of `window` that are shown now. Inside a scroll
/// area a label is measured against the scrolled page, not against the part
/// of it that is in view.
QList<TextRoom> textRoomsOf(QWidget* window);

/// One line per text: "picture<TAB>needed w<TAB>needed h<TAB>room w<TAB>room
/// h<TAB>place<TAB>text", tabs and line breaks in the text written as
/// blanks.
QString textRoomLine(const QString& picture, const TextRoom& room);
