#pragma once

// On-table detector of one sensor for the zero-rate-offset estimation. It cuts
// the sensor's stream into windows of 0.25 s; a window whose mean stays
// within a narrow band of the reference, with no sample beyond a wide band,
// counts as "on the table" and adds its length to the on-table time. The
// bands follow the sensor's own noise, learned from the quietest windows.

#include <cstdint>

#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "statistics/RunningMeanStd.h"

namespace vnx::zroFromStable {

class OnTableSensor
{
  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;

    /// The tunables of the detector. Tuned (no derivation, kept to the bit)
    /// unless a line says where a value comes from.
    struct Params
    {
        /// us: the length of a window.
        std::uint32_t windowUs = 250000;
        /// A noisier window widens the bands this share of the way towards
        /// its own deviation (once a window's time of confirmed table has
        /// passed since the last change).
        float noiseRiseShare = 0.5f;
    };
    static const Params kParams;

    static constexpr std::uint32_t kStateNothing = 0;
    static constexpr std::uint32_t kStateRestarted = 1;
    static constexpr std::uint32_t kStateWindowComplete = 2;

    struct Output_s
    {
        std::uint32_t state; // kState...
        Vec3 mean;           // of the completed window
        Vec3 variance;       // of its samples; 0 below two samples
        std::uint32_t count; // samples in the window
    };

    /// wideFactor, narrowFactor: band widths in noise deviations.
    OnTableSensor(float wideFactor, float narrowFactor);

    /// Sets the base deviation sigma0 and restarts the noise estimate from it.
    void init(Fp sigma0);
    /// Empties the window and restarts the noise estimate from sigma0.
    void restart();
    /// noiseClockRunning: the other sensors confirm the table, so the noise
    /// estimate may rise. Inline up to the end of a window, which comes four
    /// times a second: three sensors report every sample.
    void reportSample(std::uint32_t timeUs, const Vec3& x, bool noiseClockRunning, Output_s* out)
    {
        const std::uint32_t dtUs = timeUs - lastTimeUs_;
        lastTimeUs_ = timeUs;
        out->state = kStateNothing;
        if (window_.count == 0) {
            startUs_ = timeUs;
            reference_ = x;
        } else if (first_) {
            for (int i = 0; i < 3; ++i)
                reference_[i] = window_.mean[i];
        }

        bool outside = false;
        for (int i = 0; i < 3; ++i)
            if (isUnknownMark(x[i]) || abs(x[i] - reference_[i]) > wide_[i])
                outside = true;
        if (outside)
            restartWindow(timeUs, out);

        if (timeUs - startUs_ < kParams.windowUs)
            window_.addSample(x);
        else
            endWindow(timeUs, x, out);
        if (out->state != kStateNothing)
            first_ = false;
        if (noiseClockRunning)
            sinceNoiseUpdateUs_ = addSaturating(sinceNoiseUpdateUs_, dtUs);
    }
    /// Raises the noise floor of every axis below s to s.
    void setMinNoise(Fp s);

    /// Time spent on the table since the last restart (saturates).
    std::uint32_t onTableTimeUs() const { return onTableTimeUs_; }
    /// The table time starts over: what has been counted was no table.
    void restartTableTime() { onTableTimeUs_ = 0; }
    /// The noise estimate of the noisiest axis, squared.
    Fp noiseVariance() const { return max(max(minVariance_[0], minVariance_[1]), minVariance_[2]); }

  private:
    static std::uint32_t addSaturating(std::uint32_t a, std::uint32_t b)
    {
        const std::uint32_t room = 0xFFFFFFFFu - a;
        return b < room ? a + b : 0xFFFFFFFFu;
    }
    void restartWindow(std::uint32_t timeUs, Output_s* out)
    {
        startUs_ = timeUs;
        for (int i = 0; i < 3; ++i)
            reference_[i] = window_.mean[i];
        window_.reset();
        out->state = kStateRestarted;
        onTableTimeUs_ = 0;
    }
    /// The window has run its time: it counts as on the table or restarts,
    /// and x begins the next one.
    void endWindow(std::uint32_t timeUs, const Vec3& x, Output_s* out);
    void updateNoise();
    void setBands(int axis, Fp sigma);

    // The sensor's bands: widths in noise deviations, and the base deviation
    // its noise estimate starts from.
    Fp wideFactor_;
    Fp narrowFactor_;
    Fp sigma0_{};
    // What the detector follows from sample to sample.
    bool first_ = true; ///< the reference is the window mean until a window ends
    RunningMeanStd<Fp, 3, 10> window_;
    Vec3 wide_{};   ///< per axis, no sample of a still window lies further from the reference
    Vec3 narrow_{}; ///< per axis, no window mean of a table lies further from the reference
    Vec3 reference_{};
    std::uint32_t startUs_ = 0; ///< start of the window
    std::uint32_t onTableTimeUs_ = 0;
    Vec3 minVariance_{}; ///< per axis, the noise estimate squared
    std::uint32_t sinceNoiseUpdateUs_ = 0;
    std::uint32_t lastTimeUs_ = 0;
};

inline constexpr OnTableSensor::Params OnTableSensor::kParams{};

} // namespace vnx::zroFromStable
