/*
 * Lays out a tutorial section by hand: a title with an icon to its left, a step picture below it
 * whose height follows its width through stepRatio_, and an optional caption over the picture.
 * heightForWidth and layoutSubviews use the same arithmetic, so the height the layout is given
 * matches the geometry that is set. A change of ratio calls both updateGeometry and
 * layoutSubviews, while a caption change only relays out, since the caption adds no height.
 */
#include "tutorial/PVTutorialSectionView.h"

#include "platform/PVImageView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVThemeLabel.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

PVTutorialSectionView::PVTutorialSectionView(QWidget* parent)
    : QWidget(parent), icon_(new PVImageView(this)),
      title_(createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, this)),
      step_(new PVImageView(this))
{
    title_->setFont(themeFontSize(16));
    icon_->setScaling(PVImageView::Scaling::ProportionallyDown);
    step_->setScaling(PVImageView::Scaling::ProportionallyUpOrDown);
    // A fixed vertical policy with height-for-width makes the layout use heightForWidth instead of
    // stretching the section.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PVTutorialSectionView::setStepRatio(double ratio)
{
    // Non-finite, non-positive or unchanged ratios are ignored, so they cause no relayout.
    if (!std::isfinite(ratio) || ratio <= 0.0 || ratio == stepRatio_) {
        return;
    }
    stepRatio_ = ratio;
    updateGeometry();
    layoutSubviews();
}

void PVTutorialSectionView::setCaption(QLabel* caption, double centreYFactor)
{
    caption_ = caption;
    // A non-finite factor falls back to 1, which centres the caption on the step picture.
    captionCentreYFactor_ = std::isfinite(centreYFactor) ? centreYFactor : 1.0;
    if (caption_ != nullptr) {
        // The section takes the caption as a child; a caption set earlier is not removed.
        caption_->setParent(this);
        caption_->show();
    }
    layoutSubviews();
}

int PVTutorialSectionView::stepHeightForWidth(int width) const
{
    // The step is the width less an inset on each side, never negative; if the inset were 20,
    // width 300 gives 260, and ratio 0.5 makes it 130 high.
    const int stepWidth = std::max(0, width - 2 * kStepInset);
    return static_cast<int>(std::lround(stepWidth * stepRatio_));
}

int PVTutorialSectionView::heightForWidth(int width) const
{
    return kTitleTop + title_->sizeHint().height() + kStepGap + stepHeightForWidth(width) + kStepGap;
}

QSize PVTutorialSectionView::sizeHint() const
{
    // The hint is at least wide enough for the title and its margins.
    const int width = std::max(this->width(), kTitleLeading + kTitleTrailing + title_->sizeHint().width());
    return {width, heightForWidth(width)};
}

void PVTutorialSectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void PVTutorialSectionView::layoutSubviews()
{
    const int w = width();
    const int titleHeight = title_->sizeHint().height();
    title_->setGeometry(kTitleLeading, kTitleTop, std::max(0, w - kTitleLeading - kTitleTrailing), titleHeight);
    const int titleCentreY = kTitleTop + titleHeight / 2;
    // The icon sits left of the title's leading edge, vertically centred on the title.
    icon_->setGeometry(kTitleLeading - kIconGap - kIconSide, titleCentreY - kIconSide / 2, kIconSide, kIconSide);
    const QRect step(kStepInset, kTitleTop + titleHeight + kStepGap, std::max(0, w - 2 * kStepInset),
                     stepHeightForWidth(w));
    step_->setGeometry(step);
    if (caption_ != nullptr) {
        const QSize size = caption_->sizeHint();
        // The factor scales the picture's centre as measured from the section's top: 1 keeps the
        // caption on the picture's centre, and smaller values move it up.
        const double centreY = (step.top() + step.height() / 2.0) * captionCentreYFactor_;
        // The leading edge is kCaptionLeadingFactor of half the section's width.
        const int leading = static_cast<int>(std::lround(kCaptionLeadingFactor * w / 2.0));
        // The caption keeps its own height, and its width is clipped to what is left right of its
        // leading edge.
        caption_->setGeometry(leading, static_cast<int>(std::lround(centreY - size.height() / 2.0)),
                              std::min(size.width(), std::max(0, w - leading)), size.height());
    }
}
