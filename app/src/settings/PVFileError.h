#pragma once

// Why a file of the store could not be written: the system's error number,
// or the store's own refusal. The user is told the reason in their language
// from the cause; `text` is the same reason in English, for the log.

#include <QString>

struct PVFileError
{
    enum class Cause
    {
        System,             ///< the system refused: `systemError` is its errno
        NoPropertyListForm, ///< the value has no property list form
        PastReadBounds,     ///< the file would be past the bounds it is read within
    };
    Cause cause = Cause::System;
    int systemError = 0;
    QString text;
};
