/*
 * Tests the session alert shown at launch. For a session the pointer control counts as Wayland,
 * the alert is queued, not shown, during the launch call and shows the message key's text, with a
 * single button. For an X11 session nothing is queued. The Wayland check relies on the Alert-level
 * line that constructing the input layer logs.
 */
#include "ui/alert/PVSessionAlert.h"

#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVSessionEnvironment.h"
#include "platform/X11InputLayer.h"
#include "support/AlertAnswer.h"
#include "support/LogCapture.h"
#include "support/WidgetShots.h"
#include "ui/base/PVWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The Alert line the pointer control logs in `session`.
std::string alertLineIn(const PVSessionEnvironment& session)
{
    // The capture gathers only what is logged while the layer is built. The result is the first
    // Alert-level line, or empty if there is none.
    LogCapture log;
    const X11InputLayer layer{session};
    for (const DXLogEntry& entry : log.entries()) {
        if (entry.level == DXLogLevelAlert) {
            return entry.text;
        }
    }
    return {};
}

TEST(SessionAlert, AWaylandSessionShowsThePointerControlsAlertLineOnceItsLaunchIsUnderWay)
{
    // The pair "x11" with true counts as Wayland here, just as "wayland" with false does.
    for (const PVSessionEnvironment& wayland :
         {PVSessionEnvironment{"wayland", false}, PVSessionEnvironment{"x11", true}}) {
        const std::string line = alertLineIn(wayland);
        ASSERT_NE(line.find("Wayland"), std::string::npos) << line;
        int shown = 0;
        pressWhenShown(1, 1, [&](PVAlertViewController* alert) {
            ++shown;
            EXPECT_EQ(alert->titleTextField()->text(),
                      PVLocalizedStringManager::sharedInstance().localizedStringAtKey(kPVSessionAlertTitleKey));
            // The log line's fact, in the user's language.
            EXPECT_EQ(alert->textField()->text(), PVLocalizedText(kPVSessionAlertMessageKey));
            EXPECT_FALSE(alert->showSecondButton());
            grabWidget(alert->alertWindow(), "alert-wayland-session");
        });
        ASSERT_TRUE(PVSessionAlertAtLaunch(wayland));
        // The launch call only queues the alert, so the callback has not run when the call
        // returns.
        EXPECT_EQ(shown, 0) << "queued: the launch goes on first";
        // Up to ten seconds are allowed for the queued alert to show and be answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 10'000));
        QApplication::processEvents();
        EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    }
}

TEST(SessionAlert, AnX11SessionShowsNothing)
{
    // Both "x11" and an empty session name count as X11 here.
    for (const PVSessionEnvironment& x11 : {PVSessionEnvironment{"x11", false}, PVSessionEnvironment{"", false}}) {
        EXPECT_FALSE(PVSessionAlertAtLaunch(x11));
        // Queued work runs here, so an alert wrongly queued would show up before the check.
        QApplication::processEvents();
        EXPECT_EQ(PVAlertViewController::currentAlert(), nullptr);
    }
}

} // namespace
