/*
 * Builds the tutorial page as direct children: a header widget holding the title, per-mode links
 * with icons and a click legend, followed by one PVTutorialSectionView per button mode in
 * kPageModes order. sections_ lists the header first and then the sections, so a link's tag, its
 * position plus 1, indexes its own section. Layout is manual: headerHeight and heightForWidth
 * compute the height the layout gets, and layoutSubviews stacks the header and sections from the
 * top using the same heights. A link reaches the delegate through sectionButtonAction, which turns
 * a section's place into a scroll offset.
 */
#include "tutorial/PVTutorialView.h"

#include "device/PVButtonMode.h"
#include "localisation/PVLocalizedKey.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "settings/PVPointerStyle.h"
#include "tutorial/PVTutorialSectionView.h"
#include "tutorial/PVTutorialViewDelegete.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVHyperlinkButton.h"
#include "ui/controls/PVThemeLabel.h"

#include <QLabel>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The button modes in the order of the page's links and sections.
constexpr std::array<PVButtonMode, kPVButtonModeCount> kPageModes = buttonModesByTutorialPosition();

// The caption key shared by every section whose mode has a caption.
const QString kHoldAndMoveKey = QStringLiteral("PV058");

// Header geometry (points).
constexpr int kTitleTop = 20;
constexpr int kTitleLeading = 10;
constexpr int kLinksGap = 20;
constexpr int kLinkLeading = 53;
constexpr int kIconGap = 8;
constexpr int kIconSide = 16;
constexpr int kLegendGap = 30;
constexpr int kLegendIconSide = 30;
constexpr int kLegendLeading = 55;
constexpr int kLegendCaptionGap = 10;
constexpr int kLegendSpacing = 35;
constexpr int kHeaderBottom = 10;
constexpr int kPageBottom = 20;

QImage image(const char* name)
{
    return PVPointerStyle::resourceImage(QString::fromLatin1(name));
}

QLabel* legendCaption(const char* key, QWidget* parent)
{
    // The factory makes labels without a parent, so the caption is reparented here.
    QLabel* caption = PVTutorialView::textFieldFactory();
    caption->setParent(parent);
    caption->setFont(themeFontSize(12));
    setLocalizedKey(caption, QString::fromLatin1(key));
    return caption;
}

// A label's own size, placed with its leading edge at `x` and its centre at
// `centreY`.
void placeCentred(QLabel* label, int x, int centreY)
{
    const QSize size = label->sizeHint();
    // Integer halving rounds toward zero: a 15-point label centred at 40 starts at 33.
    label->setGeometry(x, centreY - size.height() / 2, size.width(), size.height());
}

} // namespace

PVTutorialView::PVTutorialView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setupUIIfNeeded();
}

QLabel* PVTutorialView::textFieldFactory()
{
    return createThemeLabel(themeTextBlackColor(), Qt::AlignLeft | Qt::AlignVCenter, nullptr);
}

PVTutorialViewDelegete* PVTutorialView::delegate() const
{
    // A QObject delegate is also watched through a QPointer; once it is destroyed the QPointer
    // clears, and null is returned instead of the raw pointer.
    if (delegateIsObject_ && delegateObject_ == nullptr) {
        return nullptr;
    }
    return delegate_;
}

void PVTutorialView::setDelegate(PVTutorialViewDelegete* delegate)
{
    delegate_ = delegate;
    // dynamic_cast gives null for a delegate that is not a QObject; delegateIsObject_ records
    // which case applies, so a cleared QPointer can be told apart from a delegate that never had
    // one.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void PVTutorialView::setSections(const QList<QWidget*>& sections)
{
    // Only the list changes: widgets are neither reparented nor deleted, and sectionViews skips
    // entries that are not sections.
    sections_ = sections;
    updateGeometry();
}

QList<PVTutorialSectionView*> PVTutorialView::sectionViews() const
{
    QList<PVTutorialSectionView*> views;
    for (QWidget* entry : sections_) {
        // qobject_cast drops the header and any widget that is not a section.
        if (auto* section = qobject_cast<PVTutorialSectionView*>(entry)) {
            views.append(section);
        }
    }
    return views;
}

void PVTutorialView::setupUIIfNeeded()
{
    // Deleting the direct children removes the header and sections of an earlier build; the lists
    // are then cleared so that they hold no pointers to deleted widgets.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    sections_.clear();
    links_.clear();
    linkIcons_.clear();
    // The header is built first so that it is the first entry of sections_.
    buildHeader();
    buildSections();
    updateGeometry();
    layoutSubviews();
}

void PVTutorialView::buildHeader()
{
    header_ = new QWidget(this);
    sections_.append(header_);

    pageTitle_ = textFieldFactory();
    pageTitle_->setParent(header_);
    pageTitle_->setFont(themeBoldFontSize(18));
    setLocalizedKey(pageTitle_, QStringLiteral("PV055"));

    // The links show their text underlined in the page's text colour and
    // font: the attributes of the text win over the label's own font size.
    QFont linkFont = themeFont();
    linkFont.setUnderline(true);
    for (int i = 0; i < kPVButtonModeCount; ++i) {
        const PVButtonModeDescriptor& mode = buttonModeDescriptor(kPageModes[static_cast<size_t>(i)]);
        auto* link = new PVHyperlinkButton(header_);
        link->label()->setFont(linkFont);
        link->label()->setText(PVLocalizedStringManager::sharedInstance().localizedStringAtKey(
            QString::fromLatin1(mode.labelKey)));
        // The tag is the position plus 1 because entry 0 of sections_ is the header.
        link->setTagInteger(static_cast<quint64>(i + 1));
        // The QPointer keeps the action from calling into a page that is already destroyed.
        link->setAction([page = QPointer<PVTutorialView>(this)](PVButton* sender) {
            if (page != nullptr) {
                page->sectionButtonAction(sender);
            }
        });
        links_.append(link);

        auto* icon = new PVImageView(header_);
        icon->setScaling(PVImageView::Scaling::ProportionallyUpOrDown);
        icon->setImage(image(mode.tutorial.icon));
        linkIcons_.append(icon);
    }

    doubleClickIcon_ = new PVImageView(header_);
    doubleClickIcon_->setScaling(PVImageView::Scaling::ProportionallyUpOrDown);
    doubleClickIcon_->setImage(image("Pelvaro_DoubleClick_icon"));
    // The legend captions take the header as parent.
    doubleClickCaption_ = legendCaption("PV056", header_);
    singleClickIcon_ = new PVImageView(header_);
    singleClickIcon_->setScaling(PVImageView::Scaling::ProportionallyDown);
    singleClickIcon_->setImage(image("Pelvaro_SingleClick_icon"));
    singleClickCaption_ = legendCaption("PV057", header_);
}

void PVTutorialView::buildSections()
{
    for (const PVButtonMode pageMode : kPageModes) {
        const PVButtonModeDescriptor& mode = buttonModeDescriptor(pageMode);
        auto* section = new PVTutorialSectionView(this);
        section->icon()->setImage(image(mode.tutorial.icon));
        setLocalizedKey(section->title(), QString::fromLatin1(mode.labelKey));
        section->step()->setImage(image(mode.tutorial.step));
        section->setStepRatio(mode.tutorial.stepRatio);
        // Only modes with a positive caption factor get a caption, which setCaption then parents
        // to the section.
        if (mode.tutorial.captionCentreYFactor > 0.0) {
            QLabel* caption = textFieldFactory();
            caption->setFont(themeFontSize(16));
            setLocalizedKey(caption, kHoldAndMoveKey);
            section->setCaption(caption, mode.tutorial.captionCentreYFactor);
        }
        sections_.append(section);
    }
}

void PVTutorialView::sectionButtonAction(PVButton* sender)
{
    if (sender == nullptr) {
        return;
    }
    const quint64 index = sender->tagInteger();
    // Tag 0 gives the header's offset; a tag past the last entry asks nothing.
    if (index >= static_cast<quint64>(sections_.size())) {
        return;
    }
    // mapTo gives the target's top in page coordinates, even for a widget nested below the page.
    const double offset = offsetFromTop(sections_[static_cast<qsizetype>(index)]);
    if (PVTutorialViewDelegete* delegate = this->delegate()) {
        delegate->tutorialViewRequestToScrollOffset(this, offset);
    }
}

double PVTutorialView::offsetFromTop(const QWidget* target) const
{
    // The page runs from the top down, so a part's offset from the top is
    // its own top.
    return target != nullptr ? target->mapTo(this, QPoint(0, 0)).y() : 0.0;
}

int PVTutorialView::headerHeight() const
{
    // This must match layoutHeader: title, gap, one kLinkHeight row per mode, then legend gap,
    // legend icon and bottom margin.
    int bottom = kTitleTop + pageTitle_->sizeHint().height() + kLinksGap;
    bottom += kPVButtonModeCount * kLinkHeight;
    return bottom + kLegendGap + kLegendIconSide + kHeaderBottom;
}

int PVTutorialView::heightForWidth(int width) const
{
    int height = headerHeight();
    // Only section views add height here; the header's share comes from headerHeight.
    for (const PVTutorialSectionView* section : sectionViews()) {
        height += section->heightForWidth(width);
    }
    return height + kPageBottom;
}

QSize PVTutorialView::sizeHint() const
{
    // The width is at least 1, so a page that has not been sized yet still reports a height.
    const int width = std::max(this->width(), 1);
    return {width, heightForWidth(width)};
}

void PVTutorialView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void PVTutorialView::layoutHeader()
{
    // The header spans the page's width at the height used for the page's height.
    header_->setGeometry(0, 0, width(), headerHeight());
    const QSize titleSize = pageTitle_->sizeHint();
    pageTitle_->setGeometry(kTitleLeading, kTitleTop, titleSize.width(), titleSize.height());

    int top = kTitleTop + titleSize.height() + kLinksGap;
    // Each link row is kLinkHeight tall, and its icon is centred on the row left of the link.
    for (int i = 0; i < links_.size(); ++i) {
        PVHyperlinkButton* link = links_[i];
        link->setGeometry(kLinkLeading, top, link->sizeHint().width(), kLinkHeight);
        const int centreY = top + kLinkHeight / 2;
        linkIcons_[i]->setGeometry(kLinkLeading - kIconGap - kIconSide, centreY - kIconSide / 2, kIconSide,
                                   kIconSide);
        top += kLinkHeight;
    }

    const int legendTop = top + kLegendGap;
    const int legendCentreY = legendTop + kLegendIconSide / 2;
    doubleClickIcon_->setGeometry(kLegendLeading, legendTop, kLegendIconSide, kLegendIconSide);
    // QRect::right is inclusive, so right()+1 is the first column after the icon.
    placeCentred(doubleClickCaption_, doubleClickIcon_->geometry().right() + 1 + kLegendCaptionGap, legendCentreY);
    // The single-click icon follows the double-click caption, so a longer caption pushes it
    // further right.
    singleClickIcon_->setGeometry(doubleClickCaption_->geometry().right() + 1 + kLegendSpacing, legendTop,
                                  kLegendIconSide, kLegendIconSide);
    placeCentred(singleClickCaption_, singleClickIcon_->geometry().right() + 1 + kLegendCaptionGap, legendCentreY);
}

void PVTutorialView::layoutSubviews()
{
    // Nothing to place before buildHeader has run.
    if (header_ == nullptr) {
        return;
    }
    layoutHeader();
    // The sections stack straight below the header, each starting where the one before ended.
    int top = header_->geometry().bottom() + 1;
    for (PVTutorialSectionView* section : sectionViews()) {
        const int height = section->heightForWidth(width());
        section->setGeometry(0, top, width(), height);
        // The section is laid out directly as well, so its children are placed even when no resize
        // event reaches it, such as while the page is hidden.
        section->layoutSubviews();
        top += height;
    }
}
