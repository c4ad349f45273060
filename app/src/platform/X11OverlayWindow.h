#pragma once

// A window of the X display above the others that shows a picture the X
// server keeps: the picture is the window's background, so the server draws
// it wherever the window is uncovered or moved, and a move is one request.
// The program never paints it, and is never asked to: the window selects no
// events. It takes no input (clicks reach the window beneath) and no focus,
// and the window manager leaves it alone.
//
// The overlays move up to once a display frame; a toolkit window costs a
// repaint, a round trip to the server and the events the toolkit asks for
// at every move, each a wake-up of the program. All overlay windows share
// one display connection of their own, which the program only writes to:
// nothing sent on it asks for an answer, so nothing wakes the program, but
// for a picture of a new size, for which the server tells whether it could
// make room. A picture it refuses is not shown, and said so in the log.
// Any thread: the connection is Xlib's without its own locking, so one lock
// keeps every use of it, and every window's state, to one thread at a time.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>

class X11OverlayWindow
{
  public:
    /// No window yet: the first picture makes it.
    X11OverlayWindow() = default;
    /// Destroys the window and what the server keeps for it.
    ~X11OverlayWindow();
    X11OverlayWindow(const X11OverlayWindow&) = delete;
    X11OverlayWindow& operator=(const X11OverlayWindow&) = delete;

    /// Whether overlay windows can be made: an X display is there. The
    /// first call opens the overlays' connection.
    static bool available();

    /// Shows `pixels` (premultiplied ARGB, one pixel a root-window pixel)
    /// with its top left at `rootPixel`, cut to `shown` (in the pixels'
    /// coordinates). Only what changed goes to the server: the pixels when
    /// the image is another one, the cut when it differs, the place when it
    /// moved. An empty cut takes the window off the screen. A size the
    /// server (or X itself) refuses takes the window away (Warn, once per
    /// size) until a picture of another size comes.
    void show(const QImage& pixels, const QRegion& shown, QPoint rootPixel);
    /// Takes the window off the screen; the next show puts it back.
    void hide();

    /// Sends what the overlay windows were asked to do. Each change is sent
    /// at the latest here.
    static void flush();

    /// What the server was told, for tests: the window's place and size in
    /// root pixels (empty before the first picture), whether it is on the
    /// screen, and how many pictures were sent to the server.
    QRect geometry() const { return QRect(position_, size_); }
    bool isMapped() const { return mapped_; }
    uint64_t picturesSent() const { return picturesSent_; }
    /// The window's X id (0 before the first picture).
    unsigned long id() const { return window_; }

  private:
    void hideLocked();
    /// Makes the window, or resizes it, and its picture's pixmap for
    /// pictures of `size`: false, with no window left, when refused.
    bool fitTo(QSize size);
    void destroyWindow();
    void sendPicture(const QImage& pixels);
    void sendShape(const QRegion& shown);

    unsigned long window_ = 0;
    unsigned long pixmap_ = 0;
    void* gc_ = nullptr;
    QSize size_;
    QSize refusedSize_;
    QPoint position_;
    qint64 pictureKey_ = 0;
    QRegion shape_;
    bool mapped_ = false;
    bool shapeSent_ = false;
    uint64_t picturesSent_ = 0;
};
