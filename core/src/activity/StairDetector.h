#pragma once

// Stairs from barometric pressure: a straight line is fitted through each
// window of 4 s of pressure (40 samples at the fitted 10 Hz); a slope
// steeper than the threshold while the user is on foot is evidence of
// stairs. A two-state Bayesian filter turns the evidence of each window into
// the probability of being on stairs: it predicts with a 1 % chance of
// switching state, and corrects with a 90 % / 3 % likelihood of steep
// windows on and off stairs. The probability persists across windows,
// period changes and re-enabling; only a new detector starts at 0.
//
// Pressure comes at whatever rate the client's barometer gives: every
// sample at least kSpacingUs after the last one taken counts, the line is
// fitted against time and its slope given per fitted sample (100 ms), and a
// window closes after 4 s. Counted per sample in windows of 40, 25 Hz
// pressure had 2.5 times shallower slopes in 1.6-s windows, and pressure
// faster than 30 Hz was never taken at all (each call was measured from the
// one before it, not from the last sample taken).

#include <cstddef>
#include <cstdint>

#include "activity/activityClassifierRecords.h"
#include "log/DefaultLogger.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

class StairDetector
{
    VNX_LOG_DEFAULT_BLOCK("vnx_core_STAIRDETECTOR");

  public:
    /// Samples of a window at the fitted rate.
    static constexpr int kWindowSamples = 40;
    /// The pressure period the slope threshold is fitted for: the slope is
    /// per such period, and a window spans kWindowSamples of them.
    static constexpr FittedPeriod kFittedPeriod{100000};
    static constexpr std::uint32_t kWindowUs = kWindowSamples * kFittedPeriod.us();
    /// Calls closer than this to the last sample taken are no new sample.
    static constexpr std::uint32_t kSpacingUs = 33000;

    struct Output_s
    {
        std::uint32_t samples;  ///< samples in the current window
        float slope;            ///< slope of the last closed window, pressure units per fitted period
        std::uint32_t evidence; ///< 1 when the last closed window was evidence of stairs
        float probability;      ///< on-stairs probability; 0 while disabled
    };

    StairDetector() = default;
    StairDetector(const StairDetector&) = delete;
    StairDetector& operator=(const StairDetector&) = delete;

    /// INVALID_CONFIG for a null record. The probability is kept.
    int init(const vnx_ActivityClassifier_Stair_Config_s* config);
    void enable(bool on) { enabled_ = on; }
    static void applyInputPeriod(bool maximum, bool phoneLda, std::int32_t& accelerometerPeriodUs,
                                 std::int32_t& pressurePeriodUs);
    /// A new pressure period restarts the window.
    void changePeriod(std::int32_t pressurePeriodUs);
    /// pressure: 20 fractional bits; activity: the classifier's last LDA activity.
    void process(std::int32_t pressureQ20, std::uint32_t timestampUs, std::uint8_t activity);
    void generateOutput(Output_s* out) const;

    float probability() const { return probability_; }
    int sampleCount() const { return count_; }
    float slopeThreshold() const { return slopeThreshold_; }

  private:
    void clearWindow();
    void closeWindow(std::uint8_t activity);

    std::uint32_t lastTakenUs_ = 0; ///< time stamp of the last sample taken
    bool taken_ = false;            ///< a sample was taken since construction
    bool enabled_ = false;
    float slopeThreshold_ = 0;
    float reserved_[4] = {};
    std::uint32_t windowStartUs_ = 0;
    /// Line fit: time since the window's first sample in fitted periods (i),
    /// pressure (p).
    float sumN_ = 0, sumI_ = 0, sumI2_ = 0, sumP_ = 0, sumIP_ = 0;
    int count_ = 0;
    float probability_ = 0;
    float lastSlope_ = 0;
    bool lastEvidence_ = false;
};

static_assert(sizeof(StairDetector::Output_s) == 16);
static_assert(offsetof(StairDetector::Output_s, probability) == 12);

} // namespace vnx::activity
