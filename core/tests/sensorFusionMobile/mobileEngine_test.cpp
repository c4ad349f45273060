// The engine's own state, driven directly: gaps, saturation, fusion-tick
// backlog, nodes, reorientation and tare of live outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "common/NodeManager.h"
#include "mobileRig.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "sensorFusionMobile/mobilePeriods.h"

namespace {

using namespace vnx::mobiletest;
using vnx::SensorFusionMobile;
using vnx::mobile::GroupDelay;

// Fixture with one pooled engine, initialised from default configuration plus the fixture's sensor
// description. Sensor periods are chosen through enable, and samples are pushed in the order the
// helpers below use. Tests reach internal state through the engine's accessors.
class MobileEngine : public ::testing::Test
{
  protected:
    // init is given a pointer to the scd member, so the fixture must outlive the engine; TearDown
    // returns the engine to the pool before the members go.
    void SetUp() override
    {
        engine = pool.create();
        vnx_Mobile_Configuration_s config;
        SensorFusionMobile::getDefaults(&config);
        config.scd = &scd.head;
        config.scdSize = sizeof scd;
        ASSERT_EQ(engine->init(config), VNX_STATUS_SUCCESS);
    }
    void TearDown() override { pool.destroy(engine); }

    // Derives the physical sensor periods from the wanted output periods into sensors, then
    // applies them. The helpers below read sensors to decide whether to report a magnetometer
    // sample or a fusion tick.
    void enable(const vnx_Mobile_VirtualSensorPeriods_s& wanted)
    {
        engine->enableOutputPeriodsAndDeriveInputPeriods(wanted, &sensors);
        engine->setInputPeriods(sensors);
    }

    /// Accelerometer, a zero magnetometer and gyroscope (and a fusion tick
    /// when running) at t.
    void sample(std::uint32_t t, MobileRig::RawTriple acc, MobileRig::RawTriple gyro,
                const std::function<void(const vnx_Mobile_Output_s&)>& onOutput = nullptr)
    {
        engine->reportAcc(t, acc[0], acc[1], acc[2]);
        // A magnetometer or fusion tick is only reported when the derived periods switched that
        // input on.
        if (sensors.magnetometerUs > 0)
            engine->reportMag(t, 0, 0, 0);
        engine->reportGyro(t, gyro[0], gyro[1], gyro[2], 0);
        if (sensors.fusionUs > 0)
            engine->reportFusionTick(t);
        drain(onOutput);
    }

    // Calls process until it reports something other than success, counting and handing on each
    // output. Sixty-four calls is the limit; reaching it fails the test rather than looping
    // forever.
    int drain(const std::function<void(const vnx_Mobile_Output_s&)>& onOutput = nullptr)
    {
        int outputs = 0;
        for (int calls = 0; calls < 64; ++calls) {
            vnx_Mobile_Output_s out{};
            std::uint8_t flag = 1;
            if (engine->process(&out, &flag) != VNX_STATUS_SUCCESS)
                return outputs;
            ++outputs;
            if (onOutput)
                onOutput(out);
        }
        ADD_FAILURE() << "process did not finish";
        return outputs;
    }

    // Advances t by one period per sample with a constant accelerometer reading and zero rate, so
    // the engine sees a device at rest.
    void runStill(std::uint32_t& t, int samples, std::uint32_t periodUs)
    {
        for (int i = 0; i < samples; ++i) {
            t += periodUs;
            sample(t, {0, 0, -16384}, {0, 0, 0});
        }
    }

    scdGen4Float_s scd = deviceScd().build();
    SensorFusionMobile::Pool pool;
    SensorFusionMobile* engine = nullptr;
    vnx_Mobile_PhysicalSensorPeriods_s sensors{};
};

// Registering the engine as a module node makes each child reachable as "mobileUnderTest.<child>".
// dftLog is a log node and the rest are sub-nodes, and sf carries a dftLog of its own.
TEST_F(MobileEngine, ChildrenAreNamedSubNodesAndLeaveWithTheEngine)
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    ASSERT_NE(nodes.addNode(nullptr, engine, vnx::NodeInterface::NODE_MODULE, "mobileUnderTest"), nullptr);
    const char* children[] = {
        "Interpret", "ZroFromStable",     "BiasCorrectMin", "Cal",       "MagCal", "magFilt",
        "accCal",    "accPlanarCal",      "accFilt",        "gyroInteg", "sf",     "sf6AG",
        "sf9AM",     "inclAngFromStable", "dftLog"};
    for (const char* child : children) {
        SCOPED_TRACE(child);
        const std::string name = std::string("mobileUnderTest.") + child;
        const vnx::NodeInterface* node = nodes.getNode(name.c_str());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getNodeType(), std::string(child) == "dftLog" ? vnx::NodeInterface::NODE_LOG
                                                                      : vnx::NodeInterface::NODE_SUBNODE);
    }
    EXPECT_NE(nodes.getNode("mobileUnderTest.sf.dftLog"), nullptr);
    // Destroying the engine must unregister the whole subtree. A fresh engine is created so that
    // TearDown still has one to destroy.
    pool.destroy(engine);
    engine = pool.create();
    EXPECT_EQ(nodes.getNode("mobileUnderTest"), nullptr);
}

TEST_F(MobileEngine, DecimationFollowsTheGyroscopePeriod)
{
    // Gyroscope period against expected decimation factor: 1250 us gives 2, 833 us gives 3, and
    // 2500 or 10000 us gives 1.
    const std::pair<std::int32_t, int> cases[] = {{1250, 2}, {2500, 1}, {833, 3}, {10000, 1}};
    for (const auto& [period, factor] : cases) {
        SCOPED_TRACE(period);
        // Periods are given as {accelerometer, gyroscope, magnetometer, fusion} in microseconds.
        engine->setInputPeriods({4000, period, 20000, period});
        EXPECT_EQ(engine->decimation(), factor);
    }
    // Switching the gyroscope off keeps the factor.
    engine->setInputPeriods({4000, 0, 20000, 0});
    // This 1 is the factor left by the 10000 us case, not a reset. The next two calls show a
    // factor of 2 surviving the gyroscope being switched off.
    EXPECT_EQ(engine->decimation(), 1);
    engine->setInputPeriods({4000, 1250, 20000, 0});
    engine->setInputPeriods({4000, 0, 20000, 0});
    EXPECT_EQ(engine->decimation(), 2);
}

TEST_F(MobileEngine, GyroscopeDeltaCountsWholePeriodsOfTheCurrentPeriod)
{
    // Jittery stamps count whole periods of the period in force: a change of
    // period takes effect with the next sample. {acc, gyro, mag, fusion} us.
    const struct
    {
        std::int32_t periodUs;
        std::uint32_t stepUs;
        std::uint32_t delta;
    } steps[] = {{8000, 8000, 8000}, {8000, 8300, 8000},   {8000, 16100, 16000}, {4000, 4100, 4000},
                 {4000, 8000, 8000}, {10000, 9000, 10000}, {10000, 10000, 10000}};
    std::uint32_t t = 1000;
    engine->setInputPeriods({8000, 8000, 0, 0});
    engine->reportAcc(t, 0, 0, -16384);
    engine->reportGyro(t, 0, 0, 0, 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stepUs);
        // The period is changed before the sample, so the delta uses the new period: 8000 us under
        // a 4000 us period counts two periods.
        engine->setInputPeriods({step.periodUs, step.periodUs, 0, 0});
        t += step.stepUs;
        engine->reportAcc(t, 0, 0, -16384);
        engine->reportGyro(t, 0, 0, 0, 0);
        // Deltas round to the nearest whole period: 8300 gives 8000, 16100 gives 16000, and 9000
        // under 10000 gives 10000.
        EXPECT_EQ(engine->gyroscopeDelta(), step.delta);
    }
}

TEST_F(MobileEngine, StepsAcrossTheClockWrapKeepTheirLengthAndAStepBackRestarts)
{
    // From a stamp near the top of the clock: every step is the wrapping
    // difference of two stamps; rounding to whole periods must not wrap it
    // into a short one. A step back (2^31 us or more) makes the sample the
    // first after a reset.
    const struct
    {
        const char* what;
        std::uint32_t stepUs;
        std::uint32_t accDelta;
        std::uint32_t gyroDelta;
    } steps[] = {
        {"one period over the wrap", 8000, 8000, 8000},
        {"a jittery period", 8300, 8000, 8000},
        {"the longest pause forward", 0x7FFFFFFFu, 2147480000u, 2147480000u},
        {"half a turn: a step back", 0x80000000u, 2147480000u, SensorFusionMobile::kDeltaFirst},
        {"one period back", 0u - 8000u, 4294960000u, SensorFusionMobile::kDeltaFirst},
        {"1 us back", 0u - 1u, 0xFFFFFFFDu, SensorFusionMobile::kDeltaFirst},
        {"3 ms back", 0u - 3000u, 0xFFFFFFFDu, SensorFusionMobile::kDeltaFirst},
    };
    engine->setInputPeriods({8000, 8000, 0, 0});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Every case starts from the same stamp 4000 us below the top of the 32-bit clock, so even
        // one period forward crosses the wrap.
        std::uint32_t t = 0xFFFFFFFFu - 4000u;
        engine->reportAcc(t, 0, 0, -16384);
        engine->reportGyro(t, 0, 0, 0, 0);
        t += step.stepUs;
        engine->reportAcc(t, 0, 0, -16384);
        // The accelerometer still reports a rounded delta for the steps back. 0x7FFFFFFF and
        // 0x80000000 both round to 268435 periods of 8000. For 1 us and 3 ms back, the nearest
        // whole number of periods would not fit in 32 bits, and the value listed in the table is
        // expected.
        EXPECT_EQ(engine->accelerometerDelta(), step.accDelta);
        engine->reportGyro(t, 0, 0, 0, 0);
        // Only the gyroscope treats a step of 2^31 us or more as a restart and reports
        // kDeltaFirst.
        EXPECT_EQ(engine->gyroscopeDelta(), step.gyroDelta);
        // Drains the queued work before the follow-up sample, so the next step starts from an idle
        // engine.
        drain();
        // A sample one period on is a plain step again.
        t += 8000;
        engine->reportAcc(t, 0, 0, -16384);
        engine->reportGyro(t, 0, 0, 0, 0);
        // One period after any of these cases is an ordinary 8000 us step again.
        EXPECT_EQ(engine->gyroscopeDelta(), 8000u);
        drain();
    }
}

TEST_F(MobileEngine, GyroscopePauseRestartsTheAccelerometerFilter)
{
    enable(periods({{VNX_MOBILE_ROTATION_VECTOR, 8000}}));
    std::uint32_t t = 0;
    // Five hundred still samples let the accelerometer filter's delay reach kStill or a later
    // state.
    runStill(t, 500, 8000);
    EXPECT_GE(engine->accelerometerDelay().state, GroupDelay::kStill);

    // 300 ms without any sample: the accelerometer did not report, so it is
    // invalid, and so is this gyroscope sample.
    t += 300000;
    // A gyroscope sample 300 ms after the last one, with no accelerometer sample, marks both
    // deltas invalid.
    engine->reportGyro(t, 0, 0, 0, 0);
    EXPECT_EQ(engine->accelerometerDelta(), SensorFusionMobile::kDeltaInvalid);
    EXPECT_EQ(engine->gyroscopeDelta(), SensorFusionMobile::kDeltaInvalid);
    drain();

    // The next complete sample restarts as after a reset: the filter's delay
    // starts over from -T/2.
    t += 8000;
    engine->reportAcc(t, 0, 0, -16384);
    // The first accelerometer sample after the invalid pair is taken as the first after a reset.
    EXPECT_EQ(engine->accelerometerDelta(), SensorFusionMobile::kDeltaFirst);
    engine->reportMag(t, 0, 0, 0);
    engine->reportGyro(t, 0, 0, 0, 0);
    // The filter's delay restarts in kGrowingAfterGap at zero or below.
    EXPECT_EQ(engine->accelerometerDelay().state, GroupDelay::kGrowingAfterGap);
    EXPECT_LE(engine->accelerometerDelay().delayS.value(), 0.0f);
    drain();
}

TEST_F(MobileEngine, SaturatedRateHoldsTheSaturationCounterForThreeSeconds)
{
    // Period against the saturation counter set by one saturated sample: 300 at 10 ms and 374 at 8
    // ms, about three seconds of samples either way.
    const std::pair<std::int32_t, int> cases[] = {{10000, 300}, {8000, 374}};
    for (const auto& [period, expected] : cases) {
        SCOPED_TRACE(period);
        // A fresh engine per case, so the second case's counter does not start from the first
        // case's.
        TearDown(); // a fresh engine per case
        SetUp();
        enable(periods({{VNX_MOBILE_ROTATION_VECTOR, period}}));
        std::uint32_t t = 0;
        runStill(t, 20, static_cast<std::uint32_t>(period));
        t += static_cast<std::uint32_t>(period);
        // 32767 is the largest int16 rate count, on x, for a single sample.
        sample(t, {0, 0, -16384}, {32767, 0, 0});
        EXPECT_EQ(engine->saturationCounter(), expected);
        // The saturated sample adds 150 deg/s to the rate uncertainty.
        EXPECT_GT(engine->gyroscopeError().value(), 2.6179938f);
        runStill(t, 10, static_cast<std::uint32_t>(period));
        // The counter drops by one for each of the ten still samples that follow.
        EXPECT_EQ(engine->saturationCounter(), expected - 10);
    }
}

TEST_F(MobileEngine, FusionTickBacklogYieldsOneOutput)
{
    enable(periods({{VNX_MOBILE_ROTATION_VECTOR, 8000}}));
    std::uint32_t t = 0;
    runStill(t, 10, 8000);
    // Five ticks at the same stamp with no new sensor data in between.
    for (int i = 0; i < 5; ++i)
        engine->reportFusionTick(t);
    int fused = 0;
    drain([&](const vnx_Mobile_Output_s& out) {
        if ((out.validBits & VNX_MOBILE_BIT_ROTATION_VECTOR) != 0)
            ++fused;
    });
    // The backlog collapses into a single rotation vector output, not five.
    EXPECT_EQ(fused, 1);
}

TEST_F(MobileEngine, OutputsFollowTheReorientation)
{
    enable(periods({{VNX_MOBILE_ACCELEROMETER, 8000}, {VNX_MOBILE_ROTATION_VECTOR, 8000}}));
    std::uint32_t t = 0;
    vnx_Mobile_Output_s last{};
    auto keepAccelerometer = [&](const vnx_Mobile_Output_s& out) {
        if ((out.validBits & VNX_MOBILE_BIT_ACCELEROMETER) != 0)
            last = out;
    };
    // Gravity along the sensor's x axis comes out along y.
    t += 8000;
    // Sensor x is mapped to output y before any reorientation is set.
    sample(t, {16384, 0, 0}, {0, 0, 0}, keepAccelerometer);
    EXPECT_NEAR(last.accelerometer[0], 0.0f, 1e-4f);
    EXPECT_NEAR(last.accelerometer[1], kGravity, 1e-3f);
    // Accuracy 2: no offset learned yet.
    EXPECT_EQ(last.accuracyLow & VNX_MOBILE_BIT_ACCELEROMETER, 0u);
    EXPECT_NE(last.accuracyHigh & VNX_MOBILE_BIT_ACCELEROMETER, 0u);

    // Mounted turned by 90 degrees about z.
    const float h = std::sqrt(0.5f);
    // The quaternion is in {x, y, z, w} order, with identity {0, 0, 0, 1}; this is 90 degrees
    // about z. Sensor x then comes out along -x instead of y.
    engine->setReorientation({0.0f, 0.0f, h, h});
    t += 8000;
    sample(t, {16384, 0, 0}, {0, 0, 0}, keepAccelerometer);
    EXPECT_NEAR(last.accelerometer[0], -kGravity, 1e-3f);
    EXPECT_NEAR(last.accelerometer[1], 0.0f, 1e-3f);
}

TEST_F(MobileEngine, TareAllAxesMakesTheRotationVectorReadIdentity)
{
    enable(periods({{VNX_MOBILE_ROTATION_VECTOR, 8000}}));
    std::uint32_t t = 0;
    vnx_Mobile_Output_s last{};
    auto keep = [&](const vnx_Mobile_Output_s& out) {
        if ((out.validBits & VNX_MOBILE_BIT_ROTATION_VECTOR) != 0)
            last = out;
    };
    // Tilted by 30 degrees about x.
    const std::int16_t y = counts(-kCountsPerG * std::sin(0.5236f));
    const std::int16_t z = counts(-kCountsPerG * std::cos(0.5236f));
    // Three hundred samples at 8 ms let the fused orientation settle on the tilt before the tare.
    for (int i = 0; i < 300; ++i) {
        t += 8000;
        sample(t, {0, y, z}, {0, 0, 0}, keep);
    }
    // A w below 0.99 shows the rotation vector is away from identity before the tare.
    EXPECT_LT(std::fabs(last.rotationVector[3]), 0.99f);
    ASSERT_EQ(engine->tareNow(SensorFusionMobile::kTareAllAxes, SensorFusionMobile::kTareRotationVector),
              VNX_STATUS_SUCCESS);
    t += 8000;
    sample(t, {0, y, z}, {0, 0, 0}, keep);
    EXPECT_NEAR(last.rotationVector[3], 1.0f, 1e-4f);

    // A heading tare keeps the tilt: tilt back by setting none, then tare heading.
    engine->setReorientation({0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(engine->tareNow(SensorFusionMobile::kTareHeading, SensorFusionMobile::kTareRotationVector),
              VNX_STATUS_SUCCESS);
    t += 8000;
    sample(t, {0, y, z}, {0, 0, 0}, keep);
    // 2·acos(w) is the total rotation angle. After a heading-only tare it must still be the 0.5236
    // rad tilt.
    EXPECT_NEAR(2.0f * std::acos(std::fmin(1.0f, last.rotationVector[3])), 0.5236f, 0.01f);
}

TEST_F(MobileEngine, DrainGivesWhatProcessStepByStepGives)
{
    // A second engine like the first; the first is drained with process
    // until it reports nothing left, the second with drain. Still long
    // enough to be flagged stationary, then turning, then still again; on
    // the way fusion ticks go missing or come in pairs, the accelerometer
    // skips samples and all sensors pause.
    SensorFusionMobile* drained = pool.create();
    vnx_Mobile_Configuration_s config;
    SensorFusionMobile::getDefaults(&config);
    config.scd = &scd.head;
    config.scdSize = sizeof scd;
    ASSERT_EQ(drained->init(config), VNX_STATUS_SUCCESS);
    const auto wanted = periods({{VNX_MOBILE_ACCELEROMETER, 8000},
                                 {VNX_MOBILE_CALIBRATED_ROTATION_RATE, 8000},
                                 {VNX_MOBILE_GRAVITY, 8000},
                                 {VNX_MOBILE_ROTATION_VECTOR, 8000},
                                 {VNX_MOBILE_GAME_ROTATION_VECTOR, 8000},
                                 {VNX_MOBILE_STABILITY, 8000}});
    enable(wanted);
    drained->enableOutputPeriodsAndDeriveInputPeriods(wanted, &sensors);
    drained->setInputPeriods(sensors);

    vnx_Mobile_Output_s stepped{};
    vnx_Mobile_Output_s whole{};
    bool everStationary = false;
    std::uint32_t t = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(i);
        // Sample 450 comes after a 300 ms pause of all sensors.
        t += i == 450 ? 300000 : 8000;
        // From sample 300 to 399 the device turns at 800 counts about y; before and after it is
        // still.
        const std::int16_t rate = i >= 300 && i < 400 ? 800 : 0;
        // One sample in thirteen has no accelerometer report.
        const bool accReported = i % 13 != 7;
        // The tick pattern takes 0 ticks when i mod 7 is 3, otherwise 2 ticks when i mod 11 is 5,
        // and 1 tick otherwise. For example, i = 3 gets none and i = 5 gets two.
        const int ticks = i % 7 == 3 ? 0 : (i % 11 == 5 ? 2 : 1);
        // Both engines receive identical input in the same order, so any difference comes from how
        // they are drained.
        for (SensorFusionMobile* e : {engine, drained}) {
            if (accReported)
                e->reportAcc(t, 0, 0, -16384);
            e->reportMag(t, 0, 0, 0);
            e->reportGyro(t, 0, rate, 0, 0);
            for (int k = 0; k < ticks; ++k)
                e->reportFusionTick(t);
        }
        std::uint32_t steppedBits = 0;
        bool steppedStationary = false;
        int steppedResult = VNX_STATUS_SUCCESS;
        int steps = 0;
        // After the loop, stepped holds what the last process call wrote, and steppedResult is
        // that call's status. Valid bits and the stationary flag are collected over all calls.
        for (; steppedResult == VNX_STATUS_SUCCESS && steps < 64; ++steps) {
            std::uint8_t flag = 1;
            steppedResult = engine->process(&stepped, &flag);
            steppedBits |= stepped.validBits;
            steppedStationary =
                steppedStationary || (stepped.stabilityFlags & VNX_MOBILE_STABILITY_STATIONARY) != 0;
        }
        ASSERT_LT(steps, 64) << "process did not finish";

        std::uint32_t wholeBits = 0;
        bool wholeStationary = false;
        // drain must return the last status, the union of the valid bits and whether any output
        // was stationary.
        EXPECT_EQ(drained->drain(whole, wholeBits, wholeStationary), steppedResult);
        EXPECT_EQ(wholeBits, steppedBits);
        EXPECT_EQ(wholeStationary, steppedStationary);
        // The output drain leaves must match, byte for byte, the one the last process call left.
        ASSERT_EQ(std::memcmp(&whole, &stepped, sizeof whole), 0);
        everStationary = everStationary || wholeStationary;
    }
    // The still stretches must have been flagged stationary at least once, or the stationary
    // comparison above tested nothing.
    EXPECT_TRUE(everStationary);
    // Both engines must end in the same internal stage.
    EXPECT_EQ(drained->stage(), engine->stage());
    pool.destroy(drained);
}

TEST_F(MobileEngine, InitStartsTheStreamOverButKeepsTheLastReportTime)
{
    // A stream that leaves its marks: decimation, a saturated rate, a tare,
    // other dynamic-calibration bits.
    enable(periods({{VNX_MOBILE_ROTATION_VECTOR, 1250}}));
    std::uint32_t t = 0;
    runStill(t, 40, 1250);
    t += 1250;
    sample(t, {0, 0, -16384}, {32767, 0, 0});
    ASSERT_EQ(engine->tareNow(SensorFusionMobile::kTareAllAxes, SensorFusionMobile::kTareRotationVector),
              VNX_STATUS_SUCCESS);
    // Set to something other than the default 0xFF, so the reset to 0xFF is visible after init.
    engine->setDynamicCalibrationEnable(0x01);
    ASSERT_EQ(engine->decimation(), 2);
    ASSERT_GT(engine->saturationCounter(), 0);
    ASSERT_NE(engine->outputReorientation(), vnx::qdVectorFixed::Quaternion::identity());

    vnx_Mobile_Configuration_s config;
    SensorFusionMobile::getDefaults(&config);
    config.scd = &scd.head;
    config.scdSize = sizeof scd;
    // Re-initialising the live engine without returning it to the pool.
    ASSERT_EQ(engine->init(config), VNX_STATUS_SUCCESS);

    EXPECT_EQ(engine->decimation(), 1);
    EXPECT_EQ(engine->stage(), 0);
    const vnx_Mobile_PhysicalSensorPeriods_s& p = engine->inputPeriods();
    // All four input periods are back to zero.
    EXPECT_EQ(p.accelerometerUs | p.gyroscopeUs | p.magnetometerUs | p.fusionUs, 0);
    EXPECT_EQ(engine->accelerometerDelta(), SensorFusionMobile::kDeltaInvalid);
    EXPECT_EQ(engine->gyroscopeDelta(), SensorFusionMobile::kDeltaInvalid);
    EXPECT_EQ(engine->magnetometerDelta(), SensorFusionMobile::kDeltaInvalid);
    EXPECT_EQ(engine->saturationCounter(), 0);
    EXPECT_EQ(engine->integrationErrorScale().value(), 30.0f);
    EXPECT_EQ(engine->outputReorientation(), vnx::qdVectorFixed::Quaternion::identity());
    EXPECT_EQ(engine->correctedRate(), vnx::qdVectorFixed::Vector3{});
    EXPECT_EQ(engine->accelerometerDelay().state, GroupDelay::kGrowingAfterGap);
    EXPECT_EQ(engine->accelerometerDelay().delayS.value(), 0.0f);
    const vnx::ZroFromStable::Output& zro = engine->zroOutput();
    EXPECT_EQ(zro.zro, vnx::qdVectorFixed::Vector3{});
    EXPECT_EQ(zro.estimateWeight.value(), 0.0f);
    EXPECT_EQ(zro.windowWeight.value(), 0.0f);
    EXPECT_EQ(zro.motion | zro.onTableOverride | zro.windowReported, 0);
    std::uint8_t bits = 0;
    engine->getDynamicCalibrationEnable(&bits);
    // init restores the dynamic calibration bits to all on.
    EXPECT_EQ(bits, 0xFF);

    // With nothing reported since, a step is stamped with the last report
    // of the earlier stream.
    vnx_Mobile_Output_s out{};
    std::uint8_t flag = 1;
    engine->process(&out, &flag);
    // No sample has been reported since init, yet the output is stamped with t, the last report of
    // the earlier stream.
    EXPECT_EQ(out.timeUs, t);
    EXPECT_EQ(out.validBits, 0u);
}

TEST_F(MobileEngine, DynamicCalibrationBitsDefaultToAllOn)
{
    std::uint8_t bits = 0;
    EXPECT_EQ(engine->getDynamicCalibrationEnable(&bits), VNX_STATUS_SUCCESS);
    EXPECT_EQ(bits, 0xFF);
    // A set value reads back exactly, as 0x02, with no other bits added.
    EXPECT_EQ(engine->setDynamicCalibrationEnable(0x02), VNX_STATUS_SUCCESS);
    engine->getDynamicCalibrationEnable(&bits);
    EXPECT_EQ(bits, 0x02);
}

} // namespace
