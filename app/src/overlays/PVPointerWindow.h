#pragma once

// The window of one pointer overlay on one screen: the pointer style's image
// or the magnifier glass.

#include "overlays/PVOverlayWindow.h"

class PVPointerWindow final : public PVOverlayWindow
{
  public:
    PVPointerWindow() = default;
    ~PVPointerWindow() override;
};
