#pragma once

// Answers the application's alert from the event loop it runs: a timer polls
// until the alert is on screen and active, then presses one of its buttons,
// types a key into it, or closes its window as a window manager does.

#include "ui/alert/PVAlertButton.h"
#include "ui/alert/PVAlertViewController.h"
#include "ui/base/PVWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

/// Waits until an alert `depth` deep is shown and active, then runs `act`
/// on it.
inline void whenShown(size_t depth, std::function<void(PVAlertViewController*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, depth, act] {
        PVAlertViewController* alert = PVAlertViewController::currentAlert();
        if (alert == nullptr || alert->alertWindow() == nullptr || !alert->alertWindow()->isActiveWindow()) {
            return;
        }
        // Count the alerts by nesting: the innermost running one is ours
        // once as many are running as asked.
        size_t running = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            running += qobject_cast<PVWindow*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
        }
        if (running != depth) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        act(alert);
    });
    poll->start();
}

/// Waits until an alert `depth` deep is shown and active, lets `inspect`
/// look at it, then presses its button 1 or 2.
inline void pressWhenShown(size_t depth, int button, std::function<void(PVAlertViewController*)> inspect = {})
{
    whenShown(depth, [button, inspect](PVAlertViewController* alert) {
        if (inspect) {
            inspect(alert);
        }
        QWidget* target = button == 1 ? static_cast<QWidget*>(alert->button1()) : alert->button2();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    });
}

/// How a key reaches an alert.
enum class Typed
{
    Pressed,
    /// Held down since before the alert came: the system repeats it.
    Repeated,
};

/// Waits until an alert `depth` deep is shown and active, then types `key`
/// `times` times into its window, as fast as a key can repeat. An alert the
/// key leaves on screen is closed from outside a second later, so that the
/// test goes on without an answer.
inline void typeWhenShown(size_t depth, Qt::Key key, int times = 1, Typed typed = Typed::Pressed)
{
    whenShown(depth, [key, times, typed](PVAlertViewController* alert) {
        const QPointer<PVWindow> window = alert->alertWindow();
        for (int i = 0; i < times && window != nullptr; ++i) {
            if (typed == Typed::Pressed) {
                QTest::keyClick(window, key);
            } else {
                QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(window, &repeated);
            }
        }
        QTimer::singleShot(1'000, [window] {
            if (window != nullptr && window->isVisible()) {
                window->close();
            }
        });
    });
}

/// Waits until an alert is on screen, then closes its window from outside,
/// as a window manager's close button does.
inline void closeWhenShown()
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        PVAlertViewController* alert = PVAlertViewController::currentAlert();
        if (alert == nullptr || alert->alertWindow() == nullptr || !alert->alertWindow()->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        alert->alertWindow()->close();
    });
    poll->start();
}
