// The gait verdicts of motions near the classes' borders, on both sides of
// each, over a grid of input rates (25, 50, 100, 400 Hz), frame lengths (1,
// 1.5, 2 s) and windows (1-4 frames), on draws of the tests' body-motion
// generator (bodyMotion.h) that no table was fitted on. Per motion: the
// share of the frames after the window's warm-up that read the activity it
// is judged by, its least, mean and largest cell (the mean of the cell's
// draws), its least and largest draw, the draws whose every frame read no
// gait, and the steps reported against those taken; with --cells 1 also
// each cell (its mean, least draw and draws without a gait). A plain
// program that prints a table, never a pass/fail.
//
//   activity_classes [--draws N] [--seed S] [--only TEXT] [--cells 1]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bodyMotion.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

// The two gait verdicts that entries of v.lda are compared against. Any other value in a frame
// counts as no gait, and the summary prints a row's activity as "walking" only for 6 and as
// "running" otherwise.
constexpr std::uint8_t kWalking = 6, kRunning = 7;
constexpr std::int32_t kPhone = 0, kWatch = 1;

// One motion of the table, with the device it is worn on. The two flags narrow the rate × frame ×
// window grid that printRow runs for this motion.
struct Row
{
    const char* name;
    std::int32_t device;
    BodyMotion motion;
    std::uint8_t activity; ///< the verdict whose share is shown
    // When true, only window 1 is run, leaving 4 rates × 3 frame lengths = 12 cells instead of 48.
    bool oneFrameWindow = false;
    // When true, only window 2 with 2 s frames is run, leaving one cell per rate, 4 in all.
    bool twoSecondFramesWindowTwo = false;
};

// Runs `draws` draws in each allowed cell of the grid and folds every draw into both the cell
// figures and the row figures. It prints one line per cell when printCells is set, then one
// summary line. A cell's figure is the mean of its draws' shares.
void printRow(const Row& r, int draws, std::uint64_t seed, bool printCells)
{
    // Sample periods in microseconds. 1000000 / periodUs gives the printed rate, e.g. 40000 → 25
    // Hz and 2500 → 400 Hz.
    static const std::int32_t kPeriodsUs[] = {40000, 20000, 10000, 2500};
    static const std::uint32_t kFramesUs[] = {1000000, 1500000, 2000000};
    static const std::uint8_t kWindows[] = {1, 2, 3, 4};
    // The lows start at 1 and the highs at 0, so the first share within 0..1 replaces them.
    double lowCell = 1, highCell = 0, sum = 0, lowDraw = 1, highDraw = 0;
    // runs counts every draw of every cell, so a full grid with 3 draws gives 144. noGait counts
    // the draws among them that held no gait frame.
    int cells = 0, noGait = 0, runs = 0;
    std::size_t steps = 0, truth = 0;
    for (std::int32_t periodUs : kPeriodsUs) {
        for (std::uint32_t frameUs : kFramesUs) {
            for (std::uint8_t window : kWindows) {
                if (r.oneFrameWindow && window != 1)
                    continue;
                if (r.twoSecondFramesWindowTwo && (window != 2 || frameUs != 2000000))
                    continue;
                // cell adds share / draws for each draw, so after the loop it holds the draws'
                // mean. With --draws 0 no draw runs, so cell stays 0 and cellLow stays 1.
                double cell = 0, cellLow = 1;
                int cellNoGait = 0;
                // Each cell uses the seeds seed, seed+1, …, so every cell and every row sees the
                // same draws. With the defaults these are 118000 to 118002.
                for (int draw = 0; draw < draws; ++draw) {
                    std::size_t taken = 0;
                    // 40.0 is the trace length in seconds, as the header line states. `taken`
                    // receives the number of steps the generator put into the draw.
                    const auto records = bodyRecords(r.motion, periodUs, 40.0, seed + draw, &taken);
                    // The case is given as {device, frame length, window, sample period} in that
                    // order.
                    const auto v = runTrackerCase({r.device, frameUs, window, periodUs}, records);
                    const double share = matrixShare(v.lda, window, r.activity);
                    bool none = true;
                    // Starting at f = window skips the window's warm-up frames. If v.lda has no
                    // more than `window` entries, `none` stays true and the draw counts as having
                    // no gait.
                    for (std::size_t f = window; f < v.lda.size(); ++f)
                        none = none && v.lda[f] != kWalking && v.lda[f] != kRunning;
                    // The bool adds 0 or 1 to both counts.
                    noGait += none;
                    cellNoGait += none;
                    cellLow = std::min(cellLow, share);
                    ++runs;
                    cell += share / draws;
                    lowDraw = std::min(lowDraw, share);
                    highDraw = std::max(highDraw, share);
                    // The reported and taken step totals run across the whole row, not per cell.
                    steps += v.steps;
                    truth += taken;
                }
                // Example: periodUs 10000 and frameUs 1500000 print "100 Hz, frames 1.5 s".
                if (printCells)
                    std::printf(
                        "  %4d Hz, frames %.1f s, window %d: %5.1f %% (least draw %5.1f), no gait %d/%d\n",
                        1000000 / periodUs, frameUs * 1e-6, window, 100 * cell, 100 * cellLow, cellNoGait,
                        draws);
                // The row's least, largest and mean figures are taken over cell means, not over
                // single draws. lowDraw and highDraw cover single draws.
                lowCell = std::min(lowCell, cell);
                highCell = std::max(highCell, cell);
                sum += cell;
                ++cells;
            }
        }
    }
    // cells is never 0 here: the default grid gives 48 cells, oneFrameWindow 12 and
    // twoSecondFramesWindowTwo 4. So sum / cells is the mean of the cell means.
    std::printf("%-40s %-8s %5.1f %5.1f %5.1f | %5.1f %5.1f | %4d/%-4d | %6zu/%zu\n", r.name,
                r.activity == kWalking ? "walking" : "running", 100 * lowCell, 100 * sum / cells,
                100 * highCell, 100 * lowDraw, 100 * highDraw, noGait, runs, steps, truth);
    // Flushing after each row lets the table show rows as they finish.
    std::fflush(stdout);
}

} // namespace

// Prints the header, then one summary row per motion in table order, optionally filtered by name.
int main(int argc, char** argv)
{
    int draws = 3;
    std::uint64_t seed = 118000;
    const char* only = nullptr;
    bool cells = false;
    // Arguments are read in flag/value pairs. A flag with no value after it is ignored, and an
    // unknown flag also skips the argument that follows it.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--draws") == 0)
            draws = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--cells") == 0)
            cells = std::strcmp(argv[i + 1], "1") == 0;
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    // Fills BodyMotion's fields in declaration order. Parameters left out stay 0, e.g. the car
    // rows give only a movement and a carriage.
    const auto motion = [](Movement m, Carriage c, double cadenceHz = 0, double bounceMs2 = 0,
                           double strikeMs2 = 0) {
        return BodyMotion{m, c, cadenceHz, bounceMs2, strikeMs2};
    };
    // verticalOnly is set after construction because the helper has no parameter for it.
    BodyMotion verticalWalk = motion(Movement::Walk, Carriage::Trunk, 2.3, 5.0);
    verticalWalk.verticalOnly = true;
    BodyMotion verticalJog = motion(Movement::Run, Carriage::Wrist, 2.8, 4.0, 2.0);
    verticalJog.verticalOnly = true;
    // Each row lists the activity whose share is shown, then the optional flags in order. A
    // trailing `true` sets oneFrameWindow, and `false, true` sets twoSecondFramesWindowTwo.
    const Row rows[] = {
        // What must not walk or run.
        {"watch, cyclist 1.3 rev/s", kWatch, motion(Movement::Bicycle, Carriage::Wrist, 1.3), kWalking},
        {"watch, lift 1 m/s^2", kWatch, motion(Movement::Lift, Carriage::Wrist, 0, 1.0), kWalking},
        {"watch, lift 1.5 m/s^2", kWatch, motion(Movement::Lift, Carriage::Wrist, 0, 1.5), kWalking},
        {"phone, lift 1.5 m/s^2, hand", kPhone, motion(Movement::Lift, Carriage::Hand, 0, 1.5), kWalking},
        {"watch, car", kWatch, motion(Movement::Car, Carriage::Wrist), kWalking},
        {"phone, car, trunk", kPhone, motion(Movement::Car, Carriage::Trunk), kWalking},
        {"phone, car, hand", kPhone, motion(Movement::Car, Carriage::Hand), kWalking},
        {"phone, bicycle, trunk", kPhone, motion(Movement::Bicycle, Carriage::Trunk), kWalking},
        {"phone, bicycle, hand", kPhone, motion(Movement::Bicycle, Carriage::Hand), kWalking},
        {"phone, bicycle, pocket", kPhone, motion(Movement::Bicycle, Carriage::Pocket, 1.3), kWalking},
        {"phone, exercise bike, pocket", kPhone, motion(Movement::ExerciseBike, Carriage::Pocket, 1.3),
         kWalking},
        {"watch, exercise bike", kWatch, motion(Movement::ExerciseBike, Carriage::Wrist, 1.3), kRunning},
        {"phone, fidgeting, hand", kPhone, motion(Movement::Fidget, Carriage::Hand), kWalking},
        {"watch, fidgeting", kWatch, motion(Movement::Fidget, Carriage::Wrist), kWalking},
        {"watch, swinging, walk 2.2 Hz", kWatch,
         motion(Movement::Walk, Carriage::SwingingWrist, 2.2, 2.5, 2.0), kRunning},
        {"phone, trunk, brisk walk 2.6 Hz b3", kPhone, motion(Movement::Walk, Carriage::Trunk, 2.6, 3.0, 2.0),
         kRunning},
        {"phone, hand, brisk walk 2.6 Hz b5", kPhone, motion(Movement::Walk, Carriage::Hand, 2.6, 5.0, 2.0),
         kRunning},
        // What must walk or run.
        {"phone, hand, soft brisk 2.3 Hz b1", kPhone, motion(Movement::Walk, Carriage::Hand, 2.3, 1.0, 1.0),
         kWalking},
        {"phone, hand, shuffle 1.6 Hz b0.6", kPhone, motion(Movement::Walk, Carriage::Hand, 1.6, 0.6, 0.5),
         kWalking},
        {"phone, hand, shuffle 1.6 Hz b0.8", kPhone, motion(Movement::Walk, Carriage::Hand, 1.6, 0.8, 0.5),
         kWalking},
        {"phone, hand, soft walk 1.3 Hz b0.6", kPhone, motion(Movement::Walk, Carriage::Hand, 1.3, 0.6, 0.5),
         kWalking},
        {"phone, hand, soft walk 2.0 Hz b0.8", kPhone, motion(Movement::Walk, Carriage::Hand, 2.0, 0.8, 0.5),
         kWalking},
        {"phone, trunk, slow walk 1.2 Hz", kPhone, motion(Movement::Walk, Carriage::Trunk, 1.2, 1.2, 2.0),
         kWalking},
        {"phone, hand, slow walk 1.2 Hz", kPhone, motion(Movement::Walk, Carriage::Hand, 1.2, 1.2, 2.0),
         kWalking},
        {"phone, pocket, walk 1.6 Hz", kPhone, motion(Movement::Walk, Carriage::Pocket, 1.6, 2.0, 2.0),
         kWalking},
        {"phone, vertical walk 2.3 Hz b5", kPhone, verticalWalk, kWalking},
        {"watch, still arm, walk 1.2 Hz", kWatch, motion(Movement::Walk, Carriage::Wrist, 1.2, 1.2, 2.0),
         kWalking},
        {"watch, swinging, walk 1.2 Hz", kWatch,
         motion(Movement::Walk, Carriage::SwingingWrist, 1.2, 1.2, 2.0), kWalking},
        {"watch, still arm, soft walk 1.0 Hz", kWatch, motion(Movement::Walk, Carriage::Wrist, 1.0, 0.5, 0.5),
         kWalking},
        {"watch, swinging, soft walk 1.0 Hz", kWatch,
         motion(Movement::Walk, Carriage::SwingingWrist, 1.0, 0.5, 0.5), kWalking},
        {"watch, swinging, soft walk 1.2 Hz", kWatch,
         motion(Movement::Walk, Carriage::SwingingWrist, 1.2, 0.6, 1.0), kWalking},
        {"watch, swinging, walk 1.4 Hz", kWatch,
         motion(Movement::Walk, Carriage::SwingingWrist, 1.4, 1.5, 2.0), kWalking},
        {"phone, trunk, run 3.2 Hz (window 1)", kPhone, motion(Movement::Run, Carriage::Trunk, 3.2, 8.0, 3.0),
         kRunning, true},
        {"phone, hand, run 3.2 Hz (window 1)", kPhone, motion(Movement::Run, Carriage::Hand, 3.2, 8.0, 3.0),
         kRunning, true},
        {"phone, trunk, run 3.6 Hz (window 1)", kPhone,
         motion(Movement::Run, Carriage::Trunk, 3.6, 10.0, 3.0), kRunning, true},
        {"phone, hand, run 3.6 Hz (window 1)", kPhone, motion(Movement::Run, Carriage::Hand, 3.6, 10.0, 3.0),
         kRunning, true},
        {"phone, trunk, sprint 4.0 Hz", kPhone, motion(Movement::Run, Carriage::Trunk, 4.0, 10.0, 3.0),
         kRunning},
        {"phone, trunk, sprint 4.4 Hz", kPhone, motion(Movement::Run, Carriage::Trunk, 4.4, 10.0, 3.0),
         kRunning},
        {"phone, hand, sprint 4.0 Hz", kPhone, motion(Movement::Run, Carriage::Hand, 4.0, 10.0, 3.0),
         kRunning},
        {"phone, hand, sprint 4.4 Hz", kPhone, motion(Movement::Run, Carriage::Hand, 4.4, 10.0, 3.0),
         kRunning},
        {"phone, pocket, run 3.6 Hz", kPhone, motion(Movement::Run, Carriage::Pocket, 3.6, 10.0, 3.0),
         kRunning},
        {"phone, trunk, jog 2.8 Hz b3", kPhone, motion(Movement::Run, Carriage::Trunk, 2.8, 3.0, 2.0),
         kRunning},
        {"phone, trunk, run 2.7 Hz b8", kPhone, motion(Movement::Run, Carriage::Trunk, 2.7, 8.0, 4.0),
         kRunning},
        {"watch, still arm, jog 2.8 Hz b4 (2 s, 2)", kWatch,
         motion(Movement::Run, Carriage::Wrist, 2.8, 4.0, 2.0), kRunning, false, true},
        {"watch, vertical jog 2.8 Hz b4 (2 s, 2)", kWatch, verticalJog, kRunning, false, true},
        {"watch, swinging, jog 2.8 Hz b4 (2 s, 2)", kWatch,
         motion(Movement::Run, Carriage::SwingingWrist, 2.8, 4.0, 2.0), kRunning, false, true},
    };
    // The header goes out even when --only matches no row.
    std::printf("%d draws from seed %llu, 40 s each; %% of the frames after the warm-up\n", draws,
                static_cast<unsigned long long>(seed));
    std::printf("%-40s %-8s  cells: least/mean/most | draws: least/most | no gait | steps reported/taken\n",
                "motion", "verdict");
    // --only keeps rows whose name contains the text anywhere, case-sensitively.
    for (const Row& r : rows)
        if (only == nullptr || std::string(r.name).find(only) != std::string::npos)
            printRow(r, draws, seed, cells);
    // Always 0: the program reports figures and judges none of them.
    return 0;
}
