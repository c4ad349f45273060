#include "gyroBias/ZroTemperatureFit.h"

namespace vnx {

namespace {

using Fp = ZroTemperatureFit::Fp;
using Vec3 = ZroTemperatureFit::Vec3;

using gyroBias::kUnknown;
using gyroBias::kUnknownLow;
constexpr const ZroTemperatureFit::Params& kFitParams = ZroTemperatureFit::kParams;

Fp blockWeight(Fp variance)
{
    return variance > Fp(kFitParams.minUsableVariance) ? ZroTemperatureFit::zroVarToWeight(variance)
                                                    : Fp(kFitParams.maxWeight);
}

bool isEmpty(const ZroTemperatureFit::MeanVarAccumulator& acc)
{
    return acc.variance[0] == Fp(kUnknown);
}

} // namespace

void ZroTemperatureFit::MeanVarAccumulator::clear(Fp temperatureDegC)
{
    mean.fill(Fp(0.0f));
    variance.fill(Fp(kUnknown));
    temperature.fill(temperatureDegC);
}

void ZroTemperatureFit::MeanVarAccumulator::fuse(const Vec3& m, const Vec3& v, Fp temperatureDegC)
{
    for (int i = 0; i < 3; ++i) {
        // Inverse-variance weighting: k is the share of the old value.
        const Fp sum = v[i] + variance[i];
        const Fp k = sum == Fp(0.0f) ? Fp(0.0f) : v[i] / sum;
        const Fp keep = Fp(1.0f) - k;
        mean[i] = m[i] * keep + mean[i] * k;
        variance[i] = v[i] * keep * keep + variance[i] * k * k;
        // Moved by the new sample's share, so a block at one temperature
        // stays exactly there.
        temperature[i] = temperature[i] + (temperatureDegC - temperature[i]) * keep;
    }
}

void ZroTemperatureFit::MeanVarAccumulator::shift(const Vec3& delta)
{
    if (isEmpty(*this))
        return;
    for (int i = 0; i < 3; ++i)
        mean[i] = mean[i] + delta[i];
}

void ZroTemperatureFit::WeightedStatsResult::update(const MeanVarAccumulator& acc)
{
    means = acc.mean;
    variances = acc.variance;
    meanTemperatures = acc.temperature;
}

Vec3 ZroTemperatureFit::WeightedStatsResult::getMseAdjusted(Fp askedDegC, const Vec3& slopeSquared) const
{
    Vec3 out;
    if (temperature == Fp(kUnknownLow)) {
        out.fill(Fp(kUnknown));
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        const Fp d = meanTemperatures[i] - askedDegC;
        out[i] = variances[i] + slopeSquared[i] * d * d;
    }
    return out;
}

void ZroTemperatureFit::init(const dcdZroTemperatureFit_s* dcd)
{
    if (dcd == nullptr) {
        state_ = State{};
        return;
    }
    State& s = state_;
    for (int i = 0; i < 3; ++i)
        s.fit[i].init(*dcd, i);
    // The stored block's mean belongs to the one temperature stored with it.
    s.openAccumulator.clear(Fp(dcd->blockTemperature));
    for (int i = 0; i < 3; ++i) {
        s.openAccumulator.mean[i] = Fp(dcd->blockMean[i]);
        s.openAccumulator.variance[i] = Fp(dcd->blockVariance[i]);
    }
    s.open.update(s.openAccumulator);
    s.open.temperature = Fp(dcd->blockTemperature);
    s.previous = s.open;
    updateRlsPlusCurrent();
}

bool ZroTemperatureFit::isPlausibleTemperature(Fp temperatureDegC)
{
    return temperatureDegC >= Fp(kFitParams.lowestPlausibleDegC) &&
           temperatureDegC <= Fp(kFitParams.highestPlausibleDegC);
}

void ZroTemperatureFit::addStableSample(Fp temperature, const Vec3& m, const Vec3& v)
{
    // One such window would pull the whole line to it, and the DCD would
    // keep it.
    if (!isPlausibleTemperature(temperature))
        return;
    State& s = state_;
    if (isEmpty(s.openAccumulator)) {
        s.openAccumulator.clear(temperature);
        s.open.temperature = temperature;
    }
    if (abs(s.open.temperature - temperature) > Fp(kFitParams.blockWidthDegC))
        closeOpenBlock(temperature);
    s.openAccumulator.fuse(m, v, temperature);
    s.open.update(s.openAccumulator);
    updateRlsPlusCurrent();
}

void ZroTemperatureFit::closeOpenBlock(Fp temperature)
{
    State& s = state_;
    for (int i = 0; i < 3; ++i)
        s.fit[i].addStableSample(s.openAccumulator.temperature[i], s.openAccumulator.mean[i],
                                 blockWeight(s.openAccumulator.variance[i]));
    checkConsistency();
    s.previous = s.open;
    s.openAccumulator.clear(temperature);
    s.open.update(s.openAccumulator);
    s.open.temperature = temperature;
}

void ZroTemperatureFit::checkConsistency()
{
    for (ZroChannel& channel : state_.fit)
        if (channel.sumWeights() >= kFitParams.weightCap)
            channel.scaleSums(kFitParams.weightCap / channel.sumWeights());
}

void ZroTemperatureFit::updateRlsPlusCurrent()
{
    State& s = state_;
    for (int i = 0; i < 3; ++i) {
        s.fitPlusCurrent[i] = s.fit[i];
        // An empty open block has nothing to add (its temperature is unset).
        if (!isEmpty(s.openAccumulator))
            s.fitPlusCurrent[i].addStableSample(s.openAccumulator.temperature[i], s.openAccumulator.mean[i],
                                                blockWeight(s.openAccumulator.variance[i]));
    }
}

Vec3 ZroTemperatureFit::slopeSquared() const
{
    // The line through every block, the open one included, has a slope as
    // soon as two temperatures are known; a steep device must not be
    // answered with a typical one's confidence.
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const ZroChannel& line = state_.fitPlusCurrent[i];
        const Fp slope = line.slope();
        const Fp floor(kFitParams.varianceGrowthPerDegC2[i]);
        out[i] = line.hasSlope() ? max(floor, slope * slope) : floor;
    }
    return out;
}

void ZroTemperatureFit::getZro(Fp temperature, Vec3* zro, Vec3* variance) const
{
    const State& s = state_;
    const Vec3 slopes = slopeSquared();
    const Vec3 openVar = s.open.getMseAdjusted(temperature, slopes);
    const Vec3 previousVar = s.previous.getMseAdjusted(temperature, slopes);
    for (int i = 0; i < 3; ++i) {
        const Fp a = openVar[i];
        const Fp b = previousVar[i];
        const Fp f = s.fitPlusCurrent[i].getMseAdjusted(temperature);
        Fp chosen;
        if (a <= f && a <= b) {
            (*zro)[i] = s.open.means[i];
            chosen = a;
        } else if (f <= a && f <= b) {
            (*zro)[i] = s.fitPlusCurrent[i].getZro(temperature);
            chosen = f;
        } else {
            (*zro)[i] = s.previous.means[i];
            chosen = b;
        }
        (*variance)[i] = chosen < Fp(kUnknown) ? chosen : Fp(kUnknown);
    }
}

void ZroTemperatureFit::shift(const Vec3& delta)
{
    State& s = state_;
    for (int i = 0; i < 3; ++i)
        s.fit[i].shift(delta[i]);
    s.openAccumulator.shift(delta);
    s.open.update(s.openAccumulator);
    if (!(s.previous.temperature == Fp(kUnknownLow)))
        for (int i = 0; i < 3; ++i)
            s.previous.means[i] = s.previous.means[i] + delta[i];
    updateRlsPlusCurrent();
}

void ZroTemperatureFit::getDcd(dcdZroTemperatureFit_s* dcd) const
{
    // Keep the block that is better at the current temperature.
    const State& s = state_;
    const Vec3 slopes = slopeSquared();
    const Fp openBadness = s.open.getMseAdjusted(s.open.temperature, slopes).infNorm();
    const Fp previousBadness = s.previous.getMseAdjusted(s.open.temperature, slopes).infNorm();
    const WeightedStatsResult& saved = previousBadness >= openBadness ? s.open : s.previous;
    for (int i = 0; i < 3; ++i) {
        s.fit[i].getDcd(dcd, i);
        dcd->blockMean[i] = saved.means[i].value();
        dcd->blockVariance[i] = saved.variances[i].value();
    }
    // A restored block's means belong to the one temperature stored: where
    // they were measured (the z axis's, as for the temperature statistics),
    // not where the block opened, up to 1 degC away on a ramp.
    const bool noBlock = saved.temperature == Fp(kUnknownLow);
    dcd->blockTemperature = (noBlock ? saved.temperature : saved.meanTemperatures[2]).value();
    s.fit[2].getTemperatureDcd(dcd);
}

} // namespace vnx
