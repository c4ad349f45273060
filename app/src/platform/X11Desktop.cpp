#include "platform/X11Desktop.h"

#include "platform/X11DisplayLoss.h"
#include "platform/X11ErrorTrap.h"
#include "platform/X11WindowTree.h"

#include <thread>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace {

// Frames of reparenting window managers hold their client one or two levels
// down (frame, sometimes a wrapper, then the client).
constexpr int kFrameDepth = 3;
// A pager's request: window managers grant it without focus-stealing checks,
// which is right for a request the user made with the presenter.
constexpr long kSourcePager = 2;
constexpr std::chrono::milliseconds kFocusPoll{5};

// The 32-bit items of a property of `type` (Xlib hands them over as longs).
std::vector<unsigned long> longsOf(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        if (actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

bool contains(const std::vector<unsigned long>& items, unsigned long item)
{
    for (unsigned long candidate : items) {
        if (candidate == item) {
            return true;
        }
    }
    return false;
}

} // namespace

X11Desktop::X11Desktop(const char* displayName)
{
    display_ = X11DisplayLoss::openDisplay(displayName);
    if (display_ == nullptr) {
        return;
    }
    root_ = DefaultRootWindow(display_);
    // The bits of a resource id that its client chooses; the rest name the
    // client.
    resourceMask_ = xcb_get_setup(XGetXCBConnection(display_))->resource_id_mask;
}

X11Desktop::~X11Desktop()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

unsigned long X11Desktop::atom(const char* name)
{
    return XInternAtom(display_, name, False);
}

bool X11Desktop::hasClass(unsigned long window)
{
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display_, window, &hint) == 0) {
        return false;
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

X11WindowTree::Atoms X11Desktop::factAtoms()
{
    // Xlib keeps the atoms it was told: only the first call asks the server.
    return X11WindowTree::Atoms{atom("_NET_WM_NAME"), atom("UTF8_STRING"), atom("_NET_WM_STATE"),
                                atom("_NET_WM_STATE_FULLSCREEN")};
}

std::vector<X11WindowFacts> X11Desktop::topLevels()
{
    if (display_ == nullptr) {
        return {};
    }
    return X11WindowTree::topLevels(XGetXCBConnection(display_), root_, factAtoms(), resourceMask_,
                                    kFrameDepth);
}

std::optional<X11WindowFacts> X11Desktop::factsOf(unsigned long window)
{
    if (display_ == nullptr || window == 0) {
        return std::nullopt;
    }
    return X11WindowTree::factsOf(XGetXCBConnection(display_), {window}, root_, factAtoms(),
                                  resourceMask_)[0];
}

unsigned long X11Desktop::topLevelAround(unsigned long window)
{
    unsigned long classed = 0;
    unsigned long current = window;
    while (current != 0 && current != root_) {
        if (classed == 0 && hasClass(current)) {
            classed = current;
        }
        Window rootOut = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, current, &rootOut, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root_) {
            return classed != 0 ? classed : current;
        }
        current = parent;
    }
    return 0;
}

unsigned long X11Desktop::inputFocusTopLevel()
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    // None and PointerRoot name no window.
    if (focus == None || focus == PointerRoot) {
        return 0;
    }
    return topLevelAround(focus);
}

bool X11Desktop::windowManagerActivates()
{
    if (display_ == nullptr) {
        return false;
    }
    X11ErrorTrap trap(display_);
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> onRoot = longsOf(display_, root_, check, XA_WINDOW);
    if (onRoot.size() != 1 || onRoot[0] == 0) {
        return false;
    }
    // A window manager that quit leaves the root's property behind; its check
    // window, gone or no longer pointing at itself, tells.
    const std::vector<unsigned long> onCheck = longsOf(display_, onRoot[0], check, XA_WINDOW);
    if (onCheck.size() != 1 || onCheck[0] != onRoot[0] || !trap.sync()) {
        return false;
    }
    return contains(longsOf(display_, root_, atom("_NET_SUPPORTED"), XA_ATOM), atom("_NET_ACTIVE_WINDOW"));
}

unsigned long X11Desktop::activeTopLevel()
{
    if (display_ == nullptr) {
        return 0;
    }
    if (windowManagerActivates()) {
        X11ErrorTrap trap(display_);
        const std::vector<unsigned long> active =
            longsOf(display_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
        if (active.size() == 1) {
            const unsigned long window = active[0] == 0 ? 0 : topLevelAround(active[0]);
            return trap.sync() ? window : 0;
        }
    }
    X11ErrorTrap trap(display_);
    const unsigned long window = inputFocusTopLevel();
    return trap.sync() ? window : 0;
}

bool X11Desktop::activate(unsigned long window, std::chrono::milliseconds limit)
{
    if (display_ == nullptr || window == 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const bool managerActivates = windowManagerActivates();
    X11ErrorTrap trap(display_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return false;
    }
    // A window manager does not manage a window placed past it.
    if (managerActivates && attributes.override_redirect == 0) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        request.xclient.format = 32;
        request.xclient.data.l[0] = kSourcePager;
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        XRaiseWindow(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    if (!trap.sync()) {
        return false;
    }
    for (;;) {
        const unsigned long focused = inputFocusTopLevel();
        if (trap.failed()) {
            return false;
        }
        if (focused == window) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kFocusPoll);
    }
}
