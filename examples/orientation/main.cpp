// The mobile fusion engine in a few lines: describe the sensors (SCD), start
// an engine, ask for the game rotation vector (orientation from accelerometer
// and gyroscope), push raw samples and read the orientation back.
//
// The simulated device samples at 125 Hz. It lies flat and still for a
// second, then turns left about the vertical at 30 deg/s for three seconds:
// it ends turned by 90 degrees.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "calibration/scdData.h"
#include "common/statusCode.h"
#include "coreEntry/coreEntry.h"
#include "sensorFusionMobile/mobileApi.h"

namespace {

constexpr std::int32_t kPeriodUs = 8000;   // 125 Hz
constexpr float kRadPerSPerCount = 0.001f; // gyroscope: one count is 1 mrad/s
constexpr float kAccFullScale = 19.6133f;  // accelerometer: 32768 counts are 2 g (m/s^2)
constexpr std::int16_t kOneG = 16384;      // counts

// The sensors' calibration: raw counts to m/s^2 and rad/s in the device's
// axes (x forward, y right, z down), the sample period and the sensor noise.
// A block is accepted only when its 65 words sum to zero: the check word
// seals it.
scdGen4Float_s makeScd()
{
    scdGen4Float_s scd{};
    scd.head.size = VNX_SCD_GEN4FLOAT_SIZE;
    scd.head.version = VNX_SCD_GEN4FLOAT_VERSION;
    scdGen4FloatInnards_s& cal = scd.innards;
    cal.formatWord = VNX_SCD_FORMAT_WORD;
    cal.period = kPeriodUs * 1e-6f;
    for (int axis = 0; axis < 3; ++axis) {
        cal.accMatrix[4 * axis] = kAccFullScale;
        cal.rsMatrix[4 * axis] = kRadPerSPerCount;
        cal.accNoise[axis] = 33.0f; // counts: 0.02 m/s^2
        cal.rsNoise[axis] = 5.0f;   // counts: 0.005 rad/s
    }
    cal.zroInitSigma = 0.02f; // rad/s: how far the gyroscope's zero may be off at start
    scd.checkWord = scdGen4FloatCheckWord(&scd);
    return scd;
}

struct Angles
{
    double yaw, pitch, roll; // degrees
};

// Yaw about z (up), pitch about x (right), roll about y (forward), applied in
// that order, from a quaternion x, y, z, w in the engine's output axes.
Angles anglesOf(const float* q)
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double deg = 180.0 / std::numbers::pi;
    return {std::atan2(2 * (w * z - x * y), 1 - 2 * (x * x + z * z)) * deg,
            std::asin(std::fmax(-1.0, std::fmin(1.0, 2 * (y * z + w * x)))) * deg,
            std::atan2(2 * (w * y - x * z), 1 - 2 * (x * x + y * y)) * deg};
}

} // namespace

int main()
{
    vnx_core_initialize();
    const scdGen4Float_s scd = makeScd();
    vnx_Mobile_Configuration_s config;
    vnx_Mobile_getDefaults(&config);
    config.scd = &scd.head;
    config.scdSize = sizeof scd;
    vnx_Mobile_Handle engine = nullptr;
    const int status = vnx_Mobile_initialize(&engine, &config);
    if (status < 0) {
        std::fprintf(stderr, "vnx_Mobile_initialize failed: %d\n", status);
        return 1;
    }

    // Ask for the game rotation vector at the sample rate; the engine answers
    // which sensors should run, and how often. This device has no
    // magnetometer: the engine is told so.
    vnx_Mobile_VirtualSensorPeriods_s wanted{};
    wanted.periodUs[VNX_MOBILE_GAME_ROTATION_VECTOR] = kPeriodUs;
    vnx_Mobile_PhysicalSensorPeriods_s sensors{};
    vnx_Mobile_enableOutputPeriodsAndDeriveInputPeriods(engine, &wanted, &sensors);
    sensors.magnetometerUs = 0;
    vnx_Mobile_setInputPeriods(engine, &sensors);

    // A turn to the left is a negative rate about the device's z (down).
    const auto turnCounts =
        static_cast<std::int16_t>(std::lround(-30.0 * std::numbers::pi / 180.0 / kRadPerSPerCount));
    constexpr int kStillSamples = 125;   // 1 s
    constexpr int kTurningSamples = 375; // 3 s
    // The latest orientation, x, y, z, w, in the outputs' axes: x right,
    // y forward, z up.
    float q[4] = {0, 0, 0, 1};
    for (int n = 1; n <= kStillSamples + kTurningSamples; ++n) {
        const std::uint32_t timeUs = n * kPeriodUs;
        const std::int16_t gyroZ = n > kStillSamples ? turnCounts : 0;
        vnx_Mobile_reportAcc(engine, timeUs, 0, 0, -kOneG); // lying flat
        vnx_Mobile_reportGyro(engine, timeUs, 0, 0, gyroZ, 0);
        if (sensors.fusionUs > 0)
            vnx_Mobile_reportFusionTick(engine, timeUs);
        // Results come out one record per call until there are none left.
        vnx_Mobile_Output_s out;
        std::uint8_t flag = 0;
        while (vnx_Mobile_process(engine, &out, &flag) == VNX_STATUS_SUCCESS) {
            if (out.validBits & VNX_MOBILE_BIT_GAME_ROTATION_VECTOR)
                std::copy(out.gameRotationVector, out.gameRotationVector + 4, q);
        }
        if (n % 50 == 0) {
            const Angles a = anglesOf(q);
            std::printf("t %.1f s  quaternion (x %7.4f, y %7.4f, z %7.4f, w %7.4f)  yaw %6.1f  pitch %5.1f  "
                        "roll %5.1f deg\n",
                        timeUs * 1e-6, q[0], q[1], q[2], q[3], a.yaw, a.pitch, a.roll);
        }
    }
    const Angles last = anglesOf(q);
    std::printf("final yaw %.2f pitch %.2f roll %.2f deg\n", last.yaw, last.pitch, last.roll);

    vnx_Mobile_finalize(engine);
    vnx_core_finalize();
    return 0;
}
