#include <cmath>

#include "gyroBias/BiasCorrectMin.h"

namespace vnx {

namespace {

using gyroBias::kNoTemperatureDegC;
using gyroBias::kUnknown;

// Flags of the calibration's device kind: the temperature rate falls more
// slowly.
constexpr std::uint16_t kKindSlowRateDecay = 8;

/// Gap in seconds; gaps above 2^31 us are converted before they enter the
/// saturating value type, and an unknown gap counts as the longest.
Fp32 gapSeconds(std::uint64_t gapUs)
{
    return Fp32(static_cast<float>(gapUs) * gyroBias::kSecondsPerUs);
}

/// degC the temperature may have changed by over a pause without input.
Fp32 assumedChange(std::uint64_t gapUs)
{
    return gyroBias::assumedTemperatureChange(gapSeconds(gapUs));
}

} // namespace

void BiasCorrectMin::predictDeltaTUsingSampleGap(std::uint64_t gapUs)
{
    state_.referenceTemperature = assumedChange(gapUs);
}

Fp32 BiasCorrectMin::predictZROTEffect(std::uint64_t gapUs) const
{
    return assumedChange(gapUs) * Fp32(coefficients_.cal->zroTempCoef);
}

void BiasCorrectMin::updateTemperature(Fp32 temperatureDegC, const CalcPeak2Peak::Output& stats)
{
    TemperatureTracking& t = state_.temperature;
    if (isNoTInput()) {
        t.mode = TemperatureMode::NoInput;
        t.current = Fp32(0.0f);
        return;
    }
    ++t.updateCount;
    TemperatureFilt::Output filtered;
    temperatureFilt_.process(temperatureDegC, 0, filtered);
    t.current = filtered.temperature;

    const FixedPointCal::Output& cal = *coefficients_.cal;
    if (t.mode == TemperatureMode::Restored) {
        if (!stats.valid)
            return;
        t.mode = TemperatureMode::RestoredValid;
    } else {
        const float oneSecond = std::floor(cal.rate);
        if (static_cast<float>(t.updateCount) < oneSecond)
            return;
        if (t.last != Fp32(kNoTemperatureDegC)) {
            t.mode = TemperatureMode::RateKnown;
            const Fp32 change = abs(t.last - t.current);
            const Fp32 span = Fp32(static_cast<float>(t.updateCount)) * Fp32(cal.period);
            const Fp32 measured = change > Fp32(kUnknown) * span ? Fp32(kUnknown) : change / span;
            if (measured < t.rate && t.rate != Fp32(kParams.assumedRateDegCPerS)) {
                const Fp32 decay((cal.deviceKind & kKindSlowRateDecay) ? kParams.rateDecaySlow
                                                                       : kParams.rateDecay);
                t.rate = t.rate - (t.rate - measured) * decay;
            } else {
                t.rate = measured;
            }
            t.rate = max(t.rate, coefficients_.constants.tempRateFloor);
        }
    }
    t.last = t.current;
    t.updateCount = 0;
}

} // namespace vnx
