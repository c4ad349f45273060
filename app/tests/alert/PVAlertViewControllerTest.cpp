/*
 * Tests the alert controller through its three show calls: OK only, Yes/No, and two buttons with
 * keyed labels. Each show call returns only once its alert has ended, so every test arranges the
 * press, key or close before calling it, and checks the recorded answers and the controller's
 * state after it returns. Alerts are counted in the order shown, which lets an answer open a
 * second alert and answer it too. Further tests cover wrapping, layout, the active window, console
 * output and dragging.
 */
#include "ui/alert/PVAlertViewController.h"
#include "localisation/PVLocalizedStringManager.h"
#include "support/AlertAnswer.h"
#include "support/LogCapture.h"
#include "support/StdoutCapture.h"
#include "support/SteppedTimers.h"
#include "support/WidgetShots.h"
#include "ui/alert/PVAlertButton.h"
#include "ui/base/PVWindow.h"
#include "ui/controls/PVColorTheme.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Button labels are compared with the table's text for a key, so the checks hold in whichever
// language the table gives.
QString text(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(key);
}

class Alert : public ::testing::Test
{
  protected:
    SteppedTimers timers;
};

TEST_F(Alert, YesNoFormAnswersYesForYesAndNoForNo)
{
    // Each pair is a button number and the answer it must give: button 2 answers yes, button 1 no.
    // A fresh alert is shown in each round.
    for (const auto& [button, expected] : {std::pair{2, true}, std::pair{1, false}}) {
        std::vector<bool> answers;
        // The callback runs while the alert is on screen, before the press, so the labels and the
        // shown state are read at that point.
        pressWhenShown(1, button, [](PVAlertViewController* alert) {
            EXPECT_EQ(alert->button1()->label()->text(), text("PV030"));
            EXPECT_EQ(alert->button2()->label()->text(), text("PV029"));
            EXPECT_TRUE(alert->isShown());
        });
        auto alert = PVAlertViewController::showWithYesNoButtonAlertTitle(
            "Quit", "Do you really want to quit?",
            [&](PVAlertViewController*, bool yes) { answers.push_back(yes); });
        // Exactly one answer per alert, and it matches the button pressed.
        EXPECT_EQ(answers, std::vector<bool>{expected}) << "button " << button;
        EXPECT_FALSE(alert->isShown());
        // Once answered, the controller keeps no window.
        EXPECT_EQ(alert->alertWindow(), nullptr);
    }
}

TEST_F(Alert, TheTwoButtonFormAnswersYesForItsFirstButton)
{
    std::vector<bool> answers;
    LogCapture log;
    pressWhenShown(1, 1);
    PVAlertViewController::showAlertTitle("T", "M", "PV012", "PV013",
                                          [&](PVAlertViewController*, bool yes) { answers.push_back(yes); });
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The press is still logged, at Debug level only.
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "button1 click"));
}

// The console at the program's own log level shows what a user acts on: an
// alert answered and its window gone are not among them.
TEST_F(Alert, AnAnsweredAlertPrintsNothingAtTheDefaultLogLevel)
{
    StdoutCapture out;
    pressWhenShown(1, 2);
    auto alert = PVAlertViewController::showWithYesNoButtonAlertTitle("Quit", "Do you really want to quit?", {});
    // Deferred deletions are run here, so anything printed when the window is destroyed would be
    // in the capture before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next alert is closed as the window manager would close it. Even an alert that ends
    // without an answer must print nothing.
    closeWhenShown();
    alert = PVAlertViewController::showWithOKButtonAlertTitle("Update", "You are using the latest version.", {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(out.text(), "");
}

TEST_F(Alert, OkFormWithoutABlockClosesAndCallsNothing)
{
    pressWhenShown(1, 1, [](PVAlertViewController* alert) {
        EXPECT_FALSE(alert->showSecondButton());
        EXPECT_FALSE(alert->button2()->isVisible());
        EXPECT_EQ(alert->button1()->label()->text(), text("PV014")) << "given PV029, shows OK";
        const QImage shot = grabWidget(alert->alertWindow(), "alert-ok");
        // The top pixel at the middle of the window must be the theme's border colour.
        EXPECT_EQ(shot.pixelColor(alert->alertWindow()->width() / 2, 0), themeWindowBorderColor());
        alert->show(); // already shown: nothing
        EXPECT_TRUE(alert->isShown());
    });
    auto alert =
        PVAlertViewController::showWithOKButtonAlertTitle("Update", "You are using the latest version.", {});
    // An empty block is allowed: OK still closes the alert.
    EXPECT_FALSE(alert->isShown());
}

TEST_F(Alert, AnAnswerMayShowASecondAlertThatEndsFirst)
{
    std::vector<std::string> events;
    pressWhenShown(1, 2);
    auto first = PVAlertViewController::showWithYesNoButtonAlertTitle(
        "First", "One", [&](PVAlertViewController* controller, bool yes) {
            events.push_back(yes ? "first yes" : "first no");
            // The second alert shown is answered with its first button. It is armed inside the
            // first alert's answer, because that is where the second alert appears.
            pressWhenShown(2, 1);
            PVAlertViewController::showWithOKButtonAlertTitle(
                "Second", "Two", [&, controller](PVAlertViewController*, bool) {
                    events.push_back("second answered");
                    // The second alert runs to its end inside the first alert's answer, while the
                    // first window is still visible.
                    EXPECT_TRUE(controller->alertWindow() != nullptr &&
                                controller->alertWindow()->isVisible())
                        << "the first alert is still on screen";
                });
            events.push_back("second returned");
        });
    events.push_back("first returned");
    // The order shows that the show calls nest: the inner one returns before the outer one does.
    EXPECT_EQ(events, (std::vector<std::string>{"first yes", "second answered", "second returned",
                                                "first returned"}));
}

// As in every dialog of the desktop: Return gives the alert's default
// answer (OK, "Yes", a two-button alert's first button), Esc its cancelling
// one (OK, "No", the second button). A key pressed again before the alert
// has gone answers nothing more.
TEST_F(Alert, ReturnAndEscAnswerAsTheDefaultAndTheCancellingButton)
{
    using Show = std::function<void(PVAlertViewController::Action)>;
    const Show ok = [](PVAlertViewController::Action block) {
        PVAlertViewController::showWithOKButtonAlertTitle("Update", "You are using the latest version.",
                                                          block);
    };
    const Show yesNo = [](PVAlertViewController::Action block) {
        PVAlertViewController::showWithYesNoButtonAlertTitle("Quit", "Do you really want to quit?", block);
    };
    const Show twoButtons = [](PVAlertViewController::Action block) {
        PVAlertViewController::showAlertTitle("T", "M", "PV012", "PV013", block);
    };
    const struct
    {
        const char* name;
        // A reference is enough: the three lambdas outlive the array.
        const Show& show;
        Qt::Key key;
        bool answer;
    } cases[] = {
        {"OK, Return", ok, Qt::Key_Return, true},
        {"OK, Enter", ok, Qt::Key_Enter, true},
        {"OK, Esc", ok, Qt::Key_Escape, true},
        {"Yes/No, Return", yesNo, Qt::Key_Return, true},
        {"Yes/No, Enter", yesNo, Qt::Key_Enter, true},
        {"Yes/No, Esc", yesNo, Qt::Key_Escape, false},
        {"two buttons, Return", twoButtons, Qt::Key_Return, true},
        {"two buttons, Esc", twoButtons, Qt::Key_Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> answers;
        // Each case arms its key for the first alert. Whatever the key, exactly one answer must be
        // recorded and no alert may remain current.
        typeWhenShown(1, c.key, 2);
        c.show([&](PVAlertViewController*, bool yes) { answers.push_back(yes); });
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    }
}

// Return held on the window that brought the alert repeats into it: only a
// fresh press answers.
TEST_F(Alert, AKeyHeldSinceBeforeTheAlertCameAnswersNothing)
{
    std::vector<bool> answers;
    // Only auto-repeated presses of Return arrive, with no fresh press, so no answer may be
    // recorded.
    typeWhenShown(1, Qt::Key_Return, 3, Typed::Repeated);
    PVAlertViewController::showWithYesNoButtonAlertTitle(
        "Quit", "Do you really want to quit?",
        [&](PVAlertViewController*, bool yes) { answers.push_back(yes); });
    EXPECT_TRUE(answers.empty());
}

TEST_F(Alert, ClosedByTheWindowManagerItEndsWithoutAnAnswer)
{
    std::vector<bool> answers;
    closeWhenShown();
    auto alert = PVAlertViewController::showWithYesNoButtonAlertTitle(
        "Quit", "Do you really want to quit?", [&](PVAlertViewController*, bool yes) { answers.push_back(yes); });
    // A close by the window manager reaches no block: the answers stay empty, and the alert is
    // neither shown nor current.
    EXPECT_TRUE(answers.empty()) << "no button was pressed";
    EXPECT_FALSE(alert->isShown());
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
}

TEST_F(Alert, ALongMessageWrapsInsideTheWidth)
{
    // The 46-character sentence is repeated six times, 276 characters in all. That is far more
    // than one line at kWidth.
    const QString message = QString("A long message that cannot stand on one line. ").repeated(6);
    pressWhenShown(1, 1, [&](PVAlertViewController* alert) {
        EXPECT_EQ(alert->alertWindow()->width(), PVAlertViewController::kWidth);
        EXPECT_LE(alert->textField()->geometry().right(), PVAlertViewController::kWidth);
        // More than three lines' height proves the text wrapped rather than being cut or widened.
        EXPECT_GT(alert->textField()->height(), 3 * alert->textField()->fontMetrics().height());
        EXPECT_LE(alert->button1()->geometry().bottom(), alert->height());
        grabWidget(alert->alertWindow(), "alert-long");
    });
    PVAlertViewController::showWithOKButtonAlertTitle("Title", message, {});
}

TEST_F(Alert, BothButtonsStandWhollyInsideTheWindow)
{
    pressWhenShown(1, 1, [&](PVAlertViewController* alert) {
        // A button is cut off where any widget it lies in ends.
        for (QWidget* button : {static_cast<QWidget*>(alert->button1()), static_cast<QWidget*>(alert->button2())}) {
            // Each widget is checked against its own parent, from the button up to the alert
            // window. A button clipped by any widget on that path fails here.
            for (QWidget* inner = button; inner != alert->alertWindow(); inner = inner->parentWidget()) {
                EXPECT_TRUE(inner->parentWidget()->rect().contains(inner->geometry()))
                    << inner->metaObject()->className() << " at " << inner->x() << "," << inner->y() << " "
                    << inner->width() << " wide, in " << inner->parentWidget()->width();
            }
        }
        // The two buttons must not overlap.
        EXPECT_FALSE(alert->button1()->geometry().intersects(alert->button2()->geometry()));
    });
    PVAlertViewController::showWithYesNoButtonAlertTitle("Reset", "Do you want to reset all pointer settings?", {});
}

TEST_F(Alert, TheWindowUnderTheAlertBecomesActiveAgain)
{
    // A 300×200 window is made active first, so that the test can see it lose focus to the alert
    // and get it back.
    auto window = activeWindow(QSize(300, 200));
    ASSERT_NE(window, nullptr);
    pressWhenShown(1, 1, [&](PVAlertViewController*) { EXPECT_FALSE(window->isActiveWindow()); });
    PVAlertViewController::showWithOKButtonAlertTitle("T", "M", {});
    // Activation may arrive late, so the test waits for it rather than checking at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

TEST_F(Alert, OverAButtonTheWindowIsNotMovableByItsBackground)
{
    pressWhenShown(1, 1, [](PVAlertViewController* alert) {
        // The background drags the window until the pointer enters a button.
        EXPECT_TRUE(alert->alertWindow()->movableByWindowBackground());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), alert->button1()->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(alert->button1(), &enter);
        EXPECT_FALSE(alert->alertWindow()->movableByWindowBackground());
        const QPoint before = alert->alertWindow()->pos();
        QTest::mousePress(alert->button1(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(alert->button1(), QPoint(60, 40));
        // A drag that starts on a button leaves the window where it was.
        EXPECT_EQ(alert->alertWindow()->pos(), before);
        // The release ends the press, so the queued press on button 1 still answers.
        QTest::mouseRelease(alert->button1(), Qt::LeftButton, {}, QPoint(10, 10));
    });
    PVAlertViewController::showWithOKButtonAlertTitle("T", "M", {});
}

} // namespace
