#pragma once

// Moves the system pointer and clicks and drags with the left button on
// behalf of the cursor and highlighter modes. It keeps its own idea of the
// pointer position in the runtime's coordinates (points, origin at the
// bottom left of the main screen, y up), confines it to the screen the point
// lies on, and holds the pointer still for 0.3 s after a click so that
// repeated clicks land on one spot and count as double or triple clicks.
//
// The presenter's movements come on the thread that reports them
// (moveCursorDifferPaced): the main thread is not woken for them. Their
// moves go out paced to the display's frames (PVMovePacer), and the
// reporting thread sends a held one at its deadline (sendDueMove). All else
// runs on the main thread: control, clicks and drags, and the screens, read
// there and kept for the reporting thread (screensChanged). One lock keeps
// the two apart, and the buttons in order with the moves: a button sends
// the move held before it first, and while presenter events wait for the
// main thread (one may be a button), the movements reported after each wait
// with it and are made once it is handled, under the rules of that moment:
// those after a click are ignored for 0.3 s, those after the click that
// takes control start from the presentation screen's centre.

#include "platform/PVInputLayer.h"
#include "platform/PVScreen.h"
#include "platform/PVScreenSpace.h"

#include "platform/PVMovePacer.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

/// What the manager reads of the world besides the pointer.
struct PVCursorEnvironment
{
    /// All screens, in the platform's order (frames in runtime coordinates).
    std::function<QList<PVScreen>()> screens;
    /// The way between runtime coordinates and the desktop's, in which the
    /// input layer takes and gives positions.
    std::function<PVScreenSpace()> space;
    /// Microseconds on a monotonic clock (the steady clock: the reporting
    /// thread waits for a held move's deadline on it); any thread.
    std::function<int64_t()> nowMicroseconds;
    /// The time between the screens' frames (60 Hz when empty).
    std::function<std::chrono::nanoseconds()> frameInterval;
};

class PVGlobalObjectManager;

class PVCursorManager
{
  public:
    /// The application's manager: on the X11 input layer, with the screens
    /// and the screen space of the global object manager (read again
    /// whenever they change) and the steady clock. Created on first use, on
    /// the main thread.
    static PVCursorManager& sharedInstance();

    /// Screens and space read from `globals` at each use, time from the
    /// steady clock, the frame of the fastest screen.
    static PVCursorEnvironment environmentOf(const PVGlobalObjectManager& globals);

    /// Time after a click during which checked moves are ignored.
    static constexpr int64_t kStillAfterClickUs = 300'000;

    PVCursorManager(PVInputLayer& input, PVCursorEnvironment environment);

    void startControlCursor();
    /// Also releases a drag still open.
    void stopControlCursor();

    /// Relative move by `delta`, while controlling and movable.
    void moveCursorDiffer(QPointF delta, bool drag);
    /// Absolute move to `point`, while controlling and movable.
    void moveCursorCenter(QPointF point, bool drag);
    /// Absolute move to `point`, confined to the screen it lies on (or the last
    /// such screen), whatever the state.
    void uncheckMoveCursorCenter(QPointF point, bool drag);
    /// To the centre of `screenFrame` ((0, 0) without one), whatever the state.
    void recenterAtScreen(std::optional<QRectF> screenFrame);

    // ---- The reporting thread ----

    /// Relative move by `delta`, while controlling and movable, on the
    /// screens last read; the move goes out now or is held by the pacing.
    void moveCursorDifferPaced(QPointF delta, bool drag);
    /// When the held move must go out (the steady clock's nanoseconds);
    /// nothing while none is held or the main thread holds it.
    std::optional<int64_t> dueTime() const;
    /// Sends the held move when its time has come.
    void sendDueMove();
    /// A presenter event is on its way to the main thread: the movements
    /// reported after it wait until it is handled there (any thread).
    void presenterEventQueued();
    /// Main thread, once it handled the oldest such event: the movements
    /// reported after it and before the next are made now, as relative
    /// moves of the main thread would be (while controlling and movable),
    /// and the newest position goes out unless the main thread holds moves.
    void presenterEventHandled();

    /// Reads the screens, the screen space and the frame time anew, for the
    /// reporting thread. Main thread; the main thread's own calls read them
    /// anew anyway.
    void screensChanged();

    /// From now on a move only sets the position: sendHeldMove sends the
    /// newest one, so that the moves of a frame's events cost the X server
    /// one motion. A button sends the held move first, so that it lands
    /// where the pointer was moved.
    void holdMoves();
    /// Sends the newest move held since holdMoves (nothing when none was
    /// made), and sends each move at once again.
    void sendHeldMove();

    /// A left click where the pointer is; within 0.3 s of the last click it
    /// counts as its second or third click.
    void performClick();
    /// Left button down where the pointer is, controlling or not.
    void performDragStart();
    /// Left button up where the pointer is, while controlling or while a drag
    /// is open.
    void performDragEnd();

    bool controlling() const;
    QPointF cursorPoint() const;
    /// No click yet, or the last one at least 0.3 s ago.
    bool movable() const;
    /// 1 to 3: the click count of the last click.
    uint64_t count() const;

  private:
    using Lock = std::unique_lock<std::mutex>;

    void refreshScreens(const Lock& lock);
    bool movableNow(const Lock& lock) const;
    /// Confines `point` and makes its move the held one.
    void placeAt(QPointF point, bool drag, const Lock& lock);
    /// Whether a held move must wait: the main thread holds the moves of
    /// a run of events (holdMoves).
    bool movesWait(const Lock& lock) const;
    /// When the move the reporting thread holds must go out: nothing while
    /// none is held or the main thread holds the moves.
    std::optional<int64_t> pacedDeadline(const Lock& lock) const;
    /// A relative move of the presenter's, made (held) while controlling
    /// and movable: false when ignored.
    bool moveBy(QPointF delta, bool drag, const Lock& lock);
    int64_t nowNs() const;

    /// The pointer's place now, in runtime coordinates (cursorPoint when
    /// the input layer cannot tell).
    QPointF mouseLocation(const Lock& lock);
    /// Where the input layer is to put the pointer for `cursorPoint_`: on
    /// the desktop, and never past the last pixel of the screen it is
    /// confined to.
    QPointF eventPosition(const Lock& lock) const;
    /// The move held back, if any, to the input layer.
    void sendWaitingMove(const Lock& lock);
    void performDragEnd(const Lock& lock);

    struct Move
    {
        QPointF position;
        bool drag;
    };

    /// What waits for the main thread, in the order reported: a presenter
    /// event on its way there, or a movement reported after one.
    struct WaitingStep
    {
        bool event;
        QPointF delta;
        bool drag;
    };

    PVInputLayer& input_;
    PVCursorEnvironment environment_;
    mutable std::mutex mutex_;
    QList<PVScreen> screens_;
    PVScreenSpace space_;
    PVMovePacer pacer_{std::chrono::nanoseconds(16'666'667)};
    /// Presenter events queued for the main thread and not yet handled,
    /// each followed by the movements reported after it (the first step,
    /// when any, is an event).
    std::deque<WaitingStep> waiting_;
    bool controlling_ = false;
    QPointF cursorPoint_;
    std::optional<PVScreen> currentScreen_;
    std::optional<int64_t> lastClickTimeUs_;
    uint64_t count_ = 1;
    bool dragOpen_ = false;
    bool holding_ = false;
    std::optional<Move> heldMove_;
};
