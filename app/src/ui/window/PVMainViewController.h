#pragma once

// The settings window's content: the title bar, the tab row over four page
// containers, the page shown while no receiver is present, the presenter
// icon, and OK and Cancel. Tabs change only through
// checkDirtyAndShowAlertWhenNeedChangeTab. What is stored as the window
// opens is what Cancel puts back, page edits, style records and imported or
// deleted images alike, storing nothing; every other way of closing this
// window, and of no other, stores the edits.
// The empty page says whether a plugged-in receiver is refused, told again
// whenever the reader's finding changes. While the desktop has no tray a line at the bottom says how to
// open the window again and how to quit, as no tray icon shows either. Esc
// is Cancel and Return is OK.

#include "platform/PVNotFound.h"
#include "ui/base/PVViewController.h"

#include <QList>
#include <QRect>
#include <cstdint>

class QLabel;
class PVEmptyViewController;
class PVMainViewModel;
class PVPresenterIcon;
class PVRoundButton;
class PVTabStackView;
class PVWindowTitleView;

class PVMainViewController : public PVViewController
{
    Q_OBJECT

  public:
    /// The index that names no tab.
    static constexpr quint64 kNotFound = PVNotFound;
    static constexpr int kTabCount = 4;
    /// Size of the settings window.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 520;
    /// Where the tab row and the pages (or the empty page) lie in it.
    static constexpr int kMargin = 20;
    static constexpr QRect kTabRowRect{kMargin, 40, kWidth - 2 * kMargin, 36};
    static constexpr QRect kPagesRect{kMargin, 76, kWidth - 2 * kMargin, 364};
    /// The line shown without a tray: between the presenter icon and Cancel.
    static constexpr QRect kKeepsRunningNoteRect{84, 450, 312, 56};

    explicit PVMainViewController(PVMainViewModel& model, QWidget* parent = nullptr);

    void setupSelection(quint64 index);
    void checkDirtyAndShowAlertWhenNeedChangeTab(quint64 from, quint64 to);
    void dongleInset(bool inserted);
    void okButtonAction();
    void cancelButtonAction();

    PVWindowTitleView* titleView() const { return titleView_; }
    QLabel* titleTextField() const { return titleTextField_; }
    PVTabStackView* tabStackView() const { return tabStackView_; }
    QWidget* tabPageViewContainer() const { return tabPageViewContainer_; }
    /// The page containers in tab order: button setting, pointer style, tool
    /// manager, help.
    const QList<QWidget*>& pageContainers() const { return pageContainers_; }
    QWidget* emptyViewContainer() const { return emptyViewContainer_; }
    const QList<PVViewController*>& viewControllers() const { return viewControllers_; }
    PVEmptyViewController* emptyViewController() const { return emptyViewController_; }
    PVPresenterIcon* presenterIcon() const { return presenterIcon_; }
    PVRoundButton* okButton() const { return okButton_; }
    PVRoundButton* cancelButton() const { return cancelButton_; }
    /// The line saying that the program keeps running once the window
    /// closes; shown only where the desktop has no tray.
    QLabel* keepsRunningNote() const { return keepsRunningNote_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void setupUIIfNeeded();
    void observeNotifications();
    void showReceiverAccess();

    PVMainViewModel& model_;
    bool observing_ = false;
    /// From the window's opening to its closing: edits wait to be kept or
    /// put back.
    bool editing_ = false;
    PVWindowTitleView* titleView_;
    QLabel* titleTextField_;
    PVTabStackView* tabStackView_;
    QWidget* tabPageViewContainer_;
    QList<QWidget*> pageContainers_;
    QWidget* emptyViewContainer_;
    QList<PVViewController*> viewControllers_;
    PVEmptyViewController* emptyViewController_ = nullptr;
    PVPresenterIcon* presenterIcon_;
    PVRoundButton* okButton_;
    PVRoundButton* cancelButton_;
    QLabel* keepsRunningNote_;
};
