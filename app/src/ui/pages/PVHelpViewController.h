#pragma once

// The fourth tab: the program's name and version, a link to the product's
// web page, a line announcing a newer version, and the upgrade button. The
// button runs the upgrade workflow (PVUpgradeWorkflow: version check,
// question, download with a progress dialog, unpacking, the desktop's
// installer); the page shows its state: the button takes no presses and the
// indicator spins while the check runs, the button takes none while a
// download runs, and the upgrade line is reloaded after a check's answer.

#include "ui/base/PVViewController.h"
#include "update/PVDownloadedInstaller.h"

#include <QString>

class PVBorderView;
class PVButton;
class PVHyperlinkButton;
class PVPackageOpener;
class PVProgressIndicator;
class PVProgressWindowController;
class PVRoundButton;
class PVUpgradeWorkflow;
class QLabel;

class PVHelpViewController : public PVViewController
{
    Q_OBJECT

  public:
    /// The product page's path on the maker's web site.
    static constexpr const char* kProductPagePath = "/pelvaro";

    explicit PVHelpViewController(QWidget* parent = nullptr);
    ~PVHelpViewController() override;

    /// The product page without scheme: host (a build setting) and path.
    static QString productPageText();
    /// The address the link opens: the same with the web scheme in front.
    static QString productPageAddress();

    /// The upgrade line's text: `format` (the text of PV049) with every
    /// "xx.xx.xx" replaced by `version`.
    static QString upgradeAvailableText(QString format, const QString& version);

    /// Shows the newest known version in the upgrade line, which shows only
    /// while an upgrade is available.
    void loadInitialState();
    /// The upgrade button's action: the workflow's upgrade.
    void upgradeButtonAction(PVButton* button);

    // The workflow's steps, as the page offers them.
    void tryUpgradeAtPath(const QString& address);
    void unzipAndThenLaunchTheZipAtPath(const QString& path, PVDownloadedInstaller::Done done);
    void launchThePKGAtPath(const QString& path, PVDownloadedInstaller::Done done);
    void setPackageOpener(PVPackageOpener* opener);
    const QString& downloadFolder() const;
    /// The progress dialog; null unless a download runs.
    PVProgressWindowController* progressWC() const;

    PVUpgradeWorkflow* upgradeWorkflow() const { return workflow_; }

    QWidget* firstContainer() const { return firstContainer_; }
    QLabel* pruductNameTextField() const { return pruductNameTextField_; }
    PVHyperlinkButton* hyperlinkButton() const { return hyperlinkButton_; }
    QLabel* upgradeAvailableTextField() const { return upgradeAvailableTextField_; }
    PVRoundButton* upgradeButton() const { return upgradeButton_; }
    PVProgressIndicator* indicator() const { return indicator_; }

  protected:
    void viewWillAppear() override;

  private:
    void setupUIIfNeeded();
    /// The button and the indicator after the workflow's state.
    void showWorkflowState();

    PVBorderView* frame_;
    QWidget* firstContainer_;
    QLabel* pruductNameTextField_;
    PVHyperlinkButton* hyperlinkButton_;
    QLabel* upgradeAvailableTextField_;
    PVRoundButton* upgradeButton_;
    PVProgressIndicator* indicator_;
    PVUpgradeWorkflow* workflow_;
};
