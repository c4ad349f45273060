/*
 * Builds the main window lazily and fills it with a PVMainViewController over the shared model.
 * window(), contentViewController() and showWindow() all go through window(), so the window and
 * its content are made once, whichever is called first.
 */
#include "ui/window/PVMainWindowController.h"

#include "ui/base/PVWindow.h"
#include "ui/window/PVMainViewController.h"

PVMainWindowController::PVMainWindowController(PVMainViewModel& model, QObject* parent)
    : QObject(parent), model_(model)
{
}

PVMainWindowController::~PVMainWindowController()
{
    delete window_;
}

PVWindow* PVMainWindowController::window()
{
    if (window_ == nullptr) {
        window_ = new PVWindow;
        windowDidLoad();
    }
    return window_;
}

PVMainViewController* PVMainWindowController::contentViewController()
{
    // Called only for its side effect: on first use it creates the window, and windowDidLoad sets
    // content_.
    window();
    return content_;
}

void PVMainWindowController::windowDidLoad()
{
    content_ = new PVMainViewController(model_);
    window_->setContentView(content_);
    window_->setFixedSize(PVMainViewController::kWidth, PVMainViewController::kHeight);
    window_->centerOnMainScreen();
}

void PVMainWindowController::showWindow()
{
    window()->show();
    window_->raise();
    window_->activateWindow();
}
