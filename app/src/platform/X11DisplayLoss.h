#pragma once

// Ends the program by its road out (PVProgramEnd) when its X display goes
// away, from its first look at the display to its end: at a logout that
// stops the X server before the program hears of it, when the server
// crashes, or when a remote display's connection drops. Left alone, Qt and
// Xlib each call exit() from inside the call that met the loss. Here the
// first sign logs one line, and the program ends as any end does, with
// status 1: the windows told closed (what their closing stores is stored),
// the worker threads stopped and joined, its files removed, and nothing
// called on the dead display.
//
// The signs heard:
// - a connection of the program's own that only waits for the display to go
//   (X11DisplayWitness), on a thread of its own: a main thread busy starting
//   up or waiting for a child program does not hold the end up;
// - an I/O error of any of the program's Xlib connections (those opened by
//   openDisplay(), and Qt's own): the thread that meets it asks for the end
//   and goes on, its calls on that connection failing from then on instead
//   of ending the process inside Xlib;
// - Qt's warning about its broken xcb connection, after which Qt calls
//   exit(): the main thread takes the road from there;
// - a connection to the display that a part of the program cannot open
//   (openDisplay()): the loss, not the part, is to blame;
// - while Qt connects to the display and sets up its screens: every message
//   of Qt's, held back until it is known whether the display stays (a lost
//   display then ends the program with its one line instead of Qt's texts
//   about a plugin to reinstall), a crash inside Qt (which reads some of the
//   replies it never got without looking), and an exit() of Qt's.

typedef struct _XDisplay Display;

namespace X11DisplayLoss {

/// The line logged (Alert) when the display of `displayName` is lost.
inline constexpr const char* kLostLine = "The X display %s went away: Pelvaro ends";
/// The process's exit status then.
inline constexpr int kExitStatus = 1;

/// Starts watching: the watch's connection, Xlib's I/O error handler, and
/// Qt's messages held and its crashes guarded until watchConnections().
/// Call once, on the main thread, once the display was reached and before
/// the QApplication is made: a display that went already ends the program
/// here.
void install();

/// Hears the display go on a thread of its own as well, whatever the main
/// thread is doing. Once, after install().
void watchOnAThreadOfItsOwn();

/// Once the QApplication exists: Qt's own Xlib connection is watched like
/// the program's (Qt sets its own handler as it connects; this one replaces
/// it), and the messages Qt sent while it connected are shown. Once, after
/// install().
void watchConnections();

/// Whether the display's loss was heard. From then on a request made on
/// any of the program's Xlib connections is never sent: Xlib keeps it in
/// the connection's buffer, which fills, and then says so for each further
/// request. Those who make requests over and over, or after the program
/// heard the loss, ask this first and make none. Any thread.
bool heard();

/// Opens a connection of the program's own to the display `displayName`
/// (null: $DISPLAY) through Xlib, whose loss asks for the program's end
/// instead of ending the process inside Xlib; every Xlib connection of the
/// program is opened here. Null when it cannot be opened; `gone` (may be
/// null) then tells whether that is because the display went, which asked
/// for the end: the caller has nothing to tell the user. Any thread.
Display* openDisplay(const char* displayName, bool* gone = nullptr);

} // namespace X11DisplayLoss
