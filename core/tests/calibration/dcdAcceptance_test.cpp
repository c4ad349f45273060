/*
 * Checks acceptDcd against the 260-byte nine-axis DCD form and the 184-byte gyroscope-only form.
 * Each case changes one learned value in a sane block and recomputes its CRC, so that the value
 * alone decides between success and WARNING_INVALID_DCD. The short form is built from the changed
 * block's gyroscope state only, so a bad magnetic or accelerometer value refuses the full form but
 * not the short one.
 */
#include "calibration/dcdAcceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "common/crc32.h"
#include "common/statusCode.h"
#include "support/dcdBlocks.h"

namespace dcdAcceptance_test {

using vnx::acceptDcd;
using vnx::AcceptedDcd;

// The same SCD CRC goes into every block and into every acceptDcd call, so the blocks always match
// their SCD.
constexpr std::uint32_t kScdCrc = 0x12345678u;

/// Learned state a device could have: every field set, every one sane.
dcdAlg4MinFixedInnards_s learnedState()
{
    // Starting from the empty state and then setting each field leaves nothing at an empty marker:
    // offsets of 0.01, 0.02 and 0.03, a small variance, second offsets of -0.02, a temperature of
    // 31.5 and state 28.
    dcdAlg4MinFixedInnards_s innards;
    dcdAlg4MinFixedInnardsSetEmpty(&innards);
    for (int i = 0; i < 3; ++i) {
        innards.zro[i] = 0.01f * static_cast<float>(i + 1);
        innards.zroVariance[i] = 1e-6f;
        innards.zro2[i] = -0.02f;
    }
    innards.temperature = 31.5f;
    innards.state = 28;
    return innards;
}

dcdMagAmpCal_s learnedField()
{
    dcdMagAmpCal_s mag{};
    mag.offset[0] = 0.05f;
    // i takes 0, 4 and 8, the diagonal of a 3 by 3 matrix stored row after row.
    for (int i = 0; i < 9; i += 4)
        mag.iPlusD[i] = 1.1f;
    mag.fieldStrength = 0.5f;
    mag.dipAngle = 1.0f;
    mag.accuracy = 0.05f;
    return mag;
}

struct Change
{
    const char* what;
    std::function<void(dcdAlg49AxisFixed_s&)> apply;
    bool accepted;         ///< the 260-byte form
    bool gyroOnlyAccepted; ///< its gyroscope state alone in the 184-byte form
};

TEST(DcdAcceptance, LearnedFieldsNoSensorCanHoldMakeTheBlockNoDcd)
{
    const Change changes[] = {
        {"as learned", [](dcdAlg49AxisFixed_s&) {}, true, true},
        {"an offset of a turn a second", [](dcdAlg49AxisFixed_s& d) { d.innards.zro[0] = 6.28f; }, true,
         true},
        {"an offset of 100 rad/s", [](dcdAlg49AxisFixed_s& d) { d.innards.zro[1] = 100.0f; }, false, false},
        {"an offset that is not a number", [](dcdAlg49AxisFixed_s& d) { d.innards.zro[2] = NAN; }, false,
         false},
        {"a second offset of -100 rad/s", [](dcdAlg49AxisFixed_s& d) { d.innards.zro2[0] = -100.0f; }, false,
         false},
        {"a negative variance", [](dcdAlg49AxisFixed_s& d) { d.innards.zroVariance[0] = -1e-6f; }, false,
         false},
        {"an infinite variance", [](dcdAlg49AxisFixed_s& d) { d.innards.zroVariance[2] = INFINITY; }, false,
         false},
        {"no temperature", [](dcdAlg49AxisFixed_s& d) { d.innards.temperature = VNX_DCD_NO_TEMPERATURE; },
         true, true},
        {"a temperature of 1000 degC", [](dcdAlg49AxisFixed_s& d) { d.innards.temperature = 1000.0f; }, false,
         false},
        {"a field matrix term that is not a number",
         [](dcdAlg49AxisFixed_s& d) { d.magAmpCal.iPlusD[4] = NAN; }, false, true},
        {"an infinite field offset", [](dcdAlg49AxisFixed_s& d) { d.magAmpCal.offset[1] = -INFINITY; }, false,
         true},
        {"a negative field accuracy", [](dcdAlg49AxisFixed_s& d) { d.magAmpCal.accuracy = -0.1f; }, false,
         true},
        {"an accelerometer offset of the widest range",
         [](dcdAlg49AxisFixed_s& d) { d.accOffsetCal.offset[2] = -4000.0f; }, true, true},
        {"an accelerometer offset beyond it", [](dcdAlg49AxisFixed_s& d) { d.accOffsetCal.offset[0] = 1e9f; },
         false, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        dcdAlg49AxisFixed_s full = vnx::testsupport::nineAxisDcd(kScdCrc, learnedState(), learnedField());
        c.apply(full);
        // The CRC covers every byte before the crc field and is recomputed after the change, so a
        // refusal can only come from the changed value.
        full.crc = crc32_process(&full, offsetof(dcdAlg49AxisFixed_s, crc));
        const AcceptedDcd nineAxis = acceptDcd(&full.head, sizeof full, kScdCrc);
        EXPECT_EQ(nineAxis.status(), c.accepted ? VNX_STATUS_SUCCESS : VNX_STATUS_WARNING_INVALID_DCD);
        EXPECT_EQ(nineAxis.form() == AcceptedDcd::Form::NineAxis, c.accepted);
        // A refused block yields no innards pointer.
        EXPECT_EQ(nineAxis.innards() != nullptr, c.accepted);

        // Built from the already changed innards, so gyroscope changes reach the short form and
        // the other sensors' changes do not.
        const dcdAlg4MinFixed_s gyroOnly = vnx::testsupport::gyroOnlyDcd(kScdCrc, full.innards);
        const AcceptedDcd shortForm = acceptDcd(&gyroOnly.head, sizeof gyroOnly, kScdCrc);
        EXPECT_EQ(shortForm.status(),
                  c.gyroOnlyAccepted ? VNX_STATUS_SUCCESS : VNX_STATUS_WARNING_INVALID_DCD);
    }
}

} // namespace dcdAcceptance_test
