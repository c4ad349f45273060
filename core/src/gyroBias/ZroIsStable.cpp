/*
 * Sets up the long-stillness test and runs its rate-sensor path. setPeriods gives each of the
 * three sensors a low-pass coefficient for its own period. It also turns the mean window into a
 * sample count at the rate-sensor period. Each rate sample then goes through the rate sensor's
 * change test. The result decides whether the running rotation mean starts over from that sample
 * or takes it in as one more sample.
 */
#include "gyroBias/ZroIsStable.h"

#include <cmath>
#include <limits>

#include "numerics/sampleRate.h"

namespace vnx::zroFromStable {

namespace {

using Fp = IsStableSensor::Fp;

/// x rounded to the nearest count, clamped to the 32-bit range.
std::uint32_t roundToCount(float x)
{
    const float r = std::round(x);
    // Written as a negated comparison, so zero, negative values and NaN all give 0.
    if (!(r > 0.0f))
        return 0;
    if (r >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

} // namespace

void IsStableSensor::init()
{
    filtered_.fill(Fp(0.0f));
    holdUs_ = 0;
    first_ = true;
}

void IsStableSensor::setPeriod(Fp periodS)
{
    alphaOld_ = leakFactor(Fp(kIsStableParams.timeConstantS), periodS);
    alphaNew_ = Fp(1.0f) - alphaOld_;
    first_ = true;
    holdUs_ = 0;
}

IsStable::IsStable() : rsMean_("vnx_core_ZroFromStable") {}

void IsStable::init()
{
    rs_.init();
    acc_.init();
    mag_.init();
    rsMean_.reset();
}

void IsStable::setPeriods(Fp rsPeriodS, Fp accPeriodS, Fp magPeriodS)
{
    rs_.setPeriod(rsPeriodS);
    acc_.setPeriod(accPeriodS);
    mag_.setPeriod(magPeriodS);
    // At a 0.01 s rate period, the 60 s window is 6000 samples. Once the mean reaches that count
    // it drops back to 3000, so each new sample weighs twice as much.
    sixtySecondCount_ = roundToCount(kIsStableParams.meanWindowS / rsPeriodS.value());
}

void IsStable::reportRs(std::uint32_t timeUs, const Vec3& rate)
{
    bool changed = false;
    rs_.reportSample(timeUs, rate, &changed);
    // Past 60 s the count halves, so the mean keeps following slow drift.
    if (rsMean_.count >= sixtySecondCount_)
        rsMean_.count = sixtySecondCount_ / 2;
    // After a change the old mean describes a different rest, so the mean restarts from the
    // current rate.
    if (changed)
        rsMean_.restart(rate);
    else
        rsMean_.addSample(rate);
}

} // namespace vnx::zroFromStable
