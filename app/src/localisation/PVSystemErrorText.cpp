/*
 * Maps an errno value to a key of the localisation table and answers that key's text, from the
 * shared manager or a given one. A code without a row reads through the "System error" text with
 * the number filled into its placeholder.
 */
#include "localisation/PVSystemErrorText.h"

#include "localisation/PVLocalizedStringManager.h"

#include <cerrno>

QString PVSystemErrorText(int code)
{
    return PVSystemErrorText(code, PVLocalizedStringManager::sharedInstance());
}

QString PVSystemErrorText(int code, const PVLocalizedStringManager& texts)
{
    // The reasons a user can do something about (a full disk, a read-only
    // medium, a missing permission) and those a file operation meets most.
    static const struct
    {
        int code;
        const char* key;
    } reasons[] = {
        {EROFS, "Read-only file system"},
        {EACCES, "Permission denied"},
        {EPERM, "Permission denied"},
        {ENOSPC, "No space left on the device"},
        {EDQUOT, "Disk quota exceeded"},
        {ENOENT, "No such file or folder"},
        {ENOTDIR, "A part of the path is not a folder"},
        {EISDIR, "A folder stands in its place"},
        {ENAMETOOLONG, "The name is too long"},
        {ELOOP, "Too many symbolic links"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EBUSY, "The file is in use"},
        {EIO, "Input/output error"},
    };
    for (const auto& reason : reasons) {
        // Several codes share a key: EPERM and EACCES both read as the permission text, and EMFILE
        // and ENFILE as the open-files text.
        if (reason.code == code) {
            return texts.localizedStringAtKey(QString::fromLatin1(reason.key));
        }
    }
    // arg fills the text's lowest-numbered placeholder with the decimal code.
    return texts.localizedStringAtKey(QStringLiteral("System error")).arg(code);
}
