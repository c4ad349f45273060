/*
 * Tests the update archive helper: folders packed with addFolder and unpacked with unzip, unzip
 * replacing an existing target, refusing entries that reach outside the target or archives past
 * its bounds on size, entry count and ratio, and the failure cause each case reports. Hand-built
 * archives come from minizip calls with names, modes and declared sizes written exactly as given,
 * including ones an ordinary archiver would not produce. Results are compared as the comma-joined
 * list of relative paths under a temporary folder, so any file written outside the target shows up
 * in the expected string. The last tests call the entry-name and mode helpers directly.
 */
#include "update/DXZipEntryName.h"
#include "update/DXZippingHelper.h"

#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

namespace {

using Cause = DXZippingHelper::UnzipFailure::Cause;

// One entry to write: its name bytes as stored, its content, and whether it is marked a symbolic
// link, whose content is then the link's target.
struct RawEntry
{
    QByteArray name;
    QByteArray content;
    bool symbolicLink = false;
};

// An archive written entry by entry with names as given, as a hostile or
// careless archiver could.
void writeArchive(const QString& path, const std::vector<RawEntry>& entries)
{
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        zip_fileinfo info{};
        // Unix mode in the upper 16 bits of the external attributes: 0120777 is a symbolic link,
        // 0100644 a regular file.
        const uLong mode = entry.symbolicLink ? 0120777u : 0100644u;
        info.external_fa = mode << 16;
        // Version made by (3 << 8) | 20 puts 3 in the high byte, the zip format's mark for a Unix
        // host, so the modes above are read.
        ASSERT_EQ(zipOpenNewFileInZip4_64(archive, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, (3u << 8) | 20u, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(archive, entry.content.constData(), static_cast<unsigned>(entry.content.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are made first, so a path such as src/sub/deeper/data.bin can be written
    // directly.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as the text <missing>, so a comparison fails with a
    // visible value instead of empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Relative paths of everything under `root`, joined for readable failures.
std::string tree(const QString& root)
{
    QStringList paths;
    const QDir base(root);
    // Goes through std::function so the lambda can call itself; links to folders are listed but
    // not followed, so a link out of the tree cannot pull outside files into the listing.
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            // Paths are relative to root and sorted by name within each folder, each folder
            // followed by its contents.
            paths << base.relativeFilePath(info.filePath());
            if (info.isDir() && !info.isSymLink()) {
                walk(info.filePath());
            }
        }
    };
    walk(root);
    return paths.join(QLatin1Char(',')).toStdString();
}

class Zipping : public ::testing::Test
{
  protected:
    // Every path of the tests, those they remove included, lies in `dir`.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QTemporaryDir dir;
};

TEST_F(Zipping, PackedFolderUnpacksToTheSameFiles)
{
    // 300 000 random bytes, seeded with 7 so each run gets the same data, make a larger entry that
    // barely compresses.
    QByteArray large(300'000, '\0');
    QRandomGenerator generator(7);
    for (char& byte : large) {
        byte = static_cast<char>(generator.bounded(256));
    }
    writeFile(path("src/readme.txt"), "read me");
    writeFile(path("src/sub/deeper/data.bin"), large);
    writeFile(path("src/sub/\u00fcmlaut name.txt"), "unicode");
    // The .DS_Store files are absent from the expected tree below: packing or unpacking drops
    // them.
    writeFile(path("src/.DS_Store"), "finder state");
    writeFile(path("src/sub/.DS_Store"), "finder state");
    // The owner execute bit is set so the check after unpacking shows that modes survive the round
    // trip.
    ASSERT_TRUE(QFile::setPermissions(path("src/readme.txt"), QFile::permissions(path("src/readme.txt")) |
                                                                  QFile::ExeOwner | QFile::ExeUser));

    // With base name Pelvaro every entry goes under Pelvaro/, so the tree unpacks into
    // target/Pelvaro.
    ASSERT_TRUE(DXZippingHelper::addFolder(path("src"), "Pelvaro", path("out.zip")));
    ASSERT_TRUE(DXZippingHelper::unzip(path("out.zip"), path("target")));

    EXPECT_EQ(tree(path("target")), std::string("Pelvaro,Pelvaro/readme.txt,Pelvaro/sub,Pelvaro/sub/deeper,Pelvaro/sub/deeper/data.bin,Pelvaro/sub/\u00fcmlaut name.txt"));
    EXPECT_EQ(readFile(path("target/Pelvaro/readme.txt")), QByteArray("read me"));
    EXPECT_EQ(readFile(path("target/Pelvaro/sub/deeper/data.bin")), large);
    EXPECT_EQ(readFile(path("target/Pelvaro/sub/\u00fcmlaut name.txt")), QByteArray("unicode"));
    EXPECT_TRUE(QFile::permissions(path("target/Pelvaro/readme.txt")) & QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(path("out.zip"))) << "a successful unzip deletes the archive";
}

TEST_F(Zipping, PackingWithoutBaseNameKeepsNamesRelative)
{
    writeFile(path("src/a.txt"), "a");
    // An empty base name puts a.txt at the archive's top level.
    ASSERT_TRUE(DXZippingHelper::addFolder(path("src"), "", path("out.zip")));
    ASSERT_TRUE(DXZippingHelper::unzip(path("out.zip"), path("target")));
    EXPECT_EQ(tree(path("target")), std::string("a.txt"));
}

TEST_F(Zipping, PackingFailsForAMissingFolderOrAnUnwritableArchive)
{
    // A missing source folder and an archive path whose folder does not exist both fail.
    EXPECT_FALSE(DXZippingHelper::addFolder(path("absent"), "x", path("out.zip")));
    writeFile(path("src/a.txt"), "a");
    EXPECT_FALSE(DXZippingHelper::addFolder(path("src"), "x", path("no/such/folder/out.zip")));
}

TEST_F(Zipping, UnzipEmptiesAnExistingTargetFirst)
{
    writeArchive(path("new.zip"), {{"fresh.txt", "fresh"}});
    writeFile(path("target/stale.txt"), "stale");
    writeFile(path("target/old/deep.txt"), "stale");

    ASSERT_TRUE(DXZippingHelper::unzip(path("new.zip"), path("target")));
    // Both stale files and the old folder are gone; only the archive's file remains.
    EXPECT_EQ(tree(path("target")), std::string("fresh.txt"));
}

TEST_F(Zipping, TargetThatIsALinkIsReplacedWithoutTouchingWhatItPointsAt)
{
    writeArchive(path("new.zip"), {{"fresh.txt", "fresh"}});
    writeFile(path("users/keep.txt"), "the user's");
    // target is a link to users; unzip replaces the link itself and leaves users and keep.txt as
    // they were.
    ASSERT_TRUE(QFile::link(path("users"), path("target")));

    ASSERT_TRUE(DXZippingHelper::unzip(path("new.zip"), path("target")));
    EXPECT_FALSE(QFileInfo(path("target")).isSymLink());
    EXPECT_EQ(readFile(path("users/keep.txt")), QByteArray("the user's"));
    EXPECT_EQ(tree(path("target")), std::string("fresh.txt"));
}

TEST_F(Zipping, FailedUnzipKeepsTheArchiveAndLeavesNoTarget)
{
    // Random bytes, an empty file and a cut-short archive all have to fail as Damaged.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray(4096, 'G')},
        {"empty file", QByteArray()},
        {"truncated archive", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8)},
    };
    for (const auto& c : cases) {
        writeFile(path("broken.zip"), c.bytes);
        // failure starts as NotWritten, so the check below proves unzip set it to Damaged.
        DXZippingHelper::UnzipFailure failure{Cause::NotWritten, 0};
        EXPECT_FALSE(DXZippingHelper::unzip(path("broken.zip"), path("target"), &failure)) << c.name;
        EXPECT_EQ(failure.cause, Cause::Damaged) << c.name;
        EXPECT_TRUE(QFile::exists(path("broken.zip"))) << c.name;
        // Nothing is created at target when the archive cannot be read.
        EXPECT_FALSE(QFileInfo::exists(path("target"))) << c.name;
    }
}

TEST_F(Zipping, CorruptEntryFailsAndRemovesThePartlyUnpackedTarget)
{
    writeArchive(path("good.zip"), {{"a.txt", QByteArray(5000, 'a')}, {"b.txt", QByteArray(5000, 'b')}});
    QByteArray bytes = readFile(path("good.zip"));
    // Flip bytes inside the second entry's compressed data.
    const qsizetype second = bytes.indexOf("b.txt");
    ASSERT_GT(second, 0);
    for (qsizetype i = second + 10; i < second + 20; ++i) {
        // XOR with 0x5A changes every chosen byte.
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    writeFile(path("bad.zip"), bytes);

    DXZippingHelper::UnzipFailure failure{Cause::NotWritten, 0};
    EXPECT_FALSE(DXZippingHelper::unzip(path("bad.zip"), path("target"), &failure));
    EXPECT_EQ(failure.cause, Cause::Damaged);
    EXPECT_TRUE(QFile::exists(path("bad.zip")));
    // Whatever was unpacked before the damaged entry goes with the removed target.
    EXPECT_FALSE(QFileInfo::exists(path("target")));
}

TEST_F(Zipping, EntriesReachingOutsideTheTargetAreRefused)
{
    const struct
    {
        // Each case tries a different way out: a parent step, an absolute path, a parent step
        // after a folder, a backslash parent, a drive letter, a link to .. with a write through
        // it, and a link to an absolute path.
        const char* name;
        std::vector<RawEntry> entries;
    } cases[] = {
        {"parent", {{"ok.txt", "ok"}, {"../evil", "evil"}}},
        {"absolute", {{"/evil", "evil"}}},
        {"parent inside", {{"a/../../evil", "evil"}}},
        {"backslash parent", {{"..\\evil", "evil"}}},
        {"drive", {{"C:evil", "evil"}}},
        {"link then write through it", {{"link", "..", true}, {"link/evil", "evil"}}},
        {"link alone", {{"link", "/etc/passwd", true}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(path("work")));
        writeArchive(path("work/evil.zip"), c.entries);
        // users.txt is what already lies at target; a refused archive must leave it, and the
        // archive itself, as they were.
        writeFile(path("work/target/users.txt"), "kept");

        DXZippingHelper::UnzipFailure failure;
        EXPECT_FALSE(DXZippingHelper::unzip(path("work/evil.zip"), path("work/target"), &failure)) << c.name;
        EXPECT_EQ(failure.cause, Cause::Refused) << c.name;

        // The listing of work shows the target unchanged; the listing of the whole temporary
        // folder shows nothing was written beside work.
        EXPECT_EQ(tree(path("work")), std::string("evil.zip,target,target/users.txt")) << c.name;
        EXPECT_EQ(tree(dir.path()), std::string("work,work/evil.zip,work/target,work/target/users.txt"))
            << c.name;
        // work is removed between cases so each starts from the same tree.
        ASSERT_TRUE(QDir(path("work")).removeRecursively());
    }
}

/// An entry whose header declares `unpackedBytes` for the `packed` bytes
/// that follow, stored as they are: the sizes a hostile archive claims.
void writeDeclaredEntry(zipFile archive, const QByteArray& name, const QByteArray& packed, quint64 unpackedBytes)
{
    zip_fileinfo info{};
    info.external_fa = 0100644u << 16;
    // Method 0 with raw set stores the bytes unchanged, so the packed size is exactly
    // packed.size().
    ASSERT_EQ(zipOpenNewFileInZip4_64(archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                                      -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, (3u << 8) | 20u, 0, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(archive, packed.constData(), static_cast<unsigned>(packed.size())), ZIP_OK);
    // The raw close writes unpackedBytes as the entry's uncompressed size, with a CRC of 0.
    ASSERT_EQ(zipCloseFileInZipRaw64(archive, unpackedBytes, 0), ZIP_OK);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed, so every call with the same size returns the same bytes.
    QRandomGenerator generator(7);
    for (char& byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

TEST_F(Zipping, ArchivesPastTheBoundsAreRefusedBeforeAnythingIsWritten)
{
    // Each case crosses one bound: the ratio of zeros, a total of about 50 MiB spread over entries
    // each too small for the ratio to be judged, the entry count, one declared size far above its
    // packed size, and a declared total spread over three entries.
    constexpr qint64 kMiB = qint64{1} << 20;
    const struct
    {
        const char* name;
        std::function<void(const QString&)> write;
    } cases[] = {
        {"64 MiB of zeros packed into some kilobytes",
         [](const QString& zip) { writeArchive(zip, {{"zeros.pkg", QByteArray(64 * kMiB, '\0')}}); }},
        {"50 entries of 1 MiB of zeros, each below the ratio's floor",
         [](const QString& zip) {
             std::vector<RawEntry> entries;
             for (int i = 0; i < 50; ++i) {
                 entries.push_back({QByteArray("part") + QByteArray::number(i), QByteArray(kMiB - 1, '\0')});
             }
             writeArchive(zip, entries);
         }},
        {"one more entry than allowed",
         [](const QString& zip) {
             std::vector<RawEntry> entries;
             // i runs from 0 to kMostEntries inclusive, so kMostEntries + 1 entries are written.
             for (qint64 i = 0; i <= DXZippingHelper::kMostEntries; ++i) {
                 entries.push_back({QByteArray("f") + QByteArray::number(i), "x"});
             }
             writeArchive(zip, entries);
         }},
        {"an entry declaring 600 MiB from 7 MiB",
         [](const QString& zip) {
             zipFile archive = zipOpen64(QFile::encodeName(zip).constData(), APPEND_STATUS_CREATE);
             writeDeclaredEntry(archive, "big.pkg", randomBytes(7 * kMiB), 600 * kMiB);
             zipClose(archive, nullptr);
         }},
        {"three entries declaring 200 MiB each from 3 MiB",
         [](const QString& zip) {
             zipFile archive = zipOpen64(QFile::encodeName(zip).constData(), APPEND_STATUS_CREATE);
             for (const char* name : {"a.pkg", "b.pkg", "c.pkg"}) {
                 writeDeclaredEntry(archive, name, randomBytes(3 * kMiB), 200 * kMiB);
             }
             zipClose(archive, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(path("work")));
        c.write(path("work/update.zip"));
        writeFile(path("work/target/users.txt"), "kept");
        // Static, because only a lambda that captures nothing converts to a QtMessageHandler.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });

        DXZippingHelper::UnzipFailure failure;
        EXPECT_FALSE(DXZippingHelper::unzip(path("work/update.zip"), path("work/target"), &failure));
        // The previous handler is restored before any check, so a failed expectation does not
        // leave this one installed.
        qInstallMessageHandler(previous);
        EXPECT_EQ(failure.cause, Cause::Refused);

        // users.txt is kept and nothing else is under target, so the refusal came before anything
        // was written.
        EXPECT_EQ(tree(path("work")), std::string("target,target/users.txt,update.zip"));
        // Exactly one message, naming the archive and saying it is refused.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith("Zip file " + path("work/update.zip") + " is refused: "))
            << qPrintable(messages.first());
        ASSERT_TRUE(QDir(path("work")).removeRecursively());
    }
}

/// `bytes` as a raw deflate stream, the form a zip entry stores.
QByteArray rawDeflate(const QByteArray& bytes)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream, with no zlib header or checksum.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is the most output the input can need, so a single Z_FINISH call ends the
    // stream.
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                      Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trimmed to what was actually written.
    packed.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

TEST_F(Zipping, AnEntryInflatingPastTheSizeItDeclaresFails)
{
    // The bounds are judged on the declared sizes; the entry's data then
    // holds far more than declared.
    ASSERT_TRUE(QDir().mkpath(path("work")));
    zipFile archive = zipOpen64(QFile::encodeName(path("work/update.zip")).constData(), APPEND_STATUS_CREATE);
    // 16 MiB of zeros deflated into a small stream but declared as 4096 bytes unpacked, so the
    // bounds checks pass and the excess only shows while inflating.
    writeDeclaredEntry(archive, "small.pkg", rawDeflate(QByteArray(16 << 20, '\0')), 4096);
    zipClose(archive, nullptr);

    DXZippingHelper::UnzipFailure failure{Cause::NotWritten, 0};
    EXPECT_FALSE(DXZippingHelper::unzip(path("work/update.zip"), path("work/target"), &failure));
    EXPECT_EQ(failure.cause, Cause::Damaged);

    // As for any entry that fails: the partly unpacked target is removed.
    EXPECT_EQ(tree(path("work")), std::string("update.zip"));
}

TEST_F(Zipping, ArchivesWithinTheBoundsUnpack)
{
    // Text shrinks far more than a hundredfold, but it is small; a package
    // hardly shrinks at all.
    const QByteArray text(100'000, 'a');
    // 2 MiB of seeded random bytes hardly shrink, so this package passes the ratio bound.
    const QByteArray package = randomBytes(2 << 20);
    writeArchive(path("update.zip"), {{"readme.txt", text}, {"Pelvaro.pkg", package}});
    ASSERT_TRUE(DXZippingHelper::unzip(path("update.zip"), path("target")));
    EXPECT_EQ(readFile(path("target/readme.txt")), text);
    EXPECT_EQ(readFile(path("target/Pelvaro.pkg")), package);
}

TEST_F(Zipping, MissingArchiveIsReportedAndAnswersNo)
{
    static QStringList messages;
    messages.clear();
    // Static for the same reason as in the bounds test: the handler lambda captures nothing.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
    writeFile(path("target/keep.txt"), "kept");

    DXZippingHelper::UnzipFailure failure{Cause::NotWritten, 0};
    const bool result = DXZippingHelper::unzip(path("absent.zip"), path("target"), &failure);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(failure.cause, Cause::Damaged);
    // The whole message is compared, the archive's path included.
    EXPECT_EQ(messages, QStringList{"Zip file is not exists at " + path("absent.zip")});
    // A missing archive leaves an existing target untouched.
    EXPECT_EQ(readFile(path("target/keep.txt")), QByteArray("kept"));
}

// A target that cannot be written is no fault of the archive: the failure
// says so with the system's reason, and the archive stays whole.
TEST_F(Zipping, ATargetThatCannotBeWrittenFailsWithTheSystemsReason)
{
    ASSERT_TRUE(QDir().mkpath(path("work")));
    writeArchive(path("work/update.zip"), {{"a/one.pkg", QByteArray(5000, 'a')}});
    const QByteArray archive = readFile(path("work/update.zip"));
    DXZippingHelper::UnzipFailure failure;
    bool unpacked = true;
    {
        // The block ends readOnly's life before the checks run.
        const ReadOnlyFolder readOnly(path("work"));
        ASSERT_TRUE(readOnly.made());
        unpacked = DXZippingHelper::unzip(path("work/update.zip"), path("work/target"), &failure);
    }
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(failure.cause, Cause::NotWritten);
    // Either code is accepted: EACCES for denied permission, EROFS for a read-only file system.
    EXPECT_TRUE(failure.systemError == EACCES || failure.systemError == EROFS) << failure.systemError;
    EXPECT_EQ(readFile(path("work/update.zip")), archive);
    // No target folder is left behind.
    EXPECT_EQ(tree(path("work")), std::string("update.zip"));
}

TEST(ZipEntryName, OnlyNamesInsideTheTargetAreSafe)
{
    // A dot pair inside a longer segment is accepted; a .. segment, an empty name, a leading slash
    // or backslash, backslash parent steps and a drive letter are not. a/.. is refused even though
    // it ends inside the target: any .. segment is.
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"dir/", true},
        {"dir/sub/file", true},
        {"./a", true},
        {"a..b", true},
        {"..a/b", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"/x", false},
        {"\\x", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"C:x", false},
        {"c:/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DXZipEntryNameIsSafe(QString::fromLatin1(c.name)), c.safe) << c.name;
    }
    // A name with an embedded NUL character is refused.
    EXPECT_FALSE(DXZipEntryNameIsSafe(QString(QChar(u'a')) + QChar(u'\0') + QStringLiteral("b")));
}

TEST(ZipEntryName, LinksAndModesOnlyFromUnixArchivers)
{
    // 3 in the high byte marks a Unix archiver; 20 alone leaves 0 there, as an MS-DOS archiver
    // writes.
    const uint32_t unix = (3u << 8) | 20u;
    const uint32_t dos = 20u;
    EXPECT_TRUE(DXZipEntryIsSymbolicLink(unix, 0120777u << 16));
    EXPECT_FALSE(DXZipEntryIsSymbolicLink(unix, 0100644u << 16));
    EXPECT_FALSE(DXZipEntryIsSymbolicLink(dos, 0120777u << 16));
    // The mode comes out without its file-type bits, so 0100755 gives 0755; from a DOS archiver it
    // is 0.
    EXPECT_EQ(DXZipEntryUnixMode(unix, 0100755u << 16), 0755u);
    EXPECT_EQ(DXZipEntryUnixMode(dos, 0100755u << 16), 0u);
    // Valid UTF-8 bytes decode as UTF-8 without the flag; a lone byte that is not UTF-8 still
    // gives the same letter, and with flag bit 11 set the result is the same.
    EXPECT_EQ(DXZipEntryNameText(QByteArray("\xc3\xa9"), 0), QStringLiteral("\u00e9"));
    EXPECT_EQ(DXZipEntryNameText(QByteArray("\xe9"), 0), QStringLiteral("\u00e9"));
    EXPECT_EQ(DXZipEntryNameText(QByteArray("\xc3\xa9"), 1u << 11), QStringLiteral("\u00e9"));
}

} // namespace
