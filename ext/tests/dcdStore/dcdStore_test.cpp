/*
 * Tests the DCD store: where a device's record file lives, named from its GUID words under
 * VNX_DCD_PATH or /tmp, how writeDcd replaces that file whole, how readDcd answers for odd files
 * and small buffers, and how removeLeftovers clears what a killed save left. Each fixture test
 * gets its own FifoDirectory as VNX_DCD_PATH, with the device's file path computed once and the
 * manager's log captured from INFO up. A rename defined here lets a forked child die at the very
 * moment its save renames. Death tests cap the file size so that a write fails part-way.
 */
#include "dcdStore/ZephraDcdManager.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extCommon/extModuleType.h"
#include "support/fifoDirectory.h"
#include "support/logCapture.h"
#include "support/scopedEnv.h"
#include "support/scopedTempDir.h"

namespace {

/// Set in a child process only: its first rename of a new DCD file kills
/// it, as the end of the process at that moment would.
std::atomic<bool> killedAtTheRename{false};

} // namespace

// Defined in the test program, this rename takes the program's calls to rename and forwards them
// to the next definition after it, found through dlsym(RTLD_NEXT).
extern "C" int rename(const char* from, const char* to)
{
    // Looked up once, on the first call; a function-local static is initialised only once, even
    // under threads.
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    // The flag is set only in the forked child of the leftovers test, so every other rename goes
    // straight through. SIGKILL cannot be caught or ignored, so the parent sees WTERMSIG ==
    // SIGKILL and knows the save got as far as its rename.
    if (killedAtTheRename) {
        std::raise(SIGKILL);
    }
    return next(from, to);
}

namespace {

using vnx::ZephraDcdManager;
using vnx::testsupport::FifoDirectory;
using vnx::testsupport::LogCapture;

// The GUID a manual device with the 8-byte id 01 02 ... 08 has.
vnx_DomainGuid_s manualGuid()
{
    // Zero-initialised, so every byte not set below is 0. The expected names rely on this: the
    // fourth word reads 00000000 until a test sets id[11].
    vnx_DomainGuid_s guid = {};
    guid.deviceType = VNX_TYPE_MANUAL_DEVICE;
    guid.domainType = VNX_TYPE_MANUAL_DOMAIN;
    // id[0..7] = 1..8. Read as little-endian words, these give the name's second and third words,
    // 04030201 and 08070605.
    for (uint8_t i = 0; i < 8; ++i) {
        guid.id[i] = static_cast<uint8_t>(i + 1);
    }
    return guid;
}

// A DCD block of `size` bytes (the size field says so) with a pattern that
// `seed` makes distinct.
std::vector<uint8_t> dcdBytes(uint16_t size, uint8_t seed)
{
    // Never shorter than 264 bytes, whatever size says, so dcdBytes(261, …) still has all 261
    // bytes it claims behind the cast pointer.
    std::vector<uint8_t> bytes(std::max<size_t>(size, 264));
    for (size_t i = 0; i < bytes.size(); ++i) {
        // seed + 7i wraps modulo 256; for example, seed 3 gives 3, 10, 17, and so on. Two
        // different seeds differ at every byte.
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    // The size goes into the first bytes in host order and overwrites the pattern there. Tests
    // compare the first size bytes of the file, this field included.
    std::memcpy(bytes.data(), &size, sizeof size);
    return bytes;
}

const vnx_dcdData_s* asDcd(const std::vector<uint8_t>& bytes)
{
    return reinterpret_cast<const vnx_dcdData_s*>(bytes.data());
}

// The path createPath builds from the current VNX_DCD_PATH. A refusal fails the calling test
// through EXPECT_TRUE.
std::string pathOf(const vnx_DomainGuid_s& guid)
{
    char path[ZephraDcdManager::kPathSize];
    EXPECT_TRUE(ZephraDcdManager::createPath(guid, path));
    return path;
}

class DcdStoreTest : public ::testing::Test
{
  protected:
    // Names come in the directory's iteration order, which is unspecified. Callers compare the
    // list whole only when it can hold one name, and otherwise pick by name.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Members initialise in declaration order: the directory first, then VNX_DCD_PATH pointing at
    // it, then file_ computed under that variable. Moving file_ above dcdPath_ would compute it
    // against the outer environment.
    FifoDirectory dir_;
    ScopedEnv dcdPath_{"VNX_DCD_PATH", dir_.path().c_str()};
    std::string file_ = pathOf(manualGuid());
    LogCapture log_{"sys", "ZephraDcdManager", vnx::log::INFO};
};

TEST_F(DcdStoreTest, FileIsNamedAfterTheGuidWordsInTheStoreDirectory)
{
    EXPECT_EQ(file_, dir_.path() + "/00740075-04030201-08070605-00000000-1.dcd");

    // Byte 15 is the high byte of the fourth little-endian word.
    vnx_DomainGuid_s other = manualGuid();
    // id[8..11] form the fourth little-endian word, so id[11] becomes its high byte: 00000000
    // turns into A5000000, and nothing else in the name changes.
    other.id[11] = 0xA5;
    EXPECT_EQ(pathOf(other), dir_.path() + "/00740075-04030201-08070605-A5000000-1.dcd");
}

TEST(DcdStorePath, DefaultDirectoryIsTmp)
{
    // With VNX_DCD_PATH unset, the path falls back to /tmp with the same file name.
    ScopedEnv unset("VNX_DCD_PATH", nullptr);
    EXPECT_EQ(pathOf(manualGuid()), "/tmp/00740075-04030201-08070605-00000000-1.dcd");
}

TEST(DcdStorePath, APathThatDoesNotFitIsRefusedNotCut)
{
    // 255 characters exactly still fit; one more does not.
    const std::string name = "/00740075-04030201-08070605-00000000-1.dcd";
    // The name is 42 characters. fits is "/" plus 255 − 42 − 1 = 212 'd's, which is 213
    // characters, and 213 + 42 = 255.
    const std::string fits = "/" + std::string(255 - name.size() - 1, 'd');
    char path[ZephraDcdManager::kPathSize];
    {
        ScopedEnv dir("VNX_DCD_PATH", fits.c_str());
        EXPECT_TRUE(ZephraDcdManager::createPath(manualGuid(), path));
        EXPECT_EQ(std::strlen(path), 255u);
    }
    ScopedEnv dir("VNX_DCD_PATH", (fits + "d").c_str());
    // One character over the limit is refused, not truncated. Both entry points then fail without
    // touching a file: writeDcd returns −2, and readDcd returns 2, leaves size at 99 and zeroes
    // only the buffer's first four bytes.
    EXPECT_FALSE(ZephraDcdManager::createPath(manualGuid(), path));
    const auto dcd = dcdBytes(260, 1);
    EXPECT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(dcd)), -2);
    std::vector<uint8_t> buffer(260, 0xEE);
    size_t size = 99;
    EXPECT_EQ(
        ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(buffer.data()), 260, &size),
        2);
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4), std::vector<uint8_t>(4, 0));
}

TEST_F(DcdStoreTest, AFullSizeRecordIsWrittenExactlyAndReadBack)
{
    const auto dcd = dcdBytes(260, 3);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(dcd)), 0);
    EXPECT_TRUE(log_.contains("Saving DCD to: " + file_ + ", 260"));
    // The file holds exactly the size field's 260 bytes, not the vector's padding. It is created
    // with mode 0600, and no second entry (such as a temporary file) remains.
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(dcd.begin(), dcd.begin() + 260));
    struct stat status = {};
    ASSERT_EQ(stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(entries().size(), 1u);

    std::vector<uint8_t> buffer(260, 0);
    size_t size = 0;
    EXPECT_EQ(
        ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(buffer.data()), 260, &size),
        0);
    EXPECT_TRUE(log_.contains("Reading DCD from: " + file_));
    EXPECT_EQ(size, 260u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(dcd.begin(), dcd.begin() + 260));

    // A smaller record replaces the file whole.
    const auto small = dcdBytes(184, 9);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(small)), 0);
    // Exactly 184 bytes: nothing of the earlier 260-byte record is left past the new end.
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(small.begin(), small.begin() + 184));
}

TEST_F(DcdStoreTest, ARecordAboveTheLargestSizeOrNoneIsRefused)
{
    const auto previous = dcdBytes(260, 5);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(previous)), 0);
    log_.clear();
    // 261 is one over the largest accepted size. Both this and a null record return −2, log
    // "Invalid DCD" at WARN, and leave the stored file as it was.
    const auto tooLarge = dcdBytes(261, 6);
    EXPECT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(tooLarge)), -2);
    EXPECT_EQ(ZephraDcdManager::writeDcd(manualGuid(), nullptr), -2);
    EXPECT_EQ(log_.texts(), (std::vector<std::string>{"Invalid DCD", "Invalid DCD"}));
    EXPECT_EQ(log_.lines()[0].level, vnx::log::WARN);
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(previous.begin(), previous.begin() + 260));
}

TEST_F(DcdStoreTest, AStoreDirectoryThatCannotTakeFilesIsDenied)
{
    // A store directory that does not exist makes the save fail with −1014, unlike the −2 for a
    // refused path or record, and the failure log names the path.
    ScopedEnv missing("VNX_DCD_PATH", (dir_.path() + "/missing").c_str());
    const std::string path = pathOf(manualGuid());
    const auto dcd = dcdBytes(260, 1);
    EXPECT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(dcd)), -1014);
    EXPECT_TRUE(log_.contains("Unable to save DCD to " + path));
}

TEST_F(DcdStoreTest, AFailedWriteLeavesThePreviousFileAndNoTemporaryFile)
{
    const auto previous = dcdBytes(260, 11);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(previous)), 0);
    const auto next = dcdBytes(260, 12);
    // In a child process, files may grow to 100 bytes only: the temporary
    // file is made, then the write fails part-way.
    EXPECT_EXIT(
        {
            struct rlimit limit = {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
            _exit(ZephraDcdManager::writeDcd(manualGuid(), asDcd(next)) == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The parent still has the previous 260 bytes, and the directory holds only the record's name,
    // so the half-written temporary file was removed.
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(previous.begin(), previous.begin() + 260));
    EXPECT_EQ(entries(), std::vector<std::string>{"00740075-04030201-08070605-00000000-1.dcd"});
}

TEST_F(DcdStoreTest, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone)
{
    const std::string target = dir_ / "elsewhere";
    const std::vector<uint8_t> untouched = {1, 2, 3};
    writeFileBytes(target, untouched);
    // A symlink sits at the record's own name, pointing at a file with other content.
    ASSERT_EQ(symlink(target.c_str(), file_.c_str()), 0);

    const auto dcd = dcdBytes(260, 4);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(dcd)), 0);
    EXPECT_EQ(readFileBytes(target), untouched);
    struct stat status = {};
    // lstat does not follow links: the name is now a regular file holding the new record, and the
    // link's target still holds 1 2 3.
    ASSERT_EQ(lstat(file_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(dcd.begin(), dcd.begin() + 260));
}

TEST_F(DcdStoreTest, ReadingAnswersAsMissingForAnythingButARegularFile)
{
    struct Case
    {
        const char* what;
        std::function<void()> plant;
        size_t zeroed; // leading bytes of the buffer cleared
    };
    const std::string target = dir_ / "target";
    writeFileBytes(target, std::vector<uint8_t>(260, 0x5A));
    // A missing file and the non-regular kinds all clear four leading bytes, while an empty file
    // clears two.
    const Case cases[] = {
        {"missing", [] {}, 4},
        {"empty", [&] { writeFileBytes(file_, {}); }, 2}, // the size field only
        {"fifo", [&] { mkfifo(file_.c_str(), 0600); }, 4},
        {"link", [&] { symlink(target.c_str(), file_.c_str()); }, 4},
        {"directory", [&] { mkdir(file_.c_str(), 0700); }, 4},
    };
    for (const Case& c : cases) {
        // std::filesystem::remove takes away a file, a link (not its target), a FIFO or an empty
        // directory, so each case starts with nothing at the name.
        std::filesystem::remove(file_);
        c.plant();
        std::vector<uint8_t> buffer(260, 0xEE);
        // 77 is a sentinel: none of these answers may set size.
        size_t size = 77;
        // A FIFO without a writer would block a plain open for ever.
        EXPECT_EQ(ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(buffer.data()),
                                            260, &size),
                  2)
            << c.what;
        EXPECT_EQ(size, 77u) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.zeroed),
                  std::vector<uint8_t>(c.zeroed, 0))
            << c.what;
        // The byte just past the cleared part is still 0xEE, so no more than zeroed bytes were
        // written.
        EXPECT_EQ(buffer[c.zeroed], 0xEE) << c.what;
    }
}

TEST_F(DcdStoreTest, ABufferWithoutRoomForTheRecordsHeadIsRefusedUntouched)
{
    // With and without a file: every answer would write the head, so a
    // smaller buffer is refused before anything is written into it.
    for (const bool present : {false, true}) {
        std::filesystem::remove(file_);
        if (present) {
            writeFileBytes(file_, std::vector<uint8_t>(260, 0x5A));
        }
        // Every capacity below sizeof(vnx_dcdData_s), including 0, returns −2 with the buffer and
        // size untouched, whether a file exists or not. Capacity 0 still gets a one-byte vector so
        // that data() points at real memory.
        for (size_t capacity = 0; capacity < sizeof(vnx_dcdData_s); ++capacity) {
            // A block of exactly the capacity, so that a write past it shows.
            std::vector<uint8_t> buffer(std::max<size_t>(capacity, 1), 0xEE);
            size_t size = 77;
            EXPECT_EQ(ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(buffer.data()),
                                                capacity, &size),
                      -2)
                << present << " " << capacity;
            EXPECT_EQ(size, 77u);
            EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xEE)) << present << " " << capacity;
        }
        // Exactly sizeof(vnx_dcdData_s) is enough. With the file present, this reads 0 and fills
        // the head with the file's 0x5A bytes; with the file absent, it returns 2 and the head is
        // all zeros.
        std::vector<uint8_t> head(sizeof(vnx_dcdData_s), 0xEE);
        size_t size = 0;
        EXPECT_EQ(ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(head.data()),
                                            head.size(), &size),
                  present ? 0 : 2);
        EXPECT_EQ(head, std::vector<uint8_t>(head.size(), present ? 0x5A : 0));
    }
}

TEST_F(DcdStoreTest, ReadingAFileLongerThanTheCapacityGivesItsFirstBytes)
{
    std::vector<uint8_t> content(300);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i);
    }
    writeFileBytes(file_, content);
    std::vector<uint8_t> buffer(300, 0xEE);
    size_t size = 0;
    EXPECT_EQ(
        ZephraDcdManager::readDcd(manualGuid(), reinterpret_cast<vnx_dcdData_s*>(buffer.data()), 260, &size),
        0);
    // A 300-byte file read with capacity 260 succeeds with size 260 and its first 260 bytes. The
    // read stops at the capacity instead of failing, and buffer[260] keeps its 0xEE.
    EXPECT_EQ(size, 260u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 260),
              std::vector<uint8_t>(content.begin(), content.begin() + 260));
    EXPECT_EQ(buffer[260], 0xEE);
}

// A save that its process's end cuts at the rename leaves its new file
// beside the device's: the device's next start removes it, with any other
// such file of the device's, and nothing else; the stored DCD stays.
TEST_F(DcdStoreTest, TheDevicesNextStartRemovesWhatSavesThatDidNotEndLeft)
{
    const auto stored = dcdBytes(260, 21);
    ASSERT_EQ(ZephraDcdManager::writeDcd(manualGuid(), asDcd(stored)), 0);
    // Flushed before fork, so stdio buffers are not written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        killedAtTheRename = true;
        const auto next = dcdBytes(260, 22);
        ZephraDcdManager::writeDcd(manualGuid(), asDcd(next));
        // Reached only if the save returned without renaming. The parent then sees exit code 3
        // instead of the signal.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save went past its rename";
    const std::string file = "00740075-04030201-08070605-00000000-1.dcd";
    // The killed save leaves exactly two entries: the stored record and its leftover, which is the
    // record's name, a dot and a suffix.
    std::vector<std::string> cut = entries();
    ASSERT_EQ(cut.size(), 2u);
    const std::string leftover = cut[0] == file ? cut[1] : cut[0];
    ASSERT_EQ(leftover.rfind(file + ".", 0), 0u) << leftover;

    const std::string other = "00740075-04030201-08070605-A5000000-1.dcd";
    // As these rows show, only a suffix of exactly six letters or digits after this device's own
    // name and a dot marks a leftover. Other lengths, a '-' in the suffix, another device's name
    // and unrelated files all stay.
    const struct
    {
        std::string name;
        bool removed;
    } rows[] = {
        {file + ".ab12CD", true},   {file + ".ab12C", false},   // five in the unique part
        {file + ".ab12CDE", false},                             // seven
        {file + ".ab-2CD", false},  {other + ".ab12CD", false}, // another device's, for its own start
        {"notes.txt", false},
    };
    for (const auto& row : rows) {
        writeFileBytes(dir_ / row.name, {1});
    }
    // A folder or a link of a leftover's name is no save's.
    ASSERT_TRUE(std::filesystem::create_directory(dir_ / (file + ".FoLdEr")));
    ASSERT_EQ(symlink((dir_ / "notes.txt").c_str(), (dir_ / (file + ".LiNkEd")).c_str()), 0);

    // Called with this device's GUID only, so another device's leftover waits for that device's
    // own call.
    ZephraDcdManager::removeLeftovers(manualGuid());
    // The real leftover is gone, the directory and the link named like leftovers remain, and the
    // stored record is unchanged.
    EXPECT_FALSE(std::filesystem::exists(dir_ / leftover));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(std::filesystem::exists(dir_ / row.name), row.removed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / (file + ".FoLdEr")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / (file + ".LiNkEd")));
    EXPECT_EQ(readFileBytes(file_), std::vector<uint8_t>(stored.begin(), stored.begin() + 260));
}

} // namespace
