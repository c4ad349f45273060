#pragma once

// The program's own connection to the X display, the one Qt opened: null
// before the QApplication exists and on a display that is not X11.

typedef struct _XDisplay Display;
struct xcb_connection_t;

/// Qt's Xlib display.
Display* X11QtDisplay();
/// Qt's xcb connection.
xcb_connection_t* X11QtConnection();
