// The gait verdicts of motions near the classes' borders, on both sides of
// each: what must read walking or running beside what must not, over input
// rates, frame lengths and windows, on fresh draws of the tests' generator
// (bodyMotion.h), which the gait tables were never fitted on, and beside
// them on fresh draws of the trainer's own scenarios.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bodyMotion.h"
#include "gaitMatrix.h"
#include "ldaScenarios.h"

namespace classshares {

using namespace vnx::activitytest;

constexpr std::uint8_t kWalking = 6, kRunning = 7;
constexpr std::int32_t kPhone = 0, kWatch = 1;

/// The cells a case runs in: every rate, frame length and window, `draws`
/// draws of `seconds` each.
struct Grid
{
    std::vector<std::int32_t> periodsUs{40000, 10000};
    std::vector<std::uint32_t> framesUs{1000000, 2000000};
    std::vector<std::uint8_t> windows{1, 4};
    int draws = 2;
    double seconds = 40.0;
    /// Judge each draw rather than the cell's mean: a draw whose drawn
    /// device reads apart from the others must keep the share too.
    bool eachDraw = false;
};

/// A motion whose frames must read `activity` in at least `least` and at
/// most `most` of the frames after the window's warm-up, in every cell (the
/// mean of its draws, or each draw).
struct ShareCase
{
    const char* name;
    std::int32_t device;
    BodyMotion motion;
    std::uint8_t activity;
    double least, most;
    /// A trainer's scenario drawn instead of the motion (its seeds far from
    /// those the tables were fitted on).
    const vnx::ldatraining::Scenario* scenario = nullptr;
};

std::vector<vnx_Mobile_Output_s> scenarioRecords(const vnx::ldatraining::Scenario& scenario,
                                                 std::int32_t periodUs, double seconds, std::uint64_t seed)
{
    vnx::ldatraining::ScenarioSignal signal(scenario, seed);
    std::vector<vnx_Mobile_Output_s> records(static_cast<std::size_t>(seconds * 1e6 / periodUs));
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].validBits = VNX_MOBILE_BIT_ACCELEROMETER;
        records[i].timeUs = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(periodUs);
        signal.sample(static_cast<int>(i), records[i].accelerometer, periodUs);
    }
    return records;
}

void expectShares(const ShareCase& c, const Grid& grid, std::uint64_t seed)
{
    for (std::int32_t periodUs : grid.periodsUs) {
        for (std::uint32_t frameUs : grid.framesUs) {
            for (std::uint8_t window : grid.windows) {
                const auto judge = [&](double share, const char* what) {
                    EXPECT_GE(share, c.least) << c.name << ", " << periodUs << " us, " << frameUs
                                              << "-us frames, window " << int(window) << what << ": activity "
                                              << int(c.activity) << " in " << 100 * share << " % of the frames";
                    EXPECT_LE(share, c.most) << c.name << ", " << periodUs << " us, " << frameUs
                                             << "-us frames, window " << int(window) << what << ": activity "
                                             << int(c.activity) << " in " << 100 * share << " % of the frames";
                };
                double share = 0;
                for (int draw = 0; draw < grid.draws; ++draw) {
                    const auto records =
                        c.scenario != nullptr
                            ? scenarioRecords(*c.scenario, periodUs, grid.seconds, seed + draw)
                            : bodyRecords(c.motion, periodUs, grid.seconds, seed + draw);
                    const auto v = runTrackerCase({c.device, frameUs, window, periodUs}, records);
                    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                    ASSERT_GT(v.lda.size(), 15u);
                    const double drawShare = matrixShare(v.lda, window, c.activity);
                    if (grid.eachDraw)
                        judge(drawShare, (", draw " + std::to_string(draw)).c_str());
                    share += drawShare / grid.draws;
                }
                if (!grid.eachDraw)
                    judge(share, "");
            }
        }
    }
}

template <std::size_t N>
const vnx::ldatraining::Scenario* trainerScenario(const vnx::ldatraining::Scenario (&scenarios)[N],
                                                  const char* name)
{
    for (const auto& s : scenarios)
        if (std::string_view(s.name) == name)
            return &s;
    ADD_FAILURE() << "no trainer's scenario " << name;
    return &scenarios[0];
}

const vnx::ldatraining::Scenario* phoneScenario(const char* name)
{
    return trainerScenario(vnx::ldatraining::kPhoneScenarios, name);
}

const vnx::ldatraining::Scenario* watchScenario(const char* name)
{
    return trainerScenario(vnx::ldatraining::kWatchScenarios, name);
}

BodyMotion lift(double accelerationMs2, Carriage carriage)
{
    return {Movement::Lift, carriage, 0.0, accelerationMs2};
}

/// The watch's slow and soft walks, whose norm moves about as little as that
/// of a car, a lift or a fixed bicycle: each walks in most frames.
std::vector<ShareCase> slowWatchWalks()
{
    return {
        {"still arm, walk 1.2 Hz",
         kWatch,
         {Movement::Walk, Carriage::Wrist, 1.2, 1.2, 2.0},
         kWalking,
         0.9,
         1.0},
        {"still arm, soft walk 1.0 Hz",
         kWatch,
         {Movement::Walk, Carriage::Wrist, 1.0, 0.5, 0.5},
         kWalking,
         0.8,
         1.0},
        {"swinging arm, soft walk 1.2 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 1.2, 0.6, 1.0},
         kWalking,
         0.85,
         1.0},
        {"trainer's walk 1.3 Hz, arm", kWatch, {}, kWalking, 0.8, 1.0, watchScenario("walk 1.3 Hz, arm")},
        {"trainer's walk, arm still", kWatch, {}, kWalking, 0.8, 1.0, watchScenario("walk, arm still")},
    };
}

TEST(ClassShares, StandingInALiftIsNoWalk)
{
    // A wearer standing in a lift that speeds up and slows down at 1 and
    // 1.5 m/s^2 (a smooth pulse of 1-2 s each way, rides of 2-8 s, stops
    // of 3-8 s): the watch read a slow walk whose arm cancels its bounce on
    // the norm in a fifth to two fifths of the frames, from a step its
    // channel counts now and then. Beside it the slow walks that reach the
    // same classes keep walking.
    const ShareCase cases[] = {
        {"watch in a lift, 1 m/s^2", kWatch, lift(1.0, Carriage::Wrist), kWalking, 0.0, 0.1},
        {"watch in a lift, 1.5 m/s^2", kWatch, lift(1.5, Carriage::Wrist), kWalking, 0.0, 0.1},
        {"phone in a lift, in a hand", kPhone, lift(1.5, Carriage::Hand), kWalking, 0.0, 0.1},
        {"watch, still arm, walk 1.2 Hz",
         kWatch,
         {Movement::Walk, Carriage::Wrist, 1.2, 1.2, 2.0},
         kWalking,
         0.9,
         1.0},
        {"watch, swinging arm, walk 1.2 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 1.2, 1.2, 2.0},
         kWalking,
         0.9,
         1.0},
        {"watch, swinging arm, walk 1.4 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 1.4, 1.5, 2.0},
         kWalking,
         0.9,
         1.0},
    };
    for (const auto& c : cases)
        expectShares(c, Grid{}, 118100);
}

TEST(ClassShares, AWatchInALiftTakesNoLoneStepForAWalk)
{
    // The lift's start or its stop, counted as a step, alone in a window of
    // one frame: as many steps a second as a slow walk's, and a frame of
    // most draws read walking at every rate (107aae3 none). No walk leaves
    // 3 s from one step to the next; beside the lifts the walks whose steps
    // come slowest or are missed now and then (soft, on a still or a
    // swinging arm, and the trainer's) walk in windows of one and two
    // frames, on fresh draws.
    std::vector<ShareCase> cases = {
        {"watch in a lift, 1 m/s^2", kWatch, lift(1.0, Carriage::Wrist), kWalking, 0.0, 0.02},
        {"watch in a lift, 1.5 m/s^2", kWatch, lift(1.5, Carriage::Wrist), kWalking, 0.0, 0.02},
    };
    for (const ShareCase& walk : slowWatchWalks())
        cases.push_back(walk);
    Grid shortWindows;
    shortWindows.periodsUs = {40000, 20000, 10000, 2500};
    shortWindows.windows = {1, 2};
    shortWindows.draws = 3;
    for (const auto& c : cases)
        expectShares(c, shortWindows, 500100);
}

/// A phone in a hand on a soft shuffle and on a soft brisk walk, with the
/// least share of walking frames each keeps in every cell.
const ShareCase kSoftHandWalks[] = {
    {"hand, shuffle 1.6 Hz", kPhone, {Movement::Walk, Carriage::Hand, 1.6, 0.6, 0.5}, kWalking, 0.8, 1.0},
    {"hand, soft brisk walk 2.3 Hz",
     kPhone,
     {Movement::Walk, Carriage::Hand, 2.3, 1.0, 1.0},
     kWalking,
     0.9,
     1.0},
};

TEST(ClassShares, SoftWalksInAHandWalkBesideRides)
{
    // A phone in a hand on a soft shuffle (1.6 steps a second, the trunk
    // bouncing by 0.6 or 0.8 m/s^2, damped by the arm) and a soft brisk walk
    // (2.3 Hz, 1 m/s^2) walk; the seated cyclist, whose trunk bobs by up to
    // half a m/s^2 at 2 to 3 Hz, a car and fidgeting stay out of the walk.
    // The cyclist's class took the softer shuffle in nine frames of ten and
    // the other in up to half; then, with the only soft walk fitted at 1.1
    // to 1.7 steps a second, a soft brisk walk lay where no walk class did
    // and the cyclist's took a quarter of its frames, the softer shuffle's
    // in a third of the cells (all frames of some draws). Beside the fresh
    // draws, the trainer's own soft walk and rides on seeds it never used.
    const ShareCase cases[] = {
        {"hand, shuffle 1.6 Hz, bounce 0.8",
         kPhone,
         {Movement::Walk, Carriage::Hand, 1.6, 0.8, 0.5},
         kWalking,
         0.9,
         1.0},
        // The paces between and below: at 2 steps a second the cyclist's
        // class took all but a frame in twenty-five; at 1.3, with the soft
        // walk fitted around 1.75 steps a second, a frame in four of 1-s
        // frames and one in twelve of 2-s frames. In windows of one 1-s
        // frame both still read a ride in up to a frame in four or five.
        {"hand, soft walk 1.3 Hz", kPhone, {Movement::Walk, Carriage::Hand, 1.3, 0.6, 0.5}, kWalking, 0.75, 1.0},
        {"hand, soft walk 2.0 Hz", kPhone, {Movement::Walk, Carriage::Hand, 2.0, 0.8, 0.5}, kWalking, 0.7, 1.0},
        {"bicycle, trunk", kPhone, {Movement::Bicycle, Carriage::Trunk}, kWalking, 0.0, 0.15},
        {"bicycle, hand", kPhone, {Movement::Bicycle, Carriage::Hand}, kWalking, 0.0, 0.1},
        {"car, trunk", kPhone, {Movement::Car, Carriage::Trunk}, kWalking, 0.0, 0.05},
        {"car, hand", kPhone, {Movement::Car, Carriage::Hand}, kWalking, 0.0, 0.05},
        {"fidgeting, hand", kPhone, {Movement::Fidget, Carriage::Hand}, kWalking, 0.0, 0.1},
        {"trainer's soft walk", kPhone, {}, kWalking, 0.9, 1.0, phoneScenario("soft walk 1.7 Hz")},
        {"trainer's cycling", kPhone, {}, kWalking, 0.0, 0.1, phoneScenario("cycling")},
        {"trainer's riding", kPhone, {}, kWalking, 0.0, 0.05, phoneScenario("riding")},
    };
    for (const auto& c : kSoftHandWalks)
        expectShares(c, Grid{}, 118200);
    for (const auto& c : cases)
        expectShares(c, Grid{}, 118200);
}

TEST(ClassShares, QuickRunsRunBesideBriskWalks)
{
    // Windows of one frame. Runs of 3.2 and 3.6 steps a second, on the
    // trunk and in a hand, bouncing by 8-10 m/s^2: the gait classifier's
    // step channel refused a step within 0.28 s of the last, kept about
    // every other step of the quicker run and read it as a brisk walk (in
    // up to all frames of a draw), the slower one in a quarter of some
    // cells. Beside them the brisk walks at 2.6 steps a second, bouncing as
    // hard as a jog, walk, and the gentlest jog still runs. With every step
    // kept, the run on the trunk still read walking in up to all frames of
    // a draw (half of them over the cells): 3.6 steps a second lie beyond
    // the fitted runs' cadences as beyond every walk's, and the class
    // broadest in steps, a pocket's walk, took them. At every rate.
    const ShareCase cases[] = {
        {"trunk, run 3.2 Hz", kPhone, {Movement::Run, Carriage::Trunk, 3.2, 8.0, 3.0}, kRunning, 0.9, 1.0},
        {"hand, run 3.2 Hz", kPhone, {Movement::Run, Carriage::Hand, 3.2, 8.0, 3.0}, kRunning, 0.9, 1.0},
        {"trunk, run 3.6 Hz", kPhone, {Movement::Run, Carriage::Trunk, 3.6, 10.0, 3.0}, kRunning, 0.7, 1.0},
        {"hand, run 3.6 Hz", kPhone, {Movement::Run, Carriage::Hand, 3.6, 10.0, 3.0}, kRunning, 0.8, 1.0},
        {"trunk, jog 2.8 Hz", kPhone, {Movement::Run, Carriage::Trunk, 2.8, 3.0, 2.0}, kRunning, 0.7, 1.0},
        {"trunk, brisk walk 2.6 Hz",
         kPhone,
         {Movement::Walk, Carriage::Trunk, 2.6, 3.0, 2.0},
         kRunning,
         0.0,
         0.1},
        {"hand, brisk walk 2.6 Hz",
         kPhone,
         {Movement::Walk, Carriage::Hand, 2.6, 5.0, 2.0},
         kRunning,
         0.0,
         0.1},
        {"trainer's sprint", kPhone, {}, kRunning, 0.9, 1.0, phoneScenario("sprint")},
        {"trainer's run 3.0 Hz", kPhone, {}, kRunning, 0.9, 1.0, phoneScenario("run 3.0 Hz")},
        {"trainer's brisk walk", kPhone, {}, kRunning, 0.0, 0.3, phoneScenario("brisk walk")},
        {"trainer's walk 2.5 Hz", kPhone, {}, kRunning, 0.0, 0.1, phoneScenario("walk 2.5 Hz")},
    };
    Grid oneFrame;
    oneFrame.periodsUs = {40000, 20000, 10000, 2500, 1000};
    oneFrame.windows = {1};
    for (const auto& c : cases)
        expectShares(c, oneFrame, 118400);
}

TEST(ClassShares, SprintsRunBesideWalksThatStrikeTwiceAStep)
{
    // Sprints of 4 and 4.4 steps a second (a step every 0.23-0.25 s): the
    // gait classifier's step channel took no step within 0.28 s of the last,
    // kept about every other one, and the sprint read as a brisk walk in all
    // but a few frames on the trunk (a third to three quarters in a hand).
    // Beside them the walks whose norm rises twice a step (a hard heel
    // strike, a pocket's thigh swing), which a channel that takes steps
    // closer together could count twice and read as running. Every rate,
    // short and long frames, windows of one frame and of four.
    const ShareCase cases[] = {
        {"trunk, sprint 4.0 Hz", kPhone, {Movement::Run, Carriage::Trunk, 4.0, 10.0, 3.0}, kRunning, 0.9, 1.0},
        {"hand, sprint 4.0 Hz", kPhone, {Movement::Run, Carriage::Hand, 4.0, 10.0, 3.0}, kRunning, 0.9, 1.0},
        {"trunk, sprint 4.4 Hz", kPhone, {Movement::Run, Carriage::Trunk, 4.4, 10.0, 3.0}, kRunning, 0.8, 1.0},
        {"hand, sprint 4.4 Hz", kPhone, {Movement::Run, Carriage::Hand, 4.4, 10.0, 3.0}, kRunning, 0.7, 1.0},
        // At 25 Hz in windows of one frame some of its frames read running
        // as they did before the sprints ran (15 %).
        {"hand, brisk walk 2.6 Hz, hard strikes",
         kPhone,
         {Movement::Walk, Carriage::Hand, 2.6, 5.0, 4.0},
         kRunning,
         0.0,
         0.2},
        {"trunk, walk 1.8 Hz, hard strikes",
         kPhone,
         {Movement::Walk, Carriage::Trunk, 1.8, 2.0, 4.0},
         kRunning,
         0.0,
         0.05},
        {"pocket, walk 1.6 Hz", kPhone, {Movement::Walk, Carriage::Pocket, 1.6, 2.0, 2.0}, kWalking, 0.9, 1.0},
        {"hand, soft brisk walk 2.3 Hz",
         kPhone,
         {Movement::Walk, Carriage::Hand, 2.3, 1.0, 1.0},
         kRunning,
         0.0,
         0.05},
        {"trainer's brisk walk", kPhone, {}, kRunning, 0.0, 0.3, phoneScenario("brisk walk")},
        {"trainer's walk, pocket", kPhone, {}, kRunning, 0.0, 0.1, phoneScenario("walk, pocket")},
    };
    Grid grid;
    grid.periodsUs = {40000, 20000, 10000, 2500, 1000};
    for (const auto& c : cases)
        expectShares(c, grid, 118900);
}

TEST(ClassShares, AWatchInACarIsStillBesideSoftWalks)
{
    // A car's road rocks the wrist in waves of 1 to 6 Hz under the engine's
    // hum: the watch's step channel counted a slow walk's steps in them,
    // and the class of the soft swinging walk took a third to half of the
    // draws for a walk in some frames. No frame of a draw may read a gait.
    // Beside it the soft and slow walks, on a still and on a swinging arm,
    // whose norm moves as little, walk.
    std::vector<ShareCase> cases = {
        {"watch in a car", kWatch, {Movement::Car, Carriage::Wrist}, kWalking, 0.0, 0.0},
        {"watch in a car, running", kWatch, {Movement::Car, Carriage::Wrist}, kRunning, 0.0, 0.0},
        {"swinging arm, soft walk 1.0 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 1.0, 0.5, 0.5},
         kWalking,
         0.8,
         1.0},
        {"trainer's riding", kWatch, {}, kWalking, 0.0, 0.05, watchScenario("riding")},
    };
    for (const ShareCase& walk : slowWatchWalks())
        cases.push_back(walk);
    for (const auto& c : cases)
        expectShares(c, Grid{}, 118500);
}

TEST(ClassShares, AWatchInACarIsStillAtFastRatesBesideSoftWalks)
{
    // At 100 Hz and faster the part passes the engine's hum, which it
    // filters away at 25 Hz: a still wrist's norm departed from gravity by
    // more than a third of a soft walk's bounce in enough samples that its
    // frames counted as moving, and on one draw in three of 90210's the
    // car's rocking read as a soft walk in up to two frames in five. The
    // cars on those draws and on fresh ones; beside them the soft and slow
    // walks, whose samples move with their bounce, walk at the same rates
    // (on fresh draws: on 90210's a soft walk on a swinging arm reads no
    // gait in a whole draw at every rate, the hum aside).
    const ShareCase cars[] = {
        {"watch in a car", kWatch, {Movement::Car, Carriage::Wrist}, kWalking, 0.0, 0.0},
        {"watch in a car, running", kWatch, {Movement::Car, Carriage::Wrist}, kRunning, 0.0, 0.0},
    };
    const std::vector<ShareCase> walks = slowWatchWalks();
    Grid fastRates;
    fastRates.periodsUs = {10000, 2500, 1000};
    fastRates.draws = 3;
    for (const auto& c : cars)
        for (std::uint64_t seed : {90210u, 500000u})
            expectShares(c, fastRates, seed);
    for (const auto& c : walks)
        expectShares(c, fastRates, 500000);
}

TEST(ClassShares, AWatchInACarWhoseBodyBouncesAtAWalksPaceIsNoWalkBesideSoftWalks)
{
    // At 25 and 50 Hz the step channel counts a car body's bounce on its
    // springs, about 1.5 a second, as steps. On a draw whose road bounces
    // the body that way for half a minute, the watch read a soft walk in a
    // third of the frames or more (500034, in every frame length and
    // window). The norm of so quick a walk moves more. Each draw of the car
    // is judged, on fresh draws; beside them the soft and slow walks, whose
    // norm moves about as little and whose steps come slower, walk at the
    // same rates, frames and windows. On other draws the road's waves beat
    // into "steps" at a slow walk's pace, 1.1 to 1.3 a second, now close
    // together, now far apart, that move the norm as little as a soft
    // walk's: the watch read a walk in up to a tenth of the frames
    // (600006, 600014, 600021, 600031). A walk's steps keep their length.
    Grid slowRates;
    slowRates.periodsUs = {40000, 20000};
    slowRates.windows = {1, 2, 4};
    slowRates.draws = 6;
    Grid eachCar = slowRates;
    eachCar.eachDraw = true;
    const ShareCase car{"watch in a car", kWatch, {Movement::Car, Carriage::Wrist}, kWalking, 0.0, 0.06};
    expectShares(car, eachCar, 500030);
    eachCar.draws = 1;
    for (std::uint64_t seed : {600006u, 600014u, 600021u, 600031u})
        expectShares(car, eachCar, seed);
    slowRates.draws = 3;
    for (const ShareCase& walk : slowWatchWalks())
        expectShares(walk, slowRates, 500000);
}

TEST(ClassShares, AWatchOnAnExerciseBikeNeverRunsBesideRuns)
{
    // A watch on a wrist whose hand rests on a fixed bicycle's bars, seated,
    // at 1 to 1.6 turns a second: the strokes come as regularly as a jog's
    // steps and once read as a run. Beside it a still arm's jog and the
    // trainer's runs of a still and a swinging arm run, on fresh draws, at
    // every rate, in short and long frames and windows.
    const ShareCase cases[] = {
        {"exercise bike, 1.0 turns/s",
         kWatch,
         {Movement::ExerciseBike, Carriage::Wrist, 1.0},
         kRunning,
         0.0,
         0.05},
        {"exercise bike, 1.3 turns/s",
         kWatch,
         {Movement::ExerciseBike, Carriage::Wrist, 1.3},
         kRunning,
         0.0,
         0.05},
        {"exercise bike, 1.6 turns/s",
         kWatch,
         {Movement::ExerciseBike, Carriage::Wrist, 1.6},
         kRunning,
         0.0,
         0.05},
        {"exercise bike, 1.3 turns/s, walking",
         kWatch,
         {Movement::ExerciseBike, Carriage::Wrist, 1.3},
         kWalking,
         0.0,
         0.05},
        {"still arm, jog 2.8 Hz",
         kWatch,
         {Movement::Run, Carriage::Wrist, 2.8, 4.0, 2.0},
         kRunning,
         0.75,
         1.0},
        {"trainer's run, arm still", kWatch, {}, kRunning, 0.75, 1.0, watchScenario("run, arm still")},
        {"trainer's run 2.8 Hz, arm", kWatch, {}, kRunning, 0.75, 1.0, watchScenario("run 2.8 Hz, arm")},
    };
    Grid grid;
    grid.periodsUs = {40000, 10000, 2500};
    for (const auto& c : cases)
        expectShares(c, grid, 500300);
}

TEST(ClassShares, AWatchOnAnExerciseBikePedalledHardNeverRunsBesideStillArmRuns)
{
    // Pedalling hard, the rider rocks the hand on the fixed bars softly up
    // and down twice a turn; at 1.2 to 1.6 turns a second the step channel
    // counts that as a jog's steps: 1-s frames in window 1 read running in
    // up to two thirds of a draw's frames (1.4 turns, rocked by 0.5 m/s^2),
    // longer frames and windows in up to nine tenths. A wrist that steps as
    // fast without swinging is lifted at each step by the whole body and
    // moves the norm more: beside the rides, a still arm's jog and runs and
    // the trainer's still-arm runs keep running and its brisk walk walking,
    // on fresh draws, at every rate, in short and long frames and windows.
    std::vector<ShareCase> cases;
    for (double turnsPerS : {1.2, 1.4, 1.6})
        for (double rockMs2 : {0.4, 0.5})
            cases.push_back({"exercise bike pedalled hard",
                             kWatch,
                             {Movement::ExerciseBike, Carriage::Wrist, turnsPerS, rockMs2},
                             kRunning,
                             0.0,
                             0.05});
    const ShareCase runs[] = {
        {"still arm, jog 2.8 Hz",
         kWatch,
         {Movement::Run, Carriage::Wrist, 2.8, 4.0, 2.0},
         kRunning,
         0.75,
         1.0},
        {"still arm, run 3.6 Hz",
         kWatch,
         {Movement::Run, Carriage::Wrist, 3.6, 10.0, 3.0},
         kRunning,
         0.75,
         1.0},
        {"still arm, run 4.4 Hz",
         kWatch,
         {Movement::Run, Carriage::Wrist, 4.4, 10.0, 3.0},
         kRunning,
         0.75,
         1.0},
        {"trainer's jog, arm still", kWatch, {}, kRunning, 0.75, 1.0, watchScenario("jog, arm still")},
        {"trainer's run, arm still", kWatch, {}, kRunning, 0.75, 1.0, watchScenario("run, arm still")},
        {"trainer's brisk walk, arm still",
         kWatch,
         {},
         kWalking,
         0.75,
         1.0,
         watchScenario("brisk walk, arm still")},
    };
    cases.insert(cases.end(), std::begin(runs), std::end(runs));
    Grid grid;
    grid.periodsUs = {40000, 20000, 10000, 2500};
    grid.eachDraw = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", " << c.motion.cadenceHz << " turns/s, rocked by " << c.motion.bounceMs2);
        expectShares(c, grid, 118800);
    }
}

TEST(ClassShares, AJogOnASwingingWristRunsBesideSwingingWalks)
{
    // Frames of 2 s in windows of two. A jog of 2.8 steps a second bouncing
    // by 4 m/s^2 on a swinging wrist (the arm bent, the watch 0.3-0.4 m
    // from the shoulder, swinging by half a radian) lay where no run class
    // of the wrist did and read as a brisk swinging walk in a third of the
    // draws. Beside it the swinging walks up to 2.2 steps a second walk and
    // the cyclist's wrist does not.
    const ShareCase cases[] = {
        {"swinging wrist, jog 2.8 Hz",
         kWatch,
         {Movement::Run, Carriage::SwingingWrist, 2.8, 4.0, 2.0},
         kRunning,
         0.75,
         1.0},
        {"swinging wrist, walk 2.2 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 2.2, 2.5, 2.0},
         kRunning,
         0.0,
         0.05},
        {"swinging wrist, walk 1.8 Hz",
         kWatch,
         {Movement::Walk, Carriage::SwingingWrist, 1.8, 2.0, 2.0},
         kWalking,
         0.9,
         1.0},
        {"cyclist's wrist", kWatch, {Movement::Bicycle, Carriage::Wrist, 1.3}, kWalking, 0.0, 0.05},
        {"trainer's run 2.8 Hz, arm", kWatch, {}, kRunning, 0.75, 1.0, watchScenario("run 2.8 Hz, arm")},
        {"trainer's walk 2.4 Hz, arm", kWatch, {}, kRunning, 0.0, 0.1, watchScenario("walk 2.4 Hz, arm")},
        {"trainer's walk 2.0 Hz, arm", kWatch, {}, kRunning, 0.0, 0.05, watchScenario("walk 2.0 Hz, arm")},
    };
    Grid twoSecondFrames;
    twoSecondFrames.framesUs = {2000000};
    twoSecondFrames.windows = {2};
    twoSecondFrames.draws = 6;
    for (const auto& c : cases)
        expectShares(c, twoSecondFrames, 118600);
}

TEST(ClassShares, APocketRunRunsBesideHandsThatSwingHard)
{
    // A run of 3.6 steps a second bouncing by 10 m/s^2 with the phone in a
    // trouser pocket: the thigh's swing lifts the norm 4.6 to 6 m/s^2 above
    // gravity over a frame, and where the norm rises once a stride the step
    // channel counts a walk's cadence; the walk classes of a swinging hand
    // took whole draws (a draw in three on several seeds) and their steps.
    // Beside it the hands that swing hardest with a walk's stride, whose
    // pull towards the shoulder lifts the norm too, keep walking, and so
    // does a pocket's walk.
    const ShareCase cases[] = {
        {"pocket, run 3.6 Hz", kPhone, {Movement::Run, Carriage::Pocket, 3.6, 10.0, 3.0}, kRunning, 0.9, 1.0},
        {"pocket, walk 1.6 Hz", kPhone, {Movement::Walk, Carriage::Pocket, 1.6, 2.0, 2.0}, kWalking, 0.9, 1.0},
        {"trainer's walk 2.4 Hz, arm", kPhone, {}, kRunning, 0.0, 0.02, phoneScenario("walk 2.4 Hz, arm")},
        {"trainer's walk 2.0 Hz, arm", kPhone, {}, kRunning, 0.0, 0.02, phoneScenario("walk 2.0 Hz, arm")},
        {"trainer's walk 1.7 Hz, arm", kPhone, {}, kRunning, 0.0, 0.02, phoneScenario("walk 1.7 Hz, arm")},
    };
    Grid grid;
    grid.draws = 3;
    for (const auto& c : cases)
        expectShares(c, grid, 118600);
}

TEST(ClassShares, ARoadsBuzzFoldedDownOnTheTrunkIsNoWalkBesideSoftWalks)
{
    // 25 Hz, 1-s frames, windows of one and two frames. A bicycle's road
    // buzz on the rider's trunk, folded by the sampling, turns the norm two
    // to five times a step and moves the step channel's position less than
    // any walk, at a soft brisk walk's cadence: the soft walk's class took
    // an eighth of the frames over three draws, and their steps. Beside it
    // the soft walks in a hand, whose norm turns about twice a step, and a
    // soft walk in a trouser pocket, whose thigh turns the device, walk.
    const ShareCase cases[] = {
        {"bicycle, trunk", kPhone, {Movement::Bicycle, Carriage::Trunk}, kWalking, 0.0, 0.1},
        {"hand, soft walk 2.0 Hz", kPhone, {Movement::Walk, Carriage::Hand, 2.0, 0.8, 0.5}, kWalking, 0.7, 1.0},
        {"pocket, soft walk 1.6 Hz", kPhone, {Movement::Walk, Carriage::Pocket, 1.6, 1.0, 0.5}, kWalking, 0.7, 1.0},
    };
    Grid slow;
    slow.periodsUs = {40000};
    slow.framesUs = {1000000};
    slow.windows = {1, 2};
    slow.draws = 3;
    for (const auto& c : kSoftHandWalks)
        expectShares(c, slow, 118003);
    for (const auto& c : cases)
        expectShares(c, slow, 118003);
}

TEST(ClassShares, ASoftShuffleWhoseNormReadsAboveGravityWalksInEveryDrawBesideRides)
{
    // 1-s frames, windows of one and two frames, each draw judged. A soft
    // shuffle in a hand moves the step channel between the fitted soft
    // walk and the rides, and where the drawn device reads its norm a
    // little above gravity, the rides' classes took a quarter of one
    // draw's frames. Its norm turns about twice a step; the rides beside
    // it, whose step channel may move as much, turn it far quicker, or
    // count fewer steps. A soft walk of 1.3 steps a second counts under 4
    // steps in some 3-s windows, and lost a third of a draw's frames there;
    // a fidgeting hand counts as few and must stay out of the walk.
    const ShareCase cases[] = {
        {"hand, shuffle 1.6 Hz, bounce 0.8",
         kPhone,
         {Movement::Walk, Carriage::Hand, 1.6, 0.8, 0.5},
         kWalking,
         0.9,
         1.0},
        {"hand, soft walk 1.3 Hz", kPhone, {Movement::Walk, Carriage::Hand, 1.3, 0.6, 0.5}, kWalking, 0.9, 1.0},
        {"trainer's soft walk", kPhone, {}, kWalking, 0.9, 1.0, phoneScenario("soft walk 1.7 Hz")},
        {"bicycle, trunk", kPhone, {Movement::Bicycle, Carriage::Trunk}, kWalking, 0.0, 0.1},
        {"bicycle, hand", kPhone, {Movement::Bicycle, Carriage::Hand}, kWalking, 0.0, 0.1},
        {"car, hand", kPhone, {Movement::Car, Carriage::Hand}, kWalking, 0.0, 0.05},
        {"fidgeting, hand", kPhone, {Movement::Fidget, Carriage::Hand}, kWalking, 0.0, 0.1},
        {"trainer's cycling", kPhone, {}, kWalking, 0.0, 0.15, phoneScenario("cycling")},
        {"trainer's riding", kPhone, {}, kWalking, 0.0, 0.1, phoneScenario("riding")},
    };
    Grid grid;
    grid.periodsUs = {40000, 20000, 10000};
    grid.framesUs = {1000000};
    grid.windows = {1, 2};
    grid.draws = 3;
    grid.eachDraw = true;
    for (const auto& c : kSoftHandWalks)
        expectShares(c, grid, 118555);
    for (const auto& c : cases)
        expectShares(c, grid, 118555);
}

} // namespace classshares
