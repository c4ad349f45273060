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
        Vec3 mean;
        Vec3 variance;    // 2^31 = nothing fused yet
        Vec3 temperature; // degC

        /// Empty, at `temperatureDegC`.
        void clear(Fp temperatureDegC = Fp(0.0f));
        void fuse(const Vec3& m, const Vec3& v, Fp temperatureDegC);
    };

    /// A block: per-axis means and variances, the temperature it opened at
    /// and the temperatures its means belong to.
    struct WeightedStatsResult
    {
        Vec3 means;
        Vec3 variances;
        Fp temperature; // opened at; -2^31 = no block
        Vec3 meanTemperatures;

        /// Copies the accumulator's pairs and temperatures; the opening
        /// temperature stays.
        void update(const MeanVarAccumulator& acc);
        /// Block variance at T: the mean belongs to its own temperature, so
        /// asked elsewhere it is off by the offset's change in between, which
        /// grows with the squared distance times slopeSquared ((rad/s per
        /// degC)^2 per axis); 2^31 without a block.
        Vec3 getMseAdjusted(Fp temperature, const Vec3& slopeSquared) const;
    };

    ZroTemperatureFit();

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

    static Fp zroVarToWeight(Fp variance) { return Fp(1.0f) / variance; }
    static Fp weightToZroVar(Fp weight) { return Fp(1.0f) / weight; }

  private:
    /// Per axis, the squared rate at which the offset moves with
    /// temperature, as far as the blocks seen tell.
    Vec3 slopeSquared() const;
    void closeOpenBlock(Fp temperature);
    void checkConsistency();
    void updateRlsPlusCurrent();

    ZroChannel fit_[3];
    ZroChannel fitPlusCurrent_[3];
    MeanVarAccumulator openAccumulator_;
    WeightedStatsResult open_;
    WeightedStatsResult previous_;
};

} // namespace vnx
