#include "activity/StepDetectorInterface.h"

#include <algorithm>
#include <cmath>

#include "activity/ActivityClassifier.h"
#include "common/NodeManager.h"
#include "common/statusCode.h"
#include "numerics/fixedPoint.h"
#include "numerics/sampleRate.h"

namespace vnx::activity {


StepDetectorInterface::StepDetectorInterface(DetectorId id, int secondChannel, const char* secondName)
    : DetectorBase(id), secondChannel_(secondChannel), ownVelocity_(secondChannel != kVelocityChannel)
{
    NodeManager& nodes = NodeManager::getInstance();
    nodes.addNode(this, &raw_, NodeInterface::NODE_SUBNODE, "StepRawAcc");
    nodes.addNode(this, &second_, NodeInterface::NODE_SUBNODE, secondName);
    if (ownVelocity_) {
        nodes.addNode(this, &velocity_, NodeInterface::NODE_SUBNODE, "StepVel");
        nodes.addNode(this, &runVelocity_, NodeInterface::NODE_SUBNODE, "StepVelRun");
    }
}

StepDetectorInterface::~StepDetectorInterface() = default;

int StepDetectorInterface::init(const vnx_StepDetectorConfig_s* config)
{
    if (config == nullptr)
        return VNX_STATUS_INVALID_CONFIG;
    const vnx_StepDetectorConfig_s& c = *config;
    settings_.timeConstantS = fptToFloat32(c.timeConstantQ30, 30);
    settings_.rawThreshold = fptToFloat32(c.rawThresholdQ31, 31);
    settings_.toleranceS = fptToFloat32(c.toleranceQ31, 31);
    settings_.minSpacingS = fptToFloat32(c.minSpacingQ31, 31);
    settings_.velocityThreshold = fptToFloat32(c.velocityThresholdQ31, 31);
    settings_.positionThreshold = fptToFloat32(c.positionThresholdQ31, 31);
    settings_.reportFraction = fptToFloat32(c.reportFractionQ31, 31);
    settings_.keepRatio = fptToFloat32(c.keepRatioQ30, 30);
    settings_.rawSilenceS = fptToFloat32(c.rawSilenceQ28, 28);

    const float velocitySpacingS = normRateSpacing(0);
    raw_.init(settings_.toleranceS, settings_.timeConstantS, settings_.minSpacingS, settings_.rawThreshold);
    second_.init(settings_.toleranceS, settings_.timeConstantS,
                 ownVelocity_ ? settings_.minSpacingS : velocitySpacingS, secondThreshold(settings_));
    velocity_.init(settings_.toleranceS, settings_.timeConstantS, velocitySpacingS,
                   settings_.velocityThreshold);
    velocityInstance().followRhythmBelowThreshold();
    runVelocity_.init(settings_.toleranceS, settings_.timeConstantS, settings_.minSpacingS,
                      settings_.velocityThreshold);
    runVelocity_.followRhythmBelowThreshold();
    runVelocityRecord_ = ChannelRecord{};
    runVelocityRunStart_ = 0;
    runVelocityTimeline_.clear();

    resetNegotiation();
    dtS_ = rateHz_ = axisAlpha_ = axisGain_ = 0;
    input_ = {};
    resetPending_ = true;
    for (int c = 0; c < kChannels; ++c) {
        channels_[c] = ChannelRecord{};
        savedTotals_[c] = 0;
        runStart_[c] = 0;
        timelines_[c].clear();
        stridesKept_[c] = false;
    }
    heldChannel_ = -1;
    filterSample_ = 0;
    current_ = kRawChannel;
    total_ = 0;
    samplesSinceReport_ = 0;
    lastReporter_ = -1;
    onFoot_ = false;
    for (std::uint32_t& t : totalsOffFoot_)
        t = 0;
    for (std::int32_t& spacing : reportHistory_)
        spacing = 0;
    return VNX_STATUS_SUCCESS;
}

int StepDetectorInterface::enableOutputPeriodsAndDeriveInputPeriods(
    std::int32_t outputPeriod, vnx_Mobile_VirtualSensorPeriods_s* periods)
{
    if (periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return DetectorBase::enableOutputPeriodsAndDeriveInputPeriods(outputPeriod, *periods);
}

int StepDetectorInterface::setInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s* periods)
{
    if (periods == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return DetectorBase::setInputPeriods(*periods);
}

int StepDetectorInterface::getEffectiveOutputPeriods(const vnx_Mobile_VirtualSensorPeriods_s* periods,
                                                     std::int32_t* outputPeriod)
{
    if (periods == nullptr || outputPeriod == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    return DetectorBase::getEffectiveOutputPeriods(*periods, *outputPeriod);
}

void StepDetectorInterface::onEnabled(bool wasEnabled)
{
    if (!wasEnabled) {
        resetPending_ = true;
        input_.restart();
    }
}

void StepDetectorInterface::onInputPeriod(std::int32_t periodUs, std::int32_t /*previousPeriodUs*/)
{
    input_.setPeriod(kShortestFilterPeriod, periodUs);
    const auto blockUs = static_cast<std::int32_t>(input_.blockUs());
    dtS_ = periodSeconds(blockUs);
    rateHz_ = 1.0f / dtS_;
    axisAlpha_ = leakFactor(4.0f * settings_.timeConstantS, dtS_);
    axisGain_ = (axisAlpha_ + 1.0f) * 0.5f;
    normAlpha_ = leakFactor(kLoadTimeConstantS, dtS_);
    velocity_.setInputPeriod(blockUs);
    raw_.setInputPeriod(blockUs);
    second_.setInputPeriod(blockUs);
    runVelocity_.setInputPeriod(blockUs);
    longestUnseenSamples_ = roundWindowLength(kLongestUnseenS * rateHz_);
}

int StepDetectorInterface::process(const vnx_Mobile_Output_s* in, std::uint8_t activity,
                                   vnx_StepDetector_Output_s* out, std::uint8_t* flag)
{
    if (in == nullptr || out == nullptr || flag == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *flag = 0;
    out->timeUs = in->timeUs;
    // A damaged sample is answered as a record without one (and counted).
    if (!isEnabled() || !takesSample(*in)) {
        out->changed = 0;
        out->totalSteps = total_;
        return VNX_STATUS_ASYNC_PENDING;
    }
    float a[3];
    if (!input_.add(in->accelerometer, a)) {
        // Within a block: nothing new, no peak.
        out->changed = 0;
        out->peakMarker = 0;
        out->intervalSamples = intervalInSamples(channels_[current_].intervalSamples);
        out->totalSteps = total_;
        out->rawStepFlags = 0;
        out->rawPosition = channels_[kRawChannel].position;
        return VNX_STATUS_SUCCESS;
    }
    velocityInstance().setMinSpacing(normRateSpacing(activity));
    const bool restart = resetPending_;
    if (restart) {
        previousNorm_ = accelerationNorm(a);
        meanNorm_ = previousNorm_;
        restartFilters(a);
        resetPending_ = false;
    }
    for (int c = 0; c < kChannels; ++c)
        savedTotals_[c] = channels_[c].total;
    const std::int32_t rawSilence = raw_.getSampleSinceLastStep();
    const std::int32_t secondSilence = second_.getSampleSinceLastStep();
    const std::int32_t velocitySilence = velocity_.getSampleSinceLastStep();
    const float norm = accelerationNorm(a);
    meanNorm_ = normAlpha_ * meanNorm_ + (1.0f - normAlpha_) * norm;
    const float second = secondChannelSample(a);
    const float velocity = ownVelocity_ ? normRate(norm) : 0.0f;
    // The channels' own filters see the first sample after a restart as no
    // change: a step from nothing to gravity is no step of the user.
    if (restart) {
        raw_.restart(norm);
        second_.restart(second);
        velocity_.restart(velocity);
        runVelocity_.restart(velocity);
    }
    raw_.process(norm, channels_[kRawChannel]);
    second_.process(second, channels_[secondChannel_]);
    ++filterSample_;
    noteRunStart(kRawChannel, rawSilence);
    noteRunStart(secondChannel_, secondSilence);
    if (ownVelocity_) {
        velocity_.process(velocity, channels_[kVelocityChannel]);
        noteRunStart(kVelocityChannel, velocitySilence);
        const std::int32_t runVelocitySilence = runVelocity_.getSampleSinceLastStep();
        const std::uint32_t before = runVelocityRecord_.total;
        runVelocity_.process(velocity, runVelocityRecord_);
        if (runVelocityRecord_.total != before)
            noteRunStart(runVelocityTimeline_, runVelocityRunStart_, before, runVelocitySilence);
    }

    const std::uint32_t previous = total_;
    getProcessedStepCount(activity);
    const ChannelRecord& current = channels_[current_];
    const ChannelRecord& raw = channels_[kRawChannel];
    out->changed = total_ != previous ? 1 : 0;
    out->peakMarker = current.peakMarker;
    out->intervalSamples = intervalInSamples(current.intervalSamples);
    out->totalSteps = total_;
    out->rawStepFlags = raw.stepFlagWord;
    out->rawPosition = raw.position;
    return VNX_STATUS_SUCCESS;
}

std::uint16_t StepDetectorInterface::intervalInSamples(std::uint16_t blocks) const
{
    const auto samples = static_cast<std::int64_t>(blocks) * input_.samples();
    return static_cast<std::uint16_t>(samples < 0xFFFF ? samples : 0xFFFF);
}

void StepDetectorInterface::noteRunStart(int c, std::int32_t silenceSamples)
{
    if (changed(c))
        noteRunStart(timelines_[c], runStart_[c], savedTotals_[c], silenceSamples);
}

void StepDetectorInterface::noteRunStart(StepTimeline& timeline, std::uint32_t& runStart,
                                         std::uint32_t before, std::int32_t silenceSamples) const
{
    timeline.note(filterSample_, before);
    if (static_cast<float>(silenceSamples) * dtS_ >= settings_.rawSilenceS)
        runStart = before;
}

std::uint32_t StepDetectorInterface::unseenSteps(int c, std::uint32_t from) const
{
    return unseenSteps(timelines_[c], runStart_[c], channels_[c].total, from);
}

std::uint32_t StepDetectorInterface::unseenSteps(const StepTimeline& timeline, std::uint32_t runStart,
                                                 std::uint32_t total, std::uint32_t from) const
{
    const std::uint32_t aged = timeline.totalAt(filterSample_ - longestUnseenSamples_, total);
    const std::uint32_t first = std::max({from, runStart, aged});
    return total > first ? total - first : 0;
}

std::uint32_t StepDetectorInterface::unseenRunSteps(std::uint8_t activity) const
{
    if (!trustsRunning(activity) || runVelocity_.getChannelRank() != 3)
        return 0;
    return unseenSteps(runVelocityTimeline_, runVelocityRunStart_, runVelocityRecord_.total, 0);
}

float StepDetectorInterface::normRateSpacing(std::uint8_t activity) const
{
    // The norm's rate also swings with the bumps within a step (a phone in
    // a trouser pocket): closer than a walk's steps, the channel took about
    // three of them for every two steps, and its shorter period made it the
    // channel to follow. It keeps a walk's spacing however short the
    // configuration's until the classifier reads running: a run of 3.3 or
    // more steps a second whose norm rises once a stride (a pocket at some
    // thigh phases) has its steps only on this channel, and a run's step
    // is one bump, not a walk's heel and toe. Only the
    // phone's running verdict is trusted for it: the wrist's takes the
    // pocket walks of real recordings for runs, whose bumps then counted
    // 18 % over.
    if (trustsRunning(activity))
        return settings_.minSpacingS;
    return std::max(settings_.minSpacingS, kNormRateSpacingS);
}

const StepDetectorInterface::StepDetectorInstance* StepDetectorInterface::instanceOf(int c) const
{
    if (c == kRawChannel)
        return &raw_;
    if (c == secondChannel_)
        return &second_;
    return ownVelocity_ && c == kVelocityChannel ? &velocity_ : nullptr;
}

bool StepDetectorInterface::trustsRunning(std::uint8_t activity) const
{
    return ownVelocity_ && activity == kActivityRunning;
}

void StepDetectorInterface::countStrides(std::uint8_t activity, const int* rank, float* period,
                                         int* stepsPerPeak)
{
    for (int c = 0; c < kChannels; ++c)
        stepsPerPeak[c] = 1;
    if (!ownVelocity_) {
        countLoadedStrides(rank, period, stepsPerPeak);
        return;
    }
    if (!trustsRunning(activity)) {
        for (bool& kept : stridesKept_)
            kept = false;
        return;
    }
    // A phone in a trouser pocket turns with the thigh once a stride, and
    // at some thigh phases the swing, not the footfalls, shapes every
    // channel: the raw one keeps a steady rhythm of one peak a stride, and
    // the others, which see the steps between, miss a third of them and
    // fall out of rhythm. Each of such a run's strides is two steps. A
    // rhythm slower than any run's steps tells a channel that counts
    // strides, if another channel finds steps quicker than it: the frames
    // of a walk the classifier takes for a run seldom show such a pair (on
    // real recordings the rule moved two walks by a step each).
    float quickest = 0;
    int inRhythm = 0;
    for (int c = 0; c < kChannels; ++c) {
        if (rank[c] > 0 && period[c] > 0 && (quickest == 0 || period[c] < quickest))
            quickest = period[c];
        inRhythm += rank[c] == 3 ? 1 : 0;
    }
    for (int c = 0; c < kChannels; ++c) {
        // Once a channel counts strides, it goes on while its rhythm and the
        // run's load last and no other channel is in rhythm: the channels
        // that see the steps between fall out of rhythm now and then, and
        // until one came back the stride channel's steps counted one a
        // stride (a pocket run's worst cell kept 74 % of its steps). Real
        // walks the phone reads running carry less (with no load bound four
        // pocket and purse walks gained 1-5 steps); while another channel
        // keeps a rhythm, a 3.2-steps-a-second run went a step over.
        const bool slow = rank[c] == 3 && period[c] * dtS_ > kLongestRunStepS;
        const bool quicker = quickest <= kQuickerShare * period[c];
        const bool alone = inRhythm == 1;
        stridesKept_[c] = slow && (quicker || (stridesKept_[c] && alone && carriedLoad() > kRunLoadMs2));
        if (stridesKept_[c])
            countAsStrides(c, period, stepsPerPeak);
    }
}

void StepDetectorInterface::countLoadedStrides(const int* rank, float* period, int* stepsPerPeak) const
{
    // The wrist's running verdict is not trusted (it reads real pocket
    // walks as runs), and a jog on a swinging wrist often reads walking:
    // the load decides, and a channel's own rhythm.
    const float load = carriedLoad();
    for (int c = 0; c < kChannels; ++c) {
        if (rank[c] == 3 && isLoadedStride(period[c] * dtS_, load))
            countAsStrides(c, period, stepsPerPeak);
    }
}

void StepDetectorInterface::holdTakenOver(std::uint32_t takenOver)
{
    heldChannel_ = -1;
    heldStrides_ = 0;
    if (ownVelocity_ || takenOver == 0)
        return;
    for (int c = 0; c < kChannels; ++c) {
        if (instanceOf(c) != nullptr && unseenSteps(c, 0) == takenOver) {
            heldChannel_ = c;
            heldTo_ = channels_[c].total;
            heldFrom_ = heldTo_ - takenOver;
            return;
        }
    }
}

void StepDetectorInterface::reportHeldStrides(const int* stepsPerPeak)
{
    // A jog's first strides on a swinging wrist come before the load and
    // the rhythm confirm them as strides, and the first report took them
    // over one each (12 or so of a 40-s jog's 113 steps lost). Once the
    // channel counts strides, each held step that came a stride after the
    // one before it gets its second step, once; a step after a gap (a
    // missed peak, the run's first) stays one. Such steps must be most of
    // the held ones: a channel that saw every step of a 3.2-steps-a-second
    // run and missed one had a single stride among them, and its doubling
    // put a cell over the truth. The rule must hold over a few of the
    // channel's steps in a row first: a walk on a swinging
    // wrist whose steps knock at 22 g lifted the load over a sprint's for
    // one step, and its held steps, a walk's 0.55 s apart, went 8 over.
    // Held steps older than the take-over's age, or of an earlier run of
    // the channel, are left.
    const int c = heldChannel_;
    if (c < 0 || !changed(c))
        return;
    heldStrides_ = stepsPerPeak[c] == 2 ? heldStrides_ + 1 : 0;
    if (heldStrides_ < kStridesJudgingHeld)
        return;
    heldChannel_ = -1;
    const StepTimeline& timeline = timelines_[c];
    const std::uint32_t aged = timeline.totalAt(filterSample_ - longestUnseenSamples_, channels_[c].total);
    const std::uint32_t from = std::max({heldFrom_, runStart_[c], aged});
    const float load = carriedLoad();
    const std::uint32_t strides =
        timeline.stepsSpaced(from, heldTo_, channels_[c].total, [&](std::int64_t spacing) {
            return isLoadedStride(static_cast<float>(spacing) * dtS_, load);
        });
    const std::uint32_t spaced =
        timeline.stepsSpaced(from, heldTo_, channels_[c].total, [](std::int64_t) { return true; });
    if (2 * strides > spaced)
        total_ += strides;
}

int StepDetectorInterface::stepsOfStride(int c, int stepsPerPeak, float stepPeriod) const
{
    if (stepsPerPeak != 2)
        return stepsPerPeak;
    // The period is the mean of the newest intervals: a channel whose peaks
    // fall a stride, then a step apart has a stride's mean, but the peak a
    // step after the last is one step (a pocket run of 3.2 steps a second
    // whose peaks came 0.48 s then 0.2 s apart counted each as two).
    const StepDetectorInstance* instance = instanceOf(c);
    if (instance != nullptr &&
        static_cast<float>(instance->counter().newestInterval()) * dtS_ <= kLongestRunStepS)
        return 1;
    // Another channel that sees every step may have reported this stride's
    // first step: then only its second is left (a pocket run whose channels
    // took turns counted a step twice now and then).
    if (lastReporter_ != c &&
        static_cast<float>(samplesSinceReport_) < kStrideReportShare * 2.0f * stepPeriod)
        return 1;
    return 2;
}

void StepDetectorInterface::reportStep(int c, int steps)
{
    lastReporter_ = c;
    total_ += static_cast<std::uint32_t>(steps);
    for (int k = 0; k + 1 < StepCounter::kHistory; ++k)
        reportHistory_[k] = reportHistory_[k + 1];
    reportHistory_[StepCounter::kHistory - 1] = samplesSinceReport_;
    samplesSinceReport_ = 0;
}

void StepDetectorInterface::followActivity(bool onFoot)
{
    if (!onFoot) {
        if (onFoot_) {
            for (int c = 0; c < kChannels; ++c)
                totalsOffFoot_[c] = savedTotals_[c];
        }
        onFoot_ = false;
        return;
    }
    const bool returning = !onFoot_ && reportHistory_[StepCounter::kHistory - 1] != 0;
    onFoot_ = true;
    if (!returning)
        return;
    // The classifier took a few frames of the walk for something else, or
    // its window still held a stop as the walk went on: the steps the
    // current channel confirmed meanwhile, this sample's among them, are
    // the user's. The report spacing runs from the last of them, so the
    // other channel's peak of that footfall is not reported again.
    const int c = current_;
    const std::uint32_t unseen = unseenSteps(c, totalsOffFoot_[c]);
    if (unseen == 0)
        return;
    total_ += unseen;
    const std::int64_t since = filterSample_ - timelines_[c].lastChange();
    samplesSinceReport_ = static_cast<std::int32_t>(std::min<std::int64_t>(since, INT32_MAX));
}

std::uint32_t StepDetectorInterface::getProcessedStepCount(std::uint8_t activity)
{
    ++samplesSinceReport_;
    followActivity(ActivityClassifier::isOnFoot(activity));
    bool anyChanged = false;
    for (int c = 0; c < kChannels; ++c)
        anyChanged = anyChanged || changed(c);
    if (!anyChanged || !ActivityClassifier::isOnFoot(activity))
        return total_;

    // Rank and average period of each channel; 0 for those no instance feeds.
    int rank[kChannels] = {};
    float period[kChannels] = {};
    const StepDetectorInstance* instances[kChannels] = {};
    int topRank = 0;
    for (int c = 0; c < kChannels; ++c) {
        instances[c] = instanceOf(c);
        if (instances[c] == nullptr)
            continue;
        rank[c] = instances[c]->getChannelRank();
        period[c] = instances[c]->getAverageChannelPeriod();
        topRank = rank[c] > topRank ? rank[c] : topRank;
    }
    int stepsPerPeak[kChannels] = {};
    countStrides(activity, rank, period, stepsPerPeak);

    // The channel of the highest rank; among equal ranks the one of the
    // shortest period (a channel that sees one peak per stride has twice
    // the period of one that sees every step), the second channel first,
    // the raw one last. No rank at all: channel 0, every channel eligible.
    int chosen = 0;
    unsigned eligible = 0xFu;
    if (topRank != 0) {
        eligible = 0;
        const int byPreference[] = {secondChannel_, kVelocityChannel, kRawChannel};
        for (int c : byPreference) {
            if (instances[c] == nullptr || rank[c] != topRank || (eligible & (1u << c)) != 0)
                continue;
            if (eligible == 0 || period[c] < period[chosen])
                chosen = c;
            eligible |= 1u << c;
        }
    }
    const float bestPeriod = period[chosen];

    // Reports at least the minimum spacing apart, and more than the given
    // fraction of the best period (read after a take-over restarts the spacing).
    const auto periodSpacing = static_cast<std::int32_t>(std::floor(bestPeriod * settings_.reportFraction));
    const std::int32_t minimumSpacing =
        spacingSamples(settings_.minSpacingS, static_cast<std::int32_t>(input_.blockUs()));
    const auto spaced = [&] {
        return samplesSinceReport_ >= minimumSpacing && samplesSinceReport_ > periodSpacing;
    };
    const float rawSilenceS = static_cast<float>(raw_.getSampleSinceLastStep()) * dtS_;
    const bool rawActive = rawSilenceS < settings_.rawSilenceS;

    std::uint32_t largestRun = 0;
    for (int c = 0; c < kChannels; ++c) {
        if ((eligible & (1u << c)) != 0)
            largestRun = std::max(largestRun, unseenSteps(c, 0));
    }
    largestRun = std::max(largestRun, unseenRunSteps(activity));

    // A best period of 0 fails the keep test (the ratio is not finite).
    const bool keep = rank[current_] == 3 && period[current_] / bestPeriod < settings_.keepRatio;
    if (!keep)
        current_ = chosen;
    if (reportHistory_[StepCounter::kHistory - 1] == 0) {
        // The current channel's counter may still confirm several of its
        // first peaks at once (its one-time correction): each later change
        // is reported as one step, so the take-over waits for that. A
        // wrist reads walking within a few steps and took over 1 step
        // where the next sample confirmed 4.
        if (instances[current_] != nullptr && !instances[current_]->counter().settled())
            return total_;
        // Nothing reported yet: take over what the channels have confirmed
        // in their current run of steps, whichever channel stays current, so
        // the steps taken before the user was known to be on foot are not
        // lost. Steps before the channel's last silence beyond the raw-
        // silence limit belong to something else (a tap now and then), and
        // so do steps confirmed longer than kLongestUnseenS ago: neither is
        // taken over.
        total_ = largestRun;
        holdTakenOver(largestRun);
        reportHistory_[StepCounter::kHistory - 1] = samplesSinceReport_;
        samplesSinceReport_ = 0;
    }
    reportHeldStrides(stepsPerPeak);
    if (keep) {
        // The kept channel is in a confirmed rhythm (rank 3): each of its
        // steps is one report, whatever the raw channel does. Reporting on
        // any eligible channel's step let two channels whose peaks fall half
        // a step apart report every step twice (a phone in a trouser pocket
        // at 1.2 steps a second counted 177 of 144), and waiting for the raw
        // channel dropped the steps of a run whose hard strikes broke the
        // raw channel's rhythm while the kept one counted every step.
        if (spaced() && changed(current_))
            reportStep(current_, stepsOfStride(current_, stepsPerPeak[current_], period[current_]));
        return total_;
    }
    if (changed(chosen) && spaced() && rawActive)
        reportStep(chosen, stepsOfStride(chosen, stepsPerPeak[chosen], period[chosen]));
    return total_;
}

} // namespace vnx::activity
