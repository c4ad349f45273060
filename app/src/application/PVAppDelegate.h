#pragma once

// The application's delegate: starts the presenter runtime at launch and
// keeps what the whole program shares about it, such as the result of the
// last look for a newer version (its upgrade facts). Main thread only.
//
// It also owns the status menu (in the tray, where the desktop has one), the
// settings and tutorial windows, the question before quitting, and the
// version check that runs after the first reachability report and every 24
// days while no upgrade is known.

#include "application/PVLaunchParts.h"
#include "device/hidCallback.h"
#include "runtime/PVMotionNoiseFilter.h"
#include "runtime/PVPresenterEventGate.h"
#include "update/PVUpgradeFacts.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QSystemTrayIcon;
class PVMainViewModel;
class PVMainWindowController;
class PVScheduledTimer;
class PVSingleInstance;
class PVTutorialWindowController;
class PVProgramEnd;
enum class PVEndCause : unsigned char;
struct PVNotification;

class PVAppDelegate
{
  public:
    /// The program's delegate, created on first use and never destroyed:
    /// whatever ends the process, no static destructor tears its windows down
    /// after the application object.
    static PVAppDelegate& shareInstance();

    /// A delegate that launches the program's own parts, with upgrade facts
    /// of its own.
    PVAppDelegate();
    /// A delegate that launches `parts` (tests, benches), with upgrade facts
    /// of its own.
    explicit PVAppDelegate(PVLaunchParts parts);
    /// A delegate that launches `parts` and keeps `upgrade` (not owned; the
    /// shared delegate keeps the running program's, which the help page
    /// shows).
    PVAppDelegate(PVLaunchParts parts, PVUpgradeFacts& upgrade);
    ~PVAppDelegate();
    PVAppDelegate(const PVAppDelegate&) = delete;
    PVAppDelegate& operator=(const PVAppDelegate&) = delete;

    // ---- Launch of the presenter runtime and routing of presenter events ----

    /// What the launch starts; the program sets the HID backend here before
    /// launching.
    PVLaunchParts launchParts = PVLaunchParts::application();

    /// The launch, once the application object exists: the presenter
    /// runtime first (launchPresenterRuntime), then the steps that open the
    /// windows (finishLaunching).
    void applicationDidFinishLaunching();

    /// Starts the presenter runtime: the launch steps below, in this order.
    void launchPresenterRuntime();
    /// 1. The run-time facts (they start watching the screens).
    void createGlobalObjectManager();
    /// 2. "profile path <document folder>" (Debug).
    void logProfilePath();
    /// 3. The engine's calibration folder: the document folder's "dcd".
    void setCalibrationFolder();
    /// 4. buttonOnlyMode from the stored button mode (blackout, slide show).
    void setButtonOnlyModeFromSettings();
    /// 5. Eight (0, 0) recent movements for the noise filter.
    void clearRecentMovements();
    /// 6. The event callback of the worker threads (hidcallback), with the
    ///    gate that keeps from the main thread what would change nothing
    ///    there, told from now on where mouse movement goes, and the timer
    ///    of the pointer moves the reporting thread holds.
    void installEventCallback();
    /// 7. The button-mode actions start observing.
    void startObservingSettings();
    /// 8. Asks the second presentation program's version once ("" when
    ///    none comes) and keeps it in the run-time facts.
    void askPresentationProgramVersion();
    /// 9. The reader and motion threads.
    void startWorkerThreads();

    /// The callback installed at launch: it runs each event's movement
    /// through the noise filter on the reporting thread, moves the system
    /// pointer there when the movement is for it (paced to the frames), and
    /// queues what the main thread must see (PVPresenterEventGate); there
    /// the device event handler gets the event's values and then the
    /// filtered movement, as pointer-overlay or mouse movement, at most once
    /// a frame. It holds the delegate weakly: once the delegate is gone,
    /// events still reach the device event handler but no movement is handed
    /// on by the main thread.
    const HidCallback& hidcallback() const { return hidcallback_; }

    /// The filter's state: recentDiffer, preventCount, lastUsed. Read and
    /// set it while no worker thread reports.
    PVMotionNoiseFilter& motionFilter() { return gate_->filter(); }
    const PVMotionNoiseFilter& motionFilter() const { return gate_->filter(); }

    /// The newest version the update server announced, where to download
    /// it, the running version and when the user was last sent to the help
    /// page for it.
    PVUpgradeFacts& upgrade() const { return *upgrade_; }

    // The status menu, the windows, quitting and the periodic version check.

    /// Time between two version checks while no upgrade is known, and the
    /// least time between two sendings of the user to the help page for an
    /// upgrade: 24 days.
    static constexpr double kRetryCheckInterval = 2'073'600.0; // s
    /// The settings window's help tab.
    static constexpr int kHelpTabIndex = 3;

    /// Builds the status menu ("Setting", a separator, the quit item with
    /// Ctrl+Q) and, while the desktop has a tray, the status item that
    /// carries it: a tray that comes later gets it then, and one that goes
    /// takes it along.
    void awakeFromNib();
    /// The launch steps that follow the start of the runtime: the settings
    /// window's controller over `model` (the application's own when null; a
    /// given model outlives the delegate), the watch for the first
    /// reachability report, for tutorial requests and for closing windows.
    /// Without a status item the settings window shows at once, since
    /// nothing else would show it; closing it only closes it there too (a
    /// second start of the program opens it again).
    void finishLaunching(PVMainViewModel* model = nullptr);
    /// Takes the windows' step whenever the program ends by `end`'s asks (a
    /// signal, the display gone): the windows close first, so the settings
    /// are stored.
    void closeWindowsAtTheEnd(PVProgramEnd& end);
    /// The windows' step of the program's end for `cause`, before its event
    /// loops end: each window closes, which stores what it holds; with the
    /// display gone they are only told closed (windowsGoneWithTheDisplay).
    /// A quit question still open then answers that the program quits.
    void windowsAtTheEnd(PVEndCause cause);

    /// The application was started again: the settings window comes to the
    /// front and kPVDongleNotificationNameWindowOpen goes out. Always YES.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    /// "Setting": the settings window to the front, turned to the help tab
    /// when an upgrade is known and the user was not sent there in the last
    /// 24 days.
    void openAction();
    /// The quit item: asks, and on YES terminates.
    void quitAction();
    /// The same question, asked for someone who waits for the answer:
    /// `answered` hears whether the program ends, before it ends. While the
    /// question is open a further request waits for the same answer.
    void quitAction(std::function<void(bool quitting)> answered);
    /// The user's quit: the windows' step (the settings are stored as the
    /// settings window closes), then the event loops end with status 0.
    void terminate();
    /// Serves the requests of later programs: a reopen brings the settings
    /// window to the front, a request to quit asks the quit question and
    /// answers with the user's choice.
    void serveInstanceRequests(PVSingleInstance& instance);
    /// Closes every shown window of the application.
    static void closeAllWindows();
    /// The display went away and took the windows with it: each shown
    /// window is told closed, so that what its closing stores (the settings
    /// window's edits) is stored, without a call to the display.
    static void windowsGoneWithTheDisplay();

    void checkVersion();
    void timerAction();
    void reachabilityChangedNotificationAction();
    void popTutorialNotificationAction();
    void windowWillCloseNotificationAction(const PVNotification& notification);

    QMenu* statusMenu() const { return statusMenu_.get(); }
    /// The menu's "Setting" and quit items.
    QAction* openMenuItem() const { return openMenuItem_; }
    QAction* quitMenuItem() const { return quitMenuItem_; }
    /// The tray icon, null while the desktop has no tray.
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    PVMainWindowController* mainWindowController() const { return mainWindowController_.get(); }
    /// Set while the tutorial window exists.
    PVTutorialWindowController* tutorialWindowController() const;

    /// When the last version check completed.
    std::optional<QDateTime> lastCheckVerDate;
    /// The next version check, while no upgrade is known.
    std::shared_ptr<PVScheduledTimer> retryCheckTimer;

  private:
    /// The upgrade facts of a delegate that keeps its own, and the facts it
    /// keeps (its own or given).
    std::unique_ptr<PVUpgradeFacts> ownUpgrade_;
    PVUpgradeFacts* upgrade_;

    /// The settings window to the front, with the quit item's Ctrl+Q.
    void showMainWindow();
    /// Makes the status item where a tray is available, and drops it where
    /// none is.
    void updateStatusItem(bool trayAvailable);
    /// Tells the gate from now on where mouse movement goes: at each change
    /// of control, of the button mode and of the pointer speed.
    void watchMouseMovementRoute(PVHIDEventHandler& handler);
    /// Lets go of the menu, the windows and every watch, while the
    /// application still runs (the shared delegate outlives it).
    void releaseWindows();

    // Context of every connection and observer registration; gone with the
    // delegate, so late callbacks find nothing.
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<QMenu> statusMenu_;
    QAction* openMenuItem_ = nullptr;
    QAction* quitMenuItem_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<PVMainViewModel> ownModel_;
    std::unique_ptr<PVMainWindowController> mainWindowController_;
    QPointer<PVTutorialWindowController> tutorialWindowController_;
    /// Set while the quit question is on screen, with those waiting for it.
    bool quitQuestionOpen_ = false;
    std::vector<std::function<void(bool)>> quitAnswers_;
    /// Set once the program ends (YES to the question, or a signal): a
    /// question still open then answers that it quits.
    bool quitting_ = false;

    // State of the launch and the event routing.
    PVGlobalObjectManager* globals_ = nullptr;
    HidCallback hidcallback_;
    /// Shared with the callback, which the worker threads may still call
    /// once the delegate is gone.
    std::shared_ptr<PVPresenterEventGate> gate_ = std::make_shared<PVPresenterEventGate>();
    /// Context of the observations that keep the gate told whether mouse
    /// movement does anything.
    std::unique_ptr<QObject> movementWatch_;
    /// Queued event handling holds it weakly, to tell whether the delegate
    /// still exists.
    std::shared_ptr<char> life_ = std::make_shared<char>();
};
