/*
 * Draws a download's progress as a rounded light-grey frame, with a blue bar filled to the
 * fraction given and the border painted last, on top of it. setProgress stores the fraction and
 * asks for a repaint.
 */
#include "update/PVProgressView.h"

#include "platform/PVRoundedFrame.h"
#include "ui/controls/PVColorTheme.h"

#include <QPainter>

namespace {

// The platform's light grey: two thirds white.
QColor lightGrayColor()
{
    return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
}

} // namespace

PVProgressView::PVProgressView(QWidget* parent) : QWidget(parent) {}

void PVProgressView::setProgress(double progress)
{
    progress_ = progress;
    update();
}

QRectF PVProgressView::barRect() const
{
    // The negated test also catches NaN, so zero, negative or NaN progress gives an empty bar and
    // nothing is filled.
    if (!(progress_ > 0.0)) {
        return {};
    }
    return {kBarInset, kBarInset, (width() - 2 * kBarInset) * progress_, height() - 2 * kBarInset};
}

void PVProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedFrame(painter, rect(), kCornerRadius, 0.0, QColor(), lightGrayColor());
    const QRectF bar = barRect();
    if (!bar.isEmpty()) {
        painter.fillRect(bar, themeBlueColor());
    }
    // The border lies over the content, as a layer's border does.
    paintRoundedFrame(painter, rect(), kCornerRadius, kBorderWidth, themeBorderColor(), QColor());
}
