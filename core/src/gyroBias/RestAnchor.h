#pragma once

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// The zero-rate offset a device showed at rest, kept as the reference that
/// later evidence of rest is judged against. A rate that grows slowly stays
/// close to the sample before it, and to the window before it, for as long
/// as it likes; judged against the rest it started from, it leaves the
/// offset as soon as it has grown beyond the noise of the evidence and the
/// drift a real offset can make in the time since (the calibration's
/// temperature coefficient and aging). That holds along gravity, the one
/// direction the accelerometer cannot see a turn in; across gravity the
/// accelerometer judges a turn, so there the anchor takes the evidence as
/// it is.
///
/// Vectors are in the sensor's axes (x, y, z), rad/s. Fixed storage, no
/// allocation.
class RestAnchor
{
  public:
    using Vector3 = qdVectorFixed::Vector3;

    struct Params
    {
        /// Evidence further from the anchor than this many deviations of
        /// their joint noise, beyond the drift, is no rest. Tuned.
        float gateSigmas = 4.0f;
    };
    static const Params kParams;

    /// Takes the calibration's drift terms and forgets the rest.
    void init(const FixedPointCal::Output& cal);
    /// Forgets the rest: the next evidence sets the anchor.
    void reset() { state_ = State{}; }
    /// Time passes; saturates far beyond any drift that still matters.
    /// Inline: every sample calls it.
    void advance(std::uint64_t elapsedUs)
    {
        state_.sinceUs = elapsedUs >= kLongestUs - state_.sinceUs ? kLongestUs : state_.sinceUs + elapsedUs;
    }

    bool isSet() const { return state_.set; }
    const Vector3& offset() const { return state_.offset; }
    std::uint64_t sinceUs() const { return state_.sinceUs; }

    /// rad/s a real offset may have moved since the anchor was last taken,
    /// at the temperature `temperatureDegC` (VNX_DCD_NO_TEMPERATURE or a
    /// device without a temperature reading: the assumed change).
    Fp32 drift(Fp32 temperatureDegC) const;
    /// Whether a mean rate m whose variance is `variance` ((rad/s)^2) can be
    /// the offset of this rest. gravity: unit vector, or zero when unknown
    /// (then every axis is judged). Before any rest, true for any rate
    /// within the value type's range.
    bool agrees(const Vector3& m, Fp32 variance, const Vector3& gravity, Fp32 temperatureDegC) const;
    /// Takes m as evidence of rest: along gravity the anchor moves freely by
    /// the drift and averages the rest of the difference with its own noise;
    /// across gravity it takes m. The first evidence sets it.
    void accept(const Vector3& m, Fp32 variance, const Vector3& gravity, Fp32 temperatureDegC);

  private:
    /// us: far beyond the time in which any offset drifts by its whole range.
    static constexpr std::uint64_t kLongestUs = std::uint64_t{1} << 60;

    /// The calibration's terms, from init.
    struct Terms
    {
        Fp32 tempCoef{};          ///< rad/s per degC
        Fp32 agingPerS{};         ///< rad/s per s
        Fp32 largestDrift{};      ///< rad/s, the initial offset uncertainty
        bool temperature = false; ///< the device reports its temperature
    };
    struct State
    {
        bool set = false;
        Vector3 offset{};
        Fp32 variance{};           ///< (rad/s)^2 of the offset along gravity
        Fp32 temperatureDegC{};    ///< when the anchor was last taken
        std::uint64_t sinceUs = 0; ///< since the anchor was last taken
    };

    Terms terms_;
    State state_;
};

inline constexpr RestAnchor::Params RestAnchor::kParams{};

/// The unit direction of gravity from a still device's acceleration
/// (m/s^2); zero, unknown, below half a g.
RestAnchor::Vector3 gravityDirection(const RestAnchor::Vector3& accMps2);

} // namespace vnx
