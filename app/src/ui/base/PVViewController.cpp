/*
 * Logs a page's life as debug lines under kLogTag, naming the most derived class, and turns Qt's
 * show and hide events into the viewWillAppear and viewDidDisappear hooks. The name is refreshed
 * on every event, so the destructor, which runs after the subclass part is gone, still logs the
 * subclass name.
 */
#include "ui/base/PVViewController.h"

#include "log/DXLog.h"
#include "ui/controls/PVBorderView.h"

#include <QPalette>
#include <QVBoxLayout>

PVViewController::PVViewController(QWidget* parent) : QWidget(parent) {}

PVViewController::~PVViewController()
{
    DXLogTaggedDebug(kLogTag, "%s dealloc", className_);
}

bool PVViewController::event(QEvent* event)
{
    className_ = metaObject()->className();
    return QWidget::event(event);
}

void PVViewController::showEvent(QShowEvent* event)
{
    DXLogTaggedDebug(kLogTag, "%s view will appear", className_);
    // The hook runs before the base show handling, so a subclass can adjust its content before
    // this appearance is drawn.
    viewWillAppear();
    QWidget::showEvent(event);
    DXLogTaggedDebug(kLogTag, "%s view did appear", className_);
}

void PVViewController::hideEvent(QHideEvent* event)
{
    DXLogTaggedDebug(kLogTag, "%s view will disappear", className_);
    QWidget::hideEvent(event);
    DXLogTaggedDebug(kLogTag, "%s view did disappear", className_);
    // The hook runs after the base hide handling, so the page is already off the screen when a
    // subclass reacts.
    viewDidDisappear();
}

void PVViewController::setBackgroundColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    // Without auto fill a child widget does not paint its palette's Window colour.
    setAutoFillBackground(true);
}

void PVViewController::fillWithTabFrame(PVBorderView& frame)
{
    setBackgroundColor(Qt::white);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&frame);
    frame.setShowTopBorder(false);
}
