/*
 * Maps the runtime's screens to Qt: it finds a Qt screen by connector name, takes its geometry or
 * a desktop-mapped fallback, turns global points into window points and rounds or tests
 * coordinates.
 */
#include "overlays/PVOverlayGeometry.h"

#include "settings/PVGlobalObjectManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

QScreen* PVQtScreenOf(const PVScreen& screen)
{
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->name() == screen.name) {
            return candidate;
        }
    }
    return nullptr;
}

QRect PVQtGeometryOf(const PVScreen& screen, const PVGlobalObjectManager& globals)
{
    if (const QScreen* qtScreen = PVQtScreenOf(screen)) {
        return qtScreen->geometry();
    }
    return globals.screenSpace().desktopAreaOf(screen.frame).toRect();
}

QPointF PVWindowLocalPoint(const PVScreen& screen, QPointF globalPoint)
{
    const QRectF& frame = screen.frame;
    // Example: frame (100, 0, 1920, 1080) and global (150, 1000) give (50, 80), with y measured
    // down from the frame's top at 1080.
    return QPointF(globalPoint.x() - frame.x(), frame.y() + frame.height() - globalPoint.y());
}

int PVWholePoint(double coordinate)
{
    // floor(x + 0.5) rounds halves upward: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3.
    return static_cast<int>(std::floor(coordinate + 0.5));
}

bool PVFrameContainsWithEdges(const QRectF& frame, QPointF point)
{
    return frame.x() <= point.x() && point.x() <= frame.x() + frame.width() && frame.y() <= point.y() &&
           point.y() <= frame.y() + frame.height();
}
