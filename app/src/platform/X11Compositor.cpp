/*
 * Asks the server whether any client owns the compositing-manager selection of the default screen;
 * no display, or one heard lost, counts as none.
 */
#include "platform/X11Compositor.h"

#include "platform/X11DisplayLoss.h"
#include "platform/X11QtConnection.h"

#include <X11/Xlib.h>
#include <string>

bool X11CompositorRuns()
{
    Display* display = X11QtDisplay();
    if (display == nullptr || X11DisplayLoss::heard()) {
        return false;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}
