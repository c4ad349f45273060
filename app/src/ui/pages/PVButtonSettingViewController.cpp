/*
 * Builds the button mode page: one option button per mode descriptor, plus two round buttons
 * leading to the pointer style tab and the tutorial. A click on an option marks it, sets
 * buttonOnlyMode for its mode and writes the mode to the model; each appearance reloads the mode
 * from the model without writing it back. Every action holds the controller through a QPointer, so
 * a press arriving after the controller is gone does nothing.
 */
#include "ui/pages/PVButtonSettingViewController.h"

#include "device/presenterState.h"
#include "localisation/PVLocalizedKey.h"
#include "log/DXLog.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "ui/controls/PVBorderView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVOptionButton.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/controls/PVThemeLabel.h"
#include "ui/pages/PVMainViewModel.h"
#include "ui/pages/PVOptionImages.h"

#include <QLabel>
#include <QPointer>

namespace {

// Layout of the page (points).
constexpr QPoint kTitleOrigin(30, 24);
constexpr QRect kOptionsRect = PVButtonSettingViewController::kOptionsRect;
constexpr int kOptionHeight = PVButtonSettingViewController::kOptionHeight;
constexpr int kOptionSpacing = PVButtonSettingViewController::kOptionSpacing;
constexpr QRect kPointerStyleButtonRect(400, 64, 170, 30);
constexpr QRect kTutorialButtonRect(400, 110, 170, 30);

} // namespace

PVButtonSettingViewController::PVButtonSettingViewController(PVMainViewModel& model, QWidget* parent)
    : PVViewController(parent), model_(model), firstContainer_(new PVBorderView(this)),
      titleTextField_(
          createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignVCenter, firstContainer_)),
      settingButtonContainer_(new QWidget(firstContainer_)),
      pointerStyleButton_(new PVRoundButton(firstContainer_)),
      tutorialButton_(new PVRoundButton(firstContainer_))
{
    // Options are placed by their descriptor's choice index, not by loop order: index 2 sits at y
    // = 2 * (30 + 16) = 92 in the container.
    for (const PVButtonModeDescriptor& mode : kPVButtonModes) {
        auto* option = new PVOptionButton(settingButtonContainer_);
        option->setTagInteger(mode.mode);
        option->setLocalizedKey(QString::fromLatin1(mode.labelKey));
        option->setImage(optionImage(PVOptionImageState::Normal));
        option->setHighlightedImage(optionImage(PVOptionImageState::Highlighted));
        option->setSelectedImage(optionImage(PVOptionImageState::Selected));
        option->setGeometry(0, mode.choiceIndex * (kOptionHeight + kOptionSpacing), kOptionsRect.width(),
                            kOptionHeight);
        // optionButtons_ keeps descriptor order, which can differ from the order on screen.
        optionButtons_.append(option);
    }
    // Runs after the loop, since it finds the options as children of the container.
    setupUIIfNeeded();
}

void PVButtonSettingViewController::setupUIIfNeeded()
{
    fillWithTabFrame(*firstContainer_);

    setLocalizedKey(titleTextField_, QStringLiteral("PV005"));
    titleTextField_->move(kTitleOrigin);
    // Sized after the text is set, so the label fits it.
    titleTextField_->adjustSize();
    settingButtonContainer_->setGeometry(kOptionsRect);

    QPointer<PVButtonSettingViewController> self(this);
    // findChildren searches the container's whole subtree, which holds only option buttons here.
    for (PVOptionButton* option : settingButtonContainer_->findChildren<PVOptionButton*>()) {
        // Only the option tagged 0 gets a filled white background.
        if (option->tagInteger() == 0) {
            option->setAutoFillBackground(true);
            QPalette palette = option->palette();
            palette.setColor(QPalette::Window, Qt::white);
            option->setPalette(palette);
        }
        option->setAction([self](PVButton* sender) {
            if (self != nullptr) {
                self->buttonModeButtonAction(sender);
            }
        });
    }

    pointerStyleButton_->setLocalizedKey(QStringLiteral("PV004"));
    pointerStyleButton_->setGeometry(kPointerStyleButtonRect);
    pointerStyleButton_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->pointerStylesButtonAction();
        }
    });
    tutorialButton_->setLocalizedKey(QStringLiteral("PV055"));
    tutorialButton_->setGeometry(kTutorialButtonRect);
    tutorialButton_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->tutorialButtonAction();
        }
    });
}

void PVButtonSettingViewController::viewWillAppear()
{
    loadInitialState();
}

void PVButtonSettingViewController::loadInitialState()
{
    setButtonMode(model_.buttonSetting());
}

void PVButtonSettingViewController::buttonModeButtonAction(PVButton* sender)
{
    // The model is written from buttonMode_, so setButtonMode must come first.
    setButtonMode(sender->tagInteger());
    model_.setButtonSetting(buttonMode_);
}

void PVButtonSettingViewController::setButtonMode(quint64 mode)
{
    buttonMode_ = mode;
    setupButtonModeAppearence(mode);
    // A mode that uses no motion has the receiver send buttons only.
    setButtonOnlyModeForButtonMode(mode);
}

void PVButtonSettingViewController::setupButtonModeAppearence(quint64 mode)
{
    for (PVOptionButton* option : settingButtonContainer_->findChildren<PVOptionButton*>()) {
        // A mode that no option is tagged with leaves every option unselected.
        option->setSelected(option->tagInteger() == mode);
    }
}

void PVButtonSettingViewController::pointerStylesButtonAction()
{
    DXLogDebug("Pointer Styles");
    // Index 1 in the user info names the tab to switch to; no sender is given.
    PVNotificationCenter::defaultCenter().post(kPVNotificationNameChangeTab, nullptr,
                                               {{kPVNotificationUserInfoChangeTabIndex, 1}});
}

void PVButtonSettingViewController::tutorialButtonAction()
{
    PVNotificationCenter::defaultCenter().post(kPVUINotificationNamePopTutorial);
}
