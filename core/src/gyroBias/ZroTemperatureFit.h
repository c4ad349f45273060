#pragma once

// Learns, per gyroscope axis, the zero-rate offset (ZRO) as a straight line
// over temperature from windows taken while the device lies on a table, and
// answers for a temperature with a ZRO and the variance of that answer.
//
// Samples are first fused into an open block 1 degC wide; when the
// temperature leaves the block, the block closes into the line fit (weighted
// by its inverse variance, at the weighted mean temperature of its samples,
// so that a block filled on a temperature ramp sits where its mean belongs)
// and stays available as the previous block. Samples at temperatures no
// sensor reaches (a broken reading) never enter. An answer comes from
// whichever of the open block, the previous block and the fit (with the
// open block added) has the smallest variance at the asked temperature. A
// block asked away from the temperature its mean belongs to is off by the
// offset's change in between: its variance grows with the squared distance
// times the squared slope of the line through the blocks (at least a
// typical gyroscope's), so a steep device is never answered with a flat
// one's confidence.

#include <cstdint>

#include "gyroBias/dcdZroTemperatureFit.h"
#include "gyroBias/sharedConstants.h"
#include "log/DefaultLogger.h"
#include "numerics/FloatingPoint.h"
#include "numerics/qdVectorFixed.h"
#include "statistics/WeightedStats.h"

namespace vnx {

class ZroTemperatureFit
{
    VNX_LOG_DEFAULT(ZroTemperatureFit);

  public:
    using Fp = FloatingPoint<float>;
    using Vec3 = qdVectorFixed::vector<Fp, 3>;

    /// The tunables of the fit. Values marked "tuned" have no derivation:
    /// they are the fit's choices, kept to the bit.
    struct Params
    {
        /// degC: a block fuses the samples within this of its opening
        /// temperature. Tuned.
        float blockWidthDegC = 1.0f;
        /// (rad/s)^2: a block variance below this, (1/750 deg/s)^2, is not
        /// trusted and enters with the fixed weight maxWeight (the 1/750 is
        /// tuned)...
        float minUsableVariance = 5.415421e-10f;
        /// ... its inverse, in single precision.
        float maxWeight = 1846578560.0f;
        /// The total weight at which a fit's sums fade: five blocks of the
        /// largest weight, in single precision.
        float weightCap = 9232892928.0f;
        /// degC: the temperatures a gyroscope die can have, with room to
        /// spare; the readings of a broken conversion (limited to +-255.99
        /// degC, NaN reading as the upper limit) lie outside.
        float lowestPlausibleDegC = -100.0f;
        float highestPlausibleDegC = 200.0f;
        /// (rad/s per degC)^2 per axis x, y, z: the growth of a block's
        /// variance per squared degC away from its temperature at least,
        /// whatever the blocks seen say. The squared temperature
        /// coefficients of a typical gyroscope: 2.40e-4, 3.19e-4 and
        /// 4.82e-5 rad/s per degC (0.0137, 0.0183 and 0.0028 deg/s per degC),
        /// measured on a gyroscope that is not recorded.
        float varianceGrowthPerDegC2[3] = {5.7380156e-8f, 1.0169882e-7f, 2.3238989e-9f};
        /// A fit spanning this many degC or less, or holding this total
        /// weight or less, is not used. Tuned.
        float minTrustedSpanDegC = 6.0f;
        float minTrustedWeight = 1000.0f;
        /// The trusted range of a fit: this many weighted standard
        /// deviations around the mean temperature of its samples. Tuned.
        float trustedRangeSigmas = 2.0f;
    };
    static const Params kParams;

    /// One straight-line fit z = a*T + b over weighted (T, z) samples.
    /// A plain value: the fit-plus-current channels are copies of the fit.
    class ZroChannel
    {
      public:
        ZroChannel();

        void addStableSample(Fp temperature, Fp zro, Fp weight);
        /// a * T + b.
        Fp getZro(Fp temperature) const { return slope_ * temperature + intercept_; }
        /// a, rad/s per degC.
        Fp slope() const { return slope_; }
        /// Whether the samples hold two temperatures at least, so that the
        /// slope means something.
        bool hasSlope() const { return temperature_.count >= 2 && temperature_.M2[0] > Fp(0.0f); }
        /// Variance of getZro at T; 2^31 while the fit spans 6 degC or less or
        /// holds a total weight of 1000 or less.
        Fp getMseAdjusted(Fp temperature) const;
        /// Solves for slope and intercept, the mean square error and the
        /// temperature range the fit is trusted in.
        void updateCachedOutputs();
        /// Restores the sums of `axis` and the temperature statistics.
        void init(const dcdZroTemperatureFit_s& dcd, int axis);
        /// Writes the sums of `axis` (words 0-17).
        void getDcd(dcdZroTemperatureFit_s* dcd, int axis) const;
        /// Writes the temperature statistics (words 18-21).
        void getTemperatureDcd(dcdZroTemperatureFit_s* dcd) const;

        /// Every sample's zro moves by delta (rad/s): the line moves, its
        /// slope and weights stay.
        void shift(Fp delta);
        float sumWeights() const { return normal_[3]; }
        /// Multiplies every sum by factor (old data fades, sums stay finite).
        void scaleSums(float factor);

      private:
        // Normal equations [S_TT S_T; S_T S_w] [a; b] = [S_Tz; S_z], the
        // matrix column by column (S_T stored twice).
        float normal_[4];
        float rhs_[2];
        float sumZZ_;
        Fp slope_;
        Fp intercept_;
        Fp mse_;
        WeightedStats<Fp, 1, 15> temperature_;
        Fp lowTemperature_;
        Fp highTemperature_;
    };

    /// Inverse-variance fusion of (mean, variance) pairs, per axis, with the
    /// temperature each axis's mean belongs to: the samples' temperatures
    /// weighted as their means are.
    struct MeanVarAccumulator
    {
        Vec3 mean{};
        /// 2^31: nothing fused yet.
        Vec3 variance{Fp(gyroBias::kUnknown), Fp(gyroBias::kUnknown), Fp(gyroBias::kUnknown)};
        Vec3 temperature{}; // degC

        /// Empty, at `temperatureDegC`.
        void clear(Fp temperatureDegC = Fp(0.0f));
        void fuse(const Vec3& m, const Vec3& v, Fp temperatureDegC);
        /// The fused means move by delta; an empty accumulator stays empty.
        void shift(const Vec3& delta);
    };

    /// A block: per-axis means and variances, the temperature it opened at
    /// and the temperatures its means belong to.
    struct WeightedStatsResult
    {
        Vec3 means{};
        Vec3 variances{Fp(gyroBias::kUnknown), Fp(gyroBias::kUnknown), Fp(gyroBias::kUnknown)};
        Fp temperature{gyroBias::kUnknownLow}; // opened at; -2^31 = no block
        Vec3 meanTemperatures{};

        /// Copies the accumulator's pairs and temperatures; the opening
        /// temperature stays.
        void update(const MeanVarAccumulator& acc);
        /// Block variance at askedDegC: the mean belongs to its own
        /// temperature, so asked elsewhere it is off by the offset's change
        /// in between, which grows with the squared distance times
        /// slopeSquared ((rad/s per degC)^2 per axis); 2^31 without a block.
        Vec3 getMseAdjusted(Fp askedDegC, const Vec3& slopeSquared) const;
    };

    /// Empty, as init without a stored fit leaves it.
    ZroTemperatureFit() = default;

    ZroTemperatureFit(const ZroTemperatureFit&) = delete;
    ZroTemperatureFit& operator=(const ZroTemperatureFit&) = delete;

    /// Restores from a stored fit, or starts empty when dcd is null.
    void init(const dcdZroTemperatureFit_s* dcd);
    /// m: mean ZRO of an on-table window (rad/s); v: variance of that mean.
    /// A temperature outside the plausible range is ignored.
    void addStableSample(Fp temperature, const Vec3& m, const Vec3& v);
    /// Whether a temperature can be a sensor's at all.
    static bool isPlausibleTemperature(Fp temperatureDegC);
    void getZro(Fp temperature, Vec3* zro, Vec3* variance) const;
    void getDcd(dcdZroTemperatureFit_s* dcd) const;
    /// The offset has moved by delta (rad/s per axis) at every temperature:
    /// the lines and the blocks move with it, the temperature model stays.
    void shift(const Vec3& delta);

    static Fp zroVarToWeight(Fp variance) { return Fp(1.0f) / variance; }
    static Fp weightToZroVar(Fp weight) { return Fp(1.0f) / weight; }

  private:
    /// Everything the fit learns; init without a stored fit assigns it
    /// fresh: empty channels and no block.
    struct State
    {
        ZroChannel fit[3];                  ///< per axis, from the closed blocks
        ZroChannel fitPlusCurrent[3];       ///< per axis, the fit with the open block added
        MeanVarAccumulator openAccumulator; ///< the open block as it fuses samples
        WeightedStatsResult open;           ///< the open block as answers read it
        WeightedStatsResult previous;       ///< the block closed last
    };

    /// Per axis, the squared rate at which the offset moves with
    /// temperature, as far as the blocks seen tell.
    Vec3 slopeSquared() const;
    void closeOpenBlock(Fp temperature);
    void checkConsistency();
    void updateRlsPlusCurrent();

    State state_;
};

inline constexpr ZroTemperatureFit::Params ZroTemperatureFit::kParams{};

} // namespace vnx
