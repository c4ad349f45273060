#pragma once

// The image file of a custom pointer style, a file of the user's document
// folder (imported or put there by hand). It is read only when it is a
// regular file, and its size in pixels is read from its header before
// anything is decoded: decoded, an image takes 4 bytes a pixel, and a
// 136 KB PNG of 5,600 x 5,600 pixels would take 125 MB for each style that
// names it. At load an image of more than kMostPixels is refused; one larger
// than a pointer is ever drawn is kept scaled down to kMostSide. At import
// the image is read scaled down to kMostSide and stored as a PNG of that
// size, so an ordinary photo becomes a pointer and no later start decodes
// more than a pointer's pixels.

#include "settings/PVFileError.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace PVPointerImageFile {

/// Pixels of an image that is decoded at load (16 MiB decoded): a file
/// placed by hand, read at every start for every style that names it.
inline constexpr qint64 kMostPixels = 2048 * 2048;
/// Pixels of an image that is imported. JPEG and PNG are read scaled, row
/// by row; a file of another format the reader knows by its content (GIF,
/// BMP) is decoded whole before it is scaled, and 16 megapixels then take
/// 64 MB for that moment. A 12-megapixel photo fits.
inline constexpr qint64 kMostImportPixels = 16'000'000;
/// Bytes of an image file that is read at all.
inline constexpr qint64 kMostFileBytes = 32 * 1024 * 1024;
/// Longest side an image is kept at: a pointer is drawn at most 70 points
/// wide, on screens of up to 3.5 pixels a point.
inline constexpr int kMostSide = 256;

/// Why the file at `path` is never read as a pointer image (no regular
/// file, more than kMostFileBytes, or an image of more than kMostPixels);
/// empty otherwise, also for a file that is no image at all.
QString problemOf(const QString& path);

/// The image of the file at `path`, scaled down to at most kMostSide
/// pixels a side; null, with a Warn line saying why, when problemOf finds
/// a problem or the file is no image that can be decoded.
QImage load(const QString& path);

/// What became of an import.
struct ImportResult
{
    enum class Outcome
    {
        Stored,
        NotARegularFile, ///< missing, a folder, a FIFO or a device, or unreadable
        TooManyBytes,    ///< more than kMostFileBytes
        TooManyPixels,   ///< more than kMostImportPixels by its header
        NotAnImage,      ///< no size in its header, or it does not decode
        NotStored,       ///< the PNG could not be written: `storeError` says why
    };
    Outcome outcome = Outcome::Stored;
    /// The image's size by its header, once it has been read.
    QSize pixels;
    PVFileError storeError;
};

/// Reads the image at `source` (on the bounds above: a regular file of at
/// most kMostFileBytes whose header names at most kMostImportPixels),
/// scaled down to at most kMostSide pixels a side with its aspect kept and
/// turned upright as its header says, and stores it at `target` as a PNG,
/// whole or not at all. A refusal or failure is logged at Warn level.
ImportResult importImage(const QString& source, const QString& target);

} // namespace PVPointerImageFile
