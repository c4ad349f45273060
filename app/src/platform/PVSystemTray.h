#pragma once

// Whether the desktop offers a system tray for the status item, and when
// that changes: a panel often starts after the autostart entries, and one
// may end or restart while the program runs. Desktops without one (and a
// bare X server) get the settings window instead; tests choose the answer.

#include <QObject>
#include <optional>

class X11TrayWatch;

class PVSystemTray : public QObject
{
    Q_OBJECT

  public:
    /// The program's watch over the tray, made at the first use (once the
    /// application object exists).
    static PVSystemTray& shared();

    /// The test's answer when one is set, else the desktop's.
    static bool isAvailable();
    /// Sets the answer (none: ask the desktop again); returns the one before.
    /// A changed answer is told as a change of the desktop's would be.
    static std::optional<bool> setAvailable(std::optional<bool> available);

  signals:
    /// A tray came (true) or went (false).
    void availabilityChanged(bool available);

  private:
    PVSystemTray();
    bool desktopHasTray() const;
    /// Tells a change of the answer since it was last told.
    void recheck();

    X11TrayWatch* watch_ = nullptr;
    /// A tray that is no X11 tray (a status notifier host on the session
    /// bus), as the platform answered at the start.
    bool otherTray_ = false;
    bool told_ = false;
};
