#include "platform/X11DisplayCheck.h"

#include "platform/X11DisplayWitness.h"

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

bool x11IsTheQtPlatform(const char* qtPlatform)
{
    return qtPlatform == nullptr || *qtPlatform == '\0' || std::strncmp(qtPlatform, "xcb", 3) == 0;
}

namespace {

// Through xcb rather than Xlib: a display that goes during the look makes
// Xlib call exit(), where xcb only reports the broken connection.
bool looksReachable(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened;
}

std::string problemReaching(const char* qtPlatform, const char* display, bool (*reach)(const char*))
{
    if (!x11IsTheQtPlatform(qtPlatform)) {
        return {};
    }
    if (display == nullptr || *display == '\0') {
        return "no X display: DISPLAY is not set. Start Pelvaro in a desktop session (on a machine without "
               "one, bash scripts/run.sh runs it under Xvfb)";
    }
    if (!reach(display)) {
        return std::string("the X display \"") + display + "\" cannot be opened";
    }
    return {};
}

} // namespace

std::string x11DisplayProblem(const char* qtPlatform, const char* display)
{
    return problemReaching(qtPlatform, display, &looksReachable);
}

std::string x11DisplayProblem()
{
    // The program's look stays open as the connection that watches the
    // display. Closed, it could leave the server without a client, and an
    // X server started without -noreset then starts over, refusing
    // connections meanwhile: the program's next connection would take its
    // own look for a lost display (on a busy machine, at almost every start
    // as the only client of an Xvfb).
    return problemReaching(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), &X11DisplayWitness::open);
}
