/*
 * Draws small pictures of one or two monitors for three named display choices and returns each as
 * a white image at twice its point size. presentDesktopImage maps the name to a case, draws the
 * monitors through drawMonitor, then adds a straight or circling blue arrow whose point comes from
 * drawArrowHead. Any other name returns a null QImage.
 */
#include "ui/pages/PVPresentDesktopImages.h"

#include "ui/controls/PVColorTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// With the pixel ratio below, the buffer is 264 by 152 pixels.
constexpr QSizeF kDesktopSize(132.0, 76.0); // points
constexpr qreal kDesktopPixelRatio = 2.0;

const QColor kFrame(70, 74, 82);
const QColor kScreen(214, 228, 243);
const QColor kDimScreen(236, 238, 241);
const QColor kPointer(225, 45, 45);

// A monitor whose display fills `display`, with a stand below it; `lit`
// draws the presenter's pointer in its middle.
void drawMonitor(QPainter& painter, const QRectF& display, bool lit)
{
    // The frame reaches 3 points past the display on each side, and the neck starts at the frame's
    // bottom edge rather than the display's.
    const double bezel = 3.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFrame);
    painter.drawRoundedRect(display.adjusted(-bezel, -bezel, bezel, bezel), 3.0, 3.0);
    painter.setBrush(lit ? kScreen : kDimScreen);
    painter.drawRect(display);
    // Neck and foot.
    const double x = display.center().x();
    const double base = display.bottom() + bezel;
    painter.setBrush(kFrame);
    painter.drawRect(QRectF(x - 3.0, base, 6.0, 6.0));
    painter.drawRoundedRect(QRectF(x - 13.0, base + 6.0, 26.0, 3.0), 1.5, 1.5);
    // Only a lit screen gets the red pointer, with a small translucent white highlight up and to
    // the left of its centre.
    if (lit) {
        painter.setBrush(kPointer);
        painter.drawEllipse(display.center(), 5.0, 5.0);
        painter.setBrush(QColor(255, 255, 255, 160));
        painter.drawEllipse(display.center() - QPointF(1.5, 1.5), 1.6, 1.6);
    }
}

void drawArrowHead(QPainter& painter, const QPointF& tip, const QPointF& direction)
{
    // The floor of 1e-9 keeps a zero direction from dividing by zero. For (-1, -0.6) the length is
    // about 1.166, so unit is about (-0.858, -0.514).
    const QPointF unit = direction / std::max(1e-9, std::hypot(direction.x(), direction.y()));
    const QPointF normal(-unit.y(), unit.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - unit * 6.0 + normal * 3.5);
    head.lineTo(tip - unit * 6.0 - normal * 3.5);
    head.closeSubpath();
    // The head is filled with no outline, so the pen left by the caller does not change it.
    painter.fillPath(head, themeBlueColor());
}

} // namespace

QImage presentDesktopImage(const QString& name)
{
    // The position in the list picks the case: 0 gives one monitor, 1 two with a straight arrow,
    // and 2 two with a circling arrow. indexOf gives -1 for any other name.
    const int kind = QStringList{"primary_screen", "screen_extend", "auto_detect"}.indexOf(name);
    if (kind < 0) {
        return {};
    }
    QImage image((kDesktopSize * kDesktopPixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kDesktopPixelRatio);
    // A new QImage is not initialised, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF left(14.0, 14.0, 46.0, 32.0);
    const QRectF right(72.0, 14.0, 46.0, 32.0);
    switch (kind) {
    case 0:
        // The monitor spans x 38 to 94, which centres it at 66, half of the 132-point width.
        drawMonitor(painter, QRectF(38.0, 10.0, 56.0, 38.0), true);
        break;
    case 1: {
        drawMonitor(painter, left, false);
        drawMonitor(painter, right, true);
        // The pointer goes over to the extended screen.
        painter.setPen(QPen(themeBlueColor(), 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(40.0, 30.0), QPointF(84.0, 30.0));
        // The line's round cap ends at 84 and the head's base sits at 83, so the two join without
        // a gap.
        drawArrowHead(painter, QPointF(89.0, 30.0), QPointF(1.0, 0.0));
        break;
    }
    default: {
        drawMonitor(painter, left, true);
        drawMonitor(painter, right, true);
        // A circling arrow over both: the screen is found by itself.
        const QRectF circle(54.0, 4.0, 24.0, 24.0);
        painter.setPen(QPen(themeBlueColor(), 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. The arc starts at 60° and runs 280°
        // counter-clockwise, leaving an 80° gap at the upper right.
        painter.drawArc(circle, 60 * 16, 280 * 16);
        // The tip sits at the arc's 60° end, about (72, 5.6) for centre (66, 16) and radius 12.
        // The head lies in the gap and points the way the arc runs.
        drawArrowHead(painter, QPointF(72.5, 5.5), QPointF(-1.0, -0.6));
        break;
    }
    }
    return image;
}
