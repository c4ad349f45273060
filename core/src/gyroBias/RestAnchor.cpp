#include "gyroBias/RestAnchor.h"

#include "gyroBias/sharedConstants.h"

namespace vnx {

namespace {

using Vector3 = RestAnchor::Vector3;

const Fp32 kNoTemperature(gyroBias::kNoTemperatureDegC);

bool isZero(const Vector3& v)
{
    return v[0] == Fp32(0.0f) && v[1] == Fp32(0.0f) && v[2] == Fp32(0.0f);
}

Fp32 clamped(Fp32 v, Fp32 limit)
{
    return min(max(v, -limit), limit);
}

} // namespace

RestAnchor::Vector3 gravityDirection(const RestAnchor::Vector3& accMps2)
{
    // Half of the 9.8 m/s^2 the offset estimators take for one g.
    constexpr float kHalfGMps2 = 4.9f;
    const Fp32 g = accMps2.norm();
    if (!(g >= Fp32(kHalfGMps2)))
        return Vector3{};
    return accMps2 / g;
}

void RestAnchor::init(const FixedPointCal::Output& cal)
{
    terms_.tempCoef = abs(Fp32(cal.zroTempCoef));
    terms_.agingPerS = abs(Fp32(cal.agingRate)) * Fp32(gyroBias::kHoursPerS);
    terms_.largestDrift = abs(Fp32(cal.zroInitSigma));
    terms_.temperature = cal.tempScale != 0.0f;
    reset();
}

Fp32 RestAnchor::drift(Fp32 temperatureDegC) const
{
    const Fp32 elapsedS(static_cast<float>(state_.sinceUs) * gyroBias::kSecondsPerUs);
    Fp32 change;
    if (terms_.temperature && temperatureDegC != kNoTemperature && state_.temperatureDegC != kNoTemperature) {
        change = abs(temperatureDegC - state_.temperatureDegC);
    } else {
        change = gyroBias::assumedTemperatureChange(elapsedS);
    }
    return min(terms_.tempCoef * change + terms_.agingPerS * elapsedS, terms_.largestDrift);
}

bool RestAnchor::agrees(const Vector3& m, Fp32 variance, const Vector3& gravity, Fp32 temperatureDegC) const
{
    // A rate beyond the value type's range (or NaN) is no offset, and must
    // never become the anchor.
    for (int i = 0; i < 3; ++i)
        if (!(abs(m[i]) < Fp32(gyroBias::kUnknown)))
            return false;
    if (!state_.set)
        return true;
    const Vector3 difference = m - state_.offset;
    const Fp32 along = isZero(gravity) ? difference.infNorm() : abs(dot(difference, gravity));
    return along <= Fp32(kParams.gateSigmas) * sqrt(state_.variance + variance) + drift(temperatureDegC);
}

void RestAnchor::accept(const Vector3& m, Fp32 variance, const Vector3& gravity, Fp32 temperatureDegC)
{
    State& s = state_;
    if (!s.set) {
        s.set = true;
        s.offset = m;
        s.variance = variance;
    } else {
        const Fp32 allowed = drift(temperatureDegC);
        const Fp32 total = s.variance + variance;
        const Fp32 weight = total > Fp32(0.0f) ? s.variance / total : Fp32(0.0f);
        const Vector3 difference = m - s.offset;
        // The drift is taken whole, the rest weighed against the noise.
        const auto step = [&](Fp32 d) {
            const Fp32 free = clamped(d, allowed);
            return free + weight * (d - free);
        };
        if (isZero(gravity)) {
            for (int i = 0; i < 3; ++i)
                s.offset[i] += step(difference[i]);
        } else {
            const Fp32 along = dot(difference, gravity);
            s.offset += (difference - gravity * along) + gravity * step(along);
        }
        s.variance = (Fp32(1.0f) - weight) * s.variance;
    }
    s.temperatureDegC = temperatureDegC;
    s.sinceUs = 0;
}

} // namespace vnx
