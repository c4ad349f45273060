#pragma once

// LDA activity classifiers: one gait verdict per classification frame.
// Each frame condenses the acceleration norm and the step channel's record
// into a few values kept in rings of the last N frames; their sums give the
// feature vector. Counts (steps, vibration flags) enter as rates: per second
// of the window, scaled to the kind's reference window (the span its given
// model rows describe), so a walk reads alike at every frame and window
// length; and a frame's mean norm is taken over its whole steps and its
// steps are timed by the step channel's rise through zero, so a window of
// one frame reads a gait steadily. A Gaussian model per fine class scores
// it, the fine probabilities are summed into coarse groups, and the largest
// group is the class: 0 running, 1 walking, 2 not walking, 3 (wrist only)
// a motion of the arm without steps, 4 no decision (disabled, the first N
// frames after a period change, or a window with a frame no body made: a
// mean norm far from gravity, as a sensor that is off or stuck reads, or a
// norm held steady far from it). A window in which the device hardly moves
// is not walking, whatever a lone knock adds to its statistics.
//
// LdaClassifierMobile (phone): 3 features, 16 fine classes in groups 0-3,
// 4-11, 12-15. LdaClassifierWatch (wrist): 6 features, 20 fine classes in
// groups 0-4, 5-10, 11-15, 16-19. Nothing is allocated per sample.

#include <cstdint>

#include "activity/gravity.h"
#include "activity/ldaRecords.h"
#include "activity/stepDetectorApi.h"
#include "log/DefaultLogger.h"
#include "numerics/sampleRate.h"
#include "sensorFusionMobile/mobileRecords.h"
#include "statistics/RunningStats.h"

/// Root of the LDA classifier tree.
class vnx_LdaClassifierContext
{
  public:
    virtual ~vnx_LdaClassifierContext() = default;
};

namespace vnx::activity {

class LdaClassifier : public vnx_LdaClassifierContext
{
  public:
    static constexpr int kVersion = 1;
    static constexpr int kMaxFeatures = 6;
    static constexpr int kMaxFineClasses = 20;
    static constexpr int kMaxCoarseClasses = 4;
    static constexpr std::uint8_t kNotWalking = 2;
    static constexpr std::uint8_t kNoDecision = 4;
    static constexpr int kMaxRingLength = 10;
    /// The accelerometer period the tables are fitted at (25 Hz, the rate
    /// the classifier asks for): the spans the features are taken over.
    static constexpr FittedPeriod kFittedPeriod{40000};
    /// A frame whose mean acceleration norm lies outside this band (m/s^2,
    /// half and four times gravity) is no body's motion: a body's specific
    /// force averages to gravity over a step, and its norm to somewhat more
    /// (a sprint's or a waving wrist's to three times gravity at most); a
    /// sensor that is off reads 0, a frame-long fall is no gait, and a
    /// sensor stuck at its full scale reads beyond.
    static constexpr float kLowestBodyNormMs2 = 4.9f;
    static constexpr float kHighestBodyNormMs2 = 39.2f;
    /// A frame whose norm stays steadier than kSteadyDeviationMs2 (standard
    /// deviation) yet further than kSteadyOffsetMs2 from gravity is no
    /// body's either: no body holds a quarter g more or less than gravity
    /// without moving (a hard braking car reaches it for a moment), but a
    /// sensor stuck or off by its gain reads so, and a watch read a steady
    /// 2 g as a run.
    static constexpr float kSteadyDeviationMs2 = 0.5f;
    static constexpr float kSteadyOffsetMs2 = 2.45f;
    /// A sample moves when its norm departs from gravity by more than this
    /// (m/s^2): ten times a quiet accelerometer's noise, a third of a soft
    /// walk's bounce.
    static constexpr float kMovingMs2 = 0.3f;
    /// A window in which fewer of the samples move is not walking: a device
    /// at rest, also when a lone knock (one sample in a frame) fills its
    /// variance as a run's strides would.
    static constexpr float kLeastMovingShare = 0.2f;
    /// The fewest steps in 3 s of any gait: the slowest walk takes more
    /// than one step a second, and a window of one frame of it holds a
    /// single step only now and then.
    static constexpr float kFewestGaitStepsPer3S = 2.0f;
    static constexpr float kThreeSecondsUs = 3000000.0f;
    /// The longest time from one step of a walk to the next: the slowest walk
    /// takes a step a second, and a step channel that misses two in a row
    /// still sees the next within 3 s.
    static constexpr std::int32_t kLongestGaitStepUs = 3000000;
    /// The norm as the gait features read it: at most kHighestBodyNormMs2,
    /// the most a stride lands with. A knock beyond (a phone knocking in a
    /// bag at every step, a hard heel strike) is the device hitting
    /// something, not the gait; whole, one of 16 g at each step of a walk
    /// raised its mean norm and its spread to a run's. The tracker's step
    /// channels read it too.
    static float gaitNorm(float norm) { return norm < kHighestBodyNormMs2 ? norm : kHighestBodyNormMs2; }
    /// Logger block of the statistics in both classifiers.
    static constexpr const char* kStatsBlock = "vnx_core_LdaClassifierMobile";

    using Stats = RunningStats<float, 1, 9>;

    struct LdaClassifier_Output_s
    {
        std::uint8_t classCode; ///< 0-3, or kNoDecision
        std::uint8_t unused[7];
    };

    ~LdaClassifier() override;
    LdaClassifier(const LdaClassifier&) = delete;
    LdaClassifier& operator=(const LdaClassifier&) = delete;

    /// INVALID_CONFIG for a null record or a window length of 0 or above the
    /// ring length.
    virtual int init(const vnx_ActivityClassifier_Lda_Config_s* config);
    virtual void enable(bool on) { enabled_ = on; }
    virtual void generateOutput(LdaClassifier_Output_s* out);
    virtual void reportNewMotion(const vnx_Mobile_Output_s* in) = 0;
    /// The step channel's record of the same sample: byte 12 its step flag,
    /// byte 13 the vibration channel's step flag, bytes 16-19 its position.
    virtual void reportNewStep(const vnx_StepDetector_Output_s* step) = 0;
    /// While enabled: the period (us) is kept and the warm-up restarts.
    virtual void changePeriod(std::int32_t periodUs);

    int getVersion() const { return kVersion; }
    /// period := min(period, the desired or the maximum accelerometer period).
    void applyInputPeriod(bool maximum, std::int32_t& periodUs) const;
    void resetAllStatistics();

    int featureCount() const { return featureCount_; }
    int fineClassCount() const { return fineCount_; }
    int coarseClassCount() const { return coarseCount_; }
    const float* features() const { return features_; }
    const double* fineProbabilities() const { return fine_; }
    const float* coarseProbabilities() const { return coarse_; }
    std::uint8_t currentClass() const { return class_; }
    int windowLength() const { return windowLength_; }
    /// Steps of the frame that just ended (after generateOutput): its whole
    /// steps, plus the elapsed share of the step in progress at its end,
    /// minus that at its start. A steady gait then reads at its cadence
    /// whatever the frame holds, not as 2 or 3 steps in alternate 1-s frames
    /// of a 2.4 Hz walk; over a window the shares cancel to the steps taken.
    float frameSteps() const { return frameSteps_; }

    /// Fine probabilities of the current features.
    void CalculateFineProbabilities();
    /// Coarse sums and the decision of the frame.
    void CalculateCoarseProbabilities();
    std::uint8_t CompileOutput() const { return class_; }

    /// The Gaussian score of one class: prefactor - 1/2 e' A e, e the
    /// feature vector minus the class mean, A the symmetric inverse
    /// covariance from its upper triangle.
    static float logLikelihood(const float* features, const float* mean, const float* upperTriangle,
                               float prefactor, int featureCount);

  protected:
    struct Model
    {
        const float* mean;          ///< fine classes x features
        const float* upperTriangle; ///< fine classes x triangle
        const float* prefactor;     ///< fine classes
    };

    LdaClassifier(int featureCount, int fineCount, const std::uint8_t* coarseStarts, int coarseCount,
                  int ringLength, Model model, std::int32_t maximumPeriodUs, float referenceWindowUs);

    /// Sum over the whole ring (slots beyond N stay 0).
    template <int N> static float ringSum(const float (&ring)[N])
    {
        float s = 0;
        for (float v : ring)
            s += v;
        return s;
    }

    /// One sample's step flags and position signal from the step channel:
    /// the steps of the frame and the rhythm of the last two steps.
    void countSteps(std::uint32_t stepFlags, float position);
    /// Whether the window's steps, as so many per reference window, come
    /// slower than any gait's: fewer than kFewestGaitStepsPer3S in 3 s. A
    /// device that reads a step now and then is not walking however its norm
    /// moves (a standing wearer's lift speeding up and slowing down).
    bool fewerStepsThanAnyGait(float stepsPerReferenceWindow) const
    {
        return stepsPerReferenceWindow * (kThreeSecondsUs / referenceWindowUs_) < kFewestGaitStepsPer3S;
    }
    /// Whether the window holds steps and none of them came within
    /// kLongestGaitStepUs of the step before it: steps with no walk's rhythm
    /// (a lift's start and stop, a knock now and then). A window that holds
    /// no whole step (a slow walk's 1-s frame between two steps) is left to
    /// the count of its steps.
    bool noStepHasAGaitsRhythm() const
    {
        return ringSum(loneStepsRing_) > 0.0f && ringSum(rhythmicStepsRing_) == 0.0f;
    }
    /// A count over the window's frames as so many per reference window:
    /// count * reference / (the window's span); 0 while the window holds no
    /// sample.
    float perReferenceWindow(float count) const;
    /// Time between the last two steps, as the rise of each timed it; 0
    /// before the second step.
    std::int32_t lastStepIntervalUs() const { return stepIntervalUs_; }

    /// One sample's acceleration norm as it is: for the frame's mean norm,
    /// its share of samples that move and its mean gait norm.
    void noteNorm(float norm) { noteNorm(norm, norm); }
    /// The same, with the sample judged moving or not on `movingNorm`.
    void noteNorm(float norm, float movingNorm)
    {
        normSum_ += norm;
        movingInFrame_ +=
            (movingNorm - kGravityMs2 > kMovingMs2 || kGravityMs2 - movingNorm > kMovingMs2) ? 1u : 0u;
        const float gait = gaitNorm(norm);
        frameGait_.add(gait);
        stepGait_.add(gait);
    }
    /// The frame's mean gait norm over its whole steps, from its first step
    /// to its last; over the frame when it holds fewer than two. Over a
    /// frame that ends part way through a step, the mean took that part's
    /// share of the bounce: a 1-s frame of a brisk walk at 2.6 steps a
    /// second read up to a seventh of the bounce above or below gravity,
    /// alternately, and every other frame read as a run.
    float wholeStepsMeanNorm() const;

    /// Accelerometer samples the current frame holds.
    virtual std::uint32_t samplesInFrame() const = 0;
    /// Standard deviation of the current frame's acceleration norm (0 below
    /// two samples).
    virtual float frameNormDeviation() const = 0;
    /// This frame's values into the rings at the ring index.
    virtual void storeFrame() = 0;
    virtual void computeFeatures() = 0;
    /// The kind's own statistics and counters back to empty.
    virtual void resetKindStatistics() = 0;
    /// The kind's per-frame counters after a frame.
    virtual void endFrame() = 0;
    /// The class from the coarse probabilities (after the warm-up).
    virtual std::uint8_t decide() = 0;

    bool enabled_ = false;
    std::int32_t periodUs_ = 0;
    int windowLength_ = 1; ///< N
    int framesSeen_ = 0;
    std::uint8_t steps_ = 0;
    std::uint8_t ringIndex_ = 0;
    float features_[kMaxFeatures] = {};
    double fine_[kMaxFineClasses] = {};
    float coarse_[kMaxCoarseClasses] = {};
    std::uint8_t class_ = kNoDecision;

  private:
    /// Elapsed share (0-1) of the step in progress: time since the last step
    /// over the interval of the last two; 0 without a rhythm.
    float stepPhase() const;

    const int featureCount_;
    const int fineCount_;
    std::uint8_t coarseStarts_[kMaxCoarseClasses + 1] = {};
    const int coarseCount_;
    const int ringLength_;
    const Model model_;
    const std::int32_t maximumPeriodUs_;
    const float referenceWindowUs_;
    std::int32_t sinceStepUs_ = -1;   ///< since the last step; -1 before the first
    std::int32_t stepIntervalUs_ = 0; ///< between the last two steps; 0 before the second
    std::int32_t sinceRiseUs_ = -1;   ///< since the step channel's position last rose through 0
    std::int32_t positionHeldUs_ = 0; ///< since its position last changed
    float lastPosition_ = 0;
    float phaseAtFrameStart_ = 0;
    float frameSteps_ = 0;
    /// Span of each frame in the rings (us): samples times the period.
    float frameUsRing_[kMaxRingLength] = {};
    /// Whether a body made each frame in the rings (slots beyond N stay true).
    bool bodilyRing_[kMaxRingLength] = {};
    /// Samples of each frame in the rings, and those that moved.
    float samplesRing_[kMaxRingLength] = {};
    float movingRing_[kMaxRingLength] = {};
    std::uint32_t movingInFrame_ = 0;
    /// Steps of each frame in the rings that came within kLongestGaitStepUs
    /// of the step before them, those that did not (or came first), and
    /// both of the current frame.
    float rhythmicStepsRing_[kMaxRingLength] = {};
    float loneStepsRing_[kMaxRingLength] = {};
    std::uint32_t rhythmicStepsInFrame_ = 0;
    std::uint32_t loneStepsInFrame_ = 0;
    double normSum_ = 0; ///< of the current frame, as read
    /// A sum of gait norms and their count.
    struct NormSum
    {
        double sum = 0;
        std::uint32_t samples = 0;

        void add(float norm)
        {
            sum += norm;
            ++samples;
        }
        void add(const NormSum& other)
        {
            sum += other.sum;
            samples += other.samples;
        }
    };
    NormSum frameGait_;      ///< of the current frame
    NormSum stepGait_;       ///< since the frame's last step (a step in progress)
    NormSum wholeStepsGait_; ///< from the frame's first step to its last
    bool frameHasStep_ = false;
};

} // namespace vnx::activity
