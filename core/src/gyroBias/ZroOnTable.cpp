/*
 * Feeds decimated rotation samples to their on-table detector and sends each completed rotation
 * window to the temperature fit. A window reaches the fit at once only when the accelerometer
 * detector and, if a magnetometer is present, the magnetometer detector have both confirmed the
 * table. Until then, windows are fused into held_, which enters the fit first once confirmation
 * comes. A detector restart, or a rest anchor that disagrees with a window, drops held_ and the
 * running window means. init is called before any report; updatePeriods restarts all three
 * detectors.
 */
#include "gyroBias/ZroOnTable.h"

#include "gyroBias/sharedConstants.h"

namespace vnx::zroFromStable {

namespace {

using Fp = OnTable::Fp;
using Vec3 = OnTable::Vec3;
using gyroBias::kUnknown;

} // namespace

OnTable::OnTable()
    : rsDecimator_("vnx_core_ZroFromStable"), accDecimator_("vnx_core_ZroFromStable"),
      rs_(kParams.wideSigmas, kParams.narrowSigmas), acc_(kParams.wideSigmas, kParams.narrowSigmas),
      mag_(kParams.magWideSigmas, kParams.magNarrowSigmas), windowMeans_("vnx_core_ZroFromStable")
{
    // A cleared held_ marks itself empty with kUnknown variances, which reportRs tests before
    // flushing it.
    held_.clear();
}

void OnTable::init(Fp rsSigma0, Fp accSigma0, Fp magSigma0, const dcdZroTemperatureFit_s* fit)
{
    rs_.init(rsSigma0);
    acc_.init(accSigma0);
    mag_.init(magSigma0);
    fit_.init(fit);
    held_.clear();
    rsDecimator_.reset();
    accDecimator_.reset();
    rsDecimation_ = 1;
    accDecimation_ = 1;
}

void OnTable::updatePeriods(std::uint8_t rsDecimation, std::uint8_t accDecimation)
{
    rsDecimation_ = rsDecimation;
    accDecimation_ = accDecimation;
    // The restarts set each noise estimate back to its base deviation, so a floor learned at the
    // old rate is not carried into the new one.
    rs_.restart();
    acc_.restart();
    mag_.restart();
}

void OnTable::reportRs(std::uint32_t timeUs, bool magPresent, const Vec3& rate, Fp temperature,
                       const RestAnchor* rest)
{
    Vec3 x;
    if (!decimate(rsDecimator_, rsDecimation_, rate, &x))
        return;

    const bool othersConfirm =
        confirms(acc_.onTableTimeUs()) && (!magPresent || confirms(mag_.onTableTimeUs()));
    OnTableSensor::Output_s out;
    rs_.reportSample(timeUs, x, othersConfirm, &out);

    // A restart has zeroed this detector's table time, so windows held for that table are
    // discarded.
    if (out.state == OnTableSensor::kStateRestarted) {
        windowMeans_.reset();
        held_.clear();
        return;
    }
    if (out.state != OnTableSensor::kStateWindowComplete)
        return;

    // For example, a sample variance of 1e-6 over 25 samples gives a mean variance of 4e-8.
    Vec3 meanVariance; // variance of the window mean
    for (int i = 0; i < 3; ++i)
        meanVariance[i] = out.variance[i] / Fp(static_cast<float>(out.count));
    // Judged with at least the noise the detector's bands allow for.
    const Fp variance = max(meanVariance.infNorm(), rs_.noiseVariance() / Fp(static_cast<float>(out.count)));
    // A disagreeing window zeroes the rotation table time only; the other detectors keep theirs.
    if (rest != nullptr && !rest->agrees(out.mean, variance, temperature)) {
        rs_.restartTableTime();
        windowMeans_.reset();
        held_.clear();
        return;
    }

    windowMeans_.addSample(out.mean);
    if (othersConfirm && confirms(rs_.onTableTimeUs())) {
        // The table is confirmed: what was held back joins the fit first.
        if (!(held_.variance[0] == Fp(kUnknown))) {
            // The held block enters at the current temperature, ahead of the confirming window.
            fit_.addStableSample(temperature, held_.mean, held_.variance);
            held_.clear();
        }
        fit_.addStableSample(temperature, out.mean, meanVariance);
    } else {
        // Inverse-variance fusion, so the quieter windows dominate the held mean.
        held_.fuse(out.mean, meanVariance, temperature);
    }
}

void OnTable::updateMagNoise(Fp level)
{
    mag_.setMinNoise(level);
}

} // namespace vnx::zroFromStable
