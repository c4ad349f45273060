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

    void setPeriod(std::int32_t periodUs) { blocks_.setPeriod(kBlock, periodUs); }
    /// Forgets the sums; the blocks keep their period.
    void reset();
    /// One sample and its norm.
    void add(const float* acceleration, float norm);

    /// Whether, over the last few seconds, the tilt swung within the
    /// pedalling band and the norm followed it.
    bool pedalling() const;

  private:
    BlockAverage<3> blocks_;
    // Exponentially fading sums over the blocks: weight, norm, norm^2,
    // acceleration, norm * acceleration, acceleration products (xx, yy,
    // zz, xy, xz, yz).
    double weight_ = 0, norm_ = 0, norm2_ = 0;
    double acc_[3] = {}, normAcc_[3] = {}, accAcc_[6] = {};
};

} // namespace vnx::activity
