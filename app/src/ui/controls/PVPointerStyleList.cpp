/*
 * Fills a scroll view's document with pointer style tiles built from the delegate's data and
 * placed by a grid layout. It keeps the tiles' selection and image size in step with selectedID_
 * and imageSize_. A tile click selects its style and tells the delegate when it is a
 * PVPointerStyleListDelegate. A delete request looks the style up in the manager and hands that
 * delegate a copy. Tiles hold the list only through a QPointer, so a callback that arrives after
 * the list is gone does nothing.
 */
#include "ui/controls/PVPointerStyleList.h"

#include "platform/PVImageView.h"
#include "settings/PVPointerStyleManager.h"
#include "ui/controls/PVFlippedView.h"
#include "ui/controls/PVPointStyleItem.h"
#include "ui/controls/PVPointerStyleGridLayout.h"

#include <QPointer>
#include <algorithm>

PVPointerStyleList::PVPointerStyleList(PVPointerStyleManager& styles, QWidget* parent)
    : PVScrollView(parent), styles_(styles), grid_(new PVPointerStyleGridLayout(flippedView()))
{
}

QList<PVPointStyleItem*> PVPointerStyleList::items() const
{
    QList<PVPointStyleItem*> items;
    for (int i = 0; i < grid_->count(); ++i) {
        // Grid items that hold no widget, or a widget that is not a PVPointStyleItem, are skipped.
        if (auto* item = qobject_cast<PVPointStyleItem*>(grid_->itemAt(i)->widget())) {
            items.append(item);
        }
    }
    return items;
}

void PVPointerStyleList::reloadData()
{
    PVScrollView::reloadData();
    QList<PVPointerStyle> data;
    if (PVScrollViewDelegate* source = delegate()) {
        for (const QVariant& value : source->dataArrayScrollView(this)) {
            // Values that are not a PVPointerStyle are dropped, so count can be smaller than the
            // delegate's array.
            if (value.canConvert<PVPointerStyle>()) {
                data.append(value.value<PVPointerStyle>());
            }
        }
    }
    const int count = static_cast<int>(data.size());
    grid_->setStyleCount(count);
    QPointer<PVPointerStyleList> self(this);
    // At least kLeastTiles tiles are made. Tiles past the styles stay blank, with no tag, actions
    // or image set.
    for (int i = 0; i < std::max<int>(count, kLeastTiles); ++i) {
        auto* item = new PVPointStyleItem;
        if (i < count) {
            const PVPointerStyle& style = data[i];
            item->setTagInteger(style._id());
            item->setSelected(style._id() == selectedID_);
            item->setAction([self](PVButton* sender) {
                if (self != nullptr) {
                    self->itemAction(static_cast<PVPointStyleItem*>(sender));
                }
            });
            item->setRequestDeleteAction([self](PVPointStyleItem* sender) {
                if (self != nullptr) {
                    self->deleteAction(sender);
                }
            });
            item->setPointerTag(style.pointerTag());
            item->setImageSize(imageSize_);
            // An image that could not be loaded leaves the tile empty.
            item->imageView()->setImage(style.image());
        }
        grid_->addWidget(item);
        // Tiles past the styles keep the row's shape without showing.
        item->setVisible(i < count);
    }
    // Place the tiles now, hidden ones included, rather than on the next
    // pass of the event loop.
    grid_->activate();
    updateDocumentSize();
}

void PVPointerStyleList::itemAction(PVPointStyleItem* item)
{
    // The tile's tag holds the style's _id, set in reloadData.
    setSelectedID(item->tagInteger());
    if (auto* listener = dynamic_cast<PVPointerStyleListDelegate*>(delegate())) {
        listener->changeSelectionAtPointerStyleList(this);
    }
}

void PVPointerStyleList::deleteAction(PVPointStyleItem* item)
{
    auto* listener = dynamic_cast<PVPointerStyleListDelegate*>(delegate());
    if (listener == nullptr) {
        return;
    }
    // A copy: the delegate's deletion rebuilds the manager's list.
    if (const PVPointerStyle* style = styles_.pointerStyleAtPKID(item->tagInteger())) {
        const PVPointerStyle chosen = *style;
        listener->pointerStyleListDeletePointerStyle(this, chosen);
    }
}

void PVPointerStyleList::setSelectedID(quint64 id)
{
    // Stored first, so that a later reloadData marks the same style as selected.
    selectedID_ = id;
    setupSelection(id);
}

void PVPointerStyleList::setupSelection(quint64 id)
{
    for (PVPointStyleItem* item : items()) {
        item->setSelected(item->tagInteger() == id);
    }
}

void PVPointerStyleList::setImageSize(quint64 level)
{
    // Stored so that tiles made by the next reloadData start at this level.
    imageSize_ = level;
    for (PVPointStyleItem* item : items()) {
        item->setImageSize(level);
    }
}
