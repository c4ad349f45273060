// Every label of the program's windows shows plain text: whatever a label
// is given (a setting read from the settings file, a server's answer, a
// path) is never rendered as HTML, so an image tag in it has no file read.
// Only the help page's link is the program's own rich text.

#include "SettingsWindowFixture.h"
#include "support/AlertAnswer.h"
#include "support/FifoWatch.h"
#include "support/WidgetShots.h"
#include "tutorial/PVTutorialWindowController.h"
#include "ui/controls/PVHyperlinkButton.h"
#include "ui/pages/PVHelpViewController.h"
#include "update/PVProgressWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

namespace {

/// The labels on screen that are not plain text, by the class of the
/// widget holding them, but `richLink`.
QStringList richLabels(const QLabel* richLink)
{
    QStringList rich;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || label == richLink || !label->isVisible()) {
            continue;
        }
        if (label->textFormat() != Qt::PlainText) {
            rich.append(QString::fromLatin1(label->parentWidget()->metaObject()->className()) + ": " +
                        label->text());
        }
    }
    return rich;
}

void grabEveryWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            grabWidget(window);
        }
    }
}

using PlainTextLabels = SettingsWindow;

TEST_F(PlainTextLabels, EveryLabelOfEveryWindowShowsPlainTextAndRendersNoTag)
{
    QTemporaryDir folder;
    FifoWatch zero(folder.filePath("zero"));
    const QString tag = "<img src=" + zero.path() + ">";
    // The firmware version as a settings file may hold it.
    app.globals.setPairedState(true);
    app.settingDevice().setBattery(80);
    app.settingDevice().setFirmwareVersion(tag);
    open();
    for (int tab = 0; tab < 4; ++tab) {
        clickTab(tab);
        runMainQueue();
        grabWidget(controller->window());
    }
    auto* help = qobject_cast<PVHelpViewController*>(main->viewControllers()[3]);
    ASSERT_NE(help, nullptr);
    const QLabel* link = help->hyperlinkButton()->label();
    EXPECT_EQ(link->textFormat(), Qt::RichText);

    PVTutorialWindowController tutorial;
    tutorial.showWindow();
    PVProgressWindowController progress;
    progress.showWithComplete({});

    // An alert of the texts, looked at while it is up.
    size_t windows = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        windows += qobject_cast<PVWindow*>(window) != nullptr && window->isVisible() ? 1 : 0;
    }
    QStringList rich;
    bool inspected = false;
    pressWhenShown(windows + 1, 1, [&](PVAlertViewController*) {
        grabEveryWindow();
        rich = richLabels(link);
        inspected = true;
    });
    PVAlertViewController::showWithOKButtonAlertTitle(tag, tag, {});
    ASSERT_TRUE(inspected);
    EXPECT_TRUE(rich.isEmpty()) << rich.join("\n").toStdString();
    EXPECT_FALSE(zero.opened());
    progress.dismiss();
}

} // namespace
