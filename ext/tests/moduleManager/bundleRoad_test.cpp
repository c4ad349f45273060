// The desktop client's chain in the host: an ExtendedBundle on a still
// presenter, one stored sample and one tick at a time.

#include <gtest/gtest.h>

#include "hostFixture.h"
#include "support/MotionTrace.h"
#include "support/allocationCounter.h"
#include "support/fusionScenarios.h"

namespace vnx::testsupport {
namespace {

// Tests that drive a hosted ExtendedBundle module (config value 65) with a synthetic
// still-presenter trace, storing each sample with process(count, outputs, formats) and then
// ticking with process(). The first test checks that each sample gives one output batch at its
// tick, with five records of fixed types, one ready call and no overwritten-samples status. The
// second test rebuilds the host for each Format variant, warms it up for ten samples, then checks
// that storing and ticking allocate nothing.
constexpr uint8_t kExtendedBundle = 65;

class BundleRoad : public HostTest
{
  protected:
    /// One sample with the 6AG record's Format, or without a Format array.
    int send(const MotionSample& sample, bool withFormats = true)
    {
        // Re-initialised on every call, so each sample carries a button record with zero activity
        // next to the motion record.
        vnx_ButtonActivity_initOutput(&buttons_);
        buttons_.activity = 0;
        const vnx_StructOutput_s* outputs[] = {&sample.output6AG.output, &buttons_.output};
        // Paired with outputs by index: only the motion record has a Format, and without formats
        // the whole array is passed as null.
        const vnx_StructFormat_s* formats[] = {&sample.format6AG, nullptr};
        return host_->process(2, outputs, withFormats ? formats : nullptr);
    }

    // Built once per fixture; tests pass its head to setScd before starting the module, so the
    // module's init sees it.
    const scdGen4Float_s scd_ = realisticDevice().build();
    vnx_ButtonActivity_Output_s buttons_;
};

TEST_F(BundleRoad, EverySampleGivesOneOutputBatchOfTheBundlesFiveRecords)
{
    host_->setScd(&scd_.head);
    ASSERT_EQ(host(kExtendedBundle), 0);
    MotionTrace trace(scd_, realisticNoise(11, {0.002, 0.001, -0.003}));
    trace.still(4.0);
    int samples = 0;
    for (const MotionSample* sample = trace.next(); sample != nullptr; sample = trace.next()) {
        ASSERT_EQ(send(*sample), 0);
        // Storing alone must not report: the count still equals the samples ticked so far.
        ASSERT_EQ(device_.outputs.size(), static_cast<size_t>(samples)) << "reported at the tick only";
        // The tick's result is only required to be at most zero.
        ASSERT_LE(host_->process(), 0);
        ++samples;
        ASSERT_EQ(device_.outputs.size(), static_cast<size_t>(samples));
        ASSERT_EQ(device_.outputs.back().types, (std::vector<uint8_t>{4, 3, 9, 5, 13}));
    }
    EXPECT_EQ(samples, trace.sampleCount());
    EXPECT_EQ(device_.readyCalls, 1);
    EXPECT_TRUE(device_.deviceStatuses(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN).empty());
}

TEST_F(BundleRoad, ASampleAllocatesNothingOnceTheStoresHaveTheirShape)
{
    // Clients may send a Format array or none.
    for (const bool withFormats : {true, false}) {
        SCOPED_TRACE(withFormats ? "with formats" : "without formats");
        // A fresh host per variant, so the warm-up of one case cannot shape the stores of the
        // other.
        dropHost(host_);
        host_ = makeHost(device_);
        device_.keepBatches = true;
        // Reset before warm-up, so the count checked below covers the ten warm-up samples plus the
        // measured ones.
        device_.outputCalls = 0;
        host_->setScd(&scd_.head);
        ASSERT_EQ(host(kExtendedBundle), 0);
        MotionTrace trace(scd_, realisticNoise(12, {0.001, 0.0, 0.002}));
        trace.still(1.0).turn({0, 0, 1}, 0.8, 2.0).still(1.0);
        const MotionSample* sample = trace.next();
        // Ten warm-up samples, the same ten added to the expected output calls below.
        for (int warmUp = 0; warmUp < 10 && sample != nullptr; ++warmUp, sample = trace.next()) {
            send(*sample, withFormats);
            host_->process();
        }
        // The device asks for the interface to be matched on every sample.
        ASSERT_EQ(deviceConfig(0).inputId, -1);
        // Batch keeping is turned off before counting, so the stub device's storing of batches
        // stays out of the allocation count.
        device_.keepBatches = false;
        long allocations = 0;
        int samples = 0;
        for (; sample != nullptr; sample = trace.next()) {
            allocations += vnx::test::allocationsDuring([&] {
                send(*sample, withFormats);
                host_->process();
            });
            ++samples;
        }
        // The trace lasts 1 + 2 + 1 = 4 s, about 500 samples at the 8 ms period, which leaves
        // about 490 after warm-up.
        EXPECT_GT(samples, 400);
        EXPECT_EQ(device_.outputCalls, samples + 10);
        // The message names which allocators were counted, depending on countsCAllocations().
        EXPECT_EQ(allocations, 0) << (vnx::test::countsCAllocations() ? "operator new, malloc and calloc"
                                                                      : "operator new");
    }
}

} // namespace
} // namespace vnx::testsupport
