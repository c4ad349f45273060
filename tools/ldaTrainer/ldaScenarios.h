#pragma once

// Labelled synthetic motion for the LDA activity classifiers: one scenario
// per fine class (still, fidgeting, riding, walking, climbing stairs and
// running at several cadences and strengths, and for the wrist arm motions
// without steps), each run on a device of its own, turned into
// accelerometer samples at 25, 50 or 100 Hz, passed through the activity
// tracker's two step channels (the norm's step and vibration detectors) and
// into a classifier, which yields one feature vector and class per
// classification frame of 1 or 2 s. The lda_trainer tool fits the model
// tables on these; the confusion benchmark scores the classifiers on fresh
// seeds of the same scenarios.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>

#include "activity/GaitChannels.h"
#include "activity/LdaClassifierMobile.h"
#include "activity/LdaClassifierWatch.h"
#include "activity/fittedChannels.h"

namespace vnx::ldatraining {

inline constexpr std::int32_t kPeriodUs = 40000;   ///< accelerometer period the tracker asks for
inline constexpr std::uint32_t kFrameUs = 1000000; ///< the shortest classification frame
inline constexpr int kSamplesPerFrame = 25;        ///< 1-s classification frames at kPeriodUs
/// The periods the runs of a scenario take in turn (25, 50 and 100 Hz): a
/// client may grant faster input than the tracker asks for. The features
/// are taken over the spans of 25 Hz input (the wrist's rate of change of
/// the norm across 40 ms), so faster input reads as these do.
inline constexpr std::int32_t kRunPeriodsUs[3] = {40000, 20000, 10000};
/// The classification frame lengths the tables are fitted on: the shortest
/// and the longest the classifier accepts (its features are rates, alike
/// at every length between).
inline constexpr std::uint32_t kFramesUs[] = {1000000, 2000000};
inline constexpr std::uint8_t kPhoneWindow = 3; ///< frames per feature window
inline constexpr std::uint8_t kWatchWindow = 4;
/// The window lengths the tables are fitted on: every length a wrist
/// accepts, and the phone's shortest four (longer windows only average
/// more frames of the same rates).
inline constexpr std::uint8_t kPhoneWindows[] = {1, 2, 3, 4};
inline constexpr std::uint8_t kWatchWindows[] = {1, 2, 3, 4};
inline constexpr double kGravity = 9.81;

/// The step channels of the activity tracker, as the tables are fitted on
/// them: the settings the library hands to clients.
using activity::ChannelSettings;
inline constexpr ChannelSettings kStepChannel = activity::kFittedStepChannel;
inline constexpr ChannelSettings kVibrationChannel = activity::kFittedVibrationChannel;

/// One labelled motion. A gait with turnRad > 0 is carried in a hand or on
/// a wrist that swings with the stride; with turnRad = 0 the device is held
/// still against the body (a phone in a pocket, a watch on a bag strap).
struct Scenario
{
    const char* name;
    double cadenceHz;     ///< steps per second; 0: no gait
    double cadenceSpread; ///< each run's cadence within +-this fraction of cadenceHz
    double gaitMs2;       ///< vertical bounce of the gait
    double gaitSpread;    ///< each run's bounce within +-this fraction of gaitMs2 ("range")
    double swayMs2;       ///< sideways sway at half the cadence (a gait's: from none to twice this, per run)
    double vibrationMs2;  ///< random shaking per axis (a vehicle, typing)
    double vibrationS;    ///< how long the shaking stays alike (0: every sample on its own)
    double surgeMs2;      ///< slow speed changes along x (a vehicle speeding up and braking)
    double bumpsPerS;     ///< short knocks (fidgeting, a road's bumps)
    double turnRad;       ///< turning about x: the device handled, or the arm swinging with a gait
    double turnHz;        ///< how often it turns; with a gait the arm swings once per stride instead
    double radiusM;       ///< distance of the device from the axis it turns about (0: turns in place)
    /// Pedal turns per second (0: no pedalling). Each stroke rocks the
    /// device (gaitMs2, twice a turn) and sways it (swayMs2, once a turn); a
    /// run carries it on the trunk or on the handlebar (more of the road's
    /// shaking), one of the two drawn. (A phone in a trouser pocket turns
    /// with the thigh, a gait's motion on the norm: not fitted.)
    double pedalHz = 0;
    /// A gait's arm (or thigh) ends its swing as the trunk's bounce peaks,
    /// as a walker's arm does at the heel strike: its arc then lifts the
    /// device when the bounce lowers it, and the two cancel on the norm at
    /// the step rate. Otherwise the swing takes any phase to the steps.
    bool swingInStep = false;
    /// Road buzz per axis (m/s^2): the quick shaking of a bicycle's frame,
    /// waves of 8 to 40 Hz, far quicker than any gait.
    double buzzMs2 = 0;
};

/// m/s^2: a gait's steps land with a heel strike of up to this height
/// (and up to twice the run's bounce), drawn per run: a jolt that rings
/// down within a few hundredths of a second.
inline constexpr double kLargestStrikeMs2 = 8.0;

// Walks of 1.2-2.65 Hz and runs of 2.8-3.2 Hz, each on a swinging arm (a
// straight arm at a walk, a bent one at a run), in a trouser pocket turning
// with the thigh (phone) and held still, climbing stairs, and motions
// without steps. A soft walk bounces the trunk by under 1 m/s^2, an
// ordinary one by 2-3, a brisk one by 3-5 (as hard as a gentle jog), each
// swaying with the stride as much as the run draws; a run bounces from a
// jog's 2-4 m/s^2 up to 12 with a flight phase. Within a scenario the
// bounce grows with the cadence drawn. Cadence tells walks and runs apart,
// not the bounce: each bounce has a walk and a run of its own beside it,
// the briskest walks at 2.65 steps a second and the gentlest jogs at 2.8.
// A watch on a still arm reads the trunk's bounce alone, and one class per
// gait could not hold both its ends: its walk, the bounce grown with the
// square of the cadence, reached a hard run's bounce at its quick end and
// took 2.8 Hz runs for walks, and one run class wide enough for a hard run
// left too little of itself where a jog's quick soft steps lie, which then
// read as a ride. So the still arm walks slowly or briskly and jogs or runs
// hard, each a class of its own; its brisk walk reaches up to 2.65 steps a
// second and its hard run down to 2.63. The swinging arm's run reaches
// down to a jog's bounce of 2 m/s^2, on an arm bent to 0.35 m that swings
// by half a radian and more: a jog of 4 m/s^2 on such an arm lay where no
// run class was and read as a brisk swinging walk.
// The phone's gentlest jogs reach down to 2.77 with bounces of 1.6 to
// 5.4 m/s^2, or a gentle run reads as a brisk walk and quick soft steps as
// a ride; its brisk walk sways by up to 1.4 m/s^2, for more lifts the norm
// as a run's flight does. Its soft walk takes any pace from a shuffle's 1.2
// to a soft brisk walk's 2.2 steps a second, bouncing by 0.33 to 1.55 m/s^2
// at the middle pace (0.16 to 0.76 at the slowest, 0.56 to 2.6 at the
// quickest; a shuffle's 0.5 in a hand among them): the cyclist's class,
// whose bob lies at the same strength and comes 1.7 to 3.1 times a second,
// took shuffles for rides, and with the soft walk fitted at 1.1 to 1.7
// steps a second alone, a soft brisk walk of 2.3 lay where no walk class
// did and read as a ride in a quarter of its frames. Fitted up to 2.4
// steps a second, the class took a bicycle's frames at 25 Hz, where the
// road's folded buzz moves the norm as such a walk does; centred on 1.75,
// its slow end lay so far from the middle that a soft 1.3 Hz walk in a
// hand read as a ride in a frame in five, at every frame length. Every step
// lands with a heel strike of its own.
// A slow walk's arm (or thigh) may end its swing as the heel strikes, as a
// walker's does, which cancels the bounce on the norm. Riding a car and
// pedalling a bicycle are not walking, however a pedal stroke rocks the device: a seated cyclist's
// trunk or handlebar bobs by up to half a m/s^2 (a watch's, pedalling out
// of the saddle, by up to 0.7) twice a pedal turn, as regularly as steps,
// and the road shakes it in waves quicker than any gait; the softest brisk
// walk bounces by 0.7 and more.
// clang-format off
inline constexpr Scenario kPhoneScenarios[16] = {
    //                      cadence spread gait  range  sway vibr vibrS  surge bumps turn  turnHz radius pedal inStep buzz
    {"sprint",              3.1,    0.05,  19.0, 0.2,   2.0, 0,   0,     0,    0,    0.6,  0,     0.35},
    {"jog 2.85 Hz",         2.85,   0.03,  3.5,  0.55,  0.5, 0,   0,     0,    0,    0,    0,     0},
    {"run 2.95 Hz",         2.95,   0.04,  6.0,  0.5,   0.8, 0,   0,     0,    0,    0,    0,     0},
    {"run 3.0 Hz",          3.0,    0.05,  8.0,  0.5,   0.8, 0,   0,     0,    0,    0,    0,     0},
    {"walk 1.7 Hz, arm",    1.7,    0.05,  2.0,  0.2,   0.6, 0,   0,     0,    0,    0.38, 0,     0.6},
    {"soft walk 1.7 Hz",    1.7,    0.3,   0.94, 0.65,  0.4, 0,   0,     0,    0,    0,    0,     0},
    {"walk, pocket",        1.7,    0.35,  2.0,  0.7,   1.0, 0,   0,     0,    0,    0.38, 0,     0.25,  0,     true},
    {"walk 2.5 Hz",         2.5,    0.06,  2.0,  0.65,  1.0, 0,   0,     0,    0,    0,    0,     0},
    {"walk 2.0 Hz, arm",    2.0,    0.06,  2.5,  0.2,   0.5, 0,   0,     0,    0,    0.3,  0,     0.6},
    {"walk 2.4 Hz, arm",    2.4,    0.04,  3.0,  0.4,   0.6, 0,   0,     0,    0,    0.3,  0,     0.6},
    {"brisk walk",          2.6,    0.03,  4.0,  0.3,   0.7, 0,   0,     0,    0,    0,    0,     0},
    {"stairs",              1.5,    0.1,   3.5,  0.2,   0,   0,   0,     0,    0,    0,    0,     0},
    {"fidgeting",           0,      0,     0,    0.2,   0,   0,   0,     0,    0.5,  0,    0,     0},
    {"on a table",          0,      0,     0,    0.2,   0,   0,   0,     0,    0,    0,    0,     0},
    {"riding",              0,      0,     0,    0.2,   0,   0.2, 0.05,  1.2,  0,    0,    0,     0,     0,    false, 0.2},
    {"cycling",             0,      0.3,   0.35, 0.5,   0.35,0,   0,     0.8,  0,    0,    0,     0,     1.2,  false, 0.3},
};

inline constexpr Scenario kWatchScenarios[20] = {
    //                      cadence spread gait  range  sway vibr vibrS  surge bumps turn  turnHz radius pedal inStep buzz
    {"sprint",              2.2,    0.05,  28.0, 0.2,   2.0, 0,   0,     0,    0,    0.8,  0,     0.4},
    {"run 2.8 Hz, arm",     2.8,    0.04,  5.0,  0.6,   0.8, 0,   0,     0,    0,    0.55, 0,     0.35},
    {"jog, arm still",      2.85,   0.05,  4.0,  0.5,   0.6, 0,   0,     0,    0,    0,    0,     0},
    {"run, arm still",      2.8,    0.06,  6.5,  0.45,  0.6, 0,   0,     0,    0,    0,    0,     0},
    {"run 3.0 Hz, arm",     3.0,    0.05,  8.0,  0.5,   0.8, 0,   0,     0,    0,    0.5,  0,     0.3},
    {"walk 1.3 Hz, arm",    1.3,    0.2,   1.5,  0.8,   0.6, 0,   0,     0,    0,    0.3,  0,     0.6,  0,     true},
    {"stairs",              1.5,    0.1,   3.5,  0.2,   0,   0,   0,     0,    0,    0,    0,     0},
    {"walk 2.0 Hz, arm",    2.0,    0.06,  2.5,  0.2,   0.5, 0,   0,     0,    0,    0.3,  0,     0.6},
    {"walk, arm still",     1.5,    0.2,   1.7,  0.5,   0.6, 0,   0,     0,    0,    0,    0,     0},
    {"brisk walk, arm still", 2.35, 0.13,  4.2,  0.5,   0.6, 0,   0,     0,    0,    0,    0,     0},
    {"walk 2.4 Hz, arm",    2.45,   0.06,  3.0,  0.4,   0.6, 0,   0,     0,    0,    0.3,  0,     0.6},
    {"fidgeting",           0,      0,     0,    0.2,   0,   0,   0,     0,    0.5,  0,    0,     0},
    {"on a desk",           0,      0,     0,    0.2,   0,   0,   0,     0,    0,    0,    0,     0},
    {"riding",              0,      0,     0,    0.2,   0,   0.2, 0.05,  1.2,  0,    0,    0,     0,     0,    false, 0.2},
    {"typing",              0,      0,     0,    0.2,   0,   0.1, 0,     0,    0,    0.05, 0.5,   0.3},
    {"cycling",             0,      0.3,   0.45, 0.6,   0.35,0,   0,     0.8,  0,    0,    0,     0,     1.2,  false, 0.3},
    {"gesturing",           0,      0,     0,    0.2,   0,   0,   0,     0,    0,    1.0,  1.5,   0.3},
    {"brushing",            0,      0,     0,    0.2,   0,   0.5, 0,     0,    0,    0.3,  4.0,   0.15},
    {"arm swinging",        0,      0,     0,    0.2,   0,   0,   0,     0,    0,    0.6,  1.0,   0.6},
    {"waving",              0,      0,     0,    0.2,   0,   0,   0,     0,    0,    0.8,  2.5,   0.15},
};
// clang-format on

/// One run of a scenario on one device: each run draws its own cadence,
/// strengths and phase around the scenario's values, and a device of its
/// own (the gravity it reads and its noise), so the tables hold for the
/// devices they never saw.
class ScenarioSignal
{
  public:
    ScenarioSignal(const Scenario& s, std::uint64_t seed) : s_(s), random_(seed)
    {
        std::uniform_real_distribution<double> spread(0.8, 1.2);
        std::uniform_real_distribution<double> cadenceSpread(1.0 - s.cadenceSpread, 1.0 + s.cadenceSpread);
        std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
        cadence_ = s.cadenceHz * cadenceSpread(random_);
        stepRate_ = cadence_;
        std::uniform_real_distribution<double> gaitSpread(1.0 - s.gaitSpread, 1.0 + s.gaitSpread);
        // A gait lifts the body by about the same height at every pace:
        // its bounce grows with the square of the cadence.
        const double pace = s.cadenceHz > 0 ? cadence_ / s.cadenceHz : 1.0;
        gait_ = s.gaitMs2 * gaitSpread(random_) * pace * pace;
        turn_ = s.turnRad * spread(random_);
        vibration_ = s.vibrationMs2 * spread(random_);
        // Engines and roads differ: shaking from quick buzz to slow sway.
        vibrationS_ = s.vibrationS * (0.4 + 2.0 * uniform_(random_));
        surge_ = s.surgeMs2 * spread(random_);
        surgeHz_ = 1.0 / (10.0 + 20.0 * uniform_(random_));
        phase_ = phase(random_);
        gravity_ = 9.77 + 0.08 * uniform_(random_);
        noise_ = 0.015 + 0.105 * uniform_(random_);
        sway_ = s.swayMs2;
        if (cadence_ > 0) {
            // A soft gait lands softly: the strike grows with the bounce.
            strike_ = std::min(kLargestStrikeMs2, 2.0 * gait_) * uniform_(random_);
            // Walkers and runners sway from not at all to twice the
            // scenario's sway.
            sway_ = 2.0 * s.swayMs2 * uniform_(random_);
        }
        swingPhase_ = phase_;
        if (s.swingInStep)
            swingPhase_ = 0.5 * phase_ + 0.25 * std::numbers::pi * (0.5 + uniform_(random_));
        for (auto& axis : buzz_)
            for (Wave& wave : axis)
                if (s.buzzMs2 > 0)
                    wave = {s.buzzMs2 * spread(random_), 8.0 + 32.0 * uniform_(random_), phase(random_)};
        if (s.pedalHz > 0) {
            pedal_ = s.pedalHz * cadenceSpread(random_);
            // Trunk or handlebar: the arms take more of the road.
            if (uniform_(random_) < 0.5) {
                vibration_ *= 1.5;
                for (auto& axis : buzz_)
                    for (Wave& wave : axis)
                        wave.amplitude *= 1.5;
            }
        }
    }

    /// Acceleration (m/s^2, device frame) at sample i, i * periodUs apart.
    void sample(int i, float* a, std::int32_t periodUs = kPeriodUs)
    {
        const double dt = periodUs * 1e-6;
        const double t = i * dt;
        const double w = 2.0 * std::numbers::pi;
        // Turning about x by theta at radiusM from the axis: gravity turns
        // in the device frame, and the device's own acceleration (along the
        // turn and towards the axis) changes the norm.
        // With a gait the arm swings forward and back once per stride (two
        // steps), locked to the steps; otherwise the device turns at turnHz.
        // A pedalling thigh turns once per pedal turn.
        const bool gait = cadence_ > 0;
        const double turnHz = pedal_ > 0 ? pedal_ : s_.turnHz;
        const double turnRate = gait ? 0.5 * w * stepRate_ : w * turnHz; // rad/s of the swing's phase
        const double turnPhase = gait ? 0.5 * w * stepPhase_ + swingPhase_ : turnRate * t + phase_;
        const double theta = turn_ * std::sin(turnPhase);
        const double rate = turn_ * turnRate * std::cos(turnPhase);
        const double angular = -turn_ * turnRate * turnRate * std::sin(turnPhase);
        double x = 0;
        double y = gravity_ * std::sin(theta) + s_.radiusM * angular;
        double z = gravity_ * std::cos(theta) + s_.radiusM * rate * rate;
        if (gait) {
            const double p = w * stepPhase_ + phase_;
            z += gait_ * (std::sin(p) + 0.3 * std::sin(2.0 * p + 1.0));
            // In a run's flight the body falls freely: nothing pulls the device down.
            z = std::max(z, 0.0);
            x += sway_ * std::sin(0.5 * p);
            // The heel strikes as the step begins.
            const double sinceStepS = (stepPhase_ - std::floor(stepPhase_)) / stepRate_;
            z += strike_ * std::exp(-sinceStepS / kStrikeDecayS) * std::cos(w * kStrikeRingHz * sinceStepS);
            // No two steps quite alike: each step's rate within +-5 %.
            const double next = stepPhase_ + stepRate_ * dt;
            if (std::floor(next) > std::floor(stepPhase_))
                stepRate_ = cadence_ * (0.95 + 0.1 * uniform_(random_));
            stepPhase_ = next;
        }
        if (pedal_ > 0) {
            const double stroke = turnPhase;
            z += gait_ * std::sin(2.0 * stroke);
            y += sway_ * std::sin(stroke);
        }
        x += surge_ * std::sin(w * surgeHz_ * t + phase_);
        if (s_.bumpsPerS > 0) {
            // A knock lasts kBumpS whatever the rate (five samples of 25 Hz).
            if (bumpLeftS_ <= 0 && uniform_(random_) < s_.bumpsPerS * dt) {
                bumpLeftS_ = kBumpS;
                bumpAxis_ = static_cast<int>(uniform_(random_) * 3.0) % 3;
            }
            if (bumpLeftS_ > 0) {
                const double bump =
                    3.0 * std::sin(std::numbers::pi * (kBumpS - bumpLeftS_ + 0.5 * dt) / kBumpS);
                (bumpAxis_ == 0 ? x : bumpAxis_ == 1 ? y : z) += bump;
                bumpLeftS_ -= dt;
            }
        }
        // Shaking that stays alike for about vibrationS (first-order
        // low-pass of white noise, with the same spread at every rate).
        const double keep = vibrationS_ > 0 ? std::exp(-dt / vibrationS_) : 0.0;
        const double fresh = std::sqrt(1.0 - keep * keep);
        double* shake[3] = {&x, &y, &z};
        for (int k = 0; k < 3; ++k) {
            shaking_[k] = keep * shaking_[k] + fresh * normal_(random_);
            *shake[k] += vibration_ * shaking_[k] + noise_ * normal_(random_);
            for (const Wave& wave : buzz_[k])
                *shake[k] += wave.amplitude * std::sin(w * wave.hz * t + wave.phase);
        }
        a[0] = static_cast<float>(x);
        a[1] = static_cast<float>(y);
        a[2] = static_cast<float>(z);
    }

  private:
    struct Wave
    {
        double amplitude, hz, phase;
    };

    static constexpr double kBumpS = 0.2;
    static constexpr double kStrikeDecayS = 0.01;
    static constexpr double kStrikeRingHz = 20.0;

    const Scenario& s_;
    std::mt19937_64 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
    double cadence_ = 0, stepRate_ = 0, stepPhase_ = 0, gait_ = 0, turn_ = 0, phase_ = 0, swingPhase_ = 0,
           sway_ = 0;
    double vibration_ = 0, vibrationS_ = 0, surge_ = 0, surgeHz_ = 0;
    double strike_ = 0, pedal_ = 0;
    double gravity_ = kGravity, noise_ = 0.05;
    double shaking_[3] = {0, 0, 0};
    Wave buzz_[3][3] = {};
    double bumpLeftS_ = 0;
    int bumpAxis_ = 0;
};

/// How one run of a scenario is sampled and classified.
struct RunSettings
{
    std::uint8_t window = kPhoneWindow;
    std::int32_t periodUs = kPeriodUs;
    std::uint32_t frameUs = kFrameUs;
};

/// Runs `frames` frames of one scenario run through the step channels and a
/// classifier; calls onFrame(features, class) for every frame after the
/// warm-up. A frame holds ceil(frameUs / periodUs) samples, as in the
/// activity classifier.
inline void runScenario(activity::LdaClassifier& classifier, const Scenario& scenario, std::uint64_t seed,
                        int frames, const RunSettings& run,
                        const std::function<void(const float* features, std::uint8_t classCode)>& onFrame)
{
    const std::uint8_t window = run.window;
    const std::int32_t periodUs = run.periodUs;
    const vnx_ActivityClassifier_Lda_Config_s config{0, window, {0, 0, 0}};
    classifier.init(&config);
    classifier.enable(true);
    classifier.changePeriod(periodUs);
    activity::GaitChannels channels;
    channels.init(kStepChannel, kVibrationChannel);
    channels.setInputPeriod(periodUs);
    ScenarioSignal signal(scenario, seed);
    const auto period = static_cast<std::uint32_t>(periodUs);
    const auto samplesPerFrame = static_cast<int>((run.frameUs + period - 1) / period);
    for (int frame = 0; frame < frames + window; ++frame) {
        for (int k = 0; k < samplesPerFrame; ++k) {
            vnx_Mobile_Output_s in{};
            in.validBits = VNX_MOBILE_BIT_ACCELEROMETER;
            signal.sample(frame * samplesPerFrame + k, in.accelerometer, periodUs);
            const float* a = in.accelerometer;
            const vnx_StepDetector_Output_s record =
                channels.process(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
            classifier.reportNewMotion(&in);
            classifier.reportNewStep(&record);
        }
        activity::LdaClassifier::LdaClassifier_Output_s out{};
        classifier.generateOutput(&out);
        if (frame >= window)
            onFrame(classifier.features(), out.classCode);
    }
}

} // namespace vnx::ldatraining
