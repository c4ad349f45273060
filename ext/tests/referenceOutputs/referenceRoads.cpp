/*
 * Drives each road over a trace sample by sample and feeds every answer, record and calibration
 * block to a RoadDigests. Before each sample, TraceClock moves the shared SteppedClock, and
 * startSample marks where that sample's outputs begin. On the sample at index restartAfter, each
 * road takes what it has learned and starts again from it. Anything before the first startSample
 * is tallied with the first block.
 */
#include "referenceRoads.h"

#include <array>
#include <cstring>
#include <memory>

#include "support/desktopDevice.h"
#include "support/fusionDrivers.h"

namespace vnx::reference {

namespace {

using testsupport::MotionSample;

/// Moves the engine clock to each sample's time: by the periods its
/// counter says passed since the one before (a lost sample or a pause
/// included).
class TraceClock
{
  public:
    TraceClock(testsupport::SteppedClock& clock, const ReferenceTrace& trace)
        : clock_(clock), periodNs_(static_cast<std::uint64_t>(trace.motion.periodS() * 1e9 + 0.5))
    {
    }
    void reach(const MotionSample& sample)
    {
        const auto counter = static_cast<std::uint32_t>(sample.sampleNumber);
        // The first sample advances one period. After that, the unsigned difference spans wraps:
        // last_ 0xFFFFFFFF and counter 1 give 2 periods, and a counter jump from 10 to 14 gives 4
        // periods.
        clock_.advanceNs(periodNs_ * (started_ ? counter - last_ : 1u));
        last_ = counter;
        started_ = true;
    }

  private:
    testsupport::SteppedClock& clock_;
    std::uint64_t periodNs_;
    std::uint32_t last_ = 0;
    bool started_ = false;
};

} // namespace

RoadDigests runMainRoad(ReferenceTrace& trace, testsupport::SteppedClock& clock)
{
    RoadDigests digests("main_road", trace.name);
    TraceClock time(clock, trace);
    testsupport::SensorFusionDriver driver;
    // Comes before the first startSample, so this answer belongs to the set-up and is counted in
    // the first block.
    digests.addAnswer(driver.init(trace.scd));
    long index = 0;
    for (const MotionSample& sample : trace.motion) {
        time.reach(sample);
        digests.startSample();
        digests.addAnswer(driver.process(sample, buttonsAt(index)));
        for (const vnx_StructOutput_s* output : driver.outputs())
            digests.addRecord(*output);
        // Compares the index before the increment, so the restart follows sample restartAfter
        // exactly. With -1, no index matches and there is no restart.
        if (index++ == trace.restartAfter) {
            dcdAlg49AxisFixed_s learned;
            digests.addAnswer(driver.dcd(learned));
            digests.addCalibration(&learned, sizeof learned);
            // Re-initialises the same driver, passing the header of the block just learned.
            digests.addAnswer(driver.init(trace.scd, &learned.head));
        }
    }
    return digests;
}

RoadDigests runMobileRoad(ReferenceTrace& trace, testsupport::SteppedClock& clock)
{
    RoadDigests digests("mobile_road", trace.name);
    TraceClock time(clock, trace);
    // Captures nothing and gets the digests through `user`. The same callback is registered again
    // on the new driver after a restart.
    const auto observe = [](void* user, int status, const vnx_Mobile_Output_s& out) {
        auto* d = static_cast<RoadDigests*>(user);
        d->addAnswer(status);
        d->addMobileOutput(out);
    };
    auto driver = std::make_unique<testsupport::MobileDriver>(trace.scd);
    digests.addAnswer(driver->initStatus());
    driver->observeOutputs(observe, &digests);
    long index = 0;
    for (const MotionSample& sample : trace.motion) {
        time.reach(sample);
        digests.startSample();
        digests.addAnswer(driver->process(sample));
        if (index++ == trace.restartAfter) {
            // Zeroed first, so bytes that dcd leaves unwritten are still the same on every run.
            std::array<std::uint8_t, sizeof(dcdAlg49AxisFixed_s)> learned{};
            digests.addAnswer(driver->dcd(learned.data(), learned.size()));
            digests.addCalibration(learned.data(), learned.size());
            driver.reset(); // one engine at a time, as a client restarts it
            driver = std::make_unique<testsupport::MobileDriver>(trace.scd, learned.data(), learned.size());
            digests.addAnswer(driver->initStatus());
            driver->observeOutputs(observe, &digests);
        }
    }
    return digests;
}

RoadDigests runDesktopChain(ReferenceTrace& trace, testsupport::SteppedClock& clock)
{
    RoadDigests digests("desktop_chain", trace.name);
    TraceClock time(clock, trace);
    // Each callback tallies the count and the result as answers, then each record it has; null
    // entries are skipped.
    const auto observe = [](void* user, size_t n, const vnx_StructOutput_s** outputs, int result) {
        auto* d = static_cast<RoadDigests*>(user);
        d->addAnswer(static_cast<int>(n));
        d->addAnswer(result);
        for (size_t i = 0; i < n; ++i)
            if (outputs[i] != nullptr)
                d->addRecord(*outputs[i]);
    };
    auto device = std::make_unique<testsupport::DesktopDevice>(trace.scd);
    device->observeOutputs(observe, &digests);
    bool started = false;
    long index = 0;
    for (const MotionSample& sample : trace.motion) {
        time.reach(sample);
        digests.startSample();
        if (!started) {
            // The device's first sample runs as it starts.
            digests.addAnswer(device->start(sample.output6AG, sample.format6AG, false));
            started = true;
        } else {
            // Buttons go with every later sample, using the same index pattern as the main road.
            digests.addAnswer(device->step(sample.output6AG, sample.format6AG, buttonsAt(index)));
        }
        if (index++ == trace.restartAfter) {
            // Closing the device keeps what it learned in the calibration
            // store; the same device opened again starts from it.
            device.reset();
            device = std::make_unique<testsupport::DesktopDevice>(trace.scd);
            device->observeOutputs(observe, &digests);
            // Makes the next sample go through start on the reopened device.
            started = false;
        }
    }
    return digests;
}

} // namespace vnx::reference
