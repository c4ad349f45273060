/*
 * Measures the tilt accuracy of one rate-table scenario: tiltRmsDeg builds the accuracy device at
 * the rate's period, picks the noise (fixed per sample, or from a density scaled from 125 Hz),
 * generates the scenario's trace from the seed and runs it through one of two fusion roads.
 * tiltRms drives either road the same way and reads the meter's RMS inclination in degrees.
 */
#include "support/rateTable.h"

#include <cmath>
#include <stdexcept>

#include "common/statusCode.h"

#include "support/MotionTrace.h"
#include "support/fusionDrivers.h"
#include "support/fusionScenarios.h"

namespace vnx::testsupport {

namespace {

void presenter(MotionTrace& trace)
{
    trace.still(5.0);
    handMotion(trace, 60.0);
    trace.still(5.0);
}

void biasedStillThenMove(MotionTrace& trace)
{
    trace.still(10.0);
    handMotion(trace, 30.0);
    trace.still(5.0);
}

// Road must offer process(sample), orientation() and removedOffset(); the meter reads them right
// after each sample, so its figures cover the whole trace.
template <class Road> double tiltRms(Road& road, MotionTrace& trace)
{
    AccuracyMeter meter(trace.periodS());
    for (const MotionSample& sample : trace) {
        road.process(sample);
        meter.add(sample, road.orientation(), road.removedOffset());
    }
    return meter.figures().rmsInclinationDeg;
}

} // namespace

const RateScenario kRateScenarios[2] = {
    {"presenter", {0.01, -0.02, 0.015}, presenter},
    {"biased still then move", {0.05, -0.04, 0.03}, biasedStillThenMove},
};

ScdBuilder accuracyTestDevice(double periodS)
{
    return ScdBuilder()
        .period(periodS)
        .accelMatrix(Fp32(19.6133f) * I)
        .accelNoise(4, 4, 4)
        .gyroMatrix(Fp32(0.001f) * I)
        .gyroNoise(4, 4, 4)
        .zroTerms(0.005f, 0.005f)
        .zroInitSigma(0.02f)
        .deviceKind(1);
}

double tiltRmsDeg(RateRoad_e road, const RateScenario& scenario, double rateHz, std::uint64_t seed,
                  RateNoise_e noise)
{
    ScdBuilder device = accuracyTestDevice(1.0 / rateHz);
    double accNoise = 0.02;   // m/s^2 per sample
    double gyroNoise = 0.002; // rad/s per sample
    if (noise == RateNoise_e::kDensity) {
        // Example: at 500 Hz growth is 2, giving 0.04 m/s^2 and 0.01 rad/s per sample; at 125 Hz
        // the base figures stay.
        const double growth = std::sqrt(rateHz / 125.0);
        accNoise = 0.02 * growth;
        gyroNoise = 0.005 * growth;
        // The declared noise in counts: 2 g over 32768 counts, 1 mrad/s per count.
        const float accCounts = static_cast<float>(accNoise / (19.6133 / 32768.0));
        const float gyroCounts = static_cast<float>(gyroNoise / 0.001);
        device.accelNoise(accCounts, accCounts, accCounts).gyroNoise(gyroCounts, gyroCounts, gyroCounts);
    }
    // Built after the noise is settled, so the declared noise matches the noise the trace adds.
    const scdGen4Float_s scd = device.build();
    MotionTrace trace(
        scd, {.seed = seed, .gyroOffset = scenario.gyroOffset, .accNoise = accNoise, .gyroNoise = gyroNoise});
    // The whole motion is appended before any road runs.
    scenario.build(trace);
    if (road == RateRoad_e::kMobile) {
        MobileDriver mobile(scd);
        // A refused device throws instead of returning a figure.
        if (mobile.initStatus() != VNX_STATUS_SUCCESS)
            throw std::runtime_error("vnx_Mobile_initialize refused the device");
        return tiltRms(mobile, trace);
    }
    SensorFusionDriver module;
    if (module.init(scd) != VNX_STATUS_SUCCESS)
        throw std::runtime_error("SensorFusion refused the device");
    return tiltRms(module, trace);
}

} // namespace vnx::testsupport
