// The delegate's status menu, settings and tutorial windows, quitting and
// periodic version check.

#include "application/PVAppDelegate.h"

#include "application/PVSingleInstance.h"
#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLog.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVProgramEnd.h"
#include "platform/PVScheduledTimer.h"
#include "platform/PVSystemTray.h"
#include "tutorial/PVTutorialWindow.h"
#include "tutorial/PVTutorialWindowController.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"
#include "ui/window/PVMainViewModelAdapter.h"
#include "ui/window/PVMainWindowController.h"
#include "update/PVNetworkAPI.h"
#include "update/PVReachabilityMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

namespace {

QString localized(const QString& key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(key);
}

/// The application's shown top-level windows, held weakly: closing one may
/// delete another.
QList<QPointer<QWidget>> shownWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() != Qt::Desktop) {
            windows.append(widget);
        }
    }
    return windows;
}

} // namespace

void PVAppDelegate::awakeFromNib()
{
    if (statusMenu_ != nullptr) {
        return;
    }
    if (receiver_ == nullptr) {
        receiver_ = std::make_unique<QObject>();
        // The shared delegate outlives the application object: its menu and
        // windows go while the event loop ends, not after.
        if (this == &shareInstance() && QCoreApplication::instance() != nullptr) {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, receiver_.get(),
                             [this] { releaseWindows(); });
        }
    }
    statusMenu_ = std::make_unique<QMenu>();
    openMenuItem_ = statusMenu_->addAction(localized(QStringLiteral("Setting")));
    QObject::connect(openMenuItem_, &QAction::triggered, receiver_.get(), [this] { openAction(); });
    statusMenu_->addSeparator();
    // The quit key's text is looked up twice: a text that is itself a key
    // (or an unknown key, returned as it is) ends up translated either way.
    quitMenuItem_ = statusMenu_->addAction(localized(localized(QStringLiteral("PV032"))));
    quitMenuItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quitMenuItem_, &QAction::triggered, receiver_.get(), [this] { quitAction(); });

    // A tray that comes later gets the icon then; one that goes takes it.
    QObject::connect(&PVSystemTray::shared(), &PVSystemTray::availabilityChanged, receiver_.get(),
                     [this](bool available) { updateStatusItem(available); });
    updateStatusItem(PVSystemTray::isAvailable());
}

void PVAppDelegate::updateStatusItem(bool trayAvailable)
{
    if (!trayAvailable || statusMenu_ == nullptr) {
        statusItem_.reset();
        return;
    }
    if (statusItem_ != nullptr) {
        return;
    }
    statusItem_ = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/images/quorrin.png")));
    statusItem_->setContextMenu(statusMenu_.get());
    // A click on the icon opens the menu too, not only the context click.
    QObject::connect(statusItem_.get(), &QSystemTrayIcon::activated, receiver_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && statusMenu_ != nullptr) {
                             statusMenu_->popup(QCursor::pos());
                         }
                     });
    statusItem_->show();
}

void PVAppDelegate::finishLaunching(PVMainViewModel* model)
{
    awakeFromNib();
    if (model == nullptr) {
        ownModel_ = std::make_unique<PVMainViewModelAdapter>();
        model = ownModel_.get();
    }
    mainWindowController_ = std::make_unique<PVMainWindowController>(*model);

    PVReachabilityMonitor& reachability = PVReachabilityMonitor::sharedManager();
    QObject::connect(&reachability, &PVReachabilityMonitor::reachabilityChanged, receiver_.get(),
                     [this] { reachabilityChangedNotificationAction(); });
    reachability.startMonitoring();

    PVNotificationCenter& center = PVNotificationCenter::defaultCenter();
    center.addObserver(receiver_.get(), kPVUINotificationNamePopTutorial,
                       [this](const PVNotification&) { popTutorialNotificationAction(); });
    center.addObserver(receiver_.get(), kPVWindowWillCloseNotification,
                       [this](const PVNotification& notification) { windowWillCloseNotificationAction(notification); });

    // Without a tray icon nothing else would show the window. Closing it
    // later only closes it, as with a tray: the program runs on, a second
    // start opens the window again and the menu entry's Quit ends it.
    if (statusItem_ == nullptr) {
        showMainWindow();
    }
}

void PVAppDelegate::closeWindowsAtTheEnd(PVProgramEnd& end)
{
    awakeFromNib();
    // The event loops end right after this.
    QObject::connect(&end, &PVProgramEnd::ending, receiver_.get(),
                     [this](PVEndCause cause) { windowsAtTheEnd(cause); });
}

void PVAppDelegate::windowsAtTheEnd(PVEndCause cause)
{
    quitting_ = true;
    switch (cause) {
    case PVEndCause::Quit:
    case PVEndCause::Signal:
        closeAllWindows();
        return;
    case PVEndCause::DisplayGone:
        windowsGoneWithTheDisplay();
        return;
    }
}

void PVAppDelegate::serveInstanceRequests(PVSingleInstance& instance)
{
    awakeFromNib();
    QObject::connect(&instance, &PVSingleInstance::reopenRequested, receiver_.get(),
                     [this] { applicationShouldHandleReopen(true); });
    const QPointer<PVSingleInstance> asker = &instance;
    QObject::connect(&instance, &PVSingleInstance::quitRequested, receiver_.get(), [this, asker] {
        // Out of the socket's handler: the question runs an event loop.
        QTimer::singleShot(0, receiver_.get(), [this, asker] {
            quitAction([asker](bool quitting) {
                if (asker != nullptr) {
                    asker->answerQuitRequests(quitting);
                }
            });
        });
    });
}

bool PVAppDelegate::applicationShouldHandleReopen(bool)
{
    showMainWindow();
    PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameWindowOpen);
    return true;
}

void PVAppDelegate::showMainWindow()
{
    if (mainWindowController_ == nullptr) {
        return;
    }
    // The quit item's Ctrl+Q works while the settings window has the focus,
    // on a desktop without a tray menu too (a second add changes nothing).
    if (quitMenuItem_ != nullptr) {
        mainWindowController_->window()->addAction(quitMenuItem_);
    }
    mainWindowController_->showWindow();
}

void PVAppDelegate::openAction()
{
    showMainWindow();
    if (!upgrade_->upgradeAvailable()) {
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime>& asked = upgrade_->lastAskedDate;
    if (asked.has_value() && asked->secsTo(now) < static_cast<qint64>(kRetryCheckInterval)) {
        return;
    }
    upgrade_->lastAskedDate = now;
    PVNotificationCenter::defaultCenter().post(kPVNotificationNameChangeTab, nullptr,
                                               {{kPVNotificationUserInfoChangeTabIndex, kHelpTabIndex}});
}

void PVAppDelegate::quitAction()
{
    quitAction({});
}

void PVAppDelegate::quitAction(std::function<void(bool quitting)> answered)
{
    if (answered) {
        quitAnswers_.push_back(std::move(answered));
    }
    if (quitQuestionOpen_) {
        return;
    }
    quitQuestionOpen_ = true;
    const QPointer<QObject> alive = receiver_.get();
    const auto answer = [this](bool quitting) {
        quitQuestionOpen_ = false;
        for (const auto& waiting : std::exchange(quitAnswers_, {})) {
            waiting(quitting);
        }
    };
    PVAlertViewController::showWithYesNoButtonAlertTitle(
        localized(QStringLiteral("PV032")), localized(QStringLiteral("Do you really want to quit?")),
        [alive, answer, this](PVAlertViewController*, bool yes) {
            if (alive == nullptr) {
                return;
            }
            answer(yes);
            if (yes) {
                terminate();
            }
        });
    // An alert closed from outside ends without an answer: the program
    // stays, unless a signal is ending it meanwhile.
    if (alive != nullptr && quitQuestionOpen_) {
        answer(quitting_);
    }
}

void PVAppDelegate::terminate()
{
    windowsAtTheEnd(PVEndCause::Quit);
    QCoreApplication::exit(PVProgramEnd::statusOf(PVEndCause::Quit));
}

void PVAppDelegate::closeAllWindows()
{
    // Each window is asked once; one that refuses (an alert ending) stays,
    // and the others close all the same.
    for (const QPointer<QWidget>& window : shownWindows()) {
        if (window != nullptr && window->isVisible()) {
            window->close();
        }
    }
}

void PVAppDelegate::windowsGoneWithTheDisplay()
{
    for (const QPointer<QWidget>& window : shownWindows()) {
        if (window != nullptr) {
            PVNotificationCenter::defaultCenter().post(kPVWindowWillCloseNotification, window.data());
        }
    }
}

void PVAppDelegate::checkVersion()
{
    if (upgrade_->upgradeAvailable()) {
        if (retryCheckTimer != nullptr) {
            retryCheckTimer->invalidate();
        }
        retryCheckTimer.reset();
        return;
    }
    const QPointer<QObject> alive = receiver_.get();
    auto completion = [this, alive](const QString& version, const QString& path) {
        if (alive == nullptr) {
            return;
        }
        upgrade_->onlineVersion = version.isEmpty() ? std::nullopt : std::optional<QString>(version);
        upgrade_->downloadPath = path;
        lastCheckVerDate = QDateTime::currentDateTimeUtc();
        if (retryCheckTimer != nullptr) {
            retryCheckTimer->invalidate();
        }
        retryCheckTimer.reset();
        if (!upgrade_->upgradeAvailable()) {
            retryCheckTimer = PVScheduledTimer::scheduledTimer(kRetryCheckInterval, [this, alive](PVScheduledTimer&) {
                if (alive != nullptr) {
                    timerAction();
                }
            });
        }
    };
    if (PVReachabilityMonitor::sharedManager().isReachable()) {
        PVNetworkAPI::sharedInstance().checkVersionCompleteBlock(
            [completion](const QString& version, const QString& path, const QString&) { completion(version, path); });
    } else {
        completion(QString(), QString());
    }
}

void PVAppDelegate::timerAction()
{
    DXLogDebug("Check version Timer fired");
    checkVersion();
}

void PVAppDelegate::reachabilityChangedNotificationAction()
{
    // Only the first report after launch starts a check; the timer does the
    // rest.
    QObject::disconnect(&PVReachabilityMonitor::sharedManager(), &PVReachabilityMonitor::reachabilityChanged,
                        receiver_.get(), nullptr);
    checkVersion();
}

void PVAppDelegate::popTutorialNotificationAction()
{
    DXLogDebug("Tutorial");
    if (tutorialWindowController_ == nullptr) {
        tutorialWindowController_ = new PVTutorialWindowController(receiver_.get());
    }
    tutorialWindowController_->showWindow();
}

void PVAppDelegate::windowWillCloseNotificationAction(const PVNotification& notification)
{
    if (tutorialWindowController_ != nullptr && notification.object == tutorialWindowController_->window()) {
        // The controller goes once the closing is over: the window is still
        // in the middle of it.
        tutorialWindowController_->deleteLater();
        tutorialWindowController_.clear();
    }
}

PVTutorialWindowController* PVAppDelegate::tutorialWindowController() const
{
    return tutorialWindowController_;
}

void PVAppDelegate::releaseWindows()
{
    if (receiver_ != nullptr) {
        PVNotificationCenter::defaultCenter().removeObserver(receiver_.get());
    }
    if (retryCheckTimer != nullptr) {
        retryCheckTimer->invalidate();
    }
    retryCheckTimer.reset();
    statusItem_.reset();
    openMenuItem_ = nullptr;
    quitMenuItem_ = nullptr;
    statusMenu_.reset();
    mainWindowController_.reset();
    ownModel_.reset();
    // The tutorial's controller is the receiver's child and goes with it.
    receiver_.reset();
}
