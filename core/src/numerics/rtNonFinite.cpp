#include "numerics/rtNonFinite.h"

#include <bit>

namespace vnx {

// Constant initialisation: the values are in place when the library is
// loaded, with nothing left for a thread to write.
constexpr double rtInf = std::bit_cast<double>(0x7FF0000000000000ull);
constexpr double rtMinusInf = std::bit_cast<double>(0xFFF0000000000000ull);
constexpr double rtNaN = std::bit_cast<double>(0x7FFFFFFFFFFFFFFFull);
constexpr float rtInfF = std::bit_cast<float>(0x7F800000u);
constexpr float rtMinusInfF = std::bit_cast<float>(0xFF800000u);
constexpr float rtNaNF = std::bit_cast<float>(0x7FFFFFFFu);

void rt_InitInfAndNaN(std::uint64_t) {}

bool rtIsInf(double value)
{
    return value == rtInf || value == rtMinusInf;
}

bool rtIsInfF(float value)
{
    return value == rtInfF || value == rtMinusInfF;
}

bool rtIsNaN(double value)
{
    return value != value;
}

bool rtIsNaNF(float value)
{
    return value != value;
}

} // namespace vnx
