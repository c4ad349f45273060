/*
 * Helpers for tests that run the program on an X server of their own and then kill that server. In
 * the parent, expectOnAServerOfItsOwn starts the server and exports its display, its pid and the
 * folders through scoped environment variables. The child inherits these variables, reads the pid
 * back and SIGKILLs the server. Other helpers build the line the program prints when it loses the
 * display, and check that the output is that line alone.
 */
#include "program/LostXServer.h"

#include "platform/PVProgramEnd.h"
#include "platform/X11DisplayLoss.h"
#include "support/OwnXServer.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

using lostXServer::kServerVariable;
using lostXServer::ScopedVariable;

pid_t serverOfTheTest()
{
    // Reads the pid that expectOnAServerOfItsOwn exported in the parent.
    return static_cast<pid_t>(std::atoll(std::getenv(kServerVariable)));
}

} // namespace

lostXServer::ScopedVariable::ScopedVariable(const char* name, const QString& value) : name_(name)
{
    // Keeps the earlier value so the destructor can restore it, or unset the variable if there was
    // none.
    if (const char* before = std::getenv(name)) {
        before_ = before;
    }
    setenv(name, value.toLocal8Bit().constData(), 1);
}

lostXServer::ScopedVariable::~ScopedVariable()
{
    if (before_.has_value()) {
        setenv(name_, before_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

std::string lostXServer::lostLine(const QString& display)
{
    // kLostLine takes the display's name as its one %s, after the "[Alert] " prefix.
    return "[Alert] " + QString::asprintf(X11DisplayLoss::kLostLine, qPrintable(display)).toStdString();
}

QProcessEnvironment lostXServer::programEnvironment(const QString& display, const QTemporaryDir& runtime,
                                                    const QTemporaryDir& home)
{
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    // Starts from the test's own environment and overrides only these entries.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("VNX_LOG_GLOBAL_LEVEL"), QStringLiteral("OFF"));
    environment.insert(QStringLiteral("PELVARO_UPDATE_BASE"), QStringLiteral("https://127.0.0.1:1"));
    return environment;
}

bool lostXServer::isTheLostLineAlone(const std::string& output)
{
    // The line's words before and after the display's name.
    const std::string marker = "\x01";
    // Formats the line around a placeholder byte, then splits it into the text before and after
    // the display's name.
    const std::string line = lostLine(QString::fromStdString(marker));
    const std::string before = line.substr(0, line.find(marker));
    const std::string after = line.substr(line.find(marker) + marker.size()) + "\n";
    // The size check requires a non-empty name between the two parts. The newline check allows
    // only the final newline, so the output is a single line. The space check keeps the name to
    // one word.
    return output.size() > before.size() + after.size() && output.starts_with(before) &&
           output.ends_with(after) && output.find('\n') == output.size() - 1 &&
           output.substr(before.size(), output.size() - before.size() - after.size()).find(' ') ==
               std::string::npos;
}

void lostXServer::crashTheServer()
{
    ::kill(serverOfTheTest(), SIGKILL);
    // Exits with status 3 if the program has not ended kEndMs after the kill.
    QTimer::singleShot(kEndMs, [] { _exit(3); });
    PVProgramEnd::run();
}

void lostXServer::crashTheServerAndHearIt()
{
    // Opened before the kill, so this socket hangs up once the server dies.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    ::kill(serverOfTheTest(), SIGKILL);
    pollfd hangUp = {xcb_get_file_descriptor(probe), POLLRDHUP, 0};
    // poll returns 1 only if the hang-up comes within kEndMs; otherwise the child exits with
    // status 4.
    if (::poll(&hangUp, 1, kEndMs) != 1) {
        std::fprintf(stderr, "the server did not go\n");
        _exit(4);
    }
}

void lostXServer::standardOutputToTheTest()
{
    // Flushes what stdout has buffered, then points stdout at stderr, which is the stream
    // EXPECT_EXIT matches.
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

void lostXServer::expectOnAServerOfItsOwn(void (*child)(), const QTemporaryDir& home,
                                          const std::function<bool(int)>& ends,
                                          const ::testing::Matcher<const std::string&>& output)
{
    // With the threadsafe style the child re-runs the test binary. It finds kServerVariable
    // already set, so it skips starting a server and goes straight to child().
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<OwnXServer> server;
    std::optional<ScopedVariable> variables[4];
    if (std::getenv(kServerVariable) == nullptr) {
        server.emplace();
        ASSERT_FALSE(server->name().isEmpty());
        ASSERT_TRUE(home.isValid());
        variables[0].emplace("DISPLAY", server->name());
        variables[1].emplace("XDG_DATA_HOME", home.path());
        // The runtime folder is the same folder as the home folder.
        variables[2].emplace("XDG_RUNTIME_DIR", home.path());
        variables[3].emplace(kServerVariable, QString::number(server->pid()));
    }
    // The server and the variables live through the child's run and are torn down when this
    // function returns.
    EXPECT_EXIT(child(), ends, output);
}

void lostXServer::expectStatusOneOnAServerOfItsOwn(void (*child)(), const QTemporaryDir& home,
                                                   const ::testing::Matcher<const std::string&>& output)
{
    expectOnAServerOfItsOwn(child, home, ::testing::ExitedWithCode(1), output);
}
