#include "platform/X11TrayWatch.h"

#include "platform/X11DisplayLoss.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <string>

X11TrayWatch::X11TrayWatch(const char* displayName, QObject* parent) : QObject(parent)
{
    display_ = X11DisplayLoss::openDisplay(displayName);
    if (display_ == nullptr) {
        return;
    }
    int errorBase = 0;
    if (!XFixesQueryExtension(display_, &eventBase_, &errorBase)) {
        return;
    }
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    selection_ = XInternAtom(display_, name.c_str(), False);
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // Asked after the watch is set: a tray that comes in between is heard.
    present_ = ownerExists();
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11TrayWatch::readEvents);
    XFlush(display_);
}

X11TrayWatch::~X11TrayWatch()
{
    delete notifier_;
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool X11TrayWatch::ownerExists() const
{
    return XGetSelectionOwner(display_, selection_) != None;
}

void X11TrayWatch::readEvents()
{
    // The connection hung up with the display: nothing more to hear.
    if (X11DisplayLoss::heard()) {
        notifier_->setEnabled(false);
        return;
    }
    bool heard = false;
    // Xlib may have read events into its queue during an earlier request:
    // the queue is emptied, not only the socket.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        heard = heard || event.type == eventBase_ + XFixesSelectionNotify;
    }
    if (!heard || X11DisplayLoss::heard()) {
        return;
    }
    // The owner now, whatever the notices said on the way: a tray that
    // restarted has a new owner already.
    const bool present = ownerExists();
    if (present != present_) {
        present_ = present;
        emit trayPresenceChanged(present);
    }
}
