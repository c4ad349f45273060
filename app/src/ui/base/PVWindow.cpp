/*
 * Builds a frameless top-level window whose corners are cut away by a rounded mask. A
 * mouse-transparent overlay paints the rounded frame above the content. The overlay is resized and
 * raised on each resize, and raised again whenever content is set, so the content cannot cover it.
 * Content sits in the margin-free vertical layout made in the constructor, which setContentView
 * reaches through layout(). Dragging by the background only happens while
 * movableByWindowBackground is set; a left press then asks for a system move and otherwise tracks
 * the grab offset by hand.
 */
#include "ui/base/PVWindow.h"

#include "log/DXLog.h"
#include "platform/PVRoundedFrame.h"
#include "ui/controls/PVColorTheme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// The frame is drawn over the content and lets every click through.
class FrameOverlay : public QWidget
{
  public:
    explicit FrameOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintRoundedFrame(painter, rect(), PVWindow::kCornerRadius, PVWindow::kBorderWidth,
                          themeWindowBorderColor(), QColor());
    }
};

} // namespace

PVWindow::PVWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), frame_(new FrameOverlay(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

PVWindow::~PVWindow()
{
    DXLogDebug("%s dealloc", className_);
}

bool PVWindow::event(QEvent* event)
{
    className_ = metaObject()->className();
    return QWidget::event(event);
}

void PVWindow::centerOnMainScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen != nullptr ? screen->availableGeometry() : QRect();
    // Example: a free area at 0,0 of 1920x1050 and a 400x300 window give x = 960 - 200 = 760 and y
    // = 525 - 150 = 375.
    move(visible.x() + visible.width() / 2 - width() / 2, visible.y() + visible.height() / 2 - height() / 2);
}

void PVWindow::centerOver(const QWidget* anchor)
{
    const QWidget* under = anchor != nullptr ? anchor->window() : nullptr;
    if (under == nullptr || under == this || !under->isVisible()) {
        centerOnMainScreen();
        return;
    }
    const QRect over = under->frameGeometry();
    QRect placed(QPoint(), size());
    placed.moveCenter(over.center());
    const QScreen* screen = QGuiApplication::screenAt(over.center());
    if (screen == nullptr) {
        screen = under->screen();
    }
    if (screen != nullptr) {
        // A window moved partly off the screen still has its dialog whole
        // on it; one larger than the free area shows its top left corner.
        const QRect free = screen->availableGeometry();
        // Example: with a free area from 0 to 1919 and a 400-wide dialog centred at left 1700,
        // min(1700, 1520) pulls it to 1520. When the dialog is wider than the area, the max with
        // the left edge wins.
        placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() + 1 - placed.width())));
        placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() + 1 - placed.height())));
    }
    move(placed.topLeft());
}

void PVWindow::setContentView(QWidget* content)
{
    if (content_ != nullptr) {
        layout()->removeWidget(content_);
        // deleteLater rather than delete, so a call made from inside the old content's own event
        // handling does not destroy it under itself.
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
    // Content added to the layout would otherwise stack above the frame overlay.
    frame_->raise();
}

void PVWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frame_->setGeometry(rect());
    frame_->raise();
    setMask(roundedRegion(size(), kCornerRadius));
}

void PVWindow::mousePressEvent(QMouseEvent* event)
{
    if (!movableByWindowBackground_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window when there is one; without one it
    // moves by hand.
    draggingByHand_ = windowHandle() == nullptr || !windowHandle()->startSystemMove();
    // The offset is stored in both cases, but mouseMoveEvent reads it only while dragging by hand.
    grabOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PVWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (draggingByHand_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - grabOffset_);
    }
}

void PVWindow::mouseReleaseEvent(QMouseEvent* event)
{
    draggingByHand_ = false;
    QWidget::mouseReleaseEvent(event);
}
