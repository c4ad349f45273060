#include "ui/window/PVMainViewController.h"

#include "device/presenterState.h"
#include "localisation/PVLocalizedKey.h"
#include "log/DXLog.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVSystemTray.h"
#include "settings/PVSettingsEdits.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVPresenterIcon.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/controls/PVThemeLabel.h"
#include "ui/pages/PVButtonSettingViewController.h"
#include "ui/pages/PVHelpViewController.h"
#include "ui/pages/PVMainViewModel.h"
#include "ui/pages/PVPointerStyleViewController.h"
#include "ui/pages/PVToolManagerViewController.h"
#include "ui/window/PVEmptyViewController.h"
#include "ui/window/PVTabStackView.h"

#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Layout of the window's content (points).
constexpr int kMargin = PVMainViewController::kMargin;
constexpr QRect kTitleRect(0, 0, PVMainViewController::kWidth, 28);
constexpr QRect kPresenterIconRect(kMargin, 452, 52, 52);
constexpr QSize kButtonSize(100, 30);
constexpr int kButtonsTop = 463;

void fill(QWidget* child, QWidget* container)
{
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

PVMainViewController::PVMainViewController(PVMainViewModel& model, QWidget* parent)
    : PVViewController(parent), model_(model), titleView_(new PVWindowTitleView(this)),
      titleTextField_(createThemeLabel(themeTextGrayColor(), Qt::AlignCenter, titleView_)),
      tabStackView_(new PVTabStackView(this)), tabPageViewContainer_(new QWidget(this)),
      emptyViewContainer_(new QWidget(this)), presenterIcon_(new PVPresenterIcon(this)),
      okButton_(new PVRoundButton(this)), cancelButton_(new PVRoundButton(this)),
      keepsRunningNote_(createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignVCenter, this))
{
    for (int i = 0; i < kTabCount; ++i) {
        pageContainers_.append(new QWidget(tabPageViewContainer_));
    }
    setupUIIfNeeded();
}

void PVMainViewController::setupUIIfNeeded()
{
    setBackgroundColor(themeBackgroundColor());
    resize(kWidth, kHeight);

    // The title bar: minimise closes the window like close; zoom stays off.
    titleView_->setGeometry(kTitleRect);
    PVWindowButtonContainer* buttons = titleView_->buttonContainer();
    buttons->minimizeButton()->setEnabled(true);
    connect(buttons->closeButton(), &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(buttons->minimizeButton(), &QAbstractButton::clicked, this, [this] { window()->close(); });
    titleTextField_->setGeometry(QRect(QPoint(0, 0), kTitleRect.size()));
    setLocalizedKey(titleTextField_, QStringLiteral("Setting"));
    // Clicks on the title go to the bar, which moves the window.
    titleTextField_->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttons->raise();

    tabStackView_->setGeometry(kTabRowRect);
    tabStackView_->setSelectionBlock(
        [controller = QPointer<PVMainViewController>(this)](quint64 from, quint64 to) {
            if (controller != nullptr) {
                controller->checkDirtyAndShowAlertWhenNeedChangeTab(from, to);
            }
        });

    tabPageViewContainer_->setGeometry(kPagesRect);
    emptyViewContainer_->setGeometry(kPagesRect);
    presenterIcon_->setGeometry(kPresenterIconRect);
    dongleInset(model_.dongleInsert());

    tabStackView_->setSelection(0);
    setupSelection(0);

    viewControllers_ = {new PVButtonSettingViewController(model_), new PVPointerStyleViewController(model_),
                        new PVToolManagerViewController(model_), new PVHelpViewController};
    for (int i = 0; i < kTabCount; ++i) {
        pageContainers_[i]->setGeometry(QRect(QPoint(0, 0), kPagesRect.size()));
        fill(viewControllers_[i], pageContainers_[i]);
    }
    emptyViewController_ = new PVEmptyViewController;
    emptyViewController_->setReceiverAccessDenied(model_.receiverAccessDenied());
    fill(emptyViewController_, emptyViewContainer_);
    emptyViewContainer_->raise();

    cancelButton_->setLocalizedKey(QStringLiteral("PV013"));
    okButton_->setLocalizedKey(QStringLiteral("PV014"));
    okButton_->setGeometry(QRect(QPoint(kWidth - kMargin - kButtonSize.width(), kButtonsTop), kButtonSize));
    cancelButton_->setGeometry(
        QRect(QPoint(kWidth - kMargin - 2 * kButtonSize.width() - 12, kButtonsTop), kButtonSize));
    // Without a tray nothing on the desktop shows that the program still
    // runs once this window closes, nor where to open it again or quit it.
    keepsRunningNote_->setGeometry(kKeepsRunningNoteRect);
    keepsRunningNote_->setFont(themeFontSize(11));
    keepsRunningNote_->setWordWrap(true);
    setLocalizedKey(keepsRunningNote_, QStringLiteral("Keeps running without a tray"));
    keepsRunningNote_->setVisible(!PVSystemTray::isAvailable());
    // The tray may come or go while the window exists.
    connect(&PVSystemTray::shared(), &PVSystemTray::availabilityChanged, this,
            [this](bool available) { keepsRunningNote_->setVisible(!available); });

    // As in every dialog of the desktop: Esc is Cancel, Return is OK,
    // wherever the focus is in the window (no control here takes Return for
    // itself).
    const auto addKey = [this](QKeySequence key, void (PVMainViewController::*action)()) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    addKey(QKeySequence(Qt::Key_Escape), &PVMainViewController::cancelButtonAction);
    addKey(QKeySequence(Qt::Key_Return), &PVMainViewController::okButtonAction);
    addKey(QKeySequence(Qt::Key_Enter), &PVMainViewController::okButtonAction);

    QPointer<PVMainViewController> self(this);
    cancelButton_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->cancelButtonAction();
        }
    });
    okButton_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->okButtonAction();
        }
    });
}

void PVMainViewController::showEvent(QShowEvent* event)
{
    PVViewController::showEvent(event);
    observeNotifications();
    showReceiverAccess();
    // What is stored as the window opens is what Cancel goes back to. A
    // show while it is open (restored by the desktop) starts nothing anew.
    if (!editing_) {
        editing_ = true;
        model_.settingsEdits().begin();
    }
}

void PVMainViewController::showReceiverAccess()
{
    if (emptyViewController_ != nullptr) {
        emptyViewController_->setReceiverAccessDenied(model_.receiverAccessDenied());
    }
}

void PVMainViewController::observeNotifications()
{
    if (observing_) {
        return;
    }
    observing_ = true;
    PVNotificationCenter& center = PVNotificationCenter::defaultCenter();
    // Only this window's closing stores the edits. Overlays, alerts and the
    // tutorial come and go while it is open; storing then would leave Cancel
    // nothing to go back to, and rewrite the settings file at every overlay
    // the presenter shows. Cancel has put everything back and left nothing
    // to store; every other way of closing (OK, Return, the title bar's
    // buttons, the desktop's close, the quit) keeps the edits.
    center.addObserver(this, kPVWindowWillCloseNotification, [this](const PVNotification& notification) {
        if (notification.object != nullptr && notification.object == window() && editing_) {
            editing_ = false;
            model_.syncronizedDeviceDictWithPropertiesAndUpdate();
            model_.settingsEdits().keep();
        }
    });
    center.addObserver(this, kPVNotificationNameChangeTab, [this](const PVNotification& notification) {
        // A missing or non-numeric index reads as 0.
        bool isNumber = false;
        const qint64 value =
            notification.userInfo.value(kPVNotificationUserInfoChangeTabIndex).toLongLong(&isNumber);
        const quint64 index = isNumber ? static_cast<quint64>(value) : 0;
        if (index != kNotFound) {
            checkDirtyAndShowAlertWhenNeedChangeTab(tabStackView_->selection(), index);
        }
    });
    center.addObserver(this, kPVDongleNotificationNameInsert,
                       [this](const PVNotification&) { dongleInset(model_.dongleInsert()); });
    center.addObserver(this, kPVDongleNotificationNameAccess,
                       [this](const PVNotification&) { showReceiverAccess(); });
}

void PVMainViewController::checkDirtyAndShowAlertWhenNeedChangeTab(quint64, quint64 to)
{
    // Edits on the page left stay in effect: no check, no alert.
    if (to != kNotFound) {
        setupSelection(to);
    }
}

void PVMainViewController::setupSelection(quint64 index)
{
    tabStackView_->setSelection(index);
    for (int i = 0; i < kTabCount; ++i) {
        pageContainers_[i]->setHidden(index != static_cast<quint64>(i));
    }
}

void PVMainViewController::dongleInset(bool inserted)
{
    emptyViewContainer_->setHidden(inserted);
    presenterIcon_->setVisible(inserted);
    if (!inserted) {
        showReceiverAccess();
    }
}

void PVMainViewController::okButtonAction()
{
    DXLogDebug("OK Button");
    window()->close();
}

void PVMainViewController::cancelButtonAction()
{
    DXLogDebug("Cancel Button");
    // The style records first: the stored style is looked up among them.
    model_.settingsEdits().putBack();
    editing_ = false;
    model_.resetPointerStylePageByDeviceDict();
    model_.resetButtonSettingPageByDeviceDict();
    // Blackout and slide show use no motion: the receiver sends buttons only.
    setButtonOnlyModeForButtonMode(model_.buttonSetting());
    window()->close();
}
