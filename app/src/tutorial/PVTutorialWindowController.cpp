/*
 * Creates the tutorial window on first request and fills it with the tutorial content, at a fixed
 * 600 by 640 size centred on the main screen. Showing brings it to the front and makes it the
 * active window.
 */
#include "tutorial/PVTutorialWindowController.h"

#include "log/DXLog.h"
#include "tutorial/PVTutorialViewController.h"
#include "tutorial/PVTutorialWindow.h"

PVTutorialWindowController::PVTutorialWindowController(QObject* parent) : QObject(parent) {}

PVTutorialWindowController::~PVTutorialWindowController()
{
    DXLogDebug("%s dealloc", "PVTutorialWindowController");
    delete window_;
}

PVTutorialWindow* PVTutorialWindowController::window()
{
    // Built once: later calls return the same window, so windowDidLoad runs only on the first
    // call.
    if (window_ == nullptr) {
        window_ = new PVTutorialWindow;
        windowDidLoad();
    }
    return window_;
}

PVTutorialViewController* PVTutorialWindowController::contentViewController()
{
    // Called for its side effect, since content_ is set only when the window is built.
    window();
    return content_;
}

void PVTutorialWindowController::windowDidLoad()
{
    content_ = new PVTutorialViewController;
    window_->setContentView(content_);
    window_->setFixedSize(PVTutorialViewController::kWidth, PVTutorialViewController::kHeight);
    window_->centerOnMainScreen();
}

void PVTutorialWindowController::showWindow()
{
    window()->show();
    window_->raise();
    window_->activateWindow();
}
