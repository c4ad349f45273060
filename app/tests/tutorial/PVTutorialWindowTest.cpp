/*
 * Tests the tutorial window through its controller, with main-queue timers stepped by the test
 * instead of waited for. The fixture builds a fresh controller per test and keeps borrowed
 * pointers to its content controller, scroll view and page; open() shows the window and steps the
 * timers past the buttons' half-second limit, as click() does after each click. The tests check
 * the back-to-top threshold, link scrolling, header and section geometry against fixed spacings,
 * pictures and centring in screenshots, closing by button and Esc, behaviour with the picture
 * resource removed, and controller release on close.
 */
#include "tutorial/PVTutorialWindow.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVWindowCloseWatcher.h"
#include "settings/PVPointerStyle.h"
#include "support/ApplicationModel.h"
#include "support/LogCapture.h"
#include "support/SteppedTimers.h"
#include "support/WidgetShots.h"
#include "tutorial/PVTutorialScrollView.h"
#include "tutorial/PVTutorialSectionView.h"
#include "tutorial/PVTutorialView.h"
#include "tutorial/PVTutorialViewController.h"
#include "tutorial/PVTutorialWindowController.h"
#include "ui/base/PVWindow.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/PVHyperlinkButton.h"
#include "ui/controls/PVImageButton.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainViewModelAdapter.h"
#include "ui/window/PVMainWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// The tutorial's pictures go missing while the object lives: the compiled-in
// resource that holds them is taken away and put back. (The resource macros
// work only outside any namespace.)
struct TutorialImagesMissing
{
    // Q_CLEANUP_RESOURCE unregisters the named compiled-in resource, so lookups of its pictures
    // come back null; the destructor registers it again so tests that run later see the pictures.
    TutorialImagesMissing() { Q_CLEANUP_RESOURCE(pelvaro_tutorial_images); }
    ~TutorialImagesMissing() { Q_INIT_RESOURCE(pelvaro_tutorial_images); }
};

namespace {

// Looks up the localized string of a key, so the expectations follow whatever string table is
// loaded instead of fixed text.
QString text(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
}

// The tutorial window shown and active; main-queue timers stepped by the
// test.
class TutorialWindow : public ::testing::Test
{
  protected:
    // The scroll view and page are borrowed from the controller and become stale if it is reset,
    // which is why the missing-pictures test calls SetUp again after building a new one.
    void SetUp() override
    {
        PVWindowCloseWatcher::install();
        controller = std::make_unique<PVTutorialWindowController>();
        content = controller->contentViewController();
        scroll = content->scrollView();
        page = scroll->tutorialView();
    }

    void open()
    {
        controller->showWindow();
        // An ASSERT inside a helper only returns from the helper; the calling test goes on after a
        // failed wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        // Buttons act at most every half second.
        timers.advance(1.0);
    }

    void click(QWidget* button)
    {
        // Clicks the button's centre, then steps the timers so a following click is not lost to
        // the half-second limit.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        timers.advance(1.0);
    }

    /// Where `widget` starts, counted from the top of the visible area.
    int topInVisibleArea(const QWidget* widget) const
    {
        // Mapping to the viewport measures against what is visible: 0 means the widget starts
        // exactly at the top edge, a negative value that it is scrolled past.
        return widget->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    }

    SteppedTimers timers;
    std::unique_ptr<PVTutorialWindowController> controller;
    PVTutorialViewController* content = nullptr;
    PVTutorialScrollView* scroll = nullptr;
    PVTutorialView* page = nullptr;
};

// How many different colours the window shows inside `area` of `widget`.
int coloursIn(const QImage& shot, const QWidget* window, const QWidget* widget)
{
    // The area is mapped into window coordinates because the shot is of the whole window; sampling
    // every second pixel both ways keeps the set small yet still tells a picture, whose pixels
    // vary, from a one-colour fill.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            colours.insert(shot.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

TEST_F(TutorialWindow, TheBackToTopButtonShowsOnceThePageIsScrolledAndTakesItBack)
{
    open();
    // Freshly opened, the page sits at offset 0, so the button starts hidden.
    EXPECT_FALSE(content->topButton()->isVisible());
    EXPECT_EQ(scroll->contentOffset(), 0.0);

    // One point of scrolling is enough to show the button, since any offset above half a point
    // counts as scrolled.
    scroll->verticalScrollBar()->setValue(1);
    EXPECT_TRUE(content->topButton()->isVisible());
    settledShot(controller->window(), "tutorial-scrolled-one-point");

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(content->topButton()->isVisible());
    // Clicking must bring the page back to 0, seen both in the content offset and in the scroll
    // bar, and hide the button again.
    click(content->topButton());
    EXPECT_EQ(scroll->contentOffset(), 0.0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(content->topButton()->isVisible());
}

TEST_F(TutorialWindow, TheBackToTopButtonHidesAtHalfAPointOrLess)
{
    // Half a point is the last offset that hides the button and 0.5001 the first that shows it;
    // negative offsets and NaN also count as the top.
    const struct
    {
        double offset;
        bool shown;
    } cases[] = {
        {0.0, false},   {0.5, false}, {0.5001, true}, {1.0, true}, {2400.0, true},
        {-30.0, false}, {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        // updateAppearence is driven directly, so offsets a scroll bar cannot reach, such as
        // negative values and NaN, can be tried.
        content->updateAppearence(c.offset);
        // isHidden is read instead of isVisible because this test never opens the window, where
        // isVisible would be false in every case.
        EXPECT_EQ(!content->topButton()->isHidden(), c.shown) << c.offset;
    }
    // A scroll notice without a scroll view reads as the top.
    content->updateAppearence(3.0);
    content->scrollViewDidScroll(nullptr);
    EXPECT_TRUE(content->topButton()->isHidden());
}

TEST_F(TutorialWindow, EachLinkBringsItsSectionToTheTopOfTheVisibleArea)
{
    // Pairs each link index with the icon, title key and step picture its section shows; the names
    // do not line up with one another, so the pairing is listed literally, trailing space of
    // "Highlighter " included.
    const struct
    {
        const char* icon;
        const char* titleKey;
        const char* step;
    } sections[] = {
        {"Start Stop", "PV003", "Pelvaro_Blackout"}, {"BlackOut", "PV002", "Pelvaro_StartEnd"},
        {"Magnify", "PV045", "Pelvaro_MouseClick"},  {"Cursor", "PV052", "Pelvaro_Magnifier"},
        {"Highlighter ", "PV046", "Pelvaro_Pen"},
    };
    open();
    ASSERT_EQ(page->links().size(), 5);
    ASSERT_EQ(page->sectionViews().size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        PVHyperlinkButton* link = page->links()[i];
        PVTutorialSectionView* section = page->sectionViews()[i];
        // Link tags run 1 to 5; tag 0 stands for the header, as the stray-tag test shows.
        EXPECT_EQ(link->tagInteger(), quint64(i + 1));
        EXPECT_EQ(link->label()->text(), text(sections[i].titleKey));
        EXPECT_TRUE(link->label()->font().underline());
        EXPECT_EQ(section->title()->text(), text(sections[i].titleKey));
        const QImage icon = PVPointerStyle::resourceImage(QString::fromLatin1(sections[i].icon));
        const QImage step = PVPointerStyle::resourceImage(QString::fromLatin1(sections[i].step));
        ASSERT_FALSE(icon.isNull());
        ASSERT_FALSE(step.isNull());
        // Images are compared by value with a fresh load of the same resource.
        EXPECT_EQ(section->icon()->image(), icon);
        EXPECT_EQ(page->linkIcons()[i]->image(), icon);
        EXPECT_EQ(section->step()->image(), step);

        // Each link is clicked from the top, so the result does not depend on where the previous
        // link left the page.
        scroll->scrollToOffset(0);
        click(link);
        // The section lands flush with the visible top, and the scroll offset equals the page's
        // own offset of that section.
        EXPECT_EQ(topInVisibleArea(section), 0);
        EXPECT_EQ(scroll->contentOffset(), page->offsetFromTop(section));
        EXPECT_TRUE(content->topButton()->isVisible());
        settledShot(controller->window(), QStringLiteral("tutorial-section-%1").arg(i));
    }
}

TEST_F(TutorialWindow, TheHeaderHoldsTheTitleTheStackedLinksAndTheLegend)
{
    open();
    QWidget* header = page->header();
    // Six sections: the header first, then the five tutorial sections.
    ASSERT_EQ(page->sections().size(), 6);
    EXPECT_EQ(page->sections().first(), header);
    EXPECT_EQ(page->pageTitle()->text(), text("PV055"));
    EXPECT_TRUE(page->pageTitle()->font().bold());
    EXPECT_EQ(page->doubleClickCaption()->text(), text("PV056"));
    EXPECT_EQ(page->singleClickCaption()->text(), text("PV057"));
    for (QWidget* part : {static_cast<QWidget*>(page->pageTitle()), static_cast<QWidget*>(page->doubleClickIcon()),
                          static_cast<QWidget*>(page->doubleClickCaption()),
                          static_cast<QWidget*>(page->singleClickIcon()),
                          static_cast<QWidget*>(page->singleClickCaption())}) {
        EXPECT_TRUE(header->isAncestorOf(part));
        // Each header part lies wholly inside the header's rectangle; the class name tells which
        // part failed.
        EXPECT_TRUE(header->rect().contains(part->geometry())) << part->metaObject()->className();
    }
    // geometry().bottom() is a rectangle's last pixel row, hence the + 1 before each gap in these
    // checks: here the first link starts 20 pixels below the title.
    EXPECT_EQ(page->links()[0]->y(), page->pageTitle()->geometry().bottom() + 1 + 20);
    for (int i = 0; i < 5; ++i) {
        const QRect link = page->links()[i]->geometry();
        // Links are 22 high, start at x 53 and stack with no gap.
        EXPECT_EQ(link.height(), 22);
        EXPECT_EQ(link.left(), 53);
        EXPECT_GT(link.width(), 0);
        if (i > 0) {
            EXPECT_EQ(link.top(), page->links()[i - 1]->geometry().bottom() + 1) << i;
        }
        // The icon sits before its link, centred on it.
        const QRect icon = page->linkIcons()[i]->geometry();
        EXPECT_EQ(icon.size(), QSize(16, 16));
        // The 16-by-16 icon ends 8 pixels before its link: with the link at 53, the icon spans x
        // 29 to 44.
        EXPECT_EQ(icon.right() + 1 + 8, link.left());
        // One pixel of rounding is allowed between the two centres.
        EXPECT_LE(std::abs(icon.center().y() - link.center().y()), 1);
    }
    // The legend below the links: the two icons side by side, each caption
    // right of its icon.
    const QRect doubleIcon = page->doubleClickIcon()->geometry();
    const QRect singleIcon = page->singleClickIcon()->geometry();
    // The legend starts 30 pixels below the last link; 30-by-30 icons, 10 pixels from each icon to
    // its caption, 35 from the first caption to the second icon, and the header ends 10 pixels
    // below the icons.
    EXPECT_EQ(doubleIcon.top(), page->links()[4]->geometry().bottom() + 1 + 30);
    EXPECT_EQ(doubleIcon.size(), QSize(30, 30));
    EXPECT_EQ(singleIcon.top(), doubleIcon.top());
    EXPECT_EQ(page->doubleClickCaption()->x(), doubleIcon.right() + 1 + 10);
    EXPECT_EQ(singleIcon.left(), page->doubleClickCaption()->geometry().right() + 1 + 35);
    EXPECT_EQ(page->singleClickCaption()->x(), singleIcon.right() + 1 + 10);
    EXPECT_EQ(header->height(), doubleIcon.bottom() + 1 + 10);
}

TEST_F(TutorialWindow, StepPicturesKeepTheirRatioAndThreeCarryTheHoldAndMoveCaption)
{
    // Per section: the step picture's height over width, whether it has the hold-and-move caption,
    // and the factor that places the caption's centre; section 4's ratio is given as a literal.
    const struct
    {
        double ratio;
        bool caption;
        double captionFactor;
    } sections[] = {
        {53.0 / 207.0, false, 0.0}, {77.0 / 138.0, false, 0.0}, {76.0 / 59.0, true, 1.43},
        {1.2874395847320557, true, 1.43}, {79.0 / 59.0, true, 1.45},
    };
    open();
    // The window's page, and pages of their own at a narrow and a wide width.
    PVTutorialView narrow, wide;
    // heightForWidth makes each free-standing page as tall as its content needs, so the same rules
    // are checked at 320 and 1100 wide as well as in the window.
    narrow.resize(320, narrow.heightForWidth(320));
    wide.resize(1100, wide.heightForWidth(1100));
    narrow.layoutSubtreeIfNeeded();
    wide.layoutSubtreeIfNeeded();
    for (PVTutorialView* view : {page, &narrow, &wide}) {
        SCOPED_TRACE(view->width());
        int previousBottom = view->header()->geometry().bottom();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            PVTutorialSectionView* section = view->sectionViews()[i];
            const QRect step = section->step()->geometry();
            EXPECT_EQ(section->y(), previousBottom + 1) << "sections follow each other without gaps";
            previousBottom = section->geometry().bottom();
            // Pictures span the page width less 110: a page 320 wide gives 210, so the first
            // picture is about 210 × 53 / 207 ≈ 54 high.
            EXPECT_EQ(step.width(), view->width() - 110);
            EXPECT_NEAR(step.height(), step.width() * sections[i].ratio, 1.0);
            EXPECT_EQ(step.top(), section->title()->geometry().bottom() + 1 + 10);
            EXPECT_EQ(section->height(), step.bottom() + 1 + 10);
            QLabel* caption = section->caption();
            ASSERT_EQ(caption != nullptr, sections[i].caption);
            if (caption != nullptr) {
                EXPECT_EQ(caption->text(), text("PV058"));
                // The caption's left edge sits at 0.45 of half the section's width: about 72 on a
                // section 320 wide.
                EXPECT_NEAR(caption->x(), 0.45 * section->width() / 2.0, 1.0);
                // The caption's centre is the y of the picture's middle, counted from the
                // section's top, times the factor; with a factor above 1 it sits lower while still
                // overlapping the picture.
                EXPECT_NEAR(caption->geometry().center().y(),
                            (step.top() + step.height() / 2.0) * sections[i].captionFactor, 1.5);
                EXPECT_TRUE(step.intersects(caption->geometry()));
            }
        }
        // The page ends 20 pixels below its last section.
        EXPECT_EQ(view->height(), previousBottom + 1 + 20);
    }
    // Section 4's ratio is held to one pixel's worth of its width: the tolerance 1/width shrinks
    // as the picture widens.
    EXPECT_NEAR(page->sectionViews()[3]->step()->height() /
                    static_cast<double>(page->sectionViews()[3]->step()->width()),
                1.2874395847320557, 1.0 / page->sectionViews()[3]->step()->width());
}

TEST_F(TutorialWindow, ThePicturesShowAndTheWindowSitsInTheMiddleOfTheMainScreen)
{
    open();
    const QImage shot = settledShot(controller->window(), "tutorial-window");
    // More than one colour inside an image's area means a picture was painted there and not only
    // the background.
    EXPECT_GT(coloursIn(shot, controller->window(), page->linkIcons()[0]), 1);
    EXPECT_GT(coloursIn(shot, controller->window(), page->doubleClickIcon()), 1);
    EXPECT_GT(coloursIn(shot, controller->window(), page->sectionViews()[0]->step()), 1);

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = controller->window()->geometry();
    // The window keeps the controller's fixed size and is centred, within a pixel of rounding, on
    // the primary screen's available area.
    EXPECT_EQ(frame.size(), QSize(PVTutorialViewController::kWidth, PVTutorialViewController::kHeight));
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);
}

TEST_F(TutorialWindow, TheMinimiseButtonIsOffAndTheCloseButtonClosesTheWindow)
{
    open();
    PVWindowButtonContainer* buttons = content->titleView()->buttonContainer();
    // The minimise button is disabled, so clicking it leaves the window shown and not minimised.
    EXPECT_FALSE(buttons->minimizeButton()->isEnabled());
    click(buttons->minimizeButton());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(controller->window()->isMinimized());

    // Closing hides the window but keeps the controller, which is why the same content controller
    // is found once it is shown again.
    click(buttons->closeButton());
    EXPECT_FALSE(controller->window()->isVisible());
    // Shown again, the same page comes back where it was left.
    scroll->scrollToOffset(200);
    open();
    EXPECT_EQ(controller->contentViewController(), content);
    EXPECT_EQ(scroll->contentOffset(), 200.0);
    EXPECT_TRUE(content->topButton()->isVisible());
}

TEST_F(TutorialWindow, EscClosesTheWindowAsTheCloseButtonDoes)
{
    open();
    QWidget* focus = QApplication::focusWidget();
    // Esc goes to the focus widget when there is one, as a real key press would, and otherwise to
    // the window.
    QTest::keyClick(focus != nullptr ? focus : controller->window(), Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(TutorialWindow, WithEveryPictureMissingTheWindowOpensWithItsSectionsInOrder)
{
    // The fixture's controller is dropped before the resource is removed, and SetUp then builds a
    // new one that loads its pictures with the resource gone.
    controller.reset();
    TutorialImagesMissing missing;
    // Confirms the resource really is gone before the controller is built.
    ASSERT_TRUE(PVPointerStyle::resourceImage(QStringLiteral("Pelvaro_Pen")).isNull());
    SetUp();
    open();
    const char* titles[] = {"PV003", "PV002", "PV045", "PV052", "PV046"};
    ASSERT_EQ(page->sectionViews().size(), 5);
    for (int i = 0; i < 5; ++i) {
        PVTutorialSectionView* section = page->sectionViews()[i];
        EXPECT_EQ(section->title()->text(), text(titles[i])) << i;
        EXPECT_TRUE(section->icon()->image().isNull());
        EXPECT_TRUE(section->step()->image().isNull());
        EXPECT_TRUE(page->linkIcons()[i]->image().isNull());
        EXPECT_GT(section->step()->height(), 0) << "the picture's place is kept";
    }
    const QImage shot = settledShot(controller->window(), "tutorial-without-pictures");
    // With no pictures, the kept place of the step picture is one plain colour.
    EXPECT_EQ(coloursIn(shot, controller->window(), page->sectionViews()[0]->step()), 1);
    EXPECT_TRUE(content->topButton()->imageView()->image().isNull());

    // Links still scroll to their sections, since each section keeps its height without a picture.
    click(page->links()[4]);
    EXPECT_EQ(topInVisibleArea(page->sectionViews()[4]), 0);
}

TEST_F(TutorialWindow, LinksOfTagsNamingNoSectionAskForNothing)
{
    open();
    // Takes the scroll view's place as delegate and records every offset the page asks to scroll
    // to.
    struct Recorder : PVTutorialViewDelegete
    {
        void tutorialViewRequestToScrollOffset(PVTutorialView*, double offset) override { asked.push_back(offset); }
        std::vector<double> asked;
    } recorder;
    page->setDelegate(&recorder);
    PVButton stray;
    // 6 is one past the last section, 99 further out and all bits set the largest tag; none of
    // them names a section.
    for (quint64 tag : {quint64(6), quint64(99), ~quint64(0)}) {
        stray.setTagInteger(tag);
        page->sectionButtonAction(&stray);
    }
    // A null sender asks for nothing either.
    page->sectionButtonAction(nullptr);
    EXPECT_TRUE(recorder.asked.empty());
    // Tag 0 names the header: the top of the page.
    stray.setTagInteger(0);
    page->sectionButtonAction(&stray);
    EXPECT_EQ(recorder.asked, std::vector<double>{0.0});
    // The scroll view is set back as delegate before recorder leaves scope, so the page keeps no
    // pointer to it.
    page->setDelegate(scroll);
}

TEST_F(TutorialWindow, GoingAwayWritesTheAlertLinesOfTheControllerAndTheWindow)
{
    open();
    // The capture starts just before the reset, so the lines it holds come from destroying the
    // controller and its window.
    LogCapture log;
    controller.reset();
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVTutorialWindowController dealloc"));
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVTutorialWindow dealloc"));
}

TEST_F(TutorialWindow, AnOwnerMayLetTheControllerGoWhenItsWindowCloses)
{
    // The application drops the controller when its window closes: from
    // within the closing, so the controller goes once the event loop turns.
    open();
    QObject owner;
    // release() hands the controller to the observer, which deletes it with deleteLater once the
    // will-close notice names its window; the fixture's pointer then holds nothing.
    PVTutorialWindowController* released = controller.release();
    PVNotificationCenter::defaultCenter().addObserver(
        &owner, kPVWindowWillCloseNotification, [released](const PVNotification& notification) {
            if (notification.object == released->window()) {
                released->deleteLater();
            }
        });
    // QPointer turns null when the window is destroyed, showing that the window went with its
    // controller.
    QPointer<PVTutorialWindow> window = released->window();
    LogCapture log;
    click(content->titleView()->buttonContainer()->closeButton());
    // Delivers the pending deferred deletes at once, which runs the deleteLater queued during the
    // close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVTutorialWindowController dealloc"));
    EXPECT_TRUE(log.contains(DXLogLevelDebug, "PVTutorialWindow dealloc"));
}

// The button setting page opens the tutorial while its edits are pending:
// closing the tutorial stores nothing, so Cancel still puts the mode back.
TEST(TutorialWindowOverModel, ClosingTheTutorialStoresNothingAndCancelStillReverts)
{
    PVWindowCloseWatcher::install();
    SteppedTimers timers;
    ApplicationModel app;
    app.globals.setDongleInsert(true);
    PVMainViewModelAdapter adapter{app.models, app.globals, app.styles, app.store};
    PVMainWindowController settings(adapter);
    settings.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings.window()));

    PVTutorialWindowController tutorial;
    tutorial.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tutorial.window()));
    // A pending edit: the device's button setting becomes 3 while storage still holds 0.
    app.settingDevice().buttonSetting.set(3);
    ASSERT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 0u);

    PVWindowStandardButton* close = tutorial.contentViewController()->titleView()->buttonContainer()->closeButton();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // Closing the tutorial hides only it, and storage still holds 0.
    EXPECT_FALSE(tutorial.window()->isVisible());
    EXPECT_TRUE(settings.window()->isVisible());
    EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 0u);

    // The settings window is activated again, since the tutorial was the active window until it
    // closed.
    settings.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings.window()));
    // Cancel puts the device's setting back to 0 and closes the settings window; storage never
    // changed.
    QTest::mouseClick(settings.contentViewController()->cancelButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(settings.window()->isVisible());
    EXPECT_EQ(app.settingDevice().buttonSetting.value(), 0u);
    EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 0u);
}

} // namespace
