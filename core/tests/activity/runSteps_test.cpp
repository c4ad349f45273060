// The activity tracker's step count on runs up to a sprint's cadence, on the
// tests' body-motion generator (bodyMotion.h), with the step configuration
// of the tests (stepFixture.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "bodyMotion.h"
#include "common/statusCode.h"
#include "gaitMatrix.h"

namespace {

using namespace vnx::activitytest;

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
        for (std::int32_t periodUs : {40000, 20000, 10000, 2500, 1000}) {
            for (const auto& [frameUs, window] : {std::pair{1000000u, 1}, std::pair{2000000u, 3}}) {
                SCOPED_TRACE(testing::Message() << run.name << ", " << run.cadenceHz << " Hz, " << periodUs
                                                << " us, frames " << frameUs << " us, window " << window);
                std::size_t taken = 0;
                const auto records = bodyRecords(motion, periodUs, 40.0, 1180 + periodUs, &taken);
                const auto v = runTrackerCase(
                    {run.device, frameUs, static_cast<std::uint8_t>(window), periodUs}, records);
                ASSERT_EQ(v.status, VNX_STATUS_SUCCESS);
                EXPECT_GE(static_cast<double>(v.steps), 0.95 * static_cast<double>(taken));
                EXPECT_LE(v.steps, taken);
            }
        }
    }
}

} // namespace
