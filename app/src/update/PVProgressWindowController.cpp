#include "update/PVProgressWindowController.h"

#include "update/PVProgressView.h"
#include "update/PVProgressViewController.h"
#include "update/PVProgressWindow.h"

#include <QApplication>
#include <QLabel>

PVProgressWindowController::PVProgressWindowController() : window_(new PVProgressWindow)
{
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Gone with the controller: a press after that answers nobody.
    connect(window_->contentViewController(), &PVProgressViewController::cancelRequested, this,
            &PVProgressWindowController::cancel);
}

PVProgressWindowController::~PVProgressWindowController()
{
    if (window_ != nullptr) {
        window_->close();
        // Later: the controller may go away inside a click on the window's
        // own cancel button.
        window_->deleteLater();
    }
}

void PVProgressWindowController::showWithComplete(Response response, QWidget* over)
{
    response_ = std::move(response);
    if (window_ == nullptr) {
        return;
    }
    // Above the normal windows, as a status window stays.
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window_->centerOver(over != nullptr ? over : QApplication::activeWindow());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void PVProgressWindowController::setProgress(double progress)
{
    progress_ = progress;
    if (window_ == nullptr) {
        return;
    }
    PVProgressViewController* content = window_->contentViewController();
    content->progressView()->setProgress(progress);
    content->progressTextField()->setText(QString::asprintf("%.0f%%", progress * 100.0));
}

void PVProgressWindowController::cancel()
{
    // The block may let go of the controller (and with it this dialog), so
    // it runs from a copy and everything after it checks what is left.
    QPointer<PVProgressWindowController> self(this);
    const Response response = response_;
    if (response) {
        response(this, kResponseCancel);
    }
    if (self != nullptr) {
        dismiss();
    }
}

void PVProgressWindowController::dismiss()
{
    if (window_ != nullptr) {
        window_->close();
    }
}
