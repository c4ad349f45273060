/*
 * Builds the fixed-size progress dialog: a title, a right-aligned progress text, the bar and a
 * centred Cancel button, all placed at fixed positions. The Cancel button and Esc both only emit
 * cancelRequested; stopping the download is left to whoever listens to that signal.
 */
#include "update/PVProgressViewController.h"

#include "localisation/PVLocalizedKey.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVFontTheme.h"
#include "ui/controls/PVRoundButton.h"
#include "ui/controls/PVThemeLabel.h"
#include "update/PVProgressView.h"

#include <QLabel>
#include <QPointer>
#include <QShortcut>

namespace {

constexpr int kMargin = 20;
constexpr int kBarHeight = 12;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;

} // namespace

PVProgressViewController::PVProgressViewController(QWidget* parent)
    : PVViewController(parent), titleTextField_(createThemeLabel(themeTextGrayColor(), Qt::AlignLeft, this)),
      progressTextField_(createThemeLabel(themeTextGrayColor(), Qt::AlignRight, this)),
      progressView_(new PVProgressView(this)), cancelButton_(new PVRoundButton(this))
{
    // Runs in the constructor, so the widgets are styled and placed as soon as the controller
    // exists.
    viewDidLoad();
}

void PVProgressViewController::viewDidLoad()
{
    setBackgroundColor(themeBackgroundGrayColor());
    setFixedSize(kWidth, kHeight);
    for (QLabel* field : {titleTextField_, progressTextField_}) {
        field->setFont(themeFont());
    }
    setLocalizedKey(titleTextField_, QString::fromLatin1(kTitleKey));
    cancelButton_->setLocalizedKey(QString::fromLatin1(kCancelKey));

    const int textHeight = 20;
    // The title and the progress text share the top row: the title stops 60 pixels short of the
    // right margin, and that strip is where the progress text sits.
    titleTextField_->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin - 60, textHeight);
    progressTextField_->setGeometry(kWidth - kMargin - 60, kMargin, 60, textHeight);
    // The bar spans the full inner width, 12 pixels below the text row.
    progressView_->setGeometry(kMargin, kMargin + textHeight + 12, kWidth - 2 * kMargin, kBarHeight);
    // The button is centred horizontally and sits kMargin above the bottom edge.
    cancelButton_->setGeometry((kWidth - kButtonWidth) / 2, kHeight - kMargin - kButtonHeight, kButtonWidth,
                               kButtonHeight);
    // The guarded pointer makes a click that arrives after the controller is destroyed do nothing.
    cancelButton_->setAction([self = QPointer<PVProgressViewController>(this)](PVButton*) {
        if (self != nullptr) {
            self->cancel();
        }
    });
    // Esc is the dialog's Cancel.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With a window context, Esc works wherever the focus is inside this dialog's window.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &PVProgressViewController::cancel);
}

void PVProgressViewController::cancel()
{
    emit cancelRequested();
}
