/*
 * Builds the tool manager page. The upper area holds a title and the presenter list, and a parting
 * line lies below it. The lower area holds firmware and battery lines, and a white message area
 * with the same rect can cover it. loadState reads pairing, battery and firmware from the model,
 * then either fills the details and hides the message, or shows and raises the message. It runs at
 * construction, on each viewWillAppear, and on each of three receiver notifications. Observers are
 * removed when the page disappears.
 */
#include "ui/pages/PVToolManagerViewController.h"

#include "localisation/PVLocalizedKey.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "platform/PVNotFound.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "ui/controls/PVBorderView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVLineView.h"
#include "ui/controls/PVThemeLabel.h"
#include "ui/pages/PVBatteryImages.h"
#include "ui/pages/PVMainViewModel.h"
#include "ui/pages/PVPresenterList.h"

#include <QLabel>

namespace {

// Layout of the page (points).
constexpr QRect kFirstRect(0, 0, 600, 150);
constexpr QPoint kPresenterTitleOrigin(30, 24);
// Five 60-point icons with 20 points between them.
constexpr QRect kPresenterListRect(30, 60, 5 * 60 + 4 * 20, 60);
// The line lies on the upper area's bottom edge at y 150. The lower areas start just below it at
// 151.
constexpr QRectF kPartingLine(30, 150, 540, 1);
// Inside the frame's side and bottom lines, which the message's white would cover.
constexpr QRect kSecondRect(2, 151, 596, 210);
// These rects are relative to their containers. The battery icon (64 to 86) and its text (63 to
// 87) share a vertical centre near 75.
constexpr QRect kFirmwareRect(30, 24, 540, 24);
constexpr QRect kBatteryImageRect(30, 64, 44, 22);
constexpr QRect kBatteryTextRect(86, 63, 484, 24);
constexpr QRect kMessageRect(30, 24, 540, 60);

// Adding and removing observers both walk this one array, so the two always stay paired.
const QString kNames[] = {kPVDongleNotificationNameBattery, kPVDongleNotificationNameFirmwareVersion,
                          kPVDongleNotificationNameHasWaked};

// A white area of the page.
QWidget* whiteContainer(QWidget* parent)
{
    // A child widget paints no background of its own unless autoFillBackground is set, so the
    // palette's white would not show without it.
    auto* container = new QWidget(parent);
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::white);
    container->setPalette(palette);
    return container;
}

} // namespace

// Members are built in the header's declaration order, which puts each parent before the widgets
// created inside it.
PVToolManagerViewController::PVToolManagerViewController(PVMainViewModel& model, QWidget* parent)
    : PVViewController(parent), model_(model), frame_(new PVBorderView(this)),
      firstContainer_(new QWidget(frame_)),
      presenterTitleTextField_(
          createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignVCenter, firstContainer_)),
      presenterList_(new PVPresenterList(firstContainer_)), secondContainer_(new QWidget(frame_)),
      fwVersionTextField_(
          createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, secondContainer_)),
      batteryTextField_(
          createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, secondContainer_)),
      batteryImageView_(new PVImageView(secondContainer_)), seconde2Container_(whiteContainer(frame_)),
      containerMessageLabel_(
          createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignTop, seconde2Container_))
{
    setupUIIfNeeded();
}

void PVToolManagerViewController::setupUIIfNeeded()
{
    fillWithTabFrame(*frame_);

    firstContainer_->setGeometry(kFirstRect);
    setLocalizedKey(presenterTitleTextField_, QStringLiteral("PV050"));
    presenterTitleTextField_->move(kPresenterTitleOrigin);
    // Only the origin is fixed. adjustSize after the localized text fits the label to that text.
    presenterTitleTextField_->adjustSize();
    presenterList_->setGeometry(kPresenterListRect);
    // The page itself is the list's scroll-view delegate.
    presenterList_->setDelegate(this);
    (new PVLineView(themePartingLineColor(), frame_))->setLineRect(kPartingLine);

    secondContainer_->setGeometry(kSecondRect);
    fwVersionTextField_->setGeometry(kFirmwareRect);
    batteryImageView_->setGeometry(kBatteryImageRect);
    batteryTextField_->setGeometry(kBatteryTextRect);
    // It shares secondContainer_'s rect and parent, so when shown and raised it covers the
    // firmware and battery lines.
    seconde2Container_->setGeometry(kSecondRect);
    containerMessageLabel_->setGeometry(kMessageRect);

    // findChildren searches at every depth, so labels inside nested widgets also get the theme
    // font.
    for (QLabel* field : firstContainer_->findChildren<QLabel*>()) {
        field->setFont(themeFont());
    }
    for (QLabel* field : secondContainer_->findChildren<QLabel*>()) {
        field->setFont(themeFont());
    }
    for (QLabel* field : seconde2Container_->findChildren<QLabel*>()) {
        field->setFont(themeFont());
        // Only the message wraps. Its rect is 60 points tall, which leaves room for several lines.
        field->setWordWrap(true);
    }
    // Loading here fills the page before it first appears.
    loadState();
}

void PVToolManagerViewController::viewWillAppear()
{
    // stopObserving comes before adding, so repeated appearances never register the same observer
    // twice.
    loadState();
    stopObserving();
    PVNotificationCenter& center = PVNotificationCenter::defaultCenter();
    for (const QString& name : kNames) {
        // The lambda captures this. viewDidDisappear must remove it before the page goes away.
        center.addObserver(this, name, [this](const PVNotification&) { loadState(); });
    }
}

void PVToolManagerViewController::viewDidDisappear()
{
    stopObserving();
}

void PVToolManagerViewController::stopObserving()
{
    for (const QString& name : kNames) {
        PVNotificationCenter::defaultCenter().removeObserver(this, name);
    }
}

QVariantList PVToolManagerViewController::dataArrayScrollView(PVScrollView*)
{
    // An empty list gives the delegated scroll view no rows from this page.
    return {};
}

void PVToolManagerViewController::loadState()
{
    const bool paired = model_.pairedState();
    const quint64 level = model_.battery();
    const std::optional<QString> version = model_.firmwareVersion();
    presenterList_->setShowOne(paired);
    presenterList_->reloadData();
    // The details show only when the presenter is paired and its battery level is known. A
    // firmware version alone does not decide this.
    if (paired && level != PVNotFound) {
        setFirmwareVersion(version);
        setBattery(level);
        seconde2Container_->hide();
        return;
    }
    // The details keep what they showed last, under the message.
    seconde2Container_->show();
    // Raising puts the message above secondContainer_, which it covers exactly.
    seconde2Container_->raise();
    setLocalizedKey(containerMessageLabel_, QStringLiteral("PV044"));
}

void PVToolManagerViewController::setFirmwareVersion(const std::optional<QString>& version)
{
    // A missing or empty version keeps both the old text and fmverstr_.
    if (!version.has_value() || version->isEmpty()) {
        return;
    }
    fmverstr_ = *version;
    fwVersionTextField_->setText(QStringLiteral("%1: %2").arg(PVLocalizedText("PV020"), fmverstr_));
}

void PVToolManagerViewController::setBattery(quint64 level)
{
    if (level == PVNotFound) {
        batteryImageView_->hide();
        batteryTextField_->hide();
        return;
    }
    batteryImageView_->show();
    batteryTextField_->show();
    // For level 80 the text is the PV021 label followed by ": 80%".
    batteryTextField_->setText(QStringLiteral("%1: %2%").arg(PVLocalizedText("PV021"), QString::number(level)));
    // The global function is named explicitly because this class has a member of the same name.
    batteryImageName_ = ::batteryImageName(level);
    batteryImageView_->setImage(batteryImage(batteryImageName_));
}
