#pragma once

// A system tray as a panel provides one, reduced to what a program looks
// for: a window that owns the selection "_NET_SYSTEM_TRAY_S<screen>" and the
// "MANAGER" message that announces it. It embeds nothing. It goes away with
// its window, as a panel that ends does. A display connection of its own.

struct _XDisplay;

class FakeTray
{
  public:
    /// Takes the tray selection of $DISPLAY's default screen.
    FakeTray();
    /// Destroys the owner window: the tray is gone.
    ~FakeTray();
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;

    /// Whether the selection is this tray's.
    bool owns() const;

  private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long selection_ = 0;
};
