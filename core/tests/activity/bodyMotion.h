#pragma once

// Body motion for the activity tests, from a model of its own (neither the
// scenarios the gait tables are fitted on nor the gait matrix's bounce):
// walks whose every step has a heel strike (and, if asked, a hard knock),
// runs with a flight phase, stairs up and down, a car, a bicycle on a road
// or fixed to the floor (a trouser pocket on it turns with the seated
// thigh, once per pedal turn, with no step's bounce or strike; a back
// pocket rolls with the pelvis on the saddle), a lift, fidgeting,
// stillness (under gravity or a steady load of another size),
// each carried on the trunk, in a front or back trouser pocket, in a hand
// or on a wrist (swinging with the stride or not), read by an
// accelerometer with noise at any rate. Like a real part, the
// accelerometer low-passes the motion below about half its output rate
// before it delivers, which keeps a road's quick buzz from folding into the
// gait's band at a slow rate.
//
// The motion is a function of time: the steps' and the road bumps' times
// are drawn first (each step's length within +-5 % of the cadence), the
// shaking of a car or a bicycle is a sum of sinusoids, so the same seed
// gives the same motion at 25 Hz and at 5 kHz, and only the sampling and
// the sensor noise differ. The device hangs at a random orientation;
// gravity and the gait's strengths vary per trace around the motion's
// values.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "sensorFusionMobile/mobileRecords.h"
#include "support/GaussianNoise.h"

namespace vnx::activitytest {

enum class Movement : std::uint8_t
{
    Still,
    Walk,
    Run,
    StairsUp,
    StairsDown,
    Car,
    Bicycle, ///< pedalling on a road; cadenceHz: pedal turns per second
    Fidget,  ///< seated, shifting and handling the device now and then
    /// Standing in a lift: it speeds up and slows down at bounceMs2 (up, a
    /// ride of a few seconds, down), stops for a few seconds, and goes again.
    Lift,
    /// Pedalling a bicycle fixed to the floor: the strokes without a road.
    ExerciseBike,
};

enum class Carriage : std::uint8_t
{
    Trunk,  ///< on a belt or in a chest pocket
    Pocket, ///< in a trouser pocket: turns with the thigh
    /// In a back trouser pocket: on foot it turns with the top of the
    /// thigh, a little; seated on a saddle it rolls with the pelvis.
    BackPocket,
    Hand,          ///< held in front of the body
    Wrist,         ///< on a wrist that does not swing (hand in a pocket, carrying)
    SwingingWrist, ///< on a wrist whose arm swings once per stride
};

struct BodyMotion
{
    Movement movement;
    Carriage carriage;
    double cadenceHz = 0; ///< steps per second
    double bounceMs2 =
        0; ///< vertical bounce of the trunk (a run's peak rise above gravity; a pedal stroke's)
    double strikeMs2 = 0; ///< height of each heel strike
    double noiseMs2 = 0.03;
    bool verticalOnly = false; ///< the trunk bounces without swaying forward and sideways
    /// A hard knock at each step (a phone knocking in a bag, a stamp): a
    /// 15-ms pulse that takes the specific force up to this many g at its
    /// peak; 0: none.
    double knockG = 0;
    /// Still: the steady specific force in g (a device under a steady load
    /// other than gravity, or a sensor off by a gain); 0: gravity.
    double loadG = 0;
    /// Pedalling with the device in a front pocket: the thigh's swing about
    /// its mean tilt, peak, in radians; 0: drawn between 10 and 17.5
    /// degrees. A high saddle or short cranks swing it less.
    double thighSwingRad = 0;
};

/// Accelerometer records of `motion`, one every periodUs for `seconds`.
class BodyTrace
{
  public:
    BodyTrace(const BodyMotion& motion, std::uint64_t seed) : m_(motion), random_(seed)
    {
        const double pi = std::numbers::pi;
        gravity_ = between(9.78, 9.84);
        bounce_ = m_.bounceMs2 * between(0.9, 1.1);
        strike_ = m_.strikeMs2 * between(0.8, 1.2);
        harmonic_ = between(0.0, 0.3);
        harmonicPhase_ = between(0.0, 2.0 * pi);
        swingRad_ = m_.movement == Movement::Run ? between(0.45, 0.6) : between(0.25, 0.4);
        swingPhase_ = between(0.0, 2.0 * pi);
        // A run bends the arm: the wrist is nearer the shoulder.
        armM_ = m_.movement == Movement::Run ? between(0.3, 0.4) : between(0.55, 0.7);
        thighRad_ = m_.movement == Movement::Run ? between(0.5, 0.7) : between(0.3, 0.45);
        for (double& a : axis_)
            a = between(-1.0, 1.0);
        const double n = std::sqrt(axis_[0] * axis_[0] + axis_[1] * axis_[1] + axis_[2] * axis_[2]);
        for (double& a : axis_)
            a /= n;
        mountRad_ = between(0.0, pi);
        for (auto& axisWaves : road_)
            for (Wave& w : axisWaves)
                w = {between(0.05, 0.15), between(0.8, 6.0), between(0.0, 2.0 * pi)};
        engineHz_ = between(25.0, 35.0);
        engineMs2_ = between(0.15, 0.3);
        for (double& p : enginePhase_)
            p = between(0.0, 2.0 * pi);
        surgeHz_ = between(0.03, 0.08);
        if (m_.movement == Movement::Bicycle || m_.movement == Movement::ExerciseBike)
            drawBicycle();
        if (m_.movement == Movement::Lift)
            swayMs2_ = between(0.02, 0.08);
        if (m_.loadG > 0)
            gravity_ = m_.loadG * 9.80665;
    }

    /// Steps started within the first `seconds` of the trace (after records()).
    std::size_t stepsWithin(double seconds) const
    {
        std::size_t n = 0;
        while (stepping() && n < stepStarts_.size() && stepStarts_[n] < seconds)
            ++n;
        return n;
    }

    std::vector<vnx_Mobile_Output_s> records(std::int32_t periodUs, double seconds, std::uint64_t noiseSeed)
    {
        const double dt = periodUs * 1e-6;
        const auto count = static_cast<std::size_t>(seconds / dt);
        const AntiAlias filter(periodUs);
        // The filter reaches half its span past the last record.
        const double reach = filter.halfSpan * filter.tapS;
        drawSteps(seconds + reach);
        drawBumps(seconds + reach);
        const std::vector<double> taken = motionEvery(filter.tapS, -reach, seconds + reach);
        const auto center = static_cast<std::size_t>(filter.halfSpan);
        vnx::testsupport::GaussianNoise noise(noiseSeed);
        std::vector<vnx_Mobile_Output_s> out(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The motion taken around the record's time, weighed by the filter.
            const std::size_t at = i * static_cast<std::size_t>(filter.tapsPerPeriod) + center;
            double f[3] = {0, 0, 0};
            for (std::size_t j = 0; j < filter.weights.size(); ++j)
                for (int k = 0; k < 3; ++k)
                    f[k] += filter.weights[j] * taken[3 * (at + j - center) + static_cast<std::size_t>(k)];
            vnx_Mobile_Output_s& r = out[i];
            r.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
            r.timeUs = static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(periodUs);
            mount(f, r.accelerometer);
            for (float& a : r.accelerometer)
                a += static_cast<float>(m_.noiseMs2 * noise.next());
        }
        return out;
    }

  private:
    /// The accelerometer's low-pass before it delivers a record: the part
    /// takes the motion at least every 2 ms and keeps what lies below about
    /// 0.45 of its output rate (a Blackman-windowed sinc over 24 output
    /// periods: flat to a third of the rate, nothing left from 0.56 of it
    /// on, so a quick shake cannot fold into the slow band). At 500 Hz and
    /// above, where the motion holds nothing that would fold, it takes the
    /// motion at the record's time alone.
    struct AntiAlias
    {
        explicit AntiAlias(std::int32_t periodUs)
        {
            tapsPerPeriod = (periodUs + kFilterTapUs - 1) / kFilterTapUs;
            tapS = periodUs * 1e-6 / tapsPerPeriod;
            if (tapsPerPeriod == 1) {
                halfSpan = 0;
                weights.assign(1, 1.0);
                return;
            }
            halfSpan = kHalfSpanPeriods * tapsPerPeriod;
            const double pi = std::numbers::pi;
            const double cutoff = kCutoffOfRate / tapsPerPeriod; // cycles per tap
            double sum = 0;
            for (int j = -halfSpan; j <= halfSpan; ++j) {
                const double x = 2.0 * pi * cutoff * j;
                const double sinc = j == 0 ? 1.0 : std::sin(x) / x;
                const double w = pi * (j + halfSpan) / halfSpan; // 0 to 2 pi over the span
                const double blackman = 0.42 - 0.5 * std::cos(w) + 0.08 * std::cos(2.0 * w);
                weights.push_back(sinc * blackman);
                sum += weights.back();
            }
            for (double& w : weights)
                w /= sum; // gravity passes whole
        }

        int tapsPerPeriod = 1;
        int halfSpan = 0; ///< taps on each side of the record's time
        double tapS = 0;  ///< seconds between two takes of the motion
        std::vector<double> weights;
    };

    /// The specific force every stepS seconds from `from` to `to` (x, y, z
    /// one after the other); before the trace's start the motion is as at
    /// its start.
    std::vector<double> motionEvery(double stepS, double from, double to) const
    {
        std::vector<double> taken;
        const auto n = static_cast<std::size_t>((to - from) / stepS) + 2;
        taken.reserve(3 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = std::max(0.0, from + static_cast<double>(i) * stepS);
            double f[3];
            force(t, stepAt(t), f);
            taken.insert(taken.end(), f, f + 3);
        }
        return taken;
    }

    struct Wave
    {
        double amplitude, hz, phase;
    };

    double between(double low, double high)
    {
        return low + (high - low) * static_cast<double>(random_() >> 11) * 0x1.0p-53;
    }

    bool stepping() const
    {
        return m_.movement == Movement::Walk || m_.movement == Movement::Run ||
               m_.movement == Movement::StairsUp || m_.movement == Movement::StairsDown;
    }

    /// The step under way at t (0 before the first).
    std::size_t stepAt(double t) const
    {
        const auto next = std::upper_bound(stepStarts_.begin(), stepStarts_.end(), t);
        const auto step = static_cast<std::size_t>(next - stepStarts_.begin());
        return std::min(step == 0 ? 0 : step - 1, stepStarts_.size() >= 2 ? stepStarts_.size() - 2 : 0);
    }

    void drawSteps(double seconds)
    {
        stepStarts_.assign(1, 0.0);
        if (!stepping())
            return;
        while (stepStarts_.back() <= seconds)
            stepStarts_.push_back(stepStarts_.back() + 1.0 / (m_.cadenceHz * between(0.95, 1.05)));
    }

    /// Specific force (m/s^2) at time t in the carriage's frame, z up.
    void force(double t, std::size_t step, double* f) const
    {
        const double pi = std::numbers::pi;
        f[0] = 0;
        f[1] = 0;
        f[2] = gravity_;
        if (m_.movement == Movement::Car) {
            carShaking(t, f);
            return;
        }
        if (m_.movement == Movement::Bicycle || m_.movement == Movement::ExerciseBike) {
            pedalling(t, f);
            return;
        }
        if (m_.movement == Movement::Lift) {
            lifting(t, f);
            return;
        }
        if (m_.movement == Movement::Fidget) {
            fidgeting(t, f);
            return;
        }
        if (!stepping())
            return;
        const double start = stepStarts_[step];
        const double length = stepStarts_[step + 1] - start;
        const double phase = (t - start) / length;                        // 0-1 within the step
        const double strides = (static_cast<double>(step) + phase) * 0.5; // strides since the start
        const double p = 2.0 * pi * phase;
        // The heel strikes at the start of the step: a sharp rise that
        // rings down within a few hundredths of a second.
        const double sinceStrike = t - start;
        const double strike =
            strike_ * std::exp(-sinceStrike / 0.012) * std::cos(2.0 * pi * 18.0 * sinceStrike);
        double vertical = 0;
        switch (m_.movement) {
        case Movement::Run: {
            // Stance: the body pushed up off the ground, to gravity plus the
            // bounce; flight: weightless. Over a step the push averages to
            // gravity, which sets the share of the step on the ground; a
            // bounce too soft for that has no flight.
            const double peak = gravity_ + bounce_;
            const double stance = gravity_ * pi / (2.0 * peak);
            if (stance >= 1.0)
                vertical = bounce_ * std::cos(p);
            else
                vertical = phase < stance ? peak * std::sin(pi * phase / stance) - gravity_ : -gravity_;
            break;
        }
        case Movement::StairsUp:
            vertical = bounce_ * (std::cos(p) + 0.5 * std::cos(2.0 * p + 0.8));
            break;
        default: // walks and stairs down
            vertical = bounce_ * (std::cos(p) + harmonic_ * std::cos(2.0 * p + harmonicPhase_));
            break;
        }
        if (!m_.verticalOnly) {
            // Braking and pushing off once a step, swaying once a stride.
            f[0] += 0.35 * bounce_ * std::sin(p) + 0.4 * strike;
            f[1] += 0.25 * bounce_ * std::sin(pi * 2.0 * strides);
        }
        f[2] += vertical + strike;
        if (m_.knockG > 0 && sinceStrike < kKnockS) {
            // The pulse takes the vertical force to the knock's peak.
            const double pulse = std::sin(pi * sinceStrike / kKnockS);
            f[2] += pulse * (m_.knockG * 9.80665 - f[2]);
        }
        carry(strides, 0.5 * m_.cadenceHz, f);
    }

    /// The carriage's own motion on top of the trunk's: a thigh or an arm
    /// that turns about the lateral axis once per stride (strides since the
    /// start, strideHz of them a second), or a hand that damps.
    void carry(double strides, double strideHz, double* f) const
    {
        const double pi = std::numbers::pi;
        double swingRad = 0, radiusM = 0;
        switch (m_.carriage) {
        case Carriage::Trunk:
            return;
        case Carriage::Hand:
        case Carriage::Wrist:
            for (int k = 0; k < 3; ++k)
                f[k] = (f[k] - (k == 2 ? gravity_ : 0.0)) * 0.8 + (k == 2 ? gravity_ : 0.0);
            return;
        case Carriage::Pocket:
            swingRad = thighRad_;
            radiusM = 0.25;
            break;
        case Carriage::BackPocket:
            // The buttock, just below the hip, turns with the thigh's top
            // by about half its swing.
            swingRad = 0.5 * thighRad_;
            radiusM = 0.1;
            break;
        case Carriage::SwingingWrist:
            swingRad = swingRad_;
            radiusM = armM_;
            break;
        }
        const double w = 2.0 * pi * strideHz; // rad/s of the swing's phase (once per stride)
        const double swing = 2.0 * pi * strides + swingPhase_;
        const double theta = swingRad * std::sin(swing);
        const double rate = swingRad * w * std::cos(swing);
        const double angular = -swingRad * w * w * std::sin(swing);
        const double c = std::cos(theta), s = std::sin(theta);
        // The device at radiusM below the joint: along the turn and towards the joint.
        const double world[3] = {f[0] + radiusM * (angular * c - rate * rate * s), f[1],
                                 f[2] + radiusM * (angular * s + rate * rate * c)};
        f[0] = c * world[0] + s * world[2];
        f[1] = world[1];
        f[2] = -s * world[0] + c * world[2];
    }

    void carShaking(double t, double* f) const
    {
        const double pi = std::numbers::pi;
        for (int k = 0; k < 3; ++k) {
            for (const Wave& w : road_[k])
                f[k] += w.amplitude * std::sin(2.0 * pi * w.hz * t + w.phase);
            f[k] += engineMs2_ * std::sin(2.0 * pi * engineHz_ * t + enginePhase_[k]);
        }
        f[0] += 1.2 * std::sin(2.0 * pi * surgeHz_ * t);
        f[1] += 0.8 * std::sin(2.0 * pi * 0.6 * surgeHz_ * t + 1.0);
    }

    void drawBicycle()
    {
        const double pi = std::numbers::pi;
        pedalHz_ = m_.cadenceHz > 0 ? m_.cadenceHz * between(0.9, 1.1) : between(1.0, 1.5);
        // Seated, the trunk bobs a little with each stroke; the handlebar
        // sways sideways with it and bobs less.
        const bool bars = onHandlebar();
        rockMs2_ = bars ? between(0.1, 0.3) : between(0.2, 0.5);
        // Out of the saddle, the strokes rock bicycle, trunk and arms as hard
        // as asked.
        if (m_.bounceMs2 > 0)
            rockMs2_ = m_.bounceMs2 * between(0.8, 1.2);
        swayMs2_ = bars ? between(0.3, 0.6) : between(0.2, 0.5);
        pedalPhase_ = between(0.0, 2.0 * pi);
        for (auto& axisWaves : road_)
            for (Wave& w : axisWaves)
                w = {between(0.15, 0.4), between(8.0, 40.0), between(0.0, 2.0 * pi)};
        bumpMs2_ = between(1.5, 4.0);
        surgeHz_ = between(0.05, 0.1);
        if (m_.carriage == Carriage::Pocket)
            drawSeatedThigh();
        if (m_.carriage == Carriage::BackPocket)
            drawSeatedPelvis();
    }

    /// Whether a rider holds the device on the handlebar (in a hand, on a
    /// wrist) rather than on the seated body.
    bool onHandlebar() const
    {
        return m_.carriage != Carriage::Trunk && m_.carriage != Carriage::Pocket &&
               m_.carriage != Carriage::BackPocket;
    }

    /// A seated rider's thigh: it points forward from the hip, tilted down
    /// towards the knee, and swings up and down in the sagittal plane once
    /// per pedal turn (20-35 degrees peak to peak, near a sine); the saddle
    /// rocks the hip a little, without a stride's rise and fall.
    void drawSeatedThigh()
    {
        thighDownRad_ = between(0.2, 0.6);
        pedalThighRad_ = m_.thighSwingRad > 0 ? m_.thighSwingRad : between(0.175, 0.305);
        pedalThighHarmonic_ = between(0.0, 0.1);
        pedalThighHarmonicPhase_ = between(0.0, 2.0 * std::numbers::pi);
        pocketM_ = between(0.15, 0.3);
        if (m_.bounceMs2 <= 0)
            rockMs2_ = between(0.05, 0.2);
        swayMs2_ = between(0.05, 0.2);
    }

    /// A seated rider's pelvis: each leg's stroke rolls it a little to the
    /// side of the leg that pushes (2-5 degrees, once per pedal turn) and
    /// lifts it off the saddle twice a turn, as the trunk's bob.
    void drawSeatedPelvis()
    {
        pelvisRollRad_ = between(0.035, 0.09);
        pelvisRollPhase_ = between(0.0, 2.0 * std::numbers::pi);
    }

    /// Road bumps of a bicycle, about one every two seconds; a fidget's
    /// moves, one every half to four seconds; a lift's rides.
    void drawBumps(double seconds)
    {
        bumpStarts_.clear();
        moves_.clear();
        if (m_.movement == Movement::Lift) {
            // Each ride: speeding up (1-2 s), a steady ride (2-8 s),
            // slowing down as long as it sped up, then a stop of 3-8 s;
            // up and down in turn.
            double t = between(0.5, 3.0);
            double sign = 1.0;
            while (t <= seconds) {
                const double rampS = between(1.0, 2.0);
                const double rideS = between(2.0, 8.0);
                moves_.push_back({t, rampS, sign * m_.bounceMs2, 2, 0.0});
                moves_.push_back({t + rampS + rideS, rampS, -sign * m_.bounceMs2, 2, 0.0});
                t += 2.0 * rampS + rideS + between(3.0, 8.0);
                sign = -sign;
            }
            return;
        }
        if (m_.movement == Movement::Fidget) {
            double t = between(0.0, 2.0);
            while (t <= seconds) {
                const double lengthS = between(0.2, 0.8);
                moves_.push_back(
                    {t, lengthS, between(0.5, 2.5), static_cast<int>(between(0.0, 3.0)), between(-0.5, 0.5)});
                t += lengthS + between(0.5, 4.0);
            }
            return;
        }
        if (m_.movement != Movement::Bicycle)
            return;
        double t = between(0.0, 2.0);
        while (t <= seconds) {
            bumpStarts_.push_back(t);
            t += between(0.5, 3.5);
        }
    }

    /// A bicycle on a road: each pedal stroke rocks the device (twice a turn
    /// up and down, once sideways), the road shakes the frame in quick
    /// waves and knocks it at bumps, and the rider speeds up and slows
    /// down. Arms on the handlebar take more of the road; a thigh turns with
    /// the pedals.
    void pedalling(double t, double* f) const
    {
        const double pi = std::numbers::pi;
        const bool bars = onHandlebar();
        const double road = m_.movement == Movement::ExerciseBike ? 0.0 : bars ? 1.4 : 1.0;
        const double turn = 2.0 * pi * pedalHz_ * t + pedalPhase_;
        f[2] += rockMs2_ * std::sin(2.0 * turn);
        f[1] += swayMs2_ * std::sin(turn);
        for (int k = 0; k < 3; ++k)
            for (const Wave& w : road_[k])
                f[k] += road * w.amplitude * std::sin(2.0 * pi * w.hz * t + w.phase);
        // The latest bump before t rings down within a tenth of a second.
        auto bump = std::upper_bound(bumpStarts_.begin(), bumpStarts_.end(), t);
        if (bump != bumpStarts_.begin()) {
            const double since = t - *(bump - 1);
            f[2] += road * bumpMs2_ * std::exp(-since / 0.04) * std::sin(2.0 * pi * 15.0 * since);
        }
        if (m_.movement == Movement::Bicycle)
            f[0] += 0.8 * std::sin(2.0 * pi * surgeHz_ * t);
        if (m_.carriage == Carriage::Pocket)
            seatedThigh(turn, f);
        if (m_.carriage == Carriage::BackPocket)
            rollAboutForward(pelvisRollRad_ * std::sin(turn + pelvisRollPhase_), f);
    }

    /// The device rolled about the forward axis by rollRad: gravity and the
    /// rest turn in the lateral-vertical plane.
    static void rollAboutForward(double rollRad, double* f)
    {
        const double c = std::cos(rollRad), s = std::sin(rollRad);
        const double y = f[1], z = f[2];
        f[1] = c * y - s * z;
        f[2] = s * y + c * z;
    }

    /// The pocket at pocketM_ along a seated thigh from the hip, the turn
    /// being the pedals' phase: the thigh's angle below the horizontal
    /// swings about thighDownRad_, and the device turns with it.
    void seatedThigh(double turn, double* f) const
    {
        const double w = 2.0 * std::numbers::pi * pedalHz_; // rad/s of the pedals
        const double h = pedalThighHarmonic_, hp = pedalThighHarmonicPhase_;
        const double down = thighDownRad_ + pedalThighRad_ * (std::sin(turn) + h * std::sin(2.0 * turn + hp));
        const double rate = pedalThighRad_ * w * (std::cos(turn) + 2.0 * h * std::cos(2.0 * turn + hp));
        const double angular =
            -pedalThighRad_ * w * w * (std::sin(turn) + 4.0 * h * std::sin(2.0 * turn + hp));
        const double c = std::cos(down), s = std::sin(down);
        // Forward and up: the pocket at (c, -s) * pocketM_ from the hip;
        // along the turn (down grows) and towards the hip.
        const double world[3] = {f[0] + pocketM_ * (-angular * s - rate * rate * c), f[1],
                                 f[2] + pocketM_ * (-angular * c + rate * rate * s)};
        f[0] = c * world[0] - s * world[2];
        f[1] = world[1];
        f[2] = s * world[0] + c * world[2];
    }

    /// A lift's rides: each speeding up or slowing down a smooth pulse
    /// (a half sine) along the vertical, the standing body swaying a
    /// little at its own slow pace.
    void lifting(double t, double* f) const
    {
        const double pi = std::numbers::pi;
        for (const Move& move : moves_) {
            if (move.startS > t)
                break;
            const double into = (t - move.startS) / move.lengthS;
            if (into < 1.0)
                f[2] += move.strengthMs2 * std::sin(pi * into);
        }
        f[0] += swayMs2_ * std::sin(2.0 * pi * 0.3 * t + pedalPhase_);
        f[1] += swayMs2_ * std::sin(2.0 * pi * 0.2 * t);
    }

    /// A seated person shifting, reaching or turning the device: each move
    /// jolts it along one axis (a half sine up to its strength) and leaves
    /// it turned by up to half a radian about another, at no rhythm.
    void fidgeting(double t, double* f) const
    {
        const double pi = std::numbers::pi;
        double turnRad = 0;
        for (const Move& move : moves_) {
            if (move.startS > t)
                break;
            const double into = (t - move.startS) / move.lengthS;
            if (into < 1.0)
                f[move.axis] += move.strengthMs2 * std::sin(pi * into);
            turnRad += move.turnRad * (into < 1.0 ? 0.5 - 0.5 * std::cos(pi * into) : 1.0);
        }
        rollAboutForward(turnRad, f);
    }

    /// Rodrigues' rotation of the carriage frame into the device's.
    void mount(const double* v, float* out) const
    {
        const double c = std::cos(mountRad_), s = std::sin(mountRad_);
        const double* a = axis_;
        const double dot = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
        const double cross[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2],
                                 a[0] * v[1] - a[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<float>(v[k] * c + cross[k] * s + a[k] * dot * (1.0 - c));
    }

    BodyMotion m_;
    std::mt19937_64 random_;
    double gravity_ = 9.81, bounce_ = 0, strike_ = 0, harmonic_ = 0, harmonicPhase_ = 0;
    double swingRad_ = 0, swingPhase_ = 0, armM_ = 0, thighRad_ = 0;
    double axis_[3] = {0, 0, 1};
    double mountRad_ = 0;
    Wave road_[3][4] = {};
    double engineHz_ = 30, engineMs2_ = 0, enginePhase_[3] = {};
    double surgeHz_ = 0.05;
    double pedalHz_ = 0, rockMs2_ = 0, swayMs2_ = 0, pedalPhase_ = 0, bumpMs2_ = 0;
    double thighDownRad_ = 0, pedalThighRad_ = 0, pedalThighHarmonic_ = 0, pedalThighHarmonicPhase_ = 0;
    double pocketM_ = 0;
    double pelvisRollRad_ = 0, pelvisRollPhase_ = 0;
    struct Move
    {
        double startS, lengthS, strengthMs2;
        int axis;
        double turnRad;
    };

    std::vector<double> stepStarts_;
    std::vector<double> bumpStarts_;
    std::vector<Move> moves_;
    static constexpr double kKnockS = 0.015;
    /// The accelerometer's filter takes the motion at least this often, its
    /// span in output periods on each side of a record, and its cut-off.
    static constexpr std::int32_t kFilterTapUs = 2000;
    static constexpr int kHalfSpanPeriods = 12;
    static constexpr double kCutoffOfRate = 0.45;
};

/// The records of one draw of `motion` sampled every periodUs; the steps
/// taken in them into *steps when given.
inline std::vector<vnx_Mobile_Output_s> bodyRecords(const BodyMotion& motion, std::int32_t periodUs,
                                                    double seconds, std::uint64_t seed,
                                                    std::size_t* steps = nullptr)
{
    BodyTrace trace(motion, seed);
    auto records = trace.records(periodUs, seconds, seed ^ 0x9e3779b97f4a7c15u);
    if (steps != nullptr)
        *steps = trace.stepsWithin(seconds);
    return records;
}

/// One stretch of a trace whose motion changes: what the body does and for
/// how long.
struct BodySegment
{
    BodyMotion motion;
    double seconds;
};

/// The records of the segments one after the other, sampled every periodUs,
/// as one device carried one way: every segment draws from the same seed,
/// so the mounting, gravity and the gait's strengths stay while the motion
/// changes (a walk, a stop, a walk). The steps taken in them into *steps
/// when given.
inline std::vector<vnx_Mobile_Output_s> bodySegmentRecords(const std::vector<BodySegment>& segments,
                                                           std::int32_t periodUs, std::uint64_t seed,
                                                           std::size_t* steps = nullptr)
{
    std::vector<vnx_Mobile_Output_s> records;
    std::size_t taken = 0;
    std::uint64_t part = 0;
    for (const BodySegment& segment : segments) {
        BodyTrace trace(segment.motion, seed);
        const auto startUs =
            static_cast<std::uint32_t>(records.size()) * static_cast<std::uint32_t>(periodUs);
        auto more = trace.records(periodUs, segment.seconds, (seed ^ 0x9e3779b97f4a7c15u) + part++);
        for (vnx_Mobile_Output_s& r : more)
            r.timeUs += startUs;
        records.insert(records.end(), more.begin(), more.end());
        taken += trace.stepsWithin(segment.seconds);
    }
    if (steps != nullptr)
        *steps = taken;
    return records;
}

} // namespace vnx::activitytest
