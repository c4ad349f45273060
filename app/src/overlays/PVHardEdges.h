#pragma once

// Overlay images for an X display without a compositor, where every pixel
// of a window is opaque: a half-covered edge pixel would show its colour
// darkened by black (a dark fringe round a light shape). Each pixel is made
// either fully covered, in its own colour, or clear.

#include <QImage>
#include <QSizeF>

/// `image` at the pixels it is drawn with: scaled down (never up) to fit a
/// square of `sidePt` points on a screen of `scale` pixels per point, with
/// that pixel ratio, so a view of that side draws it unscaled.
QImage PVAtDrawnPixels(const QImage& image, double sidePt, double scale);

/// `image` with every pixel at least half covered made fully covered in its
/// own (unpremultiplied) colour and every other pixel clear.
QImage PVHardEdges(const QImage& image);

/// PVHardEdges, then each clear pixel next to a covered one (left, right,
/// above or below) covered in `outline`: a rim of one pixel round the shape
/// that reads on any background.
QImage PVHardEdgesWithOutline(const QImage& image, const QColor& outline);
