#pragma once

// Step detection shared by the phone (StepDetector) and wrist
// (StepDetectorWatch) detectors. Each runs detection channels: channel 3 on
// the norm of the acceleration ("StepRawAcc"), a second channel on a signal
// of its own (phone: channel 2, position; wrist: channel 1, rate of change
// of the norm), and a phone channel 1 as a third. A channel is a
// StepDetectorInstance: a double leaky integrator with a peak picker, whose
// StepCounter confirms only the peaks that keep a
// rhythm. While the user is on foot, getProcessedStepCount chooses which
// channel to trust and reports one step per confirmed step of that channel,
// kept apart by the shortest step spacing; otherwise the channels go on
// counting and the reported total stays. The first report takes over the
// steps the channels confirmed before the user was known to be on foot, and
// when the user is on foot again, the steps the current channel confirmed
// meanwhile are reported: in both, those of the channel's current run of
// steps (none more than the raw-silence limit apart) confirmed at most
// kLongestUnseenS before, each once. The first report waits for the
// current channel's counter to settle (StepCounter::settled). On a wrist,
// the steps it took over one each are held, and get a stride's second step
// once their channel counts strides (reportHeldStrides). While the
// phone reads running, a channel that counts a run's strides reports two
// steps for each of its steps (countStrides), one if it came a run's step
// after the channel's last or another channel reported the stride's first.
// A phone's first report under a running verdict may also take over the
// steps of a picker on the norm's rate at the run's spacing (the velocity
// channel keeps a walk's until then). The velocity channel takes a peak
// below its threshold where its confirmed rhythm puts the step
// (kRhythmThresholdShare), and there a peak closer than its spacing from
// its counter's shortest interval on.
//
// Period negotiation is the detector family's (DetectorBase): the detector
// asks for 40000 us and accepts up to the member's limit. The filters run
// at most every kShortestFilterPeriod: faster input is averaged over blocks
// of the samples nearest to it first (the channels' single-precision double
// integration lost a fifth of a slow walk's steps at 5 kHz, where one sample
// moves a position by a few units in its last place), and the counts in
// samples are counted in blocks. Enabling from
// disabled restarts the detector's own filters on the next sample; the step
// counts are cleared only by init. The owner (the activity tracker) creates
// the detector; nothing is allocated per sample.

#include <cmath>
#include <cstdint>

#include "activity/BlockAverage.h"
#include "activity/DetectorBase.h"
#include "activity/StepCounter.h"
#include "activity/StepTimeline.h"
#include "activity/gravity.h"
#include "activity/stepDetectorApi.h"
#include "log/DefaultLogger.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {

class StepDetectorInterface : public DetectorBase
{
  public:
    static constexpr int kChannels = 4;
    static constexpr int kRawChannel = 3;
    /// The channel on the rate of change of the acceleration norm: the
    /// wrist's second channel, and the phone's third.
    static constexpr int kVelocityChannel = 1;
    /// The shortest spacing of the velocity channel's steps (s) unless the
    /// user is known to run: a walk's, up to 3.3 steps a second.
    static constexpr float kNormRateSpacingS = 0.3f;
    /// No run's step lasts this long (s): a jog has about 2.5 steps a
    /// second, a run more.
    static constexpr float kLongestRunStepS = 0.42f;
    /// A channel whose period is at most this share of another's sees
    /// steps the other does not.
    static constexpr float kQuickerShare = 0.75f;
    /// A stride's step of a channel that counts strides is reported as
    /// two steps unless another channel's report came less than this share
    /// of the stride before it.
    static constexpr float kStrideReportShare = 0.75f;
    /// The share of its threshold a peak of the velocity channel needs
    /// where a confirmed rhythm (rank 3) puts the step. An arm that swings
    /// once a stride adds to the norm's rate at one foot's step and takes
    /// from it at the other's: a jog on a swinging wrist had every other
    /// peak just at the threshold, and each one that fell below it cost
    /// that step and the rhythm's next ones.
    static constexpr float kRhythmThresholdShare = 0.7f;
    /// A wrist whose arm swings once a stride hides one foot's step from
    /// every channel in a run: both see one peak a stride. What tells such
    /// a stride from a walk's step is the load the arm carries, the norm's
    /// mean above gravity (m/s^2) over kLoadTimeConstantS (carriedLoad): above
    /// kSprintLoadMs2 every rhythm slower than a run's step is a stride (a
    /// sprint's arm carries 12-20 at 3.6-4.4 steps a second; no walk comes
    /// near); above kRunLoadMs2 a rhythm of a jog's stride, from
    /// kShortestJogStrideS to two of a run's longest steps (a jog's arm
    /// carries 3.6-5, a swinging arm's brisk walk 2.3; at 2 a real purse
    /// walk's steps at such a rhythm were taken for strides, at 2.5 one
    /// walk lost steps at 25 Hz). A phone's channel that counts a run's
    /// strides goes on counting them while the load stays above
    /// kRunLoadMs2 (a pocket run's thigh carries 4.6-6) and no other
    /// channel keeps a rhythm.
    static constexpr float kLoadTimeConstantS = 2.0f;
    static constexpr float kSprintLoadMs2 = 10.0f;
    static constexpr float kRunLoadMs2 = 3.0f;
    static constexpr float kShortestJogStrideS = 0.6f;
    /// The steps a channel counts as strides in a row before the steps the
    /// first report took over from it one each are judged as strides too.
    static constexpr int kStridesJudgingHeld = 3;
    /// Peak marker of a channel record on a sample where the channel took a peak.
    static constexpr std::uint16_t kPeakMarker = 5;
    /// The shortest period the filters run at: the fastest input the step
    /// settings are fitted for (100 Hz).
    static constexpr FittedPeriod kShortestFilterPeriod{10000};
    /// Steps the channels confirm while the user is not known to be on
    /// foot are reported once the user is, if they are at most this old:
    /// the classifier's warm-up as a walk begins, its window still full of
    /// a stop as the walk goes on, or a few frames that took a walk for
    /// something else. Older ones belong to something else (a ride whose
    /// pedal strokes a channel counts).
    static constexpr float kLongestUnseenS = 10.0f;

    /// A shortest step spacing in samples of periodUs: the fewest that last
    /// it, so that a peak or a report exactly the spacing after the last is
    /// kept. A peak's time is known only to a sample: the steps of a sprint
    /// at 25 Hz (5.7 samples at 4.4 a second) fall 5 and 6 samples apart,
    /// and asking for more than the 0.2-s spacing's 5 dropped every other one.
    /// A spacing of whole samples of the rate stays that many where the
    /// period is no whole number of microseconds (0.2 s at 30 Hz, 6;
    /// counted as 7, a sprint lost a tenth of its steps).
    static std::int32_t spacingSamples(float spacingS, std::int32_t periodUs)
    {
        return samplesAtLeast(spanMicroseconds(spacingS), periodUs);
    }

    /// One channel's result; 24 bytes apart inside the detector.
    struct ChannelRecord
    {
        std::uint8_t stepFlag; ///< 1 when the channel took a peak in this sample
        std::uint8_t padding0;
        std::uint16_t peakMarker;      ///< kPeakMarker when the channel took a peak in this sample
        std::uint16_t intervalSamples; ///< interval of the last counted step
        std::uint16_t padding1;
        std::uint32_t total;        ///< confirmed steps of the channel
        std::uint32_t stepFlagWord; ///< the step flag again, as a word
        float position;             ///< the channel's position signal
        std::uint32_t padding2;
    };

    /// One detection channel: a double leaky integrator of its input with a
    /// peak picker. A peak is a local maximum of the position signal above
    /// the threshold, at least the minimum spacing after the previous one;
    /// the picker is then disarmed until a valley below a tenth of the last
    /// window's minimum (in magnitude) has been seen.
    class StepDetectorInstance
    {
        VNX_LOG_DEFAULT_BLOCK("vnx_core_StepDetectorInterface");

      public:
        StepDetectorInstance();
        ~StepDetectorInstance();
        StepDetectorInstance(const StepDetectorInstance&) = delete;
        StepDetectorInstance& operator=(const StepDetectorInstance&) = delete;

        void init(float toleranceS, float timeConstantS, float minSpacingS, float threshold);
        void setInputPeriod(std::int32_t periodUs);
        /// A new shortest spacing of the peaks and the counted steps; the
        /// filters and the counter's history stay (call after setInputPeriod).
        void setMinSpacing(float minSpacingS);
        /// Peaks must lie a whole sample beyond the minimum spacing, as the
        /// gait tables' channels were fitted to count them (call after
        /// setInputPeriod).
        void keepFittedSpacing() { refractorySamples_ = samplesWithin(minSpacingS_, dtS_) + 1; }
        /// Where a confirmed rhythm puts the step, a peak from
        /// kRhythmThresholdShare of the threshold on is taken (call after init).
        void followRhythmBelowThreshold() { rhythmThreshold_ = kRhythmThresholdShare * threshold_; }
        /// The next input x is taken as no change: a restart is no step.
        void restart(float x) { previousInput_ = x; }
        void process(float x, ChannelRecord& record);

        int getChannelRank() const { return counter_.rank(); }
        float getAverageChannelPeriod() const { return counter_.averagePeriod(); }
        /// Samples since the last counted step, plus one.
        std::int32_t getSampleSinceLastStep() const { return samplesSinceCountedStep_ + 1; }

        const StepCounter& counter() const { return counter_; }

      private:
        /// Whether a peak `interval` samples after the last is far enough
        /// from it: the minimum spacing, or in a confirmed rhythm the
        /// counter's shortest interval where the rhythm puts the step.
        bool spacedFromPeak(std::int32_t interval) const;

        float threshold_ = 0;
        float rhythmThreshold_ = 0; ///< a peak's threshold in a confirmed rhythm
        float timeConstantS_ = 0;
        float minSpacingS_ = 0;
        float alpha_ = 0;
        float gain_ = 0;
        float dtS_ = 0;
        std::int32_t periodUs_ = 0;
        std::int32_t refractorySamples_ = 0; ///< R, the minimum spacing in samples
        std::int32_t windowSamples_ = 0;     ///< N, samples in 1.5 s
        float highPass_ = 0;
        float previousInput_ = 0;
        float velocity_ = 0;
        float position_ = 0;
        float p1_ = 0; ///< position one sample back
        float p2_ = 0; ///< position two samples back
        float runningMinimum_ = 0;
        float lastMinimum_ = 0; ///< minimum of the last complete window
        std::int32_t samplesSincePeak_ = 0;
        std::int32_t windowCount_ = 0;
        std::int32_t samplesSinceCountedStep_ = 0;
        std::int32_t samplesSinceRhythmCrossing_ = 0; ///< since the position rose through rhythmThreshold_
        bool armed_ = true;
        StepCounter counter_;
    };

    StepDetectorInterface(DetectorId id, int secondChannel, const char* secondName);
    ~StepDetectorInterface() override;

    /// Disabled, filters to restart, total 0, channel 3 current; INVALID_CONFIG
    /// for a null record.
    virtual int init(const vnx_StepDetectorConfig_s* config);
    virtual int enableOutputPeriodsAndDeriveInputPeriods(std::int32_t outputPeriod,
                                                         vnx_Mobile_VirtualSensorPeriods_s* periods);
    virtual int setInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s* periods);
    /// 3 (with changed 0 and the current total) when disabled or without a
    /// new accelerometer sample or with a damaged one (dropped, counted);
    /// else 0. INVALID_PARAMETER for null records.
    virtual int process(const vnx_Mobile_Output_s* in, std::uint8_t activity, vnx_StepDetector_Output_s* out,
                        std::uint8_t* flag);
    virtual int getEffectiveOutputPeriods(const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                          std::int32_t* outputPeriod);
    /// Chooses the channel to trust and reports its new steps; the reported total.
    virtual std::uint32_t getProcessedStepCount(std::uint8_t activity);
    virtual int getVersion() const { return member().version; }

    const ChannelRecord& channel(int c) const { return channels_[c]; }
    int currentChannel() const { return current_; }
    /// Input samples averaged into one filter sample.
    std::int32_t blockSamples() const { return input_.samples(); }

  protected:
    static float accelerationNorm(const float* a)
    {
        return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    }

    struct Settings
    {
        float timeConstantS = 0;
        float rawThreshold = 0;
        float toleranceS = 0;
        float minSpacingS = 0;
        float velocityThreshold = 0;
        float positionThreshold = 0;
        float reportFraction = 0;
        float keepRatio = 0;
        float rawSilenceS = 0;
    };

    /// The detector's own filters start from the sample `a`.
    virtual void restartFilters(const float* a) = 0;
    /// The second channel's input for the sample `a`.
    virtual float secondChannelSample(const float* a) = 0;
    /// The rate of change of the acceleration norm since the last call, per second.
    float normRate(float norm)
    {
        const float rate = (norm - previousNorm_) * rateHz_;
        previousNorm_ = norm;
        return rate;
    }
    /// The threshold of the second channel.
    virtual float secondThreshold(const Settings& settings) const = 0;

    void onEnabled(bool wasEnabled) override;
    void onInputPeriod(std::int32_t periodUs, std::int32_t previousPeriodUs) override;

    Settings settings_;
    float dtS_ = 0;
    float rateHz_ = 0;    ///< 1/dt
    float axisAlpha_ = 0; ///< factor of the detector's own high-pass filters (time constant 4 tau)
    float axisGain_ = 0;

  private:
    /// The instance of the velocity channel: its own or the second channel.
    StepDetectorInstance& velocityInstance() { return ownVelocity_ ? velocity_ : second_; }
    /// The instance that feeds channel c; nullptr for a channel none feeds.
    const StepDetectorInstance* instanceOf(int c) const;
    /// The steps to report for a counted step of channel c, which reports
    /// stepsPerPeak for each and whose (halved, for strides) period is
    /// stepPeriod samples.
    int stepsOfStride(int c, int stepsPerPeak, float stepPeriod) const;
    /// Reports `steps` steps of one counted step of channel c.
    void reportStep(int c, int steps);
    /// Whether the classifier's `activity` is a running verdict the step
    /// channels may act on: only the phone's (the wrist's reads the pocket
    /// walks of real recordings as runs).
    bool trustsRunning(std::uint8_t activity) const;
    /// The velocity channel's shortest step spacing while the classifier
    /// reads `activity`.
    float normRateSpacing(std::uint8_t activity) const;
    /// While the user runs, halves the period of each channel that counts
    /// strides and sets its steps per counted step to 2 (else 1).
    void countStrides(std::uint8_t activity, const int* rank, float* period, int* stepsPerPeak);
    /// The norm's mean above gravity (m/s^2): the load the device carries.
    float carriedLoad() const { return meanNorm_ - kGravityMs2; }
    /// On a wrist, whatever the verdict, halves the period of each channel
    /// whose rhythm is a run's stride under the load of a run's arm
    /// (kSprintLoadMs2, kRunLoadMs2) and sets its steps per counted step to 2.
    void countLoadedStrides(const int* rank, float* period, int* stepsPerPeak) const;
    /// Whether a wrist's rhythm of periodS seconds under `load` is a run's
    /// stride (kSprintLoadMs2, kRunLoadMs2).
    static bool isLoadedStride(float periodS, float load)
    {
        if (periodS <= kLongestRunStepS)
            return false;
        const bool jogStride = periodS >= kShortestJogStrideS && periodS <= 2.0f * kLongestRunStepS;
        return load > kSprintLoadMs2 || (load > kRunLoadMs2 && jogStride);
    }
    /// Notes the channel whose steps the first report took over, one each.
    void holdTakenOver(std::uint32_t takenOver);
    /// Once the held channel has counted kStridesJudgingHeld steps in a row
    /// as strides, reports the second step of each held step that came a
    /// stride after the one before it.
    void reportHeldStrides(const int* stepsPerPeak);
    /// Channel c counts strides: its period halved, two steps a peak.
    static void countAsStrides(int c, float* period, int* stepsPerPeak)
    {
        period[c] *= 0.5f;
        stepsPerPeak[c] = 2;
    }
    /// An interval counted in blocks as input samples, at most 65535.
    std::uint16_t intervalInSamples(std::uint16_t blocks) const;
    bool changed(int c) const { return channels_[c].total != savedTotals_[c]; }
    /// A step of channel c after silenceSamples without one: beyond the
    /// raw-silence limit it starts the channel's new run of steps.
    void noteRunStart(int c, std::int32_t silenceSamples);
    /// Notes a change of a channel's total from `before` on its timeline,
    /// and the start of its new run of steps after silenceSamples without one.
    void noteRunStart(StepTimeline& timeline, std::uint32_t& runStart, std::uint32_t before,
                      std::int32_t silenceSamples) const;
    /// Channel c's steps since its total was `from` that the user has not
    /// seen yet and may: those of its current run of steps confirmed at
    /// most kLongestUnseenS ago.
    std::uint32_t unseenSteps(int c, std::uint32_t from) const;
    /// The same for a channel of the given timeline, run start and total.
    std::uint32_t unseenSteps(const StepTimeline& timeline, std::uint32_t runStart, std::uint32_t total,
                              std::uint32_t from) const;
    /// The unseen steps of the norm's rate at a run's spacing, for frames
    /// that read running: 0 unless the classifier reads running and that
    /// picker keeps a confirmed rhythm.
    std::uint32_t unseenRunSteps(std::uint8_t activity) const;
    /// Follows the activity: on a return to on foot, reports the unseen
    /// steps the current channel confirmed meanwhile.
    void followActivity(bool onFoot);

    const int secondChannel_;
    BlockAverage<3> input_;
    StepDetectorInstance raw_;
    StepDetectorInstance second_;
    /// The velocity channel of a detector whose second channel is another:
    /// a phone swung in the hand, whose norm keeps the steps' rhythm while
    /// its own swing hides them from the raw and position channels.
    StepDetectorInstance velocity_;
    const bool ownVelocity_;
    /// The norm's rate at a run's spacing whatever the verdict (beside a
    /// detector's own velocity channel): until the classifier first reads
    /// running, the velocity channel keeps a walk's spacing and takes
    /// every other step of a run; the steps of those frames are this one's.
    StepDetectorInstance runVelocity_;
    ChannelRecord runVelocityRecord_ = {};
    StepTimeline runVelocityTimeline_;
    std::uint32_t runVelocityRunStart_ = 0;
    float previousNorm_ = 0;
    float meanNorm_ = 0;  ///< the norm's mean over about kLoadTimeConstantS
    float normAlpha_ = 0; ///< its per-sample factor
    bool resetPending_ = true;
    ChannelRecord channels_[kChannels] = {};
    std::uint32_t savedTotals_[kChannels] = {};
    std::uint32_t runStart_[kChannels] = {}; ///< a channel's total when its current run of steps began
    StepTimeline timelines_[kChannels];
    std::int64_t filterSample_ = 0;         ///< filter samples processed
    std::int32_t longestUnseenSamples_ = 0; ///< kLongestUnseenS in filter samples
    int current_ = kRawChannel;
    std::uint32_t total_ = 0;
    std::int32_t samplesSinceReport_ = 0;
    int lastReporter_ = -1; ///< the channel of the last report; -1 before any
    std::int32_t reportHistory_[StepCounter::kHistory] = {}; ///< spacing of the reports, newest last
    bool onFoot_ = false;
    bool stridesKept_[kChannels] = {}; ///< the channel counted strides at its last change
    std::uint32_t totalsOffFoot_[kChannels] = {}; ///< each channel's total when the user left on foot
    /// The channel whose steps from heldFrom_ to heldTo_ the first report
    /// took over one each, before its stride rule was judged; -1 for none.
    int heldChannel_ = -1;
    std::uint32_t heldFrom_ = 0;
    std::uint32_t heldTo_ = 0;
    int heldStrides_ = 0; ///< the held channel's steps in a row counted as strides since
};

static_assert(sizeof(StepDetectorInterface::ChannelRecord) == 24);

} // namespace vnx::activity
