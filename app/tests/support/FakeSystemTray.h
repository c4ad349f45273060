#pragma once

// A system tray as a desktop's panel offers one to status icons, reduced to
// what a program sees of it: the owner of the tray selection of the first
// screen, announced to every client, that hears an icon ask to dock and
// shows nothing. Over xcb, so that it outlives a server that goes.

#include <QString>
#include <cstdint>

struct xcb_connection_t;

class FakeSystemTray
{
  public:
    /// Takes the tray's place on `display`.
    explicit FakeSystemTray(const QString& display);
    ~FakeSystemTray();
    FakeSystemTray(const FakeSystemTray&) = delete;
    FakeSystemTray& operator=(const FakeSystemTray&) = delete;

    /// Whether this tray holds the selection.
    bool holds() const { return holds_; }
    /// Whether an icon has asked to dock since the tray came.
    bool iconAskedToDock();

  private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t opcode_ = 0;
    bool holds_ = false;
    bool asked_ = false;
};
