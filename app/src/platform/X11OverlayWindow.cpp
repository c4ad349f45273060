#include "platform/X11OverlayWindow.h"

#include <QSysInfo>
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

// Opened at the first overlay and kept for the life of the program: the
// overlays come and go with the presenter's buttons. A visual with alpha
// lets a compositor blend the pictures' soft edges; without a compositor its
// pixels show as they are, like those of any other visual.
OverlayConnection& connection()
{
    static OverlayConnection* const opened = [] {
        auto* made = new OverlayConnection;
        made->display = XOpenDisplay(nullptr);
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

} // namespace

bool X11OverlayWindow::available()
{
    return connection().display != nullptr;
}

X11OverlayWindow::~X11OverlayWindow()
{
    Display* display = connection().display;
    if (display == nullptr || window_ == 0) {
        return;
    }
    XDestroyWindow(display, window_);
    if (pixmap_ != 0) {
        XFreePixmap(display, pixmap_);
    }
    if (gc_ != nullptr) {
        XFreeGC(display, static_cast<GC>(gc_));
    }
    XFlush(display);
}

bool X11OverlayWindow::makeWindow(QSize size)
{
    const OverlayConnection& c = connection();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = c.colormap;
    attributes.event_mask = NoEventMask;
    window_ = XCreateWindow(c.display, DefaultRootWindow(c.display), position_.x(), position_.y(),
                            static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()), 0, c.depth,
                            InputOutput, c.visual,
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (window_ == 0) {
        return false;
    }
    if (c.shapes) {
        // No input shape: clicks and the pointer's hover reach the window
        // beneath.
        XShapeCombineRectangles(c.display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    size_ = size;
    return true;
}

void X11OverlayWindow::sendPicture(const QImage& pixels)
{
    const OverlayConnection& c = connection();
    const QImage picture = pixels.format() == QImage::Format_ARGB32_Premultiplied
                               ? pixels
                               : pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixmap_ == 0 || picture.size() != size_) {
        if (pixmap_ != 0) {
            XFreePixmap(c.display, pixmap_);
        }
        XResizeWindow(c.display, window_, static_cast<unsigned>(picture.width()),
                      static_cast<unsigned>(picture.height()));
        pixmap_ = XCreatePixmap(c.display, window_, static_cast<unsigned>(picture.width()),
                                static_cast<unsigned>(picture.height()), static_cast<unsigned>(c.depth));
        if (gc_ == nullptr) {
            gc_ = XCreateGC(c.display, pixmap_, 0, nullptr);
        }
        XSetWindowBackgroundPixmap(c.display, window_, pixmap_);
        size_ = picture.size();
    }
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
    Display* display = connection().display;
    if (display == nullptr) {
        return;
    }
    if (pixels.isNull() || shown.isEmpty()) {
        hide();
        return;
    }
    if (window_ == 0) {
        position_ = rootPixel;
        if (!makeWindow(pixels.size())) {
            return;
        }
    }
    if (pixmap_ == 0 || pixels.cacheKey() != pictureKey_ || pixels.size() != size_) {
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
    Display* display = connection().display;
    if (display != nullptr && mapped_) {
        XUnmapWindow(display, window_);
        mapped_ = false;
    }
}

void X11OverlayWindow::flush()
{
    if (Display* display = connection().display) {
        XFlush(display);
    }
}
