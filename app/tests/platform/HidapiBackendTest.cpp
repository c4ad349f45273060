#include "platform/HidapiBackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A stand-in for the library and the device nodes: a node is one end of a
// socket pair that keeps report boundaries, and writes are recorded.
struct Shim
{
    static inline std::vector<std::vector<unsigned char>> written;
    static inline ssize_t writeResult = 0; ///< 0: the whole buffer
    static inline std::vector<int> nodes;  ///< the ends the backend opens next
    static inline int exits = 0;

    static HidapiFunctions functions()
    {
        HidapiFunctions f = HidapiFunctions::library();
        f.init = [] { return 0; };
        f.exit = [] { return ++exits, 0; };
        f.openNode = [](const char*) {
            if (nodes.empty()) {
                errno = ENOENT;
                return -1;
            }
            const int fd = nodes.front();
            nodes.erase(nodes.begin());
            return fd;
        };
        f.writeNode = [](int, const void* data, size_t length) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            written.emplace_back(bytes, bytes + length);
            return writeResult != 0 ? writeResult : static_cast<ssize_t>(length);
        };
        return f;
    }

    static void reset()
    {
        written.clear();
        writeResult = 0;
        nodes.clear();
        exits = 0;
    }
};

/// A node the backend opens next; the answer is the device's end, where the
/// test puts input reports.
int plugNode()
{
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return -1;
    }
    Shim::nodes.push_back(ends[0]);
    return ends[1];
}

class HidapiBackendShim : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Shim::reset();
        device = plugNode();
        ASSERT_GE(device, 0);
        ASSERT_EQ(backend.open("/dev/hidraw-test", handle), HidOpenResult::Opened);
    }

    void TearDown() override
    {
        for (const int fd : devices) {
            ::close(fd);
        }
        if (device >= 0) {
            ::close(device);
        }
    }

    /// Opens one more node; its device end is kept and closed at the end.
    HidDeviceHandle openAnother(int& deviceEnd)
    {
        deviceEnd = plugNode();
        devices.push_back(deviceEnd);
        HidDeviceHandle another = kHidNoDevice;
        EXPECT_EQ(backend.open("/dev/hidraw-test2", another), HidOpenResult::Opened);
        return another;
    }

    static void send(int deviceEnd, const std::vector<uint8_t>& report)
    {
        ASSERT_EQ(::write(deviceEnd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    }

    HidapiBackend backend{Shim::functions()};
    HidDeviceHandle handle = kHidNoDevice;
    int device = -1;
    std::vector<int> devices;
};

TEST_F(HidapiBackendShim, OutputReportGoesOutBehindReportIdZero)
{
    std::vector<uint8_t> report(32);
    for (size_t i = 0; i < report.size(); ++i) {
        report[i] = static_cast<uint8_t>(0xA0 + i);
    }
    EXPECT_EQ(backend.write(handle, report.data(), report.size()), 32);
    ASSERT_EQ(Shim::written.size(), 1u);
    ASSERT_EQ(Shim::written[0].size(), 33u);
    EXPECT_EQ(Shim::written[0][0], 0x00);
    EXPECT_TRUE(std::equal(report.begin(), report.end(), Shim::written[0].begin() + 1));
}

TEST_F(HidapiBackendShim, WriteSucceedsWhenTheReportBodyWentOut)
{
    const uint8_t report[32] = {0x55, 0xAA};
    struct
    {
        ssize_t nodeResult;
        int expected;
    } cases[] = {{33, 32}, {32, 32}, {31, kHidRemoved}, {-1, kHidRemoved}};
    for (const auto& c : cases) {
        Shim::writeResult = c.nodeResult;
        EXPECT_EQ(backend.write(handle, report, sizeof report), c.expected) << "the node took " << c.nodeResult;
    }
}

TEST_F(HidapiBackendShim, BadWritesNeverReachTheNode)
{
    const uint8_t report[kHidReportSize + 1] = {};
    EXPECT_EQ(backend.write(handle, nullptr, 32), kHidRefused);
    EXPECT_EQ(backend.write(handle, report, 0), kHidRefused);
    EXPECT_EQ(backend.write(handle, report, sizeof report), kHidRefused);
    EXPECT_EQ(backend.write(handle + 100, report, 32), kHidRemoved);
    EXPECT_TRUE(Shim::written.empty());
}

TEST_F(HidapiBackendShim, ReadCopiesAtMostTheCallersLength)
{
    std::vector<uint8_t> report(64);
    for (size_t i = 0; i < report.size(); ++i) {
        report[i] = static_cast<uint8_t>(i);
    }
    send(device, report);
    send(device, report);
    uint8_t buffer[64] = {};
    EXPECT_EQ(backend.read(handle, buffer, 24, 100), 24);
    EXPECT_EQ(buffer[23], 23);
    EXPECT_EQ(buffer[24], 0);
    EXPECT_EQ(backend.read(handle, buffer, 64, 100), 64);
    EXPECT_EQ(buffer[63], 63);
}

TEST_F(HidapiBackendShim, ReadResultsOfTheNodeMapToTimeoutAndRemoval)
{
    uint8_t buffer[64];
    EXPECT_EQ(backend.read(handle, buffer, sizeof buffer, 10), kHidTimedOut);
    EXPECT_EQ(backend.read(handle, nullptr, 64, 10), kHidRefused);
    HidDeviceHandle from = 99;
    EXPECT_EQ(backend.readAny({}, from, buffer, sizeof buffer, 10), kHidRefused);
    ::close(device);
    device = -1;
    EXPECT_EQ(backend.read(handle, buffer, sizeof buffer, 10'000), kHidRemoved) << "an unplug ends the wait";
    backend.close(handle);
    EXPECT_EQ(backend.read(handle, buffer, sizeof buffer, 10), kHidRemoved);
    backend.close(handle); // a second close does nothing
}

TEST_F(HidapiBackendShim, OneWaitServesEveryOpenedNode)
{
    int second = -1;
    const HidDeviceHandle other = openAnother(second);
    ASSERT_NE(other, kHidNoDevice);
    const std::vector<HidDeviceHandle> both = {handle, other};
    uint8_t buffer[64] = {};
    HidDeviceHandle from = kHidNoDevice;

    EXPECT_EQ(backend.readAny(both, from, buffer, sizeof buffer, 10), kHidTimedOut);
    EXPECT_EQ(from, kHidNoDevice);

    // The second node speaks: the wait on both ends with its report.
    send(second, {0x02, 0x01, 0x07});
    EXPECT_EQ(backend.readAny(both, from, buffer, sizeof buffer, 10'000), 3);
    EXPECT_EQ(from, other);
    EXPECT_EQ(buffer[2], 0x07);
    send(device, {0x01, 0x03, 0x09, 0x04});
    EXPECT_EQ(backend.readAny(both, from, buffer, sizeof buffer, 10'000), 4);
    EXPECT_EQ(from, handle);

    // The second node gone: named as the one removed; the first still reads.
    ::close(second);
    devices.clear();
    EXPECT_EQ(backend.readAny(both, from, buffer, sizeof buffer, 10'000), kHidRemoved);
    EXPECT_EQ(from, other);
    send(device, {0x01, 0x08});
    EXPECT_EQ(backend.read(handle, buffer, sizeof buffer, 10'000), 2);
}

/// What `backend` answers to opening `path` as the unprivileged user nobody:
/// in a child process that drops root's ids first. Nothing when the child
/// could not drop them.
std::optional<HidOpenResult> openAsNobody(HidapiBackend& backend, const std::string& path)
{
    constexpr int kCouldNotDrop = 100;
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        constexpr gid_t kNoGroup = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            std::_Exit(kCouldNotDrop);
        }
        HidDeviceHandle handle = kHidNoDevice;
        std::_Exit(static_cast<int>(backend.open(path, handle)));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kCouldNotDrop) {
        return std::nullopt;
    }
    return static_cast<HidOpenResult>(WEXITSTATUS(status));
}

TEST(HidapiBackend, OpenTellsAMissingDeviceFromAnUnopenableOne)
{
    HidapiBackend backend;
    HidDeviceHandle handle = 7;
    EXPECT_EQ(backend.open("/dev/hidraw-none-such", handle), HidOpenResult::NotFound);
    EXPECT_EQ(handle, kHidNoDevice);
    EXPECT_EQ(backend.open("", handle), HidOpenResult::NotFound);

    QTemporaryFile locked;
    ASSERT_TRUE(locked.open());
    std::filesystem::permissions(locked.fileName().toStdString(), std::filesystem::perms::none);
    const std::string path = locked.fileName().toStdString();
    if (geteuid() != 0) {
        EXPECT_EQ(backend.open(path, handle), HidOpenResult::PermissionDenied);
        EXPECT_EQ(handle, kHidNoDevice);
        return;
    }
    // Root opens any file: the refusal is shown to an unprivileged user.
    const std::optional<HidOpenResult> unprivileged = openAsNobody(backend, path);
    ASSERT_TRUE(unprivileged.has_value()) << "the child could not take the ids of nobody";
    EXPECT_EQ(*unprivileged, HidOpenResult::PermissionDenied);
}

TEST(HidapiBackend, LibraryEnumeratesOnlyWhatPassesTheFilter)
{
    HidapiBackend backend;
    bool anyHidraw = false;
    if (std::filesystem::exists("/dev")) {
        for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
            anyHidraw = anyHidraw || entry.path().filename().string().rfind("hidraw", 0) == 0;
        }
    }
    const std::vector<HidDeviceInfo> all = backend.enumerate(0, 0, 0, 0);
    if (!anyHidraw) {
        EXPECT_TRUE(all.empty());
    }
    for (const HidDeviceInfo& device : backend.enumerate(0x1234, 0, 0, 0)) {
        EXPECT_EQ(device.vendorId, 0x1234);
    }
}

// A hidraw node made in the device folder, or made accessible there (udev
// gives the user access a moment after the node appears), counts as an
// arrival, seen by a wait that goes on until its time is up; other entries
// do not count.
TEST(HidapiBackend, NewHidrawNodesOfTheDeviceFolderAreCountedAsArrivals)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray folderName = QFile::encodeName(folder.path());
    Shim::reset();
    HidapiFunctions functions = Shim::functions();
    functions.deviceFolder = folderName.constData();
    HidapiBackend backend(functions);
    const int device = plugNode();
    HidDeviceHandle handle = kHidNoDevice;
    ASSERT_EQ(backend.open("/dev/hidraw-test", handle), HidOpenResult::Opened);
    EXPECT_EQ(backend.arrivals(), 0u);

    const auto make = [&folder](const char* name) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    make("hidraw7");
    make("event3");
    uint8_t report[64];
    HidDeviceHandle from = kHidNoDevice;
    EXPECT_EQ(backend.readAny({handle}, from, report, sizeof report, 0), kHidTimedOut);
    EXPECT_EQ(backend.arrivals(), 1u);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("hidraw7")).constData(), 0600), 0);

    // A notice during a wait does not end it: the report after it does.
    std::thread later([device] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint8_t bytes[3] = {1, 2, 3};
        (void)::write(device, bytes, sizeof bytes);
    });
    EXPECT_EQ(backend.readAny({handle}, from, report, sizeof report, 10'000), 3);
    later.join();
    EXPECT_EQ(backend.arrivals(), 2u);
    ::close(device);
}

// The wait of a search for an absent receiver ends when a hidraw node is
// made or given access in the device folder, or when notices were lost (any
// node may have come then); other entries leave it waiting to its end.
TEST(HidapiBackend, AWaitForArrivalEndsWithAHidrawNoticeOrLostNotices)
{
    long queueLength = 16384;
    if (FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%ld", &queueLength) != 1) {
            queueLength = 16384;
        }
        std::fclose(limit);
    }
    struct Case
    {
        const char* name;
        std::function<void(const QTemporaryDir&)> change;
        bool arrived;
    };
    const auto make = [](const QTemporaryDir& folder, const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const std::vector<Case> cases = {
        {"a hidraw node made", [&](const QTemporaryDir& f) { make(f, QStringLiteral("hidraw4")); }, true},
        {"a hidraw node given access",
         [](const QTemporaryDir& f) {
             ASSERT_EQ(::chmod(QFile::encodeName(f.filePath(QStringLiteral("hidraw1"))).constData(), 0666), 0);
         },
         true},
        {"another entry made", [&](const QTemporaryDir& f) { make(f, QStringLiteral("event3")); }, false},
        {"more entries than the notice queue holds",
         [&](const QTemporaryDir& f) {
             for (long i = 0; i <= queueLength; ++i) {
                 make(f, QStringLiteral("tty%1").arg(i));
             }
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        make(folder, QStringLiteral("hidraw1"));
        const QByteArray folderName = QFile::encodeName(folder.path());
        HidapiFunctions functions = Shim::functions();
        functions.deviceFolder = folderName.constData();
        HidapiBackend backend(functions);
        ASSERT_TRUE(backend.tellsArrivals());
        const uint64_t seen = backend.arrivals();
        // Made before the wait begins: nothing is lost that comes between a
        // look and the wait after it.
        c.change(folder);
        EXPECT_EQ(backend.waitForArrival(seen, c.arrived ? 10'000'000 : 200'000), c.arrived);
    }

    // Without a folder to watch the backend cannot tell and sleeps.
    HidapiFunctions unwatched = Shim::functions();
    unwatched.deviceFolder = nullptr;
    HidapiBackend backend(unwatched);
    EXPECT_FALSE(backend.tellsArrivals());
    EXPECT_FALSE(backend.waitForArrival(backend.arrivals(), 1'000));
}

// The reader's stop: an interruption from another thread ends the wait the
// reader is in, whichever it is, and every wait after it ends at once too.
// The waits asked for are far longer than a run may take.
TEST(HidapiBackend, AnInterruptEndsEveryWaitAtOnceAndEachWaitAfterIt)
{
    constexpr int64_t kLongUs = 90'000'000;
    constexpr auto kFarShorter = std::chrono::seconds(60);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray folderName = QFile::encodeName(folder.path());
    const struct
    {
        const char* wait;
        bool watched;
        std::function<void(HidapiBackend&, HidDeviceHandle)> run;
    } waits[] = {
        {"a read of a node that says nothing", true,
         [](HidapiBackend& b, HidDeviceHandle h) {
             uint8_t report[64];
             HidDeviceHandle from = kHidNoDevice;
             EXPECT_EQ(b.readAny({h}, from, report, sizeof report, static_cast<int>(kLongUs / 1000)),
                       kHidTimedOut);
         }},
        {"a wait for a node to come", true,
         [](HidapiBackend& b, HidDeviceHandle) { EXPECT_FALSE(b.waitForArrival(b.arrivals(), kLongUs)); }},
        {"a wait for a node to come, the folder not watched", false,
         [](HidapiBackend& b, HidDeviceHandle) { EXPECT_FALSE(b.waitForArrival(b.arrivals(), kLongUs)); }},
        {"a pause", true, [](HidapiBackend& b, HidDeviceHandle) { b.sleepMicroseconds(kLongUs); }},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        Shim::reset();
        HidapiFunctions functions = Shim::functions();
        functions.deviceFolder = w.watched ? folderName.constData() : nullptr;
        HidapiBackend backend(functions);
        const int device = plugNode();
        HidDeviceHandle handle = kHidNoDevice;
        ASSERT_EQ(backend.open("/dev/hidraw-test", handle), HidOpenResult::Opened);
        const auto start = std::chrono::steady_clock::now();
        std::thread waiting([&] { w.run(backend, handle); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // most often inside the wait by now
        backend.interrupt();
        waiting.join();
        w.run(backend, handle);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kFarShorter);
        ::close(device);
    }
}

TEST(HidDeviceMatches, ZeroMatchesAnything)
{
    const HidDeviceInfo device{"/dev/hidraw0", 0x1111, 0x2222, 0xFF00, 1};
    struct
    {
        int vendor, product, page, usage;
        bool matches;
    } cases[] = {{0, 0, 0, 0, true},       {0x1111, 0, 0, 0, true},  {0x1111, 0x2222, 0xFF00, 1, true},
                 {0x1112, 0, 0, 0, false}, {0, 0x2223, 0, 0, false}, {0, 0, 0xFF01, 0, false},
                 {0, 0, 0, 2, false},      {-1, -1, -1, -1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(hidDeviceMatches(device, c.vendor, c.product, c.page, c.usage), c.matches)
            << c.vendor << " " << c.product << " " << c.page << " " << c.usage;
    }
}

} // namespace
