#include "ui/alert/PVAlertViewController.h"

#include "localisation/PVLocalizedKey.h"
#include "localisation/PVLocalizedStringManager.h"
#include "localisation/PVUnbreakableText.h"
#include "log/DXLog.h"
#include "ui/alert/PVAlertButton.h"
#include "ui/base/PVWindow.h"
#include "ui/controls/PVColorTheme.h"
#include "ui/controls/PVThemeLabel.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>
#include <vector>

namespace {

constexpr int kMargin = PVAlertViewController::kMargin;
constexpr int kButtonHeight = 30;
// Two buttons and the gap between them fill the width inside the margins.
constexpr int kButtonWidth = (PVAlertViewController::kWidth - 3 * kMargin) / 2;

// Alerts running now, innermost last.
std::vector<PVAlertViewController*>& runningAlerts()
{
    static std::vector<PVAlertViewController*> alerts;
    return alerts;
}

// Plain text, as every theme label: a message may carry a server's reason
// phrase or a path.
QLabel* wrappingLabel(const QColor& color, QWidget* parent)
{
    QLabel* label = createThemeLabel(color, Qt::AlignHCenter | Qt::AlignTop, parent);
    label->setWordWrap(true);
    return label;
}

std::unique_ptr<PVAlertViewController> run(std::unique_ptr<PVAlertViewController> alert, QWidget* over)
{
    alert->showOver(over);
    return alert;
}

} // namespace

std::unique_ptr<PVAlertViewController>
PVAlertViewController::twoButtonAlert(const QString& title, const QString& message, const QString& button1,
                                      const QString& button2, Action block)
{
    auto alert = std::make_unique<PVAlertViewController>(true, title, message, std::move(block));
    alert->button1_->setLocalizedKey(button1);
    alert->button2_->setLocalizedKey(button2);
    return alert;
}

std::unique_ptr<PVAlertViewController>
PVAlertViewController::showAlertTitle(const QString& title, const QString& message, const QString& button1,
                                      const QString& button2, Action block, QWidget* over)
{
    auto alert = twoButtonAlert(title, message, button1, button2, std::move(block));
    alert->addKeys(1, 2);
    return run(std::move(alert), over);
}

std::unique_ptr<PVAlertViewController> PVAlertViewController::showAlertTitle(const QString& title,
                                                                             const QString& message,
                                                                             const QString& button,
                                                                             Action block, QWidget* over)
{
    auto alert = std::make_unique<PVAlertViewController>(
        false, title, message, [block = std::move(block)](PVAlertViewController* controller, bool yes) {
            if (block) {
                block(controller, yes);
            }
        });
    alert->button1_->setLocalizedKey(button);
    alert->addKeys(1, 1);
    return run(std::move(alert), over);
}

std::unique_ptr<PVAlertViewController>
PVAlertViewController::showWithYesNoButtonAlertTitle(const QString& title, const QString& message,
                                                     Action block, QWidget* over)
{
    // "No" is button 1 and "Yes" button 2: the answer is turned round, and
    // so are the keys.
    auto alert = twoButtonAlert(title, message, PVLocalizedText("PV030"), PVLocalizedText("PV029"),
                                [block = std::move(block)](PVAlertViewController* controller, bool button1) {
                                    if (block) {
                                        block(controller, !button1);
                                    }
                                });
    alert->addKeys(2, 1);
    return run(std::move(alert), over);
}

std::unique_ptr<PVAlertViewController>
PVAlertViewController::showWithOKButtonAlertTitle(const QString& title, const QString& message, Action block,
                                                  QWidget* over)
{
    return showAlertTitle(title, message, PVLocalizedText("PV029"), std::move(block), over);
}

PVAlertViewController::PVAlertViewController(bool showSecondButton, const QString& title,
                                             const QString& message, Action action)
    : showSecondButton_(showSecondButton), text_(message), titleText_(title), action_(std::move(action)),
      titleTextField_(wrappingLabel(themeTextGrayColor(), this)),
      textField_(wrappingLabel(themeTextBlackColor(), this)), buttonContainer_(new QWidget(this)),
      button1_(new PVAlertButton(buttonContainer_)), button2_(new PVAlertButton(buttonContainer_))
{
    viewDidLoad();
}

PVAlertViewController::~PVAlertViewController()
{
    dismiss();
}

PVAlertViewController* PVAlertViewController::currentAlert()
{
    return runningAlerts().empty() ? nullptr : runningAlerts().back();
}

void PVAlertViewController::viewDidLoad()
{
    setBackgroundColor(themeBackgroundColor());
    // A path or an address is one unit of a line: one wider than the
    // alert is shortened in its middle rather than cut at the edge.
    titleTextField_->setText(PVFitUnbreakableParts(titleText_, titleTextField_->fontMetrics(), kTextWidth));
    textField_->setText(PVFitUnbreakableParts(text_, textField_->fontMetrics(), kTextWidth));
    setFixedWidth(kWidth);

    auto* row = new QHBoxLayout(buttonContainer_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kMargin);
    for (PVAlertButton* button : {button1_, button2_}) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
    }
    if (showSecondButton_) {
        row->addWidget(button1_);
        row->addWidget(button2_);
    } else {
        button2_->hide();
        row->addWidget(button1_, 0, Qt::AlignHCenter);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(12);
    column->addWidget(titleTextField_);
    column->addWidget(textField_);
    column->addSpacing(4);
    column->addWidget(buttonContainer_, 0, Qt::AlignHCenter);

    QPointer<PVAlertViewController> self(this);
    button1_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->answer(true, "button1 click");
        }
    });
    button2_->setAction([self](PVButton*) {
        if (self != nullptr) {
            self->answer(false, "button2 click");
        }
    });
}

void PVAlertViewController::addKeys(int returnButton, int escapeButton)
{
    const auto addKey = [this](Qt::Key key, int button, const char* logLine) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // A key held since before the alert came (Return on the window
        // that brought it) must not answer it.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this,
                [this, button, logLine] { answer(button == 1, logLine); });
    };
    addKey(Qt::Key_Return, returnButton, "Return key");
    addKey(Qt::Key_Enter, returnButton, "Enter key");
    addKey(Qt::Key_Escape, escapeButton, "Esc key");
}

void PVAlertViewController::answer(bool yes, const char* logLine)
{
    // Once: a key typed again, or a click, before the window has gone
    // answers nothing more.
    if (!isShown_) {
        return;
    }
    dismiss();
    DXLogDebug("%s", logLine);
    if (action_) {
        const Action action = action_;
        action(this, yes);
    }
}

void PVAlertViewController::show()
{
    showOver(nullptr);
}

void PVAlertViewController::showOver(QWidget* over)
{
    if (isShown_) {
        return;
    }
    // The window that was active comes back once the alert goes.
    QPointer<QWidget> under = QApplication::activeWindow();
    // The one-button form shows its own label (OK), whatever it was given.
    if (!showSecondButton_) {
        button1_->setLocalizedKey(QStringLiteral("PV014"));
    }

    auto* frame = new PVWindow;
    window_ = frame;
    frame->setContentView(this);
    frame->setWindowModality(Qt::ApplicationModal);
    frame->setMovableByWindowBackground(true);
    frame->installEventFilter(this);
    const int height = heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height();
    frame->setFixedSize(kWidth, height);
    frame->centerOver(over != nullptr ? over : under.data());

    isShown_ = true;
    runningAlerts().push_back(this);
    frame->show();
    frame->raise();
    frame->activateWindow();

    // Timers and queued main-thread work keep running in this loop.
    QEventLoop loop;
    loop_ = &loop;
    if (isShown_) {
        loop.exec();
    }
    loop_ = nullptr;
    std::erase(runningAlerts(), this);

    if (under != nullptr && under->isVisible() && under != frame) {
        under->activateWindow();
    }
    // The alert is put away, not closed: it stores nothing. The controller
    // leaves the window so that it outlives it.
    frame->removeEventFilter(this);
    frame->hide();
    setParent(nullptr);
    window_ = nullptr;
    frame->deleteLater();
}

void PVAlertViewController::dismiss()
{
    if (!isShown_) {
        return;
    }
    isShown_ = false;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

bool PVAlertViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Closed from outside (window manager): the alert ends without an answer.
    if (watched == window_ && event->type() == QEvent::Close) {
        event->ignore();
        dismiss();
        return true;
    }
    return PVViewController::eventFilter(watched, event);
}
