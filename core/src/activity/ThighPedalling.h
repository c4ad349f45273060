#pragma once

// Whether the device turns with a thigh that pedals: its tilt swings, and
// the acceleration norm rises and falls in step with that swing.
//
// A seated rider's thigh swings up and down about the hip once per pedal
// turn; the pocket at its side is lifted and lowered with it, and its
// acceleration along the swing, nearly up, moves the norm at the swing's
// own rate and in step with it. Walking, a thigh (or an arm) swings once
// per stride while the norm bounces at each step, twice as often: the
// norm's rhythm is the trunk's, and what it shares with the swing (one
// heel striking harder than the other) is a small part of it. On the trunk
// the tilt hardly swings; held in a hand it swings with each step, and the
// norm follows it in part (at most 0.40 of its variance on the real walks
// of the Oxford step counter data set, CC BY 4.0).
//
// At 1.2 turns a second and faster the pocket's own acceleration across
// the thigh offsets much of gravity's turn, and the norm hardly follows
// what tilt is left. The swing still turns the device about the hip's one
// axis: every acceleration lies in the thigh's plane, and the tilt repeats
// with each of the norm's rises. A real walk never moves in one plane; a
// drawn one may (a bounce with a sway, an arm swinging in the bounce's
// plane), but its sway or swing turns once per stride, and after one of
// the norm's rises the tilt is reversed.
//
// Kept over the last few seconds as exponentially fading sums of 120-ms
// blocks, so the figures are the same at every input rate: the tilt's
// spread (the acceleration across its mean direction) and the share of the
// norm's variance that the tilt explains.

#include <cstdint>

#include "activity/BlockAverage.h"

namespace vnx::activity {

class ThighPedalling
{
  public:
    /// Blocks of three fitted periods: short beside a stride's or a pedal
    /// turn's swing, long beside a road's buzz (8-40 Hz), which they
    /// average out.
    static constexpr FittedPeriod kBlock{120000};
    /// m/s^2: the tilt's spread (standard deviation of the acceleration
    /// across its mean direction) within which the device may turn with a
    /// pedalling thigh. Below, the direction holds still (a trunk); above,
    /// it swings wider than pedalling swings it: a thigh or a bag on a walk
    /// (2.2 to 7 on the real pocket and purse walks), never a thigh that
    /// pedals (0.2 to 1.6).
    static constexpr float kLeastTiltMs2 = 0.3f;
    static constexpr float kMostTiltMs2 = 3.0f;
    /// The share of the norm's variance the tilt explains at and above
    /// which the norm follows the swing: 0.3 to 1 pedalling (less where the
    /// pocket's own acceleration across the thigh offsets gravity's turn,
    /// or a road's buzz shakes both), at most 0.40 on real walks and 0.11
    /// on the tests' walks.
    static constexpr float kFollowingShare = 0.5f;
    /// The share of the acceleration's variance out of its plane of most
    /// variance (the covariance's smallest eigenvalue over its trace) below
    /// which the device moves in one plane: a thigh that pedals swings in
    /// its sagittal plane alone (wherever the pocket's own acceleration
    /// offsets gravity's turn and the norm no longer follows the tilt),
    /// while a real walk adds its lateral sway. On the tests' rides, read
    /// through an accelerometer that low-passes below half its rate, a
    /// pedalling thigh stays under 0.004 from 25 Hz to 1 kHz, under 0.018
    /// where it swings by 5 degrees alone and a road's shake is a larger
    /// part of it. A real walk's frames whose tilt repeats with the norm
    /// (one in eight) stay at 0.031 and above, the first percentile at
    /// 0.039, alike at 25, 50 and 100 Hz (the Oxford step counter data
    /// set, CC BY 4.0). 0.015 lies twice below the walks and four times
    /// above the rides.
    static constexpr float kOutOfPlaneShare = 0.015f;
    /// m/s^2: the least tilt spread at which a device that moves in one
    /// plane may turn with a pedalling thigh (0.08 where a thigh swinging
    /// by 5 degrees at 1.6 turns a second all but offsets gravity's turn);
    /// below, the tilt is a sensor's noise (about 0.025 in the blocks at 25
    /// Hz with the tests' noise). A real walk's tilt is 0.75 and more.
    static constexpr float kLeastTiltInPlaneMs2 = 0.05f;
    /// m/s^2: the widest tilt spread at which a device moving in one plane
    /// whose norm keeps no rhythm at all turns with a small swing under a
    /// road's buzz: the tests' rides with a 5-degree swing stay under 0.83
    /// there from 25 Hz to 1 kHz. A walk's norm keeps its steps' rhythm; the
    /// few real walk frames where it does not, in one plane, swing by 1.36
    /// and more (the Oxford step counter data set, CC BY 4.0).
    static constexpr float kMostBuzzedSwingTiltMs2 = 1.1f;
    /// Lags, in blocks, over which the norm's rhythm is sought: 0.24 to
    /// 1.2 s, a step's or a pedal turn's period.
    static constexpr int kShortestLag = 2;
    static constexpr int kLongestLag = 10;
    /// The norm repeats after its period at least this well (its
    /// autocorrelation there), or it has no rhythm to judge the tilt by.
    static constexpr float kRhythmicNorm = 0.3f;
    /// The tilt repeats after the norm's period at least this well where
    /// the device turns with a pedal turn; a walk's arm, thigh or sway
    /// turns once per stride, two of the norm's periods, and the tilt is
    /// reversed after one.
    static constexpr float kTiltInStep = 0.5f;
    /// The tilt is reversed after the norm's period at least this well
    /// (its autocorrelation there at most the negative of it) where it
    /// turns once for every two of the norm's rises and not with each: a
    /// seated rider's pelvis rolls once a pedal turn and bobs twice (-0.8 to
    /// -1 in nine in ten of the frames where the tests' rides read a gait).
    /// A walk's step brakes and pushes off along the heading, across
    /// gravity, at the norm's own rhythm, which keeps the tilt from being
    /// reversed so (in every frame of the real walks of the Oxford step
    /// counter data set, CC BY 4.0); a thigh that swings once a stride may
    /// outweigh it, and swings the tilt wider than a pelvis rolls.
    static constexpr float kTiltReversed = 0.8f;
    /// The share by which the tilt's slow drift follows each block (a time
    /// constant of three blocks, 0.36 s): the reversal is judged on the tilt
    /// less that drift. A road's surge (0.05 to 0.1 Hz) or a lean held for
    /// seconds outweighs a pelvis's small roll in the tilt and hides its
    /// reversal (the tests' road rides in a back pocket: -0.79 to 0.74
    /// where they read a gait, -0.69 to -0.97 less the drift); a pedal turn
    /// (0.7 Hz and quicker) keeps 0.85 and more of its swing. Less the
    /// drift, the real walks' tilt stays reversed by at most 0.66, as before.
    static constexpr double kSlowTiltShare = 1.0 / 3.0;

    void setPeriod(std::int32_t periodUs) { blocks_.setPeriod(kBlock, periodUs); }
    /// Forgets the sums; the blocks keep their period.
    void reset();
    /// One sample and its norm.
    void add(const float* acceleration, float norm);

    /// Whether, over the last few seconds, the tilt swung within the
    /// pedalling band and the norm followed it.
    bool pedalling() const;
    /// m/s^2: the tilt's spread over the last few seconds (0 before the
    /// first block).
    float tiltSpread() const;
    /// The norm's skewness over the last few seconds (its third central
    /// moment over the cube of its spread; 0 without a spread).
    float normSkew() const;
    /// Whether, over the last few seconds, the tilt (less its slow drift)
    /// was reversed after each of the norm's rises: it turns once for every
    /// two of them and holds no part at the norm's own rhythm.
    bool tiltReversedAtEachRise() const;

  private:
    BlockAverage<3> blocks_;
    // Exponentially fading sums over the blocks: weight, norm, norm^2, norm^3,
    // acceleration, norm * acceleration, acceleration products (xx, yy,
    // zz, xy, xz, yz).
    double weight_ = 0, norm_ = 0, norm2_ = 0, norm3_ = 0;
    double acc_[3] = {}, normAcc_[3] = {}, accAcc_[6] = {};
    // The last blocks' norms and tilts (across the mean direction), newest
    // at next_ - 1, and fading sums of their products with the newest at
    // each lag (0: the variances).
    struct Past
    {
        double norm = 0, tilt[3] = {}, quickTilt[3] = {};
    };
    Past past_[kLongestLag + 1] = {};
    int next_ = 0, filled_ = 0;
    double normLag_[kLongestLag + 1] = {}, tiltLag_[kLongestLag + 1] = {};
    // The tilt less its slow drift (a road's surges, a lean held for a
    // while), and the same products of it.
    double slowTilt_[3] = {};
    double quickTiltLag_[kLongestLag + 1] = {};

    void addLags(const double* block, double norm);
    /// The fading sums' mean acceleration, its direction, its covariance,
    /// the covariance's trace and the tilt's variance; false before the
    /// first block or where the mean is 0.
    struct Moments
    {
        double mean[3], up[3], covariance[3][3], trace, tiltVariance;
    };
    bool moments(Moments& m) const;
    /// The norm's period in blocks, 0 where it has no rhythm.
    int normPeriod() const;
    /// Whether the tilt repeats after the norm's period.
    bool tiltInStepWithNorm() const;
};

} // namespace vnx::activity
