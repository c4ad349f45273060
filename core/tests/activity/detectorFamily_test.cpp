// The behaviour every member of the detector family shares, checked through
// each member's exported functions: period negotiation, enabling and
// disabling, the instance pool, the common steps of process and the
// instance's logger node.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>

#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "detectorApis.h"
#include "support/allocationCounter.h"
#include "support/handleCycles.h"
#include "support/mobileOutputs.h"

namespace {

using vnx::activity::DetectorMember;
using vnx::activity::detectorMember;
using vnx::testsupport::accelerometerRecord;
using namespace vnx::activitytest;

// Every slot is set to 7777 and only the accelerometer slot to the given value, so after a call a
// test can tell whether any other slot was written.
vnx_Mobile_VirtualSensorPeriods_s periodsWithAccelerometer(std::int32_t accelerometerUs)
{
    vnx_Mobile_VirtualSensorPeriods_s periods{};
    for (std::int32_t& p : periods.periodUs)
        p = 7777; // other slots belong to other sensors and must stay
    periods.periodUs[VNX_MOBILE_ACCELEROMETER] = accelerometerUs;
    return periods;
}

// The search resumes one character past each hit, so matches may overlap: "aa" occurs twice in
// "aaa".
int occurrences(const std::string& text, const std::string& word)
{
    int count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Each test starts with one live instance built from the member's defaults. TearDown finalizes
// only that one, so a test that makes more instances must finalize them itself.
template <class Api> class DetectorFamilyTest : public ::testing::Test
{
  protected:
    using Handle = typename Api::Handle;
    using Config = typename Api::Config;

    void SetUp() override
    {
        ASSERT_EQ(Api::defaults(&config_), VNX_STATUS_SUCCESS);
        ASSERT_EQ(Api::initialize(&handle_, &config_), VNX_STATUS_SUCCESS);
        ASSERT_NE(handle_, nullptr);
    }
    // The status is ignored because a test may already have left the handle in any state.
    void TearDown() override { Api::finalize(handle_); }

    // The member's expected values (version, period limits) come from a table keyed by the traits'
    // DetectorId, not from the detector itself.
    const DetectorMember& member() const { return detectorMember(Api::kId); }

    /// Enabled and running at the member's own period.
    void start()
    {
        // Asking with 0 makes enable write the member's maximum into the record, and that same
        // record is then granted back, so the detector runs at exactly the period it asked for.
        auto periods = periodsWithAccelerometer(0);
        ASSERT_EQ(Api::enable(handle_, 1, &periods), VNX_STATUS_SUCCESS);
        ASSERT_EQ(Api::setInputPeriods(handle_, &periods), VNX_STATUS_SUCCESS);
    }

    std::int32_t effective(std::int32_t accelerometerUs)
    {
        const auto periods = periodsWithAccelerometer(accelerometerUs);
        // Primed with -12345 so a call that succeeds without writing out shows up as a mismatch.
        std::int32_t out = -12345;
        EXPECT_EQ(Api::effective(handle_, &periods, &out), VNX_STATUS_SUCCESS);
        return out;
    }

    // Whatever the returned status, process must clear the flag (primed to 7) and copy the
    // record's time 0x12345678 into the output. This checks that these common steps run even when
    // the record itself is left pending.
    int processOne(std::uint32_t validBits = VNX_MOBILE_BIT_ACCELEROMETER)
    {
        vnx_Mobile_Output_s in = accelerometerRecord(0x12345678u, {0.0f, 0.0f, 9.81f});
        in.validBits = validBits;
        vnx_Detector_Output_s out{0, 0};
        std::uint8_t flag = 7;
        const int status = Api::process(handle_, &in, &out, &flag);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(out.timeUs, 0x12345678u);
        return status;
    }

    Config config_{};
    Handle handle_ = nullptr;
};

using Members = ::testing::Types<TapApi, SleepApi, ShakeAccApi, FlipApi, TiltApi, PickUpApi, CircleApi>;
// Each TYPED_TEST below runs once per member listed in Members.
TYPED_TEST_SUITE(DetectorFamilyTest, Members);

TYPED_TEST(DetectorFamilyTest, VersionIsTheMembersOwn)
{
    EXPECT_EQ(TypeParam::version(), this->member().version);
}

TYPED_TEST(DetectorFamilyTest, EnableAsksForTheMaximumUnlessAFasterPeriodIsRequested)
{
    const std::int32_t max = this->member().maxPeriodUs;
    // Members flagged negativeRequestTakesMaximum turn a negative request into the maximum; the
    // others write the -5 back as given.
    const std::int32_t negativeAnswer = this->member().negativeRequestTakesMaximum ? max : -5;
    const struct
    {
        std::int32_t requested;
        std::int32_t written;
    } cases[] = {{0, max},       {1, 1},           {max / 2, max / 2},  {max, max},
                 {max + 1, max}, {INT32_MAX, max}, {-5, negativeAnswer}};
    for (const auto& c : cases) {
        auto periods = periodsWithAccelerometer(c.requested);
        EXPECT_EQ(TypeParam::enable(this->handle_, 1, &periods), VNX_STATUS_SUCCESS);
        EXPECT_EQ(periods.periodUs[VNX_MOBILE_ACCELEROMETER], c.written) << "requested " << c.requested;
        // Every slot from 1 on must still hold 7777, so enable writes no sensor slot other than
        // the accelerometer's.
        for (int slot = 1; slot < VNX_MOBILE_VIRTUAL_SENSOR_COUNT; ++slot)
            EXPECT_EQ(periods.periodUs[slot], 7777);
    }
}

// Only grants from 1 to acceptedMaxUs are accepted. Zero, negatives and anything above the limit
// return VNX_STATUS_ARRAY_SIZE_MISMATCH.
TYPED_TEST(DetectorFamilyTest, SetInputPeriodsAcceptsOnlyTheMembersRange)
{
    const std::int32_t limit = this->member().acceptedMaxUs;
    const struct
    {
        std::int32_t periodUs;
        int status;
    } cases[] = {{1, VNX_STATUS_SUCCESS},
                 {limit, VNX_STATUS_SUCCESS},
                 {limit + 1, VNX_STATUS_ARRAY_SIZE_MISMATCH},
                 {0, VNX_STATUS_ARRAY_SIZE_MISMATCH},
                 {-1, VNX_STATUS_ARRAY_SIZE_MISMATCH},
                 {INT32_MIN, VNX_STATUS_ARRAY_SIZE_MISMATCH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodUs);
        auto request = periodsWithAccelerometer(0);
        // Re-enabled before each case because a refused grant leaves the detector disabled, and
        // the next case must start from an enabled one.
        ASSERT_EQ(TypeParam::enable(this->handle_, 1, &request), VNX_STATUS_SUCCESS);
        const auto granted = periodsWithAccelerometer(c.periodUs);
        EXPECT_EQ(TypeParam::setInputPeriods(this->handle_, &granted), c.status);
        if (c.status == VNX_STATUS_SUCCESS) {
            // An accepted accelerometer period becomes the effective output period one for one.
            EXPECT_EQ(this->effective(c.periodUs), c.periodUs);
        } else {
            // Refused: disabled until the next enable call.
            EXPECT_EQ(this->effective(c.periodUs), 0);
            EXPECT_EQ(this->processOne(), VNX_STATUS_ASYNC_PENDING);
        }
    }
}

// A disabled detector accepts a valid grant without error, yet reports output period 0 and leaves
// every record pending. Round 0 checks a fresh instance; start then runs it, and the enable with
// output period 0 disables it again for round 1.
TYPED_TEST(DetectorFamilyTest, DisabledDetectorIgnoresPeriodsAndSamples)
{
    const auto valid = periodsWithAccelerometer(this->member().maxPeriodUs);
    // Fresh from initialize, and again after the enable call with 0.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(TypeParam::setInputPeriods(this->handle_, &valid), VNX_STATUS_SUCCESS);
        EXPECT_EQ(this->effective(this->member().maxPeriodUs), 0);
        EXPECT_EQ(this->processOne(), VNX_STATUS_ASYNC_PENDING);
        this->start();
        auto periods = periodsWithAccelerometer(0);
        EXPECT_EQ(TypeParam::enable(this->handle_, 0, &periods), VNX_STATUS_SUCCESS);
        EXPECT_EQ(periods.periodUs[VNX_MOBILE_ACCELEROMETER], 0) << "disabling asks for nothing";
    }
}

TYPED_TEST(DetectorFamilyTest, RecordWithoutAccelerometerSampleIsNotProcessed)
{
    this->start();
    // Even while running, a record whose valid bits lack the accelerometer bit stays pending.
    EXPECT_EQ(this->processOne(VNX_MOBILE_BIT_GRAVITY | VNX_MOBILE_BIT_ROTATION_VECTOR),
              VNX_STATUS_ASYNC_PENDING);
}

// Finalize answers 1 for a live handle and for null, and 0 for an already finalized handle or for
// an address that never was a handle.
TYPED_TEST(DetectorFamilyTest, FinalizeAnswersOnceForALiveHandle)
{
    typename TypeParam::Handle other = nullptr;
    ASSERT_EQ(TypeParam::initialize(&other, &this->config_), VNX_STATUS_SUCCESS);
    ASSERT_NE(other, this->handle_);
    EXPECT_EQ(TypeParam::finalize(other), 1);
    EXPECT_EQ(TypeParam::finalize(other), 0);
    EXPECT_EQ(TypeParam::finalize(nullptr), 1);
    int notADetector = 0;
    EXPECT_EQ(TypeParam::finalize(reinterpret_cast<typename TypeParam::Handle>(&notADetector)), 0);
}

TYPED_TEST(DetectorFamilyTest, CallsOnAHandleThatIsNotLiveAreRefused)
{
    using Handle = typename TypeParam::Handle;
    Handle gone = nullptr;
    ASSERT_EQ(TypeParam::initialize(&gone, &this->config_), VNX_STATUS_SUCCESS);
    ASSERT_EQ(TypeParam::finalize(gone), 1);
    auto periods = periodsWithAccelerometer(0);
    std::int32_t outputPeriod = 0;
    vnx_Mobile_Output_s in = accelerometerRecord(1, {0, 0, 9.81f});
    vnx_Detector_Output_s out{};
    std::uint8_t flag = 0;
    int onTheStack = 0;
    const auto live = reinterpret_cast<std::uintptr_t>(this->handle_);
    // Each entry differs from a live handle, and all four calls must refuse every one of them with
    // VNX_STATUS_INVALID_PARAMETER.
    const Handle notHandles[] = {
        gone,
        nullptr,
        // The live instance's own address is not its handle.
        reinterpret_cast<Handle>(TypeParam::Family::instance(this->handle_)),
        reinterpret_cast<Handle>(&onTheStack),
        reinterpret_cast<Handle>(live + 1),             // a slot never handed out
        reinterpret_cast<Handle>(live + (1ull << 32)),  // a later generation of the live one
        reinterpret_cast<Handle>(~std::uintptr_t{0}),
    };
    for (const Handle h : notHandles) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
        EXPECT_EQ(TypeParam::enable(h, 1, &periods), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(TypeParam::setInputPeriods(h, &periods), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(TypeParam::effective(h, &periods, &outputPeriod), VNX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(TypeParam::process(h, &in, &out, &flag), VNX_STATUS_INVALID_PARAMETER);
    }
    // None of the refused enable calls wrote into periods, so the accelerometer slot still holds
    // its 0.
    EXPECT_EQ(periods.periodUs[VNX_MOBILE_ACCELEROMETER], 0);
    // Starts at index 2 because gone was already finalized and nullptr is answered with 1, so only
    // the rest are expected to give 0.
    for (std::size_t i = 2; i < std::size(notHandles); ++i)
        EXPECT_EQ(TypeParam::finalize(notHandles[i]), 0) << i;
    // Null records on a live handle are refused too.
    EXPECT_EQ(TypeParam::enable(this->handle_, 1, nullptr), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::process(this->handle_, nullptr, &out, &flag), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::process(this->handle_, &in, nullptr, &flag), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::defaults(nullptr), VNX_STATUS_INVALID_PARAMETER);
}

TYPED_TEST(DetectorFamilyTest, ALiveHandleOfAnotherMemberIsRefused)
{
    // Both instances are live: each member's calls refuse the other's handle,
    // and a finalize through the wrong member leaves the instance alive.
    using Other = std::conditional_t<std::is_same_v<TypeParam, TapApi>, SleepApi, TapApi>;
    typename Other::Config otherConfig{};
    ASSERT_EQ(Other::defaults(&otherConfig), VNX_STATUS_SUCCESS);
    typename Other::Handle other = nullptr;
    ASSERT_EQ(Other::initialize(&other, &otherConfig), VNX_STATUS_SUCCESS);
    const auto otherAsThis = reinterpret_cast<typename TypeParam::Handle>(other);
    const auto thisAsOther = reinterpret_cast<typename Other::Handle>(this->handle_);
    auto periods = periodsWithAccelerometer(0);
    EXPECT_EQ(TypeParam::enable(otherAsThis, 1, &periods), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Other::enable(thisAsOther, 1, &periods), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::finalize(otherAsThis), 0);
    EXPECT_EQ(Other::finalize(thisAsOther), 0);
    // The other member's instance survived both wrong-member finalizes, so its own finalize still
    // answers 1.
    EXPECT_EQ(Other::finalize(other), 1);
    // This member's instance is also unaffected by the calls made with the other member's handle.
    EXPECT_EQ(TypeParam::enable(this->handle_, 1, &periods), VNX_STATUS_SUCCESS);
}

TYPED_TEST(DetectorFamilyTest, AFinalizedHandleNeverNamesALaterInstance)
{
    using Handle = typename TypeParam::Handle;
    Handle gone = nullptr;
    ASSERT_EQ(TypeParam::initialize(&gone, &this->config_), VNX_STATUS_SUCCESS);
    ASSERT_EQ(TypeParam::finalize(gone), 1);
    // The next instance may well be placed where the finalized one was.
    Handle next = nullptr;
    ASSERT_EQ(TypeParam::initialize(&next, &this->config_), VNX_STATUS_SUCCESS);
    const std::int32_t max = this->member().maxPeriodUs;
    auto running = periodsWithAccelerometer(max);
    ASSERT_EQ(TypeParam::enable(next, 1, &running), VNX_STATUS_SUCCESS);
    // next now runs at the maximum, so a stray call through gone would show as a changed effective
    // period.
    ASSERT_EQ(TypeParam::setInputPeriods(next, &running), VNX_STATUS_SUCCESS);

    // Each of these would disable or read the new instance if it reached it.
    auto off = periodsWithAccelerometer(0);
    // One past acceptedMaxUs would be refused and, if it reached next, leave next disabled.
    const auto tooSlow = periodsWithAccelerometer(this->member().acceptedMaxUs + 1);
    std::int32_t outputPeriod = -7;
    vnx_Mobile_Output_s in = accelerometerRecord(1, {0, 0, 9.81f});
    vnx_Detector_Output_s out{};
    std::uint8_t flag = 0;
    EXPECT_EQ(TypeParam::enable(gone, 0, &off), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::setInputPeriods(gone, &tooSlow), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::effective(gone, &running, &outputPeriod), VNX_STATUS_INVALID_PARAMETER);
    // The refused call must not write its output, so the -7 is still there.
    EXPECT_EQ(outputPeriod, -7);
    EXPECT_EQ(TypeParam::process(gone, &in, &out, &flag), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TypeParam::finalize(gone), 0);

    EXPECT_EQ(TypeParam::effective(next, &running, &outputPeriod), VNX_STATUS_SUCCESS);
    EXPECT_EQ(outputPeriod, max) << "the new instance is still enabled at its period";
    EXPECT_EQ(TypeParam::finalize(next), 1);
}

TYPED_TEST(DetectorFamilyTest, TenThousandCyclesNeverHandBackAnEarlierHandle)
{
    // Over 10000 initialize/finalize cycles, each finalize answering 1, the count from
    // reusedHandles must be 0.
    const int reused = vnx::testsupport::reusedHandles(
        10000,
        [&] {
            typename TypeParam::Handle h = nullptr;
            EXPECT_EQ(TypeParam::initialize(&h, &this->config_), VNX_STATUS_SUCCESS);
            return h;
        },
        [](typename TypeParam::Handle h) { EXPECT_EQ(TypeParam::finalize(h), 1); });
    EXPECT_EQ(reused, 0);
}

TYPED_TEST(DetectorFamilyTest, RunningOutOfMemoryLeavesTheHandleAlone)
{
    // An arbitrary non-null marker: a failed initialize must neither clear nor overwrite the
    // caller's handle.
    auto* const marker = reinterpret_cast<typename TypeParam::Handle>(0x1234);
    typename TypeParam::Handle handle = marker;
    int status = 0;
    {
        // Failures last only while failing is in scope, so the expectations below run with normal
        // allocation.
        vnx::test::FailingAllocations failing;
        status = TypeParam::initialize(&handle, &this->config_);
    }
    EXPECT_EQ(status, VNX_STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(handle, marker);
}

TYPED_TEST(DetectorFamilyTest, EachInstanceHasALoggerNodeThatGoesWithIt)
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    const std::string block = std::string("{log in ") + TypeParam::kLoggerBlock + "}";
    // Counted before and after rather than assumed zero, because the fixture's own instance and
    // any other live instances already add their nodes.
    const int before = occurrences(nodes.toString(), block);
    typename TypeParam::Handle other = nullptr;
    ASSERT_EQ(TypeParam::initialize(&other, &this->config_), VNX_STATUS_SUCCESS);
    // The node manager is keyed by the instance address, which Family::instance gives from the
    // handle; the handle value itself is not that address.
    const void* instance = TypeParam::Family::instance(other);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(nodes.getNode(instance), nullptr);
    EXPECT_EQ(occurrences(nodes.toString(), block), before + 1);
    ASSERT_EQ(TypeParam::finalize(other), 1);
    // Finalize removes the node, so looking up the same address afterwards finds none and the
    // count of this member's block falls back.
    EXPECT_EQ(nodes.getNode(instance), nullptr);
    EXPECT_EQ(occurrences(nodes.toString(), block), before);
}

} // namespace
