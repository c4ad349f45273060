// The exported activity tracker: configuration and SCD checks, period
// negotiation per output category, and steps and activities end to end on
// synthetic walks and stillness at the settings the gait classifier was
// trained with (25 Hz, 1-s frames, the tracker's step channels).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "activity/ActivityTracker.h"
#include "activity/activityTrackerApi.h"
#include "activity/activityTrackerPool.h"
#include "activity/tapDetectorApi.h"
#include "common/statusCode.h"
#include "ldaScenarios.h"
#include "numerics/fixedPoint.h"
#include "stepFixture.h"
#include "support/allocationCounter.h"
#include "support/handleCycles.h"
#include "trackerFixture.h"

namespace activityTracker_test {

using namespace vnx::activitytest;
using vnx::activity::trackerPool;
namespace training = vnx::ldatraining;

// Class request bits for the enable call. The bit index matches the activity code in the outputs:
// walking is bit 6 and the classification reports walking as 6, and stairs is bit 8, which is also
// the index of the stairs confidence read below.
constexpr std::uint32_t kWalking = 1u << 6, kStairs = 1u << 8;
// Unit gravity direction along the device z axis, used for a device lying flat when `still()`
// builds resting records.
constexpr float kFlat[3] = {0.0f, 0.0f, 1.0f};

/// A tracker made through the exported functions.
class Tracker
{
  public:
    // Initialises through the exported API with the phone SCD. A refused call is recorded as a
    // non-fatal failure, so `handle` can stay nullptr and later calls on it are refused by the
    // tracker itself.
    explicit Tracker(const vnx_ActivityTracker_atConfigMemory_s& config = trackerFixtureConfig())
    {
        const auto scd = phoneScd();
        EXPECT_EQ(vnx_ActivityTracker_initialize(&handle, &config, scd.data(), scd.size()),
                  VNX_STATUS_SUCCESS);
    }
    // Tests that finalize the handle themselves reset it to nullptr first.
    // `vnx_ActivityTracker_finalize(nullptr)` answers 1, so this second call does nothing.
    ~Tracker() { vnx_ActivityTracker_finalize(handle); }
    // Copies are forbidden because two objects would finalize the same handle.
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    /// The enable call; the categories record as it came back.
    vnx_ActivityTracker_OutputCategoriesPeriods_s enable(std::uint32_t classes, std::int32_t stepPeriod,
                                                         std::int32_t outputPeriod = 0,
                                                         std::int32_t periodIn = 0)
    {
        // The record is in/out. It carries the requested classes and step period in, and comes
        // back with the classes that will be produced and the step period actually granted.
        vnx_ActivityTracker_OutputCategoriesPeriods_s categories{classes, stepPeriod};
        // Seeds the accelerometer period with the caller's wish (0 for none). The derive call
        // overwrites it with the period it asks for, e.g. 50000 in gives 40000 back, while 20000
        // stays 20000.
        periods = accelerometerPeriod(periodIn);
        // Cleared so the value after the call is only what the derive call wrote. It becomes
        // 100000 when stairs are requested.
        pressurePeriod = 0;
        EXPECT_EQ(vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(
                      handle, &categories, outputPeriod, &periods, &pressurePeriod),
                  VNX_STATUS_SUCCESS);
        return categories;
    }

    // Passes the granted periods. A period outside the limits does not just fail: it answers
    // VNX_STATUS_ARRAY_SIZE_MISMATCH and leaves the tracker disabled (state 0) until the next
    // enable call.
    int setPeriods(std::int32_t accelerometerUs, std::int32_t pressureUs = 100000)
    {
        const auto granted = accelerometerPeriod(accelerometerUs);
        return vnx_ActivityTracker_setInputPeriods(handle, &granted, pressureUs);
    }

    /// Enabled and running at the trained 25 Hz.
    void start(std::uint32_t classes, std::int32_t stepPeriod)
    {
        // Order matters: enable first, then the input periods. Between the two calls, `process`
        // answers VNX_STATUS_ASYNC_PENDING and produces nothing.
        enable(classes, stepPeriod);
        ASSERT_EQ(setPeriods(training::kPeriodUs), VNX_STATUS_SUCCESS);
    }

    int process(const vnx_Mobile_Output_s& in, vnx_ActivityTracker_Output_s& out)
    {
        // Seeded with a value other than 0, so a successful call that never writes the flag is
        // caught by the check below.
        std::uint8_t flag = 9;
        const int status = vnx_ActivityTracker_process(handle, &in, &out, &flag);
        if (status == VNX_STATUS_SUCCESS) {
            EXPECT_EQ(flag, 0);
        }
        return status;
    }

    // Stays nullptr until initialisation succeeds; a refused initialisation also writes nullptr
    // here.
    vnx_ActivityTracker_Handle handle = nullptr;
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    std::int32_t pressurePeriod = 0;
};

/// The state word of the tracker behind a live handle (the handle is not
/// its address); all bits set when the handle is not live.
std::uint32_t stateOf(vnx_ActivityTracker_Handle handle)
{
    // `trackerOf` maps a live handle to its tracker and gives nullptr for anything else, so it
    // also serves as the liveness check.
    const vnx::activity::ActivityTracker* t = vnx::activity::trackerOf(handle);
    // States seen in these tests are 0, 1 and 3, so the all-ones word cannot be mistaken for a
    // real state.
    return t != nullptr ? t->state() : ~0u;
}

TEST(ActivityTracker, VersionAndSupportedClasses)
{
    // The API version is 4; a configuration block carrying version 3 is refused below.
    EXPECT_EQ(vnx_ActivityTracker_getVersion(), 4);
    std::uint32_t flags = 0;
    EXPECT_EQ(vnx_ActivityTracker_getSupportedClassificationFlags(&flags), VNX_STATUS_SUCCESS);
    // 511 is every flag from bit 0 through bit 8; the allocation test enables exactly this set.
    EXPECT_EQ(flags, 511u);
}

TEST(ActivityTracker, ChannelDefaultsAreTheChannelsTheTablesAreFittedOn)
{
    // The settings the header documents, as fixed-point words of the
    // configuration (time constant Q30, the others Q31); every tracker of
    // these tests is configured with them.
    vnx_ActivityTracker_Channel_Config_s step{}, vibration{};
    // Both output pointers are required; the two calls with one null pointer below must fail
    // without writing the other.
    ASSERT_EQ(vnx_ActivityTracker_getChannelDefaults(&step, &vibration), VNX_STATUS_SUCCESS);
    // Expected values in seconds (or raw threshold). The tolerances allow a couple of fixed-point
    // steps: one Q31 step is about 4.7e-10 against the 1e-9 threshold tolerance, and one Q30 step
    // is about 9.3e-10.
    const struct
    {
        const char* name;
        const vnx_ActivityTracker_Channel_Config_s* channel;
        float timeConstantS, threshold, toleranceS, minSpacingS;
    } channels[] = {{"step", &step, 0.2f, 0.0015f, 0.17f, 0.18f},
                    {"vibration", &vibration, 0.05f, 0.0003f, 0.05f, 0.08f}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(vnx::fptToFloat32(c.channel->timeConstantQ30, 30), c.timeConstantS, 1e-8f);
        EXPECT_NEAR(vnx::fptToFloat32(c.channel->thresholdQ31, 31), c.threshold, 1e-9f);
        EXPECT_NEAR(vnx::fptToFloat32(c.channel->toleranceQ31, 31), c.toleranceS, 1e-8f);
        EXPECT_NEAR(vnx::fptToFloat32(c.channel->minSpacingQ31, 31), c.minSpacingS, 1e-8f);
    }
    // Snapshot taken so the refused calls can be shown to leave the one valid output untouched.
    const auto untouched = step;
    EXPECT_EQ(vnx_ActivityTracker_getChannelDefaults(&step, nullptr), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(vnx_ActivityTracker_getChannelDefaults(nullptr, &vibration), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(std::memcmp(&step, &untouched, sizeof step), 0);
}

TEST(ActivityTracker, RefusedBlocksLeaveANullHandleAndNoInstance)
{
    const auto scd = phoneScd();
    // A copy of a good SCD with a single bit flipped below, so only the checksum differs.
    auto corrupt = scd;
    corrupt[40] ^= 0x01; // the words no longer sum to zero
    const auto good = trackerFixtureConfig();
    // Each configuration below differs from `good` in exactly one field, so each case isolates one
    // reason for refusal.
    auto version3 = good;
    version3.version = 3;
    auto size227 = good;
    size227.size = 227;
    auto badWindow = good;
    badWindow.innards.classifier.lda.windowLength = 0;
    // Device kind 0 (phone) with 0.5-s frames; the 1-s frames the classifier was trained with are
    // refused at half that length.
    const auto halfSecondFrames = trackerFixtureConfig(0, 500000);
    // Device kind 1 (watch) with 3-s frames; this length is also refused.
    const auto threeSecondFrames = trackerFixtureConfig(1, 3000000);

    struct Case
    {
        const char* name;
        const vnx_ActivityTracker_atConfigMemory_s* config;
        const std::uint8_t* scd;
        std::size_t length;
        int status;
    };
    const Case cases[] = {
        {"version 3", &version3, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"size 227", &size227, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"no block", nullptr, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"window the classifier refuses", &badWindow, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"0.5-s frames", &halfSecondFrames, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"3-s frames on a watch", &threeSecondFrames, scd.data(), scd.size(), VNX_STATUS_INVALID_CONFIG},
        {"SCD of 3 bytes", &good, scd.data(), 3, VNX_STATUS_INVALID_SCD},
        {"no SCD", &good, nullptr, 260, VNX_STATUS_INVALID_SCD},
        {"SCD words not summing to zero", &good, corrupt.data(), corrupt.size(), VNX_STATUS_INVALID_SCD},
        {"SCD longer than the bytes given", &good, scd.data(), 200, VNX_STATUS_INVALID_SCD},
    };
    // Pool size before the loop: a refused initialisation must not leave an instance behind.
    const std::size_t before = trackerPool().size();
    for (const Case& c : cases) {
        // Seeded with a non-null value (its own address), so the test proves that a refusal
        // actively writes nullptr rather than merely leaving the variable alone.
        vnx_ActivityTracker_Handle handle = reinterpret_cast<vnx_ActivityTracker_Handle>(&handle);
        EXPECT_EQ(vnx_ActivityTracker_initialize(&handle, c.config, c.scd, c.length), c.status) << c.name;
        EXPECT_EQ(handle, nullptr) << c.name;
        EXPECT_EQ(trackerPool().size(), before) << c.name;
    }
    // A null handle pointer gives VNX_STATUS_INVALID_PARAMETER, not a configuration or SCD status.
    EXPECT_EQ(vnx_ActivityTracker_initialize(nullptr, &good, scd.data(), scd.size()),
              VNX_STATUS_INVALID_PARAMETER);
}

TEST(ActivityTracker, OutOfMemoryLeavesTheHandleAlone)
{
    const auto config = trackerFixtureConfig();
    const auto scd = phoneScd();
    // Unlike a refused block, running out of memory must leave the caller's variable exactly as it
    // was. The non-null seed makes any write visible.
    vnx_ActivityTracker_Handle handle = reinterpret_cast<vnx_ActivityTracker_Handle>(&handle);
    const auto untouched = handle;
    {
        // The scope makes allocations fail while it lives; the closing brace ends it before the
        // comparison below.
        vnx::test::FailingAllocations failing;
        EXPECT_EQ(vnx_ActivityTracker_initialize(&handle, &config, scd.data(), scd.size()),
                  VNX_STATUS_OUT_OF_MEMORY);
    }
    EXPECT_EQ(handle, untouched);
}

TEST(ActivityTracker, NoiseLevelIsTheLargestAxis)
{
    Tracker tracker;
    const vnx::activity::ActivityTracker* t = vnx::activity::trackerOf(tracker.handle);
    ASSERT_NE(t, nullptr);
    // The noise level the tracker takes from the phone SCD: the largest of its axes, per the test
    // name.
    EXPECT_NEAR(t->noiseLevel(), 0.06f, 1e-4f);
    EXPECT_TRUE(t->isPhone());
    // The first finalize returns 1, a second one on the same handle returns 0, and finalize on a
    // null handle returns 1.
    EXPECT_EQ(vnx_ActivityTracker_finalize(tracker.handle), 1);
    EXPECT_EQ(vnx_ActivityTracker_finalize(tracker.handle), 0);
    EXPECT_EQ(vnx_ActivityTracker_finalize(nullptr), 1);
    // Cleared so the destructor's finalize goes to the null path instead of a dead handle.
    tracker.handle = nullptr;
}

TEST(ActivityTracker, AFinalizedHandleNeverNamesALaterTracker)
{
    const auto config = trackerFixtureConfig();
    const auto scd = phoneScd();
    vnx_ActivityTracker_OutputCategoriesPeriods_s walking{kWalking, 100000};
    vnx_ActivityTracker_OutputCategoriesPeriods_s nothing{0, 0};
    auto periods = accelerometerPeriod(0);
    std::int32_t pressure = 0;
    const auto granted = accelerometerPeriod(training::kPeriodUs);
    // One microsecond slower than the phone's 44444-µs limit, so if this ever reached the live
    // tracker it would disable it.
    const auto tooSlow = accelerometerPeriod(44445);
    // Sentinels: a refused query must leave every output at 99; `frame` is checked below.
    vnx_ActivityTracker_OutputCategoriesPeriods_s effective{99, 99};
    std::int32_t frame = 99, acc = 99;
    vnx_ActivityTracker_Output_s out{};
    std::uint8_t flag = 0;
    // The first record of a short 2-Hz walk at 25 Hz, valid input for `next`.
    const vnx_Mobile_Output_s in = walk(0.04, 2.0, training::kPeriodUs)[0];
    // The allocator often places the next tracker where the finalized one
    // was; a few rounds make that certain.
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        // `gone` is finalized at once, and `next` may then be built at the same address. The
        // checks below show the dead handle value never resolves to the new tracker.
        vnx_ActivityTracker_Handle gone = nullptr;
        ASSERT_EQ(vnx_ActivityTracker_initialize(&gone, &config, scd.data(), scd.size()), VNX_STATUS_SUCCESS);
        ASSERT_EQ(vnx_ActivityTracker_finalize(gone), 1);
        vnx_ActivityTracker_Handle next = nullptr;
        ASSERT_EQ(vnx_ActivityTracker_initialize(&next, &config, scd.data(), scd.size()), VNX_STATUS_SUCCESS);
        ASSERT_EQ(vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(next, &walking, 0, &periods,
                                                                               &pressure),
                  VNX_STATUS_SUCCESS);
        ASSERT_EQ(vnx_ActivityTracker_setInputPeriods(next, &granted, 100000), VNX_STATUS_SUCCESS);

        // Each of these would disable, feed or read the new tracker if it
        // reached it.
        EXPECT_EQ(vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(gone, &nothing, 0, &periods,
                                                                               &pressure),
                  VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_setInputPeriods(gone, &tooSlow, 0), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_getEffectiveOutputPeriods(gone, &granted, 0, &effective, &frame, &acc),
                  VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(frame, 99);
        EXPECT_EQ(vnx_ActivityTracker_process(gone, &in, &out, &flag), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_reportPressure(gone, fixedQ(1000.0f, 20), 0),
                  VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_finalize(gone), 0);

        // State 3 is what an enable with classes and a step period produces (see the categories
        // test); any call that slipped through on `gone` would have changed it or failed the
        // process below.
        EXPECT_EQ(stateOf(next), 3u) << "the new tracker is still running";
        EXPECT_EQ(vnx_ActivityTracker_process(next, &in, &out, &flag), VNX_STATUS_SUCCESS);
        EXPECT_EQ(vnx_ActivityTracker_finalize(next), 1);
    }
}

TEST(ActivityTracker, TenThousandCyclesNeverHandBackAnEarlierHandle)
{
    const auto config = trackerFixtureConfig();
    const auto scd = phoneScd();
    // The test expects a count of zero from `reusedHandles` over 10000 initialise/finalize cycles,
    // i.e. no new handle equal to an earlier one.
    const int reused = vnx::testsupport::reusedHandles(
        10000,
        [&] {
            vnx_ActivityTracker_Handle h = nullptr;
            EXPECT_EQ(vnx_ActivityTracker_initialize(&h, &config, scd.data(), scd.size()),
                      VNX_STATUS_SUCCESS);
            return h;
        },
        [](vnx_ActivityTracker_Handle h) { EXPECT_EQ(vnx_ActivityTracker_finalize(h), 1); });
    EXPECT_EQ(reused, 0);
}

TEST(ActivityTracker, ValuesThatAreNotLiveHandlesAreRefused)
{
    Tracker live;
    live.start(kWalking, 100000);
    // The live handle as an integer, from which near misses are built.
    const auto value = reinterpret_cast<std::uintptr_t>(live.handle);
    int onTheStack = 0;
    const vnx_ActivityTracker_Handle notHandles[] = {
        // The live tracker's own address is not its handle.
        reinterpret_cast<vnx_ActivityTracker_Handle>(vnx::activity::trackerOf(live.handle)),
        reinterpret_cast<vnx_ActivityTracker_Handle>(&onTheStack),
        reinterpret_cast<vnx_ActivityTracker_Handle>(value + 1),
        reinterpret_cast<vnx_ActivityTracker_Handle>(value + (1ull << 32)),
        reinterpret_cast<vnx_ActivityTracker_Handle>(~std::uintptr_t{0}),
    };
    vnx_ActivityTracker_OutputCategoriesPeriods_s nothing{0, 0};
    auto periods = accelerometerPeriod(0);
    std::int32_t pressure = 0;
    const vnx_Mobile_Output_s in = walk(0.04, 2.0, training::kPeriodUs)[0];
    vnx_ActivityTracker_Output_s out{};
    std::uint8_t flag = 0;
    for (const vnx_ActivityTracker_Handle h : notHandles) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
        EXPECT_EQ(
            vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(h, &nothing, 0, &periods, &pressure),
            VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_process(h, &in, &out, &flag), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(vnx_ActivityTracker_finalize(h), 0);
    }
    // After every refusal the live tracker is still in its running state.
    EXPECT_EQ(stateOf(live.handle), 3u);
}

TEST(ActivityTracker, ALiveDetectorHandleIsNotATracker)
{
    // A tracker and a tap detector live side by side: neither's handle is
    // taken by the other's calls.
    Tracker tracker;
    tracker.start(kWalking, 100000);
    vnx_TapDetectorConfig_s config{};
    ASSERT_EQ(vnx_TapDetector_getTapDefaults(&config), VNX_STATUS_SUCCESS);
    vnx_TapDetector_Handle tap = nullptr;
    ASSERT_EQ(vnx_TapDetector_initialize(&tap, &config), VNX_STATUS_SUCCESS);
    // The tap detector's live handle, passed to tracker calls; the reverse cast follows below.
    const auto tapAsTracker = reinterpret_cast<vnx_ActivityTracker_Handle>(tap);
    vnx_ActivityTracker_OutputCategoriesPeriods_s nothing{0, 0};
    auto periods = accelerometerPeriod(0);
    std::int32_t pressure = 0;
    EXPECT_EQ(vnx_ActivityTracker_enableOutputPeriodsAndDeriveInputPeriods(tapAsTracker, &nothing, 0,
                                                                           &periods, &pressure),
              VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(vnx_ActivityTracker_finalize(tapAsTracker), 0);
    EXPECT_EQ(vnx_TapDetector_enableOutputPeriodsAndDeriveInputPeriods(
                  reinterpret_cast<vnx_TapDetector_Handle>(tracker.handle), 1, &periods),
              VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(vnx_TapDetector_finalize(reinterpret_cast<vnx_TapDetector_Handle>(tracker.handle)), 0);
    EXPECT_EQ(stateOf(tracker.handle), 3u) << "the tracker is still running";
    // The tap detector is still live after the tracker calls refused its handle, and finalizes
    // normally.
    EXPECT_EQ(vnx_TapDetector_finalize(tap), 1);
}

TEST(ActivityTracker, CategoriesChooseWhatRuns)
{
    // `state` is the expected tracker state word, `produced` the classes granted, `stepPeriodOut`
    // the granted step period and `periodOut` the accelerometer period asked for.
    struct Case
    {
        const char* name;
        std::uint32_t classes;
        std::int32_t stepPeriod, outputPeriod, periodIn;
        std::uint32_t state, produced;
        std::int32_t stepPeriodOut, periodOut;
    };
    // Worked examples: a step period of 200000 with an output period of 50000 becomes 50000, while
    // 50000 with an output period of 200000 stays 50000. A missing step period takes the output
    // period when steps run. Asked input slower than 25 Hz (50000 µs) is raised to 40000.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0},
        {"unknown cannot be asked for", 1, 0, 0, 0, 0, 0, 0, 0},
        {"steps alone bring walking and running", 0, 100000, 0, 0, 3, 221, 100000, 40000},
        {"slow input is asked at 25 Hz", 0, 100000, 0, 50000, 3, 221, 100000, 40000},
        {"faster input stays", 0, 100000, 0, 20000, 3, 221, 100000, 20000},
        {"output period shortens the step period", 0, 200000, 50000, 0, 3, 221, 50000, 40000},
        {"output period fills a missing step period", kWalking, 0, 50000, 0, 3, 221, 50000, 40000},
        {"longer output period changes nothing", 0, 50000, 200000, 0, 3, 221, 50000, 40000},
        {"walking without steps", kWalking, 0, 0, 0, 1, 221, 0, 40000},
        {"in vehicle asks for 100 Hz", 1u << 1, 0, 0, 0, 1, 19, 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracker tracker;
        const auto categories = tracker.enable(c.classes, c.stepPeriod, c.outputPeriod, c.periodIn);
        EXPECT_EQ(stateOf(tracker.handle), c.state);
        EXPECT_EQ(categories.stepPeriodUs, c.stepPeriodOut);
        // Only a running tracker is given input periods; a disabled one is left without them.
        if (c.state != 0) {
            EXPECT_EQ(categories.classes, c.produced);
            EXPECT_EQ(tracker.periods.periodUs[VNX_MOBILE_ACCELEROMETER], c.periodOut);
            ASSERT_EQ(tracker.setPeriods(c.periodOut), VNX_STATUS_SUCCESS);
        }
        vnx_ActivityTracker_OutputCategoriesPeriods_s effective{99, 99};
        std::int32_t frame = 99, acc = 99;
        const auto granted = accelerometerPeriod(c.periodOut);
        // The query also succeeds on a disabled tracker and then reports zeros for the classes,
        // step period, frame and accelerometer period.
        EXPECT_EQ(vnx_ActivityTracker_getEffectiveOutputPeriods(tracker.handle, &granted, 0, &effective,
                                                                &frame, &acc),
                  VNX_STATUS_SUCCESS);
        EXPECT_EQ(effective.classes, c.state != 0 ? c.produced : 0u);
        // While steps run (state bit 2), the effective step period is the accelerometer period,
        // not the requested 100000. For example 40000, so every sample carries a step output.
        EXPECT_EQ(effective.stepPeriodUs, (c.state & 2) ? c.periodOut : 0);
        // Classification frames are 1 s long whenever anything runs.
        EXPECT_EQ(frame, c.state != 0 ? 1000000 : 0);
        EXPECT_EQ(acc, c.state != 0 ? c.periodOut : 0);
        if (c.state == 0) {
            vnx_ActivityTracker_Output_s out{};
            // A disabled tracker takes input without error but answers VNX_STATUS_ASYNC_PENDING.
            EXPECT_EQ(tracker.process(walk(0.1, 2.0, 40000)[0], out), VNX_STATUS_ASYNC_PENDING);
        }
    }
}

TEST(ActivityTracker, InputPeriodsOutsideTheLimitsDisable)
{
    struct Case
    {
        const char* name;
        std::int32_t deviceKind, period;
        int status;
    };
    // The phone accepts periods up to 44444 µs (22.5 Hz) and the watch up to 42105 µs (23.75 Hz).
    // Both accept down to VNX_ACTIVITY_TRACKER_SHORTEST_PERIOD_US and refuse zero, negative and
    // shorter periods.
    const Case cases[] = {
        {"phone, 22.5 Hz", 0, 44444, VNX_STATUS_SUCCESS},
        {"phone, just slower", 0, 44445, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"watch: its classifier wants 23.75 Hz", 1, 44444, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"watch, 23.75 Hz", 1, 42105, VNX_STATUS_SUCCESS},
        {"no period", 0, 0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"negative", 0, -40000, VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"phone, 5 kHz", 0, VNX_ACTIVITY_TRACKER_SHORTEST_PERIOD_US, VNX_STATUS_SUCCESS},
        {"watch, 5 kHz", 1, VNX_ACTIVITY_TRACKER_SHORTEST_PERIOD_US, VNX_STATUS_SUCCESS},
        {"phone, just faster", 0, VNX_ACTIVITY_TRACKER_SHORTEST_PERIOD_US - 1,
         VNX_STATUS_ARRAY_SIZE_MISMATCH},
        {"watch, 1 MHz", 1, 1, VNX_STATUS_ARRAY_SIZE_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracker tracker(trackerFixtureConfig(c.deviceKind));
        tracker.enable(kWalking, 100000);
        EXPECT_EQ(tracker.setPeriods(c.period), c.status);
        EXPECT_EQ(stateOf(tracker.handle), c.status == VNX_STATUS_SUCCESS ? 3u : 0u);
        vnx_ActivityTracker_Output_s out{};
        // A single resting record: success only when the periods were accepted.
        const int processed = tracker.process(still(0.04, 40000, kFlat)[0], out);
        EXPECT_EQ(processed, c.status == VNX_STATUS_SUCCESS ? VNX_STATUS_SUCCESS : VNX_STATUS_ASYNC_PENDING);
        // Disabled, later periods change nothing until the next enable call.
        if (c.status != VNX_STATUS_SUCCESS) {
            // The call itself succeeds, but the tracker stays disabled (state 0).
            EXPECT_EQ(tracker.setPeriods(40000), VNX_STATUS_SUCCESS);
            EXPECT_EQ(stateOf(tracker.handle), 0u);
        }
    }
}

TEST(ActivityTracker, NothingIsWrittenWithoutAnAccelerometerSampleOrBeforeThePeriods)
{
    Tracker tracker;
    tracker.enable(kWalking, 100000);
    vnx_Mobile_Output_s in = walk(0.04, 2.0, 40000)[0];
    vnx_ActivityTracker_Output_s out;
    // Fill pattern that reveals any byte the call writes.
    std::memset(&out, 0xA5, sizeof out);
    // Enabled but no periods yet: no frame, no steps.
    EXPECT_EQ(tracker.process(in, out), VNX_STATUS_ASYNC_PENDING);
    ASSERT_EQ(tracker.setPeriods(40000), VNX_STATUS_SUCCESS);
    // The accelerometer bit is cleared, so the record has no accelerometer sample.
    in.validBits = 0x2; // gyroscope only
    EXPECT_EQ(tracker.process(in, out), VNX_STATUS_ASYNC_PENDING);
    EXPECT_EQ(out.valid, 0u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&out);
    // Past the leading four bytes, which the `valid` check above covers, every byte must keep the
    // fill.
    for (std::size_t i = 4; i < sizeof out; ++i)
        ASSERT_EQ(bytes[i], 0xA5) << i;
}

struct TrackerRun
{
    std::vector<vnx_ActivityTracker_Output_s> outputs;
    std::vector<int> status;
};

// `out` is shared across records and never reset, so a record that writes nothing repeats the
// previous output (or the fill). Step totals are therefore read from the last output.
TrackerRun runTracker(Tracker& tracker, const std::vector<vnx_Mobile_Output_s>& records)
{
    TrackerRun run;
    run.outputs.reserve(records.size());
    vnx_ActivityTracker_Output_s out;
    // Filled once, before the first record.
    std::memset(&out, 0xA5, sizeof out);
    for (const auto& in : records) {
        run.status.push_back(tracker.process(in, out));
        run.outputs.push_back(out);
    }
    return run;
}

TEST(ActivityTracker, PhoneCountsAWalkAndNothingAtRest)
{
    Tracker tracker;
    tracker.start(kWalking, 100000);
    // 60 s at 2 steps a second and 25 Hz: about 120 steps over 1500 samples, which makes 60
    // one-second frames.
    const auto walking = walk(60.0, 2.0, training::kPeriodUs, 41);
    const TrackerRun walked = runTracker(tracker, walking);
    std::size_t frames = 0;
    int walkingFrames = 0;
    for (std::size_t i = 0; i < walked.outputs.size(); ++i) {
        const auto& out = walked.outputs[i];
        ASSERT_EQ(walked.status[i], VNX_STATUS_SUCCESS);
        ASSERT_TRUE(out.valid & VNX_ACTIVITY_TRACKER_NEW_STEPS) << i;
        EXPECT_EQ(out.timeUs, walking[i].timeUs);
        EXPECT_EQ(out.steps.timeUs, walking[i].timeUs);
        // A frame ends on every 25th sample: indices 24, 49, 74 and so on.
        const bool frameEnd = (i + 1) % 25 == 0;
        ASSERT_EQ((out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION) != 0, frameEnd) << i;
        if (!frameEnd)
            continue;
        EXPECT_EQ(out.classification.timeUs, walking[i].timeUs);
        if (frames < training::kPhoneWindow) {
            EXPECT_EQ(out.classification.ldaActivity, 0) << "frame " << frames; // warming up
        }
        // Activity 6 is walking; more than 45 of the 60 frames must say so.
        walkingFrames += out.classification.mostLikely == 6;
        ++frames;
    }
    EXPECT_EQ(frames, 60u);
    EXPECT_GT(walkingFrames, 45);
    const std::uint32_t walkedSteps = walked.outputs.back().steps.totalSteps;
    // A tolerance of 6 steps is 5 % of the 120 walked.
    EXPECT_NEAR(walkedSteps, 120.0, 6.0);

    // The rest starts one period after the walk's last timestamp, so time stays continuous for the
    // same tracker.
    const auto resting =
        still(60.0, training::kPeriodUs, kFlat, 42, walking.back().timeUs + training::kPeriodUs);
    const TrackerRun rested = runTracker(tracker, resting);
    // The walk's last step may still be confirmed as the rest begins; after
    // that, and never beyond the steps walked, nothing is counted.
    const std::uint32_t settled = rested.outputs[2 * 25].steps.totalSteps;
    // An unsigned difference: a total that went down would wrap to a huge number and fail, so this
    // also rules out the total shrinking.
    EXPECT_LE(settled - walkedSteps, 1u);
    EXPECT_LE(settled, 120u);
    EXPECT_EQ(rested.outputs.back().steps.totalSteps, settled);
    // Activity 4 is still.
    EXPECT_EQ(rested.outputs.back().classification.mostLikely, 4);
}

TEST(ActivityTracker, StepsCountWithinTenPercentAcrossRatesCadencesAndStrengths)
{
    // Points of the step-count grid (60-s walks after 5 s at rest, every
    // step's rate within +-8 % of the cadence) where the count once went
    // far off: same-foot intervals that the rhythm check no longer matched
    // at 25 Hz, the phone's position channel counting slow walks twice, and
    // weak quick steps below the step threshold.
    const struct
    {
        std::int32_t deviceKind;
        std::int32_t rateHz;
        double cadenceHz, amplitudeMs2;
    } cases[] = {
        {0, 25, 1.8, 2.0},  {0, 25, 2.2, 1.0}, {0, 50, 1.4, 4.0}, {0, 100, 1.4, 2.0},
        {0, 100, 2.6, 1.0}, {0, 50, 3.0, 1.0}, {1, 25, 1.8, 2.0}, {1, 100, 3.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.deviceKind == 0 ? "phone, " : "watch, ") << c.rateHz << " Hz, "
                                        << c.cadenceHz << " Hz, " << c.amplitudeMs2 << " m/s^2");
        // Integer microseconds: 25 Hz gives 40000, 50 Hz 20000 and 100 Hz 10000.
        const std::int32_t periodUs = 1000000 / c.rateHz;
        Tracker tracker(trackerFixtureConfig(c.deviceKind));
        // The sampling period goes in as the requested input period, so a rate faster than 25 Hz
        // is kept rather than replaced by 40000.
        tracker.enable((1u << 4) | kWalking | (1u << 7), 100000, 0, periodUs);
        ASSERT_EQ(tracker.setPeriods(periodUs), VNX_STATUS_SUCCESS);
        const JitteredWalk walked =
            jitteredWalk(c.rateHz, 5.0, 60.0, c.cadenceHz, c.amplitudeMs2, 0.08, 1000);
        const TrackerRun run = runTracker(tracker, walked.records);
        // Within 10 % of the steps generated, e.g. 108 steps at 1.8 Hz over 60 s allows ±10.8.
        EXPECT_NEAR(run.outputs.back().steps.totalSteps, walked.steps, 0.1 * walked.steps);
    }
}

TEST(ActivityTracker, LongerFramesReportEveryFrame)
{
    // Two-second frames at 25 Hz: a classification every 50th sample, and
    // no gait verdict (code 0) while the LDA fills its window.
    Tracker tracker(trackerFixtureConfig(0, 2000000));
    tracker.start(kWalking, 100000);
    const auto walking = walk(20.0, 2.0, training::kPeriodUs, 43);
    const TrackerRun run = runTracker(tracker, walking);
    int frames = 0;
    for (std::size_t i = 0; i < run.outputs.size(); ++i) {
        const auto& out = run.outputs[i];
        const bool frameEnd = (i + 1) % 50 == 0;
        ASSERT_EQ((out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION) != 0, frameEnd) << i;
        // The post-increment compares the frame count before this frame is counted, so the first
        // `kPhoneWindow` frames are checked.
        if (frameEnd && frames++ < training::kPhoneWindow) {
            EXPECT_EQ(out.classification.ldaActivity, 0);
        }
    }
    EXPECT_EQ(frames, 10);
}

TEST(ActivityTracker, SteepPressureOnAWalkIsClimbingStairs)
{
    Tracker tracker;
    tracker.enable(kWalking | kStairs, 100000);
    // Asking for stairs also asks for pressure, at 100000 µs.
    EXPECT_EQ(tracker.pressurePeriod, 100000);
    ASSERT_EQ(tracker.setPeriods(training::kPeriodUs, 100000), VNX_STATUS_SUCCESS);
    const auto walking = walk(40.0, 2.0, training::kPeriodUs, 44);

    // Pressure at 10 Hz from second 10 on, once the gait is known, rising
    // 0.01 hPa per sample (a brisk climb); read at 1 hPa = 2^20.
    std::vector<std::uint8_t> onStairs;
    int pressureSamples = 0;
    vnx_ActivityTracker_Output_s out{};
    for (const auto& in : walking) {
        ASSERT_EQ(tracker.process(in, out), VNX_STATUS_SUCCESS);
        // Pressure is reported only from 10 s on, at timestamps that are multiples of 100000 µs,
        // and capped at 123 samples.
        if (in.timeUs >= 10000000 && in.timeUs % 100000 == 0 && pressureSamples < 123) {
            // Falls by 0.01 hPa per sample, ending at 998.78 hPa on sample 122; `fixedQ` scales it
            // by 2^20.
            const float hPa = 1000.0f - 0.01f * pressureSamples;
            EXPECT_EQ(vnx_ActivityTracker_reportPressure(tracker.handle, fixedQ(hPa, 20), in.timeUs),
                      VNX_STATUS_SUCCESS);
            ++pressureSamples;
        }
        if (out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION) {
            if (in.timeUs >= 10000000) {
                EXPECT_EQ(out.classification.ldaActivity, 6) << in.timeUs;
            }
            // The stairs confidence, at the index of the stairs class bit.
            const std::uint8_t c = out.classification.confidence[8];
            // Keeps only changes, so the vector records the sequence of distinct values as
            // confidence builds.
            if (onStairs.empty() || onStairs.back() != c)
                onStairs.push_back(c);
        }
    }
    EXPECT_EQ(onStairs, (std::vector<std::uint8_t>{0, 23, 90, 100}));
    // Without a classification request nothing reaches the stairs, and the
    // call still answers 0.
    Tracker idle;
    // Never enabled, yet a pressure report still answers VNX_STATUS_SUCCESS.
    EXPECT_EQ(vnx_ActivityTracker_reportPressure(idle.handle, fixedQ(1000.0f, 20), 0), VNX_STATUS_SUCCESS);
}

TEST(ActivityTracker, WatchClassifierSeesTheVibrationChannel)
{
    Tracker tracker(trackerFixtureConfig(1));
    tracker.start(kWalking, 100000);
    const vnx::activity::ActivityTracker* t = vnx::activity::trackerOf(tracker.handle);
    ASSERT_NE(t, nullptr);
    // Device kind 1 gives a watch tracker.
    EXPECT_FALSE(t->isPhone());
    runTracker(tracker, walk(10.0, 2.0, training::kPeriodUs, 45));
    const vnx::activity::LdaClassifier* lda = t->classifier().lda();
    // The watch classifier has six features.
    ASSERT_EQ(lda->featureCount(), 6);
    EXPECT_GT(lda->features()[4], 0.0f); // vibration flags summed over the window
    EXPECT_GT(lda->features()[5], 0.0f); // steps
}

/// The LDA activity and the most likely activity of each classification frame.
struct Verdicts
{
    std::vector<std::uint8_t> lda, mostLikely;
};

// Collects only the outputs that end a classification frame; they come in frame order.
Verdicts verdictsOf(const TrackerRun& run)
{
    Verdicts v;
    for (const auto& out : run.outputs) {
        if (out.valid & VNX_ACTIVITY_TRACKER_NEW_CLASSIFICATION) {
            v.lda.push_back(out.classification.ldaActivity);
            v.mostLikely.push_back(out.classification.mostLikely);
        }
    }
    return v;
}

/// Once the classifier's window of `window` frames is full: a device at
/// rest (activity 4) is still in every frame, a gait has its activity in at
/// least nine frames of ten.
void expectLdaActivity(const std::vector<std::uint8_t>& lda, std::size_t window, std::uint8_t activity)
{
    int agreeing = 0;
    // Frames before index `window` are skipped while the classifier fills its window; `window`
    // must not exceed the frame count.
    for (std::size_t f = window; f < lda.size(); ++f)
        agreeing += lda[f] == activity;
    const int frames = static_cast<int>(lda.size() - window);
    if (activity == 4) {
        EXPECT_EQ(agreeing, frames);
    } else {
        // Integer division rounds the bar down, e.g. 27 counted frames need 24 agreeing.
        EXPECT_GE(agreeing, frames * 9 / 10);
    }
}

TEST(ActivityTracker, StillDevicesAndGaitsAreClassifiedOnDevicesTheTablesNeverSaw)
{
    // Accelerometers whose gravity and noise differ from any the gait
    // classifier was trained on, phone and watch: a device at rest is not
    // walking (LDA activity 4) in every frame once the classifier's window
    // is full, and ends still; walks and runs keep their classes. (A gait
    // of 2.7 steps a second with a walk's bounce lies between the briskest
    // walks, 2.6, and the gentlest jogs, 2.8: the run is one of 2.8.)
    const Device devices[] = {{9.78f, 0.02f}, {9.83f, 0.05f}, {9.80f, 0.1f}, {9.83f, 0.1f}, {9.78f, 0.07f}};
    constexpr float kOnItsSide[3] = {0.0f, 1.0f, 0.0f};
    const struct
    {
        const char* what;
        double cadenceHz; ///< 0: at rest
        const float* direction;
        std::uint8_t activity;
    } motions[] = {
        {"flat", 0, kFlat, 4},          {"on its side", 0, kOnItsSide, 4}, {"walk 1.6 Hz", 1.6, kFlat, 6},
        {"walk 1.9 Hz", 1.9, kFlat, 6}, {"walk 2.1 Hz", 2.1, kFlat, 6},    {"run 2.8 Hz", 2.8, kFlat, 7},
        {"run 3.0 Hz", 3.0, kFlat, 7},
    };
    for (std::int32_t kind : {0, 1}) {
        const int window = kind == 0 ? training::kPhoneWindow : training::kWatchWindow;
        for (const Device& device : devices) {
            for (const auto& m : motions) {
                SCOPED_TRACE(testing::Message()
                             << (kind == 0 ? "phone, " : "watch, ") << m.what << ", gravity "
                             << device.gravityMs2 << ", noise " << device.noiseMs2);
                Tracker tracker(trackerFixtureConfig(kind));
                tracker.start(kWalking, 100000);
                // Turns the motion's pointer back into an array reference for `still()`'s
                // direction parameter.
                const float(&direction)[3] = *reinterpret_cast<const float(*)[3]>(m.direction);
                // A cadence of 0 marks a resting case; any other value builds a walk at that
                // cadence.
                const auto records = m.cadenceHz == 0
                                         ? still(60.0, training::kPeriodUs, direction, 51, 0, device)
                                         : walk(60.0, m.cadenceHz, training::kPeriodUs, 52, device);
                const Verdicts verdicts = verdictsOf(runTracker(tracker, records));
                // 60 s of 1-s frames.
                ASSERT_EQ(verdicts.lda.size(), 60u);
                expectLdaActivity(verdicts.lda, window, m.activity);
                EXPECT_EQ(verdicts.mostLikely.back(), m.activity);
            }
        }
    }
}

TEST(ActivityTracker, TheStepFixturesWalkIsWalkingInTwoSecondFrames)
{
    // The walk of the step tests (2 Hz, 2.5 m/s^2 on the norm) at 25 Hz in
    // 2-s frames: a frame holds twice the steps of a 1-s frame, which read
    // as running while the gait features counted steps per frame.
    for (std::int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "phone" : "watch");
        // Two-second frames: 60 s gives 30 frames, as asserted below.
        Tracker tracker(trackerFixtureConfig(kind, 2000000));
        tracker.start(kWalking, 100000);
        const Verdicts verdicts = verdictsOf(runTracker(tracker, walk(60.0, 2.0, training::kPeriodUs, 46)));
        ASSERT_EQ(verdicts.lda.size(), 30u);
        expectLdaActivity(verdicts.lda, kind == 0 ? training::kPhoneWindow : training::kWatchWindow, 6);
    }
}

TEST(ActivityTracker, WatchHeldStillOnAWalkIsWalkingAtEveryWindowAndRate)
{
    // A wrist held against the body (or a watch on a bag strap) meets the
    // gait's vertical bounce alone: 2 Hz, 2.5 m/s^2, sensor noise 0.02
    // m/s^2, no arm swing and no sway. At every window length a watch
    // accepts and every rate the tables were made for, that is walking (LDA
    // activity 6) in most frames once the window is full, and the same watch
    // at rest is still (4) in every frame.
    constexpr float kOnItsSide[3] = {0.0f, 1.0f, 0.0f};
    const Device quiet{9.81f, 0.02f};
    const Device noisy{9.83f, 0.1f};
    // Every window length from 1 to the largest a watch accepts.
    for (std::uint8_t window = 1; window <= training::kWatchWindow; ++window) {
        for (std::int32_t periodUs : training::kRunPeriodsUs) {
            const struct
            {
                const char* what;
                std::vector<vnx_Mobile_Output_s> records;
                std::uint8_t activity;
            } motions[] = {
                {"walk", walk(30.0, 2.0, periodUs, 61, quiet), 6},
                {"flat", still(30.0, periodUs, kFlat, 62, 0, quiet), 4},
                {"on its side, noisy", still(30.0, periodUs, kOnItsSide, 63, 0, noisy), 4},
            };
            for (const auto& m : motions) {
                SCOPED_TRACE(testing::Message()
                             << m.what << ", window " << int(window) << ", " << periodUs << " us");
                auto config = trackerFixtureConfig(1);
                // Only the classifier's window changes from the watch fixture.
                config.innards.classifier.lda.windowLength = window;
                Tracker tracker(config);
                tracker.enable(kWalking, 100000);
                ASSERT_EQ(tracker.setPeriods(periodUs), VNX_STATUS_SUCCESS);
                const Verdicts verdicts = verdictsOf(runTracker(tracker, m.records));
                // 30 s of 1-s frames at every rate.
                ASSERT_EQ(verdicts.lda.size(), 30u);
                expectLdaActivity(verdicts.lda, window, m.activity);
            }
        }
    }
}

TEST(ActivityTracker, ProcessAllocatesNothing)
{
    Tracker tracker;
    // All 511 classes at 10000 µs, the 100-Hz period in-vehicle asks for.
    tracker.enable(511, 100000, 0, 10000);
    ASSERT_EQ(tracker.setPeriods(10000), VNX_STATUS_SUCCESS);
    const auto records = walk(10.0, 2.0, 10000);
    vnx_ActivityTracker_Output_s out{};
    // Counts allocations made inside the lambda only; setup and the record building above are
    // outside it.
    const long allocations = vnx::test::allocationsDuring([&] {
        for (const auto& in : records) {
            tracker.process(in, out);
            // Pressure is reported on every sample, so the pressure path is inside the counted
            // region too.
            vnx_ActivityTracker_reportPressure(tracker.handle, 0, in.timeUs);
        }
    });
    // Neither processing nor pressure reports may allocate once the tracker is set up.
    EXPECT_EQ(allocations, 0);
}

} // namespace activityTracker_test
