// The generated counts, read back through Interpret with the same SCD, give
// the true readings: exactly to within quantisation without noise, and with
// the requested bias and spread with it.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sensorInterpretation/Interpret.h"
#include "support/MotionTrace.h"
#include "traceDevices.h"

namespace vnx::tracetest {
namespace {

using qdVectorFixed::Vector3;
using testsupport::MotionSample;
using testsupport::MotionTrace;
using testsupport::MotionTraceOptions;
using testsupport::Vec3d;

/// What Interpret makes of one generated sample.
struct Readback
{
    Vector3 acc;
    Vector3 rate;
    Fp32 temperature;
    // Starts at zero and collects the flag bits that the Interpret calls set; the tests expect
    // zero except where the gyroscope clips.
    std::uint8_t flags = 0;
};

Readback readBack(const FixedPointCal::Output& cal, const vnx_DeviceSupport6AG_Output_s& record)
{
    // The calls run in order because rsInterpret takes the accelerometer reading that accInterpret
    // has just stored in r.acc.
    const Interpret interpret;
    Readback r;
    const RawTriple acc{record.accelerometer[0], record.accelerometer[1], record.accelerometer[2]};
    const RawTriple gyro{record.gyroscope[0], record.gyroscope[1], record.gyroscope[2]};
    interpret.accInterpret(cal, acc, r.acc, r.flags);
    interpret.rsInterpret(cal, gyro, r.acc, r.rate, r.flags);
    interpret.tempInterpret(cal, record.temperature, r.temperature);
    return r;
}

/// Largest reading error that half a count on every input axis can cause on
/// output axis j, with room for the slope of the non-linear terms and float
/// rounding.
double halfCountBound(const Matrix3& m, double countUnit, int j)
{
    // Sums the absolute entries m[j], m[3+j] and m[6+j], then scales by half a count in countUnit
    // with 10 % slack plus 1e-5. For example, entries 2, 1 and 1 with unit 1 give 0.5 * 4 * 1.1 +
    // 1e-5 = 2.20001.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += std::abs(m[3 * i + j].value());
    return 0.5 * countUnit * sum * 1.1 + 1e-5;
}

// A scenario that points every axis up and down at some time: turns about
// the three body axes and a skew one, slow and fast.
void addTumbling(MotionTrace& trace)
{
    // At the 8 ms period the segments last 25, 250, 200, 60, 250 and 25 samples, the total the
    // round-trip test checks.
    trace.still(0.2)
        .turn({1, 0, 0}, 0.8, 2.0)
        .turn({0, 1, 0}, -2.5, 1.6)
        .turn({0, 0, 1}, 6.0, 0.48)
        .turn({1, -2, 2}, 1.7, 2.0)
        .still(0.2);
}

TEST(MotionTraceRoundTrip, InterpretGivesBackTheTruthWithinQuantisation)
{
    struct Case
    {
        const char* device;
        ScdBuilder scd;
    };
    const Case cases[] = {{"presenter", presenterScd()}, {"imperfect", imperfectScd()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // There is a gyroscope offset but no noise, so reading errors come only from quantisation;
        // the temperature is held at 31 degC.
        MotionTrace trace(c.scd.build(), {.gyroOffset = {0.01, -0.02, 0.005}, .temperature = 31.0});
        addTumbling(trace);
        const FixedPointCal::Output& cal = trace.calibration();

        long samples = 0;
        for (const MotionSample& s : trace) {
            const Readback r = readBack(cal, s.output6AG);
            for (int j = 0; j < 3; ++j) {
                // Accelerometer counts are weighted in units of 2^-15 and gyroscope counts in
                // whole counts; the expected rate adds the true offset because the counts carry
                // it.
                EXPECT_NEAR(r.acc[j].value(), s.truth.specificForce[j],
                            halfCountBound(cal.accMatrix, 0x1.0p-15, j))
                    << "sample " << s.sampleNumber << " axis " << j;
                EXPECT_NEAR(r.rate[j].value(), s.truth.angularRate[j] + s.truth.gyroOffset[j],
                            halfCountBound(cal.rsMatrix, 1.0, j))
                    << "sample " << s.sampleNumber << " axis " << j;
            }
            // The temperature must read within half a temperature step of 31 degC.
            EXPECT_NEAR(r.temperature.value(), 31.0, 0.5 * kTempScale);
            EXPECT_EQ(r.flags, 0);
            ++samples;
        }
        EXPECT_EQ(samples, trace.sampleCount());
        // 25 + 250 + 200 + 60 + 250 + 25 = 810 samples.
        EXPECT_EQ(samples, 25 + 250 + 200 + 60 + 250 + 25);
    }
}

TEST(MotionTraceRoundTrip, FlatStillDeviceSendsMinusOneGOnZ)
{
    MotionTrace trace(presenterScd().build());
    trace.still(0.04);
    const MotionSample* s = trace.next();
    ASSERT_NE(s, nullptr);
    // A flat still device gives no acceleration counts on x and y, -16384 on z, and no rotation
    // counts.
    EXPECT_EQ(s->output6AG.accelerometer[0], 0);
    EXPECT_EQ(s->output6AG.accelerometer[1], 0);
    EXPECT_EQ(s->output6AG.accelerometer[2], -16384);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->output6AG.gyroscope[i], 0);
    // 25 degC with 1/16 degC counts above an offset of 400 counts.
    EXPECT_EQ(s->output6AG.temperature, 800);

    const Readback r = readBack(trace.calibration(), s->output6AG);
    // Read back, the zero counts give exactly 0 on x and y, and -16384 gives -1 g in m/s^2 to
    // float precision on z.
    EXPECT_EQ(r.acc[0].value(), 0.0f);
    EXPECT_EQ(r.acc[1].value(), 0.0f);
    EXPECT_FLOAT_EQ(r.acc[2].value(), -9.80665f);
}

TEST(MotionTraceRoundTrip, NoiseAndOffsetHaveTheRequestedMeanAndSpread)
{
    const Vec3d offset{0.01, -0.02, 0.03};
    const double accNoise = 0.05;
    const double gyroNoise = 0.01;
    MotionTrace trace(imperfectScd().build(),
                      {.seed = 7, .gyroOffset = offset, .accNoise = accNoise, .gyroNoise = gyroNoise});
    // 160 s at 8 ms gives the 20000 samples asserted below; seed 7 fixes the noise.
    trace.turn({1, 1, 0}, 0.3, 160.0); // 20000 samples, slow enough to keep every axis in range

    double sum[6] = {};
    double sumSq[6] = {};
    for (const MotionSample& s : trace) {
        const Readback r = readBack(trace.calibration(), s.output6AG);
        for (int j = 0; j < 3; ++j) {
            // Acceleration errors are taken against the specific force; rate errors are taken
            // against the rate without the offset, so the offset shows up in their mean.
            const double accError = r.acc[j].value() - s.truth.specificForce[j];
            const double rateError = r.rate[j].value() - s.truth.angularRate[j];
            sum[j] += accError;
            sumSq[j] += accError * accError;
            sum[3 + j] += rateError;
            sumSq[3 + j] += rateError * rateError;
        }
    }
    const double n = static_cast<double>(trace.sampleCount());
    ASSERT_EQ(n, 20000.0);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k < 3 ? "accelerometer" : "gyroscope");
        const double sigma = k < 3 ? accNoise : gyroNoise;
        const double expectedMean = k < 3 ? 0.0 : offset[k - 3];
        // Mean and population spread come from the sums. The mean must lie within four standard
        // errors, for example 4 * 0.01 / sqrt(20000) = 0.00028 rad/s for the gyroscope, and the
        // spread within 5 % of sigma.
        const double mean = sum[k] / n;
        const double spread = std::sqrt(sumSq[k] / n - mean * mean);
        EXPECT_NEAR(mean, expectedMean, 4.0 * sigma / std::sqrt(n));
        EXPECT_NEAR(spread, sigma, 0.05 * sigma);
    }
}

TEST(MotionTraceRoundTrip, MagnetometerReadsTheWorldFieldInTheBody)
{
    // No variant word at 125 Hz: variant 3 with its default magnetometer matrix.
    const Vec3d field{0.25, 0.05, -0.4};
    MotionTrace trace(presenterScd().build(), {.magneticField = field});
    trace.turn({0, 0, 1}, 1.0, 1.0).turn({1, 1, 1}, -2.0, 1.0);
    const FixedPointCal::Output& cal = trace.calibration();
    // The magnetometer matrix used below is the one that variant 3 brings.
    ASSERT_EQ(cal.variant, 3);

    const Interpret interpret;
    for (const MotionSample& s : trace) {
        const auto& agm = s.output9AGM;
        Vector3 mag;
        std::uint8_t flags = 0;
        // Reads the 9-axis record's magnetometer counts; a field within range must set no flag.
        interpret.magInterpret(cal, {agm.magnetometer[0], agm.magnetometer[1], agm.magnetometer[2]}, mag,
                               flags);
        EXPECT_EQ(flags, 0);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(mag[j].value(), s.truth.magneticField[j], halfCountBound(cal.magMatrix, 1.0, j))
                << "sample " << s.sampleNumber << " axis " << j;
        // The field's length does not change with the device's orientation.
        EXPECT_NEAR(testsupport::norm(s.truth.magneticField), testsupport::norm(field), 1e-12);
    }
}

TEST(MotionTraceRoundTrip, RateBeyondTheGyroscopeRangeClipsAtTheRangeEnds)
{
    MotionTrace trace(presenterScd().build());
    // The calibration's full scale sets the clip point: the first turn is twice it about +x, and
    // the second is 1.5 times it in the negative direction about y.
    const double fullScale = trace.calibration().rsFullScale;
    trace.turn({1, 0, 0}, 2.0 * fullScale, 0.08).turn({0, 1, 0}, -1.5 * fullScale, 0.08);
    int clippedHigh = 0;
    int clippedLow = 0;
    // Every sample is out of range, so each must set the saturation flag. The truth keeps the
    // unclipped rate, while the counts stop at the int16 ends.
    for (const MotionSample& s : trace) {
        const auto& gyro = s.output6AG.gyroscope;
        const Readback r = readBack(trace.calibration(), s.output6AG);
        EXPECT_EQ(r.flags & Interpret::kFlagRsSaturated, Interpret::kFlagRsSaturated);
        if (s.truth.angularRate[0] > 0) {
            EXPECT_EQ(gyro[0], 32767);
            EXPECT_DOUBLE_EQ(s.truth.angularRate[0], 2.0 * fullScale);
            ++clippedHigh;
        } else {
            EXPECT_EQ(gyro[1], -32768);
            EXPECT_DOUBLE_EQ(s.truth.angularRate[1], -1.5 * fullScale);
            ++clippedLow;
        }
    }
    // Each 0.08 s turn lasts 10 samples at 8 ms.
    EXPECT_EQ(clippedHigh, 10);
    EXPECT_EQ(clippedLow, 10);
}

TEST(MotionTraceRoundTrip, TemperatureDriftRampsTheReadingAndTheGyroscopeBias)
{
    const double perDegC = 0.002; // rad/s per degC on x
    MotionTrace trace(presenterScd().build(), {.temperature = 20.0, .gyroOffsetPerDegC = {perDegC, 0, 0}});
    // Ten still samples at 20 degC, a 1 s drift to 30 degC over 125 samples, then ten more still
    // samples.
    trace.still(0.08).temperatureDrift(30.0, 1.0).still(0.08);

    const double halfDegree = 0.5 * kTempScale;
    int k = 0;
    for (const MotionSample& s : trace) {
        ++k;
        double expected = 20.0;
        // During the drift, samples 11 to 135 rise linearly: sample 73 expects 20 + 10 * 63 / 125
        // = 25.04 degC, and from sample 136 on the value stays at 30.
        if (k > 10)
            expected = k <= 135 ? 20.0 + 10.0 * (k - 10) / 125.0 : 30.0;
        EXPECT_NEAR(s.truth.temperature, expected, 1e-12) << "sample " << k;
        EXPECT_NEAR(s.truth.gyroOffset[0], perDegC * (expected - 20.0), 1e-12);

        const Readback r = readBack(trace.calibration(), s.output6AG);
        EXPECT_NEAR(r.temperature.value(), expected, halfDegree + 1e-5) << "sample " << k;
        // With no offset at 20 degC, the x rate read back is perDegC times the temperature rise,
        // within half a gyroscope count.
        EXPECT_NEAR(r.rate[0].value(), perDegC * (expected - 20.0), 0.5 * kGyroScale + 1e-7);
    }
    // 10 + 125 + 10 = 145 samples.
    EXPECT_EQ(k, 145);
}

TEST(MotionTraceRoundTrip, OffsetStepMovesTheGyroscopeBiasFromTheNextSegmentOn)
{
    // Steps add up, and a pause keeps the bias the segment before it ends with.
    MotionTrace trace(presenterScd().build(), {.gyroOffset = {0.01, 0, 0}});
    // The first step applies from sample 11 and the second from sample 21, where z becomes 0.02 +
    // 0.01 = 0.03. The five lost samples are not iterated, so k ends at 30.
    trace.still(0.08).offsetStep({0, 0, 0.02}).still(0.08).offsetStep({0, -0.01, 0.01}).gap(5).still(0.08);
    int k = 0;
    for (const MotionSample& s : trace) {
        ++k;
        const Vec3d expected = k <= 10   ? Vec3d{0.01, 0, 0}
                               : k <= 20 ? Vec3d{0.01, 0, 0.02}
                                         : Vec3d{0.01, -0.01, 0.03};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s.truth.gyroOffset[i], expected[i], 1e-12) << "sample " << k;
            const Readback r = readBack(trace.calibration(), s.output6AG);
            EXPECT_NEAR(r.rate[i].value(), expected[i], 0.5 * kGyroScale + 1e-7) << "sample " << k;
        }
    }
    EXPECT_EQ(k, 30);
}

} // namespace
} // namespace vnx::tracetest
