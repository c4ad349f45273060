/*
 * Tests for the settings window, driven through PVMainWindowController over a fake model that
 * records the order of its store and reset calls. The MainWindow fixture shows the window and
 * waits until it is active. It then clicks tabs, posts tab, receiver and access notifications, and
 * presses the window's buttons. Each test checks which pages and tabs are visible, what the model
 * recorded, what was logged, or pixels of grabbed images. A separate test checks how a tab button
 * shrinks its font to fit its width.
 */
#include "device/presenterState.h"
#include "device/receiverIds.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVWindowCloseWatcher.h"
#include "settings/PVSettingsEdits.h"
#include "support/ApplicationModel.h"
#include "support/LogCapture.h"
#include "support/SteppedTimers.h"
#include "support/WidgetShots.h"
#include "ui/base/PVWindow.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVLineView.h"
#include "ui/controls/PVPresenterIcon.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/pages/PVMainViewModel.h"
#include "ui/window/PVEmptyViewController.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainWindowController.h"
#include "ui/window/PVTabButton.h"
#include "ui/window/PVTabStackView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A settings model in memory: a stored and a current button mode, and the
// order of the calls the window makes; the pointer style page works on a
// real settings device over a temporary folder.
class FakeModel : public PVMainViewModel
{
  public:
    // The tests flip these two flags and then post a receiver notification. The window only reacts
    // to a changed flag once it has been told of it.
    bool dongleInsert() const override { return dongle; }
    bool receiverAccessDenied() const override { return accessDenied; }
    void resetPointerStylePageByDeviceDict() override { calls.emplace_back("reset pointer style"); }
    // Cancel's reset records its name and makes the current mode the stored one. For example, with
    // stored 0 and current 2, the mode reads 0 afterwards, so a test can check both the order of
    // the calls and the value put back.
    void resetButtonSettingPageByDeviceDict() override
    {
        calls.push_back("reset button setting");
        currentMode = storedMode;
    }
    quint64 buttonSetting() const override { return currentMode; }
    void setButtonSetting(quint64 mode) override { currentMode = mode; }
    bool pairedState() const override { return false; }
    quint64 battery() const override { return 0; }
    std::optional<QString> firmwareVersion() const override { return std::nullopt; }
    // The store records "store" and copies the current mode into the stored one. Comparing calls
    // with {"store"} proves that a closing stored exactly once.
    void syncronizedDeviceDictWithPropertiesAndUpdate() override
    {
        calls.push_back("store");
        storedMode = currentMode;
    }

    // These forward to the real ApplicationModel, so pages that need a real device, style manager
    // or plist store work on its temporary folder.
    PVDevice& settingDevice() override { return app.settingDevice(); }
    PVPointerStyleManager& pointerStyleManager() override { return app.styles; }
    PVPlistManager& plistManager() override { return app.store; }
    PVSettingsEdits& settingsEdits() override { return edits; }

    ApplicationModel app;
    // edits is built from app.store and app.styles, so app must be declared above it: members are
    // constructed in declaration order.
    PVSettingsEdits edits{app.store, app.styles};
    bool dongle = true;
    bool accessDenied = false;
    // Both modes start at 0, so a test sets whichever values it needs directly before acting.
    quint64 storedMode = 0;
    quint64 currentMode = 0;
    std::vector<std::string> calls;
};

class MainWindow : public ::testing::Test
{
  protected:
    // The close watcher is installed before the controller is made. The wait for activation
    // ensures that the first synthetic clicks go to a shown, active window.
    void SetUp() override
    {
        PVWindowCloseWatcher::install();
        // The controller is built over model, which is declared above it. Members are destroyed in
        // reverse order, so the controller goes first and the model outlives it.
        controller = std::make_unique<PVMainWindowController>(model);
        controller->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        main = controller->contentViewController();
    }

    // The click lands 20 px into the tab button. Advancing the stepped timers by a second
    // afterwards keeps the next click clear of the buttons' half-second spacing.
    void clickTab(int index)
    {
        QTest::mouseClick(main->tabStackView()->tabButtons()[index], Qt::LeftButton, {}, QPoint(20, 10));
        timers.advance(1.0);
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Returns one entry per page container, in tab order. Tests compare the result with
    // four-element vectors.
    std::vector<bool> pagesShown() const
    {
        std::vector<bool> shown;
        for (QWidget* container : main->pageContainers()) {
            shown.push_back(container->isVisible());
        }
        return shown;
    }
    std::vector<bool> tabsSelected() const
    {
        std::vector<bool> selected;
        for (PVTabButton* tab : main->tabStackView()->tabButtons()) {
            selected.push_back(tab->selected());
        }
        return selected;
    }
    // Posts to the default centre with no sender, as another part of the program would.
    static void changeTab(const QVariantMap& userInfo)
    {
        PVNotificationCenter::defaultCenter().post(kPVNotificationNameChangeTab, nullptr, userInfo);
    }

    SteppedTimers timers;
    FakeModel model;
    std::unique_ptr<PVMainWindowController> controller;
    PVMainViewController* main = nullptr;
};

// Visiting 2, 1, 3, 0 makes every click move away from a different tab and ends back on the first
// tab.
TEST_F(MainWindow, TabsCarryTheirTitlesAndShowTheirPage)
{
    EXPECT_EQ(tabsSelected(), (std::vector<bool>{true, false, false, false})) << "tab 0 at first load";
    EXPECT_EQ(pagesShown(), (std::vector<bool>{true, false, false, false}));
    // Both arrays are indexed by tab: the localisation key of its title and the class name of its
    // page.
    const char* keys[] = {"PV001", "PV004", "PV054", "PV023"};
    const char* pages[] = {"PVButtonSettingViewController", "PVPointerStyleViewController",
                           "PVToolManagerViewController", "PVHelpViewController"};
    for (int i : {2, 1, 3, 0}) {
        SCOPED_TRACE(i);
        PVTabButton* tab = main->tabStackView()->tabButtons()[i];
        EXPECT_EQ(tab->tagInteger(), quint64(i));
        EXPECT_EQ(tab->textField()->text(),
                  PVLocalizedStringManager::sharedInstance().localizedStringAtKey(keys[i]));
        EXPECT_STREQ(main->viewControllers()[i]->metaObject()->className(), pages[i]);
        clickTab(i);
        // Exactly one entry is true: the tab just clicked, whose page must be the only one
        // visible.
        std::vector<bool> expected(4, false);
        expected[i] = true;
        EXPECT_EQ(tabsSelected(), expected);
        EXPECT_EQ(pagesShown(), expected);
        EXPECT_EQ(main->tabStackView()->selection(), quint64(i));
    }
}

// The cases run in order on one window, so each expectation builds on the one before. "not found"
// keeps tab 2 from the previous case. A missing index or "three" converts to 0 and shows the first
// page. Index 7 hides all four pages.
TEST_F(MainWindow, ChangeTabNotificationsReadTheirIndex)
{
    const struct
    {
        const char* name;
        QVariantMap userInfo;
        std::vector<bool> shown;
    } cases[] = {
        {"index 2", {{kPVNotificationUserInfoChangeTabIndex, 2}}, {false, false, true, false}},
        {"not found",
         {{kPVNotificationUserInfoChangeTabIndex, QVariant::fromValue(PVMainViewController::kNotFound)}},
         {false, false, true, false}},
        {"no index", {}, {true, false, false, false}},
        {"index 3", {{kPVNotificationUserInfoChangeTabIndex, 3}}, {false, false, false, true}},
        {"not a number", {{kPVNotificationUserInfoChangeTabIndex, "three"}}, {true, false, false, false}},
        {"outside the tabs", {{kPVNotificationUserInfoChangeTabIndex, 7}}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        changeTab(c.userInfo);
        EXPECT_EQ(pagesShown(), c.shown) << c.name;
    }
}

// With an empty selection block, a click neither changes the page nor logs. Once a block that
// calls checkDirtyAndShowAlertWhenNeedChangeTab is installed, the same click logs the index.
TEST_F(MainWindow, ATabClickWithoutASelectionBlockDoesNothing)
{
    main->tabStackView()->setSelectionBlock({});
    LogCapture log;
    clickTab(2);
    EXPECT_EQ(pagesShown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(log.entries().empty());

    main->tabStackView()->setSelectionBlock(
        [this](quint64 from, quint64 to) { main->checkDirtyAndShowAlertWhenNeedChangeTab(from, to); });
    clickTab(2);
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "Tab index 2"));
}

// Whole-window grabs before and after the second click on tab 1 must be identical.
TEST_F(MainWindow, SelectingTheSelectedTabAgainChangesNothingVisible)
{
    clickTab(1);
    const QImage before = grabWidget(controller->window());
    clickTab(1);
    EXPECT_EQ(grabWidget(controller->window()), before);
}

// Tab 3 is selected before the receiver goes away. Once the receiver is back, page 3 must be the
// one showing again.
TEST_F(MainWindow, WithoutAReceiverTheEmptyPageCoversTheTabsAndTheSelectionReturns)
{
    EXPECT_FALSE(main->emptyViewContainer()->isVisible());
    EXPECT_TRUE(main->presenterIcon()->isVisible());
    clickTab(3);
    model.dongle = false;
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameInsert);
    EXPECT_TRUE(main->emptyViewContainer()->isVisible());
    EXPECT_FALSE(main->presenterIcon()->isVisible());
    EXPECT_EQ(
        main->emptyViewController()->messageLabel()->text(),
        PVLocalizedStringManager::sharedInstance().localizedStringAtKey(PVEmptyViewController::kMessageKey));
    const QImage shot = grabWidget(controller->window(), "window-no-receiver");
    const QPoint pageMiddle = main->emptyViewContainer()->geometry().center();
    // Whatever lies at the middle of the empty page must belong to the empty container, so it
    // covers the pages rather than sitting beside them.
    EXPECT_EQ(main->childAt(pageMiddle)->window(), controller->window());
    EXPECT_TRUE(main->emptyViewContainer()->isAncestorOf(main->childAt(pageMiddle)) ||
                main->childAt(pageMiddle) == main->emptyViewContainer());
    EXPECT_TRUE(sameColor(shot.pixelColor(main->emptyViewContainer()->geometry().topLeft() + QPoint(4, 4)),
                          themeBackgroundColor()));

    model.dongle = true;
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameInsert);
    EXPECT_FALSE(main->emptyViewContainer()->isVisible());
    EXPECT_TRUE(main->presenterIcon()->isVisible());
    EXPECT_EQ(pagesShown(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(MainWindow, ARefusedReceiverIsNamedOnTheEmptyPageForAsLongAsItIsRefused)
{
    const QString missing =
        PVLocalizedStringManager::sharedInstance().localizedStringAtKey(PVEmptyViewController::kMessageKey);
    const QString refused =
        PVLocalizedStringManager::sharedInstance().localizedStringAtKey(PVEmptyViewController::kAccessDeniedKey);
    EXPECT_TRUE(refused.contains(QString::fromLatin1(kReceiverUdevRule))) << refused.toStdString();
    QLabel* text = main->emptyViewController()->messageLabel();

    model.dongle = false;
    model.accessDenied = true;
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameInsert);
    EXPECT_EQ(text->text(), refused) << "the page asks as soon as it shows";
    grabWidget(controller->window(), "window-receiver-refused");

    // The page follows the reader's finding as it is told of it and asks
    // nothing meanwhile: no timer of its own wakes the program.
    EXPECT_EQ(timers.pendingCount(), 0u);
    model.accessDenied = false;
    timers.advance(2.0);
    EXPECT_EQ(text->text(), refused) << "untold, the page keeps what it showed";
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameAccess);
    EXPECT_EQ(text->text(), missing);
    model.accessDenied = true;
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameAccess);
    EXPECT_EQ(text->text(), refused);

    // Shown again after a change it was not told of while closed, it asks
    // at once.
    controller->window()->close();
    // The flag changes while the window is closed and no notification is posted. Showing the
    // window alone must update the label.
    model.accessDenied = false;
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    EXPECT_EQ(text->text(), missing);
    EXPECT_EQ(timers.pendingCount(), 0u);
}

// Zoom is disabled and minimise is enabled. Minimising closes the window and stores mode 3 once.
TEST_F(MainWindow, MinimiseClosesAndStoresZoomStaysOff)
{
    PVWindowButtonContainer* buttons = main->titleView()->buttonContainer();
    EXPECT_FALSE(buttons->zoomButton()->isEnabled());
    EXPECT_TRUE(buttons->minimizeButton()->isEnabled());
    model.currentMode = 3;
    click(buttons->minimizeButton());
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(model.calls, (std::vector<std::string>{"store"}));
    EXPECT_EQ(model.storedMode, 3u);

    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // A click on the disabled zoom button leaves the window open.
    click(buttons->zoomButton());
    EXPECT_TRUE(controller->window()->isVisible());
    // controller->close() leaves the window visible; only the window's own closing hides it.
    controller->close();
    EXPECT_TRUE(controller->window()->isVisible()) << "the controller's close does nothing";
}

TEST_F(MainWindow, CancelPutsTheStoredModeBackBeforeTheWindowClosesAndStoresNothing)
{
    // buttonOnlyMode is checked across two cancels. Stored 0 with current 2 sets it to 1. Stored 2
    // with current 0 clears it to 0. Neither cancel records a store.
    buttonOnlyMode.store(0);
    model.currentMode = 2;
    LogCapture log;
    click(main->cancelButton());
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(model.calls, (std::vector<std::string>{"reset pointer style", "reset button setting"}));
    EXPECT_EQ(model.storedMode, 0u);
    EXPECT_EQ(model.buttonSetting(), 0u);
    EXPECT_EQ(buttonOnlyMode.load(), 1);
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "Cancel Button"));

    // From blackout back to the cursor mode: buttons-only is cleared.
    model.storedMode = 2;
    model.currentMode = 0;
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // After reopening, the timers advance again so the Cancel click is not swallowed by the button
    // spacing.
    timers.advance(1.0);
    click(main->cancelButton());
    EXPECT_EQ(buttonOnlyMode.load(), 0);
}

TEST_F(MainWindow, OkClosesAndTheStoreWritesTheCurrentValues)
{
    model.currentMode = 4;
    LogCapture log;
    click(main->okButton());
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(model.calls, (std::vector<std::string>{"store"}));
    EXPECT_EQ(model.storedMode, 4u);
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "OK Button"));
}

TEST_F(MainWindow, OnlyTheSettingsWindowsClosingStoresTheSettings)
{
    // Another window of the application comes and goes: nothing is stored.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.close();
    EXPECT_TRUE(model.calls.empty());
    // The settings window itself: stored once.
    controller->window()->close();
    EXPECT_EQ(model.calls, (std::vector<std::string>{"store"}));
}

TEST_F(MainWindow, PagesLogTheirComingsAndGoingsUnderTheirOwnClassName)
{
    // Keeps only the debug entries tagged with PVViewController::kLogTag, in logging order.
    const auto pageLines = [](const LogCapture& log) {
        std::vector<std::string> lines;
        for (const DXLogEntry& entry : log.entries()) {
            if (entry.tagged && entry.tag == PVViewController::kLogTag && entry.level == DXLogLevelDebug) {
                lines.push_back(entry.text);
            }
        }
        return lines;
    };
    {
        LogCapture log;
        // Moving from tab 0 to tab 1 logs the old page's disappearance before the new page's
        // appearance, each in will/did order.
        clickTab(1);
        EXPECT_EQ(pageLines(log), (std::vector<std::string>{
                                      "PVButtonSettingViewController view will disappear",
                                      "PVButtonSettingViewController view did disappear",
                                      "PVPointerStyleViewController view will appear",
                                      "PVPointerStyleViewController view did appear",
                                  }));
    }
    LogCapture log;
    // Destroying the controller while the log is captured records each view controller's dealloc.
    // The count of each must be exactly one.
    controller.reset();
    const std::vector<std::string> lines = pageLines(log);
    // The help page was never shown: it still goes under its own name.
    for (const char* page :
         {"PVMainViewController", "PVButtonSettingViewController", "PVPointerStyleViewController",
          "PVToolManagerViewController", "PVHelpViewController", "PVEmptyViewController"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(page) + " dealloc"), 1) << page;
    }
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVWindow dealloc"));
}

// The mask leaves out the corner pixel (0,0) but includes (10,10), which gives the rounded
// corners. For a 400 px tab row, the inner lines fall at 100, 200 and 300 within 0.01.
TEST_F(MainWindow, OpensCentredWithRoundedFramedCornersAndTabLinesAtQuarters)
{
    PVWindow* window = controller->window();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(window->geometry().center().x(), visible.center().x(), 1);
    EXPECT_NEAR(window->geometry().center().y(), visible.center().y(), 1);
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(10, 10)));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

    const QImage shot = grabWidget(window, "settings-window");
    EXPECT_EQ(shot.pixelColor(window->width() / 2, 0), themeWindowBorderColor());
    EXPECT_EQ(shot.pixelColor(0, window->height() / 2), themeWindowBorderColor());

    PVTabStackView* row = main->tabStackView();
    const double width = row->width();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(row->verticalLines()[i]->lineRect().center().x(), width * i / 4.0, 0.01) << i;
    }
    // Selected tab white; the others background grey with a rule along
    // their bottom; the row's vertical lines in the border colour.
    const QPoint origin = row->mapTo(window, QPoint(0, 0));
    // quarter uses integer division. Samples are taken in the middle of the first and second tabs,
    // 12 px below the row's middle and on its last pixel row.
    const int quarter = row->width() / 4;
    const int middleY = origin.y() + row->height() / 2;
    EXPECT_EQ(shot.pixelColor(origin.x() + quarter / 2, middleY + 12), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(origin.x() + quarter / 2, origin.y() + row->height() - 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(origin.x() + quarter + quarter / 2, middleY + 12), themeBackgroundGrayColor());
    EXPECT_EQ(shot.pixelColor(origin.x() + quarter + quarter / 2, origin.y() + row->height() - 1),
              themeBorderColor());
    // The middle line straddles two pixels, each 80 % covered.
    EXPECT_TRUE(sameColor(shot.pixelColor(origin.x() + 2 * quarter, middleY), themeBorderColor(), 12));
}

// right() is inclusive, so x − right − 1 is the gap. For example, a close button at x 0 and width
// 12 has right 11, and a minimise button at 18 gives 18 − 11 − 1 = 6.
TEST_F(MainWindow, TitleBarButtonsShowTheirSymbolsWhileThePointerIsOverThem)
{
    PVWindowButtonContainer* buttons = main->titleView()->buttonContainer();
    EXPECT_EQ(buttons->x(), PVWindowTitleView::kButtonsLeft);
    EXPECT_EQ(buttons->minimizeButton()->x() - buttons->closeButton()->geometry().right() - 1, 6);
    EXPECT_EQ(buttons->zoomButton()->x() - buttons->minimizeButton()->geometry().right() - 1, 6);
    QTest::mouseMove(buttons, QPoint(3, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return buttons->mouseInside(); }, 10'000));
    EXPECT_TRUE(buttons->closeButton()->showsSymbol());
    grabWidget(main->titleView(), "title-hover");
}

TEST_F(MainWindow, DraggingTheTitleBarMovesTheWindowAndNothingElseDoes)
{
    PVWindow* window = controller->window();
    PVWindowTitleView* title = main->titleView();
    // The pointer is away from the title bar (this display's pointer may
    // rest where an earlier test left it).
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(title, &away);
    ASSERT_FALSE(window->movableByWindowBackground());
    const QPoint start = window->pos();
    // Elsewhere the window stays put.
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(main, QPoint(340, 330));
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(340, 330));
    EXPECT_EQ(window->pos(), start);

    // Entering the title bar makes the window movable by its background. A drag of (40, 30) from
    // (300, 10) must then move the window by exactly that amount.
    QEnterEvent enter(QPointF(300, 10), QPointF(300, 10), title->mapToGlobal(QPointF(300, 10)));
    QApplication::sendEvent(title, &enter);
    EXPECT_TRUE(window->movableByWindowBackground());
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(title, QPoint(340, 40));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(340, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == start + QPoint(40, 30); }, 10'000))
        << window->pos().x() << "," << window->pos().y();

    // Leaving the title bar makes the window unmovable again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(title, &leave);
    EXPECT_FALSE(window->movableByWindowBackground());
}

TEST(TabButton, ALongTitleShrinksUntilItFitsAndStopsAtTheFloor)
{
    const struct
    {
        int width;
        int expectedAtMost;
    } cases[] = {{200, 14}, {80, 13}, {50, 12}, {5, PVTabButton::kSmallestFontSize}};
    for (const auto& c : cases) {
        PVTabButton tab;
        tab.setLocalizedKey(QStringLiteral("PV054")); // "Tool Manager"
        tab.resize(c.width, 36);
        tab.show();
        grabWidget(&tab, QStringLiteral("tab-%1").arg(c.width));
        const QFont font = tab.textField()->font();
        const double text = QFontMetricsF(font).horizontalAdvance(tab.textField()->text());
        EXPECT_LE(font.pixelSize(), c.expectedAtMost) << c.width;
        // Above the floor, the text plus 10 px must fit the width. Below size 14, one pixel larger
        // must not fit, so the chosen size is the largest that fits; at 14 this second check is
        // skipped.
        if (font.pixelSize() > PVTabButton::kSmallestFontSize) {
            EXPECT_LE(text + 10, c.width) << c.width;
            QFont oneUp = font;
            oneUp.setPixelSize(font.pixelSize() + 1);
            if (font.pixelSize() < 14) {
                EXPECT_GT(QFontMetricsF(oneUp).horizontalAdvance(tab.textField()->text()) + 10, c.width)
                    << "one point larger would not fit";
            }
        } else {
            EXPECT_EQ(font.pixelSize(), PVTabButton::kSmallestFontSize);
        }
    }
}

} // namespace
