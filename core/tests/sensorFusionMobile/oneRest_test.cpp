// One rest per engine. Both offset estimators of an engine judge their
// evidence against the offset of the last rest: the bias corrector, whose
// estimate goes out, and the still-period estimator, whose still windows
// steer the accelerometer's calibration and filters. Once the bias
// corrector has found a rest, both must hold the same one: after an offset
// step, a touch, a turn at power-on or a steady turn taken for an offset,
// two rests kept apart answer "is this window at rest" differently for the
// same samples.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "mobileRig.h"
#include "sensorFusionMobile/SensorFusionMobile.h"
#include "support/MotionTrace.h"

namespace vnx::mobiletest {
namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
const testsupport::Vec3d kAboutGravity{0.0, 0.0, 1.0};
const testsupport::Vec3d kAcross{1.0, 0.0, 0.0};

/// An engine fed a trace's accelerometer and gyroscope at 125 Hz.
class Engine
{
  public:
    explicit Engine(const scdGen4Float_s& scd) : scd_(scd)
    {
        engine = pool_.create();
        vnx_Mobile_Configuration_s config;
        SensorFusionMobile::getDefaults(&config);
        config.scd = &scd_.head;
        config.scdSize = sizeof scd_;
        EXPECT_EQ(engine->init(config), VNX_STATUS_SUCCESS);
        engine->enableOutputPeriodsAndDeriveInputPeriods(periods({{VNX_MOBILE_GAME_ROTATION_VECTOR, 8000}}),
                                                         &sensors_);
        engine->setInputPeriods(sensors_);
    }
    ~Engine() { pool_.destroy(engine); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void feed(const testsupport::MotionSample& sample)
    {
        const auto& s = sample.output6AG;
        engine->reportAcc(sample.timeUs, s.accelerometer[0], s.accelerometer[1], s.accelerometer[2]);
        if (sensors_.magnetometerUs > 0)
            engine->reportMag(sample.timeUs, 0, 0, 0);
        engine->reportGyro(sample.timeUs, s.gyroscope[0], s.gyroscope[1], s.gyroscope[2], s.temperature);
        if (sensors_.fusionUs > 0)
            engine->reportFusionTick(sample.timeUs);
        for (int calls = 0; calls < 64; ++calls) {
            vnx_Mobile_Output_s out{};
            std::uint8_t flag = 1;
            if (engine->process(&out, &flag) != VNX_STATUS_SUCCESS)
                return;
        }
        ADD_FAILURE() << "process did not finish";
    }

    SensorFusionMobile* engine = nullptr;

  private:
    scdGen4Float_s scd_;
    SensorFusionMobile::Pool pool_;
    vnx_Mobile_PhysicalSensorPeriods_s sensors_{};
};

/// A click: tipped by `deg` about x and back, over `seconds`.
void click(testsupport::MotionTrace& trace, double deg, double seconds)
{
    const double rate = 2.0 * deg / seconds * kRadPerDeg;
    trace.turn(kAcross, rate, seconds / 2.0).turn(kAcross, -rate, seconds / 2.0);
}

struct Scenario
{
    const char* name;
    std::function<void(testsupport::MotionTrace&)> build;
};

const Scenario kScenarios[] = {
    {"offset step of 0.5 deg/s at rest",
     [](testsupport::MotionTrace& t) {
         t.still(20.0).offsetStep({0.0, 0.0, 0.5 * kRadPerDeg}).still(40.0);
     }},
    {"offset step of 1 deg/s, then a click every 10 s",
     [](testsupport::MotionTrace& t) {
         t.still(20.0).offsetStep({0.0, 0.0, 1.0 * kRadPerDeg});
         for (int i = 0; i < 6; ++i) {
             t.still(9.6);
             click(t, 1.5, 0.4);
         }
         t.still(20.0);
     }},
    {"power-on during a 1 deg/s turn of 3 s",
     [](testsupport::MotionTrace& t) { t.turn(kAboutGravity, 1.0 * kRadPerDeg, 3.0).still(40.0); }},
    {"a 1.5 deg/s turn about gravity for 30 s between rests",
     [](testsupport::MotionTrace& t) {
         t.still(20.0).turn(kAboutGravity, 1.5 * kRadPerDeg, 30.0).still(40.0);
     }},
};

struct Device
{
    const char* name;
    scdGen4Float_s scd;
};

TEST(OneRest, BothOffsetEstimatorsJudgeByTheSameRestOnceTheBiasCorrectorHasFoundOne)
{
    const Device devices[] = {{"two-axis device", deviceScd().build()},
                              {"three-axis device", deviceScd().deviceKind(1).build()}};
    for (const Device& device : devices) {
        for (const Scenario& scenario : kScenarios) {
            SCOPED_TRACE(::testing::Message() << device.name << ", " << scenario.name);
            testsupport::MotionTrace trace(device.scd, {.seed = 3,
                                                        .gyroOffset = {0.002, 0.004, -0.003},
                                                        .accNoise = 4.0 * 19.6133 / 32768.0,
                                                        .gyroNoise = 0.002});
            scenario.build(trace);
            Engine e(device.scd);
            long judged = 0;
            long unset = 0; // the still-period estimator holds no rest at all
            long apart = 0;
            double largestDegPerS = 0.0;
            for (const testsupport::MotionSample& sample : trace) {
                e.feed(sample);
                const RestAnchor& corrector = e.engine->biasCorrector().restAnchor();
                const RestAnchor& still = e.engine->stillPeriodEstimator().restAnchor();
                if (!corrector.isSet())
                    continue;
                ++judged;
                if (!still.isSet()) {
                    ++unset;
                    continue;
                }
                double difference = 0.0;
                for (int axis = 0; axis < 3; ++axis)
                    if (corrector.judges(axis))
                        difference = std::fmax(
                            difference, std::fabs((still.offset()[axis] - corrector.offset()[axis]).value()));
                if (difference > 0.0) {
                    ++apart;
                    largestDegPerS = std::fmax(largestDegPerS, difference / kRadPerDeg);
                }
            }
            std::printf("[ %s, %s ] of %ld samples, %ld without a rest, %ld at another by up to %.3f deg/s\n",
                        device.name, scenario.name, judged, unset, apart, largestDegPerS);
            EXPECT_GT(judged, 0);
            EXPECT_EQ(unset, 0);
            EXPECT_EQ(apart, 0);
        }
    }
}

} // namespace
} // namespace vnx::mobiletest
