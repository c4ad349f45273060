/*
 * Answers whether a tray is available, a test's chosen value first, else the desktop's, and emits
 * availabilityChanged whenever that answer differs from told_, the last one given. recheck runs on
 * the X11 watch's presence signal and after each setAvailable.
 */
#include "platform/PVSystemTray.h"

#include "platform/X11TrayWatch.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace {

// The test's answer; empty means ask the desktop.
std::optional<bool> chosen;

} // namespace

PVSystemTray& PVSystemTray::shared()
{
    static PVSystemTray* tray = new PVSystemTray;
    return *tray;
}

PVSystemTray::PVSystemTray()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        watch_ = new X11TrayWatch(nullptr, this);
        connect(watch_, &X11TrayWatch::trayPresenceChanged, this, &PVSystemTray::recheck);
    }
    // Without a watch the platform's answer stands for the run.
    const bool watched = watch_ != nullptr && watch_->watching();
    // While an X11 tray is seen at the start, the platform's answer is not kept, so that tray
    // leaving later reads as no tray at all.
    otherTray_ = !(watched && watch_->trayPresent()) && QSystemTrayIcon::isSystemTrayAvailable();
    told_ = chosen.has_value() ? *chosen : desktopHasTray();
}

bool PVSystemTray::desktopHasTray() const
{
    return otherTray_ || (watch_ != nullptr && watch_->trayPresent());
}

bool PVSystemTray::isAvailable()
{
    if (chosen.has_value()) {
        return *chosen;
    }
    return QGuiApplication::instance() != nullptr && shared().desktopHasTray();
}

std::optional<bool> PVSystemTray::setAvailable(std::optional<bool> available)
{
    const std::optional<bool> before = chosen;
    chosen = available;
    if (QGuiApplication::instance() != nullptr) {
        shared().recheck();
    }
    return before;
}

void PVSystemTray::recheck()
{
    const bool available = isAvailable();
    if (available != told_) {
        told_ = available;
        emit availabilityChanged(available);
    }
}
