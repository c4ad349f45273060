#pragma once

// Every overlay the presenter draws over the screens: the pointer image, the
// magnifier glass and the magnified capture. Each kind that is shown has one
// window controller per screen; all of them share one centre in global
// screen coordinates (bottom-left origin, y up), which the manager moves and
// keeps on a screen at its edges. Main thread, but for the presenter's
// movement while the pointer button is held: the thread that reports it
// moves the pointer overlays itself (followPresenter), at most once a frame
// of the screens (PVMovePacer), so that the main thread is not woken for it.
// One lock keeps the centre, its screens and the pointer overlays to one
// thread at a time; the main thread reads the screens and the frame time
// and keeps them for the reporting thread.

#include "overlays/PVMagnifierWindowController.h"
#include "overlays/PVOverlayControl.h"
#include "overlays/PVPointerWindowController.h"
#include "platform/PVFramePacer.h"
#include "platform/PVMovePacer.h"
#include "platform/X11Compositor.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PVDevice;
class PVGlobalObjectManager;
class PVNotificationCenter;

class PVExtraWindowManager : public QObject
{
    Q_OBJECT

  public:
    using PointerControllers = std::optional<QList<std::shared_ptr<PVPointerWindowController>>>;
    using MagnifierControllers = std::optional<QList<std::shared_ptr<PVMagnifierWindowController>>>;
    /// The settings device whose pointer style and size the pointer shows.
    using SettingDevice = std::function<const PVDevice&()>;

    /// The application's manager: the screens of the global object manager,
    /// the settings device of the model manager, the default notification
    /// centre.
    static PVExtraWindowManager& sharedInstance();

    /// Follows the style and size notifications of `center` from now on.
    /// The overlays are drawn at most once per `frameInterval` (the screens'
    /// refresh unless given).
    PVExtraWindowManager(const PVGlobalObjectManager& globals, SettingDevice settingDevice,
                         PVNotificationCenter& center, QObject* parent = nullptr,
                         PVFramePacer::Interval frameInterval = PVFramePacer::screenFrameInterval);
    ~PVExtraWindowManager() override;

    /// Asked at every showing of a pointer overlay: whether a compositor
    /// runs (the X display's answer unless set). Without one the images get
    /// hard edges and the glass a light rim.
    void setCompositorQuestion(std::function<bool()> question) { compositorRuns_ = std::move(question); }

    /// Shows an overlay of the kind on every screen, centred at the point.
    /// Kinds other than 1, 2 and 3 change nothing.
    void startShowingAtPoint(QPointF point, quint64 control);
    /// Removes every overlay of the kind and clears the edge state.
    void dismissControl(quint64 control);
    /// Hides, or shows again, the image of every pointer overlay of the kind
    /// (1 or 2), keeping its windows.
    void hide(bool hide, quint64 control);
    /// Moves the centre of every overlay to the point. A centre leaving all
    /// screens from inside one is first held on that screen's edge; with
    /// `bounded` it is always held inside its screen and passes on to a
    /// neighbour only from the edge. The centre and the edge state change at
    /// once; the overlays are drawn there at most once per frame of the
    /// screens (moves faster than that are drawn at the next frame, at the
    /// latest centre).
    void setCenter(QPointF point, bool bounded);
    /// Moves the centre by the displacement.
    void setCenterDiffer(QPointF displacement, bool bounded);

    /// From now on the overlays are not drawn where the centre moves: the
    /// centre and the edge state still change at once, and showHeldFrame
    /// draws the overlays once at the latest centre.
    void holdFrames() { holdingFrames_ = true; }
    /// Draws the overlays now when the centre moved since holdFrames, and
    /// draws each move again (once per frame).
    void showHeldFrame();

    // ---- The reporting thread ----

    /// Moves the centre by the displacement as setCenterDiffer does, on the
    /// screens last read; the pointer overlays show it now or at dueTime.
    /// Reported after a presenter event still waiting for the main thread,
    /// it is made once that event is handled there.
    void followPresenter(QPointF displacement);
    /// When the held move of the pointer overlays must be shown (the steady
    /// clock's nanoseconds); nothing while none is held.
    std::optional<int64_t> dueTime() const;
    /// Shows the held move when its time has come.
    void showDueMove();
    /// A presenter event is on its way to the main thread (any thread).
    void presenterEventQueued();
    /// Main thread, once it handled the oldest such event: the movements
    /// reported after it and before the next are made now and shown.
    void presenterEventHandled();

    /// Reads the screens and the frame time anew, for the reporting thread.
    void screensChanged();
    /// The steady clock's nanoseconds unless set (tests).
    void setClock(std::function<int64_t()> nowNs) { nowNs_ = std::move(nowNs); }

    QPointF currentCenter() const;
    /// The screen the centre was last placed on, while it is still connected.
    std::optional<PVScreen> currentScreen() const;
    bool isInterior() const;
    bool isOnEdge() const;
    /// True while the overlays wait for the next frame to show the centre.
    bool frameWaiting() const { return frame_.waiting(); }

    const PointerControllers& pwcs() const { return pwcs_; }
    void setPwcs(PointerControllers controllers) { pwcs_ = std::move(controllers); }
    const MagnifierControllers& mwcs() const { return mwcs_; }
    void setMwcs(MagnifierControllers controllers) { mwcs_ = std::move(controllers); }

    /// Gives every pointer overlay the settings device's current pointer
    /// style image and size.
    void updatePointerNotification();

  private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    std::optional<PVScreen> screenContaining(QPointF point) const;
    /// The centre, the screen and the edge state for the point.
    void placeCenter(QPointF point, bool bounded);
    /// Every overlay shows the current centre.
    void showCenter();
    /// The pointer overlays show the current centre, and the magnified
    /// capture (main thread only) is asked to.
    void showMoveOfReportingThread(const Lock& lock);

    const PVGlobalObjectManager& globals_;
    SettingDevice settingDevice_;
    PVNotificationCenter& center_;
    std::function<bool()> compositorRuns_ = X11CompositorRuns;
    PointerControllers pwcs_;
    MagnifierControllers mwcs_;
    QPointF currentCenter_;
    std::optional<PVScreen> currentScreen_;
    bool isInterior_ = false;
    bool isOnEdge_ = false;
    PVFramePacer frame_;
    PVFramePacer::Interval frameInterval_;
    bool holdingFrames_ = false;
    bool frameHeld_ = false;

    // Shared with the reporting thread, under the lock: the centre and the
    // edge state above, the pointer overlays, and what follows. Recursive:
    // the main thread's calls nest (a move draws the overlays).
    mutable std::recursive_mutex mutex_;
    QList<PVScreen> screens_;
    PVMovePacer pacer_{std::chrono::nanoseconds(16'666'667)};
    bool moveHeld_ = false;
    /// Presenter events queued for the main thread and not yet handled,
    /// each with the movements reported after it, summed.
    std::deque<QPointF> waiting_;
    std::function<int64_t()> nowNs_;
};
