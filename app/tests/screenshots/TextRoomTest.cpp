/*
 * Checks textRoomsOf, which lists a TextRoom for each shown label under a window, against layouts
 * built by hand. Each case of the first test builds a fresh window, a parent widget and one label
 * from its own size, wrapping and text, then expects exactly one room whose text and fits()
 * verdict match. Sizes derive from the default font's metrics, so the cases stay true whatever
 * that font is. The other tests expect hidden and empty labels to be left out, and a scroll area's
 * view not to count as cutting a label off.
 */
#include "textRoom.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One text, in a window of its own, laid out as each case says.
struct Case
{
    const char* name;
    QString text;
    QSize labelSize;
    /// The widget the label lies in, when narrower than the window.
    QRect parentRect;
    bool wordWrap;
    // The verdict fits() must give for this layout.
    bool fits;
};

// Joins textRoomLine of every room, each tagged "test" and ended by a newline, so a failed
// assertion prints what was measured.
QString measured(const QList<TextRoom>& rooms)
{
    QString all;
    for (const TextRoom& room : rooms) {
        all += textRoomLine(QStringLiteral("test"), room) + '\n';
    }
    return all;
}

TEST(TextRoom, ATextFitsOnlyWhenItsLabelAndEveryWidgetAroundItLeaveItRoom)
{
    const QString word = QStringLiteral("Erweiterter Bildschirm");
    // The cases size labels around this width of the word in the default font: wide + 20 leaves
    // room, wide - 10 cuts it, and wide * 2 / 3 forces the wrapped cases onto two lines.
    const int wide = QFontMetrics(QFont()).horizontalAdvance(word);
    const int lineHeight = QFontMetrics(QFont()).height();
    // In the widget-cut case the label is wide enough, but its parent is only wide / 2 across.
    const Case cases[] = {
        {"room to spare", word, QSize(wide + 20, lineHeight + 4), QRect(0, 0, 400, 100), false, true},
        {"label too narrow", word, QSize(wide - 10, lineHeight + 4), QRect(0, 0, 400, 100), false, false},
        {"cut by the widget around it", word, QSize(wide + 20, lineHeight + 4), QRect(0, 0, wide / 2, 100), false,
         false},
        {"too low for its line", word, QSize(wide + 20, lineHeight / 2), QRect(0, 0, 400, 100), false, false},
        {"two lines, the longer too wide", QStringLiteral("Zeiger\n") + word, QSize(wide - 4, 3 * lineHeight),
         QRect(0, 0, 400, 100), false, false},
        {"wrapped on two lines", word, QSize(wide * 2 / 3, 2 * lineHeight + 4), QRect(0, 0, 400, 100), true, true},
        {"wrapped, too low for two lines", word, QSize(wide * 2 / 3, lineHeight + 2), QRect(0, 0, 400, 100), true,
         false},
        {"a wrapped word wider than its label", QStringLiteral("Zeigergeschwindigkeit"), QSize(40, 6 * lineHeight),
         QRect(0, 0, 400, 200), true, false},
        {"rich text, measured as shown", QStringLiteral("<a href=\"x\">%1</a>").arg(word),
         QSize(wide + 4, lineHeight + 4), QRect(0, 0, 400, 100), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case owns the parent and the label, so textRoomsOf sees only this
        // case's label, and all three go at the end of the iteration.
        QWidget window;
        window.resize(400, 200);
        auto* parent = new QWidget(&window);
        parent->setGeometry(c.parentRect);
        auto* label = new QLabel(c.text, parent);
        label->setWordWrap(c.wordWrap);
        label->setGeometry(QRect(QPoint(0, 0), c.labelSize));
        const QList<TextRoom> rooms = textRoomsOf(&window);
        ASSERT_EQ(rooms.size(), 1) << measured(rooms).toStdString();
        // For rich text the room holds the text as shown, the word without its markup.
        EXPECT_EQ(rooms.first().text, c.text.startsWith('<') ? word : c.text);
        EXPECT_EQ(rooms.first().fits(), c.fits) << measured(rooms).toStdString();
    }
}

TEST(TextRoom, HiddenAndEmptyLabelsAreNotListed)
{
    QWidget window;
    window.resize(200, 100);
    (new QLabel(QStringLiteral("Hidden"), &window))->hide();
    // Besides the hidden label above, this one has empty text.
    new QLabel(QString(), &window);
    auto* hiddenParent = new QWidget(&window);
    new QLabel(QStringLiteral("In a hidden widget"), hiddenParent);
    // Hiding the parent hides its label too, so that label is left out though never hidden itself.
    hiddenParent->hide();
    new QLabel(QStringLiteral("Shown"), &window);
    const QList<TextRoom> rooms = textRoomsOf(&window);
    ASSERT_EQ(rooms.size(), 1) << measured(rooms).toStdString();
    EXPECT_EQ(rooms.first().text, QStringLiteral("Shown"));
}

// A long page scrolls in its view: a label scrolled out of sight is not cut
// off, one too narrow on the page is.
TEST(TextRoom, OnAScrolledPageTheViewDoesNotCutALabel)
{
    QWidget window;
    window.resize(300, 100);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 100);
    // It has no parent until setWidget, and it is 1000 high in a view 100 high, so both labels lie
    // far outside the view.
    auto* page = new QWidget;
    page->resize(280, 1000);
    const int lineHeight = QFontMetrics(QFont()).height();
    auto* below = new QLabel(QStringLiteral("Far down the page"), page);
    below->setGeometry(0, 900, 200, lineHeight + 4);
    auto* narrow = new QLabel(QStringLiteral("Far down the page"), page);
    narrow->setGeometry(0, 940, 20, lineHeight + 4);
    area->setWidget(page);
    const QList<TextRoom> rooms = textRoomsOf(&window);
    ASSERT_EQ(rooms.size(), 2) << measured(rooms).toStdString();
    // The first label, 200 wide, fits though scrolled out of sight; the second, 20 wide, is cut on
    // the page itself. The test expects the rooms in the order the labels were made.
    EXPECT_TRUE(rooms[0].fits()) << measured(rooms).toStdString();
    EXPECT_FALSE(rooms[1].fits()) << measured(rooms).toStdString();
}

} // namespace
