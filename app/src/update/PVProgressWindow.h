#pragma once

// The progress dialog's window: borderless with rounded corners and a thin
// frame, movable by its background, holding a PVProgressViewController.

#include "ui/base/PVWindow.h"

class PVProgressViewController;

class PVProgressWindow : public PVWindow
{
    Q_OBJECT

  public:
    explicit PVProgressWindow(QWidget* parent = nullptr);

    PVProgressViewController* contentViewController() const { return viewController_; }

  private:
    PVProgressViewController* viewController_;
};
