#pragma once

// Whether the X display has a system tray, watched as it changes: a tray is
// the owner of the selection "_NET_SYSTEM_TRAY_S<screen>", and the server
// says (XFixes) when the selection gets an owner, when its window goes and
// when its client leaves. A panel that starts after the program, or one
// that ends or restarts, is heard at once, with no polling. A display
// connection of its own, read when its socket has data. Main thread only.

#include <QObject>

class QSocketNotifier;
struct _XDisplay;

class X11TrayWatch : public QObject
{
    Q_OBJECT

  public:
    /// Watches `displayName` (null: $DISPLAY).
    explicit X11TrayWatch(const char* displayName = nullptr, QObject* parent = nullptr);
    ~X11TrayWatch() override;
    X11TrayWatch(const X11TrayWatch&) = delete;
    X11TrayWatch& operator=(const X11TrayWatch&) = delete;

    /// False without a display or without the XFixes extension: nothing is
    /// heard then.
    bool watching() const { return notifier_ != nullptr; }
    /// Whether a tray owns the selection now.
    bool trayPresent() const { return present_; }

  signals:
    /// The tray came (true) or went (false).
    void trayPresenceChanged(bool present);

  private:
    void readEvents();
    bool ownerExists() const;

    _XDisplay* display_ = nullptr;
    unsigned long selection_ = 0;
    int eventBase_ = 0;
    bool present_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
