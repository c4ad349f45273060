/*
 * Drives a PVButton inside an active window with synthetic Qt mouse, enter and leave events, and
 * checks its pressed, highlighted, hovered and selected flags and when its action runs. Each test
 * gets a fresh window and button from the fixture, and the fixture counts the action's calls and
 * keeps the sender it was given. The half-second pause after an action is measured against timers
 * that advance only when the test calls timers.advance, so each step of the pause is exact. Two
 * tests use a PVOptionButton, to check that its localised label is set at once and that it stops
 * repainting once at rest.
 */
#include "ui/controls/PVButton.h"
#include "support/SteppedTimers.h"
#include "support/WidgetShots.h"
#include "ui/controls/PVOptionButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A button inside an active window, with a counter of its actions.
class ButtonTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window = activeWindow(QSize(200, 100));
        // A fatal failure in SetUp skips the test body, and every test needs an active window for
        // its clicks to count.
        ASSERT_NE(window, nullptr) << "no active window on this display";
        // The window owns the button through Qt parenting, so the raw pointer needs no delete and
        // lives exactly as long as window.
        button = new PVButton(window.get());
        button->setGeometry(20, 20, 80, 30);
        button->show();
        // Each run of the action records one call and the sender it was handed; tests replace this
        // action through setAction where they need other behaviour.
        button->setAction([this](PVButton* sender) {
            ++actions;
            lastSender = sender;
        });
    }

    // The default point (40, 15) lies inside the 80 by 30 button, so a bare click() is a click
    // inside.
    void click(QPoint at = QPoint(40, 15)) { QTest::mouseClick(button, Qt::LeftButton, {}, at); }

    static void enter(QWidget* widget)
    {
        // Local and scene position (5, 5) are inside the widget, and the global position is mapped
        // from the same point so all three agree.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }

    // Declared first, so it is built before window and button and destroyed after both, which lets
    // a pause outlive a deleted button.
    SteppedTimers timers;
    std::unique_ptr<QWidget> window;
    PVButton* button = nullptr;
    int actions = 0;
    PVButton* lastSender = nullptr;
};

TEST_F(ButtonTest, AClickInsideRunsTheActionWithTheButtonAndClearsThePress)
{
    EXPECT_TRUE(button->userInteractiveEnabled());
    // Press and release at the same inside point; the action must wait for the release.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button->mouseDown());
    EXPECT_TRUE(button->highlighted());
    EXPECT_EQ(actions, 0) << "the press alone runs nothing";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(lastSender, button);
    EXPECT_FALSE(button->mouseDown());
    EXPECT_FALSE(button->highlighted());
    // After a click the pointer is still counted as inside even though no enter event was sent.
    EXPECT_TRUE(button->mouseIn());
}

// The pause counts from the last action that ran, not from the last click: 0.3 s is refused, 0.6 s
// runs, then 0.49 s after that is refused and exactly 0.5 s runs, so the boundary itself is
// allowed.
TEST_F(ButtonTest, ClicksWithinHalfASecondOfAnActionRunNothing)
{
    click();
    timers.advance(0.3);
    click();
    EXPECT_EQ(actions, 1) << "second click 0.3 s after the first";
    timers.advance(0.3);
    click();
    EXPECT_EQ(actions, 2) << "third click 0.6 s after the first";
    timers.advance(0.49);
    click();
    EXPECT_EQ(actions, 2);
    timers.advance(0.01);
    click();
    EXPECT_EQ(actions, 3);
}

TEST_F(ButtonTest, EachButtonHasItsOwnPause)
{
    auto* other = new PVButton(window.get());
    other->setGeometry(120, 20, 60, 30);
    other->show();
    int otherActions = 0;
    other->setAction([&](PVButton*) { ++otherActions; });
    // The second button is clicked with no timer advance after the first button's action, yet it
    // still runs.
    click();
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(otherActions, 1);
}

TEST_F(ButtonTest, AReleaseOutsideRunsNothingAndLeavesThePointerOutside)
{
    enter(button);
    ASSERT_TRUE(button->mouseIn());
    // Each point is just outside one edge of the 80 by 30 button (x from 0 to 79, y from 0 to 29):
    // left, right, below and above.
    for (const QPoint outside : {QPoint(-1, 10), QPoint(80, 10), QPoint(40, 30), QPoint(40, -5)}) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
        EXPECT_FALSE(button->mouseIn()) << outside.x() << "," << outside.y();
        EXPECT_FALSE(button->highlighted());
        EXPECT_FALSE(button->mouseDown());
    }
    EXPECT_EQ(actions, 0);
    // No pending timer shows that the pause starts only when an action runs, not on every release.
    EXPECT_EQ(timers.pendingCount(), 0u) << "no pause starts without an action";
}

TEST_F(ButtonTest, AReleaseInAWindowThatIsNotActiveRunsNothing)
{
    // A second active window takes activation from the button's window before the click.
    auto other = activeWindow(QSize(50, 50));
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(button->isActiveWindow());
    click();
    EXPECT_EQ(actions, 0);
    // The click is refused for the inactive window, yet the hover flag still follows the pointer.
    EXPECT_TRUE(button->mouseIn()) << "the pointer was inside all the same";
}

TEST_F(ButtonTest, DraggingOutAndBackMovesTheHighlight)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // x = 100 is past the button's right edge, so the highlight goes while the press is kept.
    QTest::mouseMove(button, QPoint(100, 10));
    EXPECT_FALSE(button->highlighted());
    EXPECT_TRUE(button->mouseDown());
    // (70, 25) is back inside, so the highlight returns and the later release there counts as a
    // click.
    QTest::mouseMove(button, QPoint(70, 25));
    EXPECT_TRUE(button->highlighted());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(70, 25));
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresThePointer)
{
    // While disabled, presses, moves, releases and entering leave every flag unset.
    button->setUserInteractiveEnabled(false);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button->mouseDown());
    EXPECT_FALSE(button->highlighted());
    QTest::mouseMove(button, QPoint(12, 12));
    EXPECT_FALSE(button->highlighted());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button->mouseIn());
    enter(button);
    EXPECT_FALSE(button->mouseIn());

    // The second half sets the flags while enabled and then disables; leaving and an outside
    // release must then change nothing.
    button->setUserInteractiveEnabled(true);
    enter(button);
    button->setHighlighted(true);
    button->setUserInteractiveEnabled(false);
    leave(button);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(button->mouseIn()) << "leaving is ignored too";
    EXPECT_TRUE(button->highlighted());
    EXPECT_EQ(actions, 0);
}

TEST_F(ButtonTest, EnteringAndLeavingSetThePointerFlag)
{
    enter(button);
    EXPECT_TRUE(button->mouseIn());
    leave(button);
    EXPECT_FALSE(button->mouseIn());
}

TEST_F(ButtonTest, HidingDropsHoverAndHighlightButNotSelection)
{
    enter(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    button->setSelected(true);
    // Hiding while pressed and hovered clears hover and highlight, but selection is kept.
    button->hide();
    EXPECT_FALSE(button->mouseIn());
    EXPECT_FALSE(button->highlighted());
    EXPECT_TRUE(button->selected());
}

TEST_F(ButtonTest, AnActionMayDeleteItsButtonOrReplaceItsAction)
{
    int replaced = 0;
    // The action installs its replacement while it is running; the next accepted click, 0.5 s
    // later, runs only the replacement.
    button->setAction([&](PVButton* sender) {
        sender->setAction([&](PVButton*) { ++replaced; });
        ++actions;
    });
    click();
    timers.advance(0.5);
    click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(replaced, 1);

    // QPointer turns null when the button is destroyed, so it shows whether the action's delete
    // took effect.
    QPointer<PVButton> guard(button);
    button->setAction([](PVButton* sender) { delete sender; });
    timers.advance(0.5);
    click();
    EXPECT_TRUE(guard.isNull());
    // The pending pause timer fires after its button is gone; the test passes only if that
    // completes without touching the deleted button.
    timers.advance(1.0); // the pause ends for a button that is gone
}

TEST_F(ButtonTest, ALocalizationKeyShowsItsTextAtOnce)
{
    auto* option = new PVOptionButton(window.get());
    option->setGeometry(10, 60, 180, 30);
    option->show();
    // The label text is checked right away, with no event loop turn between setting the key and
    // reading it.
    option->setLocalizedKey(QStringLiteral("PV002"));
    EXPECT_EQ(option->localizedKey(), "PV002");
    EXPECT_EQ(option->label()->text(), "Blackout");
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only paint events are counted; returning false passes every event on, so the widget
        // still paints as usual.
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

TEST_F(ButtonTest, AButtonAtRestStopsRepainting)
{
    // Every repaint applies the state look to the subviews; setting them
    // again must not ask for another repaint of the button.
    auto* option = new PVOptionButton(window.get());
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    option->setImage(image);
    option->setHighlightedImage(image);
    // Images, key and geometry are all set before the filter and show, so only the paints after
    // showing are counted.
    option->setLocalizedKey(QStringLiteral("PV003"));
    option->setGeometry(10, 60, 180, 30);
    PaintCounter counter;
    option->installEventFilter(&counter);
    option->show();
    enter(option);
    // Drawn as it shows and is entered, however late on a busy machine;
    // from then on at rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.count >= 1; }, 10'000));
    counter.count = 0;
    QTest::qWait(300);
    // After the count is reset, at most one more paint is allowed in 300 ms; a button that asked
    // to repaint whenever its subviews were set would keep adding paints here.
    EXPECT_LE(counter.count, 1);
}

} // namespace
