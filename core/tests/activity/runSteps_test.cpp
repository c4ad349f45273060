// The activity tracker's step count on runs up to a sprint's cadence, on the
// tests' body-motion generator (bodyMotion.h), with the step configuration
// of the tests (stepFixture.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

/// Expects a tracker so set up, fed the records, to report at least the
/// share `least` of the steps taken and none beyond them.
void expectSteps(const TrackerSetup& setup, const std::vector<vnx_Mobile_Output_s>& records,
                 std::size_t taken, double least)
{
    const auto v = runTrackerCase(setup, records);
    ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
    EXPECT_GE(static_cast<double>(v.steps), least * static_cast<double>(taken));
    EXPECT_LE(v.steps, taken);
}

/// A motion drawn from a seed, and the least share of its steps to count.
struct SeededMotion
{
    BodyMotion motion;
    std::uint64_t seed;
    double least;
};

/// The same for a phone fed 40 s of the motion at every rate, with frames
/// of 1, 1.5 and 2 s and every window of 1 to 4 frames.
void expectStepsInEveryPhoneSetup(const BodyMotion& motion, std::uint64_t seed, double least)
{
    for (std::int32_t periodUs : {40000, 20000, 10000, 2500, 1000}) {
        std::size_t taken = 0;
        const auto records = bodyRecords(motion, periodUs, 40.0, seed, &taken);
        for (std::uint32_t frameUs : {1000000u, 1500000u, 2000000u}) {
            for (std::uint8_t window = 1; window <= 4; ++window) {
                SCOPED_TRACE(testing::Message()
                             << (motion.movement == Movement::Run ? "run, " : "walk, ") << motion.cadenceHz
                             << " Hz, seed " << seed << ", " << periodUs << " us, frames " << frameUs
                             << " us, window " << int{window});
                expectSteps({0, frameUs, window, periodUs}, records, taken, least);
            }
        }
    }
}

TEST(RunSteps, ARunCountsEveryStepUpToASprintsCadence)
{
    // A run's steps come quicker than a walk's: at a step spacing of 0.3 s
    // the channels kept every other step of a run at 3.6 steps a second
    // (58 % of them) and some of one at 3.2. A sprint reaches 4-4.5 steps a
    // second. On the trunk, in the hand and on the wrist, at every rate, with short and
    // long frames: every step within 5 %, none counted twice. At 25 Hz a
    // step of 4.4 a second lasts 5.7 samples, and every other one falls 5
    // samples (0.2 s, the shortest spacing) after the last: the channels and
    // the reports kept only steps more than 5 samples apart, half of them.
    // At 30 Hz a period in whole microseconds (33,333) is a little short of
    // the rate's, and the 0.2-s spacing was counted as 7 samples, not 6: a
    // sprint of 4.4 steps a second kept nine tenths of its steps.
    const struct
    {
        const char* name;
        std::int32_t device; ///< 0 phone, 1 watch
        Carriage carriage;
        double cadenceHz;
    } runs[] = {{"phone, trunk", 0, Carriage::Trunk, 3.2}, {"phone, trunk", 0, Carriage::Trunk, 3.6},
                {"phone, hand", 0, Carriage::Hand, 3.6},   {"phone, trunk", 0, Carriage::Trunk, 4.0},
                {"phone, trunk", 0, Carriage::Trunk, 4.4}, {"phone, hand", 0, Carriage::Hand, 4.4},
                {"watch", 1, Carriage::Wrist, 3.6},        {"watch", 1, Carriage::Wrist, 4.4}};
    for (const auto& run : runs) {
        const BodyMotion motion{Movement::Run, run.carriage, run.cadenceHz, 10.0, 3.0};
        for (std::int32_t periodUs : {40000, 33333, 20000, 10000, 2500, 1000}) {
            for (const auto& [frameUs, window] : {std::pair{1000000u, 1}, std::pair{2000000u, 3}}) {
                SCOPED_TRACE(testing::Message() << run.name << ", " << run.cadenceHz << " Hz, " << periodUs
                                                << " us, frames " << frameUs << " us, window " << window);
                std::size_t taken = 0;
                const auto records = bodyRecords(motion, periodUs, 40.0, 1180 + periodUs, &taken);
                expectSteps({run.device, frameUs, static_cast<std::uint8_t>(window), periodUs}, records,
                            taken, 0.95);
            }
        }
    }
}

TEST(RunSteps, APocketRunWhoseNormRisesOnceAStrideCountsEveryStepAndAPocketWalkNoBump)
{
    // At some thigh phases a pocket run's norm rises once a stride: the raw
    // and position channels keep one peak per stride, and only the norm's
    // rate sees each step. With a walk's step spacing (0.3 s) that channel
    // kept every other step of a run of 3.6 or 4 steps a second (51-88 %
    // here); once the run reads running it keeps the run's spacing. A
    // pocket walk reads walking, and the bumps within its steps stay
    // uncounted. At other thigh phases the swing shapes every channel: the
    // raw one keeps one peak a stride in a steady rhythm and the others
    // miss a third of the steps, and such runs kept 51-73 % of their steps
    // (the last rows) until a stride of a run was counted as its two
    // steps; the peaks the others miss before that rhythm shows stay lost.
    // Draws no table was fitted on; with 2-s frames and a window of 3 the
    // steps before the first running verdict are still kept at the walk's
    // spacing (up to a tenth of a 40-s run).
    const struct
    {
        const char* name;
        Movement movement;
        double cadenceHz, bounceMs2, strikeMs2;
        std::uint64_t seed;
        double shortFrames, longFrames; ///< least share of the steps: 1-s frames, 2-s frames
    } cases[] = {
        {"run", Movement::Run, 3.6, 10.0, 3.0, 118900, 0.9, 0.85},
        {"run", Movement::Run, 4.0, 10.0, 3.0, 118900, 0.9, 0.85},
        {"run", Movement::Run, 4.0, 10.0, 3.0, 118905, 0.9, 0.85},
        {"run", Movement::Run, 3.6, 10.0, 3.0, 118914, 0.75, 0.75},
        {"run", Movement::Run, 4.0, 10.0, 3.0, 118913, 0.75, 0.75},
        {"run", Movement::Run, 4.4, 10.0, 3.0, 118910, 0.8, 0.8},
        {"walk", Movement::Walk, 1.6, 2.0, 2.0, 118900, 0.9, 0.9},
        {"walk", Movement::Walk, 2.0, 2.0, 2.0, 118905, 0.9, 0.9},
    };
    for (const auto& c : cases) {
        const BodyMotion motion{c.movement, Carriage::Pocket, c.cadenceHz, c.bounceMs2, c.strikeMs2};
        for (std::int32_t periodUs : {40000, 20000, 10000, 2500, 1000}) {
            for (const auto& [frameUs, window] : {std::pair{1000000u, 1}, std::pair{2000000u, 3}}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", " << c.cadenceHz << " Hz, seed " << c.seed << ", " << periodUs
                             << " us, frames " << frameUs << " us, window " << window);
                std::size_t taken = 0;
                const auto records = bodyRecords(motion, periodUs, 40.0, c.seed, &taken);
                expectSteps({0, frameUs, static_cast<std::uint8_t>(window), periodUs}, records, taken,
                            frameUs == 1000000u ? c.shortFrames : c.longFrames);
            }
        }
    }
}

TEST(RunSteps, AJogOnASwingingWristWhoseSwingWeakensEveryOtherStepKeepsItsStepsAndAWalkNoBump)
{
    // An arm that swings once a stride adds to the norm's rate at one
    // foot's step and takes from it at the other's. In a jog of 2.8 steps a
    // second on such a wrist the weaker peak of the velocity channel sat
    // just at its threshold: each one that fell below it cost that step and
    // broke the rhythm for the next ones, and both channels lost it (54-83 %
    // of the steps; 2-s frames and a window of 2, as a watch is worn for a
    // run). Walks on a swinging wrist must still count no bump between
    // their steps. Draws no table was fitted on, at every rate.
    //
    // At 25 Hz the walk's 0.3-s spacing is 7.5 samples: rounded up to 8 for
    // the peaks, down to 7 by the counter. With the accelerometer's
    // low-pass the swing brings the strong peak of a stride 7 samples after
    // the weak one, and the spacing dropped that step, which the counter
    // takes (the fresh draw 118932 kept 80 of 113); in a confirmed rhythm
    // the peak the rhythm puts there now counts. The grid's draw 118501
    // still loses the strong peaks that come 6 samples after a weak one,
    // and each such gap breaks the same foot's interval, so the weak peaks
    // under the threshold that follow are not taken either (78 of 113; 74
    // with only the spacing). At 30 Hz the samples are as coarse (the
    // spacing was counted as 10 samples there, not 9: 80 of 113).
    //
    // In some jogs, and in sprints, the swing hides one foot's step from
    // both channels altogether: each sees one peak a stride (0.72 s in a
    // jog of 2.8 steps a second, 0.45 s in a sprint of 4.4), and the count
    // was half the steps (55 and 54 of 113 at every rate; 48-51 % of a
    // sprint's at 25 and 30 Hz). The arm of a run carries a load no walk's
    // does, the norm's mean well above gravity, and there such a rhythm is
    // counted as strides; the swinging walks beside them must not be.
    //
    // A jog's first strides come before the load and the rhythm confirm
    // them, and the first report took them over one step each: 12 or so
    // of 113 steps (101 of 113 for 118930 and 118939 at every rate, 160-163
    // of 176 for the 4.4-Hz sprint 121000). Once the rule confirms, each
    // such step that came a stride after the one before it gets its second
    // step.
    const struct
    {
        const char* name;
        Movement movement;
        double cadenceHz, bounceMs2, strikeMs2;
        std::uint64_t seed;
        double least;        ///< least share of the steps
        double leastBelow50Hz; ///< the same at 25 and 30 Hz
    } cases[] = {
        {"jog", Movement::Run, 2.8, 4.0, 2.0, 118501, 0.8, 0.68},
        {"jog", Movement::Run, 2.8, 4.0, 2.0, 118932, 0.9, 0.78},
        {"jog", Movement::Run, 2.8, 4.0, 2.0, 118930, 0.93, 0.93},
        {"jog", Movement::Run, 2.8, 4.0, 2.0, 118939, 0.93, 0.93},
        {"jog", Movement::Run, 2.8, 4.0, 2.0, 121008, 0.93, 0.93},
        {"sprint", Movement::Run, 4.0, 10.0, 3.0, 118932, 0.95, 0.85},
        {"sprint", Movement::Run, 4.4, 10.0, 3.0, 118931, 0.78, 0.7},
        {"sprint", Movement::Run, 4.4, 10.0, 3.0, 121000, 0.96, 0.96},
        {"soft walk", Movement::Walk, 1.0, 0.5, 0.5, 118940, 0.9, 0.9},
        {"walk", Movement::Walk, 1.4, 1.5, 2.0, 118931, 0.9, 0.9},
        {"walk", Movement::Walk, 1.8, 2.2, 2.0, 118930, 0.9, 0.9},
        {"walk", Movement::Walk, 2.2, 2.5, 2.0, 118933, 0.9, 0.9},
    };
    for (const auto& c : cases) {
        const BodyMotion motion{c.movement, Carriage::SwingingWrist, c.cadenceHz, c.bounceMs2, c.strikeMs2};
        for (std::int32_t periodUs : {40000, 33333, 20000, 10000, 2500, 1000}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << c.cadenceHz << " Hz, seed " << c.seed << ", "
                                            << periodUs << " us");
            std::size_t taken = 0;
            const auto records = bodyRecords(motion, periodUs, 40.0, c.seed, &taken);
            expectSteps({1, 2000000u, 2, periodUs}, records, taken,
                        periodUs > 20000 ? c.leastBelow50Hz : c.least);
        }
    }
}

TEST(RunSteps, APocketRunKeepsItsStepsBeforeItsFirstRunningVerdictAndAPocketWalkNoBump)
{
    // Until the classifier first reads running, the norm's rate keeps a
    // walk's step spacing (0.3 s) and takes every other step of a run of 3.6
    // or 4 steps a second; in a pocket run whose norm rises once a stride it
    // is the only channel that sees each step. The later the first verdict
    // (long frames, long windows), the more of the run's start was counted
    // at half: 2-s frames and a window of 4 kept 21 of the 40 steps of the
    // first 10 s (88 % of the whole run). A picker at a run's spacing beside
    // it keeps the steps of the frames that turn out running. A pocket walk
    // reads walking, and its bumps stay uncounted (its first steps wait for
    // a walking verdict, which 2-s frames and a window of 4 give late).
    // Draws no rule was fitted on, every frame length and window, at every
    // rate.
    const SeededMotion cases[] = {
        {{Movement::Run, Carriage::Pocket, 4.0, 10.0, 3.0}, 118965, 0.95},
        {{Movement::Run, Carriage::Pocket, 4.0, 10.0, 3.0}, 118966, 0.95},
        {{Movement::Run, Carriage::Pocket, 3.6, 10.0, 3.0}, 118968, 0.95},
        {{Movement::Walk, Carriage::Pocket, 1.6, 2.0, 2.0}, 118965, 0.9},
        {{Movement::Walk, Carriage::Pocket, 2.2, 2.0, 2.0}, 118966, 0.9},
    };
    for (const auto& c : cases)
        expectStepsInEveryPhoneSetup(c.motion, c.seed, c.least);
}

TEST(RunSteps, APocketRunWhoseStrideChannelAlsoPeaksBetweenItsStridesCountsNoStepTwice)
{
    // While the phone reads running, a channel that counts a pocket run's
    // strides reports each of its steps as two. Its period is the mean of
    // its newest intervals, and a channel whose peaks fall a stride, then a
    // step apart still has a stride's mean: reported as two, the step after
    // a stride made runs of 3.2 and 3.6 steps a second count up to 3 steps
    // over the truth (the first rows). A peak a run's step after the last
    // is one step; a stride after it stays two, and runs whose channels
    // count strides keep their steps (the last rows). Every frame length
    // and window, at every rate. The channels that see the steps between
    // fall out of rhythm now and then, and with them went the stride
    // channel's second steps until they came back (118970: 74 % in its
    // worst cell); it now keeps counting strides while its rhythm and the
    // run's load last.
    const BodyMotion run32{Movement::Run, Carriage::Pocket, 3.2, 10.0, 3.0};
    const BodyMotion run36{Movement::Run, Carriage::Pocket, 3.6, 10.0, 3.0};
    const BodyMotion run40{Movement::Run, Carriage::Pocket, 4.0, 10.0, 3.0};
    const SeededMotion cases[] = {
        {run32, 118933, 0.95}, {run32, 118910, 0.95}, {run32, 118913, 0.85}, {run32, 118982, 0.85},
        {run36, 118973, 0.95}, {run36, 118914, 0.75}, {run40, 118913, 0.8},  {run40, 118965, 0.95},
        {run36, 118970, 0.78},
    };
    for (const auto& c : cases)
        expectStepsInEveryPhoneSetup(c.motion, c.seed, c.least);
}

} // namespace
