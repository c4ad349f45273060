// Closing the settings window, on a desktop without a tray and on one with a
// tray: OK, Cancel and the title bar's close and minimise buttons close it
// without asking to quit, the settings are in the file at once, and the
// program runs on with its presenter; a second `pelvaro` brings the window
// back, while `pelvaro --quit` and Ctrl+Q still ask. And a settings folder
// that cannot be written: OK shows the "cannot be saved" alert as a window
// of its own, and the choice stays in effect.
//
// Each case runs in a child process (the worker threads start once per
// process) wired as the program's main wires it: the single-program guard
// serving later programs, the settings alerts, the launch over a simulated
// presenter. The later programs are the real `pelvaro`.

#include "application/PVAppDelegate.h"
#include "application/PVSingleInstance.h"
#include "device/presenterCodes.h"
#include "localisation/PVLocalizedStringManager.h"
#include "overlays/PVExtraWindowManager.h"
#include "platform/PVSystemTray.h"
#include "platform/PVWindowCloseWatcher.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPropertyList.h"
#include "simulation/SimulatedPresenterBackend.h"
#include "support/AlertAnswer.h"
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
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 30'000;

/// A presenter that pairs, then clicks its hot button every second while it
/// sways left and right: whatever the button mode, it keeps acting.
PresenterScenario swayingPresenter()
{
    PresenterScenario scenario({.deviceNumber = 0x46, .motion = {.seed = 7, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().battery(70).still(0.5);
    for (int second = 0; second < 600; ++second) {
        scenario.button(presenterButtonHotClick);
        scenario.turn({0.0, 0.0, 1.0}, 0.8, 0.5).turn({0.0, 0.0, -1.0}, 0.6, 0.5);
    }
    return scenario;
}

/// What a child found wrong, said when it leaves.
class Findings
{
  public:
    void check(bool holds, const std::string& what)
    {
        if (!holds) {
            text_ += what + "\n";
        }
    }
    [[noreturn]] void finish()
    {
        if (!text_.empty()) {
            std::fprintf(stderr, "%s", text_.c_str());
        }
        std::fflush(nullptr);
        _exit(text_.empty() ? 0 : 3);
    }

  private:
    std::string text_;
};

quint64 storedButtonMode()
{
    const QVariantList devices = PVPropertyList::readFile(PVPlistManager::settingsFilePath())
                                     .toMap()
                                     .value(QStringLiteral("Device_Status"))
                                     .toList();
    for (const QVariant& device : devices) {
        if (device.toMap().value(QStringLiteral("serial_id")).toString() == QStringLiteral("General")) {
            return device.toMap().value(QStringLiteral("button_setting")).toULongLong();
        }
    }
    return 99;
}

/// The program as its main starts it, in this child, with its settings and
/// its socket in folders of its own, on a desktop with or without a tray.
class LaunchedProgram
{
  public:
    explicit LaunchedProgram(bool tray)
    {
        if (!home_.isValid() || !runtime_.isValid()) {
            findings.check(false, "no scratch folders");
            findings.finish();
        }
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        setenv("XDG_DATA_HOME", home_.path().toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8().constData(), 1);
        setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
        // A child that waits for something that never comes says so.
        QTimer::singleShot(240'000, [this] {
            findings.check(false, "still running four minutes later");
            findings.finish();
        });
        QApplication::setQuitOnLastWindowClosed(false);
        PVSystemTray::setAvailable(tray);
        // In the runtime folder set above: the later programs look there.
        instance_.emplace();
        if (instance_->start() != PVSingleInstance::Role::Primary || !instance_->isListening()) {
            findings.check(false, "no single-program guard");
            findings.finish();
        }
        PVWindowCloseWatcher::install();
        PVAppDelegate& delegate = PVAppDelegate::shareInstance();
        // Read by the reader thread for the life of the process: never freed.
        delegate.launchParts = PVLaunchParts::application(new SimulatedPresenterBackend(swayingPresenter()));
        delegate.awakeFromNib();
        delegate.applicationDidFinishLaunching();
        PVSettingsAlertsInstall(PVPlistManager::sharedInstance());
        delegate.serveInstanceRequests(*instance_);
        const PVGlobalObjectManager& globals = PVGlobalObjectManager::sharedInstance();
        if (!QTest::qWaitFor([&] { return globals.dongleInsert() && globals.pairedState(); }, kWaitMs)) {
            findings.check(false, "the presenter did not pair");
            findings.finish();
        }
    }

    PVWindow* window() const { return PVAppDelegate::shareInstance().mainWindowController()->window(); }
    PVMainViewController* content() const
    {
        return PVAppDelegate::shareInstance().mainWindowController()->contentViewController();
    }

    /// Waits until the settings window is the active window.
    bool windowActive() const { return QTest::qWaitForWindowActive(window(), kWaitMs); }

    void chooseButtonMode(quint64 mode)
    {
        auto* page = qobject_cast<PVButtonSettingViewController*>(content()->viewControllers().at(0));
        for (PVOptionButton* option : page->optionButtons()) {
            if (option->tagInteger() == mode) {
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
            }
        }
        findings.check(PVModelManager::sharedInstance().settingDevice().buttonSetting.value() == mode,
                       "the click did not choose mode " + std::to_string(mode));
    }

    /// A later program started as the user starts it; its exit status.
    int startAgain(const QStringList& arguments = {})
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(PELVARO_PROGRAM), arguments);
        // The loop runs meanwhile: this program answers the later one.
        if (!program.waitForStarted(kWaitMs) ||
            !QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kWaitMs)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    Findings findings;

  private:
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    std::optional<PVSingleInstance> instance_;
};

enum class Closing
{
    Ok,
    Cancel,
    CloseButton,
    MinimiseButton,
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
    QTest::qWait(600);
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
        QTest::qWait(600); // the buttons act at most every half second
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

TEST_P(ClosingTheSettingsWindow, OkCancelCloseAndMinimiseOnlyCloseItStoreAtOnceAndTheProgramRunsOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeTheWindowEveryWay(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(OnEveryDesktop, ClosingTheSettingsWindow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithATray" : "WithoutATray");
                         });

/// Makes `folder` read-only for this process. Root may write into any
/// folder whatever its mode, so for root the folder is mounted read-only in
/// a mount namespace of this process's own (changing nothing outside it).
bool makeReadOnly(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::geteuid() != 0) {
        return ::chmod(path.constData(), 0555) == 0;
    }
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(path.constData(), path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

[[noreturn]] void okIntoAReadOnlyFolder()
{
    LaunchedProgram program(false);
    Findings& findings = program.findings;
    findings.check(program.windowActive(), "the settings window did not come");
    findings.check(makeReadOnly(QFileInfo(PVPlistManager::settingsFilePath()).path()),
                   "the settings folder could not be made read-only");
    QTest::qWait(600);
    program.chooseButtonMode(2);
    QString title;
    pressWhenShown(1, 1, [&title](PVAlertViewController* alert) { title = alert->titleTextField()->text(); });
    press(*program.content(), Closing::Ok);
    findings.check(!program.window()->isVisible(), "OK did not close the window");
    // Shown when the store fails, over no other window; a generous wait.
    findings.check(QTest::qWaitFor([&] { return !title.isEmpty(); }, kWaitMs), "no alert came");
    findings.check(title == PVLocalizedStringManager::sharedInstance().localizedStringAtKey(
                                QString::fromLatin1(kPVSettingsNotSavedTitleKey)),
                   "the alert said " + title.toStdString());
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

TEST(SettingsNotSaved, OkIntoAReadOnlySettingsFolderShowsTheAlertAndTheChoiceStaysInEffect)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(okIntoAReadOnlyFolder(), ::testing::ExitedWithCode(0), "");
}

} // namespace
