// The program as a user starts it, twice: the second start hands over to the
// running program, whose settings window comes to the front, and leaves with
// 0; started with --quit it asks the running program to quit. Under a bare X
// server there is no tray, so the settings window shows at launch, and
// closing it leaves the program running. Windows are found through the X server by the process id that Qt
// puts on them, and "in front" is the top of the server's stacking order.

#include "support/buildPaths.h"
#include "ui/base/PVWindowStandardButton.h"
#include "ui/base/PVWindowTitleView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Xlib last: its macros clash with names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Bool
#undef None

namespace {

constexpr int kStartMs = 60'000;

class OpenDisplay
{
  public:
    OpenDisplay() : display_(XOpenDisplay(nullptr)) {}
    ~OpenDisplay()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    OpenDisplay(const OpenDisplay&) = delete;
    OpenDisplay& operator=(const OpenDisplay&) = delete;

    ::Display* get() const { return display_; }

    /// The shown top-level windows, bottom to top.
    std::vector<Window> shownWindows() const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> shown;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
            return shown;
        }
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && attributes.width > 1) {
                shown.push_back(children[i]);
            }
        }
        XFree(children);
        return shown;
    }

    /// The process that made `window`, 0 when it does not say.
    qint64 processOf(Window window) const
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        qint64 pid = 0;
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1 && format == 32) {
            pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pid;
    }

    bool showsWindowOf(qint64 pid) const { return windowCountOf(pid) > 0; }
    int windowCountOf(qint64 pid) const
    {
        int count = 0;
        for (Window window : shownWindows()) {
            count += processOf(window) == pid ? 1 : 0;
        }
        return count;
    }
    /// The top shown window of `pid`, 0 for none.
    Window topWindowOf(qint64 pid) const
    {
        const std::vector<Window> shown = shownWindows();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (processOf(*it) == pid) {
                return *it;
            }
        }
        return 0;
    }
    /// A click of the first button at `local` in `window`, as the X server
    /// gets one from a mouse.
    void click(Window window, QPoint local) const
    {
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), local.x(), local.y(), &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }
    /// Ctrl and `keysym` typed into the window that has the focus.
    void typeWithCtrl(KeySym keysym) const
    {
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode key = XKeysymToKeycode(display_, keysym);
        XTestFakeKeyEvent(display_, control, True, 0);
        XTestFakeKeyEvent(display_, key, True, 0);
        XTestFakeKeyEvent(display_, key, False, 0);
        XTestFakeKeyEvent(display_, control, False, 0);
        XSync(display_, False);
    }

    /// Whether the window with the input focus belongs to `pid`.
    bool focusIsOf(qint64 pid) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // 0 and 1 are "none" and "the window under the pointer".
        return focus > 1 && processOf(focus) == pid;
    }

    /// Whether the top shown window belongs to `pid`.
    bool topWindowIsOf(qint64 pid) const
    {
        const std::vector<Window> shown = shownWindows();
        return !shown.empty() && processOf(shown.back()) == pid;
    }

  private:
    ::Display* display_;
};

class SecondProgram : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(display.get(), nullptr);
        ASSERT_TRUE(runtime.isValid() && home.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        // The version check fails at once instead of looking for a server.
        environment.insert(QStringLiteral("PELVARO_UPDATE_BASE"), QStringLiteral("https://127.0.0.1:1"));
    }

    void TearDown() override
    {
        for (auto& program : programs) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10'000);
            }
        }
    }

    QString socketPath() const { return runtime.filePath(QStringLiteral("pelvaro.socket")); }

    /// A plain client's connection to the running program's socket; -1 when
    /// it cannot be made.
    int connectToTheSocket() const
    {
        const QByteArray path = QFile::encodeName(socketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    /// How many of the connections `fds` the program has ended, once all
    /// but one have ended or the start time is out.
    static std::size_t requestsLetGo(const std::vector<int>& fds)
    {
        std::vector<bool> ended(fds.size(), false);
        std::size_t count = 0;
        // Out of time, the count says how many ended.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (std::size_t i = 0; i < fds.size(); ++i) {
                    char buffer[64];
                    while (!ended[i]) {
                        const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT);
                        if (n > 0) {
                            continue;
                        }
                        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                            ended[i] = true;
                            ++count;
                        }
                        break;
                    }
                }
                return count + 1 >= fds.size();
            },
            kStartMs));
        return count;
    }

    /// Starts the program; `inChild` runs in the child before the program
    /// does (a limit of its own, say).
    QProcess& start(const QStringList& arguments = {}, std::function<void()> inChild = {})
    {
        programs.push_back(std::make_unique<QProcess>());
        QProcess& program = *programs.back();
        if (inChild) {
            program.setChildProcessModifier(inChild);
        }
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(QString::fromUtf8(kPelvaroProgram), arguments);
        EXPECT_TRUE(program.waitForStarted(kStartMs));
        return program;
    }

    /// Starts the program that is to run on, and waits for its window.
    QProcess& startRunning()
    {
        QProcess& program = start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return display.showsWindowOf(program.processId()); }, kStartMs));
        EXPECT_TRUE(QFile::exists(socketPath()));
        return program;
    }

    /// Starts a program that should hand over and leave; its exit status.
    int startAndFinish()
    {
        QProcess& program = start();
        EXPECT_TRUE(program.waitForFinished(kStartMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        return program.exitCode();
    }

    /// A window of the test over everything else.
    Window coverWindow()
    {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        const Window window =
            XCreateWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 1920, 1080, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(display.get(), window);
        XSync(display.get(), False);
        return window;
    }

    static int terminate(QProcess& program)
    {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(kStartMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        return program.exitCode();
    }

    OpenDisplay display;
    QTemporaryDir runtime;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(SecondProgram, HandsOverAndTheRunningProgramsWindowComesToTheFront)
{
    QProcess& running = startRunning();
    // The program maps its window, raises it and, once mapped, gives it the
    // focus, in that order: with the focus there the raise is done, and the
    // cover cannot be raised under it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.focusIsOf(running.processId()); }, kStartMs));
    const Window cover = coverWindow();
    ASSERT_FALSE(display.topWindowIsOf(running.processId()));

    EXPECT_EQ(startAndFinish(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.topWindowIsOf(running.processId()); }, kStartMs));
    EXPECT_EQ(running.state(), QProcess::Running);

    // Once more, with the window closed in between is the in-process
    // tests' part; here the same window comes back over the cover again.
    XRaiseWindow(display.get(), cover);
    XSync(display.get(), False);
    ASSERT_FALSE(display.topWindowIsOf(running.processId()));
    EXPECT_EQ(startAndFinish(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.topWindowIsOf(running.processId()); }, kStartMs));

    EXPECT_EQ(terminate(running), 0);
    EXPECT_FALSE(QFile::exists(socketPath()));
}

// Under a bare X server there is no tray: the window's own close button
// only closes it, without a question, and stores the settings as it closes;
// the program runs on, a second start brings the window back, and Ctrl+Q in
// the window asks the quit question.
TEST_F(SecondProgram, WithoutATrayTheCloseButtonOnlyClosesTheWindowAndCtrlQAsks)
{
    QProcess& running = startRunning();
    const qint64 pid = running.processId();
    const QString settings = home.filePath(QStringLiteral("Pelvaro/DeviceSetting.plist"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(settings); }, kStartMs));
    // Written again as the window closes.
    ASSERT_TRUE(QFile::remove(settings));
    const Window window = display.topWindowOf(pid);
    ASSERT_NE(window, 0u);
    // Its buttons act in the active window: the click comes after the focus,
    // and so after the program heard of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.focusIsOf(pid); }, kStartMs));
    const int closeCentre = PVWindowTitleView::kButtonsLeft + PVWindowStandardButton::kDiameter / 2;
    display.click(window, QPoint(closeCentre, 14)); // the middle of the 28-point title bar
    EXPECT_TRUE(QTest::qWaitFor([&] { return !display.showsWindowOf(pid); }, kStartMs)) << "the window stays";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(settings); }, kStartMs)) << "nothing stored";
    QTest::qWait(1000);
    EXPECT_FALSE(display.showsWindowOf(pid)) << "a window came up after the close: a question?";
    ASSERT_EQ(running.state(), QProcess::Running);

    EXPECT_EQ(startAndFinish(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.topWindowIsOf(pid); }, kStartMs));
    // Typed where the focus is: into the program's window once it has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.focusIsOf(pid); }, kStartMs));
    display.typeWithCtrl(XK_q);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.windowCountOf(pid) == 2; }, kStartMs))
        << "no question over the settings window";
    EXPECT_EQ(terminate(running), 0);
}

TEST_F(SecondProgram, ASocketLeftByAKilledProgramIsTakenOver)
{
    QProcess& killed = startRunning();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kStartMs));
    ASSERT_TRUE(QFile::exists(socketPath()));

    QProcess& next = startRunning();
    EXPECT_EQ(next.state(), QProcess::Running);
    EXPECT_EQ(startAndFinish(), 0);
    EXPECT_EQ(next.state(), QProcess::Running);
    EXPECT_EQ(terminate(next), 0);
}

TEST_F(SecondProgram, QuitWithoutARunningProgramAnswersOne)
{
    QProcess& quit = start({QStringLiteral("--quit")});
    ASSERT_TRUE(quit.waitForFinished(kStartMs));
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(socketPath())) << "asking starts no program";
}

// The answer itself is the in-process tests' part: here the running
// program's user is asked, and the asker waits for the answer.
TEST_F(SecondProgram, QuitPutsTheQuestionToTheRunningProgramsUser)
{
    QProcess& running = startRunning();
    ASSERT_EQ(display.windowCountOf(running.processId()), 1);
    QProcess& quit = start({QStringLiteral("--quit")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.windowCountOf(running.processId()) == 2; }, kStartMs))
        << "the question comes over the settings window";
    EXPECT_TRUE(display.topWindowIsOf(running.processId()));
    QTest::qWait(200);
    EXPECT_EQ(quit.state(), QProcess::Running) << "the asker waits for the user";

    // A program that goes without answering has not been quit by the asker.
    running.kill();
    ASSERT_TRUE(running.waitForFinished(kStartMs));
    ASSERT_TRUE(quit.waitForFinished(kStartMs));
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 1);
}

// A client of the same user that connects 40 times and says nothing does
// not stop a real caller: a second start hands over and `pelvaro --quit`
// reaches the program's user, as soon as each is started.
TEST_F(SecondProgram, FortyIdleConnectionsStopNeitherASecondStartNorAQuit)
{
    QProcess& running = startRunning();
    std::vector<int> held;
    for (int i = 0; i < 40; ++i) {
        held.push_back(connectToTheSocket());
        ASSERT_GE(held.back(), 0) << i;
    }

    EXPECT_EQ(startAndFinish(), 0) << "a second start hands over";
    QProcess& quit = start({QStringLiteral("--quit")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.windowCountOf(running.processId()) == 2; }, kStartMs))
        << "the question comes over the settings window";
    EXPECT_EQ(quit.state(), QProcess::Running) << "the asker waits for the user";

    for (const int fd : held) {
        ::close(fd);
    }
    EXPECT_EQ(terminate(running), 0);
}

// A client of the same user that holds 2,000 quit requests open must not
// take the program's descriptors: the program runs with 256 of them here,
// one request is held for its question and the others are answered at once.
// The socket keeps working: --quit reaches the program and a second start
// finds it.
TEST_F(SecondProgram, AFloodOfQuitRequestsLeavesTheSocketWorking)
{
    constexpr rlim_t kProgramDescriptors = 256;
    constexpr int kRequests = 2'000;
    rlimit own = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < kRequests + 256) {
        GTEST_SKIP() << "this test needs " << kRequests + 256 << " descriptors; the hard limit is " << own.rlim_max;
    }
    const rlimit savedOwn = own;
    own.rlim_cur = std::max<rlim_t>(own.rlim_cur, kRequests + 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);

    QProcess& running = start({}, [] {
        const rlimit few = {kProgramDescriptors, kProgramDescriptors};
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.showsWindowOf(running.processId()); }, kStartMs));
    ASSERT_TRUE(QFile::exists(socketPath()));
    QFile limits(QStringLiteral("/proc/%1/limits").arg(running.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Max open files +256 +256 "))
                    .match(QString::fromLatin1(limits.readAll()))
                    .hasMatch());

    std::vector<int> held;
    for (int i = 0; i < kRequests; ++i) {
        held.push_back(connectToTheSocket());
        ASSERT_GE(held.back(), 0) << i;
        ASSERT_EQ(::write(held.back(), "quit\n", 5), 5) << i;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.windowCountOf(running.processId()) == 2; }, kStartMs))
        << "the question is put once";
    // Every request but the one held for the question is answered and let
    // go. Waiting for that first keeps the next caller's answer from
    // hanging on how fast a slow (sanitised, busy) machine works through
    // the flood: the caller waits only seconds for it.
    EXPECT_EQ(requestsLetGo(held), held.size() - 1) << "the others are answered at once";

    QProcess quit;
    quit.setProcessEnvironment(environment);
    quit.start(QString::fromUtf8(kPelvaroProgram), {QStringLiteral("--quit")});
    ASSERT_TRUE(quit.waitForFinished(kStartMs));
    EXPECT_EQ(quit.exitCode(), 1);
    EXPECT_TRUE(quit.readAllStandardError().contains("already asking whether to quit")) << "it reached the program";

    EXPECT_EQ(startAndFinish(), 0) << "a second start hands over";
    EXPECT_EQ(running.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(socketPath()));

    for (const int fd : held) {
        ::close(fd);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &savedOwn), 0);
    EXPECT_EQ(startAndFinish(), 0);
    EXPECT_EQ(terminate(running), 0);
}

} // namespace
