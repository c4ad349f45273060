#pragma once

// The image file of a custom pointer style, a file of the user's document
// folder (imported or put there by hand). It is read only when it is a
// regular file, and its size in pixels is read from its header before
// anything is decoded: decoded, an image takes 4 bytes a pixel, and a
// 136 KB PNG of 5,600 x 5,600 pixels would take 125 MB for each style that
// names it. An image of more than kMostPixels is refused; one larger than a
// pointer is ever drawn is kept scaled down to kMostSide.

#include <QImage>
#include <QString>

namespace PVPointerImageFile {

/// Pixels of an image that is decoded at all (16 MiB decoded).
inline constexpr qint64 kMostPixels = 2048 * 2048;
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

} // namespace PVPointerImageFile
