#include "sensorFusionMobile/mobileAccuracy.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sensorFusionMobile/mobileParams.h"

namespace vnx::mobile {

namespace {

// Angle bins (degrees): below 8, 8-15, 16-29, 30-44, 45-59, 60-89, 90 and up.
constexpr const auto& kBinUpperDeg = kParams.accuracy.binUpperDeg;

// The bin of each whole degree 0..255, looked up instead of searched.
constexpr std::array<std::uint8_t, 256> kBinOfWholeDeg = [] {
    std::array<std::uint8_t, 256> bins{};
    for (unsigned a = 0; a < bins.size(); ++a) {
        std::uint8_t bin = 0;
        while (bin < kBinUpperDeg.size() && a >= kBinUpperDeg[bin])
            ++bin;
        bins[a] = bin;
    }
    return bins;
}();

unsigned binOf(float angleDeg)
{
    // Whole degrees; the angles are 0..180, anything beyond is simply large.
    // An unknown (NaN) angle counts as the largest. Above 0 the truncation is
    // the floor; at or below 0 the floor is clamped to 0.
    unsigned a = 255u;
    if (angleDeg > 0.0f)
        a = angleDeg >= 255.0f ? 255u : static_cast<unsigned>(angleDeg);
    else if (!std::isnan(angleDeg))
        a = 0u;
    return kBinOfWholeDeg[a];
}

} // namespace

std::uint8_t get2BitAccuracyWithHysteresis(float angleDeg, std::uint8_t previous)
{
    const unsigned bin = binOf(angleDeg);
    return std::max(std::min(kParams.accuracy.highest[bin], previous), kParams.accuracy.lowest[bin]);
}

std::uint8_t get2BitZroAccuracy(float x)
{
    // floor(x) > 0 is x >= 1 (false for NaN), and from 1 on the truncation
    // is the floor.
    if (!(x >= 1.0f))
        return 0;
    return x >= 3.0f ? 3 : static_cast<std::uint8_t>(x);
}

} // namespace vnx::mobile
