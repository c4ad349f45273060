// The engine's whole main road per sample, as the desktop client drives it:
// vnx_Device_sendInput, then vnx_Domain_process, on a ManualDevice hosting
// the ExtendedPipeBundle (type 102) with the client's cursor settings and
// display bounds, over the same trace as bench_sensor_fusion. SensorFusion
// alone runs on the same samples in the same program, so the cost of the
// chain beyond fusion (the aim: under 1 us per sample) is the difference.
// Reported: mean and p99 ns per sample of both, their difference, and heap
// allocations per sample after start-up.

#include <benchmark/benchmark.h>

#include <vector>

#include "benchRoad.h"
#include "engineLibraries.h"
#include "mainRoads.h"

namespace {

using vnx::bench::DeviceRoad;
using vnx::bench::FusionAlone;
using vnx::bench::startLibraries;
using vnx::bench::trace;

void BM_DeviceRoadSample(benchmark::State& state)
{
    startLibraries();
    DeviceRoad road;
    runRoad(state, road);
    state.counters["outputs"] = static_cast<double>(road.outputs());
    state.counters["failed_calls"] += road.failures();
}
BENCHMARK(BM_DeviceRoadSample);

void BM_DeviceRoadSampleWithLinearGesture(benchmark::State& state)
{
    startLibraries();
    DeviceRoad road(true);
    runRoad(state, road);
    state.counters["outputs"] = static_cast<double>(road.outputs());
    state.counters["failed_calls"] += road.failures();
}
BENCHMARK(BM_DeviceRoadSampleWithLinearGesture);

void BM_SensorFusionAloneSample(benchmark::State& state)
{
    startLibraries();
    FusionAlone road;
    runRoad(state, road);
}
BENCHMARK(BM_SensorFusionAloneSample);

/// Mean and p99 of the whole road and of SensorFusion alone, each call timed
/// on its own (so both include the clock reads), and the chain beyond fusion
/// as their difference.
void BM_MainRoadPerSampleFigures(benchmark::State& state)
{
    startLibraries();
    DeviceRoad device;
    FusionAlone fusion;
    std::vector<double> ns;
    ns.reserve(trace().samples.size());
    vnx::bench::Figures road;
    vnx::bench::Figures alone;
    for (auto _ : state) {
        road = vnx::bench::timeEachSample(device, ns);
        alone = vnx::bench::timeEachSample(fusion, ns);
    }
    state.counters["road_mean_ns"] = road.meanNs;
    state.counters["road_p99_ns"] = road.p99Ns;
    state.counters["fusion_mean_ns"] = alone.meanNs;
    state.counters["fusion_p99_ns"] = alone.p99Ns;
    state.counters["beyond_fusion_mean_ns"] = road.meanNs - alone.meanNs;
    state.counters["beyond_fusion_p99_ns"] = road.p99Ns - alone.p99Ns;
    state.counters["samples"] = static_cast<double>(trace().samples.size());
    state.counters["failed_calls"] = device.failures();
}
BENCHMARK(BM_MainRoadPerSampleFigures)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
