#pragma once

// Length of the still windows of the offset and inclination estimators: a
// power of two of samples that spans 1.7 to 3.4 s at any sample rate, so a
// stillness detector over it reports (every eighth of it) after the same
// time, and asks the same steadiness of the motion, whatever the rate.

#include <cstdint>

namespace vnx {

/// Longest window: reached at about 19 kHz; faster rates keep it.
inline constexpr std::uint32_t kMaxStillWindowSamples = 65536;

/// 64 samples up to 37.5 Hz, doubled at every doubling of the rate above:
/// 128 above 37.5 Hz, 256 above 75 Hz, 512 above 150 Hz, 1024 above 300 Hz.
inline std::uint32_t stillWindowSamples(float rateHz)
{
    std::uint32_t samples = 64;
    // Twice the rate against a limit that doubles with the window; a NaN
    // rate compares false and keeps the shortest window.
    for (float limit = 75.0f; 2.0f * rateHz > limit && samples < kMaxStillWindowSamples; limit *= 2.0f)
        samples *= 2;
    return samples;
}

} // namespace vnx
