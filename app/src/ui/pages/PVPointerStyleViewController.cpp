/*
 * Builds and drives the pointer style page. The constructor creates every widget and one screen
 * choice item per look. setupUIIfNeeded places them at fixed point positions and wires the
 * sliders, items and reset button to the action methods through QPointer-guarded callbacks. Each
 * appearance runs loadInitialState, which reads size, styles, chosen style, screen choice and
 * speed from the model's current settings device. The actions write back to that device at once.
 * pointerStyles_ is the page's copy of the styles: the grid pulls it through dataArrayScrollView,
 * and indexOfStyle searches it by _id.
 */
#include "ui/pages/PVPointerStyleViewController.h"

#include "localisation/PVLocalizedKey.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVImageView.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVOpenPanel.h"
#include "settings/PVDevice.h"
#include "settings/PVPointerStyleManager.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"
#include "ui/controls/PVBorderView.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVPresentDesktopItem.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/controls/PVThemeLabel.h"
#include "ui/pages/PVMainViewModel.h"
#include "ui/pages/PVPresentDesktopImages.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// Layout of the page (points). On the left the style grid, which holds two
// full rows (as many styles as are ever listed), and the screen choice
// under it; on the right, past a separator, the two sliders and the reset.
constexpr QRect kStyleListRect(12, 8, 400, 128);
// Height of the white strips laid over the grid's top and bottom edges.
constexpr int kMaskHeight = 4;
constexpr QPoint kPresentTitleOrigin(24, 148);
// Its width of 400 is what layoutPresentDesktopItems shares out among the items and gaps.
constexpr QRect kPresentContainerRect(12, 172, 400, 112);
// Every screen picture is this wide; an item is as wide as its picture or
// its caption, whichever is wider.
constexpr int kPresentPictureWidth = 120;
constexpr QRect kSeparatorRect(426, 16, 1, 332);
constexpr int kRightColumn = 442;
constexpr int kRightWidth = 146;
constexpr QPoint kSizeTitleOrigin(kRightColumn, 16);
constexpr QRect kSizeSliderRect(kRightColumn, 38, kRightWidth, 30);
constexpr int kSizeLabelsTop = 68;
// The speed title, slider and end labels sit inside this container, so their positions below are
// relative to its top-left at (442, 110).
constexpr QRect kSpeedContainerRect(kRightColumn, 110, kRightWidth, 76);
// Relative to the speed container: the slider's top lands at y 132 of the frame.
constexpr QRect kSpeedSliderRect(0, 22, kRightWidth, 30);
constexpr int kSpeedLabelsTop = 52;
constexpr QRect kResetButtonRect(450, 318, 130, 30);

// The same knob, padding and colours are used for both sliders by setupSlider.
constexpr double kKnobRadius = 7.0;
constexpr double kTickMarkPadding = 10.0;

// The screen choice items by tag: picture and caption.
struct PresentDesktopLook
{
    // Name handed to presentDesktopImage for the item's picture.
    const char* image;
    // Localisation key of the item's caption.
    const char* key;
};
// Indexed by item tag, so tag 0 gets primary_screen, 1 screen_extend and 2 auto_detect; the
// constructor makes exactly one item per entry.
constexpr PresentDesktopLook kPresentDesktopLooks[] = {
    {"primary_screen", "PV006"},
    {"screen_extend", "PV007"},
    {"auto_detect", "PV008"},
};

// A label of `key` at `origin`, or right-aligned to end at `origin`'s x.
QLabel* addLabel(QWidget* parent, const char* key, const QPoint& origin, bool alignRight = false)
{
    QLabel* label = createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignVCenter, parent);
    setLocalizedKey(label, QString::fromUtf8(key));
    // Sizing comes first because the right-aligned case needs the final width: "Large" ends at x
    // 442 + 146 - 4 = 584, so a label 40 wide is moved to x 544.
    label->adjustSize();
    label->move(alignRight ? QPoint(origin.x() - label->width(), origin.y()) : origin);
    return label;
}

void fillWhite(QWidget* view)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    // Without auto-fill the Window colour set above is never painted.
    view->setAutoFillBackground(true);
}

} // namespace

// Members are built in declaration order, so frame_ exists before the children placed in it and
// speedContainer_ before speedSlider_; sizeTitleTextField_ stays null until setupUIIfNeeded
// creates it.
PVPointerStyleViewController::PVPointerStyleViewController(PVMainViewModel& model, QWidget* parent)
    : PVViewController(parent), model_(model), openPanel_(&PVOpenPanel::shared()),
      frame_(new PVBorderView(this)), pointerStyleList_(new PVPointerStyleList(model.pointerStyleManager(), frame_)),
      topWhiteFakeMask_(new QWidget(frame_)), bottomWhiteFakeMask_(new QWidget(frame_)),
      sliderSeperator_(new QWidget(frame_)), sizeTitleTextField_(nullptr), sizeSlider_(new DXSlider(frame_)),
      speedContainer_(new QWidget(frame_)), speedSlider_(new DXSlider(speedContainer_)),
      presentTitleTextField_(createThemeLabel(themeTextGrayColor(), Qt::AlignLeft | Qt::AlignVCenter, frame_)),
      presentContainer_(new QWidget(frame_)), resetButton_(new PVRoundButton(frame_))
{
    // The tag also serves as the screen choice value passed to setPresentDesktop when the item is
    // clicked.
    for (quint64 tag = 0; tag < std::size(kPresentDesktopLooks); ++tag) {
        auto* item = new PVPresentDesktopItem(presentContainer_);
        item->setTagInteger(tag);
        presentDesktopItems_.append(item);
    }
    setupUIIfNeeded();
}

void PVPointerStyleViewController::setupSlider(DXSlider* slider, quint64 levels)
{
    // With values limited to tick marks, the slider snaps to one of `levels` steps, whose index is
    // what the actions read.
    slider->setNumberOnTickMarks(levels);
    slider->setAllowsTickMarkValuesOnly(true);
    slider->setKnobRadius(kKnobRadius);
    slider->setKnobBorderColor(themeBlueDarkColor());
    slider->setKnobFillColor(themeBlueColor());
    slider->setEmptyLineColor(themePartingLineColor());
    slider->setFullLineColor(themePartingLineColor());
    slider->setTickMarkColor(themePartingLineColor());
    slider->setTickMarkPadding(kTickMarkPadding);
    // As delegate, this page draws each mark through tickMarkStyleAtIndex.
    slider->setDelegate(this);
}

void PVPointerStyleViewController::setupUIIfNeeded()
{
    fillWithTabFrame(*frame_);

    pointerStyleList_->setGeometry(kStyleListRect);
    pointerStyleList_->setDelegate(this);
    // White strips over the grid's top and bottom edges: tiles scrolled
    // part way out end under a clean line.
    topWhiteFakeMask_->setGeometry(kStyleListRect.left(), kStyleListRect.top(), kStyleListRect.width(),
                                   kMaskHeight);
    // kStyleListRect.bottom() is 8 + 128 - 1 = 135, so the strip covers rows 132 to 135, the
    // grid's last four.
    bottomWhiteFakeMask_->setGeometry(kStyleListRect.left(), kStyleListRect.bottom() + 1 - kMaskHeight,
                                      kStyleListRect.width(), kMaskHeight);
    for (QWidget* mask : {topWhiteFakeMask_, bottomWhiteFakeMask_}) {
        fillWhite(mask);
        // Raising keeps the strips above the grid whatever order the children were stacked in.
        mask->raise();
    }

    // Labels: titles in the theme's font (createThemeLabel's), the range
    // ends under the sliders' first and last marks.
    setLocalizedKey(presentTitleTextField_, QStringLiteral("Present the pointer on"));
    presentTitleTextField_->adjustSize();
    presentTitleTextField_->move(kPresentTitleOrigin);
    // Only the size title is kept as a member; the other labels stay reachable only as children.
    sizeTitleTextField_ = addLabel(frame_, "Pointer size", kSizeTitleOrigin);
    addLabel(frame_, "Small", QPoint(kRightColumn + 4, kSizeLabelsTop));
    addLabel(frame_, "Large", QPoint(kRightColumn + kRightWidth - 4, kSizeLabelsTop), true);
    speedContainer_->setGeometry(kSpeedContainerRect);
    addLabel(speedContainer_, "Pointer speed", QPoint(0, 0));
    addLabel(speedContainer_, "Slow", QPoint(4, kSpeedLabelsTop));
    addLabel(speedContainer_, "Fast", QPoint(kRightWidth - 4, kSpeedLabelsTop), true);
    presentTitleTextField_->setFont(themeFont());
    // This catches every label in the speed container: its title, "Slow" and "Fast".
    for (QLabel* label : speedContainer_->findChildren<QLabel*>()) {
        label->setFont(themeFont());
    }

    setupSlider(sizeSlider_, kSizeLevels);
    setupSlider(speedSlider_, kSpeedLevels);
    sizeSlider_->setGeometry(kSizeSliderRect);
    speedSlider_->setGeometry(kSpeedSliderRect);
    // A callback that runs after the page is destroyed finds the guard null and does nothing.
    QPointer<PVPointerStyleViewController> self(this);
    sizeSlider_->setMouseEventDetect([self](DXSlider* slider) {
        if (self != nullptr) {
            self->sizeSliderAction(slider);
        }
    });
    speedSlider_->setMouseEventDetect([self](DXSlider* slider) {
        if (self != nullptr) {
            self->speedSliderAction(slider);
        }
    });

    sliderSeperator_->setGeometry(kSeparatorRect);
    QPalette palette = sliderSeperator_->palette();
    palette.setColor(QPalette::Window, themePartingLineColor());
    sliderSeperator_->setPalette(palette);
    sliderSeperator_->setAutoFillBackground(true);

    presentContainer_->setGeometry(kPresentContainerRect);
    for (PVPresentDesktopItem* item : presentContainer_->findChildren<PVPresentDesktopItem*>()) {
        item->setAction([self](PVButton* sender) {
            if (self != nullptr) {
                self->presentDesktopButtonAction(sender);
            }
        });
        // The bounds check keeps a tag outside the table from indexing past its three entries.
        if (item->tagInteger() < std::size(kPresentDesktopLooks)) {
            const PresentDesktopLook& look = kPresentDesktopLooks[item->tagInteger()];
            item->imageView()->setImage(presentDesktopImage(QString::fromLatin1(look.image)));
            item->setLocalizedKey(QString::fromLatin1(look.key));
        }
    }
    // Layout comes after the captions are set, because item widths come from the captions' size
    // hints.
    layoutPresentDesktopItems();

    resetButton_->setLocalizedKey(QStringLiteral("PV012"));
    resetButton_->setGeometry(kResetButtonRect);
    resetButton_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->resetButtonAction();
        }
    });
}

// The items side by side across the column with equal gaps before, between
// and after them. Each is tall enough for a picture of the common width
// over its caption, and wide enough for both: a long caption (German's
// "Erweiterter Bildschirm") widens its own item, not the others.
void PVPointerStyleViewController::layoutPresentDesktopItems()
{
    // Example: three captions narrower than 120 give itemsWidth 360 and 4 gaps of (400 - 360) / 4
    // = 10, placing items at x 10, 140 and 270. When the items are wider than 400 in total, the
    // gap clamps to 0 and the row runs past the container.
    int itemsWidth = 0;
    QList<int> widths;
    int height = 0;
    for (PVPresentDesktopItem* item : presentDesktopItems_) {
        const QSize caption = item->label()->sizeHint();
        widths.append(std::max(kPresentPictureWidth, caption.width()));
        itemsWidth += widths.last();
        // All items share the tallest height, so pictures line up whatever their caption heights.
        height = std::max(height, PVPresentDesktopItem::kImageTop + caption.height() +
                                      PVPresentDesktopItem::kLabelBottomInset +
                                      static_cast<int>(std::lround(kPresentPictureWidth *
                                                                   PVPresentDesktopItem::kImageAspect)));
    }
    const int gaps = static_cast<int>(presentDesktopItems_.size()) + 1;
    const int gap = std::max(0, (kPresentContainerRect.width() - itemsWidth) / gaps);
    int x = gap;
    for (qsizetype i = 0; i < presentDesktopItems_.size(); ++i) {
        presentDesktopItems_[i]->setGeometry(x, 0, widths[i], height);
        x += widths[i] + gap;
    }
}

void PVPointerStyleViewController::viewWillAppear()
{
    // Reloading on each appearance replaces whatever the widgets showed before with the device's
    // current values.
    loadInitialState();
}

void PVPointerStyleViewController::loadInitialState()
{
    PVDevice& device = model_.settingDevice();
    // A stored level past the last mark shows at the last; it is written
    // only when the user moves the slider.
    sizeSlider_->setCurrentTickMark(device.pointerSize());
    pointerStyleList_->setImageSize(device.pointerSize());
    // The styles must be in place first, because the selection below searches pointerStyles_.
    setPointerStyles(model_.pointerStyleManager().allPointerStyles());
    // False keeps the import tile from opening a chooser here. A device with no style, or one not
    // on the page, gets the page's first style written to it, and the change notification is
    // posted.
    performSelectPointerStyleItem(device.pointerStyle(), false);
    setPresentDesktop(device.presentDesktop());
    speedSlider_->setCurrentTickMark(device.pointerSpeed.value());
}

void PVPointerStyleViewController::setPointerStyles(const QList<PVPointerStyle>& styles)
{
    // The grid pulls its tiles back through dataArrayScrollView, so the list must be stored before
    // reloading.
    pointerStyles_ = styles;
    pointerStyleList_->reloadData();
}

QVariantList PVPointerStyleViewController::dataArrayScrollView(PVScrollView*)
{
    QVariantList data;
    for (const PVPointerStyle& style : pointerStyles_) {
        data.append(QVariant::fromValue(style));
    }
    return data;
}

// A linear scan comparing only _id, so a style whose other fields changed is still found.
qsizetype PVPointerStyleViewController::indexOfStyle(const PVPointerStyle& style) const
{
    for (qsizetype i = 0; i < pointerStyles_.size(); ++i) {
        if (pointerStyles_[i]._id() == style._id()) {
            return i;
        }
    }
    return -1;
}

void PVPointerStyleViewController::sizeSliderAction(DXSlider* slider)
{
    PVDevice& device = model_.settingDevice();
    const quint64 level = slider->currentTickMark();
    // Dragging onto the same step again posts no notification and leaves the grid alone.
    if (level == device.pointerSize()) {
        return;
    }
    device.setPointerSize(level);
    pointerStyleList_->setImageSize(level);
    PVNotificationCenter::defaultCenter().post(kPVUINotificationNameChangeSize);
}

void PVPointerStyleViewController::speedSliderAction(DXSlider* slider)
{
    // The runtime hears of the change through the observable speed.
    PVDevice& device = model_.settingDevice();
    // Only a different step is set, so observers of the speed are not told of repeats.
    if (slider->currentTickMark() != device.pointerSpeed.value()) {
        device.pointerSpeed.set(slider->currentTickMark());
    }
}

void PVPointerStyleViewController::presentDesktopButtonAction(PVButton* item)
{
    // The page's value and marks change first, then the device takes the same tag.
    setPresentDesktop(item->tagInteger());
    model_.settingDevice().setPresentDesktop(presentDesktop_);
}

void PVPointerStyleViewController::setPresentDesktop(quint64 value)
{
    presentDesktop_ = value;
    updatePresentDesktopAppearence(value);
}

void PVPointerStyleViewController::updatePresentDesktopAppearence(quint64 value)
{
    for (PVPresentDesktopItem* item : presentContainer_->findChildren<PVPresentDesktopItem*>()) {
        // Every item is set, so the previous mark is cleared; a value with no matching tag leaves
        // none marked.
        item->setSelected(item->tagInteger() == value);
    }
}

void PVPointerStyleViewController::resetButtonAction()
{
    QPointer<PVPointerStyleViewController> self(this);
    // The question is answered later; the guard covers a page destroyed while it is open.
    PVAlertViewController::showWithYesNoButtonAlertTitle(
        PVLocalizedText("PV012"), PVLocalizedText("Do you want to reset all pointer settings?"),
        [self](PVAlertViewController*, bool yes) {
            if (!yes || self == nullptr) {
                return;
            }
            self->model_.settingDevice().resetPointerStyleToDefault();
            // Reloading after the reset shows the defaults at once and writes the first style when
            // the defaults leave none.
            self->loadInitialState();
        });
}

std::optional<QPainterPath> PVPointerStyleViewController::tickMarkStyleAtIndex(DXSlider* slider, quint64 index)
{
    const QPointF centre = slider->centerPointAtTickMarkIndex(index);
    // With kTickLength 15, a horizontal slider's mark at centre y 20 runs from y 12.5 to 27.5.
    const double half = kTickLength / 2.0;
    QPainterPath path;
    // The line always crosses the track: vertical on a horizontal slider and horizontal on a
    // vertical one.
    if (!slider->vertical()) {
        path.moveTo(centre.x(), centre.y() - half);
        path.lineTo(centre.x(), centre.y() + half);
    } else {
        path.moveTo(centre.x() - half, centre.y());
        path.lineTo(centre.x() + half, centre.y());
    }
    return path;
}
