#pragma once

// On-table part of the zero-rate-offset estimation: three on-table detectors
// (rotation sensor, accelerometer, magnetometer) decide when the device lies
// on a table. Rotation windows confirmed by all sensors teach the
// temperature fit; windows before the confirmation are held in one fused
// estimate that joins the fit once the table is confirmed. A rotation window
// that has left the owner's last rest (a turn that grows too slowly for the
// detector's bands) is no table: the table time starts over.

#include <cstdint>

#include "gyroBias/RestAnchor.h"
#include "gyroBias/ZroOnTableSensor.h"
#include "gyroBias/ZroTemperatureFit.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "statistics/RunningMean.h"

namespace vnx::zroFromStable {

class OnTable
{
  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;

    /// The tunables of the table detection. Tuned (no derivation, kept to the
    /// bit) unless a line says where a value comes from.
    struct Params
    {
        /// us: a sensor on the table for over 1 s confirms the table.
        std::uint32_t confirmedUs = 1000001;
        /// Band widths of the detectors in noise deviations: no sample of a
        /// still window beyond the wide band, no window mean beyond the
        /// narrow one. The magnetometer's are wider because its normalised
        /// noise estimate is coarser.
        float wideSigmas = 5.0f;
        float narrowSigmas = 1.5f;
        float magWideSigmas = 8.0f;
        float magNarrowSigmas = 2.5f;
    };
    static const Params kParams;

    OnTable();

    OnTable(const OnTable&) = delete;
    OnTable& operator=(const OnTable&) = delete;

    /// Base deviations of the three sensors (rad/s, g, normalised field) and
    /// the stored fit (or none). Drops the held estimate and the decimation.
    void init(Fp rsSigma0, Fp accSigma0, Fp magSigma0, const dcdZroTemperatureFit_s* fit);
    /// Decimation factors (1 = none) and a restart of every sensor window.
    void updatePeriods(std::uint8_t rsDecimation, std::uint8_t accDecimation);

    /// rest: the owner's anchor a completed rotation window must agree with,
    /// or none.
    void reportRs(std::uint32_t timeUs, bool magPresent, const Vec3& rate, Fp temperature,
                  const RestAnchor* rest);
    // The accelerometer and magnetometer reports are inline: once per sample
    // each, they hand the sample on to their sensor's detector.
    /// accStep: effective accelerometer resolution in g (noise floor).
    void reportAcc(std::uint32_t timeUs, bool magPresent, const Vec3& accG, Fp accStep)
    {
        Vec3 x;
        if (!decimate(accDecimator_, accDecimation_, accG, &x))
            return;
        const bool othersConfirm =
            confirms(rs_.onTableTimeUs()) && (!magPresent || confirms(mag_.onTableTimeUs()));
        OnTableSensor::Output_s out;
        acc_.reportSample(timeUs, x, othersConfirm, &out);
        if (out.state != OnTableSensor::kStateNothing) {
            // Quantisation of the accelerometer: no window can be quieter than
            // its resolution.
            acc_.setMinNoise(accStep);
        }
    }
    /// v: normalised field relative to its reference.
    void reportMag(std::uint32_t timeUs, const Vec3& v)
    {
        const bool othersConfirm =
            confirms(rs_.onTableTimeUs() < acc_.onTableTimeUs() ? rs_.onTableTimeUs() : acc_.onTableTimeUs());
        OnTableSensor::Output_s out;
        mag_.reportSample(timeUs, v, othersConfirm, &out);
    }
    /// Raises the magnetometer noise floor to level.
    void updateMagNoise(Fp level);

    /// Smallest on-table time of the rotation sensor, the accelerometer and,
    /// with magPresent, the magnetometer.
    std::uint32_t onTableTimeUs(bool magPresent) const
    {
        std::uint32_t t =
            rs_.onTableTimeUs() < acc_.onTableTimeUs() ? rs_.onTableTimeUs() : acc_.onTableTimeUs();
        if (magPresent && mag_.onTableTimeUs() < t)
            t = mag_.onTableTimeUs();
        return t;
    }
    /// (rad/s)^2: the variance of one rotation sample as the table shows
    /// it: the noise its bands follow, of means of `decimation` samples,
    /// times that many (white noise).
    Fp rateSampleVariance() const { return rs_.noiseVariance() * Fp(static_cast<float>(rsDecimation_)); }
    /// Mean of the rotation window means since the last restart (rad/s).
    Vec3 windowMeansMean() const { return windowMeans_.mean; }

    const ZroTemperatureFit& fit() const { return fit_; }
    /// The offset has moved by delta (rad/s): the fit and the estimate held
    /// for it move along.
    void shiftFit(const Vec3& delta)
    {
        fit_.shift(delta);
        held_.shift(delta);
    }
    void getDcd(dcdZroTemperatureFit_s* dcd) const { fit_.getDcd(dcd); }

  private:
    static bool confirms(std::uint32_t onTableUs) { return onTableUs >= kParams.confirmedUs; }
    /// Averages `factor` samples; true with the average on the last of them.
    static bool decimate(RunningMean<Fp, 3>& decimator, std::uint8_t factor, const Vec3& x, Vec3* out)
    {
        if (factor <= 1) {
            *out = x;
            return true;
        }
        decimator.addSample(x);
        if (decimator.count < factor)
            return false;
        *out = decimator.mean;
        decimator.reset();
        return true;
    }

    std::uint8_t rsDecimation_ = 1;
    std::uint8_t accDecimation_ = 1;
    RunningMean<Fp, 3> rsDecimator_;
    RunningMean<Fp, 3> accDecimator_;
    OnTableSensor rs_;
    OnTableSensor acc_;
    OnTableSensor mag_;
    RunningMean<Fp, 3> windowMeans_;
    ZroTemperatureFit fit_;
    ZroTemperatureFit::MeanVarAccumulator held_; // variance 2^31 = none
};

inline constexpr OnTable::Params OnTable::kParams{};

} // namespace vnx::zroFromStable
