#include "program/FakeTray.h"

#include <X11/Xlib.h>
#include <string>

FakeTray::FakeTray()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        return;
    }
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, -1, -1, 1, 1, 0, 0, 0);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    selection_ = XInternAtom(display_, name.c_str(), False);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);

    // The announcement every tray sends to the root window once it owns the
    // selection.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection_);
    announce.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, &announce);
    XSync(display_, False);
}

FakeTray::~FakeTray()
{
    if (display_ != nullptr) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

bool FakeTray::owns() const
{
    return display_ != nullptr && XGetSelectionOwner(display_, selection_) == window_;
}
