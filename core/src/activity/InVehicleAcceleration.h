#pragma once

// Vehicle acceleration: a moving car speeds up, brakes and turns in slow,
// smooth changes. The acceleration is low-passed (three second-order
// sections, l) and smoothed much more slowly (two first-order stages with a
// 5 s time constant, s); three banks of staggered windows watch the norm of
// l, the norm of s with their difference, and the angle between l and s.
// Each bank's detector compares its window's statistics with a band of
// thresholds from the configuration; any detector in its band gives status
// 0 (vehicle acceleration), none gives 4. The first 5 s are always 4.
//
// The low-pass sections' coefficients are per sample of kFittedPeriod,
// the period the classifier asks for with the in-vehicle class: faster input
// is averaged over blocks of the whole number of samples nearest to it
// first, and the windows count blocks. Sample by sample, the cut-off rose
// and fell with the input rate (at 400 Hz a quarter of that at 100 Hz), and
// with it what l keeps of the vehicle's motion.

#include <cstdint>

#include "activity/BlockAverage.h"
#include "activity/InVehicleOutput.h"
#include "activity/WindowBank.h"
#include "activity/activityClassifierRecords.h"
#include "log/DefaultLogger.h"
#include "numerics/sampleRate.h"
#include "sensorFusionMobile/mobileRecords.h"

namespace vnx::activity {

class InVehicleAcceleration
{
    VNX_LOG_DEFAULT_BLOCK("vnx_core_INVEHICLEACCELERATION");

  public:
    static constexpr const char* kBlockName = "vnx_core_INVEHICLEACCELERATION";
    static constexpr int kThresholds = 24;
    /// The input period the low-pass sections are designed for.
    static constexpr FittedPeriod kFittedPeriod{10000};
    using Output_s = InVehicleOutput;

    InVehicleAcceleration();
    ~InVehicleAcceleration();
    InVehicleAcceleration(const InVehicleAcceleration&) = delete;
    InVehicleAcceleration& operator=(const InVehicleAcceleration&) = delete;

    /// The noise level has no effect here. INVALID_CONFIG for a null record.
    int init(const vnx_ActivityClassifier_InVehicle_Acceleration_Config_s* config, float noiseMs2);
    void enable(bool on) { enabled_ = on; }
    void changePeriod(std::int32_t periodUs);
    void reportNewAcc(const vnx_Mobile_Output_s& in);
    /// The current status, enabled or not.
    void generateOutput(Output_s* out) const;

    std::uint8_t status() const { return status_; }
    /// W and S count blocks: input samples averaged into one (blockSamples).
    std::int32_t hop() const { return hop_; }
    std::int32_t samplesPerSecond() const { return samplesPerSecond_; }
    std::int32_t blockSamples() const { return blocks_.samples(); }
    float smoothingFactor() const { return alpha_; }
    const float* lowPassed() const { return lowPassed_; }
    const float* smoothed() const { return smoothed_; }
    /// The last angle between the low-passed and the smoothed acceleration, degrees.
    float angleDeg() const { return angleDeg_; }
    const WindowBank& angleBank() const { return angleBank_; }

  private:
    /// One second-order section: w1, w2 per axis.
    struct Section
    {
        float w1[3] = {0, 0, 0};
        float w2[3] = {0, 0, 0};
    };

    /// One averaged sample through the filters and the detectors.
    void processBlock(const float* a, std::uint32_t timeUs);
    void lowPass(const float* a, bool first);
    void smooth(const float* a, bool first);
    bool lengthDetector(float lengthMs2);
    bool smoothedDetector(float lengthMs2);
    bool angleDetector();
    float t(int k) const { return thresholds_[k]; }

    bool firstLowPass_ = true;
    bool firstSmoothing_ = true;
    std::uint32_t startTimeUs_ = 0;
    std::int32_t samplesPerSecond_ = 100; ///< S
    /// The input brought to kFittedPeriod.
    BlockAverage<3> blocks_;
    std::uint8_t status_ = InVehicleOutput::kUndecided;
    Section sections_[3];
    float lowPassed_[3] = {0, 0, 0}; ///< l
    std::int32_t hop_ = 50;          ///< W
    WindowBank lengthBank_;          ///< bank 1, |l|
    WindowBank smoothedBank_;        ///< bank 3, |s|
    WindowBank angleBank_;           ///< bank 4, angle between l and s
    float startValue_[4] = {};       ///< bank 1: |l| at each window's first sample
    float midValue_[4] = {};         ///< bank 1: |l| at sample 2W
    float change_[4] = {};           ///< bank 1: change of |l| over 3W
    float normDifference_ = 0;       ///< bank 3: | |l| - |s| |
    float angleAtOneSecond_[4] = {}; ///< bank 4: the angle when the window held S samples
    float angleDeg_ = 0;
    float alpha_ = -0.8333333f;
    float stage1_[3] = {0, 0, 0};
    float smoothed_[3] = {0, 0, 0}; ///< s
    float smoothedNorm_ = 0;
    float thresholds_[kThresholds] = {};
    bool enabled_ = false;
};

} // namespace vnx::activity
