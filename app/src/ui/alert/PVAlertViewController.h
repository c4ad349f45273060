#pragma once

// The application's own alert: a small rounded window with a title, a
// message and one or two buttons, shown application-modally. The class
// operations build, show and run it and return once it is dismissed; the
// answer reaches the caller's block before that, while the alert is still
// on screen, so the block may show a further alert. As in every dialog of
// the desktop, Return (or Enter) answers as the default button and Esc as
// the cancelling one; an alert answers once.

#include "ui/base/PVViewController.h"

#include <QPointer>
#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class PVAlertButton;
class PVWindow;

class PVAlertViewController : public PVViewController
{
    Q_OBJECT

  public:
    /// (the controller, the answer).
    using Action = std::function<void(PVAlertViewController*, bool)>;

    static constexpr int kWidth = 256;
    /// Space around the content, and the width the title and message wrap in.
    static constexpr int kMargin = 20;
    static constexpr int kTextWidth = kWidth - 2 * kMargin;

    // Each alert stands over the window `over` belongs to, the window that
    // asks; without one, over the active window, and without that in the
    // middle of the main screen.

    /// Two buttons: button 1 answers YES (and Return), button 2 NO (and Esc).
    static std::unique_ptr<PVAlertViewController> showAlertTitle(const QString& title, const QString& message,
                                                                 const QString& button1,
                                                                 const QString& button2, Action block,
                                                                 QWidget* over = nullptr);
    /// One button, answering YES (also for Return and Esc).
    static std::unique_ptr<PVAlertViewController> showAlertTitle(const QString& title, const QString& message,
                                                                 const QString& button, Action block,
                                                                 QWidget* over = nullptr);
    /// "No" and "Yes": the block hears YES for "Yes" (and Return), NO for
    /// "No" (and Esc).
    static std::unique_ptr<PVAlertViewController> showWithYesNoButtonAlertTitle(const QString& title,
                                                                                const QString& message,
                                                                                Action block,
                                                                                QWidget* over = nullptr);
    /// One button; the block hears YES (also for Return and Esc).
    static std::unique_ptr<PVAlertViewController> showWithOKButtonAlertTitle(const QString& title,
                                                                             const QString& message,
                                                                             Action block,
                                                                             QWidget* over = nullptr);

    PVAlertViewController(bool showSecondButton, const QString& title, const QString& message, Action action);
    ~PVAlertViewController() override;

    /// Shows the alert and runs it until dismissed; nothing while shown.
    void show();
    /// The same, over the window `over` belongs to (when shown).
    void showOver(QWidget* over);
    /// Ends the alert's run; nothing when it is not shown.
    void dismiss();

    bool showSecondButton() const { return showSecondButton_; }
    bool isShown() const { return isShown_; }
    QLabel* titleTextField() const { return titleTextField_; }
    QLabel* textField() const { return textField_; }
    PVAlertButton* button1() const { return button1_; }
    PVAlertButton* button2() const { return button2_; }
    /// The window while shown.
    PVWindow* alertWindow() const { return window_; }

    /// The alert shown last and still running, for tests and the quit path.
    static PVAlertViewController* currentAlert();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// A two-button alert, not yet shown.
    static std::unique_ptr<PVAlertViewController> twoButtonAlert(const QString& title, const QString& message,
                                                                 const QString& button1,
                                                                 const QString& button2, Action block);

    void viewDidLoad();
    /// Return (and Enter) press `returnButton`, Esc `escapeButton` (1 or 2).
    void addKeys(int returnButton, int escapeButton);
    void answer(bool yes, const char* logLine);

    bool showSecondButton_;
    bool isShown_ = false;
    QString text_;
    QString titleText_;
    Action action_;
    QLabel* titleTextField_;
    QLabel* textField_;
    QWidget* buttonContainer_;
    PVAlertButton* button1_;
    PVAlertButton* button2_;
    QPointer<PVWindow> window_;
    QEventLoop* loop_ = nullptr;
};
