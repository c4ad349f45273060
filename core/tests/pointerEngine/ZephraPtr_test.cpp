/*
 * Exercises the pointer engine both through its flat C-style API (init, run, get and set config,
 * exit) and directly through the engine object that a handle resolves to. The Engine fixture
 * creates one engine per test with a stepped fake clock. It also clears the process-wide trace
 * before and after each test, so no test inherits another's trace callback. Tests send commands
 * through run(), which checks the status code, and then inspect engine internals such as limits,
 * gains, alignment and off-screen state. Handle tests check that exited, forged or engine-address
 * values are refused with -2 and never reach a live engine.
 */
#include "pointerEngine/ZephraPtr.h"

#include <gtest/gtest.h>

#include "support/handleCycles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vnx {
namespace {

// Fake time source shared by every engine in the process: each read advances the counter by 1000.
// clockReads counts the reads, so a test can prove that no time was taken.
std::uint64_t clockNs = 0;
int clockReads = 0;
std::uint64_t steppedClock()
{
    ++clockReads;
    return clockNs += 1000;
}

// Sink for the trace callback; collect appends each emitted line so a test can compare the lines
// in order.
std::vector<std::string> lines;
void collect(const char* line)
{
    lines.emplace_back(line);
}

class Engine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Cleared first because the trace setting is process-wide, and an earlier test may have
        // left its collector installed.
        ZephraPtr::trace(0, nullptr);
        lines.clear();
        clockReads = 0;
        // A fatal assertion in SetUp stops the fixture here, and gtest then skips the test body.
        ASSERT_EQ(zephraPtr_init(steppedClock, &handle_), 0);
        ASSERT_NE(handle_, nullptr);
        // engine_ is the object behind handle_. Tests reach internals through it, but the flat API
        // never accepts it as a handle.
        engine_ = zephraPtrEngineOf(handle_);
        ASSERT_NE(engine_, nullptr);
    }
    void TearDown() override
    {
        ZephraPtr::trace(0, nullptr); // the trace is process-wide
        EXPECT_EQ(zephraPtr_exit(handle_), 0);
    }

    ZephraPtr_ProcessResult run(ZephraPtr_Command command, int expected = 0)
    {
        ZephraPtr_ProcessResult result;
        // Filled with a non-zero byte pattern so that any field the engine leaves unwritten shows
        // up as a wrong value instead of passing as zero.
        std::memset(&result, 0x5A, sizeof result);
        // The command code is streamed so that a failure names the command that returned the wrong
        // status.
        EXPECT_EQ(zephraPtr_run(handle_, &command, &result), expected) << command.code;
        return result;
    }
    ZephraPtr_ProcessResult location() { return run(command(ZEPHRA_PTR_GET_LOCATION)); }
    static ZephraPtr_Command command(std::uint32_t code)
    {
        ZephraPtr_Command c;
        // Zeroed so that the unused parts of the command's data carry no stack garbage into the
        // engine.
        std::memset(&c, 0, sizeof c);
        c.code = code;
        return c;
    }
    static ZephraPtr_Command delta(std::int32_t x, std::int32_t y, std::int32_t sampleId = 1,
                                   std::uint32_t button = 0)
    {
        ZephraPtr_Command c = command(ZEPHRA_PTR_PROCESS_DELTA);
        // The fields are x, y, button and sampleId in that order; the sample id defaults to 1 and
        // appears in trace lines.
        c.data.delta = {x, y, button, sampleId};
        return c;
    }
    ZephraPtr_Config config()
    {
        ZephraPtr_Config c;
        EXPECT_EQ(zephraPtr_getConfig(handle_, &c), 0);
        return c;
    }

    ZephraPtr* handle_ = nullptr; ///< what the flat API hands out
    ZephraPtr* engine_ = nullptr; ///< the engine behind it
};

TEST_F(Engine, StartsShownAtTheCentreOfItsInternalLimits)
{
    // The default display is 640x480, centred at (320, 240). The internal limits reach 120, a
    // quarter of the height, past each edge: 640 + 240 = 880 wide and 480 + 240 = 720 high.
    const ZephraPtr_ProcessResult r = location();
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 240);
    EXPECT_EQ(r.pointerState, 0u);
    EXPECT_EQ(r.distance, 0.0f);
    const ZephraPtr_Bounds& l = engine_->internalLimits();
    EXPECT_EQ(l.x, -120);
    EXPECT_EQ(l.y, -120);
    EXPECT_EQ(l.width, 880);
    EXPECT_EQ(l.height, 720);
    const ZephraPtr_Config c = config();
    EXPECT_EQ(c.periodUs, 9000u);
    EXPECT_EQ(c.ballistics, 1u);
    EXPECT_EQ(c.alignmentMode, 2u);
    EXPECT_EQ(c.alignmentScale, 1.15f);
    EXPECT_EQ(c.suppression[0], 376000u);
    EXPECT_EQ(c.suppression[7], 45u);
    // Ballistics 1: the classic post-gain carries the gain, 1.0 x 480 / 720.
    EXPECT_EQ(engine_->ballisticsState().postGain, 85);
}

TEST_F(Engine, FlatApiRefusesBadHandlesAndCodes)
{
    ZephraPtr* none = nullptr;
    // Each bad argument gets its own status: -1002 for a null clock, -2 for a null in or out
    // pointer, and -1001 for a null handle. A refused init leaves the out handle null.
    EXPECT_EQ(zephraPtr_init(nullptr, &none), -1002);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zephraPtr_init(steppedClock, nullptr), -2);
    EXPECT_EQ(zephraPtr_exit(nullptr), -1001);
    ZephraPtr_Config c{};
    EXPECT_EQ(zephraPtr_getConfig(nullptr, &c), -1001);
    EXPECT_EQ(zephraPtr_setConfig(nullptr, &c), -1001);
    EXPECT_EQ(zephraPtr_getConfig(handle_, nullptr), -2);
    ZephraPtr_ProcessResult r{};
    const ZephraPtr_Command tick = command(ZEPHRA_PTR_TICK);
    EXPECT_EQ(zephraPtr_run(nullptr, &tick, &r), -1001);
    EXPECT_EQ(zephraPtr_run(handle_, nullptr, &r), -2);
    EXPECT_EQ(zephraPtr_run(handle_, &tick, nullptr), -2);
    // Unknown codes such as 13 or all ones return -1007, while the body-frame delta code is known
    // but refused with -1008.
    run(command(13), -1007);
    run(command(0xFFFFFFFFu), -1007);
    run(command(ZEPHRA_PTR_PROCESS_DELTA_BODYFRAME), -1008);
}

TEST_F(Engine, AnExitedHandleNeverNamesALaterEngine)
{
    ZephraPtr* gone = nullptr;
    ASSERT_EQ(zephraPtr_init(steppedClock, &gone), 0);
    ASSERT_EQ(zephraPtr_exit(gone), 0);
    // The next engine may well be placed where the exited one was.
    ZephraPtr* next = nullptr;
    ASSERT_EQ(zephraPtr_init(steppedClock, &next), 0);
    // The new engine is moved to a distinctive spot, (100, 90), so a stray command through the
    // exited handle would show up as a changed location.
    ZephraPtr_Command force = command(ZEPHRA_PTR_FORCE_LOCATION);
    force.data.forceLocation = {100, 90};
    ZephraPtr_ProcessResult r{};
    ASSERT_EQ(zephraPtr_run(next, &force, &r), 0);

    // Each of these would move, reconfigure or read the new engine if it
    // reached it.
    force.data.forceLocation = {7, 7};
    ZephraPtr_Config doubled;
    ZephraPtr::getDefaultConfig(doubled);
    doubled.gain = 2.0f;
    ZephraPtr_Config read{};
    // Every call through the exited handle returns -2, and getConfig leaves read zeroed, which the
    // periodUs check confirms.
    EXPECT_EQ(zephraPtr_run(gone, &force, &r), -2);
    EXPECT_EQ(zephraPtr_setConfig(gone, &doubled), -2);
    EXPECT_EQ(zephraPtr_getConfig(gone, &read), -2);
    EXPECT_EQ(read.periodUs, 0u);
    EXPECT_EQ(zephraPtr_exit(gone), -2);

    const ZephraPtr_Command where = command(ZEPHRA_PTR_GET_LOCATION);
    // The new engine still sits at (100, 90) with gain 1.0, so none of the refused calls reached
    // it.
    ASSERT_EQ(zephraPtr_run(next, &where, &r), 0);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 90);
    ASSERT_EQ(zephraPtr_getConfig(next, &read), 0);
    EXPECT_EQ(read.gain, 1.0f);
    EXPECT_EQ(zephraPtr_exit(next), 0);
}

TEST_F(Engine, ValuesThatAreNotLiveHandlesAreRefused)
{
    // Near misses of the live handle value must each be refused: one byte off, 2^32 away, all
    // ones, a stack address and the engine's own address.
    const auto value = reinterpret_cast<std::uintptr_t>(handle_);
    int onTheStack = 0;
    ZephraPtr* const notHandles[] = {
        engine_, // the live engine's own address is not its handle
        reinterpret_cast<ZephraPtr*>(&onTheStack),
        reinterpret_cast<ZephraPtr*>(value + 1),
        reinterpret_cast<ZephraPtr*>(value + (1ull << 32)),
        reinterpret_cast<ZephraPtr*>(~std::uintptr_t{0}),
    };
    const ZephraPtr_Command hide = command(ZEPHRA_PTR_FORCE_HIDE);
    for (ZephraPtr* h : notHandles) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
        ZephraPtr_Config c{};
        EXPECT_EQ(zephraPtr_getConfig(h, &c), -2);
        ZephraPtr_ProcessResult r{};
        EXPECT_EQ(zephraPtr_run(h, &hide, &r), -2);
        EXPECT_EQ(zephraPtr_exit(h), -2);
    }
    // FORCE_HIDE was sent through each refused value; the live engine still reports state 0, which
    // shows none of them reached it.
    EXPECT_EQ(location().pointerState, 0u) << "the live engine was not hidden";
}

TEST(ZephraPtrHandles, TenThousandCyclesNeverHandBackAnEarlierHandle)
{
    // Creates and exits 10000 engines through the two lambdas. The helper returns how many handles
    // repeated an earlier one, and that count must be zero.
    const int reused = testsupport::reusedHandles(
        10000,
        [] {
            ZephraPtr* h = nullptr;
            EXPECT_EQ(zephraPtr_init(steppedClock, &h), 0);
            return h;
        },
        [](ZephraPtr* h) { EXPECT_EQ(zephraPtr_exit(h), 0); });
    EXPECT_EQ(reused, 0);
}

TEST_F(Engine, ShakeDetectionPullsFifteenPercentTowardsTheCentre)
{
    ZephraPtr_Command force = command(ZEPHRA_PTR_FORCE_LOCATION);
    // Starts 100 pixels right of the centre x of 320. The shake pull leaves 85 of that offset and
    // also marks an alignment reset as pending.
    force.data.forceLocation = {420, 240};
    run(force);
    EXPECT_EQ(location().x, 420);
    ZephraPtr_ProcessResult r;
    engine_->processShakeDetection(r);
    EXPECT_EQ(r.x, 405); // 320 + trunc(85.5)
    EXPECT_EQ(r.y, 240);
    EXPECT_TRUE(engine_->alignmentResetPending());
}

TEST_F(Engine, HideShowAndLimits)
{
    // Force hide and force show report the new state in the same result, and the state persists
    // into a later location query.
    EXPECT_EQ(run(command(ZEPHRA_PTR_FORCE_HIDE)).pointerState, 1u);
    EXPECT_EQ(location().pointerState, 1u);
    EXPECT_EQ(run(command(ZEPHRA_PTR_FORCE_SHOW)).pointerState, 0u);

    // Relative mode: past the right edge of the visible area, inside the
    // internal limits: reported hidden, unclamped, with the distance out.
    ZephraPtr_Config c = config();
    c.alignmentMode = 0;
    c.alignmentMode = 2; // internal limits grow around the display
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
    // From the centre x of 320, a delta of 330 reaches 650. That is past the visible right edge of
    // 639 but inside the internal right edge of 759, so x is reported unclamped.
    ZephraPtr_ProcessResult r = run(delta(330, 0));
    EXPECT_EQ(r.x, 650);
    EXPECT_EQ(r.pointerState, 1u);
    EXPECT_FLOAT_EQ(r.distance, 11.0f); // 650 - 639
    EXPECT_EQ(r.flag, 0u);
    // Far past the internal limits: clamped to their right edge (759).
    r = run(delta(500, 0));
    EXPECT_EQ(r.x, 759);
    // Huge negative deltas clamp both axes to the internal top-left corner (-120, -120), which is
    // 120 past each visible edge, so the distance is 120 times sqrt 2.
    r = run(delta(-10000, -10000));
    EXPECT_EQ(r.x, -120);
    EXPECT_EQ(r.y, -120);
    EXPECT_NEAR(r.distance, std::sqrt(2.0f) * 120.0f, 1e-3f);
}

TEST_F(Engine, SetBoundsRecentresAndKeepsAnAlignmentOfTheSameSize)
{
    ZephraPtr_Command bounds = command(ZEPHRA_PTR_SET_BOUNDS);
    // These bounds match the default 640x480 area, so the existing alignment object is kept. The
    // pointer, moved by the earlier delta, is recentred to (320, 240).
    bounds.data.setBounds = {{0, 0, 640, 480}, {0, 0, 640, 480}};
    const PointerAlignment* before = engine_->alignment();
    run(delta(50, 50));
    ZephraPtr_ProcessResult r = run(bounds);
    EXPECT_EQ(engine_->alignment(), before);
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 240);

    // A larger display grows the limits by a quarter of its height, 800 per side: width 5120 +
    // 1600, height 3200 + 1600, left edge -800, centre (2560, 1600).
    bounds.data.setBounds = {{0, 0, 5120, 3200}, {0, 0, 5120, 3200}};
    r = run(bounds);
    EXPECT_EQ(engine_->alignment()->screenWidth(), 5120.0f + 1600.0f);
    EXPECT_EQ(engine_->alignment()->screenHeight(), 3200.0f + 1600.0f);
    EXPECT_EQ(r.x, 2560);
    EXPECT_EQ(r.y, 1600);
    EXPECT_EQ(engine_->internalLimits().x, -800);
}

TEST_F(Engine, BoundsAtTheEndsOfTheCoordinateRangeKeepThePointerInsideThem)
{
    struct Case
    {
        const char* name;
        ZephraPtr_Bounds bounds;
    };
    // Bounds whose far edges reach or pass INT32_MAX, or start at INT32_MIN, probe overflow in
    // centring, clamping and margin growth.
    const Case cases[] = {
        {"the whole positive range", {0, 0, INT32_MAX, INT32_MAX}},
        {"the whole range from the most negative corner", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {"running past the largest coordinate", {INT32_MAX - 100, INT32_MAX - 100, 1000, 1000}},
        {"a display of 2^30 pixels about the origin", {-(1 << 29), -(1 << 29), 1 << 30, 1 << 30}},
    };
    // Relative pointing, aligned pointing and aligned pointing with the
    // off-screen margin (the limits grown by a quarter of the height).
    for (const std::uint32_t mode : {0u, 1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", alignment mode " << mode);
            ZephraPtr_Config cfg = config();
            cfg.alignmentMode = mode;
            ASSERT_EQ(zephraPtr_setConfig(handle_, &cfg), 0);
            ZephraPtr_Command bounds = command(ZEPHRA_PTR_SET_BOUNDS);
            bounds.data.setBounds = {c.bounds, c.bounds};
            const std::int64_t left = c.bounds.x, top = c.bounds.y;
            // Edges are summed in 64 bits and capped at INT32_MAX because x + width can exceed the
            // 32-bit range. For x = INT32_MAX - 100 and width 1000, the right edge caps at
            // INT32_MAX. inside() is half-open on the right and bottom.
            const std::int64_t right = std::min<std::int64_t>(left + c.bounds.width, INT32_MAX);
            const std::int64_t bottom = std::min<std::int64_t>(top + c.bounds.height, INT32_MAX);
            auto inside = [&](const ZephraPtr_ProcessResult& r) {
                return r.x >= left && r.x < right && r.y >= top && r.y < bottom;
            };

            run(command(ZEPHRA_PTR_FORCE_SHOW)); // the last case may have left it hidden off-screen
            ZephraPtr_ProcessResult r = run(bounds);
            EXPECT_EQ(r.pointerState, 0u) << r.x << ", " << r.y;
            EXPECT_TRUE(inside(r)) << r.x << ", " << r.y;

            // The largest motions there are, relative and aligned; then back
            // to the centre and pulled towards it by a shake (an off-screen
            // excursion may leave the pointer marked hidden there).
            run(delta(INT32_MAX, INT32_MIN, 2));
            run(delta(INT32_MIN, INT32_MAX, 3));
            ZephraPtr_Command aimed = command(ZEPHRA_PTR_PROCESS_DELTA_USERFRAME);
            aimed.data.userframe.delta = {INT32_MAX, INT32_MAX, 0, 4};
            aimed.data.userframe.angularPosition[0] = 1.0f;
            run(aimed);
            // Recenter must return a point inside the bounds, and the shake pull from there must
            // stay inside as well.
            r = run(command(ZEPHRA_PTR_RECENTER));
            EXPECT_TRUE(inside(r)) << r.x << ", " << r.y;
            engine_->processShakeDetection(r);
            EXPECT_TRUE(inside(r)) << r.x << ", " << r.y;
        }
    }
}

TEST_F(Engine, GainModes)
{
    ZephraPtr_Command bounds = command(ZEPHRA_PTR_SET_BOUNDS);
    // A 1280x720 display gives the angle-based gain of ballistics 2 a width to scale: gainX = 1280
    // / (0.5235988 x 1994.1073).
    bounds.data.setBounds = {{0, 0, 1280, 720}, {0, 0, 1280, 720}};
    run(bounds);
    struct Case
    {
        std::uint32_t ballistics, mickey;
        float gain, gainX, gainY;
    };
    // Each case sets ballistics, mickey conversion and gain, then checks the per-axis gains the
    // engine derives. Mode 0, with or without mickey conversion, and mode 3 without a camera value
    // pass the gain straight through; mode 4 ignores it and uses 1.0.
    const Case cases[] = {
        {0, 1, 2.0f, 2.0f, 2.0f},
        {0, 0, 1.5f, 1.5f, 1.5f},
        {2, 1, 1.0f, 1280.0f / (0.5235988f * 1994.1073f), 1280.0f / (0.5235988f * 1994.1073f)},
        {3, 1, 1.5f, 1.5f, 1.5f}, // no camera value yet
        {4, 1, 3.0f, 1.0f, 1.0f},
    };
    for (const Case& k : cases) {
        ZephraPtr_Config c = config();
        c.ballistics = k.ballistics;
        c.enableMickeyConversion = k.mickey;
        c.gain = k.gain;
        ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
        EXPECT_NEAR(engine_->gainX(), k.gainX, 1e-5f) << k.ballistics;
        EXPECT_NEAR(engine_->gainY(), k.gainY, 1e-5f) << k.ballistics;
    }
    ZephraPtr_Config c = config();
    // Under ballistics 1 the gain moves into the integer post-gain, and the per-axis gain returns
    // to 1.0.
    c.ballistics = 1;
    c.gain = 1.3f;
    zephraPtr_setConfig(handle_, &c);
    EXPECT_EQ(engine_->ballisticsState().postGain, 166); // 1.3 x 128 + 0.5
    EXPECT_EQ(engine_->gainX(), 1.0f);
}

TEST_F(Engine, BoundedPathMovesByWholeCountsAndShowsThePointer)
{
    ZephraPtr_Config c = config();
    // Aligned pointing (mode 1) on the default display; the bounded path is then entered directly
    // through the engine.
    c.alignmentMode = 1;
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
    ZephraPtr_ProcessResult start;
    engine_->getLocation(start);
    // While an alignment reset is pending the motion passes unaligned.
    ZephraPtr_ProcessDeltaUserframeData data{};
    data.angularPosition[0] = 1.0f;
    ZephraPtr_ProcessResult r;
    data.delta = {2, 0, 0, 1};
    // A whole count of 2 moves x by exactly 2, shows the pointer, and consumes the pending
    // alignment reset.
    engine_->processDeltaUserframeBoundedOptimized(data, 0.0f, 1, r);
    EXPECT_EQ(r.x, start.x + 2);
    EXPECT_EQ(r.pointerState, 0u);
    EXPECT_FALSE(engine_->alignmentResetPending());
}

TEST_F(Engine, ForceHideLastsUntilTheBoundedPathShowsThePointer)
{
    // The pointer is hidden through the command path; one zero-motion sample on the bounded path
    // is enough to show it again.
    run(command(ZEPHRA_PTR_FORCE_HIDE));
    ZephraPtr_ProcessDeltaUserframeData data{};
    data.angularPosition[0] = 1.0f;
    data.delta = {0, 0, 0, 1};
    ZephraPtr_ProcessResult r;
    engine_->processDeltaUserframeBoundedOptimized(data, 0.0f, 1, r);
    EXPECT_EQ(r.pointerState, 0u);
}

TEST_F(Engine, ButtonCodesBecomePointerStates)
{
    ZephraPtr_Config c = config();
    // Relative mode, so the zero deltas leave the position alone and only the button codes matter:
    // button 1 is a press and button 2 a release.
    c.alignmentMode = 0;
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
    EXPECT_EQ(run(delta(0, 0, 10, 1)).pointerState, 5u); // press held, both features on
    EXPECT_EQ(run(delta(0, 0, 11, 2)).pointerState, 4u); // release passed as a click
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);      // idle again, both features on
    engine_->setButtonSuppressionClickMode(false);
    EXPECT_EQ(run(delta(0, 0, 12, 1)).pointerState, 2u); // drag starts at once
    EXPECT_EQ(run(delta(0, 0, 13, 2)).pointerState, 3u);
}

TEST_F(Engine, AlignedPathHidesThePointerWhileTheDeviceAimsOffScreen)
{
    ZephraPtr_Command bounds = command(ZEPHRA_PTR_SET_BOUNDS);
    bounds.data.setBounds = {{0, 0, 1280, 720}, {0, 0, 1280, 720}};
    run(bounds);
    ZephraPtr_Config c = config();
    c.ballistics = 2; // pixels follow the viewing angle
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
    // Counts per radian of yaw: the gain times the angular constant. stepCounts below is therefore
    // the delta for a 0.01 rad turn.
    const float ppr = engine_->gainX() * 1994.1073f;

    // The device aims at yaw 0 while the pointer is at the centre; turning
    // right moves the pointer right by the gain.
    ZephraPtr_Command step = command(ZEPHRA_PTR_PROCESS_DELTA_USERFRAME);
    auto aim = [&](float yaw, std::int32_t dx, std::int32_t sampleId) {
        const float h = -yaw / 2.0f; // the map measures ref x conj(q)
        step.data.userframe.delta = {dx, 0, 0, sampleId};
        // A rotation about z by -yaw in scalar-first order: index 0 holds the cosine and index 3
        // the sine of the half angle.
        step.data.userframe.angularPosition[0] = std::cos(h);
        step.data.userframe.angularPosition[3] = std::sin(h);
        return run(step);
    };
    ZephraPtr_ProcessResult r = aim(0.0f, 0, 1);
    EXPECT_EQ(r.x, 640);
    EXPECT_EQ(r.pointerState, 0u);
    int sample = 2;
    float yaw = 0.0f;
    // Relative counts that match each 0.01 rad step, so the reported delta and the orientation
    // agree.
    const std::int32_t stepCounts = static_cast<std::int32_t>(ppr * 0.01f);
    // Twenty steps turn 0.2 rad and stay on screen; x must land within 20 of 640 + 20 x
    // stepCounts.
    for (int i = 0; i < 20; ++i) {
        yaw += 0.01f;
        r = aim(yaw, stepCounts, sample++);
        EXPECT_EQ(r.pointerState, 0u) << i;
    }
    EXPECT_NEAR(r.x, 640 + 20 * stepCounts, 20);
    // Keep turning right: past the right edge the pointer hides and stays.
    for (int i = 0; i < 60; ++i) {
        yaw += 0.01f;
        r = aim(yaw, stepCounts, sample++);
    }
    EXPECT_EQ(r.pointerState, 1u);
    EXPECT_NE(engine_->offScreenState(), 0u);
    // Aiming back at the middle brings it back on screen.
    for (int i = 0; i < 80; ++i) {
        yaw -= 0.01f;
        r = aim(yaw, -stepCounts, sample++);
    }
    EXPECT_EQ(engine_->offScreenState(), 0u);
    EXPECT_EQ(r.pointerState, 0u);
    EXPECT_NEAR(r.x, 640, 80);
}

TEST_F(Engine, TraceLinesAndLevels)
{
    // At level 9 with a collector, every line is emitted. setConfig writes a config line indented
    // 20 spaces that carries each field, with float values given to seven decimals.
    ZephraPtr::trace(9, collect);
    ZephraPtr_Config c = config();
    ASSERT_EQ(zephraPtr_setConfig(handle_, &c), 0);
    ASSERT_FALSE(lines.empty());
    const std::string& configLine = lines.back();
    EXPECT_EQ(configLine.rfind(std::string(20, ' ') + "<sample id=\"", 0), 0u) << configLine;
    EXPECT_NE(configLine.find("periodUs=\"9000\" enableMickeyConversion=\"1\" gain=\"1.0000000\""),
              std::string::npos)
        << configLine;
    EXPECT_NE(configLine.find("suppression=\"376000,128000,296000,296000,35,8,45,45\">"), std::string::npos);

    lines.clear();
    // At level 9 one delta yields three lines indented 12 spaces: the command, a time-stamped line
    // and the result. The result XY is 323,236 (320 + 3 and 240 - 4), so the default settings pass
    // this small motion unscaled.
    run(delta(3, -4, 77, 0));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              std::string(12, ' ') + "<sample id=\"77\" cmdType=\"ProcessDelta\" XY=\"3,-4\"  button=\"0\">");
    EXPECT_EQ(lines[1].rfind(std::string(12, ' ') + "<sample id=\"77\" eventTime=\"", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\"/>");
    EXPECT_EQ(lines[2], std::string(12, ' ') + "<sample id=\"77\" pointerState=\"0\" XY=\"323,236\">");

    // Level 2: command lines only.
    ZephraPtr::trace(2, collect);
    lines.clear();
    // Recenter carries no sample id of its own and is traced with the last id seen, 77.
    run(command(ZEPHRA_PTR_RECENTER));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(12, ' ') + "<sample id=\"77\" cmdType=\"Recenter\">");

    // A null callback forces level 0: nothing, and no time stamps.
    ZephraPtr::trace(9, nullptr);
    lines.clear();
    clockReads = 0;
    // clockReads staying at 0 shows that this delta took no time stamp once tracing was off.
    run(delta(1, 1, 78));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(clockReads, 0);
}

} // namespace
} // namespace vnx
