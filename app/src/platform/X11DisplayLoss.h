#pragma once

// Ends the program cleanly when its X display goes away: at a logout that
// stops the X server before the program hears of it, when the server
// crashes, or when a remote display's connection drops. Left alone, Qt and
// Xlib each call exit(): the static objects then go while windows, X
// connections and the never-stopped worker threads still use them, and a
// second exit() from inside the first ends in a crash. Here the first sign of
// the loss, on any of the program's connections, logs one line, runs the
// program's last step, and leaves at once with status 1, calling nothing on
// the dead connection and running no destructor.
//
// Two signs are watched: Xlib's I/O error handler (process-wide, so it covers
// the connections of the pointer layer, the window queries and the screen
// grab as well as Qt's own Xlib display), and Qt's warning about its broken
// xcb connection, which Qt sends just before it would call exit().

#include <functional>

namespace X11DisplayLoss {

/// The line logged (Alert) when the display of `displayName` is lost.
inline constexpr const char* kLostLine = "The X display %s went away: Pelvaro ends";
/// The process's exit status then.
inline constexpr int kExitStatus = 1;

/// Starts watching. Call on the main thread before the QApplication is
/// made: a display that goes while Qt connects to it would make Qt abort.
/// Later calls do nothing.
void install();

/// Watches the connections as well, once the QApplication exists (Qt sets
/// its own Xlib handler as it connects; this one replaces it). Later calls
/// do nothing.
void watchConnections();

/// The step run on the main thread before the program leaves, in place of
/// the windows' closing (it must not call the display). Empty: none.
void setLastStep(std::function<void()> step);

/// Logs the line, runs the last step on the main thread, and leaves with
/// kExitStatus. Called on another thread, it asks the main thread to take
/// the last step and leave, and leaves itself should that not happen within
/// seconds. A second call, from the last step, leaves at once; on the main
/// thread after another thread's, it takes the last step there and then
/// (Qt noticed the loss before the main thread heard the request); on
/// another thread it waits for the first.
[[noreturn]] void end();

} // namespace X11DisplayLoss
