#pragma once

// A system tray as a panel provides one, reduced to what a program looks
// for: a window that owns the selection "_NET_SYSTEM_TRAY_S<screen>" and the
// "MANAGER" message that announces it. It embeds nothing, but hears an icon
// ask to dock. It goes away with its window, as a panel that ends does. A
// display connection of its own, over xcb: an X server that goes under it
// does not end the test, as Xlib would.

#include <QString>
#include <cstdint>

struct xcb_connection_t;

class FakeTray
{
  public:
    /// Takes the tray selection of the default screen of `display`
    /// (empty: $DISPLAY).
    explicit FakeTray(const QString& display = QString());
    /// Destroys the owner window: the tray is gone.
    ~FakeTray();
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;

    /// Whether the selection is this tray's.
    bool owns() const;
    /// Whether an icon has asked to dock since the tray came.
    bool iconAskedToDock();

  private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t selection_ = 0;
    uint32_t opcode_ = 0;
    bool asked_ = false;
};
