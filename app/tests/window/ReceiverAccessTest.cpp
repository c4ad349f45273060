/*
 * Tests how the settings window reacts when the receiver is listed by the HID layer but cannot be
 * opened. The fixture attaches a fake HID backend and its own packet queue to the device layer,
 * then runs a DongleReader on the test thread until the fake clock reaches a given time. After
 * each run it copies the last presence report into the application's globals and posts the insert
 * notification. The tests open the window after the first read, then check the empty page's
 * message and the number of Alert log lines as the receiver is unplugged, plugged in again,
 * refused and finally allowed.
 */
#include "application/PVLaunchParts.h"
#include "device/dongleReader.h"
#include "device/hidCallback.h"
#include "device/hidDevice.h"
#include "device/hidPacket.h"
#include "device/packetQueue.h"
#include "device/receiverIds.h"
#include "localisation/PVLocalizedStringManager.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "platform/PVWindowCloseWatcher.h"
#include "support/ApplicationModel.h"
#include "support/FakeHidBackend.h"
#include "support/LogCapture.h"
#include "support/SteppedTimers.h"
#include "support/WidgetShots.h"
#include "ui/base/PVWindow.h"
#include "ui/window/PVEmptyViewController.h"
#include "ui/window/PVMainViewController.h"
#include "ui/window/PVMainViewModelAdapter.h"
#include "ui/window/PVMainWindowController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The fake receiver; unplug, refuseOpen and allowOpen find it by its path.
const HidDeviceInfo receiver{"/dev/hidraw3", kReceiverVendorId, kReceiverProductId, 0xFF00, 1};

QString textOf(const char* key)
{
    return PVLocalizedStringManager::sharedInstance().localizedStringAtKey(QString::fromLatin1(key));
}

// The receiver's reader on a fake HID backend, whose presence reports reach
// the run-time facts as the event handler would write them, beside the
// settings window over the application's model.
class ReceiverAccess : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The queue's lock is set up first, then the queue; both must succeed before the device
        // layer is given the queue.
        ASSERT_EQ(packetQueueInitSync(&queue), 0);
        ASSERT_EQ(packetQueueInit(&queue), 0);
        hidDeviceAttach(&hid, &queue);
        // Only the insert flag of the latest event is kept; readUntil reads it after the reader
        // stops.
        setHidCallback([this](const PresenterEvent& event) { lastInsert = event.dongleInsert; });
        relayReceiverAccessToTheWindows();
        PVWindowCloseWatcher::install();
    }

    // The window goes first, then the callback and listener are cleared and the device layer is
    // pointed at the shared queue, so nothing new lands in this queue while it is drained.
    void TearDown() override
    {
        controller.reset();
        setHidCallback({});
        hidDeviceSetAccessListener({});
        hidDeviceAttach(nullptr, sharedPacketQueue());
        // A marker pushed to the back bounds the drain: each item popped before it is a packet
        // left by the reader and is freed, and the loop stops on the marker itself.
        int marker = 0;
        ASSERT_EQ(packetQueuePushBack(&queue, &marker), 0);
        for (void* item = packetQueuePopFront(&queue); item != &marker; item = packetQueuePopFront(&queue)) {
            hidPacketFree(static_cast<hidPacket*>(item));
        }
        // Reverse order of SetUp: the queue is closed before its lock is destroyed.
        packetQueueClose(&queue);
        packetQueueDestroySync(&queue);
    }

    /// Runs the reader on this thread until the backend's clock reaches
    /// `untilUs`, then hands its last presence report to the window's side
    /// and lets the main thread take what the reader posted.
    void readUntil(int64_t untilUs)
    {
        // A new reader on each call; it checks the predicate against the fake clock and stops once
        // that clock reaches untilUs.
        DongleReader reader(hid, &queue, {});
        reader.run([&] { return hid.nowMicroseconds() >= untilUs; });
        // Written and posted only when presence changes, so a read that ends with the same
        // presence posts nothing.
        if (app.globals.dongleInsert() != (lastInsert != 0)) {
            app.globals.setDongleInsert(lastInsert != 0);
            PVNotificationCenter::defaultCenter().post(kPVDongleNotificationNameInsert);
        }
        // Delivers the notification and whatever the reader posted before the test looks at the
        // window.
        QCoreApplication::processEvents();
    }

    void openWindow()
    {
        controller = std::make_unique<PVMainWindowController>(adapter);
        controller->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        // Taken after the window is active; it stays null until openWindow runs.
        main = controller->contentViewController();
    }

    int alertLines() const
    {
        // Counts the Alert-level entries captured since the fixture was built.
        int count = 0;
        for (const DXLogEntry& entry : log.entries()) {
            count += entry.level == DXLogLevelAlert ? 1 : 0;
        }
        return count;
    }

    LogCapture log;
    FakeHidBackend hid;
    packetQueue queue{};
    char lastInsert = 0;
    SteppedTimers timers;
    ApplicationModel app;
    PVMainViewModelAdapter adapter{app.models, app.globals, app.styles, app.store};
    std::unique_ptr<PVMainWindowController> controller;
    PVMainViewController* main = nullptr;
};

TEST_F(ReceiverAccess, AReceiverListedButRefusedGivesTheRuleOnTheEmptyPageAndOneAlertLine)
{
    hid.plug(receiver);
    hid.refuseOpen(receiver.path, HidOpenResult::PermissionDenied);
    // By 1.1 s on the fake clock the refused receiver has been tried three times, which the alert
    // check below expects.
    readUntil(1'100'000);
    openWindow();
    QLabel* text = main->emptyViewController()->messageLabel();
    EXPECT_TRUE(main->emptyViewContainer()->isVisible());
    EXPECT_EQ(text->text(), textOf(PVEmptyViewController::kAccessDeniedKey));
    EXPECT_TRUE(text->text().contains(QString::fromLatin1(kReceiverUdevRule)));
    grabWidget(controller->window(), "window-receiver-refused-by-the-system");
    EXPECT_EQ(alertLines(), 1) << "three refused opens, one Alert line";

    // Pulled out: the page is told that no receiver is there.
    hid.unplug(receiver.path);
    readUntil(1'600'000);
    EXPECT_EQ(text->text(), textOf(PVEmptyViewController::kMessageKey));

    // Plugged in again, still refused, while the window shows: it is told.
    hid.plug(receiver);
    // The reader runs until the clock moves at least one microsecond past now, which is enough to
    // see the plug.
    readUntil(hid.nowMicroseconds() + 1);
    EXPECT_EQ(text->text(), textOf(PVEmptyViewController::kAccessDeniedKey));
    EXPECT_EQ(alertLines(), 2) << "refused again after a time it was not: one more line";
    hid.unplug(receiver.path);

    // Plugged in again with the rule in place: the receiver opens and the
    // pages show.
    hid.allowOpen(receiver.path);
    hid.plug(receiver);
    readUntil(hid.nowMicroseconds() + 1);
    EXPECT_FALSE(main->emptyViewContainer()->isVisible());
    EXPECT_EQ(alertLines(), 2);
}

TEST_F(ReceiverAccess, OtherFailuresToOpenCountAsNoReceiver)
{
    // Failed and NotFound each leave the plain no-receiver message and add no Alert line.
    for (const HidOpenResult result : {HidOpenResult::Failed, HidOpenResult::NotFound}) {
        hid.plug(receiver);
        hid.refuseOpen(receiver.path, result);
        readUntil(hid.nowMicroseconds() + 600'000);
        // Only the first pass opens the window; the second pass reuses it, so the page must follow
        // the change while it is shown.
        if (controller == nullptr) {
            openWindow();
        }
        EXPECT_TRUE(main->emptyViewContainer()->isVisible()) << hidOpenResultName(result);
        EXPECT_EQ(main->emptyViewController()->messageLabel()->text(), textOf(PVEmptyViewController::kMessageKey))
            << hidOpenResultName(result);
    }
    EXPECT_EQ(alertLines(), 0);
}

} // namespace
