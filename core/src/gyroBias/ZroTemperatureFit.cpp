#include "gyroBias/ZroTemperatureFit.h"

namespace vnx {

namespace {

using Fp = ZroTemperatureFit::Fp;
using Vec3 = ZroTemperatureFit::Vec3;

constexpr float kUnknown = 2147483648.0f;        // 2^31: no variance known
constexpr float kNoTemperature = -2147483648.0f; // -2^31: no block
constexpr float kBlockWidthDegC = 1.0f;
constexpr float kWeightCap = 9232892928.0f;
// Variances below this are not trusted; they enter with a fixed weight.
constexpr float kMinUsableVariance = 5.415421e-10f;
constexpr float kMaxWeight = 1846578560.0f;
// Temperatures a gyroscope die can have, with room to spare; the readings
// of a broken conversion (limited to +-255.99 degC, NaN reading as the upper
// limit) lie outside.
constexpr float kLowestPlausibleDegC = -100.0f;
constexpr float kHighestPlausibleDegC = 200.0f;
// Growth of a block's variance per squared degC away from its temperature
// at least, whatever the blocks seen say: the squared temperature
// coefficients of a typical gyroscope.
constexpr float kVarianceGrowthPerDegC2[3] = {5.7380156e-8f, 1.0169882e-7f, 2.3238989e-9f};

Fp blockWeight(Fp variance)
{
    return variance > Fp(kMinUsableVariance) ? ZroTemperatureFit::zroVarToWeight(variance) : Fp(kMaxWeight);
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

void ZroTemperatureFit::WeightedStatsResult::update(const MeanVarAccumulator& acc)
{
    means = acc.mean;
    variances = acc.variance;
    meanTemperatures = acc.temperature;
}

Vec3 ZroTemperatureFit::WeightedStatsResult::getMseAdjusted(Fp t, const Vec3& slopeSquared) const
{
    Vec3 out;
    if (temperature == Fp(kNoTemperature)) {
        out.fill(Fp(kUnknown));
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        const Fp d = meanTemperatures[i] - t;
        out[i] = variances[i] + slopeSquared[i] * d * d;
    }
    return out;
}

ZroTemperatureFit::ZroTemperatureFit()
{
    init(nullptr);
}

void ZroTemperatureFit::init(const dcdZroTemperatureFit_s* dcd)
{
    if (dcd == nullptr) {
        for (int i = 0; i < 3; ++i) {
            fit_[i] = ZroChannel();
            fitPlusCurrent_[i] = fit_[i];
        }
        openAccumulator_.clear();
        open_.update(openAccumulator_);
        open_.temperature = Fp(kNoTemperature);
        previous_ = open_;
        return;
    }
    for (int i = 0; i < 3; ++i)
        fit_[i].init(*dcd, i);
    // The stored block's mean belongs to the one temperature stored with it.
    openAccumulator_.clear(Fp(dcd->blockTemperature));
    for (int i = 0; i < 3; ++i) {
        openAccumulator_.mean[i] = Fp(dcd->blockMean[i]);
        openAccumulator_.variance[i] = Fp(dcd->blockVariance[i]);
    }
    open_.update(openAccumulator_);
    open_.temperature = Fp(dcd->blockTemperature);
    previous_ = open_;
    updateRlsPlusCurrent();
}

bool ZroTemperatureFit::isPlausibleTemperature(Fp temperatureDegC)
{
    return temperatureDegC >= Fp(kLowestPlausibleDegC) && temperatureDegC <= Fp(kHighestPlausibleDegC);
}

void ZroTemperatureFit::addStableSample(Fp temperature, const Vec3& m, const Vec3& v)
{
    // One such window would pull the whole line to it, and the DCD would
    // keep it.
    if (!isPlausibleTemperature(temperature))
        return;
    if (isEmpty(openAccumulator_)) {
        openAccumulator_.clear(temperature);
        open_.temperature = temperature;
    }
    if (abs(open_.temperature - temperature) > Fp(kBlockWidthDegC))
        closeOpenBlock(temperature);
    openAccumulator_.fuse(m, v, temperature);
    open_.update(openAccumulator_);
    updateRlsPlusCurrent();
}

void ZroTemperatureFit::closeOpenBlock(Fp temperature)
{
    for (int i = 0; i < 3; ++i)
        fit_[i].addStableSample(openAccumulator_.temperature[i], openAccumulator_.mean[i],
                                blockWeight(openAccumulator_.variance[i]));
    checkConsistency();
    previous_ = open_;
    openAccumulator_.clear(temperature);
    open_.update(openAccumulator_);
    open_.temperature = temperature;
}

void ZroTemperatureFit::checkConsistency()
{
    for (ZroChannel& channel : fit_)
        if (channel.sumWeights() >= kWeightCap)
            channel.scaleSums(kWeightCap / channel.sumWeights());
}

void ZroTemperatureFit::updateRlsPlusCurrent()
{
    for (int i = 0; i < 3; ++i) {
        fitPlusCurrent_[i] = fit_[i];
        // An empty open block has nothing to add (its temperature is unset).
        if (!isEmpty(openAccumulator_))
            fitPlusCurrent_[i].addStableSample(openAccumulator_.temperature[i], openAccumulator_.mean[i],
                                               blockWeight(openAccumulator_.variance[i]));
    }
}

Vec3 ZroTemperatureFit::slopeSquared() const
{
    // The line through every block, the open one included, has a slope as
    // soon as two temperatures are known; a steep device must not be
    // answered with a typical one's confidence.
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const Fp slope = fitPlusCurrent_[i].slope();
        const Fp floor(kVarianceGrowthPerDegC2[i]);
        out[i] = fitPlusCurrent_[i].hasSlope() ? max(floor, slope * slope) : floor;
    }
    return out;
}

void ZroTemperatureFit::getZro(Fp temperature, Vec3* zro, Vec3* variance) const
{
    const Vec3 slopes = slopeSquared();
    const Vec3 openVar = open_.getMseAdjusted(temperature, slopes);
    const Vec3 previousVar = previous_.getMseAdjusted(temperature, slopes);
    for (int i = 0; i < 3; ++i) {
        const Fp a = openVar[i];
        const Fp b = previousVar[i];
        const Fp f = fitPlusCurrent_[i].getMseAdjusted(temperature);
        Fp chosen;
        if (a <= f && a <= b) {
            (*zro)[i] = open_.means[i];
            chosen = a;
        } else if (f <= a && f <= b) {
            (*zro)[i] = fitPlusCurrent_[i].getZro(temperature);
            chosen = f;
        } else {
            (*zro)[i] = previous_.means[i];
            chosen = b;
        }
        (*variance)[i] = chosen < Fp(kUnknown) ? chosen : Fp(kUnknown);
    }
}

void ZroTemperatureFit::getDcd(dcdZroTemperatureFit_s* dcd) const
{
    // Keep the block that is better at the current temperature.
    const Vec3 slopes = slopeSquared();
    const Fp openBadness = open_.getMseAdjusted(open_.temperature, slopes).infNorm();
    const Fp previousBadness = previous_.getMseAdjusted(open_.temperature, slopes).infNorm();
    const WeightedStatsResult& saved = previousBadness >= openBadness ? open_ : previous_;
    for (int i = 0; i < 3; ++i) {
        fit_[i].getDcd(dcd, i);
        dcd->blockMean[i] = saved.means[i].value();
        dcd->blockVariance[i] = saved.variances[i].value();
    }
    // A restored block's means belong to the one temperature stored: where
    // they were measured (the z axis's, as for the temperature statistics),
    // not where the block opened, up to 1 degC away on a ramp.
    const bool noBlock = saved.temperature == Fp(kNoTemperature);
    dcd->blockTemperature = (noBlock ? saved.temperature : saved.meanTemperatures[2]).value();
    fit_[2].getTemperatureDcd(dcd);
}

} // namespace vnx
