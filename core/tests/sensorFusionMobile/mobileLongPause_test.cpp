// A client that stops reporting and tips the device meanwhile: the stamps
// it passes after the pause decide whether the fusion starts over. A stamp
// before the last one is a pause of unknown length at every rate, so a
// client can pass a pause longer than its 32-bit stamps hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "mobileRig.h"

namespace vnx::mobiletest {
namespace {

constexpr float kDegPerRad = 57.29578f;
constexpr float kTiltRad = 0.5235988f; // 30 degrees

struct PauseCase
{
    const char* what;
    std::int32_t periodUs;
    std::uint32_t stampStepUs; ///< from the last stamp before the pause to the first after it
};

/// Flat for 500 samples, then tipped by 30 degrees about x from the stamp
/// `stampStepUs` after the last one on; the tilt (degrees) of the first
/// game rotation vector after the pause and of the tenth.
std::pair<float, float> tiltAfterPause(const PauseCase& c)
{
    MobileRig rig(deviceScd().period(c.periodUs * 1e-6).build());
    EXPECT_EQ(rig.initStatus, VNX_STATUS_SUCCESS);
    rig.enable(periods({{VNX_MOBILE_GAME_ROTATION_VECTOR, c.periodUs}}));
    bool fresh = false;
    float tilt = -1.0f;
    auto keep = [&](const vnx_Mobile_Output_s& out) {
        if ((out.validBits & VNX_MOBILE_BIT_GAME_ROTATION_VECTOR) == 0)
            return;
        fresh = true;
        tilt = tiltError(internalOf(out.gameRotationVector), Quaternion::identity()) * kDegPerRad;
    };
    const auto period = static_cast<std::uint32_t>(c.periodUs);
    std::uint32_t t = 1000;
    for (int i = 0; i < 500; ++i) {
        t += period;
        rig.sample(t, {0, 0, -16384}, {0, 0, 0}, {0, 0, 0}, keep);
    }
    const MobileRig::RawTriple tipped{0, counts(-kCountsPerG * std::sin(kTiltRad)),
                                      counts(-kCountsPerG * std::cos(kTiltRad))};
    t += c.stampStepUs;
    float first = -1.0f;
    for (int i = 0; i < 10; ++i) {
        fresh = false;
        rig.sample(t, tipped, {0, 0, 0}, {0, 0, 0}, keep);
        t += period;
        if (fresh && first < 0.0f)
            first = tilt;
    }
    return {first, tilt};
}

TEST(MobileLongPause, AStampBeforeTheLastRestartsTheFusionAtEveryRate)
{
    const PauseCase cases[] = {
        {"1 us back at 8 ms", 8000, 0u - 1u},
        {"one period back at 8 ms", 8000, 0u - 8000u},
        {"7.3 ms back at 8 ms (536,870 samples of 8 ms)", 8000, 0u - 7296u},
        {"half the clock back at 8 ms", 8000, 0x80000000u},
        {"1 us back at 1 ms", 1000, 0u - 1u},
        {"one period back at 1 ms", 1000, 0u - 1000u},
        {"1 us back at 2 ms", 2000, 0u - 1u},
        {"1 us back at 50 us", 50, 0u - 1u},
        {"one period back at 50 us", 50, 0u - 50u},
        {"half the clock back at 50 us", 50, 0x80000000u},
        {"a pause of 0.3 s at 1 ms", 1000, 300000},
        {"the longest pause forward at 8 ms", 8000, 0x7FFFFFFFu},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, tenth] = tiltAfterPause(c);
        EXPECT_NEAR(first, 30.0f, 0.5f) << "first output after the pause";
        EXPECT_NEAR(tenth, 30.0f, 0.5f) << "ten samples later";
    }
}

TEST(MobileLongPause, AWrappedPauseCarriesTheOrientationOverUnlessTheClientStepsBack)
{
    // 536,871 periods of 8 ms are 2^32 us and 704 us: as 32-bit stamps a
    // step of 704 us, which the engine cannot tell from a late sample. The
    // orientation of before the pause carries over there. Passed as the
    // header says, one period before the last stamp, the pause restarts the
    // fusion.
    const std::uint32_t wrapped = static_cast<std::uint32_t>(536871ull * 8000u);
    const auto [carried, carriedTenth] = tiltAfterPause({"wrapped", 8000, wrapped});
    EXPECT_LT(carried, 1.0f);
    EXPECT_LT(carriedTenth, 1.0f);
    const auto [passed, passedTenth] = tiltAfterPause({"passed", 8000, 0u - 8000u});
    EXPECT_NEAR(passed, 30.0f, 0.5f);
    EXPECT_NEAR(passedTenth, 30.0f, 0.5f);
}

} // namespace
} // namespace vnx::mobiletest
