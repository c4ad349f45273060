#pragma once

// Long-stillness part of the zero-rate-offset estimation: per sensor, a
// low-passed signal (1/3 s time constant) and the time of its last change
// beyond 0.02; and the mean rotation rate since the last change.

#include <cstdint>

#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "statistics/RunningMean.h"

namespace vnx::zroFromStable {

/// The tunables of the long-stillness test. Tuned (no derivation, kept to the
/// bit) unless a line says where a value comes from.
struct IsStableParams
{
    /// s: the time constant of the low-pass.
    float timeConstantS = 0.333333f;
    /// A change of the low-passed signal beyond this (rad/s, g or the
    /// normalised field) is motion.
    float changeThreshold = 0.02f;
    /// us: after a change, the reference is refreshed once more when this
    /// hold ends (two time constants), so that the slow tail of the low-pass
    /// does not count as a second change.
    std::uint32_t holdUs = 666666;
    /// s: the rotation mean covers about this long a stillness; past it its
    /// count halves, so the mean keeps following slow drift.
    float meanWindowS = 60.0f;
};
inline constexpr IsStableParams kIsStableParams{};

class IsStableSensor
{
  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;

    void init();
    /// Sets the low-pass coefficient for a sensor period (s) and starts over.
    void setPeriod(Fp periodS);
    /// changed: the signal moved beyond the threshold (or a hold expired).
    /// Inline: three sensors report every sample.
    void reportSample(std::uint32_t timeUs, const Vec3& x, bool* changed)
    {
        if (first_) {
            first_ = false;
            filtered_ = x;
            reference_ = x;
            timeOfChangeUs_ = timeUs;
        }
        bool beyond = false;
        for (int i = 0; i < 3; ++i) {
            filtered_[i] = alphaOld_ * filtered_[i] + alphaNew_ * x[i];
            if (abs(filtered_[i] - reference_[i]) > Fp(kIsStableParams.changeThreshold))
                beyond = true;
        }
        *changed = false;
        if (beyond) {
            holdUs_ = kIsStableParams.holdUs;
        } else if (holdUs_ != 0 && timeUs - timeOfChangeUs_ > holdUs_) {
            holdUs_ = 0;
        } else {
            return;
        }
        reference_ = filtered_;
        timeOfChangeUs_ = timeUs;
        *changed = true;
    }

    std::uint32_t timeOfChangeUs() const { return timeOfChangeUs_; }

  private:
    // The low-pass for the sensor period.
    Fp alphaOld_{}; ///< share of the filtered value
    Fp alphaNew_{1.0f};
    // What the sensor follows from sample to sample.
    bool first_ = true; ///< the next sample starts the filter, the reference and the change time
    Vec3 filtered_{};
    Vec3 reference_{}; ///< the filtered value at the last change
    std::uint32_t timeOfChangeUs_ = 0;
    std::uint32_t holdUs_ = 0; ///< the hold running since the last change, or 0
};

class IsStable
{
  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;

    IsStable();

    IsStable(const IsStable&) = delete;
    IsStable& operator=(const IsStable&) = delete;

    void init();
    void setPeriods(Fp rsPeriodS, Fp accPeriodS, Fp magPeriodS);

    void reportRs(std::uint32_t timeUs, const Vec3& rate);
    // Inline, as are the ages: once per sample each.
    void reportAcc(std::uint32_t timeUs, const Vec3& accG)
    {
        bool changed = false;
        acc_.reportSample(timeUs, accG, &changed);
    }
    void reportMag(std::uint32_t timeUs, const Vec3& v)
    {
        bool changed = false;
        mag_.reportSample(timeUs, v, &changed);
    }

    /// Time since the last change of any of the sensors (the magnetometer
    /// only with magPresent).
    std::uint32_t stillAgeUs(std::uint32_t timeUs, bool magPresent) const
    {
        std::uint32_t age = timeUs - rs_.timeOfChangeUs();
        const std::uint32_t accAge = timeUs - acc_.timeOfChangeUs();
        if (accAge < age)
            age = accAge;
        if (magPresent) {
            const std::uint32_t magAge = timeUs - mag_.timeOfChangeUs();
            if (magAge < age)
                age = magAge;
        }
        return age;
    }
    /// Time since gravity (and, with magPresent, the field) last moved:
    /// how long the device has shown no turn but one about gravity.
    std::uint32_t gravityStillAgeUs(std::uint32_t timeUs, bool magPresent) const
    {
        std::uint32_t age = timeUs - acc_.timeOfChangeUs();
        if (magPresent) {
            const std::uint32_t magAge = timeUs - mag_.timeOfChangeUs();
            if (magAge < age)
                age = magAge;
        }
        return age;
    }
    /// Mean rotation rate since the last change, over at most about 60 s.
    Vec3 rsMean() const { return rsMean_.mean; }

  private:
    std::uint32_t sixtySecondCount_ = 0;
    IsStableSensor rs_;
    IsStableSensor acc_;
    IsStableSensor mag_;
    RunningMean<Fp, 3> rsMean_;
};

} // namespace vnx::zroFromStable
