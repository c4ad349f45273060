#include "platform/X11InputLayer.h"

#include "log/DXLog.h"
#include "log/PVTimingTrace.h"
#include "platform/X11DisplayLoss.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

// Xlib last: its macros (None, Bool, Status...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr unsigned kLeftButton = 1;

} // namespace

const std::shared_ptr<X11InputLayer>& X11InputLayer::shared()
{
    static const auto* const layer = new std::shared_ptr<X11InputLayer>(std::make_shared<X11InputLayer>());
    return *layer;
}

X11InputLayer::X11InputLayer(const PVSessionEnvironment& session, const char* displayName)
{
    bool displayGone = false;
    if (session.isWayland()) {
        unavailableReason_ = kWaylandReason;
    } else if ((display_ = X11DisplayLoss::openDisplay(displayName, &displayGone)) == nullptr) {
        unavailableReason_ = "the X display cannot be opened";
    } else {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            unavailableReason_ = "the X server has no XTEST extension";
        }
    }
    // A display that went is the program's end, not the layer's fault.
    if (display_ == nullptr && !displayGone) {
        DXLogAlert("%s", unavailableLine(unavailableReason_).c_str());
    }
    watchScreens();
}

void X11InputLayer::watchScreens()
{
    screens_ = applicationScreens();
    if (qGuiApp == nullptr) {
        return;
    }
    screenWatch_ = std::make_unique<QObject>();
    const auto reread = [this] {
        PixelScreens screens = applicationScreens();
        const std::lock_guard<std::mutex> lock(mutex_);
        screens_ = std::move(screens);
    };
    const auto watch = [this, reread](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, screenWatch_.get(), reread);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, screenWatch_.get(), reread);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, screenWatch_.get(), [reread, watch](QScreen* screen) {
        watch(screen);
        reread();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, screenWatch_.get(), reread);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, screenWatch_.get(), reread);
}

std::string X11InputLayer::unavailableLine(const std::string& reason)
{
    return "Pointer control needs an X11 session with the XTEST extension: " + reason +
           ". The presenter cannot move the pointer or click.";
}

X11InputLayer::~X11InputLayer()
{
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// Qt keeps a screen's origin in pixels and scales only its size.
X11InputLayer::PixelScreens X11InputLayer::applicationScreens()
{
    PixelScreens screens;
    if (qGuiApp == nullptr) {
        return screens;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back({QRectF(screen->geometry()), screen->devicePixelRatio(), screen == primary});
    }
    return screens;
}

namespace {

// The first screen for which `holds` is true, else the primary one; null
// without screens.
template <typename Screens, typename Holds> auto screenWhere(const Screens& screens, Holds holds)
{
    decltype(&screens.front()) primary = nullptr;
    for (const auto& screen : screens) {
        if (holds(screen)) {
            return &screen;
        }
        if (screen.primary && primary == nullptr) {
            primary = &screen;
        }
    }
    return primary;
}

} // namespace

QPoint X11InputLayer::rootPixelOn(const PixelScreens& screens, QPointF point)
{
    const PixelScreen* chosen =
        screenWhere(screens, [point](const PixelScreen& screen) { return screen.area.contains(point); });
    if (chosen == nullptr) {
        return QPoint(qRound(point.x()), qRound(point.y()));
    }
    const QPointF origin = chosen->area.topLeft();
    const QPointF pixel = (point - origin) * chosen->ratio + origin;
    return QPoint(static_cast<int>(std::lround(pixel.x())), static_cast<int>(std::lround(pixel.y())));
}

QPointF X11InputLayer::pointOnRootPixel(const PixelScreens& screens, QPoint pixel)
{
    const PixelScreen* chosen = screenWhere(screens, [pixel](const PixelScreen& screen) {
        return QRectF(screen.area.topLeft(), screen.area.size() * screen.ratio).contains(pixel);
    });
    if (chosen == nullptr) {
        return QPointF(pixel);
    }
    const QPointF origin = chosen->area.topLeft();
    return (QPointF(pixel) - origin) / chosen->ratio + origin;
}

QPoint X11InputLayer::rootPixelOf(QPointF point)
{
    return rootPixelOn(applicationScreens(), point);
}

QPointF X11InputLayer::pointOfRootPixel(QPoint pixel)
{
    return pointOnRootPixel(applicationScreens(), pixel);
}

// Moves come up to once a frame: each motion is sent at once (XFlush)
// without waiting for the server to carry it out, which would cost the
// moving thread a round trip and a wake-up per move. A move is one XTEST motion
// alone: the server moves the pointer as if the pointing device had moved,
// so programs see real motion (raw XInput2 motion included, which a warp
// does not give), and a warp beside it would only double the server's work.
// The server carries out one connection's requests in order, so the pointer
// read back on this connection is where it was put; a reader on another
// connection calls sync() first. Buttons and keys are rare and wait (XSync):
// what the user's programs do with them may be looked at on other
// connections at once.

void X11InputLayer::moveTo(QPointF point)
{
    const QPoint pixel = rootPixelOn(screens_, point);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), pixel.x(), pixel.y(), CurrentTime);
    PVTimingTrace::mark(PVTimingStep::Sent, pixel.x(), pixel.y());
}

// X keeps the button state itself: a motion with the button down is a drag.
void X11InputLayer::motion(QPointF point, bool /*leftHeld*/)
{
    if (display_ == nullptr || X11DisplayLoss::heard()) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    moveTo(point);
    XFlush(display_);
}

void X11InputLayer::sync()
{
    if (display_ != nullptr && !X11DisplayLoss::heard()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        XSync(display_, False);
    }
}

// X has no click-count field: receivers count repeated clicks by time and
// place, which the caller keeps together.
void X11InputLayer::leftButton(QPointF point, bool down, uint64_t /*clickState*/)
{
    if (display_ == nullptr || X11DisplayLoss::heard()) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    moveTo(point);
    XTestFakeButtonEvent(display_, kLeftButton, down ? True : False, CurrentTime);
    XSync(display_, False);
}

std::optional<QPointF> X11InputLayer::pointerPosition()
{
    if (display_ == nullptr || X11DisplayLoss::heard()) {
        return std::nullopt;
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &mask)) {
        return std::nullopt;
    }
    return pointOnRootPixel(screens_, QPoint(rootX, rootY));
}

bool X11InputLayer::typeKey(unsigned long keysym)
{
    if (display_ == nullptr || X11DisplayLoss::heard()) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    const KeyCode key = XKeysymToKeycode(display_, keysym);
    if (key == 0) {
        return false;
    }
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    XSync(display_, False);
    return true;
}
