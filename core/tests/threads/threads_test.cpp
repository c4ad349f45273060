// What the core library promises to threads: each thread may create, feed
// and destroy modules and mobile engines of its own while other threads do
// the same; creation, destruction and registration share one lock, and no
// per-sample call takes it.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "activityClassification/ActivityClassificationRecords.h"
#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "coreEntry/coreEntry.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "moduleFactory/moduleApi.h"
#include "pointerEngine/ZephraPtr.h"
#include "sensorFusionMobile/mobileApi.h"
#include "sensorFusionModule/SensorFusionRecords.h"
#include "support/ScdBuilder.h"

namespace {

using vnx::testsupport::I;
using vnx::testsupport::ScdBuilder;

// Built once and shared read-only by every thread. The 0.008 period matches the 8000 µs steps the
// engine is fed.
scdGen4Float_s device()
{
    return ScdBuilder()
        .period(0.008)
        .accelMatrix(vnx::Fp32(19.6133f) * I)
        .accelNoise(4, 4, 4)
        .gyroMatrix(vnx::Fp32(0.001f) * I)
        .gyroNoise(4, 4, 4)
        .deviceKind(1)
        .build();
}

/// One SensorFusion module through the flat API: created, fed a slow turn,
/// destroyed. False when a call failed or the orientation is not a unit
/// quaternion.
bool runModule(const scdGen4Float_s& scd, int samples)
{
    vnx_ModuleHandle_s* handle = vnx_ModuleFactory_createModule(VNX_TYPE_SENSOR_FUSION);
    if (handle == nullptr)
        return false;
    int scdOffset = 0;
    int dcdOffset = 0;
    // A negative init status counts as failure. The loop below runs only while ok holds, so a
    // failed init skips feeding, but the module is still destroyed.
    bool ok = vnx_Module_init(handle, &scd.head, &scdOffset, nullptr, &dcdOffset) >= 0;
    vnx_DeviceSupport6AG_Output_s sample;
    // Output records are zeroed before their init calls, so any fields the initializers leave
    // alone start at zero.
    std::memset(&sample, 0, sizeof sample);
    vnx_DeviceSupport6AG_initOutput(&sample);
    vnx_DeviceSupport6AG_Format_s format;
    vnx_DeviceSupport6AG_initFormat(&format);
    vnx_ButtonActivity_Output_s button;
    std::memset(&button, 0, sizeof button);
    vnx_ButtonActivity_initOutput(&button);
    vnx_ButtonActivity_Format_s buttonFormat;
    vnx_ButtonActivity_initFormat(&buttonFormat);
    vnx_SensorFusion_Output_s motion;
    vnx_SensorFusion_initOutput(&motion);
    vnx_SensorFusion_Format_s motionFormat;
    vnx_SensorFusion_initFormat(&motionFormat);
    vnx_ActivityClassification_Output_s activity;
    std::memset(&activity, 0, sizeof activity);
    vnx_ActivityClassification_initOutput(&activity);
    vnx_ActivityClassification_Format_s activityFormat;
    vnx_ActivityClassification_initFormat(&activityFormat);
    vnx_ButtonActivity_Output_s buttons;
    std::memset(&buttons, 0, sizeof buttons);
    vnx_ButtonActivity_initOutput(&buttons);
    vnx_ButtonActivity_Format_s buttonsFormat;
    vnx_ButtonActivity_initFormat(&buttonsFormat);
    for (int i = 1; ok && i <= samples; ++i) {
        // Every sample carries the same third-axis readings and a sample number rising from 1.
        sample.sampleNumber = i;
        sample.accelerometer[2] = -16384;
        sample.gyroscope[2] = 200;
        const vnx_StructOutput_s* inputs[] = {&sample.output, &button.output};
        const vnx_StructFormat_s* formats[] = {&format, &buttonFormat};
        vnx_StructOutput_s* outputs[] = {&motion.output, &activity.output, &buttons.output};
        vnx_StructFormat_s* outputFormats[] = {&motionFormat.format, &activityFormat, &buttonsFormat};
        // There are two inputs and three outputs, matching the array sizes. Waiting for fusion is
        // accepted as success.
        const int status = vnx_Module_process(handle, 5, 2, inputs, formats, 0, 3, outputs, outputFormats);
        ok = status == VNX_STATUS_SUCCESS || status == VNX_STATUS_WARNING_WAITING_FOR_FUSION;
    }
    // The orientation must stay a unit quaternion: its components are squared and summed in
    // double, and the square root must lie within 1e-3 of 1.
    double norm = 0.0;
    for (const vnx_Number32_u& part : motion.quaternion)
        norm += double{part.real} * part.real;
    ok = ok && std::fabs(std::sqrt(norm) - 1.0) < 1e-3;
    // Destruction runs even after a failure, and a failed destruction also counts as failure.
    return vnx_ModuleFactory_destroyModule(handle) == VNX_STATUS_SUCCESS && ok;
}

/// One mobile engine: created, fed, its DCD read, finalized.
bool runEngine(const scdGen4Float_s& scd, int samples)
{
    vnx_Mobile_Configuration_s config;
    vnx_Mobile_getDefaults(&config);
    config.scd = &scd.head;
    config.scdSize = sizeof scd;
    vnx_Mobile_Handle handle = nullptr;
    if (vnx_Mobile_initialize(&handle, &config) < 0)
        return false;
    vnx_Mobile_VirtualSensorPeriods_s wanted{};
    // Only the game rotation vector is requested, at 8000 µs. The engine derives the physical
    // sensor periods, which are then applied.
    wanted.periodUs[VNX_MOBILE_GAME_ROTATION_VECTOR] = 8000;
    vnx_Mobile_PhysicalSensorPeriods_s sensors{};
    bool ok = vnx_Mobile_enableOutputPeriodsAndDeriveInputPeriods(handle, &wanted, &sensors) == 0 &&
              vnx_Mobile_setInputPeriods(handle, &sensors) == 0;
    for (int i = 1; ok && i <= samples; ++i) {
        // Timestamps are 8000, 16000 and so on, one 8000 µs step per sample.
        const std::uint32_t t = 8000u * static_cast<std::uint32_t>(i);
        vnx_Mobile_reportAcc(handle, t, 0, 0, -16384);
        vnx_Mobile_reportGyro(handle, t, 0, 0, 200, 0);
        vnx_Mobile_reportFusionTick(handle, t);
        vnx_Mobile_Output_s out;
        std::uint8_t flag = 0;
        // Outputs are drained while process returns 0, with at most 64 calls per sample, so an
        // engine that keeps returning 0 cannot loop forever.
        for (int calls = 0; calls < 64 && vnx_Mobile_process(handle, &out, &flag) == 0; ++calls) {
        }
    }
    std::uint8_t dcd[260];
    std::size_t written = 0;
    // The dynamic calibration is read only if everything before succeeded; finalize runs either
    // way.
    ok = ok && vnx_Mobile_getDynamicCalibration(handle, dcd, sizeof dcd, &written) == 0;
    vnx_Mobile_finalize(handle);
    return ok;
}

TEST(Threads, ModulesAndEnginesOfTheirOwnOnThreeThreadsAtOnce)
{
    // Global setup runs before any thread starts, and teardown runs after all threads have joined.
    // The threads themselves only create and destroy their own objects.
    vnx_core_initialize();
    const scdGen4Float_s scd = device();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // Each of the three threads alternates ten modules and ten engines. Failures are summed
        // atomically and checked only after the joins.
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                failures += runModule(scd, 100) ? 0 : 1;
                failures += runEngine(scd, 100) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    vnx_core_finalize();
    EXPECT_EQ(failures.load(), 0);
}

// One clock serves every engine on every thread. The atomic add makes each call return a distinct
// value, 1000 ns past the previous one.
std::uint64_t engineClock()
{
    static std::atomic<std::uint64_t> ns{0};
    return ns += 1000;
}

/// One pointer engine through its flat API: created, bounded, moved,
/// destroyed. False when a call failed or the pointer left its limits.
bool runPointerEngine(int moves)
{
    vnx::ZephraPtr* handle = nullptr;
    if (zephraPtr_init(engineClock, &handle) != 0)
        return false;
    ZephraPtr_Command command;
    std::memset(&command, 0, sizeof command);
    command.code = ZEPHRA_PTR_SET_BOUNDS;
    // Both bounds are set to a 1920 × 1080 area. The moves must then keep the pointer inside [0,
    // 1920) × [0, 1080).
    command.data.setBounds = {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    ZephraPtr_ProcessResult result{};
    bool ok = zephraPtr_run(handle, &command, &result) == 0;
    for (int i = 1; ok && i <= moves; ++i) {
        command.code = ZEPHRA_PTR_PROCESS_DELTA;
        // Deltas cycle through −3 to 3 in x and −2 to 2 in y, with the step number in the last
        // field.
        command.data.delta = {(i % 7) - 3, (i % 5) - 2, 0, i};
        ok = zephraPtr_run(handle, &command, &result) == 0;
    }
    ZephraPtr_Config config;
    ok = ok && zephraPtr_getConfig(handle, &config) == 0 && result.x >= 0 && result.x < 1920 &&
         result.y >= 0 && result.y < 1080;
    // exit runs even when a call failed. The result is failure if either exit or an earlier step
    // went wrong.
    return zephraPtr_exit(handle) == 0 && ok;
}

TEST(Threads, PointerEnginesStartOnFourThreadsAtOnce)
{
    constexpr int kThreads = 4;
    std::atomic<int> waiting{kThreads};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // All four start their first engine together: what an engine
            // sets up when it is made must not be shared unguarded.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round)
                failures += runPointerEngine(50) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
