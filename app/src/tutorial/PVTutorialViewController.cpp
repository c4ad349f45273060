/*
 * Sets up the tutorial window: a title bar on top and the scroll view below it at fixed sizes,
 * with the close button and Esc both closing the window. A back-to-top button floats in the
 * bottom-right corner over the scroll view. Each change of the vertical scroll bar's value feeds
 * scrollViewDidScroll and updateAppearence, which show the button only past a threshold. Pressing
 * the button scrolls back to offset 0.
 */
#include "tutorial/PVTutorialViewController.h"

#include "platform/PVImageView.h"
#include "settings/PVPointerStyle.h"
#include "tutorial/PVTutorialScrollView.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVImageButton.h"

#include <QPointer>
#include <QScrollBar>
#include <QShortcut>

PVTutorialViewController::PVTutorialViewController(QWidget* parent)
    : PVViewController(parent), titleView_(new PVWindowTitleView(this)),
      scrollView_(new PVTutorialScrollView(this)), topButton_(new PVImageButton(this))
{
    setupUIIfNeeded();
}

void PVTutorialViewController::setupUIIfNeeded()
{
    setBackgroundColor(themeBackgroundColor());
    resize(kWidth, kHeight);
    titleView_->setGeometry(0, 0, kWidth, kTitleHeight);
    scrollView_->setGeometry(0, kTitleHeight, kWidth, kHeight - kTitleHeight);

    PVWindowButtonContainer* buttons = titleView_->buttonContainer();
    // The minimize button is disabled, so although connected it emits no clicks.
    buttons->minimizeButton()->setEnabled(false);
    connect(buttons->minimizeButton(), &QAbstractButton::clicked, this,
            &PVTutorialViewController::miniatureButtonAction);
    // This closes the top-level window, not just this controller widget.
    connect(buttons->closeButton(), &QAbstractButton::clicked, this, [this] { window()->close(); });
    // Esc closes the window as the close button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // A window shortcut fires wherever the focus is within this window.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });

    // The back-to-top button floats over the page, clear of the scroll bar.
    topButton_->setImage(PVPointerStyle::resourceImage(QStringLiteral("Pelvaro_Top")));
    topButton_->imageView()->setScaling(PVImageView::Scaling::ProportionallyUpOrDown);
    // The scroll bar's hinted width keeps the button left of the bar.
    const int barWidth = scrollView_->verticalScrollBar()->sizeHint().width();
    topButton_->setGeometry(kWidth - barWidth - kTopButtonMargin - kTopButtonSide,
                            kHeight - kTopButtonMargin - kTopButtonSide, kTopButtonSide, kTopButtonSide);
    // Tag 0 is set, but the action ignores the sender and always scrolls to the top.
    topButton_->setTagInteger(0);
    topButton_->setAction([controller = QPointer<PVTutorialViewController>(this)](PVButton* sender) {
        if (controller != nullptr) {
            controller->sectionButtonAction(sender);
        }
    });
    // Raising keeps the button above its siblings, the scroll view among them.
    topButton_->raise();

    connect(scrollView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scrollViewDidScroll(scrollView_); });
    // The button starts hidden, as at the top of the page.
    updateAppearence(0.0);
}

void PVTutorialViewController::sectionButtonAction(PVButton*)
{
    scrollView_->scrollToOffset(0.0);
}

void PVTutorialViewController::scrollViewDidScroll(const PVTutorialScrollView* scrollView)
{
    // A missing scroll view counts as being at the top.
    updateAppearence(scrollView != nullptr ? scrollView->contentOffset() : 0.0);
}

// The button shows only when the offset is strictly above kTopThreshold; an offset equal to it
// hides the button.
void PVTutorialViewController::updateAppearence(double offset)
{
    // A value that is no number is not below the top either.
    topButton_->setHidden(!(offset > kTopThreshold));
}
