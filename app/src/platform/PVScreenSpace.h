#pragma once

// The runtime's one global coordinate space and the way between it and the
// desktop's.
//
// Runtime coordinates: points, origin at the bottom left of the main screen
// (the one that holds the menu bar, Qt's primary screen), y up. Every screen
// frame and every point of the presenter's screen logic is in them.
// Desktop coordinates: Qt's global coordinates, points with the origin at the
// top left of the virtual desktop and y down, whatever screen the main one
// is. Windows and the pointer are placed in them; the input layer alone turns
// them into device pixels.

#include <QPointF>
#include <QRectF>

class PVScreenSpace
{
  public:
    /// Without a main screen: the runtime's origin at the desktop's.
    PVScreenSpace() = default;
    /// The main screen's area in desktop coordinates.
    explicit PVScreenSpace(const QRectF& mainDesktopGeometry)
        : originX_(mainDesktopGeometry.x()), originY_(mainDesktopGeometry.y() + mainDesktopGeometry.height())
    {
    }

    /// Runtime to desktop: (x + the main screen's left, its bottom − y).
    QPointF toDesktop(QPointF point) const { return QPointF(point.x() + originX_, originY_ - point.y()); }
    QPointF fromDesktop(QPointF desktopPoint) const
    {
        return QPointF(desktopPoint.x() - originX_, originY_ - desktopPoint.y());
    }

    /// A desktop area as a runtime frame, and back.
    QRectF frameOf(const QRectF& desktopArea) const
    {
        return QRectF(desktopArea.x() - originX_, originY_ - (desktopArea.y() + desktopArea.height()),
                      desktopArea.width(), desktopArea.height());
    }
    QRectF desktopAreaOf(const QRectF& frame) const
    {
        return QRectF(frame.x() + originX_, originY_ - (frame.y() + frame.height()), frame.width(), frame.height());
    }

    bool operator==(const PVScreenSpace&) const = default;

  private:
    // The desktop point of the runtime's origin.
    double originX_ = 0;
    double originY_ = 0;
};
