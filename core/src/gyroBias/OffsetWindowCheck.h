#pragma once

#include <cstdint>

#include "calibration/FixedPointCal.h"
#include "gyroBias/rsChannels.h"
#include "gyroBias/sharedConstants.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"

namespace vnx {

/// Decides whether a window of samples may set or move the zero-rate offset.
/// A steady turn keeps the rate as quiet as an offset does, so the rate
/// alone cannot tell them apart; two tests can:
/// - the accelerometer: a rate about an axis away from gravity turns the
///   measured gravity, far beyond accelerometer noise for any turn worth the
///   name, while an offset leaves it where it is;
/// - plausibility: the window's mean rate must be an offset the calibration
///   allows (within a bound from its zero-rate terms) and, once an estimate
///   exists, lie within that estimate's uncertainty along gravity, the one
///   direction the accelerometer cannot see.
/// A turn about gravity slower than that uncertainty stays indistinguishable
/// from an offset. Keeps the last window of accelerations (0.16 s) with
/// running totals, so judging a window costs the same at any length; fixed
/// storage, no allocation.
class OffsetWindowCheck
{
  public:
    using Vector3 = qdVectorFixed::Vector3;

    static constexpr int kMaxEntries = gyroBias::kShortWindowMaxSamples;

    /// The tunables of the check; its window is the short window. Tuned (no
    /// derivation, kept to the bit) unless a line says where a value comes
    /// from.
    struct Params
    {
        /// Gravity has turned when the angle between the means of the older
        /// and the newer half of the window exceeds this many standard
        /// deviations of noise.
        float turnSigmas = 4.0f;
        /// Fewer samples than this tell nothing about a turn.
        int minSamples = 4;
        /// m/s^2: a mean acceleration below this, half a g, gives no
        /// direction of gravity.
        float minGravityMps2 = 4.9f;
    };
    static const Params kParams;

    void init(const FixedPointCal::Output& cal, std::uint8_t rsChannels = kRsChannelsDefault);
    /// Forgets the stored accelerations (after a pause in the samples).
    void reset();
    /// Stores the acceleration of one sample (m/s^2).
    void process(const Vector3& acc);

    /// Gravity has turned within the window by more than the accelerometer
    /// noise explains.
    bool turning() const { return turning_; }
    /// Largest offset the calibration allows on any axis (rad/s,
    /// gyroBias::OffsetRange).
    Fp32 calibrationBound() const { return calibrationBound_; }
    /// Whether the window rates m (per active channel) may be an offset: the
    /// device did not turn, every channel lies within the calibration bound,
    /// and, with a reference estimate, the part of m - reference along
    /// gravity is at most `bound`. Without `requireStill` a turning device
    /// is judged by the last two tests alone.
    bool plausible(const Vector3& m, const Vector3* reference, Fp32 bound, bool requireStill = true) const;
    /// Unit direction of the window's mean acceleration; zero when unknown.
    const Vector3& gravity() const { return gravity_; }
    /// Whether gravity() is known (not zero): asked every sample, so kept
    /// as a flag rather than compared axis by axis.
    bool knowsGravity() const { return gravityKnown_; }

  private:
    /// One stored sample, with the running totals of every sample since the
    /// last reset up to and including it. The totals are exact integers
    /// that wrap: the difference of two of them is the exact total of the
    /// samples between, as long as that fits, which it always does here.
    struct Entry
    {
        Vector3 acc;              ///< m/s^2, as given
        std::uint32_t outOfRange; ///< samples the fixed-point form cannot hold
        std::uint64_t sum[3];     ///< of the accelerations, in kFixedUnit
        unsigned __int128 diffSq; ///< of the squared differences of successive samples, in kFixedUnit^2
    };

    // The per-sample path, process -> evaluate -> judge, is inlined into
    // process: one call per sample instead of three.
    [[gnu::always_inline]] inline void evaluate();
    /// The window's figures from its samples one by one, for a window
    /// holding a sample out of the fixed-point range.
    void evaluateSampleBySample(int oldest);
    /// turning_ and gravity_ from the half sums (m/s^2) and the sum of
    /// squared successive differences ((m/s^2)^2) of n samples.
    [[gnu::always_inline]] inline void judge(const double older[3], const double newer[3], double diffSq,
                                             int n);
    int back(int index, int steps) const;

    // The window, which reset empties: the window plus the entry before it,
    // whose totals are subtracted.
    Entry ring_[kMaxEntries + 1];
    std::int64_t lastFixed_[3] = {0, 0, 0}; ///< the newest sample in kFixedUnit
    int length_ = 1;                        ///< entries of a full window (from init)
    int filled_ = 0;                        ///< entries stored since the last reset, at most length_
    int newest_ = 0;        ///< ring index of the newest entry (of the zero totals after a reset)
    Fp32 accNoise_;         ///< declared, m/s^2, largest axis (from init)
    Fp32 calibrationBound_; ///< rad/s (from init)
    std::uint8_t rsChannels_ = kRsChannelsDefault;
    // What was judged of the window.
    bool turning_ = false;
    Vector3 gravity_{};
    bool gravityKnown_ = false;
};

inline constexpr OffsetWindowCheck::Params OffsetWindowCheck::kParams{};

} // namespace vnx
