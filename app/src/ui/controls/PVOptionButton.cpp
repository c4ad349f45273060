/*
 * Shows a state image at the left with a localised label beside it. updateLayout picks the
 * selected, highlighted or normal image by state. layoutSubviews gives the image a square of at
 * most kMaximumImageWidth and the label what width is left.
 */
#include "ui/controls/PVOptionButton.h"

#include "localisation/PVLocalizedKey.h"
#include "platform/PVImageView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVThemeLabel.h"

#include <QLabel>
#include <algorithm>

PVOptionButton::PVOptionButton(QWidget* parent)
    : PVStateImageButton(parent), imageView_(new PVImageView(this)),
      label_(createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, this))
{
    imageView_->setScaling(PVImageView::Scaling::None);
    updateLayout();
}

void PVOptionButton::updateLayout()
{
    const QString text = label_->text();
    ::setLocalizedKey(label_, localizedKey());
    // Comparing against the text from before setLocalizedKey re-lays out only when the label
    // really changed, not on every state change.
    if (label_->text() != text) {
        layoutSubviews();
    }
    const QImage* chosen = &image();
    if (selected()) {
        chosen = &selectedImage();
    } else if (mouseDown() || mouseIn()) {
        chosen = &highlightedImage();
    }
    // A missing image for the state keeps whatever the view shows.
    if (!chosen->isNull()) {
        imageView_->setImage(*chosen);
    }
}

QSize PVOptionButton::sizeHint() const
{
    const QSize text = label_->sizeHint();
    return {kMaximumImageWidth + text.width(), std::max(kMaximumImageWidth, text.height())};
}

void PVOptionButton::resizeEvent(QResizeEvent* event)
{
    PVStateImageButton::resizeEvent(event);
    layoutSubviews();
}

void PVOptionButton::layoutSubviews()
{
    // Example: a height of 20 below kMaximumImageWidth gives a 20-wide image. The label's width is
    // clipped to the remaining width and never goes below 0.
    const int imageWidth = std::min(height(), kMaximumImageWidth);
    imageView_->setGeometry(0, 0, imageWidth, height());
    const QSize text = label_->sizeHint();
    const int labelWidth = std::max(0, std::min(text.width(), width() - imageWidth));
    label_->setGeometry(imageWidth, (height() - text.height()) / 2, labelWidth, text.height());
}
