/*
 * Drives the X11 input layer against the test's X display. It checks that motion puts the pointer
 * where asked and that another connection sees the move after a sync. It checks that clicks, a
 * double click and a drag reach a Qt widget at the right local position, and that the shared
 * cursor manager moves the real pointer. A layer on a Wayland or tty session, or on a display that
 * cannot be opened, logs one Alert and reaches no X server. PVSessionEnvironment's platform choice
 * and Wayland test and x11DisplayProblem's messages are checked case by case. One test shows that
 * the display check keeps a resetting X server from starting over.
 */
#include "platform/X11DisplayCheck.h"
#include "platform/X11InputLayer.h"
#include "runtime/PVCursorManager.h"
#include "support/LogCapture.h"
#include "support/OwnXServer.h"
#include "support/XcbAtom.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

PVSessionEnvironment x11Session()
{
    return PVSessionEnvironment{"x11", false};
}

int alertCount(const LogCapture& log)
{
    int alerts = 0;
    for (const DXLogEntry& entry : log.entries()) {
        alerts += entry.level == DXLogLevelAlert ? 1 : 0;
    }
    return alerts;
}

// A window that records the left-button events it receives.
class ClickTarget : public QWidget
{
  public:
    struct Press
    {
        QPoint position;
        bool doubleClick;
    };
    std::vector<Press> presses;
    int releases = 0;
    // Counts only moves made while the left button is down, which is what the drag test checks.
    int movesWithLeftHeld = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            presses.push_back({event->position().toPoint(), false});
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            presses.push_back({event->position().toPoint(), true});
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        movesWithLeftHeld += (event->buttons() & Qt::LeftButton) ? 1 : 0;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        releases += event->button() == Qt::LeftButton ? 1 : 0;
    }
};

class X11Input : public ::testing::Test
{
  protected:
    // Every test of this fixture stops here when the layer cannot reach the display.
    void SetUp() override { ASSERT_TRUE(layer.available()) << layer.unavailableReason(); }

    void showTarget()
    {
        // The target is placed at 300, 200, so a click at screen point 350, 240 lands at 50, 40
        // inside it.
        target.setGeometry(300, 200, 200, 100);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    }

    void click(QPointF point)
    {
        layer.leftButton(point, true, 0);
        layer.leftButton(point, false, 0);
    }

    X11InputLayer layer{x11Session()};
    ClickTarget target;
};

TEST_F(X11Input, MotionPutsThePointerWhereAsked)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::vector<QPointF> points = {{0, 0}, {100, 200}, {1000.4, 700.6}, QPointF(screen.bottomRight())};
    for (const QPointF& point : points) {
        // Expected positions are rounded with lround: 1000.4 becomes 1000 and 700.6 becomes 701.
        const QPointF expected(std::lround(point.x()), std::lround(point.y()));
        // The pointer is first moved to 5, 5, so each expected position needs a real move and a
        // position left from a previous case cannot pass.
        layer.motion(QPointF(5, 5), false);
        layer.motion(point, false);
        EXPECT_EQ(layer.pointerPosition(), expected) << "motion to " << point.x() << ", " << point.y();
    }
}

TEST_F(X11Input, AnotherConnectionSeesTheMovesOnceSynced)
{
    // A second connection; it sees the moves only after the moving layer's sync.
    X11InputLayer probe{x11Session()};
    const struct
    {
        QPointF first;
        QPointF moveTo;
    } cases[] = {{{10, 20}, {640, 360}}, {{700, 10}, {3, 900}}, {{50, 50}, {50, 50}}};
    for (const auto& c : cases) {
        layer.motion(c.first, false);
        layer.motion(c.moveTo, false);
        layer.sync();
        EXPECT_EQ(probe.pointerPosition(), c.moveTo) << c.moveTo.x() << ", " << c.moveTo.y();
    }
}

TEST_F(X11Input, AClickLandsInTheWindowUnderThePoint)
{
    showTarget();
    click(QPointF(350, 240));
    // Waits up to 5 s for the release, because the events reach the widget through the X server
    // asynchronously.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.releases == 1; }, 5000));
    ASSERT_EQ(target.presses.size(), 1u);
    EXPECT_EQ(target.presses[0].position, QPoint(50, 40));
    EXPECT_FALSE(target.presses[0].doubleClick);
}

TEST_F(X11Input, TwoClicksATenthOfASecondApartAreADoubleClick)
{
    showTarget();
    // Well apart from any click of another test on this display.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    QTest::qWait(interval + 100);
    // The clicks are a tenth of a second apart as sent; a loaded machine
    // may deliver them further apart, which must not split them.
    hints->setMouseDoubleClickInterval(60'000);
    click(QPointF(400, 250));
    QTest::qWait(100);
    click(QPointF(400, 250));
    const bool released = QTest::qWaitFor([&] { return target.releases == 2; }, 5000);
    // Restored before the assertions, so a failing ASSERT cannot leave the widened interval in
    // place for later tests.
    hints->setMouseDoubleClickInterval(interval);
    ASSERT_TRUE(released);
    ASSERT_EQ(target.presses.size(), 2u);
    EXPECT_FALSE(target.presses[0].doubleClick);
    EXPECT_TRUE(target.presses[1].doubleClick);
}

TEST_F(X11Input, ADragMovesWithTheButtonHeld)
{
    showTarget();
    layer.leftButton(QPointF(320, 220), true, 0);
    layer.motion(QPointF(420, 260), true);
    layer.leftButton(QPointF(420, 260), false, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.releases == 1; }, 5000));
    ASSERT_EQ(target.presses.size(), 1u);
    // The press at 320, 220 lands 20, 20 inside the target placed at 300, 200.
    EXPECT_EQ(target.presses[0].position, QPoint(20, 20));
    EXPECT_GE(target.movesWithLeftHeld, 1);
    EXPECT_EQ(layer.pointerPosition(), QPointF(420, 260));
}

TEST(SharedCursorManager, MovesTheRealPointerOnTheApplicationsScreens)
{
    PVCursorManager& manager = PVCursorManager::sharedInstance();
    EXPECT_EQ(&manager, &PVCursorManager::sharedInstance());
    // Runtime points are y-up, so y = height − 100 is 100 pixels below the top of this unscaled
    // display.
    const double height = QGuiApplication::primaryScreen()->geometry().height();
    manager.uncheckMoveCursorCenter(QPointF(100, height - 100), false);
    // The shared layer is synced before a separate probe reads the pointer.
    X11InputLayer::shared()->sync();
    X11InputLayer probe{x11Session()};
    EXPECT_EQ(probe.pointerPosition(), QPointF(100, 100));
    // Off the screen to the right: held at its right edge, in root pixels the last column.
    manager.uncheckMoveCursorCenter(QPointF(100'000, height - 100), false);
    X11InputLayer::shared()->sync();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A point far to the right is held on the last column, width − 1.
    EXPECT_EQ(probe.pointerPosition(), QPointF(screen.width() - 1, 100));
}

TEST(X11InputUnavailable, WaylandSessionReachesNoXAndSaysSoOnce)
{
    X11InputLayer real{x11Session()};
    ASSERT_TRUE(real.available());
    // The pointer is put at 10, 10 first; the final check shows no unavailable layer moved it.
    real.motion(QPointF(10, 10), false);
    real.sync();

    for (const PVSessionEnvironment& wayland :
         {PVSessionEnvironment{"wayland", false}, PVSessionEnvironment{"tty", true}}) {
        LogCapture log;
        X11InputLayer layer{wayland};
        EXPECT_FALSE(layer.available());
        // One Alert is logged when the layer is built, and the calls made afterwards add no more.
        EXPECT_EQ(alertCount(log), 1);
        EXPECT_NE(log.entries().at(0).text.find("Wayland"), std::string::npos) << log.entries().at(0).text;
        layer.motion(QPointF(500, 500), false);
        layer.leftButton(QPointF(500, 500), true, 0);
        layer.leftButton(QPointF(500, 500), false, 0);
        EXPECT_EQ(layer.pointerPosition(), std::nullopt);
        EXPECT_EQ(alertCount(log), 1);
    }
    EXPECT_EQ(real.pointerPosition(), QPointF(10, 10)) << "no call reached the display";
}

TEST(X11InputUnavailable, NoDisplayIsReportedNotFatal)
{
    LogCapture log;
    // The layer is built on the display named here instead of the default one; it must report that
    // display as unavailable rather than stop the test.
    X11InputLayer layer{x11Session(), ":4095"};
    EXPECT_FALSE(layer.available());
    EXPECT_EQ(layer.unavailableReason(), "the X display cannot be opened");
    EXPECT_EQ(alertCount(log), 1);
    layer.motion(QPointF(1, 1), false);
    EXPECT_EQ(layer.pointerPosition(), std::nullopt);
}

TEST(PVSessionEnvironment, WaylandSessionsRunQtOnXWaylandUnlessThePlatformIsChosen)
{
    struct Variables
    {
        const char* sessionType;
        const char* waylandDisplay;
        const char* platform;
    };
    const struct
    {
        Variables before;
        const char* platformAfter;
    } cases[] = {{{"wayland", nullptr, nullptr}, "xcb"},        {{"x11", "wayland-0", nullptr}, "xcb"},
                 {{"wayland", "wayland-0", ""}, "xcb"},         {{"wayland", nullptr, "wayland"}, "wayland"},
                 {{"x11", nullptr, nullptr}, nullptr},          {{"x11", "", nullptr}, nullptr},
                 {{nullptr, nullptr, "offscreen"}, "offscreen"}};
    const char* names[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    // Optional values keep an unset variable apart from an empty one, so each is restored exactly
    // as it was.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    const auto set = [&](int i, const char* value) {
        if (value == nullptr) {
            unsetenv(names[i]);
        } else {
            setenv(names[i], value, 1);
        }
    };
    for (const auto& c : cases) {
        set(0, c.before.sessionType);
        set(1, c.before.waylandDisplay);
        set(2, c.before.platform);
        PVSessionEnvironment::preferXcbOnWayland();
        const char* after = std::getenv("QT_QPA_PLATFORM");
        EXPECT_EQ(after == nullptr ? std::string("(unset)") : std::string(after),
                  c.platformAfter == nullptr ? std::string("(unset)") : std::string(c.platformAfter))
            << (c.before.sessionType ? c.before.sessionType : "-") << " "
            << (c.before.waylandDisplay ? c.before.waylandDisplay : "-");
    }
    // Restores all three variables, unsetting those that were unset.
    for (int i = 0; i < 3; ++i) {
        set(i, saved[i] ? saved[i]->c_str() : nullptr);
    }
}

TEST(PVSessionEnvironment, WaylandWhenTheSessionTypeSaysSoOrAWaylandDisplayIsSet)
{
    struct
    {
        const char* type;
        bool waylandDisplay;
        bool wayland;
    } cases[] = {{"x11", false, false}, {"", false, false},        {"wayland", false, true},
                 {"x11", true, true},   {"Wayland", false, false}, {"tty", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ((PVSessionEnvironment{c.type, c.waylandDisplay}.isWayland()), c.wayland)
            << c.type << " " << c.waylandDisplay;
    }
}

} // namespace

namespace {

TEST(X11DisplayCheck, SaysWhyNoWindowCanStartOnX11AndLeavesOtherPlatformsAlone)
{
    const char* here = std::getenv("DISPLAY");
    ASSERT_NE(here, nullptr);
    const struct
    {
        const char* platform;
        const char* display;
        const char* problemHas; ///< null: no problem
    } cases[] = {{nullptr, nullptr, "DISPLAY is not set"}, {"", "", "DISPLAY is not set"},
                 {"xcb", nullptr, "DISPLAY is not set"},   {nullptr, ":4095", "\":4095\" cannot be opened"},
                 {nullptr, here, nullptr},                 {"xcb", here, nullptr},
                 {"offscreen", nullptr, nullptr},          {"wayland", ":4095", nullptr}};
    for (const auto& c : cases) {
        const std::string problem = x11DisplayProblem(c.platform, c.display);
        const std::string label =
            std::string(c.platform ? c.platform : "-") + " " + (c.display ? c.display : "-");
        if (c.problemHas == nullptr) {
            EXPECT_EQ(problem, "") << label;
        } else {
            EXPECT_NE(problem.find(c.problemHas), std::string::npos) << label << ": " << problem;
        }
    }
}

// Leaves a mark on the root window of `display` and leaves; false when the
// display cannot be reached.
bool leaveAMark(const QByteArray& display, xcb_atom_t* mark)
{
    // xcb_connect always returns a connection, so failure is found through
    // xcb_connection_has_error, and the connection is disconnected on both paths.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    bool left = xcb_connection_has_error(connection) == 0;
    if (left) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        *mark = xcbAtom(connection, "PELVARO_TEST_MARK");
        // Replaces the root window's property with four 8-bit characters.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, *mark, XCB_ATOM_STRING, 8, 4, "here");
        // A round trip: the server has the mark before the client leaves.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        // A zero atom means interning the name failed, so no mark was left.
        left = *mark != 0 && xcb_connection_has_error(connection) == 0;
    }
    xcb_disconnect(connection);
    return left;
}

// Whether the root window of `display` still carries the mark.
bool findsTheMark(const QByteArray& display, xcb_atom_t mark)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    bool found = false;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, mark, XCB_ATOM_STRING, 0, 4), nullptr);
        found = reply != nullptr && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    xcb_disconnect(connection);
    return found;
}

TEST(X11DisplayCheck, TheProgramsLookKeepsAServerItIsAloneOnFromStartingOver)
{
    // An X server started without -noreset (a bare Xvfb, as the run script
    // starts) starts over whenever its last client leaves: it forgets what
    // its clients left on it and refuses connections meanwhile. The
    // program's look at its display stays open, so that its next connection
    // is not refused as from a display that went: a mark that a passing
    // client leaves on the root window is still there for the next one.
    OwnXServer server(OwnXServer::Reset::WhenTheLastClientLeaves);
    ASSERT_FALSE(server.name().isEmpty());
    const QByteArray display = server.name().toLocal8Bit();
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    const QByteArray ownPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Called while DISPLAY and QT_QPA_PLATFORM name the server started here; both are restored
    // right after, before any assertion can return early.
    const std::string problem = x11DisplayProblem();
    qputenv("DISPLAY", ownDisplay);
    if (ownPlatform.isNull()) {
        qunsetenv("QT_QPA_PLATFORM");
    } else {
        qputenv("QT_QPA_PLATFORM", ownPlatform);
    }
    ASSERT_EQ(problem, "");
    xcb_atom_t mark = 0;
    // The marking client disconnects before the next one looks, so the mark survives only if some
    // other connection, here the one opened by the display check, is still open on the server.
    ASSERT_TRUE(leaveAMark(display, &mark));
    EXPECT_TRUE(findsTheMark(display, mark));
}

} // namespace
