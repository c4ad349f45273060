/*
 * Unpacks and packs zip archives through minizip. unzip works in two passes: listEntries walks the
 * central directory and describeCurrent refuses unsafe names, links and NUL bytes; pastBounds then
 * checks counts, sizes and ratios; only then is the target removed and each entry written by
 * extractCurrent, in the same order as listed. Any failure removes the partly written target and
 * keeps the archive. addFolder walks a folder recursively and adds each file with Unix mode bits
 * and a UTF-8 name flag, so a later unzip reads the names back as UTF-8.
 */
#include "update/DXZippingHelper.h"

#include "update/DXZipEntryName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <minizip/unzip.h>
#include <optional>
#include <vector>
#include <zlib.h>

namespace {

// Read and write block size used both when unpacking and when packing.
constexpr qsizetype kChunk = 64 * 1024;
// Deflate's default memory level (zlib's DEF_MEM_LEVEL is not public).
constexpr int kMemoryLevel = 8;
// Host 3 (Unix) in the high byte, so DXZipEntryUnixMode and DXZipEntryIsSymbolicLink read back the
// attributes written by zipInfoOf.
constexpr uLong kMadeByUnix = (3u << 8) | 20u;

// What the first pass learned about one entry; the second pass uses it without reading the central
// directory again.
struct Entry
{
    QString name;
    bool directory;
    uint32_t mode;
    quint64 packedBytes;
    quint64 unpackedBytes;
};

// Owns the minizip read handle and closes it on every early return from unzip.
class Archive
{
  public:
    // A null handle means the file could not be opened as a zip archive; unzip checks for this
    // before anything else.
    explicit Archive(const QString& path) : file_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Archive()
    {
        if (file_ != nullptr) {
            unzClose(file_);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    unzFile handle() const { return file_; }
    // Clears the handle, so the destructor does not close it a second time; the result lets a
    // close error count as damage.
    bool close()
    {
        const bool ok = unzClose(file_) == UNZ_OK;
        file_ = nullptr;
        return ok;
    }

  private:
    unzFile file_;
};

using UnzipCause = DXZippingHelper::UnzipFailure::Cause;

// The current entry's description, or why it may not be unpacked.
std::optional<UnzipCause> describeCurrent(unzFile archive, Entry& entry)
{
    // The first call only learns the name's length; the buffer is sized from it for the second
    // call.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return UnzipCause::Damaged;
    }
    QByteArray name(static_cast<qsizetype>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return UnzipCause::Damaged;
    }
    name.truncate(static_cast<qsizetype>(info.size_filename));
    // A NUL inside the stored name could cut the path short when it reaches the file system.
    if (name.contains('\0')) {
        return UnzipCause::Refused;
    }
    const auto madeBy = static_cast<uint32_t>(info.version);
    const auto attributes = static_cast<uint32_t>(info.external_fa);
    entry.name = DXZipEntryNameText(name, static_cast<uint32_t>(info.flag));
    if (!DXZipEntryNameIsSafe(entry.name) || DXZipEntryIsSymbolicLink(madeBy, attributes)) {
        return UnzipCause::Refused;
    }
    // Only a trailing "/" marks a folder; a name ending in "\" is written as a file.
    entry.directory = entry.name.endsWith(QLatin1Char('/'));
    entry.mode = DXZipEntryUnixMode(madeBy, attributes);
    entry.packedBytes = info.compressed_size;
    entry.unpackedBytes = info.uncompressed_size;
    return std::nullopt;
}

// True only past the floor. Example: 2 MiB from 10 KiB gives 204 >= 100 and is refused, while 900
// KiB from 1 KiB is below the 1 MiB floor and passes. A packed size of 0 counts as 1, so there is
// no division by zero.
bool ratioTooHigh(quint64 unpacked, quint64 packed)
{
    return unpacked > static_cast<quint64>(DXZippingHelper::kRatioFloorBytes) &&
           unpacked / std::max<quint64>(packed, 1) >= static_cast<quint64>(DXZippingHelper::kMostRatio);
}

// Why the archive is past a bound, or empty when it is within them all.
QString pastBounds(const std::vector<Entry>& entries)
{
    // listEntries stops at kMostEntries + 1, so a longer list reaching here is refused by this
    // check.
    if (entries.size() > static_cast<size_t>(DXZippingHelper::kMostEntries)) {
        return QStringLiteral("more than %1 entries").arg(DXZippingHelper::kMostEntries);
    }
    quint64 packed = 0;
    quint64 unpacked = 0;
    for (const Entry& entry : entries) {
        if (ratioTooHigh(entry.unpackedBytes, entry.packedBytes)) {
            return QStringLiteral("%1 unpacks to %2 bytes from %3").arg(entry.name).arg(entry.unpackedBytes).arg(entry.packedBytes);
        }
        // Each below the bound: the sums cannot wrap.
        if (entry.unpackedBytes > static_cast<quint64>(DXZippingHelper::kMostUnpackedBytes)) {
            return QStringLiteral("more than %1 bytes unpacked").arg(DXZippingHelper::kMostUnpackedBytes);
        }
        // Capped so a huge declared packed size cannot overflow the sum; unpacked sizes are
        // already known to be at most the bound.
        packed += std::min<quint64>(entry.packedBytes, static_cast<quint64>(DXZippingHelper::kMostUnpackedBytes));
        unpacked += entry.unpackedBytes;
    }
    // Checks the whole archive as well, because many entries that are each under the bound can
    // still add up past it.
    if (unpacked > static_cast<quint64>(DXZippingHelper::kMostUnpackedBytes)) {
        return QStringLiteral("more than %1 bytes unpacked").arg(DXZippingHelper::kMostUnpackedBytes);
    }
    // A ratio on the totals catches many small, highly compressed entries that each stay under the
    // per-entry floor.
    if (ratioTooHigh(unpacked, packed)) {
        return QStringLiteral("%1 bytes unpacked from %2").arg(unpacked).arg(packed);
    }
    return {};
}

// Every entry of the archive (one more than the bound at most), or why one
// of them may not be unpacked or cannot be read.
std::optional<UnzipCause> listEntries(unzFile archive, std::vector<Entry>& entries)
{
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        Entry entry;
        if (const std::optional<UnzipCause> refused = describeCurrent(archive, entry)) {
            return refused;
        }
        entries.push_back(entry);
        // Stops reading once one entry past the bound is collected, leaving the refusal to
        // pastBounds.
        if (entries.size() > static_cast<size_t>(DXZippingHelper::kMostEntries)) {
            return std::nullopt; // one too many is enough to refuse it
        }
        status = unzGoToNextFile(archive);
    }
    return status == UNZ_END_OF_LIST_OF_FILE ? std::nullopt : std::optional(UnzipCause::Damaged);
}

// The system's reason of the failed call just made (EIO when it gave none).
int lastSystemError()
{
    // errno is cleared before each call checked with this, so a stale value from an earlier call
    // is not reported.
    return errno != 0 ? errno : EIO;
}

// Writes the current entry under `target`; a failure says whether the
// archive or the target is at fault.
std::optional<DXZippingHelper::UnzipFailure> extractCurrent(unzFile archive, const Entry& entry,
                                                            const QString& target)
{
    using Failure = DXZippingHelper::UnzipFailure;
    // The name has already passed DXZipEntryNameIsSafe, so joining it to the target cannot climb
    // out.
    const QString path = target + QLatin1Char('/') + entry.name;
    errno = 0;
    // Also creates the parent folders of a file whose folder had no entry of its own; a file in
    // the way of a needed folder makes this fail as NotWritten.
    if (!QDir().mkpath(entry.directory ? path : QFileInfo(path).absolutePath())) {
        return Failure{UnzipCause::NotWritten, lastSystemError()};
    }
    if (entry.directory) {
        return std::nullopt;
    }
    // Unbuffered: a full disk shows at the write, with the system's reason.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return Failure{UnzipCause::NotWritten, lastSystemError()};
    }
    // The output file is already created, so a damaged entry leaves an empty file behind; unzip
    // then removes the whole target.
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return Failure{UnzipCause::Damaged, 0};
    }
    std::vector<char> buffer(kChunk);
    std::optional<Failure> failure;
    for (;;) {
        // The entry has at most the size it declared, so this loop cannot write more than
        // pastBounds allowed.
        const int read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            failure = Failure{UnzipCause::Damaged, 0};
            break;
        }
        if (read == 0) {
            break;
        }
        errno = 0;
        // A short write is a write failure, such as a full disk, with errno as its reason.
        if (file.write(buffer.data(), read) != read) {
            failure = Failure{UnzipCause::NotWritten, lastSystemError()};
            break;
        }
    }
    // Closing checks the entry's CRC once it has been read whole.
    if (unzCloseCurrentFile(archive) != UNZ_OK && !failure.has_value()) {
        failure = Failure{UnzipCause::Damaged, 0};
    }
    // Mode 0 means no Unix attributes were stored, so the file keeps whatever permissions it was
    // created with.
    if (!failure.has_value() && entry.mode != 0) {
        // Owner bits as stored, never set-id bits or write access for others.
        const uint32_t owner = (entry.mode >> 6) & 7;
        const uint32_t group = (entry.mode >> 3) & 5;
        const uint32_t other = entry.mode & 5;
        file.setPermissions(
            QFileDevice::Permissions::fromInt(static_cast<int>((owner << 12) | (owner << 8) | (group << 4) | other)));
    }
    return failure;
}

// Removes a link itself and never what it points to; a path that does not exist counts as removed.
bool removePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile()) {
        return QFile::remove(path);
    }
    return !info.exists() || QDir(path).removeRecursively();
}

// Stores the modification time and a regular-file Unix mode in the high half of the external
// attributes. Example: owner read and write, group read and other read (0x6644) give 0100644 <<
// 16.
zip_fileinfo zipInfoOf(const QFileInfo& file)
{
    zip_fileinfo info{};
    const QDateTime modified = file.lastModified();
    info.tmz_date.tm_sec = static_cast<uInt>(modified.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(modified.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(modified.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(modified.date().day());
    // tm_mon counts months from 0, while QDate counts them from 1.
    info.tmz_date.tm_mon = static_cast<uInt>(modified.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(modified.date().year());
    const auto permissions = static_cast<uLong>(file.permissions().toInt());
    const uLong mode = 0100000u | (((permissions >> 12) & 7u) << 6) | (((permissions >> 4) & 7u) << 3) |
                       (permissions & 7u);
    info.external_fa = mode << 16;
    return info;
}

bool addFile(zipFile archive, const QFileInfo& file, const QString& name)
{
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    const zip_fileinfo info = zipInfoOf(file);
    // Entries of 4 GiB or more need zip64 size fields; the flag must be chosen before any data is
    // written.
    const int zip64 = file.size() >= 0xFFFFFFFFLL ? 1 : 0;
    if (zipOpenNewFileInZip4_64(archive, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, kMemoryLevel,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kZipUtf8NameFlag, zip64) != ZIP_OK) {
        return false;
    }
    bool ok = true;
    while (ok && !input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        // An empty read before atEnd is a read error, and it ends the loop with a failure.
        ok = !chunk.isEmpty() && zipWriteInFileInZip(archive, chunk.constData(),
                                                     static_cast<unsigned>(chunk.size())) == ZIP_OK;
    }
    // The entry is always closed so the archive stays consistent, even after a failed write.
    return zipCloseFileInZip(archive) == ZIP_OK && ok;
}

} // namespace

bool DXZippingHelper::unzip(const QString& zipPath, const QString& target, UnzipFailure* failure)
{
    // Returns false for every failure; the cause and system error reach the caller only when a
    // failure pointer was given.
    const auto fail = [failure](UnzipCause cause, int systemError = 0) {
        if (failure != nullptr) {
            *failure = UnzipFailure{cause, systemError};
        }
        return false;
    };
    if (!QFileInfo(zipPath).isFile()) {
        qWarning("Zip file is not exists at %s", qUtf8Printable(zipPath));
        return fail(UnzipCause::Damaged);
    }
    Archive archive(zipPath);
    if (archive.handle() == nullptr) {
        return fail(UnzipCause::Damaged);
    }
    std::vector<Entry> entries;
    if (const std::optional<UnzipCause> refused = listEntries(archive.handle(), entries)) {
        return fail(*refused);
    }
    // Nothing has touched the disk yet, so a refused archive leaves the target as it was.
    if (const QString why = pastBounds(entries); !why.isEmpty()) {
        qWarning("Zip file %s is refused: %s", qUtf8Printable(zipPath), qUtf8Printable(why));
        return fail(UnzipCause::Refused);
    }

    // Removes whatever is at the target, whether file, link or folder, before unpacking. Its
    // result is not checked; mkpath below decides whether writing can start.
    removePath(target);
    errno = 0;
    std::optional<UnzipFailure> failed;
    if (!QDir().mkpath(target)) {
        failed = UnzipFailure{UnzipCause::NotWritten, lastSystemError()};
    }
    // Walks the archive again in the first pass's order, so each Entry lines up with the current
    // file. pastBounds has refused any list cut short, so this one is complete.
    int status = unzGoToFirstFile(archive.handle());
    for (const Entry& entry : entries) {
        if (failed.has_value()) {
            break;
        }
        // The archive ended or could not be read before all listed entries were reached.
        if (status != UNZ_OK) {
            failed = UnzipFailure{UnzipCause::Damaged, 0};
            break;
        }
        // extractCurrent answers nullopt on success, so the check at the top of the loop stops
        // after the first failure.
        failed = extractCurrent(archive.handle(), entry, target);
        status = unzGoToNextFile(archive.handle());
    }
    // Closing is checked because minizip can report an error only at close; if something already
    // failed, that failure is the one reported.
    if (!archive.close() && !failed.has_value()) {
        failed = UnzipFailure{UnzipCause::Damaged, 0};
    }
    if (failed.has_value()) {
        removePath(target);
        return fail(failed->cause, failed->systemError);
    }
    // The archive is deleted only after a complete unpack.
    QFile::remove(zipPath);
    return true;
}

bool DXZippingHelper::addFolder(const QString& folder, const QString& criticalDir, const QString& zipPath)
{
    // Creates a new archive at zipPath; there is nothing to close on failure.
    zipFile archive = zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
    if (archive == nullptr) {
        return false;
    }
    const bool added = addZipArchive(archive, folder, criticalDir);
    // Closed even when adding failed, so the handle is released in every case.
    const bool closed = zipClose(archive, nullptr) == ZIP_OK;
    return added && closed;
}

bool DXZippingHelper::addZipArchive(zipFile archive, const QString& folderPath, const QString& superFolderPath)
{
    const QDir folder(folderPath);
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A missing folder answers NO even though nothing is added. Only files become entries, so
    // empty sub-folders do not appear in the archive.
    bool ok = folder.exists();
    for (const QFileInfo& entry : entries) {
        // A link could lead back up the tree and make the walk endless.
        if (entry.fileName() == QLatin1String(".DS_Store") || entry.isSymLink()) {
            continue;
        }
        const QString name = superFolderPath.isEmpty() ? entry.fileName()
                                                       : superFolderPath + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // The call comes before "&& ok", so a failed file does not stop the remaining files
            // from being added.
            ok = addZipArchive(archive, entry.filePath(), name) && ok;
        } else {
            ok = addFile(archive, entry, name) && ok;
        }
    }
    return ok;
}
