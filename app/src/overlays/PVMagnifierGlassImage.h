#pragma once

// The glass the magnifier mode shows at the presenter's centre: a dark ring
// round a clear lens, with a glint and a handle to the bottom right. It is
// drawn, not scaled from a picture, at the pixels of the screen it shows on,
// so its edges stay smooth at any size and pixel ratio. The lens is left
// clear (fully transparent): without a compositor a half-transparent pixel
// shows dark instead of the screen behind it. There the glass is shown with
// hard edges and a light rim (PVHardEdgesWithOutline).

#include <QColor>
#include <QImage>

/// The glass as a square of `sidePt` points for a screen of `scale` device
/// pixels per point: an image of side × scale pixels with that pixel ratio.
QImage PVMagnifierGlassImage(double sidePt, double scale);

/// The light rim the glass gets where its edges are hard (no compositor).
QColor PVMagnifierGlassRimColor();
