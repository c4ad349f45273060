#include "application/PVSingleInstance.h"
#include "platform/PVAbruptExitFiles.h"
#include "platform/PVLocalListener.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Role = PVSingleInstance::Role;

/// The address of the local socket at `path`.
sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return address;
}

/// Connects the local socket `fd` to `path` as a plain client would.
bool connectTo(int fd, const QString& path)
{
    const sockaddr_un address = addressOf(path);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

/// Binds the local socket `fd` to `path`, as another program would.
bool bindTo(int fd, const QString& path)
{
    const sockaddr_un address = addressOf(path);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

/// Qt writes a lock file out to the disk with fdatasync() before tryLock()
/// returns: the test program's own definition holds that write, for the lock
/// file the test names, until the test lets it go.
struct HeldLockWrite
{
    std::mutex mutex;
    std::condition_variable changed;
    std::string path;
    bool holding = false;
    bool released = false;
};
HeldLockWrite heldLockWrite;

bool isFileAt(int fd, const std::string& path)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::string(target, static_cast<size_t>(length)) == path;
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    std::unique_lock<std::mutex> lock(heldLockWrite.mutex);
    if (!heldLockWrite.path.empty() && isFileAt(fd, heldLockWrite.path)) {
        heldLockWrite.holding = true;
        heldLockWrite.changed.notify_all();
        heldLockWrite.changed.wait_for(lock, std::chrono::seconds(60), [] { return heldLockWrite.released; });
    }
    lock.unlock();
    return next(fd);
}

namespace {

class SingleInstance : public ::testing::Test
{
  protected:
    // The socket, which the tests remove, lies in `folder`.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString socketPath() const { return folder.filePath(QStringLiteral("pelvaro.socket")); }

    /// Starts a later program's guard on a thread of its own (the running
    /// one answers from this thread's event loop) and waits for its role.
    Role startLater(QString* error = nullptr)
    {
        std::future<Role> role = std::async(std::launch::async, [this, error] {
            PVSingleInstance later(socketPath());
            return later.start(error);
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&role] { return role.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            PVSingleInstance::kHandOverTimeoutMs * 3));
        return role.get();
    }

    /// Sends `bytes` as a later program would and gives back what came back
    /// before the running program hung up.
    QByteArray exchange(const QByteArray& bytes)
    {
        std::future<QByteArray> answer = std::async(std::launch::async, [this, bytes] {
            QLocalSocket socket;
            socket.connectToServer(socketPath());
            if (!socket.waitForConnected(2'000)) {
                return QByteArray("not connected");
            }
            socket.write(bytes);
            socket.waitForBytesWritten(2'000);
            QByteArray received;
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3'000)) {
                received += socket.readAll();
            }
            return received + socket.readAll();
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000));
        return answer.get();
    }

    QString lockPath() const { return socketPath() + QStringLiteral(".lock"); }

    /// Puts another program's lock where this program's was.
    void putAnotherProgramsLock()
    {
        QFile::remove(lockPath());
        QFile other(lockPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("1\npelvaro\nanother-host\n");
    }

    /// A later program leaves as at a lost display while Qt writes its lock
    /// out to the disk, after `replaced` put another program's lock in its
    /// place; whether the lock file stayed, or nothing if the moment never
    /// came.
    std::optional<bool> leaveWhileTheLockIsWrittenOut(bool replaced)
    {
        {
            const std::lock_guard<std::mutex> lock(heldLockWrite.mutex);
            heldLockWrite.path = QFile::encodeName(lockPath()).toStdString();
            heldLockWrite.holding = false;
            heldLockWrite.released = false;
        }
        std::future<Role> role = std::async(std::launch::async, [this] {
            PVSingleInstance later(socketPath());
            return later.start();
        });
        std::optional<bool> stayed;
        {
            std::unique_lock<std::mutex> lock(heldLockWrite.mutex);
            if (heldLockWrite.changed.wait_for(lock, std::chrono::seconds(30),
                                               [] { return heldLockWrite.holding; })) {
                stayed = false;
            }
        }
        if (stayed.has_value()) {
            if (replaced) {
                putAnotherProgramsLock();
            }
            PVAbruptExitFiles::removeAll();
            stayed = QFile::exists(lockPath());
        }
        {
            const std::lock_guard<std::mutex> lock(heldLockWrite.mutex);
            heldLockWrite.path.clear();
            heldLockWrite.released = true;
            heldLockWrite.changed.notify_all();
        }
        EXPECT_EQ(role.get(), Role::Primary);
        return stayed;
    }

    /// A later program leaves as at a lost display while it holds its lock
    /// and looks for a running program; the running one makes it leave once
    /// it has connected and then hangs up without an answer.
    std::optional<bool> leaveWhileTheLockIsHeld(bool replaced)
    {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_TRUE(bindTo(listening, socketPath()));
        EXPECT_EQ(::listen(listening, 1), 0);
        std::future<std::optional<bool>> lockStayed = std::async(std::launch::async, [&] {
            std::optional<bool> stayed;
            pollfd caller = {listening, POLLIN, 0};
            if (::poll(&caller, 1, PVSingleInstance::kHandOverTimeoutMs) != 1) {
                return stayed;
            }
            const int connection = ::accept(listening, nullptr, nullptr);
            if (replaced) {
                putAnotherProgramsLock();
            }
            PVAbruptExitFiles::removeAll();
            stayed = QFile::exists(lockPath());
            ::close(connection);
            return stayed;
        });
        PVSingleInstance later(socketPath());
        EXPECT_EQ(later.start(), Role::Failed);
        const std::optional<bool> stayed = lockStayed.get();
        ::close(listening);
        return stayed;
    }

    QTemporaryDir folder;
};

TEST_F(SingleInstance, LaterProgramsHandOverToTheRunningOne)
{
    PVSingleInstance running(socketPath());
    int reopens = 0;
    QObject::connect(&running, &PVSingleInstance::reopenRequested, [&reopens] { ++reopens; });
    ASSERT_EQ(running.start(), Role::Primary);
    EXPECT_TRUE(running.isListening());
    EXPECT_TRUE(QFile::exists(socketPath()));

    for (int later = 1; later <= 3; ++later) {
        QString error;
        EXPECT_EQ(startLater(&error), Role::HandedOver) << error.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return reopens == later; }, 5'000));
    }
    EXPECT_TRUE(running.isListening());
}

TEST_F(SingleInstance, TheSocketGoesWithTheRunningProgramAndTheNextOneRuns)
{
    {
        PVSingleInstance first(socketPath());
        ASSERT_EQ(first.start(), Role::Primary);
    }
    EXPECT_FALSE(QFile::exists(socketPath()));
    PVSingleInstance next(socketPath());
    EXPECT_EQ(next.start(), Role::Primary);
    EXPECT_TRUE(next.isListening());
}

// A program that leaves without its destructors (its display went) takes
// its socket along, but not a file that another program put at the path.
TEST_F(SingleInstance, AnAbruptExitTakesTheSocketAlongButNotAnotherProgramsFile)
{
    // Its socket file taken away, and another made at the path.
    const auto socketOfAnotherProgram = [this] {
        ::unlink(QFile::encodeName(socketPath()).constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_TRUE(bindTo(fd, socketPath()));
        ::close(fd);
    };
    const struct
    {
        const char* what;
        bool ownSocket;
        bool stopped;
        bool keeps;
    } cases[] = {
        {"its own socket", true, false, false},
        {"another program's socket in its place", false, false, true},
        {"another program's socket after it stopped listening", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<PVSingleInstance> running(std::in_place, socketPath());
        ASSERT_EQ(running->start(), Role::Primary);
        ASSERT_TRUE(running->isListening());
        if (c.stopped) {
            running.reset();
        }
        if (!c.ownSocket) {
            socketOfAnotherProgram();
        }
        ASSERT_TRUE(QFile::exists(socketPath()));
        PVAbruptExitFiles::removeAll();
        EXPECT_EQ(QFile::exists(socketPath()), c.keeps);
        running.reset();
        QFile::remove(socketPath());
    }
}

// The lock goes too when the program leaves without its destructors (its
// display went) while it is being written out or held during the look for a
// running program, but not another program's lock put in its place.
TEST_F(SingleInstance, AnAbruptExitWhileTheLockIsTakenOrHeldTakesItAlongButNotAnotherProgramsLock)
{
    const struct
    {
        const char* what;
        bool writtenOut;
        bool replaced;
        bool keeps;
    } cases[] = {
        {"its own lock being written out", true, false, false},
        {"another program's lock in its place while written out", true, true, true},
        {"its own lock held", false, false, false},
        {"another program's lock in its place while held", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<bool> stayed =
            c.writtenOut ? leaveWhileTheLockIsWrittenOut(c.replaced) : leaveWhileTheLockIsHeld(c.replaced);
        ASSERT_TRUE(stayed.has_value()) << "the moment was never reached";
        EXPECT_EQ(*stayed, c.keeps);
        QFile::remove(lockPath());
        QFile::remove(socketPath());
    }
}

// Before it is taken, a lock file goes at a leave only when it names this
// program on its first line, as Qt writes it; other files go as they are.
TEST_F(SingleInstance, AnUntakenLockGoesAtALeaveOnlyWhenItNamesThisProgram)
{
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid()));
    const struct
    {
        const char* what;
        bool lock;
        QByteArray content;
        bool keeps;
    } cases[] = {
        {"its own id", true, self + "\npelvaro\nhost\n", false},
        {"its own id alone", true, self + "\n", false},
        {"another program's id", true, "1\npelvaro\nhost\n", true},
        {"an id that begins with its own", true, self + "7\npelvaro\n", true},
        {"its own id not yet ended", true, self, true},
        {"an empty file", true, "", true},
        {"text", true, "pelvaro\n", true},
        {"a file that is not a lock", false, "1\n", false},
    };
    const std::string path = QFile::encodeName(socketPath() + QStringLiteral(".lock")).toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.content), c.content.size());
        file.close();
        ASSERT_TRUE(c.lock ? PVAbruptExitFiles::addLock(path) : PVAbruptExitFiles::add(path));
        PVAbruptExitFiles::removeAll();
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), c.keeps);
        ::unlink(path.c_str());
    }
}

// What a killed program leaves at the socket's path answers no one: it is
// taken away and the new program runs with the guard.
TEST_F(SingleInstance, WhatAKilledProgramLeftBehindIsReplaced)
{
    const struct
    {
        const char* name;
        std::function<void(const QString&)> leave;
    } leftovers[] = {
        {"a socket no one listens on",
         [](const QString& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_TRUE(bindTo(fd, path));
             ASSERT_EQ(::listen(fd, 1), 0);
             ::close(fd);
         }},
        {"a plain file",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"a stale lock beside the socket",
         [](const QString& path) {
             // A lock naming a process that is gone, as a program killed
             // while starting leaves it.
             QFile lock(path + QStringLiteral(".lock"));
             ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
             lock.write("2147483646\npelvaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
         }},
    };
    for (const auto& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        QFile::remove(socketPath());
        QFile::remove(socketPath() + QStringLiteral(".lock"));
        leftover.leave(socketPath());
        PVSingleInstance next(socketPath());
        QString error;
        EXPECT_EQ(next.start(&error), Role::Primary);
        EXPECT_TRUE(next.isListening()) << error.toStdString();
        EXPECT_EQ(startLater(), Role::HandedOver);
    }
}

TEST_F(SingleInstance, OnlyTheKnownRequestsAreAnsweredAndHeard)
{
    PVSingleInstance running(socketPath());
    int reopens = 0;
    QObject::connect(&running, &PVSingleInstance::reopenRequested, [&reopens] { ++reopens; });
    ASSERT_EQ(running.start(), Role::Primary);

    const struct
    {
        QByteArray request;
        QByteArray answer;
        int reopens;
    } cases[] = {
        {"stop\n", "", 0},
        {"reopen now\n", "", 0},
        {"REOPEN\n", "", 0},
        {QByteArray(200, 'x'), "", 0},
        {"reopen\n", "ok\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.left(20).toStdString());
        EXPECT_EQ(exchange(c.request), c.answer);
        QTest::qWait(20);
        EXPECT_EQ(reopens, c.reopens);
    }
    EXPECT_TRUE(running.isListening());
}

TEST_F(SingleInstance, AQuitRequestIsAcknowledgedAndAnsweredWithTheUsersChoice)
{
    using Outcome = PVSingleInstance::QuitOutcome;
    std::optional<PVSingleInstance> running;
    running.emplace(socketPath());
    int asked = 0;
    QObject::connect(&*running, &PVSingleInstance::quitRequested, [&asked] { ++asked; });
    ASSERT_EQ(running->start(), Role::Primary);

    // The answer may come long after the hand-over time: the asker waits.
    const auto ask = [this] {
        return std::async(std::launch::async, [this] { return PVSingleInstance::requestQuit(socketPath()); });
    };
    const auto ready = [](std::future<Outcome>& outcome) {
        return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    std::future<Outcome> stays = ask();
    ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked == 1; }, 10'000));
    QTest::qWait(PVSingleInstance::kHandOverTimeoutMs + 500);
    EXPECT_FALSE(ready(stays));
    running->answerQuitRequests(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(stays); }, 10'000));
    EXPECT_EQ(stays.get(), Outcome::Stayed);

    // While the user is asked, another asker hears so at once and holds no
    // connection; YES holds the first until the program has gone.
    std::future<Outcome> first = ask();
    ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked == 2; }, 10'000));
    std::future<Outcome> second = ask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(second); }, 10'000));
    EXPECT_EQ(second.get(), Outcome::AlreadyAsking);
    EXPECT_EQ(asked, 2) << "one question";
    EXPECT_FALSE(ready(first));
    running->answerQuitRequests(true);
    QTest::qWait(200);
    EXPECT_FALSE(ready(first));
    running.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(first); }, 10'000));
    EXPECT_EQ(first.get(), Outcome::Quit);
}

TEST_F(SingleInstance, OneQuitRequestIsHeldAndTheQuestionPutAgainOnlyAfterItsAnswer)
{
    PVSingleInstance running(socketPath());
    int asked = 0;
    QObject::connect(&running, &PVSingleInstance::quitRequested, [&asked] { ++asked; });
    ASSERT_EQ(running.start(), Role::Primary);

    // A caller that asks and goes leaves the question open: later callers
    // hear that it is, and none of them is held.
    EXPECT_EQ(exchange("quit\n").left(7), "asking\n");
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(exchange("quit\n"), "already asking\n") << i;
    }
    EXPECT_EQ(asked, 1);
    running.answerQuitRequests(false);
    EXPECT_EQ(exchange("quit\n").left(7), "asking\n");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(startLater(), Role::HandedOver) << "hand-overs go on meanwhile";
}

/// Connects a plain client to `path` and sends `bytes`; its descriptor.
int connectAndSend(const QString& path, const QByteArray& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !connectTo(fd, path) ||
        (!bytes.isEmpty() &&
         ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())) {
        ADD_FAILURE() << "cannot connect or send";
    }
    return fd;
}

/// Whether the program let the connection `fd` go: it reads as ended.
bool ended(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Connections that send nothing take no more than a bound of the program's
// descriptors, and only for a moment: the ones beyond are closed at once,
// the others as soon as they have said nothing for the first-byte time.
TEST_F(SingleInstance, SilentConnectionsAreBoundedAndLetGo)
{
    PVSingleInstance running(socketPath());
    ASSERT_EQ(running.start(), Role::Primary);
    constexpr int kConnections = 3 * PVLocalListener::kDefaultMostConnections;
    std::vector<int> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(connectAndSend(socketPath(), {}));
    }
    const auto endedCount = [&] {
        return static_cast<int>(std::count_if(clients.begin(), clients.end(), ended));
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return endedCount() == kConnections - PVLocalListener::kDefaultMostConnections; },
        PVSingleInstance::kHandOverTimeoutMs / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return endedCount() == kConnections; },
                                PVSingleInstance::kHandOverTimeoutMs / 2));
    for (const int fd : clients) {
        ::close(fd);
    }
    EXPECT_TRUE(running.isListening());
    EXPECT_EQ(startLater(), Role::HandedOver);
}

// A caller that sends part of a request is not cut off by the first-byte
// time, but it too is let go once the hand-over time has passed.
TEST_F(SingleInstance, ACallerSlowToFinishItsRequestIsLetGoAfterTheHandOverTime)
{
    PVSingleInstance running(socketPath());
    ASSERT_EQ(running.start(), Role::Primary);
    const int client = connectAndSend(socketPath(), "qu");
    QTest::qWait(PVSingleInstance::kFirstByteTimeoutMs * 4);
    EXPECT_FALSE(ended(client));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ended(client); }, PVSingleInstance::kHandOverTimeoutMs + 10'000));
    ::close(client);
}

// Callers of the same user that connect and hold every place, saying
// nothing or only part of a request, never shut a real caller out: a later
// program hands over and a request to quit reaches the user, at once.
TEST_F(SingleInstance, CallersHoldingEveryPlaceDoNotShutARealOneOut)
{
    PVSingleInstance running(socketPath());
    int asked = 0;
    QObject::connect(&running, &PVSingleInstance::quitRequested, [&asked] { ++asked; });
    ASSERT_EQ(running.start(), Role::Primary);

    const QByteArray holds[] = {QByteArray(), QByteArrayLiteral("q")};
    for (const QByteArray& held : holds) {
        SCOPED_TRACE(held.isEmpty() ? "silent callers" : "callers that sent part of a request");
        std::vector<int> clients;
        for (int i = 0; i < 40; ++i) {
            clients.push_back(connectAndSend(socketPath(), held));
        }
        QString error;
        EXPECT_EQ(startLater(&error), Role::HandedOver) << error.toStdString();

        const int before = asked;
        std::future<PVSingleInstance::QuitOutcome> outcome =
            std::async(std::launch::async, [this] { return PVSingleInstance::requestQuit(socketPath()); });
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return asked == before + 1; }, PVSingleInstance::kHandOverTimeoutMs))
            << "the request to quit did not reach the user";
        running.answerQuitRequests(false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000));
        EXPECT_EQ(outcome.get(), PVSingleInstance::QuitOutcome::Stayed);
        for (const int fd : clients) {
            ::close(fd);
        }
    }
}

// Out of descriptors, the program cannot take a connection: it refuses it
// and keeps listening (a server that stopped would leave the next start to
// run beside it).
TEST_F(SingleInstance, TheSocketOutlivesAProgramOutOfDescriptors)
{
    PVSingleInstance running(socketPath());
    ASSERT_EQ(running.start(), Role::Primary);
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto openCount = [] {
        return static_cast<rlim_t>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    };
    rlimit lowered = saved;
    lowered.rlim_cur = openCount() + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers;
    for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
        fillers.push_back(fd);
    }
    ASSERT_FALSE(fillers.empty());
    // One descriptor free, for the caller's end. Until the fillers go, no
    // part of this process can open one: in the sanitizer build that includes
    // the type check of a virtual call, which probes memory through a pipe and
    // reports a false fault when it cannot make one.
    ::close(fillers.back());
    fillers.pop_back();
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    EXPECT_TRUE(connectTo(client, socketPath()));
    EXPECT_TRUE(QTest::qWaitFor(
        [client] {
            char byte = 0;
            const ssize_t got = ::recv(client, &byte, 1, MSG_DONTWAIT);
            return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        5'000))
        << "the caller is let go";
    ::close(client);
    for (const int fd : fillers) {
        ::close(fd);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(running.isListening());
    EXPECT_TRUE(QFile::exists(socketPath()));
    EXPECT_EQ(startLater(), Role::HandedOver);
}

TEST_F(SingleInstance, AQuitRequestWithoutARunningProgramOrAnAnswer)
{
    using Outcome = PVSingleInstance::QuitOutcome;
    EXPECT_EQ(PVSingleInstance::requestQuit(socketPath()), Outcome::NoneRuns);
    EXPECT_EQ(PVSingleInstance::requestQuit(QString()), Outcome::NoneRuns);

    // Listening, but this thread never turns its event loop to acknowledge.
    PVSingleInstance running(socketPath());
    ASSERT_EQ(running.start(), Role::Primary);
    QString error;
    EXPECT_EQ(PVSingleInstance::requestQuit(socketPath(), &error), Outcome::NoAnswer);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SingleInstance, ARunningProgramThatNeverAnswersFailsTheHandOver)
{
    // Listening, but this thread never turns its event loop while the later
    // program waits.
    PVSingleInstance running(socketPath());
    ASSERT_EQ(running.start(), Role::Primary);
    PVSingleInstance later(socketPath());
    QString error;
    EXPECT_EQ(later.start(&error), Role::Failed);
    EXPECT_FALSE(later.isListening());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(running.isListening());
}

TEST_F(SingleInstance, WithoutAUsableSocketPathTheProgramRunsUnguarded)
{
    const QString cases[] = {QString(), folder.filePath(QString(120, QLatin1Char('s')))};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.size());
        PVSingleInstance guard(path);
        QString error;
        EXPECT_EQ(guard.start(&error), Role::Primary);
        EXPECT_FALSE(guard.isListening());
        EXPECT_FALSE(error.isEmpty());
    }
}

// Two programs started at the same moment: the lock lets one look and listen
// before the other looks, so exactly one runs and the other hands over.
TEST_F(SingleInstance, TwoProgramsStartedTogetherEndWithOneRunning)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QThread thread;
        thread.start();
        auto* other = new PVSingleInstance(socketPath());
        other->moveToThread(&thread);
        std::atomic<int> otherRole{-1};
        std::atomic<int> reopens{0};
        QObject::connect(other, &PVSingleInstance::reopenRequested, other, [&reopens] { ++reopens; });
        QMetaObject::invokeMethod(other, [other, &otherRole] { otherRole = static_cast<int>(other->start()); });

        PVSingleInstance mine(socketPath());
        QObject::connect(&mine, &PVSingleInstance::reopenRequested, [&reopens] { ++reopens; });
        const Role myRole = mine.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherRole >= 0; }, 15'000));
        const Role theirs = static_cast<Role>(otherRole.load());
        EXPECT_TRUE((myRole == Role::Primary && theirs == Role::HandedOver) ||
                    (myRole == Role::HandedOver && theirs == Role::Primary))
            << static_cast<int>(myRole) << " " << static_cast<int>(theirs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reopens == 1; }, 5'000));
        EXPECT_NE(mine.isListening(), theirs == Role::Primary);

        QMetaObject::invokeMethod(other, [other] { delete other; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
}

} // namespace
