#pragma once

// The arithmetic of the magnifier: where a screen's snapshot puts the screen
// and which square of the snapshot a centre cuts. Points are top-left,
// y-down display coordinates; pixels are the snapshot's.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

struct PVMagnifierGeometry
{
    /// Side of the cut square, in points, and its enlargement.
    static constexpr double kCutSidePt = 100.0;
    static constexpr double kEnlargement = 2.0;
    /// The view's rim, in points from its edge inwards: a dark band, then a
    /// light line.
    static constexpr double kRimWidthPt = 2.0;
    static constexpr double kRimLineWidthPt = 1.0;
    static constexpr QColor kRimColor{60, 60, 68};
    static constexpr QColor kRimLineColor{240, 240, 240};

    /// The snapshot's size in pixels for a display of `bounds` (points) at
    /// pixel ratio `factor`: the display in pixels.
    static QRect snapshotRect(const QRectF& bounds, double factor);
    /// The offset that turns display coordinates scaled by `factor` into
    /// snapshot pixels.
    static QPointF snapshotOrigin(const QRectF& bounds, double factor);

    /// The snapshot pixels of the square around `center` (display points):
    /// 100 × 100 points, on whole pixels, always full-sized: near the
    /// display's edge it reaches past the snapshot, which is cut as
    /// transparent there.
    static QRect cutRect(QPointF center, QPointF origin, double factor);
    /// The magnified view of a cut of `cutSizePx` pixels, in points.
    static QSizeF viewSize(QSize cutSizePx, double factor);
};
