#pragma once

// Ends the program cleanly when its X display goes away, from its first look
// at the display to its end: at a logout that stops the X server before the
// program hears of it, when the server crashes, or when a remote display's
// connection drops. Left alone, Qt and Xlib each call exit(): the static
// objects then go while windows, X connections and the never-stopped worker
// threads still use them, and a second exit() from inside the first ends in
// a crash. Here the first sign of the loss, on any of the program's
// connections, logs one line, runs the program's last step, removes the
// files the program must not leave behind (PVAbruptExitFiles), and leaves at
// once with status 1, calling nothing on the dead connection and running no
// destructor.
//
// The signs watched:
// - a connection of the program's own that only waits for the display to go
//   (X11DisplayWitness), asked at every other sign, and heard on a thread of
//   its own (watchOnAThreadOfItsOwn()): a main thread busy starting up or
//   waiting for a child program does not hold the end up;
// - Xlib's I/O error handler (process-wide, so it covers the connections of
//   the pointer layer, the window queries and the screen grab as well as
//   Qt's own Xlib display);
// - Qt's warning about its broken xcb connection, which Qt sends just before
//   it would call exit();
// - while Qt connects to the display and sets up its screens: every message
//   of Qt's, held back until it is known whether the display stays (a lost
//   display then ends the program with its one line instead of Qt's texts
//   about a plugin to reinstall), and a crash inside Qt, which reads some of
//   the replies it never got without looking;
// - a connection to the display that one of the program's parts cannot open
//   (endIfGone()): the loss, not the part, is to blame.

#include <functional>

namespace X11DisplayLoss {

/// The line logged (Alert) when the display of `displayName` is lost.
inline constexpr const char* kLostLine = "The X display %s went away: Pelvaro ends";
/// The process's exit status then.
inline constexpr int kExitStatus = 1;

/// Starts watching. Call on the main thread once the display was reached
/// and before the QApplication is made: a display that went already ends
/// the program here. Later calls do nothing.
void install();

/// Hears the display go on a thread of its own as well, whatever the main
/// thread is doing. After install(); later calls do nothing.
void watchOnAThreadOfItsOwn();

/// Watches the connections as well, once the QApplication exists (Qt sets
/// its own Xlib handler as it connects; this one replaces it), and shows
/// the messages Qt sent while it connected. Later calls do nothing.
void watchConnections();

/// The step run on the main thread before the program leaves, in place of
/// the windows' closing (it must not call the display). Empty: none.
void setLastStep(std::function<void()> step);

/// Ends the program (end()) when its display is gone; returns otherwise.
/// For a part of the program that could not open its connection to the
/// display. Any thread.
void endIfGone();

/// Logs the line, runs the last step on the main thread, and leaves with
/// kExitStatus. Called on another thread, it asks the main thread to take
/// the last step and leave, and leaves itself should that not happen within
/// seconds; without a last step it leaves at once. A second call, from the
/// last step, leaves at once; on the main thread after another thread's, it
/// takes the last step there and then (Qt noticed the loss before the main
/// thread heard the request); on another thread it waits for the first.
[[noreturn]] void end();

} // namespace X11DisplayLoss
