#include "platform/X11DisplayCheck.h"

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

bool x11IsTheQtPlatform(const char* qtPlatform)
{
    return qtPlatform == nullptr || *qtPlatform == '\0' || std::strncmp(qtPlatform, "xcb", 3) == 0;
}

std::string x11DisplayProblem(const char* qtPlatform, const char* display)
{
    if (!x11IsTheQtPlatform(qtPlatform)) {
        return {};
    }
    if (display == nullptr || *display == '\0') {
        return "no X display: DISPLAY is not set. Start Pelvaro in a desktop session (on a machine without "
               "one, bash scripts/run.sh runs it under Xvfb)";
    }
    // Through xcb rather than Xlib: a display that goes during the look
    // makes Xlib call exit(), where xcb only reports the broken connection.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened) {
        return std::string("the X display \"") + display + "\" cannot be opened";
    }
    return {};
}

std::string x11DisplayProblem()
{
    return x11DisplayProblem(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"));
}
