// The records of a generated sample, reproducibility of the noise, the
// allocation-free walk and the refusal of scenarios that make no sense.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "support/MotionTrace.h"
#include "support/allocationCounter.h"
#include "traceDevices.h"

namespace vnx::tracetest {
namespace {

using testsupport::MotionSample;
using testsupport::MotionTrace;
using testsupport::MotionTraceOptions;

// Shared options: a fixed seed, a gyroscope offset on x, noise on every sensor and a magnetic
// field, so every record form carries values that are not trivial.
const MotionTraceOptions kNoisy{.seed = 42,
                                .gyroOffset = {0.01, 0, 0},
                                .accNoise = 0.02,
                                .gyroNoise = 0.002,
                                .magneticField = {0.3, 0, -0.4},
                                .magNoise = 0.01};

void addScenario(MotionTrace& trace)
{
    // Mixes still periods, turns about two axes and a gap of five lost samples, so the records see
    // changing values and a skip in sample numbers.
    trace.still(0.4).turn({0, 0, 1}, 1.5, 0.4).gap(5).turn({1, 0, 0}, -3.0, 0.2).still(0.2);
}

/// Every record byte of a walk, in order.
std::vector<unsigned char> recordBytes(MotionTrace& trace)
{
    // Copies the raw object representation of each record, so two walks compare equal only if
    // every byte of every record matches.
    std::vector<unsigned char> bytes;
    auto append = [&bytes](const auto& record) {
        const auto* p = reinterpret_cast<const unsigned char*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof record);
    };
    for (const MotionSample& s : trace) {
        append(s.output6AG);
        append(s.output9AGM);
        append(s.format);
        append(s.accelerometer);
        append(s.gyroscope);
        append(s.magnetometer);
    }
    return bytes;
}

TEST(MotionTraceRecords, EveryFormCarriesTheSameValidSample)
{
    MotionTrace trace(presenterScd().build(), kNoisy);
    addScenario(trace);
    for (const MotionSample& s : trace) {
        SCOPED_TRACE(testing::Message() << "sample " << s.sampleNumber);
        EXPECT_EQ(vnx_DeviceSupport6AG_isStructValid(&s.output6AG.output.header), 1);
        EXPECT_EQ(vnx_DeviceSupport6AG_isStructValid(&s.format6AG.header), 1);
        EXPECT_EQ(vnx_DeviceSupport9AGM_isStructValid(&s.output9AGM.output.header), 1);
        EXPECT_EQ(vnx_DeviceSupport9AGM_isStructValid(&s.format9AGM.header), 1);
        EXPECT_EQ(vnx_DeviceSupport_isStructValid(&s.format.format.header), 1);
        // Every generated record reports no gyroscope glitch and no format flags.
        EXPECT_EQ(s.output6AG.gyroscopeGlitch, 0);
        EXPECT_EQ(s.output9AGM.gyroscopeGlitch, 0);
        EXPECT_EQ(s.format.flags, 0u);

        const auto& ag = s.output6AG;
        const auto& agm = s.output9AGM;
        // All forms of one sample share its number and temperature; the format record's number is
        // unsigned, so the signed counter is cast before the comparison.
        EXPECT_EQ(agm.sampleNumber, ag.sampleNumber);
        EXPECT_EQ(s.format.sampleNumber, static_cast<std::uint32_t>(ag.sampleNumber));
        EXPECT_EQ(agm.temperature, ag.temperature);
        EXPECT_EQ(s.format.temperature, ag.temperature);

        // Pairs each single-sensor record with the sensor id it must carry and the three counts it
        // must repeat; magnetometer counts exist only in the 9-axis record.
        struct Pair
        {
            const vnx_DeviceSupport_Output_s& output;
            std::uint8_t sensor;
            const std::int16_t* counts;
        };
        const Pair pairs[] = {{s.accelerometer, VNX_DEVICE_SUPPORT_ACCELEROMETER, ag.accelerometer},
                              {s.gyroscope, VNX_DEVICE_SUPPORT_GYROSCOPE, ag.gyroscope},
                              {s.magnetometer, VNX_DEVICE_SUPPORT_MAGNETOMETER, agm.magnetometer}};
        for (const Pair& p : pairs) {
            EXPECT_EQ(vnx_DeviceSupport_isStructValid(&p.output.output.header), 1);
            EXPECT_EQ(p.output.sensor, p.sensor);
            EXPECT_EQ(p.output.x, p.counts[0]);
            EXPECT_EQ(p.output.y, p.counts[1]);
            EXPECT_EQ(p.output.z, p.counts[2]);
        }
        // The 9-axis record repeats the 6-axis accelerometer and gyroscope counts unchanged.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(agm.accelerometer[i], ag.accelerometer[i]);
            EXPECT_EQ(agm.gyroscope[i], ag.gyroscope[i]);
        }
    }
}

TEST(MotionTraceRecords, SeedReproducesTheTrace)
{
    MotionTrace first(presenterScd().build(), kNoisy);
    MotionTrace second(presenterScd().build(), kNoisy);
    addScenario(first);
    addScenario(second);
    const std::vector<unsigned char> bytes = recordBytes(first);
    ASSERT_FALSE(bytes.empty());
    // Both traces use the same seed and scenario, so their walks must be byte for byte identical.
    EXPECT_EQ(recordBytes(second), bytes);
    // Walking first again must restart from its first sample and produce the same noise, so the
    // walk does not use up the trace.
    EXPECT_EQ(recordBytes(first), bytes) << "a second walk starts over";

    MotionTraceOptions otherSeed = kNoisy;
    otherSeed.seed = 43;
    MotionTrace third(presenterScd().build(), otherSeed);
    addScenario(third);
    // A different seed must change at least one byte.
    EXPECT_NE(recordBytes(third), bytes);
}

TEST(MotionTraceRecords, NoiseOfOneSensorDoesNotDependOnTheOthers)
{
    // Same seed, the accelerometer noise switched off: the gyroscope counts
    // stay the same sample for sample.
    MotionTraceOptions quietAcc = kNoisy;
    // Only the accelerometer noise differs between the two traces; every other option, including
    // the seed, stays the same.
    quietAcc.accNoise = 0.0;
    MotionTrace noisy(presenterScd().build(), kNoisy);
    MotionTrace quiet(presenterScd().build(), quietAcc);
    noisy.still(0.4);
    quiet.still(0.4);
    int accDiffers = 0;
    // Both traces are stepped together with next(); quiet has the same scenario, so b must not run
    // out before a does.
    for (const MotionSample* a = noisy.next(); a != nullptr; a = noisy.next()) {
        const MotionSample* b = quiet.next();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::memcmp(a->output6AG.gyroscope, b->output6AG.gyroscope, sizeof a->output6AG.gyroscope),
                  0);
        // The 6 bytes are the three 16-bit accelerometer counts. Counting differences proves the
        // noisy trace really added accelerometer noise, so the equal gyroscope counts are not
        // trivial.
        if (std::memcmp(a->output6AG.accelerometer, b->output6AG.accelerometer, 6) != 0)
            ++accDiffers;
    }
    EXPECT_GT(accDiffers, 0);
}

TEST(MotionTraceRecords, WalkingTheTraceAllocatesNothing)
{
    MotionTrace trace(imperfectScd().build(), kNoisy);
    addScenario(trace);
    // Temperature drift is added so that the walk also covers changing temperature.
    trace.temperatureDrift(40.0, 0.4);
    long samples = 0;
    // Two full passes run inside the counted region, so restarting the walk for the second pass
    // must not allocate either.
    const long allocations = test::allocationsDuring([&] {
        for (int pass = 0; pass < 2; ++pass)
            for (const MotionSample& s : trace)
                samples += s.sampleNumber > 0 ? 1 : 0;
    });
    EXPECT_EQ(allocations, 0);
    // Every sample of both passes must have a positive number to match twice sampleCount.
    EXPECT_EQ(samples, 2 * trace.sampleCount());
}

TEST(MotionTraceRecords, NonsenseIsRefused)
{
    scdGen4Float_s broken = presenterScd().build();
    // A changed check word makes the SCD invalid, and the constructor throws.
    broken.checkWord += 1;
    EXPECT_THROW(MotionTrace{broken}, std::invalid_argument);
    // An SCD with only a gyroscope matrix, or only an accelerometer matrix, is refused.
    EXPECT_THROW(MotionTrace(ScdBuilder().period(0.008).gyroMatrix(kGyroScale * I).build()),
                 std::invalid_argument)
        << "no accelerometer matrix";
    EXPECT_THROW(MotionTrace(ScdBuilder().period(0.008).accelMatrix(kAccScale * I).build()),
                 std::invalid_argument)
        << "no gyroscope matrix";
    // A device whose magnetometer matrix is stored as zero cannot show a field.
    const scdGen4Float_s noMag = presenterScd().variant(24601).build();
    // This device is accepted when no field is requested; asking it for a field throws.
    EXPECT_NO_THROW(MotionTrace{noMag});
    EXPECT_THROW(MotionTrace(noMag, {.magneticField = {0.3, 0, 0}}), std::invalid_argument);

    MotionTrace trace(presenterScd().build());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Negative or NaN durations, NaN rates or angles, zero axes, a negative duration for a ramp,
    // negative gap counts and a NaN drift target all throw.
    EXPECT_THROW(trace.still(-0.1), std::invalid_argument);
    EXPECT_THROW(trace.still(nan), std::invalid_argument);
    EXPECT_THROW(trace.turn({0, 0, 0}, 1.0, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.turn({0, 0, 1}, nan, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.ramp({0, 0, 1}, nan, 1.0, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.ramp({0, 0, 1}, 0.0, nan, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.ramp({0, 0, 0}, 0.0, 1.0, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.ramp({0, 0, 1}, 0.0, 1.0, -1.0), std::invalid_argument);
    EXPECT_THROW(trace.smoothTurn({0, 0, 1}, nan, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.smoothTurn({0, 0, 0}, 1.0, 1.0), std::invalid_argument);
    EXPECT_THROW(trace.smoothTurn({0, 0, 1}, 1.0, nan), std::invalid_argument);
    EXPECT_THROW(trace.gap(-1), std::invalid_argument);
    EXPECT_THROW(trace.temperatureDrift(nan, 1.0), std::invalid_argument);
    // The refused calls added nothing: the trace has no samples, and next returns null at once.
    EXPECT_EQ(trace.sampleCount(), 0);
    EXPECT_EQ(trace.next(), nullptr);
}

} // namespace
} // namespace vnx::tracetest
