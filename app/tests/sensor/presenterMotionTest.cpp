// The simulated presenter's motion: the counts it sends read back, through
// the engine's own conversions of the same calibration, as the motion that
// was scripted.

#include "simulation/PresenterMotion.h"
#include "sensor/defaultScd.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "calibration/FixedPointCal.h"
#include "calibration/rawConversion.h"

namespace presenterMotion_test {

using Vector = PresenterMotion::Vector;
// The simulator's own gravity constant is used, so the expected accelerations below match exactly
// what PresenterMotion puts into the counts.
constexpr double g = PresenterMotion::kGravity;
constexpr double pi = std::numbers::pi;

/// The default calibration with offsets on every sensor and an
/// accelerometer that is not square to the housing, sealed again.
scdGen4Float_s offsetScd()
{
    // Starting from the default block keeps every field not set below at its default value.
    scdGen4Float_s scd = kDefaultScdBlock;
    scdGen4FloatInnards_s& in = scd.innards;
    // The three large entries sit off the diagonal in the first two rows. The small entries beside
    // them couple each axis a little to the others, so the inversion is tested on a matrix that is
    // not diagonal.
    const float acc[9] = {2.0f, 78.0f, 1.5f, -77.5f, 1.0f, -0.5f, 0.8f, -1.2f, 79.0f};
    std::copy(std::begin(acc), std::end(acc), in.accMatrix);
    in.accOffset[0] = 0.01f;
    in.accOffset[1] = -0.02f;
    in.accOffset[2] = 0.005f;
    in.rsOffset[0] = 12.0f;
    in.rsOffset[1] = -7.0f;
    in.rsOffset[2] = 3.0f;
    in.tempOffset = 40.0f;
    // The check word is recomputed after the changes. The "not sealed" case in
    // RefusesWhatItCannotPlay shows that PresenterMotion refuses a block whose word no longer
    // matches.
    scd.checkWord = scdGen4FloatCheckWord(&scd);
    return scd;
}

/// What the engine reads from one sample with the calibration `scd`.
struct Reading
{
    Vector acc{};  ///< m/s^2
    Vector rate{}; ///< rad/s
    double temperature = 0.0;
};

class EngineReader
{
  public:
    explicit EngineReader(const scdGen4Float_s& scd)
    {
        // If the engine rejects the block, the test fails here instead of producing readings from
        // an uninitialised calibration.
        if (cal_.verifyAndInit(&scd.head) != 0) {
            throw std::invalid_argument("the engine refuses the SCD");
        }
        // Half a count of each sensor axis, as each reading axis sees it.
        const scdGen4FloatInnards_s& in = scd.innards;
        // Reading axis j adds half the magnitude of entries 3*i+j for i = 0..2. For offsetScd,
        // axis 0 takes 2, -77.5 and 0.8, so its tolerance is 0.5*80.3/32768, about 0.00123 m/s^2.
        for (size_t j = 0; j < 3; ++j) {
            for (size_t i = 0; i < 3; ++i) {
                accHalfCount_[j] += 0.5 * std::abs(in.accMatrix[3 * i + j]) / 32768.0;
                rateHalfCount_[j] += 0.5 * std::abs(in.rsMatrix[3 * i + j]);
            }
        }
    }

    Reading read(const vnx_DeviceSupport6AG_Output_s& counts) const
    {
        // The raw triples are built from the counts exactly as sent, so the engine's conversions
        // see the simulator's output unchanged.
        const vnx::RawTriple acc{counts.accelerometer[0], counts.accelerometer[1], counts.accelerometer[2]};
        const vnx::RawTriple gyro{counts.gyroscope[0], counts.gyroscope[1], counts.gyroscope[2]};
        // The accelerometer is converted first because rsFromRaw takes its result as an input.
        const vnx::qdVectorFixed::Vector3 accMps2 = vnx::accFromRaw(cal_.output(), acc);
        const vnx::qdVectorFixed::Vector3 rate = vnx::rsFromRaw(cal_.output(), gyro, accMps2);
        Reading reading;
        for (int i = 0; i < 3; ++i) {
            reading.acc[i] = accMps2[i].value();
            reading.rate[i] = rate[i].value();
        }
        reading.temperature = vnx::tempFromRaw(cal_.output(), counts.temperature).value();
        return reading;
    }

    /// Each axis of `reading` within half a count (and the engine's float
    /// rounding) of `expected`.
    void expectNear(const Reading& reading, const Vector& acc, const Vector& rate) const
    {
        for (size_t i = 0; i < 3; ++i) {
            // The small added terms allow for the engine's float rounding on top of the half-count
            // quantisation.
            EXPECT_NEAR(reading.acc[i], acc[i], accHalfCount_[i] + 1e-4) << "accelerometer axis " << i;
            EXPECT_NEAR(reading.rate[i], rate[i], rateHalfCount_[i] + 1e-5) << "gyroscope axis " << i;
        }
    }

  private:
    vnx::FixedPointCal cal_;
    // These start at zero, which the constructor's += accumulation relies on.
    Vector accHalfCount_{};
    Vector rateHalfCount_{};
};

/// The last sample of a script.
vnx_DeviceSupport6AG_Output_s lastCounts(PresenterMotion& motion)
{
    // The counts are zero-initialised, so an empty script gives all-zero counts. The loop drains
    // the motion, so next() returns null afterwards.
    vnx_DeviceSupport6AG_Output_s last{};
    while (const PresenterMotion::Sample* sample = motion.next()) {
        last = sample->counts;
    }
    return last;
}

TEST(PresenterMotion, TheEngineReadsTheScriptedMotionBack)
{
    // A quarter turn at pi/4 rad/s takes 2 s: 250 periods of 8 ms.
    struct Case
    {
        const char* name;
        Vector gyroOffset;
        std::function<void(PresenterMotion&)> script;
        Vector rate; ///< at the last sample, offset included
        Vector acc;  ///< at the last sample
    };
    const Case cases[] = {
        {"held level", {}, [](PresenterMotion& m) { m.still(0.5); }, {0, 0, 0}, {0, 0, -g}},
        {"a gyroscope offset",
         {0.02, -0.01, 0.015},
         [](PresenterMotion& m) { m.still(0.5); },
         {0.02, -0.01, 0.015},
         {0, 0, -g}},
        {"turning about the vertical",
         {},
         [](PresenterMotion& m) {
             // The axis (0,0,2) has length 2, yet the expected rate is 1 rad/s, so only the axis's
             // direction counts. Turning about the vertical leaves gravity at -g on z.
             m.turn({0, 0, 2}, 1.0, 0.5);
         },
         {0, 0, 1},
         {0, 0, -g}},
        {"a quarter roll to the right",
         {},
         [](PresenterMotion& m) {
             // The last sample is still inside the turn, so the rate is pi/4. Gravity has moved
             // from -z to -y.
             m.turn({1, 0, 0}, pi / 4, 2.0);
         },
         {pi / 4, 0, 0},
         {0, -g, 0}},
        {"a quarter pitch nose up",
         {},
         [](PresenterMotion& m) {
             // The trailing still makes the last sample at rest: the rate is zero and gravity now
             // lies along +x.
             m.turn({0, 1, 0}, pi / 4, 2.0).still(0.1);
         },
         {0, 0, 0},
         {g, 0, 0}},
        {"rolling on through lost samples",
         {},
         [](PresenterMotion& m) {
             // 1.92 s at pi/4 rad/s is only 0.48 pi. Only a full quarter matches the expected
             // gravity, so the ten lost 8 ms periods must carry the roll on: 1.92 s + 0.08 s = 2
             // s.
             m.turn({1, 0, 0}, pi / 4, 1.92).gap(10).still(0.008);
         },
         {0, 0, 0},
         {0, -g, 0}},
        {"half a roll back and forth",
         {},
         [](PresenterMotion& m) {
             // -pi/4 rad/s for 4 s is -pi about x, and then +pi/2 brings the total to -pi/2.
             // Gravity ends on +y, and the last sample turns at pi/2 rad/s.
             m.turn({-1, 0, 0}, pi / 4, 4.0).turn({1, 0, 0}, pi / 2, 1.0);
         },
         {pi / 2, 0, 0},
         {0, g, 0}},
    };
    // Every case runs under both calibrations, so the simulator's inverse has to agree with the
    // engine for the offset block as well.
    const std::pair<const char*, scdGen4Float_s> scds[] = {{"default", kDefaultScdBlock},
                                                           {"offsets", offsetScd()}};
    for (const auto& [scdName, scd] : scds) {
        const EngineReader engine(scd);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scdName) + " calibration, " + c.name);
            // Each case gets a fresh motion, so the samples and offsets from one case cannot leak
            // into the next.
            PresenterMotion motion(scd, {.gyroOffset = c.gyroOffset, .temperature = 31.5});
            c.script(motion);
            const Reading reading = engine.read(lastCounts(motion));
            engine.expectNear(reading, c.acc, c.rate);
            EXPECT_NEAR(reading.temperature, 31.5, 0.0625 / 2);
        }
    }
}

TEST(PresenterMotion, SamplesAreNumberedByPeriodAndLostOnesAreNotSent)
{
    PresenterMotion motion(kDefaultScdBlock, {});
    // still(0.016) is two 8 ms periods, giving samples 1 and 2. gap(3) drops 3 to 5, the second
    // still gives 6 and 7, and gap(0) adds nothing.
    motion.still(0.016).gap(3).still(0.016).gap(0);
    EXPECT_EQ(motion.periodUs(), 8000u);
    // The count covers only samples that are sent, not the lost ones.
    EXPECT_EQ(motion.sampleCount(), 4);
    std::vector<int64_t> numbers;
    while (const PresenterMotion::Sample* sample = motion.next()) {
        numbers.push_back(sample->number);
        EXPECT_EQ(sample->counts.sampleNumber, sample->number);
    }
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 6, 7}));
    EXPECT_EQ(motion.next(), nullptr);
    // rewind restarts at the first sample, so the second next() returns number 2.
    motion.rewind();
    ASSERT_NE(motion.next(), nullptr);
    EXPECT_EQ(motion.next()->number, 2);
}

TEST(PresenterMotion, RatesBeyondTheRangeClipAtItsEnds)
{
    // 2000 degrees a second is about 34.9 rad/s.
    PresenterMotion fast(kDefaultScdBlock, {});
    // 40 rad/s is beyond the range, so the single sample of one 8 ms period is pinned at the int16
    // limit. The negative rate pins at the other end.
    fast.turn({0, 0, 1}, 40.0, 0.008);
    EXPECT_EQ(fast.next()->counts.gyroscope[2], 32767);
    PresenterMotion back(kDefaultScdBlock, {});
    back.turn({0, 0, 1}, -40.0, 0.008);
    EXPECT_EQ(back.next()->counts.gyroscope[2], -32768);
}

TEST(PresenterMotion, NoiseHasTheAskedSpreadAndItsSeedRepeatsIt)
{
    const PresenterMotion::Options options{.seed = 3, .accNoise = 0.05, .gyroNoise = 0.01};
    PresenterMotion motion(kDefaultScdBlock, options);
    // 20 s at 8 ms per period gives the 2500 samples checked below.
    motion.still(20.0);
    const EngineReader engine(kDefaultScdBlock);
    std::vector<vnx_DeviceSupport6AG_Output_s> samples;
    Vector accSum{}, accSquares{}, rateSum{}, rateSquares{};
    const Vector level{0, 0, -g};
    while (const PresenterMotion::Sample* sample = motion.next()) {
        samples.push_back(sample->counts);
        const Reading reading = engine.read(sample->counts);
        for (size_t i = 0; i < 3; ++i) {
            // The errors are measured against level gravity. The rates are measured against zero
            // because these options set no gyroscope offset.
            const double accError = reading.acc[i] - level[i];
            accSum[i] += accError;
            accSquares[i] += accError * accError;
            rateSum[i] += reading.rate[i];
            rateSquares[i] += reading.rate[i] * reading.rate[i];
        }
    }
    ASSERT_EQ(samples.size(), 2500u);
    const double n = static_cast<double>(samples.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Over 2500 samples the spread is known to within about 1.5 %.
        EXPECT_NEAR(std::sqrt(accSquares[i] / n), 0.05, 0.005);
        EXPECT_NEAR(std::sqrt(rateSquares[i] / n), 0.01, 0.001);
        EXPECT_NEAR(accSum[i] / n, 0.0, 0.005);
        EXPECT_NEAR(rateSum[i] / n, 0.0, 0.001);
    }

    // Only the accelerometer and gyroscope counts are compared; sampleNumber and temperature are
    // ignored.
    const auto same = [](const vnx_DeviceSupport6AG_Output_s& a, const vnx_DeviceSupport6AG_Output_s& b) {
        return std::equal(a.accelerometer, a.accelerometer + 3, b.accelerometer) &&
               std::equal(a.gyroscope, a.gyroscope + 3, b.gyroscope);
    };
    // The counts after a rewind must match the first pass exactly.
    motion.rewind();
    for (const vnx_DeviceSupport6AG_Output_s& earlier : samples) {
        ASSERT_TRUE(same(motion.next()->counts, earlier)) << "rewound, the same noise again";
    }
    // A fresh object with the same seed must also match exactly.
    PresenterMotion again(kDefaultScdBlock, options);
    again.still(20.0);
    PresenterMotion other(kDefaultScdBlock, {.seed = 4, .accNoise = 0.05, .gyroNoise = 0.01});
    other.still(20.0);
    size_t differing = 0;
    for (const vnx_DeviceSupport6AG_Output_s& earlier : samples) {
        EXPECT_TRUE(same(again.next()->counts, earlier));
        differing += same(other.next()->counts, earlier) ? 0 : 1;
    }
    // The bar is half rather than all because quantised counts from two seeds can coincide by
    // chance.
    EXPECT_GT(differing, samples.size() / 2) << "another seed, other noise";
}

TEST(PresenterMotion, RefusesWhatItCannotPlay)
{
    struct Case
    {
        const char* name;
        std::function<void(scdGen4Float_s&)> change;
        // Only "not sealed" skips resealing, because its bad check word is the whole point. The
        // other cases are resealed so that only the changed term causes the refusal.
        bool sealedAgain = true;
    };
    const Case scds[] = {
        {"not sealed", [](scdGen4Float_s& scd) { scd.checkWord += 1; }, false},
        {"a singular accelerometer matrix", [](scdGen4Float_s& scd) { scd.innards.accMatrix[1] = 0.0f; }},
        {"a singular gyroscope matrix", [](scdGen4Float_s& scd) { scd.innards.rsMatrix[8] = 0.0f; }},
        {"a non-linear accelerometer", [](scdGen4Float_s& scd) { scd.innards.accSecondOrder[2] = 0.01f; }},
        {"a third-order accelerometer term",
         [](scdGen4Float_s& scd) { scd.innards.accThirdOrder[0] = 0.01f; }},
        {"a gyroscope acceleration sensitivity",
         [](scdGen4Float_s& scd) { scd.innards.rsAccSensMatrix[4] = 0.001f; }},
    };
    for (const Case& c : scds) {
        SCOPED_TRACE(c.name);
        scdGen4Float_s scd = kDefaultScdBlock;
        c.change(scd);
        if (c.sealedAgain) {
            scd.checkWord = scdGen4FloatCheckWord(&scd);
        }
        EXPECT_THROW((void)PresenterMotion(scd, {}), std::invalid_argument);
    }

    // Each script is refused: a negative or NaN duration, an infinite duration, a zero axis with
    // no direction, a NaN rate, and a negative gap.
    const std::function<void(PresenterMotion&)> scripts[] = {
        [](PresenterMotion& m) { m.still(-0.1); },
        [](PresenterMotion& m) { m.still(std::nan("")); },
        [](PresenterMotion& m) {
            m.turn({0, 0, 1}, 1.0, INFINITY);
        },
        [](PresenterMotion& m) {
            m.turn({0, 0, 0}, 1.0, 1.0);
        },
        [](PresenterMotion& m) {
            m.turn({0, 0, 1}, NAN, 1.0);
        },
        [](PresenterMotion& m) { m.gap(-1); },
    };
    for (size_t i = 0; i < std::size(scripts); ++i) {
        SCOPED_TRACE(i);
        PresenterMotion motion(kDefaultScdBlock, {});
        EXPECT_THROW(scripts[i](motion), std::invalid_argument);
        // A refused step adds no samples to the motion.
        EXPECT_EQ(motion.sampleCount(), 0);
    }
}

} // namespace presenterMotion_test
