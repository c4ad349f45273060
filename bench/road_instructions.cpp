// The engine's roads sample after sample over the bench trace, for counting
// their instructions: bench/instructions.sh runs this program under
// callgrind and collects only what measuredSteps executes, so the set-up,
// the trace and the first sample are left out. Instruction counts do not
// depend on the machine's load, unlike the times of the benchmarks.
//
//   bench_road_instructions ROAD [--samples N]
//
// ROAD is one of
//   main_road      SensorFusion on raw counts (interface 5), as bench_sensor_fusion
//   mobile_road    the mobile fusion engine through vnx_Mobile_* (six axes)
//   desktop_chain  vnx_Device_sendInput and vnx_Domain_process on the desktop
//                  client's device, as bench_main_road
//   still_main_road, still_mobile_road
//                  the main and the mobile road on the device lying still
//                  (benchStill), where the rest evidence runs every sample
// and N (default: the whole trace) the samples to run after the first.
// Prints "name: value" lines: samples, failed_calls, allocations_per_sample.
// Learned calibration goes to a fresh folder, so no earlier run changes the
// road.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engineLibraries.h"
#include "mainRoads.h"
#include "support/allocationCounter.h"
#include "support/fusionDrivers.h"

namespace {

using vnx::bench::Trace;
using vnx::bench::trace;

struct Road
{
    virtual ~Road() = default;
    /// One sample; 0 on success.
    virtual int step() = 0;
    /// Samples left after the first.
    virtual long remaining() const = 0;
};

/// SensorFusion alone; its first sample runs in the set-up.
struct FusionRoad final : Road
{
    explicit FusionRoad(const Trace& samples) : road(samples), count(samples.samples.size()) { road.step(); }
    int step() override { return road.step(); }
    long remaining() const override { return static_cast<long>(count) - 1; }
    vnx::bench::FusionAlone road;
    std::size_t count;
};

/// The desktop client's device, which runs its first sample when it starts.
struct DesktopRoad final : Road
{
    int step() override { return road.step(); }
    long remaining() const override { return static_cast<long>(trace().samples.size()) - 1; }
    vnx::bench::DeviceRoad road;
};

/// The mobile engine fed as a six-axis client feeds it (MobileDriver).
struct MobileRoad final : Road
{
    explicit MobileRoad(Trace::Motion made) : driver(trace().scd)
    {
        vnx::testsupport::MotionTrace motion = made(trace().scd);
        samples.reserve(trace().samples.size());
        for (const vnx::testsupport::MotionSample& sample : motion)
            samples.push_back(sample);
        driver.process(samples[next++]);
    }
    int step() override { return driver.process(samples[next++]); }
    long remaining() const override { return static_cast<long>(samples.size()) - 1; }

    vnx::testsupport::MobileDriver driver;
    std::vector<vnx::testsupport::MotionSample> samples;
    std::size_t next = 0;
};

/// The steps whose instructions are counted; kept out of line so callgrind
/// can find it by name.
[[gnu::noinline]] int measuredSteps(Road& road, long count)
{
    int failures = 0;
    for (long i = 0; i < count; ++i)
        failures += road.step() != 0;
    return failures;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_road_instructions "
                         "main_road|mobile_road|desktop_chain|still_main_road|still_mobile_road [--samples N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string name = argv[1];
    long samples = -1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc)
            samples = std::atol(argv[++i]);
        else
            return usage();
    }

    char folder[] = "/tmp/bench_road_instructions.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("VNX_DCD_PATH", folder, 1);
    vnx::bench::startLibraries();
    trace();

    std::unique_ptr<Road> road;
    if (name == "main_road")
        road = std::make_unique<FusionRoad>(trace());
    else if (name == "mobile_road")
        road = std::make_unique<MobileRoad>(vnx::bench::benchMotion);
    else if (name == "desktop_chain")
        road = std::make_unique<DesktopRoad>();
    else if (name == "still_main_road")
        road = std::make_unique<FusionRoad>(vnx::bench::stillTrace());
    else if (name == "still_mobile_road")
        road = std::make_unique<MobileRoad>(vnx::bench::benchStill);
    else
        return usage();

    const long count = samples < 0 || samples > road->remaining() ? road->remaining() : samples;
    const long before = vnx::test::allocationCount();
    const int failures = measuredSteps(*road, count);
    const long allocations = vnx::test::allocationCount() - before;
    road.reset();
    std::filesystem::remove_all(folder);

    std::printf("samples: %ld\n", count);
    std::printf("failed_calls: %d\n", failures);
    std::printf("allocations_per_sample: %g\n", static_cast<double>(allocations) / static_cast<double>(count));
    return 0;
}
