// The X display goes away under the running program: at a logout that ends
// the X server first, at a crash of the server, when the connection to a
// remote display drops. The program ends at once with status 1 and a line
// that says why, on a desktop with a tray and on one without, whether its
// settings window was ever shown or not; it keeps the user's choices in the
// settings file and takes its socket along. A choice made in the open
// settings window is stored as the window's closing would store it. And
// should a library call exit() first, no static object touches the display
// or a window on the way out.
//
// Each case runs on an X server of its own, which the test ends (or reaches
// through a relay that it cuts): not the display the test itself runs on.

#include "application/PVAppDelegate.h"
#include "platform/PVProgramEnd.h"
#include "platform/PVSystemTray.h"
#include "platform/X11DisplayLoss.h"
#include "program/FakeTray.h"
#include "program/LaunchedProgram.h"
#include "program/LostXServer.h"
#include "runtime/PVPresentationPrograms.h"
#include "settings/PVPropertyList.h"
#include "support/ButtonPause.h"
#include "support/DisplayRelay.h"
#include "support/OwnXServer.h"
#include "support/TestHttpsServer.h"
#include "support/buildPaths.h"
#include "ui/base/PVWindow.h"
#include "ui/window/PVMainWindowController.h"
#include "update/PVNetworkAPI.h"
#include "update/PVProgressWindow.h"
#include "update/PVProgressWindowController.h"
#include "update/PVUpgradeFacts.h"
#include "update/PVUpgradeWorkflow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include <xcb/xcb.h>
// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

using lostXServer::crashTheServer;
using lostXServer::crashTheServerAndHearIt;
using lostXServer::expectStatusOneOnAServerOfItsOwn;
using lostXServer::kEndMs;
using lostXServer::kServerVariable;
using lostXServer::kXlibMetTheLoss;
using lostXServer::lostLine;
using lostXServer::programEnvironment;
using lostXServer::ScopedVariable;

constexpr int kStartMs = 60'000;

/// The General record of the settings file; empty when it cannot be read.
QVariantMap generalRecordIn(const QString& settings)
{
    const QVariantList devices =
        PVPropertyList::readFile(settings).toMap().value(QStringLiteral("Device_Status")).toList();
    for (const QVariant& device : devices) {
        if (device.toMap().value(QStringLiteral("serial_id")).toString() == QStringLiteral("General")) {
            return device.toMap();
        }
    }
    return {};
}

/// The user's choices as the settings file holds them ("" when it cannot
/// be read): button mode, pointer style, size and speed, presentation
/// screen.
std::string choicesIn(const QString& settings)
{
    const QVariantMap record = generalRecordIn(settings);
    std::string choices;
    for (const char* key :
         {"button_setting", "pointer_style_id", "pointer_size", "pointer_speed", "present_desktop"}) {
        if (record.contains(QLatin1String(key))) {
            choices +=
                std::string(key) + "=" + record.value(QLatin1String(key)).toString().toStdString() + " ";
        }
    }
    return choices;
}

// ---- The whole program ----

enum class Going
{
    /// The server ends, as at a logout.
    ServerEnds,
    /// The server is killed, as when it crashes.
    ServerCrashes,
    /// The connection to a remote display drops; the server runs on.
    ConnectionDrops,
};

struct Loss
{
    const char* name;
    bool tray;
    /// Whether a second start brings the settings window (without a tray it
    /// shows at launch).
    bool openWindow;
    Going going;
};

/// Turns the event loop (the relay works in it) until `program` ends.
bool finishes(QProcess& program, int ms)
{
    return QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, ms);
}

TEST(DisplayLoss, TheProgramEndsWithStatusOneAndSaysWhyWhenItsXServerGoes)
{
    const Loss losses[] = {
        {"no tray, the window shown at launch, the server ends", false, false, Going::ServerEnds},
        {"no tray, the window shown at launch, the server crashes", false, false, Going::ServerCrashes},
        {"a tray, no window ever shown, the server crashes", true, false, Going::ServerCrashes},
        {"a tray, the window opened by a second start, the server ends", true, true, Going::ServerEnds},
        {"no tray, the window shown at launch, the remote connection drops", false, false,
         Going::ConnectionDrops},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        OwnXServer server;
        ASSERT_FALSE(server.name().isEmpty()) << "no X server of the test's own";
        std::optional<FakeTray> tray;
        if (loss.tray) {
            tray.emplace(server.name());
            ASSERT_TRUE(tray->owns());
        }
        std::optional<DisplayRelay> relay;
        if (loss.going == Going::ConnectionDrops) {
            relay.emplace(server.name());
            ASSERT_FALSE(relay->name().isEmpty()) << "no free port for the relay";
        }
        const QString display = relay.has_value() ? relay->name() : server.name();
        QTemporaryDir runtime;
        QTemporaryDir home;
        ASSERT_TRUE(runtime.isValid() && home.isValid());
        const QProcessEnvironment environment = programEnvironment(display, runtime, home);

        // The simulated presenter moves the pointer through the program's
        // own X connection the whole time.
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--simulate")});
        ASSERT_TRUE(program.waitForStarted(kStartMs));
        const qint64 pid = program.processId();
        if (loss.tray) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return tray->iconAskedToDock(); }, kStartMs))
                << "no status icon";
            EXPECT_FALSE(server.showsWindowOf(pid)) << "a window shows beside the tray's icon";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.showsWindowOf(pid); }, kStartMs)) << "no window";
        }
        if (loss.openWindow) {
            QProcess second;
            second.setProcessEnvironment(environment);
            second.start(QString::fromUtf8(kPelvaroProgram), QStringList());
            ASSERT_TRUE(finishes(second, kStartMs));
            EXPECT_EQ(second.exitCode(), 0) << "the second start did not hand over";
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.showsWindowOf(pid); }, kStartMs)) << "no window";
        }
        const QString settings = home.filePath(QStringLiteral("Pelvaro/DeviceSetting.plist"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !choicesIn(settings).empty(); }, kStartMs)) << "no settings";
        const std::string stored = choicesIn(settings);
        QTest::qWait(500); // the presenter moves the pointer meanwhile

        switch (loss.going) {
        case Going::ServerEnds:
            server.end(SIGTERM);
            break;
        case Going::ServerCrashes:
            server.end(SIGKILL);
            break;
        case Going::ConnectionDrops:
            relay->dropAll();
            break;
        }
        ASSERT_TRUE(finishes(program, kEndMs)) << "still running after its display went";
        const std::string output = program.readAllStandardOutput().toStdString();
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal\n" << output;
        EXPECT_EQ(program.exitCode(), X11DisplayLoss::kExitStatus) << output;
        EXPECT_NE(output.find(lostLine(display)), std::string::npos) << output;
        EXPECT_FALSE(errors.contains(QRegularExpression(QLatin1String(kXlibMetTheLoss))))
            << "an Xlib call met the dead connection\n"
            << errors.toStdString();
        EXPECT_EQ(choicesIn(settings), stored) << "the settings file lost choices";
        EXPECT_FALSE(QFile::exists(runtime.filePath(QStringLiteral("pelvaro.socket")))) << "the socket stays";
    }
}

// ---- The launch in a child process, with the settings window open ----

/// Listens for the asks to end, as the program's main does.
PVProgramEnd& listeningEnd()
{
    static PVProgramEnd end;
    if (!end.listen()) {
        std::fprintf(stderr, "no listening end\n");
        _exit(4);
    }
    return end;
}

/// Wired for a lost display as the program's main wires it, with the
/// presentation backend and its X connection, on a desktop without a tray:
/// a button mode chosen in the settings window and not yet stored, then the
/// server crashes.
[[noreturn]] void chooseAModeAndLoseTheDisplay()
{
    X11DisplayLoss::install();
    X11DisplayLoss::watchConnections();
    PVPresentationPrograms::install();
    launchedProgram::LaunchedProgram program(false, QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")));
    PVAppDelegate::shareInstance().closeWindowsAtTheEnd(listeningEnd());
    program.findings.check(program.windowActive(), "the settings window did not come");
    program.findings.check(waitForTheButtonsPause(), "the buttons' pause did not end");
    program.chooseButtonMode(4);
    program.findings.check(launchedProgram::storedButtonMode() != 4,
                           "the choice was stored before the display went");
    if (program.findings.any()) {
        program.findings.finish();
    }
    crashTheServer();
}

/// The settings window and the presentation backend's X connection, then
/// the server crashes and, once it is gone and before the program has
/// heard, exit() is called, as any library may: the static objects go. The
/// presenter runtime stays off: exit() would free the shared state of its
/// worker threads under them, which the program never lets happen.
[[noreturn]] void exitOnceTheDisplayWent()
{
    QApplication::setQuitOnLastWindowClosed(false);
    PVSystemTray::setAvailable(false);
    PVAppDelegate& delegate = PVAppDelegate::shareInstance();
    delegate.awakeFromNib();
    PVPresentationPrograms::install();
    delegate.finishLaunching();
    if (!QTest::qWaitForWindowActive(delegate.mainWindowController()->window(), kStartMs)) {
        std::fprintf(stderr, "the settings window did not come\n");
        _exit(4);
    }
    crashTheServerAndHearIt();
    std::exit(1);
}

/// The lock a worker thread holds as it meets the loss.
std::mutex workersLock;

/// Wired for a lost display as the program's main wires it, its loop
/// running: the windows' step says on which thread it runs and how many
/// times, then calls the dead display itself on another connection (as an
/// overlay's may). The server crashes, and a worker thread meets the loss in
/// an Xlib call on a connection of its own, holding workersLock (as the
/// thread that reports the presenter's movements moves the pointer, under
/// the cursor's lock); then `onTheMainThread` runs. 3 when the program runs
/// on.
[[noreturn]] void loseTheDisplayOnAWorkerThread(void (*onTheMainThread)())
{
    X11DisplayLoss::install();
    X11DisplayLoss::watchConnections();
    static Display* const workers = X11DisplayLoss::openDisplay(nullptr);
    static Display* const steps = X11DisplayLoss::openDisplay(nullptr);
    if (workers == nullptr || steps == nullptr) {
        std::fprintf(stderr, "no Xlib connection\n");
        _exit(4);
    }
    static const std::thread::id mainThread = std::this_thread::get_id();
    QObject::connect(&listeningEnd(), &PVProgramEnd::ending, [] {
        static int runs = 0;
        std::fprintf(stderr, "the windows' step %d on the %s thread\n", ++runs,
                     std::this_thread::get_id() == mainThread ? "main" : "another");
        XSync(steps, False);
    });
    QTimer::singleShot(0, [onTheMainThread] {
        static std::atomic<bool> held{false};
        std::thread([] {
            PVProgramEnd::onlyAskFromThisThread();
            const std::lock_guard<std::mutex> lock(workersLock);
            held = true;
            crashTheServerAndHearIt();
            XSync(workers, False);
        }).detach();
        while (!held) {
            std::this_thread::yield();
        }
        onTheMainThread();
    });
    QTimer::singleShot(kEndMs, [] { _exit(3); });
    PVProgramEnd::run();
}

/// The main thread's loop takes the step it was asked for.
[[noreturn]] void loseTheDisplayOnAWorkerThreadThenRunTheLoop()
{
    loseTheDisplayOnAWorkerThread([] {});
}

/// The main thread waits for the lock the worker holds as it meets the loss
/// (as it waits for the cursor's lock to click).
[[noreturn]] void loseTheDisplayOnAWorkerThreadWhileTheMainThreadWaitsForItsLock()
{
    loseTheDisplayOnAWorkerThread([] { const std::lock_guard<std::mutex> lock(workersLock); });
}

/// Before the main thread's loop comes to the step, Qt finds its own
/// connection broken: it warns and calls exit().
[[noreturn]] void loseTheDisplayOnAWorkerThreadThenInQt()
{
    loseTheDisplayOnAWorkerThread([] {
        const std::lock_guard<std::mutex> lock(workersLock);
        xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(1);
    });
}

/// Wired for a lost display as the program's main wires it, a download runs
/// with its progress dialog; once half the installer has arrived, the server
/// crashes.
[[noreturn]] void loseTheDisplayDuringADownload()
{
    X11DisplayLoss::install();
    X11DisplayLoss::watchConnections();
    QObject::connect(&listeningEnd(), &PVProgramEnd::ending,
                     [] { PVAppDelegate::windowsGoneWithTheDisplay(); });
    TestHttpsServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "no update server\n");
        _exit(4);
    }
    server.setReply("/big.zip", TestHttpsServer::Reply::stalling(QByteArray(100'000, 'z'), 50'000));
    PVNetworkAPI::sharedInstance().setSslConfiguration(TestHttpsServer::trustingConfiguration());
    PVUpgradeFacts facts;
    PVUpgradeWorkflow workflow(facts);
    workflow.tryUpgradeAtPath(server.baseAddress() + "/big.zip");
    PVProgressWindowController* dialog = workflow.progressWC();
    const bool halfWay =
        dialog != nullptr &&
        QTest::qWaitFor([&] { return workflow.progressWC() == dialog && dialog->progress() == 0.5; },
                        kStartMs);
    if (!halfWay || QDir(QDir::tempPath()).entryList({"pelvaro-download-*"}, QDir::Dirs).size() != 1) {
        std::fprintf(stderr, "the download did not come half way\n");
        _exit(4);
    }
    crashTheServer();
}

TEST(DisplayLoss, AModeChosenInTheOpenSettingsWindowIsStoredAsTheDisplayGoes)
{
    QTemporaryDir home;
    expectStatusOneOnAServerOfItsOwn(&chooseAModeAndLoseTheDisplay, home);
    const QVariantMap stored = generalRecordIn(home.filePath(QStringLiteral("Pelvaro/DeviceSetting.plist")));
    EXPECT_EQ(stored.value(QStringLiteral("button_setting")).toULongLong(), 4u);
}

// A download running as the display goes leaves no folder behind: the
// windows told closed include its dialog, whose closing cancels it.
TEST(DisplayLoss, ADownloadRunningWhenTheDisplayGoesLeavesNothingBehind)
{
    // The child's temporary folder: the test's own, looked into once the
    // child has ended.
    std::optional<QTemporaryDir> scratch;
    std::optional<ScopedVariable> temporary;
    if (std::getenv(kServerVariable) == nullptr) {
        scratch.emplace();
        ASSERT_TRUE(scratch->isValid());
        temporary.emplace("TMPDIR", scratch->path());
    }
    QTemporaryDir home;
    expectStatusOneOnAServerOfItsOwn(&loseTheDisplayDuringADownload, home);
    ASSERT_TRUE(scratch.has_value());
    EXPECT_TRUE(QDir(scratch->path()).entryList({"pelvaro-download-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// What the windows' step stores (the settings window's edits) is stored also
// when a worker thread meets the loss: on the main thread, once, whether the
// main thread's loop or Qt's warning comes to it first, whether the main
// thread waits for a lock the worker holds meanwhile, and also when the step
// itself meets the loss. The worker's call on the dead display returns.
TEST(DisplayLoss, ALossMetOnAWorkerThreadHasTheMainThreadTakeTheWindowsStepOnce)
{
    const struct
    {
        const char* name;
        void (*child)();
    } cases[] = {
        {"the main thread's loop takes the step", &loseTheDisplayOnAWorkerThreadThenRunTheLoop},
        {"the main thread waits for the lock the worker holds",
         &loseTheDisplayOnAWorkerThreadWhileTheMainThreadWaitsForItsLock},
        {"Qt notices the loss first", &loseTheDisplayOnAWorkerThreadThenInQt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        expectStatusOneOnAServerOfItsOwn(
            c.child, home,
            ::testing::AllOf(::testing::ContainsRegex("the windows' step 1 on the main thread"),
                             ::testing::Not(::testing::ContainsRegex("the windows' step 2"))));
    }
}

// Whatever calls exit() once the display is gone, no static object closes an
// X connection or tears a window down on the way out.
TEST(DisplayLoss, AnExitCalledByALibraryAfterTheDisplayWentEndsWithItsStatus)
{
    QTemporaryDir home;
    expectStatusOneOnAServerOfItsOwn(&exitOnceTheDisplayWent, home);
}

} // namespace
