// Every signal that ends a session's programs ends this one by its road,
// whatever it is busy with: Ctrl+C (SIGINT), a logout (SIGTERM) and the
// terminal that started it closing (SIGHUP), with a choice made in the open
// settings window, with the reset question open over it, or with the
// presenter moving the pointer in the mode just chosen. The program ends
// with status 0, the window's choice in the settings file, its socket and
// its start's lock gone.
//
// Each case runs in a child process (the worker threads start once per
// process) wired as the program's main wires it, and leaves as the program
// does; the test looks at what it left behind.

#include "application/PVAppDelegate.h"
#include "platform/PVProgramEnd.h"
#include "program/LaunchedProgram.h"
#include "program/LostXServer.h"
#include "settings/PVModelManager.h"
#include "settings/PVPropertyList.h"
#include "support/ButtonPause.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/pages/PVPointerStyleViewController.h"
#include "ui/window/PVMainViewController.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

// Named: the sources of a test program are compiled together.
namespace endingSignalTest {

using launchedProgram::LaunchedProgram;
using lostXServer::ScopedVariable;

/// Set in the child: the folder of the test, with the settings in "home"
/// and the socket in "runtime".
constexpr const char* kFolderVariable = "PELVARO_TEST_ENDING_FOLDER";

enum class Busy
{
    /// A button mode chosen in the settings window, not yet stored.
    WindowChanged,
    /// The pointer speed edited and the reset question open over it.
    QuestionOpen,
    /// The cursor mode chosen in the window, the presenter moving the
    /// pointer in it.
    ModeRunning,
};

struct Ending
{
    const char* name;
    int signal;
    Busy busy;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

/// The setting the busy state changed, and the value the window holds.
struct Changed
{
    const char* key;
    quint64 value;
};

Changed changedIn(Busy busy)
{
    switch (busy) {
    case Busy::WindowChanged:
        return {"button_setting", 4};
    case Busy::QuestionOpen:
        return {"pointer_speed", 4};
    case Busy::ModeRunning:
        return {"button_setting", 2};
    }
    return {"", 0};
}

/// In the child: the program busy as `busy` says, then `signal`; it leaves
/// by the program's road, with its status.
[[noreturn]] void endWhileBusy(Busy busy, int signal)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    // As a terminal starts the program: a hang-up ends it.
    std::signal(SIGHUP, SIG_DFL);
    // Listens for the whole life of the process, as the program's main does.
    static PVProgramEnd end;
    if (!end.listen()) {
        std::fprintf(stderr, "no signal handlers\n");
        _exit(4);
    }
    // Never destroyed: the process leaves from inside the road.
    auto* program =
        new LaunchedProgram(false, folder + QStringLiteral("/home"), folder + QStringLiteral("/runtime"));
    launchedProgram::Findings& findings = program->findings;
    PVAppDelegate::shareInstance().closeWindowsAtTheEnd(end);
    findings.check(program->windowActive(), "the settings window did not come");
    findings.check(waitForTheButtonsPause(), "the buttons' pause did not end");
    PVDevice& device = PVModelManager::sharedInstance().settingDevice();
    const auto sendTheSignal = [signal] { std::raise(signal); };
    switch (busy) {
    case Busy::WindowChanged:
        program->chooseButtonMode(changedIn(busy).value);
        QTimer::singleShot(0, sendTheSignal);
        break;
    case Busy::QuestionOpen: {
        device.pointerSpeed.set(changedIn(busy).value);
        auto* page = qobject_cast<PVPointerStyleViewController*>(program->content()->viewControllers().at(1));
        QTimer::singleShot(0, page, [page] { page->resetButtonAction(); });
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, sendTheSignal] {
            if (PVAlertViewController::currentAlert() != nullptr) {
                poll->stop();
                sendTheSignal();
            }
        });
        poll->start(10);
        break;
    }
    case Busy::ModeRunning: {
        program->chooseButtonMode(changedIn(busy).value);
        const QPoint parked(40, 40);
        QCursor::setPos(parked);
        findings.check(QTest::qWaitFor([&] { return QCursor::pos() != parked; }, launchedProgram::kWaitMs),
                       "the presenter does not move the pointer");
        QTimer::singleShot(0, sendTheSignal);
        break;
    }
    }
    findings.check(launchedProgram::storedButtonMode() == 0, "a choice was stored before the signal");
    if (findings.any()) {
        findings.finish();
    }
    QTimer::singleShot(60'000, [] {
        std::fprintf(stderr, "still running a minute after the signal\n");
        _exit(3);
    });
    PVProgramEnd::run();
}

class EndingSignal : public ::testing::TestWithParam<Ending>
{
};

TEST_P(EndingSignal, EndsWithZeroStoresTheWindowAndLeavesNoSocketOrLock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<QTemporaryDir> folder;
    std::optional<ScopedVariable> variable;
    if (std::getenv(kFolderVariable) == nullptr) {
        folder.emplace();
        ASSERT_TRUE(folder->isValid());
        ASSERT_TRUE(QDir(folder->path()).mkpath(QStringLiteral("home")));
        ASSERT_TRUE(QDir(folder->path()).mkpath(QStringLiteral("runtime")));
        variable.emplace(kFolderVariable, folder->path());
    }
    EXPECT_EXIT(endWhileBusy(GetParam().busy, GetParam().signal), ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(folder.has_value());

    const QVariantMap general =
        PVPropertyList::readFile(folder->filePath(QStringLiteral("home/Pelvaro/DeviceSetting.plist")))
            .toMap()
            .value(QStringLiteral("Device_Status"))
            .toList()
            .value(0)
            .toMap();
    const Changed changed = changedIn(GetParam().busy);
    EXPECT_EQ(general.value(QLatin1String(changed.key)).toULongLong(), changed.value) << changed.key;
    const QString socket = folder->filePath(QStringLiteral("runtime/pelvaro.socket"));
    EXPECT_FALSE(QFile::exists(socket)) << "the socket stays";
    EXPECT_FALSE(QFile::exists(socket + QStringLiteral(".lock"))) << "the start's lock stays";
}

INSTANTIATE_TEST_SUITE_P(
    InEveryBusyState, EndingSignal,
    ::testing::Values(Ending{"SighupWithAChoiceInTheWindow", SIGHUP, Busy::WindowChanged},
                      Ending{"SighupWithTheResetQuestionOpen", SIGHUP, Busy::QuestionOpen},
                      Ending{"SighupWhileTheCursorModeRuns", SIGHUP, Busy::ModeRunning},
                      Ending{"SigtermWithAChoiceInTheWindow", SIGTERM, Busy::WindowChanged},
                      Ending{"SigtermWithTheResetQuestionOpen", SIGTERM, Busy::QuestionOpen},
                      Ending{"SigtermWhileTheCursorModeRuns", SIGTERM, Busy::ModeRunning},
                      Ending{"SigintWithAChoiceInTheWindow", SIGINT, Busy::WindowChanged},
                      Ending{"SigintWithTheResetQuestionOpen", SIGINT, Busy::QuestionOpen},
                      Ending{"SigintWhileTheCursorModeRuns", SIGINT, Busy::ModeRunning}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

} // namespace endingSignalTest
