/*
 * Holds the out-of-line parts of the single-sensor on-table detector: starting and restarting the
 * noise estimate, raising its floor, learning it from windows, and ending a window. The bands
 * wide_ and narrow_ always come from a deviation through setBands, which scales it by the two
 * factors. reportSample calls endWindow once a window's time has run out. endWindow first updates
 * the noise estimate and then judges the window mean against the narrow band.
 */
#include "gyroBias/ZroOnTableSensor.h"

#include "gyroBias/sharedConstants.h"

namespace vnx::zroFromStable {

namespace {

using Fp = OnTableSensor::Fp;

// Variances at or below single-precision resolution carry no noise information.
using gyroBias::kSmallValue;

} // namespace

OnTableSensor::OnTableSensor(float wideFactor, float narrowFactor)
    : wideFactor_(wideFactor), narrowFactor_(narrowFactor), window_("vnx_core_ZroFromStable")
{
}

void OnTableSensor::init(Fp sigma0)
{
    sigma0_ = sigma0;
    for (int i = 0; i < 3; ++i) {
        // For example, with sigma0 = 0.01 and a wide factor of 5, the estimate starts at 1e-4 and
        // the wide band at 0.05.
        minVariance_[i] = sigma0 * sigma0;
        setBands(i, sigma0);
    }
    first_ = true;
}

void OnTableSensor::restart()
{
    window_.reset();
    init(sigma0_);
    // init leaves the noise clock alone, so a restart has to zero it here.
    sinceNoiseUpdateUs_ = 0;
}

void OnTableSensor::setBands(int axis, Fp sigma)
{
    wide_[axis] = wideFactor_ * sigma;
    narrow_[axis] = narrowFactor_ * sigma;
}

void OnTableSensor::setMinNoise(Fp s)
{
    const Fp floor = s * s;
    for (int i = 0; i < 3; ++i) {
        // The floor only raises an axis; a quieter estimate already above it stays.
        if (minVariance_[i] < floor) {
            minVariance_[i] = floor;
            setBands(i, s);
        }
    }
}

void OnTableSensor::updateNoise()
{
    // The bands narrow at once to a quieter window; they widen only halfway
    // towards a noisier one, and only after a quarter second of confirmed
    // table time since the last change.
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        const Fp v = window_.variance(i);
        // The negated comparison also skips a NaN variance.
        if (!(v > Fp(kSmallValue)))
            continue;
        if (v < minVariance_[i]) {
            minVariance_[i] = v;
            setBands(i, sqrt(v));
            changed = true;
        } else if (sinceNoiseUpdateUs_ >= kParams.windowUs) {
            const Fp share(kParams.noiseRiseShare);
            // Worked example: an estimate of 1e-4 (deviation 0.01) and a window variance of 4e-4
            // (deviation 0.02) give a deviation of 0.015, an estimate of 2.25e-4.
            const Fp sigma = (Fp(1.0f) - share) * sqrt(minVariance_[i]) + share * sqrt(v);
            minVariance_[i] = sigma * sigma;
            setBands(i, sigma);
            changed = true;
        }
    }
    if (changed)
        sinceNoiseUpdateUs_ = 0;
}

void OnTableSensor::endWindow(std::uint32_t timeUs, const Vec3& x, Output_s* out)
{
    // A variance needs two samples.
    if (window_.count >= 2)
        updateNoise();

    bool onTable = true;
    for (int i = 0; i < 3; ++i)
        if (abs(window_.mean[i] - reference_[i]) > narrow_[i])
            onTable = false;
    if (onTable) {
        out->state = kStateWindowComplete;
        for (int i = 0; i < 3; ++i) {
            out->mean[i] = window_.mean[i];
            out->variance[i] = window_.variance(i);
        }
        out->count = window_.count;
        // The window's full length is added, saturating rather than wrapping.
        onTableTimeUs_ = addSaturating(onTableTimeUs_, timeUs - startUs_);
        startUs_ = timeUs;
    } else {
        // Failing the narrow band zeroes the table time and takes the window mean as the new
        // reference.
        restartWindow(timeUs, out);
    }

    window_.restart(x);
}

} // namespace vnx::zroFromStable
