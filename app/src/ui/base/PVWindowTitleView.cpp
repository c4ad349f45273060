/*
 * Places the button group at kButtonsLeft at its size hint, vertically centred, on each resize. It
 * also switches the enclosing PVWindow's movable-by-background flag on and off as the pointer
 * enters and leaves the bar.
 */
#include "ui/base/PVWindowTitleView.h"

#include "ui/base/PVWindow.h"
#include "ui/base/PVWindowButtonContainer.h"

#include <QEnterEvent>

PVWindowTitleView::PVWindowTitleView(QWidget* parent)
    : QWidget(parent), buttonContainer_(new PVWindowButtonContainer(this))
{
}

void PVWindowTitleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = buttonContainer_->sizeHint();
    // Example: a 28-high bar and a 12-high group give y = (28 - 12) / 2 = 8.
    buttonContainer_->setGeometry(kButtonsLeft, (height() - size.height()) / 2, size.width(), size.height());
}

void PVWindowTitleView::setMouseInside(bool inside)
{
    if (mouseInside_ == inside) {
        return;
    }
    mouseInside_ = inside;
    if (auto* frame = qobject_cast<PVWindow*>(window())) {
        frame->setMovableByWindowBackground(inside);
    }
}

void PVWindowTitleView::enterEvent(QEnterEvent*)
{
    setMouseInside(true);
}

void PVWindowTitleView::leaveEvent(QEvent*)
{
    setMouseInside(false);
}
