/*
 * Builds the help page and connects it to an upgrade workflow it owns. The workflow's state
 * changes drive the button and the indicator, its shown facts reload the upgrade line, and the
 * upgrade button starts its upgrade. The link opens the product page in the default browser. The
 * path and download methods pass straight through to the workflow, which holds the state.
 */
#include "ui/pages/PVHelpViewController.h"

#include "localisation/PVLocalizedStringManager.h"
#include "ui/controls/PVBorderView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVHyperlinkButton.h"
#include "ui/controls/PVLineView.h"
#include "ui/controls/PVProgressIndicator.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/controls/PVThemeLabel.h"
#include "update/PVUpgradeFacts.h"
#include "update/PVUpgradeWorkflow.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#ifndef PELVARO_PRODUCT_HOST
#error "PELVARO_PRODUCT_HOST must name the host of the product's web page"
#endif

namespace {

// Layout of the page (points).
constexpr QRect kFirstRect(0, 0, 600, 170);
constexpr QRect kProductNameRect(30, 24, 540, 24);
constexpr QPoint kHyperlinkOrigin(30, 62);
constexpr QRect kUpgradeAvailableRect(30, 104, 540, 48);
// The parting line runs along the bottom edge of kFirstRect.
constexpr QRectF kPartingLine(30, 170, 540, 1);
constexpr QRect kUpgradeButtonRect(30, 196, 140, 30);
constexpr QRect kIndicatorRect(184, 201, 20, 20);

constexpr double kProductNameSize = 16.0;
constexpr double kUpgradeAvailableSize = 15.0;
// The upgrade button's label while it takes no presses.
constexpr double kDisabledTextAlpha = 0.5;

// Stands for the online version in the text of PV049.
const QString kVersionPlaceholder = QStringLiteral("xx.xx.xx");

// Draws a label at the given opacity; 1 draws it plainly.
void setTextAlpha(QLabel* label, double alpha)
{
    // Full opacity removes the effect instead of keeping an idle one.
    if (alpha >= 1.0) {
        label->setGraphicsEffect(nullptr);
        return;
    }
    // The label owns the effect, and setting a new one deletes the one before, so repeated calls
    // leave a single effect.
    auto* effect = new QGraphicsOpacityEffect(label);
    effect->setOpacity(alpha);
    label->setGraphicsEffect(effect);
}

// A button that takes no presses shows its text faded.
void setButtonEnabled(PVButton* button, bool enabled)
{
    button->setUserInteractiveEnabled(enabled);
    // Only a round button's label fades; other buttons just stop taking presses.
    if (auto* round = qobject_cast<PVRoundButton*>(button)) {
        setTextAlpha(round->label(), enabled ? 1.0 : kDisabledTextAlpha);
    }
}

} // namespace

PVHelpViewController::PVHelpViewController(QWidget* parent)
    : PVViewController(parent), frame_(new PVBorderView(this)), firstContainer_(new QWidget(frame_)),
      pruductNameTextField_(
          createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, firstContainer_)),
      hyperlinkButton_(new PVHyperlinkButton(firstContainer_)),
      upgradeAvailableTextField_(
          createThemeLabel(themeBlueColor(), Qt::AlignLeft | Qt::AlignTop, firstContainer_)),
      upgradeButton_(new PVRoundButton(frame_)), indicator_(new PVProgressIndicator(frame_)),
      workflow_(new PVUpgradeWorkflow(this))
{
    connect(workflow_, &PVUpgradeWorkflow::stateChanged, this, &PVHelpViewController::showWorkflowState);
    connect(workflow_, &PVUpgradeWorkflow::factsShown, this, &PVHelpViewController::loadInitialState);
    setupUIIfNeeded();
}

PVHelpViewController::~PVHelpViewController() = default;

QString PVHelpViewController::productPageText()
{
    // The host comes from the build setting, so the text is that host followed by "/pelvaro".
    return QStringLiteral(PELVARO_PRODUCT_HOST) + QString::fromLatin1(kProductPagePath);
}

QString PVHelpViewController::productPageAddress()
{
    return QStringLiteral("http://") + productPageText();
}

void PVHelpViewController::setupUIIfNeeded()
{
    fillWithTabFrame(*frame_);

    firstContainer_->setGeometry(kFirstRect);
    // Only direct children are changed: the link's label belongs to the link button and keeps its
    // own look. The upgrade line is caught here too, so loadInitialState sets its font and colour
    // again.
    for (QLabel* field : firstContainer_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (field == pruductNameTextField_) {
            continue;
        }
        setTextColor(field, themeTextBlackColor());
        field->setFont(themeFont());
        field->setWordWrap(true);
    }

    pruductNameTextField_->setGeometry(kProductNameRect);
    pruductNameTextField_->setFont(themeBoldFontSize(kProductNameSize));
    pruductNameTextField_->setText(
        QStringLiteral("%1 %2").arg(QStringLiteral("Pelvaro"), PVUpgradeFacts::shared().localVersion));

    // The link reads like an address without scheme and opens the page in
    // the default browser.
    QLabel* link = hyperlinkButton_->label();
    // Rich text lets the anchor render; the address and the text are HTML-escaped so that the host
    // setting cannot change the markup.
    link->setTextFormat(Qt::RichText);
    link->setFont(themeFont());
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color: #0000ff; text-decoration: underline;\">%2</a>")
                      .arg(productPageAddress().toHtmlEscaped(), productPageText().toHtmlEscaped()));
    hyperlinkButton_->move(kHyperlinkOrigin);
    // Sized only after the text is set, since the size hint depends on it.
    hyperlinkButton_->resize(hyperlinkButton_->sizeHint());
    // The address is static, so this action needs no guard on the controller.
    hyperlinkButton_->setAction([](PVButton*) { QDesktopServices::openUrl(QUrl(productPageAddress())); });

    upgradeAvailableTextField_->setGeometry(kUpgradeAvailableRect);
    (new PVLineView(themePartingLineColor(), frame_))->setLineRect(kPartingLine);

    upgradeButton_->setGeometry(kUpgradeButtonRect);
    upgradeButton_->setBackgroundColor(themeBackgroundColor());
    upgradeButton_->setLocalizedKey(QStringLiteral("PV022"));
    upgradeButton_->setAction([self = QPointer<PVHelpViewController>(this)](PVButton* button) {
        if (self != nullptr) {
            self->upgradeButtonAction(button);
        }
    });
    indicator_->setGeometry(kIndicatorRect);
    indicator_->setColor(themeTextGrayColor());
    // Shows the known facts before the page first appears.
    loadInitialState();
}

void PVHelpViewController::viewWillAppear()
{
    loadInitialState();
}

QString PVHelpViewController::upgradeAvailableText(QString format, const QString& version)
{
    // Every placeholder is replaced, and a format without one comes back unchanged; e.g. "Version
    // xx.xx.xx is out" with "2.1" gives "Version 2.1 is out".
    return format.replace(kVersionPlaceholder, version);
}

void PVHelpViewController::loadInitialState()
{
    // Font and colour are set on every load, over what the setup loop gave this label.
    upgradeAvailableTextField_->setFont(themeBoldFontSize(kUpgradeAvailableSize));
    setTextColor(upgradeAvailableTextField_, themeBlueColor());
    const PVUpgradeFacts& facts = workflow_->facts();
    // Without an online version the line keeps its last text; it is still shown or hidden by
    // upgradeAvailable.
    if (facts.onlineVersion.has_value()) {
        upgradeAvailableTextField_->setText(upgradeAvailableText(PVLocalizedText("PV049"), *facts.onlineVersion));
    }
    upgradeAvailableTextField_->setHidden(!facts.upgradeAvailable());
}

void PVHelpViewController::upgradeButtonAction(PVButton*)
{
    workflow_->upgrade();
}

void PVHelpViewController::showWorkflowState()
{
    // The button takes presses only when neither a check nor a download runs; the indicator spins
    // only during a check.
    setButtonEnabled(upgradeButton_, !workflow_->checking() && !workflow_->downloading());
    if (workflow_->checking()) {
        indicator_->startAnimation();
    } else {
        indicator_->stopAnimation();
    }
}

void PVHelpViewController::tryUpgradeAtPath(const QString& address)
{
    // This method and the ones below only forward to the workflow.
    workflow_->tryUpgradeAtPath(address);
}

void PVHelpViewController::unzipAndThenLaunchTheZipAtPath(const QString& path,
                                                          PVDownloadedInstaller::Done done)
{
    workflow_->unzipAndThenLaunchTheZipAtPath(path, std::move(done));
}

void PVHelpViewController::launchThePKGAtPath(const QString& path, PVDownloadedInstaller::Done done)
{
    workflow_->launchThePKGAtPath(path, std::move(done));
}

void PVHelpViewController::setPackageOpener(PVPackageOpener* opener)
{
    workflow_->setPackageOpener(opener);
}

const QString& PVHelpViewController::downloadFolder() const
{
    return workflow_->downloadFolder();
}

PVProgressWindowController* PVHelpViewController::progressWC() const
{
    return workflow_->progressWC();
}
