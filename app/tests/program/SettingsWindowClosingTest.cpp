// Closing the settings window, on a desktop without a tray and on one with a
// tray: OK, Cancel, Esc, Return and the title bar's close and minimise buttons close it
// without asking to quit, the settings are in the file at once, and the
// program runs on with its presenter; a second `pelvaro` brings the window
// back, while `pelvaro --quit` and Ctrl+Q still ask; Esc is Cancel and
// Return is OK. And a settings folder that cannot be written: OK shows the
// "cannot be saved" alert as a window of its own, in the user's language
// from the first word to the last, its path in one piece, and the choice
// stays in effect.
//
// Each case runs in a child process (the worker threads start once per
// process) wired as the program's main wires it: the single-program guard
// serving later programs, the settings alerts, the launch over a simulated
// presenter. The later programs are the real `pelvaro`.

#include "application/PVAppDelegate.h"
#include "application/PVSingleInstance.h"
#include "device/presenterCodes.h"
#include "localisation/PVCSVParser.h"
#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "overlays/PVExtraWindowManager.h"
#include "program/LaunchedProgram.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "support/AlertAnswer.h"
#include "support/ButtonPause.h"
#include "support/ReadOnlyFolder.h"
#include "support/WrappedLines.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/alert/PVSettingsAlert.h"
#include "ui/base/PVWindow.h"
#include "ui/base/PVWindowButtonContainer.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"
#include "ui/controls/PVOptionButton.h"
#include "ui/pages/PVButtonSettingViewController.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainWindowController.h"

#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace launchedProgram;

enum class Closing
{
    Ok,
    Cancel,
    CloseButton,
    MinimiseButton,
    EscapeKey,
    ReturnKey,
};

const char* nameOf(Closing way)
{
    switch (way) {
    case Closing::Ok:
        return "OK";
    case Closing::Cancel:
        return "Cancel";
    case Closing::CloseButton:
        return "the close button";
    case Closing::MinimiseButton:
        return "the minimise button";
    case Closing::EscapeKey:
        return "Esc";
    case Closing::ReturnKey:
        return "Return";
    }
    return "";
}

void press(PVMainViewController& content, Closing way)
{
    PVWindowButtonContainer* titleButtons = content.titleView()->buttonContainer();
    switch (way) {
    case Closing::Ok:
        QTest::mouseClick(content.okButton(), Qt::LeftButton, {}, QPoint(10, 10));
        break;
    case Closing::Cancel:
        QTest::mouseClick(content.cancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
        break;
    case Closing::CloseButton:
        QTest::mouseClick(titleButtons->closeButton(), Qt::LeftButton, {}, QPoint(4, 4));
        break;
    case Closing::MinimiseButton:
        QTest::mouseClick(titleButtons->minimizeButton(), Qt::LeftButton, {}, QPoint(4, 4));
        break;
    // Typed where the focus is, as a user types it.
    case Closing::EscapeKey:
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : content.window(),
                        Qt::Key_Escape);
        break;
    case Closing::ReturnKey:
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : content.window(),
                        Qt::Key_Return);
        break;
    }
}

/// Whether the quit question came up within a moment.
bool questionAsked()
{
    QTest::qWait(300);
    return PVAlertViewController::currentAlert() != nullptr;
}

/// Ctrl+Q in the settings window and `pelvaro --quit` still ask; both
/// answered No, the program and its window stay.
void askToQuit(LaunchedProgram& program)
{
    Findings& findings = program.findings;
    findings.check(program.startAgain() == 0 && program.windowActive(), "the window did not come back for Ctrl+Q");
    findings.check(waitForTheButtonsPause(), "the buttons' pause did not end");
    bool asked = false;
    pressWhenShown(2, 1, [&asked](PVAlertViewController* alert) {
        asked = alert->textField()->text() == PVLocalizedStringManager::sharedInstance().localizedStringAtKey(
                                                  QStringLiteral("Do you really want to quit?"));
    });
    QTest::keyClick(program.window(), Qt::Key_Q, Qt::ControlModifier);
    findings.check(asked, "Ctrl+Q did not ask the quit question");
    findings.check(program.window()->isVisible(), "answered No to Ctrl+Q, the window went");
    pressWhenShown(2, 1);
    findings.check(program.startAgain({QStringLiteral("--quit")}) == 1, "pelvaro --quit answered No did not say 1");
    findings.check(program.window()->isVisible() && program.windowActive(),
                   "answered No to pelvaro --quit, the window went");
}

[[noreturn]] void closeTheWindowEveryWay(bool tray)
{
    LaunchedProgram program(tray);
    Findings& findings = program.findings;
    if (tray) {
        // The tray menu's "Setting".
        PVAppDelegate::shareInstance().openMenuItem()->trigger();
    }
    findings.check(program.windowActive(), "the settings window did not come");
    findings.check(program.content()->keepsRunningNote()->isVisible() == !tray,
                   tray ? "the line for desktops without a tray shows" : "no line says the program keeps running");

    struct Round
    {
        Closing way;
        quint64 chosen;
        quint64 stored; // after the window closed
    };
    const Round rounds[] = {
        {Closing::CloseButton, 4, 4},
        {Closing::MinimiseButton, 1, 1},
        {Closing::Cancel, 3, 1},
        // Esc is Cancel: the choice goes back; Return is OK.
        {Closing::EscapeKey, 4, 1},
        {Closing::ReturnKey, 3, 3},
        // Last, as in the cursor mode the presenter clicks where the pointer
        // is: the window does not open again.
        {Closing::Ok, 2, 2},
    };
    for (const Round& round : rounds) {
        const std::string name = nameOf(round.way);
        if (round.way == Closing::Ok) {
            askToQuit(program);
        } else if (round.way != Closing::CloseButton) {
            // A second start hands over and leaves; this program's window
            // comes back.
            findings.check(program.startAgain() == 0, name + ": the second pelvaro did not hand over");
            findings.check(program.windowActive(), name + ": the second pelvaro did not bring the window back");
        }
        findings.check(waitForTheButtonsPause(), name + ": the buttons' pause did not end");
        program.chooseButtonMode(round.chosen);
        press(*program.content(), round.way);
        findings.check(!program.window()->isVisible(), name + " did not close the window");
        findings.check(storedButtonMode() == round.stored,
                       name + ": the file holds mode " + std::to_string(storedButtonMode()) + " right after it");
        findings.check(!questionAsked(), name + " asked a question");
        findings.check(PVModelManager::sharedInstance().settingDevice().buttonSetting.value() == round.stored,
                       name + ": the mode in effect is not the one stored");
    }

    // The program runs on and its presenter works: the pointer moves.
    const QPoint parked(40, 40);
    QCursor::setPos(parked);
    findings.check(QTest::qWaitFor([&] { return QCursor::pos() != parked; }, kWaitMs),
                   "the presenter no longer moves the pointer");
    findings.finish();
}

class ClosingTheSettingsWindow : public ::testing::TestWithParam<bool>
{
};

TEST_P(ClosingTheSettingsWindow, OkCancelEscReturnCloseAndMinimiseOnlyCloseItStoreAtOnceAndTheProgramRunsOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeTheWindowEveryWay(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(OnEveryDesktop, ClosingTheSettingsWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithATray" : "WithoutATray");
                         });

/// The text of `key` in the column of `language`, read from the shipped
/// table itself.
QString tableText(const char* key, const QString& language)
{
    static const PVLocalizedTable table = PVCSVParser::parseCSV();
    return table.value(QString::fromLatin1(key)).value(table.value(QStringLiteral("_id")).indexOf(language));
}

[[noreturn]] void okIntoAReadOnlyFolder(const QString& language)
{
    LaunchedProgram program(false);
    Findings& findings = program.findings;
    findings.check(PVLocalizedStringManager::sharedInstance().preferredLocalization() == language,
                   "the program does not read " + language.toStdString());
    findings.check(program.windowActive(), "the settings window did not come");
    const QString settingsFile = PVPlistManager::settingsFilePath();
    const ReadOnlyFolder readOnly(QFileInfo(settingsFile).path());
    findings.check(readOnly.made(), "the settings folder could not be made read-only");
    findings.check(waitForTheButtonsPause(), "the buttons' pause did not end");
    program.chooseButtonMode(2);
    QString title;
    QString message;
    QStringList lines;
    pressWhenShown(1, 1, [&](PVAlertViewController* alert) {
        title = alert->titleTextField()->text();
        message = alert->textField()->text();
        lines = wrappedLines(alert->textField()->text(), alert->textField()->font(),
                             alert->textField()->contentsRect().width());
    });
    press(*program.content(), Closing::Ok);
    findings.check(!program.window()->isVisible(), "OK did not close the window");
    // Shown when the store fails, over no other window; a generous wait.
    findings.check(QTest::qWaitFor([&] { return !title.isEmpty(); }, kWaitMs), "no alert came");

    // Every word from the table in the user's language, the path aside:
    // what failed, why (a read-only mount, or a folder the user may not
    // write), and that the choice lasts until the program ends.
    findings.check(title == tableText(kPVSettingsNotSavedTitleKey, language), "the title said " + title.toStdString());
    const QString shown = PVWithoutJoiners(message);
    bool fromTheTable = false;
    for (const char* reason : {"Read-only file system", "Permission denied"}) {
        const QString wording = tableText(kPVSettingsNotSavedMessageKey, language)
                                    .arg(tableText("Settings file cannot be written", language))
                                    .replace(QStringLiteral("%2"), tableText(reason, language));
        const QString before = wording.section(QStringLiteral("%1"), 0, 0);
        const QString after = wording.section(QStringLiteral("%1"), 1);
        fromTheTable =
            fromTheTable ||
            (shown.startsWith(before) && shown.endsWith(after) &&
             shown.mid(before.size(), shown.size() - before.size() - after.size()) == settingsFile);
    }
    findings.check(fromTheTable, "the message is not the table's: " + shown.toStdString());
    // The lines break at spaces, or inside the path before a slash: never
    // inside a word, never after a slash.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString line = PVWithoutJoiners(lines[i]);
        const bool beforeSlash =
            !line.endsWith(QLatin1Char('/')) && PVWithoutJoiners(lines[i + 1]).startsWith('/');
        findings.check(line.endsWith(QLatin1Char(' ')) || beforeSlash,
                       "a line breaks inside a word: " + line.toStdString());
    }
    findings.check(lines.size() > 1, "the message is not wrapped");

    findings.check(storedButtonMode() == 0, "the read-only file changed");
    // The choice stays in effect for the run: the presenter moves the
    // pointer in the cursor mode.
    findings.check(PVModelManager::sharedInstance().settingDevice().buttonSetting.value() == 2,
                   "the choice did not stay in effect");
    const QPoint parked(40, 40);
    QCursor::setPos(parked);
    findings.check(QTest::qWaitFor([&] { return QCursor::pos() != parked; }, kWaitMs),
                   "the presenter does not move the pointer");
    findings.finish();
}

class SettingsNotSaved : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SettingsNotSaved, OkIntoAReadOnlySettingsFolderShowsTheAlertInTheUsersLanguageAndTheChoiceStaysInEffect)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reads the user's language from the environment it starts in.
    const QByteArray before = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", GetParam());
    EXPECT_EXIT(okIntoAReadOnlyFolder(QString::fromLatin1(GetParam())), ::testing::ExitedWithCode(0), "");
    qputenv("LANGUAGE", before);
}

INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, SettingsNotSaved, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
