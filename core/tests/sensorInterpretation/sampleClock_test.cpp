/*
 * Checks that SampleClock turns 32-bit sample numbers into microsecond stamps. A stamp is period
 * times number, wrapping at 2^32, as long as the step from the previous number spans less than
 * 2^31 us. A longer step, or a number that goes back, gives the previous stamp minus one period,
 * and counting goes on from there. restart drops the remembered number.
 */
#include "sensorInterpretation/SampleClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sampleClock_test {

using vnx::SampleClock;

// One clock serves the whole list, so each stamp depends on the numbers before it.
std::vector<std::uint32_t> stampsOf(SampleClock& clock, const std::vector<std::uint32_t>& numbers,
                                    std::uint32_t periodUs)
{
    std::vector<std::uint32_t> stamps;
    for (std::uint32_t n : numbers)
        stamps.push_back(clock.stampUs(n, periodUs));
    return stamps;
}

TEST(SampleClock, StampsArePeriodTimesNumberUntilAPauseTooLongForThem)
{
    constexpr std::uint32_t kWrap = 536871; // 8 ms periods that first pass 2^32 us
    struct Case
    {
        const char* what;
        std::uint32_t periodUs;
        std::vector<std::uint32_t> numbers;
        std::vector<std::uint32_t> stamps;
    };
    // At 8000 us, an hour is 450,000 periods, or 3.6e9 us, which is more than 2^31, so the stamp
    // is 80000 − 8000 = 72000. 0xFFFFFFFF → 0 is a step of one, so the stamps are 2^32 − 8000 and
    // then 0.
    const Case cases[] = {
        {"consecutive", 8000, {10, 11, 12}, {80000, 88000, 96000}},
        {"the same number twice", 8000, {10, 10, 11}, {80000, 80000, 88000}},
        {"lost samples", 8000, {10, 14}, {80000, 112000}},
        {"the product wraps with the number", 8000, {536870, 536871}, {4294960000u, 704}},
        {"the longest pause carried", 1, {0, 0x7FFFFFFFu}, {0, 0x7FFFFFFFu}},
        {"one microsecond more: one period back", 1, {5, 0x80000005u, 0x80000006u}, {5, 4, 5}},
        {"a pause past 2^32 us: one period back, then on",
         8000,
         {10, 10 + kWrap, 11 + kWrap, 12 + kWrap},
         {80000, 72000, 80000, 88000}},
        {"half an hour fits", 8000, {10, 225010}, {80000, 1800080000u}},
        {"an hour does not", 8000, {10, 450010}, {80000, 72000}},
        {"a pause of 2^31 us or more", 8000, {10, 10 + 268436}, {80000, 72000}},
        {"a number that steps back", 8000, {1000, 400}, {8000000, 7992000}},
        {"the number wraps at 2^32", 8000, {0xFFFFFFFFu, 0, 1}, {4294959296u, 0, 8000}},
        {"a period of 999,999 us", 999999, {1, 2, 2 + 2148}, {999999, 1999998, 999999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleClock clock;
        EXPECT_EQ(stampsOf(clock, c.numbers, c.periodUs), c.stamps);
    }
}

TEST(SampleClock, RestartBeginsAgainAtPeriodTimesNumber)
{
    SampleClock clock;
    EXPECT_EQ(stampsOf(clock, {10, 10 + 536871}, 8000), (std::vector<std::uint32_t>{80000, 72000}));
    // After a restart, the next stamp is period times number again, here 20 × 8000 = 160000.
    clock.restart();
    EXPECT_EQ(stampsOf(clock, {20, 21}, 8000), (std::vector<std::uint32_t>{160000, 168000}));
}

} // namespace sampleClock_test
