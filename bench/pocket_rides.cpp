// Rides with the phone on the seated body (a front or a back trouser pocket,
// on a road and on a fixed bike) beside walks and runs carried the same
// way, on many fresh draws of the tests' body-motion generator
// (bodyMotion.h) per input rate: per motion and rate, the share of the
// frames after the warm-up that read a gait (mean over the draws, the
// worst draw, the draws above a tenth) and the steps reported per hundred
// pedal turns or steps taken. Rides pedal at 0.8 to 1.6 turns a second in
// turn. Phone configuration, 1-s frames, the default window. A plain
// program that prints a table, never a pass/fail.
//
//   pocket_rides [--draws N] [--seed S] [--only TEXT]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "bodyMotion.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

constexpr std::uint8_t kWalking = 6, kRunning = 7;
constexpr std::size_t kWarmUpFrames = 4;
constexpr double kSeconds = 40.0;
constexpr double kCadencesHz[] = {0.8, 1.0, 1.2, 1.4, 1.6};

struct Row
{
    const char* name;
    BodyMotion motion; ///< a ride's cadence is taken from kCadencesHz in turn
};

bool riding(const BodyMotion& m)
{
    return m.movement == Movement::Bicycle || m.movement == Movement::ExerciseBike;
}

void printRow(const Row& r, int draws, std::uint64_t seed)
{
    static const std::int32_t kPeriodsUs[] = {40000, 20000, 10000, 2500, 1000};
    for (std::int32_t periodUs : kPeriodsUs) {
        double sum = 0, worst = 0, steps = 0, truth = 0;
        int above = 0;
        for (int draw = 0; draw < draws; ++draw) {
            BodyMotion motion = r.motion;
            if (riding(motion))
                motion.cadenceHz = kCadencesHz[static_cast<std::size_t>(draw) % std::size(kCadencesHz)];
            std::size_t taken = 0;
            const auto records =
                bodyRecords(motion, periodUs, kSeconds, seed + static_cast<std::uint64_t>(draw), &taken);
            const auto v = runTrackerCase({0, 1000000, 0, periodUs}, records);
            const double share =
                matrixShare(v.lda, kWarmUpFrames, kWalking) + matrixShare(v.lda, kWarmUpFrames, kRunning);
            sum += share;
            worst = riding(motion) ? std::max(worst, share) : (draw == 0 ? share : std::min(worst, share));
            above += share > 0.1;
            steps += static_cast<double>(v.steps);
            truth += riding(motion) ? motion.cadenceHz * kSeconds : static_cast<double>(taken);
        }
        std::printf("%-40s %4d Hz | %5.1f %5.1f | %3d/%-3d | %6.1f\n", r.name, 1000000 / periodUs,
                    100 * sum / draws, 100 * worst, above, draws, 100 * steps / truth);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int draws = 30;
    std::uint64_t seed = 118300;
    const char* only = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--draws") == 0)
            draws = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    BodyMotion littleSwing{Movement::ExerciseBike, Carriage::Pocket};
    littleSwing.thighSwingRad = 0.09;
    BodyMotion littleSwingRoad = littleSwing;
    littleSwingRoad.movement = Movement::Bicycle;
    const Row rows[] = {
        // What must read no gait and count no step.
        {"bicycle, pocket", {Movement::Bicycle, Carriage::Pocket}},
        {"exercise bike, pocket", {Movement::ExerciseBike, Carriage::Pocket}},
        {"exercise bike, pocket, thigh swing 5 deg", littleSwing},
        {"bicycle, pocket, thigh swing 5 deg", littleSwingRoad},
        {"bicycle, back pocket", {Movement::Bicycle, Carriage::BackPocket}},
        {"exercise bike, back pocket", {Movement::ExerciseBike, Carriage::BackPocket}},
        // What must read a gait and count its steps.
        {"walk 1.6 Hz, pocket", {Movement::Walk, Carriage::Pocket, 1.6, 2.0, 2.0}},
        {"soft walk 1.6 Hz, pocket", {Movement::Walk, Carriage::Pocket, 1.6, 1.0, 0.5}},
        {"walk 1.6 Hz, back pocket", {Movement::Walk, Carriage::BackPocket, 1.6, 2.0, 2.0}},
        {"soft walk 1.6 Hz, back pocket", {Movement::Walk, Carriage::BackPocket, 1.6, 1.0, 0.5}},
        {"run 3.0 Hz, back pocket", {Movement::Run, Carriage::BackPocket, 3.0, 10.0, 3.0}},
    };
    std::printf("%d draws from seed %llu, %.0f s each; rides pedal 0.8-1.6 turns/s in turn\n", draws,
                static_cast<unsigned long long>(seed), kSeconds);
    std::printf("%-40s %7s | gait %%: mean, worst draw | draws > 10 %% | steps per 100 turns or steps\n",
                "motion", "rate");
    for (const Row& r : rows)
        if (only == nullptr || std::string(r.name).find(only) != std::string::npos)
            printRow(r, draws, seed);
    return 0;
}
