#pragma once

// Synthetic pointer input on X11 through the XTEST extension, on a display
// connection of its own. Points become root-window pixels with the device
// pixel ratio of the screen they lie on (and back when reading the pointer).
//
// Motions may come from another thread than the main one (the thread that
// reports the presenter's movements): one lock keeps the connection to one
// caller at a time, so that buttons and motions reach the server in the
// order they were made, and motions use the screens as the main thread last
// read them (at each change of Qt's screens).

#include "platform/PVInputLayer.h"
#include "platform/PVSessionEnvironment.h"

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;

class X11InputLayer final : public PVInputLayer
{
  public:
    /// The program's layer, shared by the cursor manager and the slide-show
    /// keys, so that an unavailable layer says why once: made on first use
    /// for the session the program runs in, never destroyed.
    static const std::shared_ptr<X11InputLayer>& shared();

    /// Opens `displayName` (null: $DISPLAY) unless the session is Wayland.
    /// When the layer is unavailable it logs one Alert line saying why.
    explicit X11InputLayer(const PVSessionEnvironment& session = PVSessionEnvironment::current(),
                           const char* displayName = nullptr);
    ~X11InputLayer() override;
    X11InputLayer(const X11InputLayer&) = delete;
    X11InputLayer& operator=(const X11InputLayer&) = delete;

    /// Why the layer is unavailable in a Wayland session.
    static constexpr const char* kWaylandReason =
        "this is a Wayland session, where other programs may neither move the pointer nor send keys to a "
        "slide show";
    /// The Alert line the layer logs when it is unavailable for `reason`.
    static std::string unavailableLine(const std::string& reason);

    bool available() const override { return display_ != nullptr; }
    /// Why the layer is unavailable; empty when it is available.
    const std::string& unavailableReason() const { return unavailableReason_; }

    void motion(QPointF point, bool leftHeld) override;
    void leftButton(QPointF point, bool down, uint64_t clickState) override;
    std::optional<QPointF> pointerPosition() override;

    /// Waits until the X server has carried out every call made so far: a
    /// motion is only sent, so a reader of the pointer on another connection
    /// sees it after this. Nothing when unavailable.
    void sync();

    /// Presses and releases the key that gives `keysym` in the server's
    /// keymap, without modifiers, into whichever window has the input focus.
    /// False when the layer is unavailable or no key gives `keysym`.
    bool typeKey(unsigned long keysym);

    /// Desktop points to root pixels and back, by the screens of the running
    /// application (a point outside every screen uses the primary screen):
    /// the one place where the runtime's positions become X's. Main thread.
    static QPoint rootPixelOf(QPointF point);
    static QPointF pointOfRootPixel(QPoint pixel);

  private:
    /// The screens as root pixels see them, in Qt's order: each one's area
    /// in desktop points, its pixel ratio, whether it is the primary one.
    struct PixelScreen
    {
        QRectF area;
        double ratio;
        bool primary;
    };
    using PixelScreens = std::vector<PixelScreen>;
    static PixelScreens applicationScreens();
    static QPoint rootPixelOn(const PixelScreens& screens, QPointF point);
    static QPointF pointOnRootPixel(const PixelScreens& screens, QPoint pixel);
    /// Reads Qt's screens again, and again at each of their changes.
    void watchScreens();

    void moveTo(QPointF point);

    _XDisplay* display_ = nullptr;
    std::string unavailableReason_;
    std::mutex mutex_;
    PixelScreens screens_;
    std::unique_ptr<QObject> screenWatch_;
};
