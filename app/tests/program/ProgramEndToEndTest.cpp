// The application end to end on the test's own X server. The whole program
// (`pelvaro --simulate`) against stand-in Impress windows; and, in child
// processes of this test (the worker threads start once per process), the
// program's launch on a simulated receiver with the settings window on top:
// the mode report follows the button mode chosen in the window, and a choice
// made in the window is there again after a restart.

#include "StandInWindows.h"
#include "StubPrograms.h"
#include "application/PVAppDelegate.h"
#include "device/modeReport.h"
#include "device/presenterState.h"
#include "platform/PVProgramEnd.h"
#include "platform/PVWindowCloseWatcher.h"
#include "settings/PVDevice.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVModelManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPropertyList.h"
#include "simulation/SimulatedPresenterBackend.h"
#include "support/ButtonPause.h"
#include "support/DamagedPropertyLists.h"
#include "support/buildPaths.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"
#include "ui/controls/PVOptionButton.h"
#include "ui/pages/PVButtonSettingViewController.h"
#include "ui/pages/PVPointerStyleViewController.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainViewModelAdapter.h"
#include "ui/window/PVMainWindowController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

// Last: their macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// ---- The whole program against stand-in Impress windows ----

TEST(WholeProgram, InBlackoutModeTheSimulatedClickStartsImpresssShowAndBlanksIt50MsLater)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("runtime")));
    // Private, or the program falls back to a runtime folder shared with
    // every program of the user running meanwhile.
    ASSERT_TRUE(QFile::setPermissions(data.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // LibreOffice's program, as far as the program asks it anything.
    StubPrograms libreOffice;
    libreOffice.write(QStringLiteral("bin"), QStringLiteral("soffice"),
                      QStringLiteral("echo 'LibreOffice 7.4.7.2 40(Build:2)'"));
    StandInWindows impress;
    const unsigned long document = impress.document();
    impress.focus(document);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings and the single-instance socket of this run only.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VNX_LOG_GLOBAL_LEVEL"), QStringLiteral("OFF"));
    environment.insert(QStringLiteral("PATH"),
                       libreOffice.path(QStringLiteral("bin")) + QLatin1Char(':') + environment.value("PATH"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--simulate")});
    ASSERT_TRUE(program.waitForStarted());

    // Impress maps its show window when F5 reaches the document.
    unsigned long show = 0;
    unsigned long f5AtMs = 0;
    unsigned long bAtMs = 0;
    const auto deadline = SteadyClock::now() + 90s;
    while (bAtMs == 0 && SteadyClock::now() < deadline && program.state() == QProcess::Running) {
        for (const StandInWindows::Key& key : impress.pressedKeys()) {
            if (key.keysym == XK_F5 && key.window == document && show == 0) {
                f5AtMs = key.serverTimeMs;
                show = impress.placedShow(QRect(0, 0, 1920, 1080));
            } else if (key.keysym == XK_b && show != 0 && key.window == show) {
                bAtMs = key.serverTimeMs;
            }
        }
        std::this_thread::sleep_for(2ms);
    }
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30'000));
    const std::string output = program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    ASSERT_NE(show, 0u) << "no F5 reached the document\n" << output;
    ASSERT_NE(bAtMs, 0u) << "no \"b\" reached the show\n" << output;
    EXPECT_GE(bAtMs - f5AtMs, 50u);
}

// ---- The launch in a child process, with the settings window ----

/// The simulated receiver, recording the output reports sent to it with the
/// time they were sent.
class RecordingReceiver final : public HidBackend
{
  public:
    explicit RecordingReceiver(PresenterScenario scenario) : inner_(std::move(scenario)) {}

    struct Write
    {
        SteadyClock::time_point at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Write> writes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

    std::vector<HidDeviceInfo> enumerate(int v, int p, int page, int usage) override
    {
        return inner_.enumerate(v, p, page, usage);
    }
    HidOpenResult open(const std::string& path, HidDeviceHandle& handle) override { return inner_.open(path, handle); }
    int readAny(const std::vector<HidDeviceHandle>& handles, HidDeviceHandle& from, uint8_t* buffer, size_t length,
                int timeoutMs) override
    {
        return inner_.readAny(handles, from, buffer, length, timeoutMs);
    }
    int write(HidDeviceHandle handle, const uint8_t* data, size_t length) override
    {
        const int written = inner_.write(handle, data, length);
        if (written > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            writes_.push_back({SteadyClock::now(), std::vector<uint8_t>(data, data + length)});
        }
        return written;
    }
    void close(HidDeviceHandle handle) override { inner_.close(handle); }
    int64_t nowMicroseconds() override { return inner_.nowMicroseconds(); }
    void sleepMicroseconds(int64_t duration) override { inner_.sleepMicroseconds(duration); }
    void interrupt() override { inner_.interrupt(); }

  private:
    SimulatedPresenterBackend inner_;
    mutable std::mutex mutex_;
    std::vector<Write> writes_;
};

/// A presenter that pairs, reports its battery and rests for a moment, then
/// goes quiet: the reader opens the receiver again every so often, each time
/// with a burst of mode reports.
PresenterScenario quietPresenter()
{
    PresenterScenario scenario({.deviceNumber = 0x44, .motion = {.seed = 5, .accNoise = 0.02, .gyroNoise = 0.002}});
    scenario.identity().paired().battery(60).still(0.5);
    return scenario;
}

/// In the child: waits up to 30 s for `done`, running the event loop.
bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30'000);
}

[[noreturn]] void finish(bool passed, const std::string& why)
{
    if (!passed) {
        std::fprintf(stderr, "%s\n", why.c_str());
    }
    std::fflush(nullptr);
    _exit(passed ? 0 : 3);
}

/// In the child: the settings in a fresh folder for the rest of its life;
/// without one it ends, since the program would store into the user's own.
void useFreshSettingsFolder()
{
    static QTemporaryDir data;
    if (!data.isValid()) {
        finish(false, "no settings folder of its own");
    }
    setenv("XDG_DATA_HOME", data.path().toUtf8().constData(), 1);
}

/// In the child: the program's launch on `receiver`, then the settings
/// window shown on the button setting tab once the receiver is there.
struct LaunchedWithWindow
{
    explicit LaunchedWithWindow(HidBackend* receiver)
    {
        setenv("VNX_LOG_GLOBAL_LEVEL", "OFF", 1);
        PVWindowCloseWatcher::install();
        PVAppDelegate& delegate = PVAppDelegate::shareInstance();
        delegate.launchParts = PVLaunchParts::application(receiver);
        delegate.launchPresenterRuntime();
        controller.showWindow();
        const PVGlobalObjectManager& globals = PVGlobalObjectManager::sharedInstance();
        if (!QTest::qWaitForWindowActive(controller.window()) || !waitFor([&] { return globals.dongleInsert(); })) {
            finish(false, "the window or the receiver did not come");
        }
        if (!waitForTheButtonsPause()) {
            finish(false, "the buttons' pause did not end");
        }
    }

    void chooseButtonMode(quint64 mode)
    {
        auto* page = qobject_cast<PVButtonSettingViewController*>(
            controller.contentViewController()->viewControllers().at(0));
        for (PVOptionButton* option : page->optionButtons()) {
            if (option->tagInteger() == mode) {
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 5));
                return;
            }
        }
        finish(false, "no option for mode " + std::to_string(mode));
    }

    PVMainViewModelAdapter model;
    PVMainWindowController controller{model};
};

[[noreturn]] void modeReportFollowsTheWindow()
{
    useFreshSettingsFolder();
    // Read by the reader thread for the life of the process: never freed.
    auto* receiver = new RecordingReceiver(quietPresenter());
    LaunchedWithWindow launched(receiver);
    constexpr size_t kModeByte = 8;
    const auto lastByte = [&] {
        const auto writes = receiver->writes();
        return writes.empty() ? -1 : int(writes.back().bytes.at(kModeByte));
    };
    // The stored mode is blackout: buttons only.
    if (lastByte() != modeReportFor(true).bytes[kModeByte]) {
        finish(false, "the first burst carries " + std::to_string(lastByte()));
    }
    const auto chosenAt = SteadyClock::now();
    launched.chooseButtonMode(2); // cursor: buttons and motion
    const bool next = waitFor([&] {
        for (const auto& write : receiver->writes()) {
            if (write.at > chosenAt) {
                return true;
            }
        }
        return false;
    });
    int firstAfter = -1;
    for (const auto& write : receiver->writes()) {
        if (write.at > chosenAt) {
            firstAfter = write.bytes.at(kModeByte);
            break;
        }
    }
    finish(next && firstAfter == modeReportFor(false).bytes[kModeByte],
           "the next burst carries " + std::to_string(firstAfter));
}

TEST(ProgramWithWindow, TheModeReportsNextBurstCarriesTheButtonModeChosenInTheWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(modeReportFollowsTheWindow(), ::testing::ExitedWithCode(0), "");
}

[[noreturn]] void chooseAndClose(const std::string& data)
{
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    LaunchedWithWindow launched(new SimulatedPresenterBackend(quietPresenter()));
    launched.chooseButtonMode(4);
    launched.controller.window()->close();
    finish(PVModelManager::sharedInstance().settingDevice().buttonSetting.value() == 4, "the click chose nothing");
}

[[noreturn]] void startAgainAndLook(const std::string& data)
{
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    LaunchedWithWindow launched(new SimulatedPresenterBackend(quietPresenter()));
    const quint64 mode = PVModelManager::sharedInstance().settingDevice().buttonSetting.value();
    auto* page = qobject_cast<PVButtonSettingViewController*>(
        launched.controller.contentViewController()->viewControllers().at(0));
    finish(mode == 4 && page->buttonMode() == 4 && buttonOnlyMode.load() == 0,
           "after the restart: mode " + std::to_string(mode) + ", page " + std::to_string(page->buttonMode()) +
               ", buttonOnlyMode " + std::to_string(buttonOnlyMode.load()));
}

TEST(ProgramWithWindow, AButtonModeChosenInTheWindowIsThereAfterARestart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The children run this body again from the start: the folder is named
    // by the parent, through the environment the children inherit.
    static const char* const kVariable = "PELVARO_TEST_RESTART_HOME";
    std::unique_ptr<QTemporaryDir> made;
    if (std::getenv(kVariable) == nullptr) {
        made = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(made->isValid());
        setenv(kVariable, made->path().toUtf8().constData(), 1);
    }
    const std::string data = std::getenv(kVariable);
    EXPECT_EXIT(chooseAndClose(data), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(startAgainAndLook(data), ::testing::ExitedWithCode(0), "");
    unsetenv(kVariable);
}

// ---- Leaving on SIGTERM, from inside an alert; starting over damaged settings ----

/// Whether a viewable top-level window as wide as the application's alert is
/// on the display: no other window of the program has that width.
bool alertWindowShown()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes;
            shown = XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width == PVAlertViewController::kWidth;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

/// The whole program with its settings under `data`, in the environment's
/// session plus `extra`; LibreOffice's program is a stand-in from `stubs`,
/// as the real one may take long to answer on a busy machine.
void startProgram(QProcess& program, StubPrograms& stubs, const QString& data,
                  const QMap<QString, QString>& extra = {})
{
    // A runtime folder open to others is refused for one shared by every
    // program of the user, where a program running meanwhile would take
    // this one's start for a second start.
    QDir().mkpath(data + QStringLiteral("/runtime"));
    QFile::setPermissions(data + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    stubs.write(QStringLiteral("bin"), QStringLiteral("soffice"), QStringLiteral("echo 'LibreOffice 7.4.7.2 40(Build:2)'"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       stubs.path(QStringLiteral("bin")) + QLatin1Char(':') + environment.value("PATH"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("VNX_LOG_GLOBAL_LEVEL"), QStringLiteral("OFF"));
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        environment.insert(it.key(), it.value());
    }
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--simulate")});
}

/// Waits (a minute at most, start-up on a loaded machine included) for the
/// program's alert, then sends SIGTERM: the program must end by itself with
/// status 0 within a few seconds.
void alertThenSigterm(QProcess& program)
{
    const auto deadline = SteadyClock::now() + 60s;
    while (!alertWindowShown() && SteadyClock::now() < deadline && program.state() == QProcess::Running) {
        // Reads what the program prints meanwhile: a full pipe would stop it.
        program.waitForReadyRead(20);
    }
    ASSERT_TRUE(alertWindowShown()) << program.readAll().toStdString();
    const auto sent = SteadyClock::now();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(15'000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - sent);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(ended) << "still running 15 s after SIGTERM\n" << output;
    EXPECT_LT(took.count(), 5000) << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
}

TEST(WholeProgram, SigtermEndsItWhileTheWaylandAlertIsOpen)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    StubPrograms stubs;
    QProcess program;
    // The session alert of a Wayland session; the program itself still talks
    // to this X server.
    startProgram(program, stubs, data.path(), {{QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}});
    ASSERT_TRUE(program.waitForStarted());
    alertThenSigterm(program);
}

TEST(WholeProgram, DamagedSettingsAreSetAsideToldAndReplacedByTheDefaults)
{
    struct Case
    {
        const char* name;
        QByteArray bytes; // empty: a FIFO
    };
    const Case cases[] = {
        {"XML of 100,000 nested arrays", nestedArraysXml(100'000)},
        {"binary of 100,000 nested arrays", nestedArraysBinary(100'000)},
        {"NUL byte inside a string", nulInsideStringXml()},
        {"FIFO", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString document = data.path() + QStringLiteral("/data/Pelvaro");
        const QString settings = document + QStringLiteral("/DeviceSetting.plist");
        ASSERT_TRUE(QDir().mkpath(document));
        if (c.bytes.isEmpty()) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        } else {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        StubPrograms stubs;
        QProcess program;
        startProgram(program, stubs, data.path());
        ASSERT_TRUE(program.waitForStarted());
        // The alert says where the file is kept; the logout ends it.
        alertThenSigterm(program);

        EXPECT_EQ(QDir(document)
                      .entryList({QStringLiteral("DeviceSetting-unreadable-*.plist")},
                                 QDir::AllEntries | QDir::System | QDir::Hidden)
                      .size(),
                  1);
        ASSERT_TRUE(QFileInfo(settings).isFile());
        const QVariantMap general = PVPropertyList::readFile(settings)
                                        .toMap()
                                        .value(QStringLiteral("Device_Status"))
                                        .toList()
                                        .value(0)
                                        .toMap();
        EXPECT_EQ(general.value(QStringLiteral("serial_id")).toString(), QStringLiteral("General"));
        QVariantMap defaults = PVDevice::defalutDeviceDict();
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            EXPECT_EQ(general.value(it.key()).toULongLong(), it.value().toULongLong())
                << qPrintable(it.key());
        }
    }
}

/// In the child: the launch wired as the program's main wires it, the
/// pointer speed edited, the reset question open; then SIGTERM.
[[noreturn]] void sigtermDuringTheResetQuestion()
{
    useFreshSettingsFolder();
    PVProgramEnd end;
    if (!end.listen()) {
        finish(false, "no signal handler");
    }
    LaunchedWithWindow launched(new SimulatedPresenterBackend(quietPresenter()));
    PVAppDelegate::shareInstance().closeWindowsAtTheEnd(end);
    PVModelManager::sharedInstance().settingDevice().pointerSpeed.set(4);
    auto* page = qobject_cast<PVPointerStyleViewController*>(
        launched.controller.contentViewController()->viewControllers().at(1));
    QTimer::singleShot(0, page, [page] { page->resetButtonAction(); });
    std::optional<SteadyClock::time_point> sentAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&sentAt] {
        if (!sentAt && PVAlertViewController::currentAlert() != nullptr) {
            sentAt = SteadyClock::now();
            std::raise(SIGTERM);
        }
    });
    poll.start(10);
    QTimer::singleShot(60'000, [] { finish(false, "still running a minute later"); });
    const int status = QApplication::exec();
    if (!sentAt) {
        finish(false, "the loop ended before the question came");
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - *sentAt);
    const QVariantMap general = PVPropertyList::readFile(PVPlistManager::settingsFilePath())
                                    .toMap()
                                    .value(QStringLiteral("Device_Status"))
                                    .toList()
                                    .value(0)
                                    .toMap();
    const qulonglong speed = general.value(QStringLiteral("pointer_speed")).toULongLong();
    finish(status == 0 && took.count() < 5000 && speed == 4,
           "status " + std::to_string(status) + " after " + std::to_string(took.count()) +
               " ms, stored speed " + std::to_string(speed));
}

TEST(ProgramWithWindow, SigtermWithTheResetQuestionOpenClosesTheWindowKeepsTheSettingsAndExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sigtermDuringTheResetQuestion(), ::testing::ExitedWithCode(0), "");
}

/// In the child: the launch with the settings window open, the button mode
/// changed in it or nothing; the settings file edited by hand as an editor
/// saves it (the speed and a key of the user's own); then SIGTERM, which
/// closes the window and stores it. Both the window's change and the edit
/// are in the file.
[[noreturn]] void sigtermAfterAHandEdit(bool modeChanged, bool inPlace)
{
    useFreshSettingsFolder();
    PVProgramEnd end;
    if (!end.listen()) {
        finish(false, "no signal handler");
    }
    LaunchedWithWindow launched(new SimulatedPresenterBackend(quietPresenter()));
    PVAppDelegate::shareInstance().closeWindowsAtTheEnd(end);
    if (modeChanged) {
        launched.chooseButtonMode(2);
    }
    const QString path = PVPlistManager::settingsFilePath();
    QVariantMap root = PVPropertyList::readFile(path).toMap();
    QVariantList devices = root.value(QStringLiteral("Device_Status")).toList();
    QVariantMap general = devices.value(0).toMap();
    general.insert(QStringLiteral("pointer_speed"), 1);
    general.insert(QStringLiteral("note"), QStringLiteral("mine"));
    devices[0] = general;
    root.insert(QStringLiteral("Device_Status"), devices);
    const QByteArray edited = PVPropertyList::toXml(root);
    QFile file(inPlace ? path : path + QStringLiteral("~"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(edited) != edited.size()) {
        finish(false, "the edit could not be written");
    }
    file.close();
    if (!inPlace &&
        ::rename(QFile::encodeName(path + QStringLiteral("~")).constData(), QFile::encodeName(path).constData()) != 0) {
        finish(false, "the edit could not be renamed over the file");
    }
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(60'000, [] { finish(false, "still running a minute later"); });
    const int status = QApplication::exec();
    const QVariantMap stored = PVPropertyList::readFile(path)
                                   .toMap()
                                   .value(QStringLiteral("Device_Status"))
                                   .toList()
                                   .value(0)
                                   .toMap();
    const qulonglong speed = stored.value(QStringLiteral("pointer_speed")).toULongLong();
    const qulonglong mode = stored.value(QStringLiteral("button_setting")).toULongLong();
    const QString note = stored.value(QStringLiteral("note")).toString();
    finish(status == 0 && speed == 1 && note == QStringLiteral("mine") && mode == (modeChanged ? 2 : 0),
           "status " + std::to_string(status) + ", stored speed " + std::to_string(speed) + ", mode " +
               std::to_string(mode) + ", note \"" + note.toStdString() + "\"");
}

class SigtermAfterAHandEdit : public ::testing::TestWithParam<std::tuple<bool, bool>>
{
};

TEST_P(SigtermAfterAHandEdit, TheWindowClosedAtTheEndStoresItsChangeOnTopOfTheEdit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sigtermAfterAHandEdit(std::get<0>(GetParam()), std::get<1>(GetParam())),
                ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(ProgramWithWindow, SigtermAfterAHandEdit,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "ModeChanged" : "NothingChanged") +
                                    (std::get<1>(info.param) ? "EditedInPlace" : "EditedAsANewFile");
                         });

} // namespace
