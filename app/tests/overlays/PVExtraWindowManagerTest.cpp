/*
 * Tests PVExtraWindowManager on fake screens. For each overlay kind shown it creates one pointer
 * window controller per screen. All kinds share one centre, which moves across, along and off the
 * screens and is clamped at edges. Moves are drawn once per frame, or when held frames are shown,
 * and moves reported on another thread follow a clock the test advances. The fixture builds the
 * manager only after choosing the screens. It hands the manager a function returning the device by
 * reference, so style and size changes made later are read when notifications are posted. The
 * pointer is kind 1 and the magnifier glass kind 2.
 */
#include "overlays/PVExtraWindowManager.h"
#include "overlays/PVHardEdges.h"
#include "overlays/PVMagnifierGlassImage.h"
#include "platform/PVNotificationCenter.h"
#include "platform/PVNotificationNames.h"
#include "settings/PVDevice.h"
#include "settings/PVGlobalObjectManager.h"
#include "settings/PVPlistManager.h"
#include "settings/PVPointerStyleManager.h"
#include "support/SettingsFolder.h"
#include "support/FakeScreenProvider.h"
#include "support/LogCapture.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

PVPointerStyle builtInStyle(quint64 id, const QString& imageName)
{
    return PVPointerStyle({{"_id", id}, {"tag", 0}, {"image_name", imageName}});
}

// Counts debug entries with the given text. Tagged ones must also carry tag 2, while untagged ones
// count whatever their tag field holds.
int countOf(const LogCapture& log, bool tagged, const std::string& text)
{
    int count = 0;
    for (const DXLogEntry& entry : log.entries()) {
        count += entry.level == DXLogLevelDebug && entry.tagged == tagged && entry.text == text &&
                         (!tagged || entry.tag == 2)
                     ? 1
                     : 0;
    }
    return count;
}

// Screens side by side: 1000 × 800 points at x 0 and 1000, and a third,
// smaller one at x 2000 for the tests that use three.
class ExtraWindowManager : public ::testing::Test
{
  protected:
    // Size level 1 of the red dot: a 52.5-point square, drawn as 53 pixels.
    ExtraWindowManager()
    {
        device.setPointerStyle(builtInStyle(1, "pointer_red_dot"));
        device.setPointerSize(1);
    }

    // Each call replaces the manager, created after the screens are set, so it starts with exactly
    // these screens.
    void useScreens(QList<PVScreen> screens)
    {
        provider.setScreens(std::move(screens));
        manager = std::make_unique<PVExtraWindowManager>(
            globals, [this]() -> const PVDevice& { return device; }, center);
    }

    /// The part of the image square each pointer overlay of the kind shows
    /// in its window (none while nothing of the image is on screen), in
    /// screen order, once the overlays have drawn the latest centre.
    QList<QRect> shapesOf(quint64 control) const
    {
        // Waits up to 5 s for a pending frame, so the shapes reflect the latest centre.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !manager->frameWaiting(); }, 5000));
        QList<QRect> shapes;
        // With no list held, value_or gives an empty one, and the result is empty.
        for (const auto& controller : manager->pwcs().value_or(QList<std::shared_ptr<PVPointerWindowController>>())) {
            if (controller->control() == control) {
                const PVPointerWindow* window = controller->window();
                // The image view's rectangle clipped to its window, in window pixels whose rows
                // count down while the centre's y counts up. A centre of (220, 280) at 52.5 points
                // gives x 220 − 26.25 = 193.75 → 194 and y 800 − 280 − 26.25 = 493.75 → 494.
                shapes.append(window->shape().isEmpty() ? QRect()
                                                        : window->imageView()->geometry() & window->rect());
            }
        }
        return shapes;
    }

    // The middle argument is the displayID that currentScreen reports.
    const PVScreen left = FakeScreenProvider::screen("DP-1", 1, {0, 0, 1000, 800});
    const PVScreen right = FakeScreenProvider::screen("DP-2", 2, {1000, 0, 1000, 800});
    const PVScreen third = FakeScreenProvider::screen("DP-3", 3, {2000, 0, 800, 600});

    SettingsFolder folder;
    PVPlistManager store;
    PVPointerStyleManager styles{store};
    PVDevice device{PVDevice::defalutDeviceDict(), store, styles};
    FakeScreenProvider provider;
    PVGlobalObjectManager globals{provider};
    PVNotificationCenter center;
    std::unique_ptr<PVExtraWindowManager> manager;
};

TEST_F(ExtraWindowManager, CentreCrossesTheSharedBorderWithoutAStop)
{
    useScreens({left, right});
    manager->startShowingAtPoint({900, 400}, PVOverlayControlPointer);
    // One controller per screen for the one kind shown.
    ASSERT_EQ(manager->pwcs()->size(), 2);
    // Size level 1: a 53-point square around the centre.
    const struct
    {
        double x;
        quint32 screen;
        QList<QRect> shapes; ///< left window, right window
    } steps[] = {
        {930, 1, {QRect(904, 374, 53, 53), QRect()}},
        {980, 1, {QRect(954, 374, 46, 53), QRect(0, 374, 7, 53)}},
        {1030, 2, {QRect(), QRect(4, 374, 53, 53)}},
        {1080, 2, {QRect(), QRect(54, 374, 53, 53)}},
    };
    // setCenterDiffer takes a displacement, so each step moves by the gap to its own x.
    double x = 900;
    for (const auto& step : steps) {
        manager->setCenterDiffer({step.x - x, 0}, false);
        x = step.x;
        EXPECT_EQ(manager->currentCenter(), QPointF(step.x, 400)) << step.x;
        EXPECT_EQ(manager->currentScreen()->displayID, step.screen) << step.x;
        EXPECT_TRUE(manager->isInterior()) << step.x;
        // At x 980 the square spans 953.75 to 1006.25. The left window keeps 954 to 1000 (46 wide)
        // and the right shows 0 to 7. From 1030 on, only the right window shows it.
        EXPECT_EQ(shapesOf(PVOverlayControlPointer), step.shapes) << step.x;
    }
}

TEST_F(ExtraWindowManager, MovesFasterThanAFrameAreDrawnOnceAtTheLatestCentre)
{
    // Frames a second apart: every move below comes well inside one.
    provider.setScreens({left, right});
    // The last argument gives a frame interval of one second, so all five moves below fall before
    // the next frame.
    manager = std::make_unique<PVExtraWindowManager>(
        globals, [this]() -> const PVDevice& { return device; }, center, nullptr,
        [] { return std::chrono::nanoseconds(std::chrono::seconds(1)); });
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    const auto controllers = *manager->pwcs();
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(500, 400)) << "new overlays start in place";
    }

    for (int i = 0; i < 5; ++i) {
        manager->setCenterDiffer({10, 0}, false);
    }
    EXPECT_EQ(manager->currentCenter(), QPointF(550, 400)) << "the centre itself moves at once";
    // A frame is pending, but the controllers still show where they were last drawn.
    EXPECT_TRUE(manager->frameWaiting());
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(500, 400)) << "drawn at the next frame";
    }

    // Waits for that frame: one draw at 550, not five.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !manager->frameWaiting(); }, 10'000));
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(550, 400));
    }
    // 550 − 26.25 = 523.75, drawn from 524.
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(524, 374, 53, 53), QRect()}));
}

TEST_F(ExtraWindowManager, HeldMovesAreDrawnOnceAtTheLatestCentreWhenShown)
{
    useScreens({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    const auto controllers = *manager->pwcs();
    // While held, moves change the centre but schedule no frame; showHeldFrame draws them all at
    // once.
    manager->holdFrames();
    for (int i = 0; i < 5; ++i) {
        manager->setCenterDiffer({10, 0}, false);
    }
    EXPECT_EQ(manager->currentCenter(), QPointF(550, 400)) << "the centre itself moves at once";
    EXPECT_FALSE(manager->frameWaiting()) << "no frame of its own: the holder shows it";
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(500, 400));
    }

    manager->showHeldFrame();
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(550, 400));
    }
    EXPECT_FALSE(manager->frameWaiting());
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(524, 374, 53, 53), QRect()}));

    // Shown: moves are drawn by the frames again.
    manager->setCenterDiffer({10, 0}, false);
    // 560 − 26.25 = 533.75 → 534: an ordinary frame drew the sixth move.
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(534, 374, 53, 53), QRect()}));
}

TEST_F(ExtraWindowManager, LeavingAllScreensStopsOnceOnTheEdge)
{
    useScreens({left, right});
    // The two screens end at x 2000, so 1980 is 20 points inside the outer edge.
    manager->startShowingAtPoint({1980, 400}, PVOverlayControlPointer);
    LogCapture log;

    // An unbounded move that would cross the outer edge stops on it first. x is held at 2000 while
    // y moves its full 10.
    manager->setCenterDiffer({40, 10}, false);
    EXPECT_EQ(manager->currentCenter(), QPointF(2000, 410));
    EXPECT_TRUE(manager->isOnEdge());
    EXPECT_FALSE(manager->isInterior());
    // The stop is logged once untagged, and the move and the new centre are logged with tag 2.
    EXPECT_EQ(countOf(log, false, "on the edge!"), 1);
    EXPECT_EQ(countOf(log, true, "differ (40, 10)"), 1);
    EXPECT_EQ(countOf(log, true, "currentCenter (2000, 410)"), 1);

    // The next move from the edge leaves the screens. The centre follows to 2040, is neither on an
    // edge nor inside, and the stop is not logged again.
    manager->setCenterDiffer({40, 10}, false);
    EXPECT_EQ(manager->currentCenter(), QPointF(2040, 420));
    EXPECT_FALSE(manager->isOnEdge());
    EXPECT_FALSE(manager->isInterior());
    EXPECT_EQ(countOf(log, false, "on the edge!"), 1);
    // Off every screen, neither window shows any of the image.
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(), QRect()}));

    // Further out it follows freely, and comes back in where it re-enters.
    manager->setCenterDiffer({300, 0}, false);
    EXPECT_EQ(manager->currentCenter(), QPointF(2340, 420));
    // 2340 − 400 = 1940, back inside the right screen.
    manager->setCenterDiffer({-400, 0}, false);
    EXPECT_EQ(manager->currentCenter(), QPointF(1940, 420));
    EXPECT_TRUE(manager->isInterior());
    EXPECT_EQ(manager->currentScreen()->displayID, 2u);
}

TEST_F(ExtraWindowManager, BoundedCentreStaysOnItsScreenAndPassesOnFromTheEdge)
{
    useScreens({left, right, third});
    // Bounded moves (true) keep the centre on its screen and rest it on an edge. Only a move
    // starting from an edge, with a screen beyond it, passes on.
    manager->startShowingAtPoint({950, 400}, PVOverlayControlPointer);
    const struct
    {
        QPointF displacement;
        QPointF center;
        quint32 screen;
        bool onEdge;
    } steps[] = {
        {{100, 0}, {1000, 400}, 1, true},   // held on the left screen's edge
        {{100, 0}, {1100, 400}, 2, false},  // from the edge into the neighbour
        {{0, 900}, {1100, 800}, 2, true},   // up: held at the top
        {{0, 900}, {1100, 800}, 2, true},   // no screen above: stays
        {{1000, 0}, {2000, 800}, 2, true},  // along the top edge to the corner
        {{100, -300}, {2100, 500}, 3, false}, // from the corner into the third
        {{0, 400}, {2100, 600}, 3, true},
    };
    // The third screen is 600 tall, so the last step stops at y 600.
    for (const auto& step : steps) {
        manager->setCenterDiffer(step.displacement, true);
        EXPECT_EQ(manager->currentCenter(), step.center) << step.center.x() << ", " << step.center.y();
        EXPECT_EQ(manager->currentScreen()->displayID, step.screen) << step.center.x() << ", " << step.center.y();
        EXPECT_EQ(manager->isOnEdge(), step.onEdge) << step.center.x() << ", " << step.center.y();
    }
}

TEST_F(ExtraWindowManager, PointerAndGlassShareTheListAndAreDismissedApart)
{
    // The right screen has two pixels to the point.
    PVScreen sharp = right;
    // Two pixels per point on the right screen only.
    sharp.scaleFactor = 2.0;
    useScreens({left, sharp});
    // A compositor answering true keeps soft edges.
    manager->setCompositorQuestion([] { return true; });
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifierGlass);
    manager->startShowingAtPoint({600, 400}, PVOverlayControlPointer);
    // Two kinds on two screens give four controllers, in the order the kinds were started: the
    // glass's two first, then the pointer's.
    ASSERT_EQ(manager->pwcs()->size(), 4);
    const auto all = *manager->pwcs();
    EXPECT_EQ(all[0]->control(), 2u);
    EXPECT_EQ(all[1]->control(), 2u);
    EXPECT_EQ(all[2]->control(), 1u);
    EXPECT_EQ(all[3]->control(), 1u);
    // The glass at size level 0 and the pointer at the device's level, both
    // at the common centre.
    EXPECT_EQ(all[0]->pointerSize(), QSizeF(35, 35));
    // The device's level 1 is 52.5 points; the glass always uses level 0, 35 points.
    EXPECT_EQ(all[2]->pointerSize(), QSizeF(52.5, 52.5));
    // The glass is drawn for each screen at its pixels.
    EXPECT_EQ(all[0]->pointerImage(), PVMagnifierGlassImage(35, 1.0));
    EXPECT_EQ(all[1]->pointerImage(), PVMagnifierGlassImage(35, 2.0));
    EXPECT_EQ(all[1]->pointerImage().size(), QSize(70, 70));
    EXPECT_EQ(all[1]->pointerImage().devicePixelRatio(), 2.0);
    EXPECT_EQ(all[2]->pointerImage(), device.pointerStyle()->image());
    // Starting the pointer moved the glass too: both kinds share one centre.
    EXPECT_EQ(all[0]->pointerCenter(), QPointF(600, 400));
    for (const auto& controller : all) {
        EXPECT_FALSE(controller->hardEdges()) << "a compositor blends the edges";
    }

    // Dismissing a kind removes only its controllers and releases their windows. The remaining
    // controllers stay the same objects.
    manager->dismissControl(PVOverlayControlPointer);
    ASSERT_EQ(manager->pwcs()->size(), 2);
    EXPECT_EQ((*manager->pwcs())[0], all[0]);
    EXPECT_EQ((*manager->pwcs())[1], all[1]);
    EXPECT_NE(all[0]->window(), nullptr);
    EXPECT_EQ(all[2]->window(), nullptr);
    EXPECT_EQ(all[3]->window(), nullptr);

    manager->dismissControl(PVOverlayControlMagnifierGlass);
    // Dismissing the last kind leaves no list at all, not an empty one.
    EXPECT_FALSE(manager->pwcs().has_value());
}

TEST_F(ExtraWindowManager, WithoutACompositorTheOverlaysHaveHardEdgesAndTheGlassALightRim)
{
    PVScreen sharp = right;
    sharp.scaleFactor = 2.0;
    useScreens({left, sharp});
    // Without a compositor every controller draws hard edges.
    manager->setCompositorQuestion([] { return false; });
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifierGlass);
    manager->startShowingAtPoint({600, 400}, PVOverlayControlPointer);
    ASSERT_EQ(manager->pwcs()->size(), 4);
    const auto all = *manager->pwcs();
    for (const auto& controller : all) {
        EXPECT_TRUE(controller->hardEdges());
    }
    // The glass image gets an outline in the rim colour, at each screen's pixel ratio.
    EXPECT_EQ(all[0]->pointerImage(),
              PVHardEdgesWithOutline(PVMagnifierGlassImage(35, 1.0), PVMagnifierGlassRimColor()));
    EXPECT_EQ(all[1]->pointerImage(),
              PVHardEdgesWithOutline(PVMagnifierGlassImage(35, 2.0), PVMagnifierGlassRimColor()));
    EXPECT_EQ(all[1]->pointerImage().devicePixelRatio(), 2.0);
    // The style's own image: the controller draws it with hard edges.
    EXPECT_EQ(all[2]->pointerImage(), device.pointerStyle()->image());
}

TEST_F(ExtraWindowManager, DismissingAKindNotShownKeepsTheListAndClearsTheEdgeState)
{
    useScreens({left, right});
    // With nothing shown, the list stays absent.
    manager->dismissControl(PVOverlayControlMagnifierGlass);
    EXPECT_FALSE(manager->pwcs().has_value());

    manager->startShowingAtPoint({1990, 400}, PVOverlayControlPointer);
    // 1990 + 20 reaches the right screen's outer edge at 2000.
    manager->setCenterDiffer({20, 0}, false);
    ASSERT_TRUE(manager->isOnEdge());
    const auto before = *manager->pwcs();
    manager->dismissControl(PVOverlayControlMagnifierGlass);
    EXPECT_EQ(*manager->pwcs(), before);
    // Dismissing a kind that is not shown still resets the edge and interior state.
    EXPECT_FALSE(manager->isOnEdge());
    EXPECT_FALSE(manager->isInterior());

    // An empty list becomes none.
    manager->setPwcs(QList<std::shared_ptr<PVPointerWindowController>>());
    manager->dismissControl(PVOverlayControlMagnifierGlass);
    EXPECT_FALSE(manager->pwcs().has_value());
}

TEST_F(ExtraWindowManager, HidingTouchesOnlyPointerOverlaysOfTheKind)
{
    useScreens({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifierGlass);
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifiedCapture);

    // Hiding the capture kind marks no controller, neither pointer overlays nor magnified
    // captures.
    manager->hide(true, PVOverlayControlMagnifiedCapture);
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_FALSE(controller->shouldHide());
    }
    for (const auto& controller : *manager->mwcs()) {
        EXPECT_FALSE(controller->shouldHide());
    }

    // Hiding the glass marks only glass controllers. Their windows stay and show nothing, while
    // the pointer still shows from 500 − 26.25 → 474.
    manager->hide(true, PVOverlayControlMagnifierGlass);
    ASSERT_EQ(manager->pwcs()->size(), 4);
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_EQ(controller->shouldHide(), controller->control() == PVOverlayControlMagnifierGlass);
        EXPECT_NE(controller->window(), nullptr);
    }
    EXPECT_EQ(shapesOf(PVOverlayControlMagnifierGlass), (QList<QRect>{QRect(), QRect()}));
    EXPECT_EQ(shapesOf(PVOverlayControlPointer).first(), QRect(474, 374, 53, 53));

    manager->hide(false, PVOverlayControlMagnifierGlass);
    // Shown again: 500 − 17.5 = 482.5 → 483, a 35-point square.
    EXPECT_EQ(shapesOf(PVOverlayControlMagnifierGlass).first(), QRect(483, 383, 35, 35));
}

TEST_F(ExtraWindowManager, StyleOrSizeChangeRedrawsEveryPointerOverlay)
{
    useScreens({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifierGlass);
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifiedCapture);
    // Kept so the check below can show the notification leaves the magnified captures untouched.
    const auto magnifiers = *manager->mwcs();

    device.setPointerStyle(builtInStyle(4, "pointer_blue_ring"));
    device.setPointerSize(2);
    // The style notification redraws every controller in the list, here the glass's two. They take
    // the device's style image and the size of the level set before it: 2, 70 points.
    center.post(kPVUINotificationNameChangeStyle);
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_EQ(controller->pointerImage(), device.pointerStyle()->image());
        EXPECT_EQ(controller->pointerSize(), QSizeF(70, 70));
        EXPECT_EQ(controller->control(), 2u);
    }
    EXPECT_EQ(*manager->mwcs(), magnifiers);

    device.setPointerSize(0);
    // Level 0 after the size notification: 35 points.
    center.post(kPVUINotificationNameChangeSize);
    EXPECT_EQ(manager->pwcs()->first()->pointerSize(), QSizeF(35, 35));

    // A device without a style shows no image rather than an old one.
    device.setPointerStyle(std::nullopt);
    center.post(kPVUINotificationNameChangeStyle);
    EXPECT_TRUE(manager->pwcs()->first()->pointerImage().isNull());
}

TEST_F(ExtraWindowManager, WithoutScreensNothingIsCreatedAndThePointIsKept)
{
    // With no screens, showing gives empty lists, not none.
    useScreens({});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    ASSERT_TRUE(manager->pwcs().has_value());
    EXPECT_TRUE(manager->pwcs()->isEmpty());
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifiedCapture);
    ASSERT_TRUE(manager->mwcs().has_value());
    EXPECT_TRUE(manager->mwcs()->isEmpty());

    const auto existing = std::make_shared<PVPointerWindowController>(globals);
    // A list that already exists is kept as it is when there are no screens to add for.
    manager->setPwcs(QList<std::shared_ptr<PVPointerWindowController>>{existing});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlMagnifierGlass);
    EXPECT_EQ(*manager->pwcs(), QList<std::shared_ptr<PVPointerWindowController>>{existing});

    // With no screens the centre is taken as given and belongs to no screen.
    manager->setCenter({-5000, 7000}, false);
    EXPECT_EQ(manager->currentCenter(), QPointF(-5000, 7000));
    EXPECT_FALSE(manager->isOnEdge());
    EXPECT_FALSE(manager->isInterior());
    EXPECT_FALSE(manager->currentScreen().has_value());
}

TEST_F(ExtraWindowManager, KindsOutsideOneToThreeChangeNothing)
{
    useScreens({left, right});
    manager->startShowingAtPoint({1990, 400}, PVOverlayControlPointer);
    // The pointer rests on the outer edge at 2000, so the checks below can show that this edge
    // state survives.
    manager->setCenterDiffer({20, 0}, false);
    const auto before = *manager->pwcs();
    // 0, 4 and the largest value lie outside kinds 1 to 3. Showing, dismissing and hiding with
    // them leave the list, centre, edge state and hiding untouched.
    for (const quint64 control : {0ull, 4ull, ~0ull}) {
        manager->startShowingAtPoint({100, 100}, control);
        manager->dismissControl(control);
        manager->hide(true, control);
        EXPECT_EQ(*manager->pwcs(), before) << control;
        EXPECT_FALSE(manager->mwcs().has_value()) << control;
        EXPECT_EQ(manager->currentCenter(), QPointF(2000, 400)) << control;
        EXPECT_TRUE(manager->isOnEdge()) << control;
        for (const auto& controller : before) {
            EXPECT_FALSE(controller->shouldHide()) << control;
        }
    }
}

TEST_F(ExtraWindowManager, DisconnectedScreenStillClampsButIsNoLongerCurrent)
{
    useScreens({left, right});
    // 50 points inside the right screen.
    manager->setCenter({1950, 400}, false);
    ASSERT_TRUE(manager->isInterior());
    // Removing the screen ends it being current at once.
    provider.removeScreen(2);
    EXPECT_FALSE(manager->currentScreen().has_value());

    manager->setCenterDiffer({100, 0}, false);
    // The move still stops at the removed screen's edge, 2000.
    EXPECT_EQ(manager->currentCenter(), QPointF(2000, 400));
    EXPECT_TRUE(manager->isOnEdge());
    EXPECT_FALSE(manager->currentScreen().has_value());

    // Back on a connected screen it is current again.
    manager->setCenter({500, 400}, false);
    EXPECT_EQ(manager->currentScreen()->displayID, 1u);
}

// The reporting thread's moves, on a clock the test steps, with frames of
// 16.7 ms.
class ExtraWindowManagerFollowing : public ExtraWindowManager
{
  protected:
    // Nanoseconds in a millisecond.
    static constexpr int64_t kMs = 1'000'000;

    void useScreensWithClock(QList<PVScreen> screens)
    {
        provider.setScreens(std::move(screens));
        manager = std::make_unique<PVExtraWindowManager>(
            globals, [this]() -> const PVDevice& { return device; }, center, nullptr,
            [] { return std::chrono::nanoseconds(16'666'667); });
        // The manager reads the test's clock instead of real time.
        manager->setClock([this] { return nowNs.load(); });
    }

    /// Time passes on the reporting thread: a held move is shown when due.
    void pass(int64_t ns)
    {
        const int64_t until = nowNs + ns;
        while (nowNs < until) {
            // Time advances in steps of at most 1 ms. After each step a held move whose due time
            // has come is shown, as the reporting thread's own timer would show it.
            nowNs += std::min<int64_t>(kMs, until - nowNs);
            const std::optional<int64_t> due = manager->dueTime();
            if (due.has_value() && *due <= nowNs) {
                manager->showDueMove();
            }
        }
    }

    /// The centre the first pointer overlay shows after each of `moves`,
    /// reported 8 ms apart on a thread of its own while this one does
    /// nothing.
    std::vector<QPointF> follow(const std::vector<QPointF>& moves)
    {
        std::vector<QPointF> shown;
        // The moves run on a thread of their own, joined before the result is read; this thread
        // processes no events meanwhile.
        std::thread reporting([&] {
            for (const QPointF move : moves) {
                pass(8 * kMs);
                manager->followPresenter(move);
                // Records what the first overlay shows right after each report, which can lag
                // behind currentCenter.
                shown.push_back(manager->pwcs()->first()->pointerCenter());
            }
        });
        reporting.join();
        return shown;
    }

    // Starts at one second; atomic, since both threads read it.
    std::atomic<int64_t> nowNs{1'000'000'000};
};

TEST_F(ExtraWindowManagerFollowing, TheReportingThreadShowsTheNewestCentreAtMostOnceAFrame)
{
    useScreensWithClock({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    // Ten moves of 10 points, 8 ms apart.
    const std::vector<QPointF> shown = follow(std::vector<QPointF>(10, QPointF(10, 0)));
    std::vector<QPointF> expected;
    for (const double x : {510, 510, 530, 530, 550, 550, 570, 570, 590, 590}) {
        expected.emplace_back(x, 400);
    }
    // Reports come 8 ms apart and a frame lasts 16.7 ms, so every other report is shown at once
    // and the one between is held: 510, 510, 530, 530, and so on.
    EXPECT_EQ(shown, expected);
    // The tenth move, to 600, is the held one.
    EXPECT_EQ(manager->currentCenter(), QPointF(600, 400)) << "the centre itself moves at once";
    EXPECT_FALSE(manager->frameWaiting()) << "nothing for the main thread";

    // The held centre is shown a frame after the last move: 8.7 ms after its
    // own report.
    pass(8 * kMs);
    // 8 ms after the last report the held move is not yet due.
    EXPECT_EQ(manager->pwcs()->first()->pointerCenter(), QPointF(590, 400));
    pass(kMs);
    // The next millisecond shows it, and nothing is due after that.
    EXPECT_FALSE(manager->dueTime().has_value());
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(600, 400));
    }

    // Across the shared border both windows show their part, as a move of
    // the main thread would.
    pass(100 * kMs);
    // 100 ms without a report, so this one is shown at once. 600 + 380 = 980 straddles the border
    // as in the crossing test above.
    follow({QPointF(380, 0)});
    EXPECT_EQ(manager->currentScreen()->displayID, 1u);
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(954, 374, 46, 53), QRect(0, 374, 7, 53)}));
    for (const auto& controller : *manager->pwcs()) {
        // Both windows are mapped, including the right one that showed nothing before.
        EXPECT_TRUE(controller->window()->nativeWindow().isMapped());
    }
}

TEST_F(ExtraWindowManagerFollowing, MovesReportedAfterAnEventWaitUntilTheMainThreadHandledIt)
{
    useScreensWithClock({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    const auto first = *manager->pwcs();

    // A release and a new press wait for the main thread, each with the
    // moves reported after it.
    manager->presenterEventQueued();
    follow({QPointF(10, 0)});
    manager->presenterEventQueued();
    follow({QPointF(10, 0), QPointF(0, -20), QPointF(10, 0)});
    EXPECT_EQ(manager->currentCenter(), QPointF(500, 400));
    EXPECT_FALSE(manager->dueTime().has_value());

    manager->dismissControl(PVOverlayControlPointer);
    // Handling the first event makes its one move, even though the pointer was dismissed in
    // between.
    manager->presenterEventHandled();
    EXPECT_EQ(manager->currentCenter(), QPointF(510, 400)) << "made, with no overlay to show it";
    EXPECT_EQ(first.first()->window(), nullptr);

    manager->startShowingAtPoint({200, 300}, PVOverlayControlPointer);
    // The second event is handled after a new start at (200, 300), and its three moves apply to
    // that point: (220, 280).
    manager->presenterEventHandled();
    ASSERT_TRUE(manager->pwcs().has_value());
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_EQ(controller->pointerCenter(), QPointF(220, 280)) << "shown where the moves after it put it";
    }
    EXPECT_EQ(shapesOf(PVOverlayControlPointer), (QList<QRect>{QRect(194, 494, 53, 53), QRect()}));

    // Nothing waits any more: the next move is the reporting thread's again.
    pass(100 * kMs);
    follow({QPointF(10, 0)});
    EXPECT_EQ(manager->pwcs()->first()->pointerCenter(), QPointF(230, 280));
}

TEST_F(ExtraWindowManagerFollowing, ADismissalDropsTheHeldMove)
{
    useScreensWithClock({left, right});
    manager->startShowingAtPoint({500, 400}, PVOverlayControlPointer);
    // The first report is shown; the second is held with a due time.
    follow({QPointF(10, 0), QPointF(10, 0)});
    ASSERT_TRUE(manager->dueTime().has_value());
    manager->dismissControl(PVOverlayControlPointer);
    EXPECT_FALSE(manager->dueTime().has_value()) << "no timer for an overlay that is gone";
    pass(100 * kMs);
    // The centre keeps both moves; only the drawing of the second was dropped.
    EXPECT_EQ(manager->currentCenter(), QPointF(520, 400));
}

TEST_F(ExtraWindowManagerFollowing, TheReportingThreadPlacesTheCentreOnTheScreensOfNow)
{
    useScreensWithClock({left});
    manager->startShowingAtPoint({900, 400}, PVOverlayControlPointer);
    // A screen connected while the overlay shows: the centre passes on to
    // it rather than stopping at the edge the old screens had.
    provider.addScreen(right);
    follow({QPointF(200, 0)});
    EXPECT_EQ(manager->currentCenter(), QPointF(1100, 400));
    ASSERT_TRUE(manager->currentScreen().has_value());
    EXPECT_EQ(manager->currentScreen()->displayID, 2u);
    EXPECT_TRUE(manager->isInterior());

    provider.removeScreen(2);
    // After the screen's removal both moves apply in full, from 1100 to 950 on the left screen.
    follow({QPointF(-50, 0), QPointF(-100, 0)});
    EXPECT_EQ(manager->currentCenter(), QPointF(950, 400)) << "back on the one screen left";
    EXPECT_EQ(manager->currentScreen()->displayID, 1u);
}

TEST_F(ExtraWindowManagerFollowing, TheMainThreadsChangesAndTheReportingThreadsMovesKeepTheOverlaysWhole)
{
    // The main thread shows, re-images, hides and dismisses while the
    // reporting thread moves: each step sees the overlays whole (checked by
    // the thread sanitizer's build), and afterwards every window shows the
    // centre.
    useScreensWithClock({left, right});
    manager->startShowingAtPoint({900, 400}, PVOverlayControlPointer);
    std::atomic<bool> done{false};
    std::thread reporting([&] {
        // 400 reports 4 ms apart, zigzagging by ±7 in x and ±3 in y.
        for (int i = 0; i < 400; ++i) {
            pass(4 * kMs);
            manager->followPresenter(QPointF(i % 40 < 20 ? 7 : -7, i % 10 < 5 ? 3 : -3));
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        // The main thread cycles through a size change, hiding or showing (hiding when i % 8 ==
        // 1), dismissing and restarting at the current centre, and a move of its own. It processes
        // events after each step.
        switch (i % 4) {
        case 0:
            device.setPointerSize(static_cast<quint64>(i % 3));
            center.post(kPVUINotificationNameChangeSize);
            break;
        case 1:
            manager->hide(i % 8 == 1, PVOverlayControlPointer);
            break;
        case 2:
            manager->dismissControl(PVOverlayControlPointer);
            manager->startShowingAtPoint(manager->currentCenter(), PVOverlayControlPointer);
            break;
        default:
            manager->setCenterDiffer({1, 0}, false);
            break;
        }
        QCoreApplication::processEvents();
    }
    reporting.join();
    // Once the thread ends: show the pointer, let 100 ms pass so nothing is held, report a zero
    // move and wait for any frame. After that every window must show the centre.
    manager->hide(false, PVOverlayControlPointer);
    pass(100 * kMs);
    manager->followPresenter({0, 0});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !manager->frameWaiting(); }, 5000));
    ASSERT_TRUE(manager->pwcs().has_value());
    // One controller per screen.
    ASSERT_EQ(manager->pwcs()->size(), 2);
    for (const auto& controller : *manager->pwcs()) {
        EXPECT_EQ(controller->pointerCenter(), manager->currentCenter());
    }
}

} // namespace
