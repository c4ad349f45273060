#pragma once

// A screen's pixels written by the X server straight into memory shared with
// this program (the X shared-memory extension). A grab through the
// connection costs this program the whole picture twice over: once read off
// the socket and once copied out of the reply; here the server writes it in
// place and the program touches only the pixels it reads.

#include <QImage>

class QScreen;

/// The pixels of `screen` as the X server shows them now, as 32-bit RGB, in
/// an image whose storage is the shared segment (given back with the image's
/// last copy). Null when the screen is not on the X display of this
/// program's windows, that display has more than one X screen, the server
/// shares no memory with this program, its pixels are not 32-bit RGB, or the
/// screen is scaled (pixel ratio other than 1): the caller then grabs
/// through the connection.
QImage X11GrabScreenShared(const QScreen& screen);
