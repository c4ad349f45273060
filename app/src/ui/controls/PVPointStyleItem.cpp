#include "ui/controls/PVPointStyleItem.h"

#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "platform/PVRoundedFrame.h"
#include "settings/PVPointerStyle.h"
#include "ui/controls/PVStateBorder.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <numbers>

PVPointStyleItem::PVPointStyleItem(QWidget* parent)
    : PVButton(parent), imageView_(new PVImageView(this)), borderView_(new PVImageView(this))
{
    setupUIIfNeeded();
}

void PVPointStyleItem::setupUIIfNeeded()
{
    // Clear background: the tile shows its image and its border only.
    setAttribute(Qt::WA_TranslucentBackground);
    imageView_->setScaling(PVImageView::Scaling::ProportionallyUpOrDown);
    // The border lies over the image, as a layer's border lies over its
    // content, and lets the pointer through to the tile.
    borderView_->setCornerRadius(kCornerRadius);
    borderView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    borderView_->raise();
    layoutImage();
}

double PVPointStyleItem::imageWidthFactor(quint64 level)
{
    switch (level) {
    case 0:
        return 0.5;
    case 1:
        return 0.75;
    default:
        return 1.0;
    }
}

void PVPointStyleItem::setImageSize(quint64 level)
{
    imageSize_ = level;
    layoutImage();
}

void PVPointStyleItem::resizeEvent(QResizeEvent* event)
{
    PVButton::resizeEvent(event);
    // Clipped to the rounded bounds: a picture as wide as the tile keeps
    // the tile's round corners.
    setMask(roundedRegion(size(), kCornerRadius));
    layoutImage();
}

int PVPointStyleItem::imageInset()
{
    // The picture's square corner must clear the thick border's inner
    // rounded edge, a quarter circle of radius r - w about (r, r): the
    // corner (d, d) lies on it for d = r - (r - w) / sqrt(2).
    const double innerRadius = kCornerRadius - kStateBorderThickWidth;
    return static_cast<int>(std::ceil(kCornerRadius - innerRadius / std::numbers::sqrt2));
}

void PVPointStyleItem::layoutImage()
{
    // A square in the tile's centre, the level's share of the room inside
    // the border and the round corners: the largest level fills that room,
    // and no level reaches under the border or past a corner.
    const int room = std::max(0, std::min(width(), height()) - 2 * imageInset());
    const int side = static_cast<int>(std::lround(room * imageWidthFactor(imageSize_)));
    imageView_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    borderView_->setGeometry(rect());
}

void PVPointStyleItem::updateLayout()
{
    showStateBorder(*this, *borderView_);
}

void PVPointStyleItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event->globalPosition().toPoint());
        return;
    }
    PVButton::mousePressEvent(event);
}

QMenu* PVPointStyleItem::contextMenu() const
{
    return findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
}

void PVPointStyleItem::rightMouseDown(const QPoint& globalPosition)
{
    // Only a custom image can be deleted; built-in styles and the import
    // tile have no menu.
    if (pointerTag_ != PVPointerTagCustom) {
        return;
    }
    auto* menu = new QMenu(QStringLiteral("Menu"), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* item =
        menu->addAction(PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QStringLiteral("PV033")));
    connect(item, &QAction::triggered, this, [tile = QPointer<PVPointStyleItem>(this)] {
        if (tile != nullptr) {
            tile->menuItemAction();
        }
    });
    menu->popup(globalPosition);
}

void PVPointStyleItem::menuItemAction()
{
    if (requestDeleteAction_) {
        const RequestDeleteAction action = requestDeleteAction_;
        action(this);
    }
}
