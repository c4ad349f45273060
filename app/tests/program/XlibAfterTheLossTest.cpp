// Once the program heard its display go, no part of it makes requests on
// its Xlib connections: Xlib keeps each in the connection's buffer, never
// sent, and once the buffer is full says so on standard error for every
// further one, after the program's one line. The parts that make requests
// over and over (the pointer's moves, the overlays, the magnifier's screen
// grabs, the compositor question at every showing, the tray watch) are
// driven far past the buffer's size after the loss.

#include "platform/PVProgramEnd.h"
#include "platform/X11Compositor.h"
#include "platform/X11DisplayLoss.h"
#include "platform/X11InputLayer.h"
#include "platform/X11OverlayWindow.h"
#include "platform/X11SharedScreenGrab.h"
#include "program/LostXServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

// Last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

// Named: the sources of a test program are compiled together.
namespace xlibAfterTheLossTest {

/// Wired for a lost display as the program's main wires it; the server
/// crashes and a connection meets it; then every part that makes requests
/// is driven as if the presenter went on.
[[noreturn]] void driveEveryPartAfterTheLoss()
{
    X11DisplayLoss::install();
    X11DisplayLoss::watchConnections();
    // The end is asked for, not taken, from here: the parts run on.
    PVProgramEnd::onlyAskFromThisThread();
    QScreen* screen = QGuiApplication::primaryScreen();
    auto input = std::make_unique<X11InputLayer>();
    X11OverlayWindow overlay;
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    overlay.show(picture, QRegion(0, 0, 32, 32), QPoint(10, 10));
    overlay.flush();
    Display* meets = X11DisplayLoss::openDisplay(nullptr);
    if (screen == nullptr || meets == nullptr) {
        std::fprintf(stderr, "no display to lose\n");
        _exit(4);
    }
    lostXServer::crashTheServerAndHearIt();
    XSync(meets, False);
    // Far past 16 KiB of requests on each connection.
    for (int i = 0; i < 3000; ++i) {
        input->motion(QPointF(i % 100, i % 50), false);
        overlay.show(picture, QRegion(0, 0, 32, 32), QPoint(i % 100, 10));
        overlay.flush();
        X11CompositorRuns();
        X11GrabScreenShared(*screen);
    }
    PVProgramEnd::leave(X11DisplayLoss::kExitStatus);
}

TEST(XlibAfterTheLoss, NoPartMakesRequestsOnTheDeadConnections)
{
    QTemporaryDir home;
    lostXServer::expectStatusOneOnAServerOfItsOwn(
        &driveEveryPartAfterTheLoss, home,
        ::testing::AllOf(::testing::Not(::testing::ContainsRegex("would exceed buffer size")),
                         ::testing::Not(::testing::ContainsRegex(lostXServer::kXlibMetTheLoss))));
}

} // namespace xlibAfterTheLossTest
