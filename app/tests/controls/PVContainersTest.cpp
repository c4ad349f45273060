// The text field, bordered container and scroll view.

#include "support/WidgetShots.h"
#include "ui/controls/PVBorderView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFlippedView.h"
#include "ui/controls/PVLineView.h"
#include "ui/controls/PVScrollView.h"
#include "ui/controls/PVTextField.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace PVContainersTest {

// The size hint of a wrapping field stays 196 wide for an empty, a short and a twelve-fold
// sentence, while its height never drops as the text grows.
TEST(TextField, AWrappingFieldAsksFor196WhateverItsText)
{
    PVTextField field;
    field.setWordWrap(true);
    int previousHeight = 0;
    for (const QString& text :
         {QString(), QStringLiteral("OK"), QString(QStringLiteral("A longer sentence ")).repeated(12)}) {
        field.setText(text);
        EXPECT_EQ(field.sizeHint().width(), 196) << text.size();
        EXPECT_GT(field.sizeHint().height(), 0);
        EXPECT_GE(field.sizeHint().height(), previousHeight);
        previousHeight = field.sizeHint().height();
    }
    // The final height, taken from the longest text, must be more than three font-line heights.
    EXPECT_GT(previousHeight, 3 * QFontMetrics(field.font()).height()) << "the long text takes several lines";

    field.setWordWrap(false);
    // With wrapping off, the width follows the one-line text, which is wider than 196.
    EXPECT_GT(field.sizeHint().width(), 196) << "a single line is as wide as its text";
}

class BorderViewTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The 220 by 160 window leaves room for the 200 by 100 view placed at (10, 10).
        window = activeWindow(QSize(220, 160));
        ASSERT_NE(window, nullptr);
        view = new PVBorderView(window.get());
        view->setGeometry(10, 10, 200, 100);
        view->show();
    }
    std::unique_ptr<QWidget> window;
    PVBorderView* view = nullptr;
};

TEST_F(BorderViewTest, AFreshViewIsWhiteAndFramedOnFourSides)
{
    // showTopBorder starts false, yet the top edge at (100, 0) still has the border colour until
    // the flag is set explicitly.
    EXPECT_FALSE(view->showTopBorder());
    const QImage shot = grabWidget(view, "border-fresh");
    for (const QPoint edge : {QPoint(100, 0), QPoint(0, 50), QPoint(199, 50), QPoint(100, 99)}) {
        EXPECT_EQ(shot.pixelColor(edge), themeBorderColor()) << edge.x() << "," << edge.y();
    }
    // 1.6 points: the second pixel is 60 % covered, the third not at all.
    const QColor second = shot.pixelColor(1, 50);
    // The expected red channel is a 60/40 blend of 208 and white's 255, allowed to differ by 3.
    EXPECT_NEAR(second.red(), 0.6 * 208 + 0.4 * 255, 3);
    EXPECT_EQ(shot.pixelColor(2, 50), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(Qt::white));
}

TEST_F(BorderViewTest, TheTopLineFollowsShowTopBorderOnceSet)
{
    view->setShowTopBorder(false);
    EXPECT_EQ(grabWidget(view, "border-no-top").pixelColor(100, 0), QColor(Qt::white));
    // The corner (0, 0) belongs to the left line, so it keeps the border colour when the top line
    // is turned off.
    EXPECT_EQ(grabWidget(view).pixelColor(0, 0), themeBorderColor()) << "the side lines stay";
    view->setShowTopBorder(true);
    EXPECT_EQ(grabWidget(view).pixelColor(100, 0), themeBorderColor());
}

TEST_F(BorderViewTest, LinesFollowTheSizeAndLetClicksThrough)
{
    view->resize(300, 40);
    // After a resize to 300 by 40, the right line is the last 2 columns (x 298) and the bottom
    // line the last 2 rows (y 38).
    EXPECT_EQ(view->rightLine()->geometry(), QRect(298, 0, 2, 40));
    EXPECT_EQ(view->bottomLine()->geometry(), QRect(0, 38, 300, 2));
    // childAt finds no child at a pixel covered by the right line, so clicks on the lines fall
    // through to the view.
    EXPECT_EQ(view->childAt(299, 20), nullptr);
}

// Gives the scroll view its items and notes when it is asked.
class Delegate : public QObject, public PVScrollViewDelegate
{
  public:
    // Returns items exactly as set, on each call.
    QVariantList dataArrayScrollView(PVScrollView*) override { return items; }
    QVariantList items;
};

TEST(ScrollView, ReloadingAnEmptyViewChangesNothing)
{
    PVScrollView view;
    view.resize(200, 100);
    view.show();
    // Reloading with no delegate and no items leaves the document empty and 0 high.
    view.reloadData();
    EXPECT_TRUE(view.flippedView()->children().isEmpty());
    EXPECT_EQ(view.flippedView()->height(), 0);
    EXPECT_EQ(view.widget(), view.flippedView());
    EXPECT_EQ(view.objectName(), "ScrollView");
    EXPECT_EQ(view.flippedView()->objectName(), "Content container");
    EXPECT_TRUE(view.flippedView()->isFlipped());
}

TEST(ScrollView, TheDocumentGrowsWithItsContentAndScrollsOnceItOutgrowsTheView)
{
    auto window = activeWindow(QSize(220, 140));
    ASSERT_NE(window, nullptr);
    auto* view = new PVScrollView(window.get());
    view->setGeometry(10, 10, 200, 120);
    view->show();
    // Zero margins and zero spacing make the document height the plain sum of the rows: 2 × 30 =
    // 60, and later 10 × 30 = 300.
    auto* layout = new QVBoxLayout(view->flippedView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto addRow = [&](int index) {
        auto* row = new QLabel(QStringLiteral("Row %1").arg(index));
        row->setFixedHeight(30);
        layout->addWidget(row);
    };
    addRow(0);
    addRow(1);
    // The layout is applied from the event loop, so the size is polled rather than read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->flippedView()->size() == QSize(200, 60); }, 10'000))
        << view->flippedView()->height();
    // A document of 60 within a 120-high view cannot scroll.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    for (int i = 2; i < 10; ++i) {
        addRow(i);
    }
    // The scroll bar appears and takes its width from the document.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->isVisible(); }, 10'000));
    EXPECT_LT(view->viewport()->width(), 200);
    // Once the bar shows, the viewport narrows, the document takes the viewport's width, and the
    // scroll range is 300 less the viewport height.
    EXPECT_EQ(view->flippedView()->size(), QSize(view->viewport()->width(), 300));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 300 - view->viewport()->height());
    grabWidget(window.get(), "scroll-rows");

    // The labels go only after an event loop turn, while the layout is kept.
    view->reloadData();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->flippedView()->findChildren<QLabel*>().isEmpty(); }, 10'000));
    EXPECT_EQ(view->flippedView()->height(), 0);
    EXPECT_NE(view->flippedView()->layout(), nullptr) << "the layout stays for the next items";
}

TEST(ScrollView, ItemsPlacedByHandSizeTheDocumentToo)
{
    PVScrollView view;
    view.resize(200, 100);
    auto* item = new QWidget(view.flippedView());
    item->setGeometry(0, 150, 50, 50);
    // The document height is taken from the item's bottom edge: 150 + 50 = 200.
    view.updateDocumentSize();
    EXPECT_EQ(view.flippedView()->height(), 200);
}

TEST(ScrollView, AnItemMayReloadTheViewFromItsOwnHandler)
{
    PVScrollView view;
    Delegate delegate;
    delegate.items = {1, 2};
    view.setDelegate(&delegate);
    QPointer<QWidget> item = new QWidget(view.flippedView());
    // Reloading detaches the item at once (its parent becomes null) but destroys it later, so a
    // handler that calls reloadData on its own item is not deleted mid-call.
    view.reloadData();
    EXPECT_FALSE(item.isNull()) << "deleted later, not under its own feet";
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }, 10'000));
    // The delegate still serves its two items after the reload.
    EXPECT_EQ(view.delegate()->dataArrayScrollView(&view).size(), 2);
}

TEST(ScrollView, ADelegateThatIsDestroyedIsForgotten)
{
    PVScrollView view;
    {
        Delegate delegate;
        view.setDelegate(&delegate);
        EXPECT_EQ(view.delegate(), &delegate);
    }
    // Once the delegate's scope ends, the view's delegate reads back as null.
    EXPECT_EQ(view.delegate(), nullptr);
}

} // namespace PVContainersTest
