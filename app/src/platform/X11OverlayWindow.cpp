#include "platform/X11OverlayWindow.h"

#include "log/DXLog.h"
#include "platform/X11DisplayLoss.h"
#include "platform/X11ErrorTrap.h"

#include <QSysInfo>
#include <mutex>
#include <vector>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

struct OverlayConnection
{
    Display* display = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool shapes = false;
};

// Opened at the first call (the program's start makes it) and kept for the
// life of the program: the overlays come and go with the presenter's
// buttons. A visual with alpha
// lets a compositor blend the pictures' soft edges; without a compositor its
// pixels show as they are, like those of any other visual.
OverlayConnection& connection()
{
    static OverlayConnection* const opened = [] {
        auto* made = new OverlayConnection;
        made->display = X11DisplayLoss::openDisplay(nullptr);
        if (made->display == nullptr) {
            return made;
        }
        Display* display = made->display;
        const int screen = DefaultScreen(display);
        XVisualInfo info{};
        if (XMatchVisualInfo(display, screen, 32, TrueColor, &info) != 0) {
            made->visual = info.visual;
            made->depth = 32;
            made->colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
        } else {
            made->visual = DefaultVisual(display, screen);
            made->depth = DefaultDepth(display, screen);
            made->colormap = DefaultColormap(display, screen);
        }
        int eventBase = 0;
        int errorBase = 0;
        made->shapes = XShapeQueryExtension(display, &eventBase, &errorBase) != 0;
        return made;
    }();
    return *opened;
}

// Held around every use of the connection and of a window's state: the main
// thread makes and re-images the overlays, the reporting thread moves them.
std::mutex& connectionLock()
{
    static std::mutex lock;
    return lock;
}

using ConnectionGuard = std::lock_guard<std::mutex>;

} // namespace

bool X11OverlayWindow::available()
{
    return connection().display != nullptr;
}

X11OverlayWindow::~X11OverlayWindow()
{
    const ConnectionGuard guard(connectionLock());
    Display* display = connection().display;
    if (display == nullptr || window_ == 0) {
        return;
    }
    destroyWindow();
    XFlush(display);
}

void X11OverlayWindow::destroyWindow()
{
    Display* display = connection().display;
    XDestroyWindow(display, window_);
    if (pixmap_ != 0) {
        XFreePixmap(display, pixmap_);
    }
    if (gc_ != nullptr) {
        XFreeGC(display, static_cast<GC>(gc_));
    }
    window_ = 0;
    pixmap_ = 0;
    gc_ = nullptr;
    size_ = QSize();
    pictureKey_ = 0;
    mapped_ = false;
    shapeSent_ = false;
}

bool X11OverlayWindow::fitTo(QSize size)
{
    // Xlib sends a size in 16 bits: a larger one would be cut short without
    // a word, and the window show a sliver of the picture.
    constexpr int kLargestSide = 65535;
    if (size.width() > kLargestSide || size.height() > kLargestSide) {
        DXLogWarn("An overlay of %d x %d pixels is larger than X allows: it is not shown", size.width(),
                  size.height());
        if (window_ != 0) {
            destroyWindow();
        }
        return false;
    }
    const OverlayConnection& c = connection();
    // The server may refuse the picture's pixmap (X.org servers do beyond
    // 32767 pixels a side, any server when short of memory). The error
    // comes back here rather than to the process's handler, which would
    // end the program (Xlib's) or let the window show what lay beneath
    // (the toolkit's, which ignores it). One round trip, at a new size only.
    X11ErrorTrap trap(c.display);
    const auto width = static_cast<unsigned>(size.width());
    const auto height = static_cast<unsigned>(size.height());
    if (window_ == 0) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.colormap = c.colormap;
        attributes.event_mask = NoEventMask;
        window_ = XCreateWindow(c.display, DefaultRootWindow(c.display), position_.x(), position_.y(), width,
                                height, 0, c.depth, InputOutput, c.visual,
                                CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                                &attributes);
        if (c.shapes) {
            // No input shape: clicks and the pointer's hover reach the
            // window beneath.
            XShapeCombineRectangles(c.display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        }
        // Made on the window, which has the pixmap's depth: it stands also
        // when the pixmap is refused.
        gc_ = XCreateGC(c.display, window_, 0, nullptr);
    } else {
        XResizeWindow(c.display, window_, width, height);
    }
    if (pixmap_ != 0) {
        XFreePixmap(c.display, pixmap_);
    }
    pixmap_ = XCreatePixmap(c.display, window_, width, height, static_cast<unsigned>(c.depth));
    XSetWindowBackgroundPixmap(c.display, window_, pixmap_);
    size_ = size;
    if (trap.sync()) {
        return true;
    }
    char reason[128] = {};
    XGetErrorText(c.display, trap.errorCode(), reason, sizeof reason);
    DXLogWarn("The X server refused an overlay of %d x %d pixels (%s): it is not shown", size.width(),
              size.height(), reason);
    // What it did make goes, in the trap: freeing what was never made
    // fails too.
    destroyWindow();
    return false;
}

void X11OverlayWindow::sendPicture(const QImage& pixels)
{
    const OverlayConnection& c = connection();
    const QImage picture = pixels.format() == QImage::Format_ARGB32_Premultiplied
                               ? pixels
                               : pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The image describes the picture's own memory, in this machine's byte
    // order; Xlib turns it into the server's when they differ.
    XImage* image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(picture.constBits())),
                                 static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()), 32,
                                 static_cast<int>(picture.bytesPerLine()));
    if (image == nullptr) {
        return;
    }
    const int hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
    image->byte_order = hostOrder;
    image->bitmap_bit_order = hostOrder;
    XPutImage(c.display, pixmap_, static_cast<GC>(gc_), image, 0, 0, 0, 0, static_cast<unsigned>(picture.width()),
              static_cast<unsigned>(picture.height()));
    image->data = nullptr; // the picture's, not Xlib's to free
    XDestroyImage(image);
    // The window shows its new background.
    XClearWindow(c.display, window_);
    ++picturesSent_;
}

void X11OverlayWindow::sendShape(const QRegion& shown)
{
    const OverlayConnection& c = connection();
    if (!c.shapes) {
        return;
    }
    std::vector<XRectangle> rectangles;
    rectangles.reserve(static_cast<size_t>(shown.rectCount()));
    for (const QRect& rect : shown) {
        rectangles.push_back(XRectangle{static_cast<short>(rect.x()), static_cast<short>(rect.y()),
                                        static_cast<unsigned short>(rect.width()),
                                        static_cast<unsigned short>(rect.height())});
    }
    XShapeCombineRectangles(c.display, window_, ShapeBounding, 0, 0, rectangles.data(),
                            static_cast<int>(rectangles.size()), ShapeSet, Unsorted);
}

void X11OverlayWindow::show(const QImage& pixels, const QRegion& shown, QPoint rootPixel)
{
    const ConnectionGuard guard(connectionLock());
    Display* display = connection().display;
    if (display == nullptr || X11DisplayLoss::heard()) {
        return;
    }
    if (pixels.isNull() || shown.isEmpty()) {
        hideLocked();
        return;
    }
    bool emptyPixmap = false;
    if (window_ == 0 || pixels.size() != size_) {
        // A size refused once is not asked for again at every frame; the
        // window went with the refusal.
        if (pixels.size() == refusedSize_) {
            return;
        }
        if (window_ == 0) {
            position_ = rootPixel;
        }
        if (!fitTo(pixels.size())) {
            refusedSize_ = pixels.size();
            return;
        }
        refusedSize_ = QSize();
        emptyPixmap = true;
    }
    if (emptyPixmap || pixels.cacheKey() != pictureKey_) {
        sendPicture(pixels);
        pictureKey_ = pixels.cacheKey();
    }
    if (!shapeSent_ || shown != shape_) {
        sendShape(shown);
        shape_ = shown;
        shapeSent_ = true;
    }
    if (rootPixel != position_) {
        XMoveWindow(display, window_, rootPixel.x(), rootPixel.y());
        position_ = rootPixel;
    }
    if (!mapped_) {
        XMapRaised(display, window_);
        mapped_ = true;
    }
}

void X11OverlayWindow::hide()
{
    const ConnectionGuard guard(connectionLock());
    hideLocked();
}

void X11OverlayWindow::hideLocked()
{
    Display* display = connection().display;
    if (display != nullptr && mapped_ && !X11DisplayLoss::heard()) {
        XUnmapWindow(display, window_);
        mapped_ = false;
    }
}

void X11OverlayWindow::flush()
{
    const ConnectionGuard guard(connectionLock());
    if (Display* display = connection().display; display != nullptr && !X11DisplayLoss::heard()) {
        XFlush(display);
    }
}
