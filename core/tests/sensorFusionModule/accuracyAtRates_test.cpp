// The same motion and the same sensor noise per sample at sample rates from
// 100 Hz to 1 kHz: more samples of the same sensor must never make the tilt
// worse. A window, gain or threshold counted in samples instead of time
// breaks this at some rate (the stillness windows of the offset estimator
// did, from 150 Hz up).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "fusionRig.h"
#include "support/rateTable.h"

namespace sensorFusionTest {
namespace accuracyAtRates_test {

using vnx::testsupport::kRateScenarios;
using vnx::testsupport::kTableRatesHz;
using vnx::testsupport::RateNoise_e;
using vnx::testsupport::RateRoad_e;
using vnx::testsupport::RateScenario;

constexpr std::uint64_t kSeeds[] = {1, 2, 3};
constexpr double kReferenceRateHz = 125.0;
constexpr double kSlowerRateHz = 100.0;

struct SeedFigures
{
    double worst = 0.0;
    double best = 1e9;
    double mean = 0.0;
    /// What a rate with more samples may reach: the worst seed plus the
    /// spread of the seeds.
    double bound() const { return worst + (worst - best); }
};

SeedFigures tiltOverSeeds(RateRoad_e road, const RateScenario& scenario, double rateHz)
{
    SeedFigures f;
    for (std::uint64_t seed : kSeeds) {
        const double rms = vnx::testsupport::tiltRmsDeg(road, scenario, rateHz, seed);
        f.worst = std::max(f.worst, rms);
        f.best = std::min(f.best, rms);
        f.mean += rms / static_cast<double>(std::size(kSeeds));
    }
    return f;
}

TEST(AccuracyAtRates, MoreSamplesNeverMakeTheTiltWorse)
{
    CoreLibrary core;
    for (RateRoad_e road : {RateRoad_e::kSensorFusion, RateRoad_e::kMobile}) {
        const char* roadName = road == RateRoad_e::kMobile ? "vnx_Mobile" : "SensorFusion";
        for (const RateScenario& scenario : kRateScenarios) {
            std::map<double, SeedFigures> table;
            for (double rate : kTableRatesHz)
                table[rate] = tiltOverSeeds(road, scenario, rate);
            std::printf("[ %s, %s ] tilt rms deg, mean of %zu seeds:", roadName, scenario.name,
                        std::size(kSeeds));
            for (const auto& [rate, f] : table)
                std::printf(" %g Hz %.3f", rate, f.mean);
            std::printf("\n");

            // Each rate is judged by the mean of its seeds: a seed may meet
            // a window that mistakes a steady turn for rest, at any rate.
            const SeedFigures& reference = table[kReferenceRateHz];
            for (const auto& [rate, f] : table) {
                if (rate > kReferenceRateHz) {
                    EXPECT_LE(f.mean, reference.bound())
                        << roadName << ", " << scenario.name << ", " << rate << " Hz";
                }
            }
            // And 125 Hz has more samples than 100 Hz.
            EXPECT_LE(reference.mean, table[kSlowerRateHz].bound()) << roadName << ", " << scenario.name;
        }
    }
}

// Seed by seed, not by the mean: each seed at 250 Hz, 500 Hz and 1 kHz
// against the same seed at 125 Hz, the rate the filter was fitted at. No
// tolerance: a faster rate carries at least the information of 125 Hz, and
// its error from the sample period alone is smaller.
void expectEverySeedNoWorseThanAt125Hz(RateNoise_e noise)
{
    constexpr std::uint64_t kEverySeed[] = {2, 11, 12, 13};
    constexpr double kFasterRatesHz[] = {250.0, 500.0, 1000.0};
    CoreLibrary core;
    for (RateRoad_e road : {RateRoad_e::kSensorFusion, RateRoad_e::kMobile}) {
        const char* roadName = road == RateRoad_e::kMobile ? "vnx_Mobile" : "SensorFusion";
        for (const RateScenario& scenario : kRateScenarios) {
            for (std::uint64_t seed : kEverySeed) {
                const double reference =
                    vnx::testsupport::tiltRmsDeg(road, scenario, kReferenceRateHz, seed, noise);
                std::printf("[ %s, %s, seed %llu ] tilt rms deg: 125 Hz %.3f", roadName, scenario.name,
                            static_cast<unsigned long long>(seed), reference);
                for (double rate : kFasterRatesHz) {
                    const double rms = vnx::testsupport::tiltRmsDeg(road, scenario, rate, seed, noise);
                    std::printf(", %g Hz %.3f", rate, rms);
                    EXPECT_LE(rms, reference)
                        << roadName << ", " << scenario.name << ", seed " << seed << ", " << rate << " Hz";
                }
                std::printf("\n");
            }
        }
    }
}

// The same noise per sample at every rate. A window of a steady turn taken
// as still (its mean acceleration as gravity) broke this on single seeds,
// at 250 Hz by 0.03 degrees.
TEST(AccuracyAtRates, EverySeedAtAFasterRateIsNoWorseThanAt125Hz)
{
    expectEverySeedNoWorseThanAt125Hz(RateNoise_e::kPerSample);
}

// A real sensor's noise density: each sample is noisier at a faster rate,
// by the square root of the rate, and the device declares it so. The
// samples of one 8 ms step together still carry what one sample at 125 Hz
// does, so a window, test or cap counted in samples is what shows here.
TEST(AccuracyAtRates, EverySeedOfAConstantNoiseDensityIsNoWorseThanAt125Hz)
{
    expectEverySeedNoWorseThanAt125Hz(RateNoise_e::kDensity);
}

} // namespace accuracyAtRates_test
} // namespace sensorFusionTest
