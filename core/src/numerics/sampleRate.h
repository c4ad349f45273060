#pragma once

// From time to samples: the activity detectors derive their per-sample
// coefficients and counts from the input's sample period here, and the
// fusion and calibration filters their factors from time constants, so that
// a constant fitted at one rate means the same time at every other rate and
// none of them converts on its own (each did once, with its own rounding and
// its own guard, and they disagreed: the two halves of the in-vehicle class
// counted 149 and 150 samples in a second at 150 Hz).
//
// - periodSeconds, spanSeconds, spanMicroseconds: a time in seconds or in
//   microseconds.
// - leakFactor: a time constant as the per-sample factor of a first-order
//   filter at the input's period (in float or in the fusion's number types).
// - samplesNearest, samplesPerSecond, roundWindowLength: a span of time as
//   the nearest whole number of samples; samplesWithin: as the whole
//   samples it holds (rounded down), where a detector's definition counts
//   so; samplesAtLeast: as the fewest samples that last it (rounded up), a
//   shortest spacing. Each counts at the whole rate a period in whole
//   microseconds stands for (rateOfPeriod), so that a span of whole samples
//   gives that many at 30, 60 or 150 Hz as at 25 or 100 Hz.
// - FittedPeriod: the period a detector's constants were fitted at, and what
//   one fitted sample or count is at the input's period.

#include <cmath>
#include <cstdint>

namespace vnx {

/// Seconds of a sample period given in microseconds, in single precision.
constexpr float periodSeconds(std::int32_t periodUs)
{
    return static_cast<float>(periodUs) * 1e-6f;
}

/// Seconds of a span given in microseconds, in double precision: for time
/// summed over hours of samples.
constexpr double spanSeconds(std::int64_t spanUs)
{
    return static_cast<double>(spanUs) * 1e-6;
}

/// Whole microseconds in spanS seconds, rounded down.
inline std::int64_t spanMicroseconds(float spanS)
{
    return static_cast<std::int64_t>(std::floor(static_cast<double>(spanS) * 1e6));
}

/// The per-sample factor of a first-order low-pass (or leak) with time
/// constant timeConstantS, run every periodS seconds: tau / (T + tau). Its
/// step response reaches 1 - 1/e after about tau seconds at every rate.
/// Real is float or a number type of the fusion (FloatingPoint): the same
/// operations in the same order, so every filter rounds alike.
template <class Real> constexpr Real leakFactor(Real timeConstantS, Real periodS)
{
    return timeConstantS / (periodS + timeConstantS);
}

/// The rate a period in whole microseconds stands for, as samples per
/// span: a device at a whole rate whose period is no whole number of
/// microseconds reports it cut or rounded (30 Hz: 33,333 for 33,333.3;
/// 60 Hz: 16,666 or 16,667), and a span of whole samples of the rate,
/// divided by that period, came out a sample short or long when rounded.
/// It is the whole rate that reports periodUs (samples per 1e6 us), the
/// one nearest 1e6 / periodUs where several do (500 us: 1,999 to 2,002 Hz,
/// so 2,000); one sample per periodUs where none does (7,000 us).
/// periodUs > 0.
struct SampleRate
{
    std::int64_t samples;
    std::int64_t perUs;
};

constexpr SampleRate rateOfPeriod(std::int32_t periodUs)
{
    // Whole rates whose period lies in [periodUs - 0.5, periodUs + 1) us:
    // those that a cut or a rounded period reports as periodUs.
    const std::int64_t p = periodUs;
    const std::int64_t fewest = 1000000 / (p + 1) + 1;
    const std::int64_t most = 2000000 / (2 * p - 1);
    if (fewest > most)
        return {1, p};
    const std::int64_t nearest = (1000000 + p / 2) / p;
    return {nearest < fewest ? fewest : (nearest > most ? most : nearest), 1000000};
}

/// floor((spanUs * samples + bias) / perUs) for spanUs >= 0 and
/// 0 <= bias <= perUs, without overflow, within the int32 range.
constexpr std::int64_t wholeSamplesOf(std::int64_t spanUs, SampleRate rate, std::int64_t bias)
{
    const std::int64_t periods = spanUs / rate.perUs;
    if (periods >= INT32_MAX)
        return INT32_MAX;
    const std::int64_t n = periods * rate.samples + (spanUs % rate.perUs * rate.samples + bias) / rate.perUs;
    return n > INT32_MAX ? INT32_MAX : n;
}

/// Whole samples of periodUs nearest to spanUs (halves up), at least one:
/// a span shorter than half a sample is still one sample. periodUs > 0,
/// spanUs >= 0.
constexpr std::int32_t samplesNearest(std::int64_t spanUs, std::int32_t periodUs)
{
    const SampleRate rate = rateOfPeriod(periodUs);
    const std::int64_t n = wholeSamplesOf(spanUs, rate, rate.perUs / 2);
    return n < 1 ? 1 : static_cast<std::int32_t>(n);
}

/// Samples of periodUs in one second, the nearest whole number (halves
/// up): every window of a second counts the same samples.
constexpr std::int32_t samplesPerSecond(std::int32_t periodUs)
{
    return samplesNearest(1000000, periodUs);
}

/// Whole samples of periodUs that spanUs holds, rounded toward zero (a
/// negative span, the difference of two spans, gives minus the samples of
/// its size), within the int32 range. A span in whole microseconds stands
/// for up to one more (a time cut to whole microseconds): 29,999 us, the
/// float 0.03 cut, holds the 3 samples of 0.03 s at 100 Hz. periodUs > 0.
constexpr std::int32_t samplesWithin(std::int64_t spanUs, std::int32_t periodUs)
{
    const SampleRate rate = rateOfPeriod(periodUs);
    // One microsecond more, but never a whole sample more (at 1 MHz).
    const std::int64_t cut = rate.samples < rate.perUs ? rate.samples : rate.perUs - 1;
    if (spanUs < 0)
        return spanUs <= -INT64_MAX ? INT32_MIN : static_cast<std::int32_t>(-wholeSamplesOf(-spanUs, rate, cut));
    return static_cast<std::int32_t>(wholeSamplesOf(spanUs, rate, cut));
}

/// The fewest whole samples of periodUs that last at least spanUs (rounded
/// up), at least one: a shortest spacing between events, which an event
/// exactly that far after the last one keeps. periodUs > 0, spanUs >= 0.
constexpr std::int32_t samplesAtLeast(std::int64_t spanUs, std::int32_t periodUs)
{
    const SampleRate rate = rateOfPeriod(periodUs);
    const std::int64_t n = wholeSamplesOf(spanUs, rate, rate.perUs - 1);
    return n < 1 ? 1 : static_cast<std::int32_t>(n);
}

/// A whole number held in a float as an int32: beyond the range clamps, NaN
/// gives 0.
inline std::int32_t wholeToInt32(float whole)
{
    if (!(whole == whole))
        return 0;
    if (whole >= 2147483648.0f)
        return INT32_MAX;
    if (whole <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(whole);
}

/// Whole microseconds of a sample period given in seconds (the float of
/// periodSeconds), the nearest whole number.
inline std::int32_t periodMicroseconds(float periodS)
{
    if (!(periodS > 0.0f))
        return 0;
    return periodS >= 2147.0f ? INT32_MAX : static_cast<std::int32_t>(std::lround(static_cast<double>(periodS) * 1e6));
}

/// Whole samples of periodS seconds that spanS seconds holds, rounded down,
/// counted as samplesWithin counts whole microseconds (a quotient of two
/// floats cut a span of whole samples one short); beyond the int32 range
/// clamps, NaN gives 0, and so does no span; a period under half a
/// microsecond (none set yet) holds no end of samples. spanS >= 0.
inline std::int32_t samplesWithin(float spanS, float periodS)
{
    if (!(spanS > 0.0f))
        return 0;
    const std::int32_t periodUs = periodMicroseconds(periodS);
    if (spanS >= 9e12f || periodUs < 1)
        return INT32_MAX;
    return samplesWithin(spanMicroseconds(spanS), periodUs);
}

/// A sample count from a rate and a span (e.g. rate x 0.16 s): floor(v + 0.5)
/// for v >= 0, floor(v - 0.5) below, in single precision. Values beyond the
/// int32 range clamp, NaN gives 0.
inline std::int32_t roundWindowLength(float v)
{
    return wholeToInt32(v >= 0.0f ? std::floor(v + 0.5f) : std::floor(v - 0.5f));
}

/// The sample period a detector's or estimator's constants were fitted at:
/// its per-sample filter coefficients, its sample counts, its thresholds on
/// counts per sample. Input at another period is either brought to it
/// (averaged over blocks of samplesPer, or compared across that many
/// samples) or scales the constants by periodsIn.
class FittedPeriod
{
  public:
    constexpr explicit FittedPeriod(std::int32_t us) : us_(us) {}

    constexpr std::int32_t us() const { return us_; }
    constexpr float seconds() const { return periodSeconds(us_); }
    constexpr float rateHz() const { return 1e6f / static_cast<float>(us_); }

    /// Input samples of periodUs that span one fitted period, the nearest
    /// whole number and at least one: the block faster input is averaged
    /// over, or the lag across which a change is taken.
    constexpr std::int32_t samplesPer(std::int32_t periodUs) const { return samplesNearest(us_, periodUs); }

    /// How many fitted periods spanUs holds (not whole): a per-sample
    /// constant of the fitted rate applied over the span.
    constexpr float periodsIn(std::int32_t spanUs) const
    {
        return static_cast<float>(spanUs) / static_cast<float>(us_);
    }

    /// Samples of the fitted rate in spanS seconds, to the nearest whole
    /// number: a count the constants were fitted with.
    std::int32_t samplesIn(float spanS) const { return roundWindowLength(rateHz() * spanS); }

  private:
    std::int32_t us_;
};

} // namespace vnx
