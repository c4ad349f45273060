// The step channel the gait classifier counts a gait's rate with, as the
// tracker hands it to clients: every step from a slow walk to a sprint, and
// each step once, at every input rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "activity/GaitChannels.h"
#include "activity/fittedChannels.h"
#include "bodyMotion.h"

namespace {

using namespace vnx::activitytest;

/// Step flags the classifier's step channel raises over the records.
std::size_t flaggedSteps(const std::vector<vnx_Mobile_Output_s>& records, std::int32_t periodUs)
{
    vnx::activity::GaitChannels channels;
    channels.init(vnx::activity::kFittedStepChannel, vnx::activity::kFittedVibrationChannel);
    channels.setInputPeriod(periodUs);
    std::size_t steps = 0;
    for (const auto& r : records) {
        const float* a = r.accelerometer;
        const auto record = channels.process(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
        steps += (record.rawStepFlags & 0xFFu) != 0;
    }
    return steps;
}

TEST(GaitChannels, TheStepChannelCountsEveryStepOnceFromAWalkToASprint)
{
    // Runs of 3.2 and 3.6 steps a second and sprints of 4 and 4.4 (each
    // step within +-5 % of the cadence): a channel that refused a step
    // within 0.28 s of the last kept every other step of a 3.6 Hz run, one
    // that refused it within 0.24 s lost one step in eight of a 4.4 Hz
    // sprint, and the classifier, counting a brisk walk's rate, took them
    // for walks. Beside them the walks whose norm rises twice a step (a
    // harmonic, a heel strike) must not count a step twice. Every rate,
    // those whose blocks are not the fitted 40 ms among them (30 and 40
    // Hz). 40 s each, past the channel's first seconds.
    const struct
    {
        const char* name;
        BodyMotion motion;
    } cases[] = {
        {"trunk, run 3.2 Hz", {Movement::Run, Carriage::Trunk, 3.2, 8.0, 3.0}},
        {"hand, run 3.2 Hz", {Movement::Run, Carriage::Hand, 3.2, 8.0, 3.0}},
        {"trunk, run 3.6 Hz", {Movement::Run, Carriage::Trunk, 3.6, 10.0, 3.0}},
        {"hand, run 3.6 Hz", {Movement::Run, Carriage::Hand, 3.6, 10.0, 3.0}},
        {"trunk, sprint 4.0 Hz", {Movement::Run, Carriage::Trunk, 4.0, 10.0, 3.0}},
        {"hand, sprint 4.0 Hz", {Movement::Run, Carriage::Hand, 4.0, 10.0, 3.0}},
        {"trunk, sprint 4.4 Hz", {Movement::Run, Carriage::Trunk, 4.4, 10.0, 3.0}},
        {"hand, sprint 4.4 Hz", {Movement::Run, Carriage::Hand, 4.4, 10.0, 3.0}},
        {"trunk, brisk walk 2.6 Hz", {Movement::Walk, Carriage::Trunk, 2.6, 3.0, 2.0}},
        {"hand, brisk walk 2.6 Hz, hard strikes", {Movement::Walk, Carriage::Hand, 2.6, 5.0, 4.0}},
        {"trunk, walk 1.8 Hz, hard strikes", {Movement::Walk, Carriage::Trunk, 1.8, 2.0, 4.0}},
        {"trunk, slow walk 1.2 Hz", {Movement::Walk, Carriage::Trunk, 1.2, 1.2, 2.0}},
    };
    for (const auto& c : cases) {
        for (std::int32_t periodUs : {40000, 33333, 25000, 20000, 10000, 2500, 1000}) {
            for (std::uint64_t seed : {118300u, 118301u, 118302u}) {
                std::size_t taken = 0;
                const auto records = bodyRecords(c.motion, periodUs, 40.0, seed, &taken);
                const auto counted = static_cast<double>(flaggedSteps(records, periodUs));
                const auto truth = static_cast<double>(taken);
                EXPECT_GE(counted, 0.95 * truth) << c.name << ", " << periodUs << " us, seed " << seed;
                EXPECT_LE(counted, 1.02 * truth) << c.name << ", " << periodUs << " us, seed " << seed;
            }
        }
    }
}

} // namespace
