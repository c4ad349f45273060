// The X display goes while the program starts: before its watch begins,
// while Qt connects to the display and sets up its screens, while a part of
// the program opens a connection of its own, while the main thread waits in
// a step of the start, between a greeting and a request. Whatever the step,
// the program ends with status 1 and the one line that names the loss,
// instead of Qt's texts, Qt's abort or crash, a part that blames itself, a
// wait for the step to finish or SIGPIPE; and its socket goes once it was
// made. What is not the display's loss (a warning or a fatal error of Qt's,
// a crash, on a display that stays) stays what it was.
//
// The steps inside the program run in a child process on an X server of its
// own, which the child crashes at the step it tests; the whole program
// reaches an X server of the test's own through a relay that drops every
// connection as a chosen one comes, or through a display that stops
// listening after its greeting.

#include "application/PVSingleInstance.h"
#include "platform/PVProgramEnd.h"
#include "platform/X11Desktop.h"
#include "platform/X11DisplayLoss.h"
#include "platform/X11DisplayWitness.h"
#include "platform/X11InputLayer.h"
#include "platform/X11OverlayWindow.h"
#include "platform/X11TrayWatch.h"
#include "program/LostXServer.h"
#include "support/DisplayDeafAfterGreeting.h"
#include "support/DisplayRelay.h"
#include "support/OwnXServer.h"
#include "support/buildPaths.h"
#include "support/sanitizers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using lostXServer::crashTheServerAndHearIt;
using lostXServer::expectOnAServerOfItsOwn;
using lostXServer::kEndMs;
using lostXServer::lostLine;
using lostXServer::standardOutputToTheTest;

/// The server crashes, and the program's own watch on the display has heard
/// it (so that the step that follows meets a display known to be gone).
void crashTheServerAndLetTheWatchHearIt()
{
    crashTheServerAndHearIt();
    if (!X11DisplayWitness::hungUp(kEndMs)) {
        std::fprintf(stderr, "the watch did not hear the server go\n");
        _exit(4);
    }
}

/// A crash as Qt's on a reply it never got: a write where the process may
/// not write.
void writeWhereNoWriteIsAllowed()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

/// The watch begins while Qt connects (the program's main calls install()
/// before it makes its QApplication, and watchConnections() after).
void whileQtConnects()
{
    standardOutputToTheTest();
    X11DisplayLoss::install();
}

void onceQtIsConnected()
{
    whileQtConnects();
    X11DisplayLoss::watchConnections();
}

// ---- Steps of the start at which the display goes ----

[[noreturn]] void goneBeforeTheWatchBegins()
{
    standardOutputToTheTest();
    crashTheServerAndHearIt();
    X11DisplayLoss::install();
    _exit(3);
}

// As Qt does when it cannot open its connection: it warns, says that no
// platform plugin could be started, and aborts.
[[noreturn]] void goneAsQtConnects()
{
    whileQtConnects();
    crashTheServerAndLetTheWatchHearIt();
    qWarning("could not connect to display");
    qFatal("This application failed to start because no Qt platform plugin could be initialized.");
    _exit(3);
}

// As Qt's handler of a broken Xlib connection does: it warns, then Xlib
// calls exit().
[[noreturn]] void goneAsQtsXlibConnectionBreaks()
{
    whileQtConnects();
    crashTheServerAndLetTheWatchHearIt();
    qWarning("The X11 connection broke: I/O error (code 1)");
    std::exit(1);
}

// Qt warns of its broken connection and calls exit() before the program's
// own watch may have heard the display go.
[[noreturn]] void goneAsQtWarnsAndCallsExit()
{
    whileQtConnects();
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    crashTheServerAndHearIt();
    std::exit(1);
}

// Qt's handler of a broken Xlib connection warns a moment before the watch
// can hear the display go; then Xlib prints its own words and calls exit().
[[noreturn]] void goneAsQtsXlibHandlerWarnsBeforeTheWatchHears()
{
    whileQtConnects();
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(static_cast<pid_t>(std::atoll(std::getenv(lostXServer::kServerVariable))), SIGKILL);
    }).detach();
    qWarning("The X11 connection broke: I/O error (code 1)");
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n", std::getenv("DISPLAY"));
    std::exit(1);
}

[[noreturn]] void goneAsQtCrashesOnAMissingReply()
{
    whileQtConnects();
    crashTheServerAndLetTheWatchHearIt();
    writeWhereNoWriteIsAllowed();
    _exit(3);
}

[[noreturn]] void goneAsALibraryAbortsWhileQtConnects()
{
    whileQtConnects();
    crashTheServerAndLetTheWatchHearIt();
    std::abort();
}

/// A part of the program opens its own connection to the display once it
/// is gone.
template <typename Part> [[noreturn]] void goneAsAPartConnects()
{
    onceQtIsConnected();
    crashTheServerAndLetTheWatchHearIt();
    Part::open();
    _exit(3);
}

struct PointerLayer
{
    static void open() { X11InputLayer layer; }
};
struct TrayWatch
{
    static void open() { X11TrayWatch watch; }
};
struct DesktopWindows
{
    static void open() { X11Desktop desktop; }
};
struct Overlays
{
    static void open() { X11OverlayWindow::available(); }
};

TEST(StartupDisplayLoss, ADisplayLostAtAStepOfTheStartEndsItWithStatusOneAndTheLineAlone)
{
    const struct
    {
        const char* step;
        void (*child)();
    } steps[] = {
        {"the program looked at the display, and it went before the watch began", &goneBeforeTheWatchBegins},
        {"Qt cannot connect and gives up", &goneAsQtConnects},
        {"Qt's Xlib connection breaks, and Xlib calls exit()", &goneAsQtsXlibConnectionBreaks},
        {"Qt warns and calls exit() before the watch hears the display go", &goneAsQtWarnsAndCallsExit},
        {"Qt's Xlib handler warns before the watch hears the display go, then Xlib prints and calls exit()",
         &goneAsQtsXlibHandlerWarnsBeforeTheWatchHears},
        {"Qt crashes on a reply it never got", &goneAsQtCrashesOnAMissingReply},
        {"a library aborts while Qt connects", &goneAsALibraryAbortsWhileQtConnects},
        {"the pointer layer (XTEST) opens its connection", &goneAsAPartConnects<PointerLayer>},
        {"the tray watch opens its connection", &goneAsAPartConnects<TrayWatch>},
        {"the desktop's window queries open their connection", &goneAsAPartConnects<DesktopWindows>},
        {"the overlays open their connection", &goneAsAPartConnects<Overlays>},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        QTemporaryDir home;
        expectOnAServerOfItsOwn(step.child, home, ::testing::ExitedWithCode(1),
                                ::testing::Truly(&lostXServer::isTheLostLineAlone));
    }
}

// ---- What is not the display's loss ----

[[noreturn]] void aWarningWhileQtConnectsToADisplayThatStays()
{
    whileQtConnects();
    qWarning("a warning of Qt's while it connects");
    X11DisplayLoss::watchConnections();
    std::fflush(nullptr);
    _exit(0);
}

[[noreturn]] void qtGivesUpOnADisplayThatStays()
{
    whileQtConnects();
    qWarning("a warning of Qt's while it connects");
    qFatal("Qt gives up");
    _exit(3);
}

[[noreturn]] void qtLeavesWithExitOnADisplayThatStays()
{
    whileQtConnects();
    qWarning("Qt's words on why it leaves");
    std::exit(1);
}

[[noreturn]] void aCrashWhileQtConnectsToADisplayThatStays()
{
    whileQtConnects();
    writeWhereNoWriteIsAllowed();
    _exit(3);
}

bool killedBySegmentationFault(int status)
{
#if KINEMORA_ADDRESS_SANITIZER
    // The sanitizer reports the crash and leaves with its own status.
    return status != 0;
#else
    return ::testing::KilledBySignal(SIGSEGV)(status);
#endif
}

TEST(StartupDisplayLoss, WhatIsNotTheDisplaysLossStaysWhatItWas)
{
    using ::testing::AllOf;
    using ::testing::ContainsRegex;
    using ::testing::Not;
    const auto noLostLine = Not(ContainsRegex("went away"));
    const std::string crashReport =
#if KINEMORA_ADDRESS_SANITIZER
        "AddressSanitizer: SEGV";
#else
        "";
#endif
    const struct
    {
        const char* what;
        void (*child)();
        std::function<bool(int)> ends;
        ::testing::Matcher<const std::string&> output;
    } cases[] = {
        {"a warning while Qt connects is shown once Qt is connected",
         &aWarningWhileQtConnectsToADisplayThatStays, ::testing::ExitedWithCode(0),
         AllOf(ContainsRegex("a warning of Qt's while it connects"), noLostLine)},
        {"Qt's fatal error is shown after its warnings, and Qt aborts", &qtGivesUpOnADisplayThatStays,
         ::testing::KilledBySignal(SIGABRT),
         AllOf(ContainsRegex("a warning of Qt's while it connects(.|\n)*Qt gives up"), noLostLine)},
        {"Qt's words are shown when it calls exit() while it connects", &qtLeavesWithExitOnADisplayThatStays,
         ::testing::ExitedWithCode(1), AllOf(ContainsRegex("Qt's words on why it leaves"), noLostLine)},
        {"a crash while Qt connects stays a crash", &aCrashWhileQtConnectsToADisplayThatStays,
         &killedBySegmentationFault, AllOf(ContainsRegex(crashReport), noLostLine)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        expectOnAServerOfItsOwn(c.child, home, c.ends, c.output);
    }
}

// ---- The socket, and a main thread busy in a step ----

constexpr const char* kSocketName = "pelvaro.socket";

/// The program listens on its socket, and its main thread is held up in a
/// step when the display goes: during the start (as the start waits for the
/// presentation program to say its version), or once its loop runs (as a
/// presentation action waits for a window, at most seconds), after which
/// the loop serves the end with the windows' step. 3 when the program runs
/// on.
[[noreturn]] void goneWhileTheMainThreadWaits(bool loopRuns)
{
    onceQtIsConnected();
    X11DisplayLoss::watchOnAThreadOfItsOwn();
    PVSingleInstance instance;
    if (instance.start() != PVSingleInstance::Role::Primary || !instance.isListening() ||
        !QFile::exists(instance.socketPath())) {
        std::fprintf(stderr, "no socket at %s\n", qPrintable(instance.socketPath()));
        _exit(5);
    }
    static PVProgramEnd end;
    end.listen();
    QObject::connect(&end, &PVProgramEnd::ending, [] { std::fprintf(stderr, "the windows' step\n"); });
    QTimer::singleShot(kEndMs, [] { _exit(3); });
    if (!loopRuns) {
        crashTheServerAndHearIt();
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndMs));
        _exit(3);
    }
    QTimer::singleShot(0, [] {
        crashTheServerAndHearIt();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    PVProgramEnd::run();
}

// During the start the main thread cannot take the windows' step while it
// waits, and there is nothing for it to store yet: the program ends without
// waiting for it. Once the loop runs, the end waits for the main thread's
// step to finish and takes the windows' step. The socket goes either way.
TEST(StartupDisplayLoss, AMainThreadWaitingInAStepDoesNotHoldTheEndUpAndTheSocketGoes)
{
    const struct
    {
        const char* when;
        void (*child)();
        ::testing::Matcher<const std::string&> output;
    } cases[] = {
        {"during the start", [] { goneWhileTheMainThreadWaits(false); },
         ::testing::Truly(&lostXServer::isTheLostLineAlone)},
        {"once the loop runs", [] { goneWhileTheMainThreadWaits(true); },
         ::testing::MatchesRegex(
             "\\[Alert\\] The X display [^ ]* went away: Pelvaro ends\nthe windows' step\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        QTemporaryDir home;
        expectOnAServerOfItsOwn(c.child, home, ::testing::ExitedWithCode(1), c.output);
        EXPECT_FALSE(QFile::exists(home.filePath(QLatin1String(kSocketName)))) << "the socket stays";
    }
}

// ---- The whole program ----

constexpr int kStartMs = 60'000;
// More connections than the start makes: the look, the watch, Qt's, the
// pointer layer's, the desktop's, the tray watch's.
constexpr int kMostConnections = 24;

/// The program's output, stdout and stderr together, without empty lines.
std::string linesOf(QProcess& program)
{
    return QString::fromLocal8Bit(program.readAll())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .join(QLatin1Char('\n'))
        .toStdString();
}

// The display is reached through a relay that drops every connection just
// as the program opens the next one: its look at the display, its watch,
// Qt's connection, and each of its parts' connections in turn, until the
// program has started without opening another.
TEST(StartupDisplayLoss, WhicheverConnectionOfTheStartFindsTheDisplayGoneTheProgramEndsWithOneLine)
{
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty()) << "no X server of the test's own";
    int connection = 1;
    for (; connection <= kMostConnections; ++connection) {
        SCOPED_TRACE("the display goes at connection " + std::to_string(connection));
        DisplayRelay relay(server.name());
        ASSERT_FALSE(relay.name().isEmpty()) << "no free port for the relay";
        relay.dropAllAtConnection(connection);
        QTemporaryDir runtime;
        QTemporaryDir home;
        ASSERT_TRUE(runtime.isValid() && home.isValid());
        QProcess program;
        program.setProcessEnvironment(lostXServer::programEnvironment(relay.name(), runtime, home));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--simulate")});
        ASSERT_TRUE(program.waitForStarted(kStartMs));
        bool started = false;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                started = relay.connections() < connection && server.showsWindowOf(program.processId());
                return started || program.state() == QProcess::NotRunning;
            },
            kStartMs))
            << "neither ended nor started";
        if (started) {
            // The start is over, with fewer connections than that.
            relay.dropAll();
            EXPECT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kEndMs));
            break;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(program.exitCode(), 1);
        // Its first look finds no display to start on; after that, the
        // display it had went away.
        const std::string line = connection == 1
                                     ? QStringLiteral("pelvaro: the X display \"%1\" cannot be opened")
                                           .arg(relay.name())
                                           .toStdString()
                                     : lostLine(relay.name());
        EXPECT_EQ(linesOf(program), line);
        EXPECT_FALSE(QFile::exists(runtime.filePath(QLatin1String(kSocketName)))) << "the socket stays";
    }
    // Its look, its watch and Qt's connection at least were each lost once.
    EXPECT_GT(connection, 3);
    EXPECT_LE(connection, kMostConnections) << "the program never started";
}

// The display stops listening between the program's reading its greeting and
// its first request, on every connection: the request meets a connection
// that its peer shut, and nothing else tells the program.
TEST(StartupDisplayLoss, ADisplayThatStopsListeningAfterItsGreetingEndsTheProgramWithTheLineNotASignal)
{
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty()) << "no X server of the test's own";
    DisplayDeafAfterGreeting display(server.name());
    ASSERT_FALSE(display.name().isEmpty()) << "no free display number";
    QTemporaryDir runtime;
    QTemporaryDir home;
    ASSERT_TRUE(runtime.isValid() && home.isValid());
    QProcess program;
    program.setProcessEnvironment(lostXServer::programEnvironment(display.name(), runtime, home));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(kPelvaroProgram), QStringList());
    ASSERT_TRUE(program.waitForStarted(kStartMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kStartMs))
        << "still running";
    // Its look at the display, and at least one connection after it.
    EXPECT_GT(display.greeted(), 1);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(linesOf(program), lostLine(display.name()));
}

} // namespace
