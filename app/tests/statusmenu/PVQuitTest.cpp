#include "DelegateFixture.h"

#include "application/PVSingleInstance.h"
#include "platform/PVProgramEnd.h"
#include "support/AlertAnswer.h"
#include "support/buildPaths.h"
#include "tutorial/PVTutorialWindow.h"
#include "tutorial/PVTutorialWindowController.h"
#include "ui/alert/PVAlertViewController.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <optional>

namespace {

using Quit = DelegateTest;

constexpr int kNo = 1;  // button 1 of the yes/no alert
constexpr int kYes = 2; // button 2

TEST_F(Quit, TheQuestionAnsweredNoLeavesEverythingRunningAndYesStoresAndEndsWithZero)
{
    launch();
    openSettings();
    app.settingDevice().buttonSetting.set(3);
    ASSERT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 0u);

    for (const int answer : {kNo, kYes}) {
        SCOPED_TRACE(answer);
        // The quit item runs inside the application's event loop, which the
        // answer YES ends; a loop left running is ended by the test's own
        // code 7. The round's timers go with the round, so none ends a
        // later loop.
        QObject roundTimers;
        QTimer::singleShot(0, &roundTimers, [this, &roundTimers] {
            delegate.quitMenuItem()->trigger();
            QTimer::singleShot(100, &roundTimers, [] { QApplication::exit(7); });
        });
        // Two windows run: the settings window and the alert over it.
        pressWhenShown(2, answer, [](PVAlertViewController* alert) {
            EXPECT_EQ(alert->titleTextField()->text(), QStringLiteral("Quit"));
            EXPECT_EQ(alert->textField()->text(), localized("Do you really want to quit?"));
        });
        const int status = QApplication::exec();
        if (answer == kNo) {
            EXPECT_EQ(status, 7);
            EXPECT_TRUE(settingsWindow()->isVisible());
            EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 0u);
            EXPECT_TRUE(reachability.isMonitoring());
            timers.advance(1.0);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(settingsWindow()->isVisible());
            EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 3u);
        }
    }
}

// The tutorial and the settings window both close, whichever is in front.
TEST_F(Quit, TerminatingClosesEveryWindow)
{
    launch();
    openSettings();
    delegate.popTutorialNotificationAction();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate.tutorialWindowController()->window()));
    QTimer::singleShot(0, [this] { delegate.terminate(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(settingsWindow()->isVisible());
    EXPECT_EQ(delegate.tutorialWindowController(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
}

/// An end the program does not ask about: a logout's SIGTERM, the hang-up of
/// the terminal that started it, or the display gone.
struct UnaskedEnd
{
    const char* name;
    void (*ask)();
    int status;
    /// Whether the windows are closed (with the display gone they are only
    /// told closed: there is no display to call).
    bool windowsClosed;
};

void PrintTo(const UnaskedEnd& end, std::ostream* out)
{
    *out << end.name;
}

class EndWithoutTheQuestion : public DelegateTest, public ::testing::WithParamInterface<UnaskedEnd>
{
};

// No question, but the windows' step stores the settings, and the program
// ends with the status of the end's cause.
TEST_P(EndWithoutTheQuestion, StoresTheSettingsAndEndsWithItsStatus)
{
    launch(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settingsWindow()));
    app.settingDevice().buttonSetting.set(4);
    // As a terminal starts the program, whatever started the test: a hang-up
    // is heard.
    std::signal(SIGHUP, SIG_DFL);
    PVProgramEnd end;
    ASSERT_TRUE(end.listen());
    delegate.closeWindowsAtTheEnd(end);

    bool timedOut = false;
    // The test's timers go with it: the give-up timer writes into this frame.
    QObject testTimers;
    QTimer::singleShot(0, &testTimers, GetParam().ask);
    QTimer::singleShot(10'000, &testTimers, [&timedOut] {
        timedOut = true;
        QApplication::exit(7);
    });
    EXPECT_EQ(QApplication::exec(), GetParam().status);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    EXPECT_EQ(settingsWindow()->isVisible(), !GetParam().windowsClosed);
    EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Quit, EndWithoutTheQuestion,
                         ::testing::Values(UnaskedEnd{"Sigterm", [] { std::raise(SIGTERM); }, 0, true},
                                           UnaskedEnd{"Sighup", [] { std::raise(SIGHUP); }, 0, true},
                                           UnaskedEnd{"DisplayGone",
                                                      [] { PVProgramEnd::request(PVEndCause::DisplayGone); },
                                                      1, false}),
                         [](const ::testing::TestParamInfo<UnaskedEnd>& info) { return info.param.name; });

/// Whether the desktop has a tray.
class QuitOnEveryDesktop : public DelegateTest, public ::testing::WithParamInterface<bool>
{
  protected:
    void SetUp() override
    {
        launch(GetParam());
        if (GetParam()) {
            openSettings();
        } else {
            // Shown at launch: nothing else would show it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow()));
            timers.advance(1.0);
        }
    }
};

// With or without a tray, closing the settings window only closes it: no
// question, the settings stored as it closes, the program's loop running on.
TEST_P(QuitOnEveryDesktop, ClosingTheSettingsWindowOnlyClosesItAndStores)
{
    app.settingDevice().buttonSetting.set(3);
    EXPECT_TRUE(settingsWindow()->close());
    EXPECT_FALSE(settingsWindow()->isVisible());
    EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 3u);
    QObject testTimers; // ends the loop's timer with the test
    QTimer::singleShot(200, &testTimers, [] { QApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7) << "the loop ran on";
    EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);

    // Opened again, as a second start does.
    delegate.applicationShouldHandleReopen(false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow()));
}

// Ctrl+Q while the settings window has the focus asks the quit question, on
// a desktop without a tray menu too.
TEST_P(QuitOnEveryDesktop, CtrlQInTheSettingsWindowAsksTheQuitQuestion)
{
    bool asked = false;
    pressWhenShown(2, kNo, [&asked](PVAlertViewController* alert) {
        asked = alert->textField()->text() == localized("Do you really want to quit?");
    });
    QTest::keyClick(settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(settingsWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(TrayOrNot, QuitOnEveryDesktop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithATray" : "WithoutATray");
                         });

/// The running side of `pelvaro --quit`: this test's delegate behind a guard
/// on a socket of its own, asked by the real program started with --quit.
class QuitRequest : public DelegateTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        instance.emplace(runtime.filePath(QStringLiteral("pelvaro.socket")));
        ASSERT_EQ(instance->start(), PVSingleInstance::Role::Primary);
        ASSERT_TRUE(instance->isListening());
        launch(false);
        delegate.serveInstanceRequests(*instance);
        ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow()));
        timers.advance(1.0);
    }

    /// `pelvaro --quit` with this test's runtime folder.
    void startQuit()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        quit.setProcessEnvironment(environment);
        quit.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--quit")});
        ASSERT_TRUE(quit.waitForStarted(kWaitMs));
    }

    QTemporaryDir runtime;
    std::optional<PVSingleInstance> instance;
    QProcess quit;
};

TEST_F(QuitRequest, AnsweredNoTheProgramStaysAndTheAskerAnswersOne)
{
    startQuit();
    pressWhenShown(2, kNo);
    // The loop runs until the asker has its answer.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] {
        if (quit.state() == QProcess::NotRunning) {
            QApplication::exit(7);
        }
    });
    poll.start(10);
    QObject testTimers; // ends the give-up timer with the test
    QTimer::singleShot(kWaitMs, &testTimers, [] { QApplication::exit(9); });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 1);
    EXPECT_TRUE(quit.readAllStandardError().contains("keeps running"));
    EXPECT_TRUE(settingsWindow()->isVisible());
    EXPECT_TRUE(instance->isListening());
}

TEST_F(QuitRequest, AnsweredYesTheProgramEndsAndTheAskerAnswersZero)
{
    app.settingDevice().buttonSetting.set(4);
    startQuit();
    pressWhenShown(2, kYes);
    QObject testTimers; // ends the give-up timer with the test
    QTimer::singleShot(kWaitMs, &testTimers, [] { QApplication::exit(9); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(settingsWindow()->isVisible());
    EXPECT_EQ(app.storedGeneral().value("button_setting").toULongLong(), 4u);
    // The asker waits until the program has gone, as the program's main
    // lets go of the guard after its event loop.
    QTest::qWait(100);
    EXPECT_EQ(quit.state(), QProcess::Running);
    instance.reset();
    ASSERT_TRUE(quit.waitForFinished(kWaitMs));
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
}

TEST_F(QuitRequest, ASignalWhileTheQuestionIsOpenEndsTheProgramAndTheAskerHearsSo)
{
    PVProgramEnd end;
    ASSERT_TRUE(end.listen());
    delegate.closeWindowsAtTheEnd(end);
    startQuit();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (PVAlertViewController::currentAlert() != nullptr) {
            poll.stop();
            std::raise(SIGTERM);
        }
    });
    poll.start(10);
    QObject testTimers; // ends the give-up timer with the test
    QTimer::singleShot(kWaitMs, &testTimers, [] { QApplication::exit(9); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(settingsWindow()->isVisible());
    instance.reset();
    ASSERT_TRUE(quit.waitForFinished(kWaitMs));
    EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
}

} // namespace
