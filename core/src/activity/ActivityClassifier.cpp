/*
 * Combines an LDA motion classifier (phone or watch kind, built in place in a fixed slot) with
 * in-vehicle vibration and acceleration, tilt and stair detectors into one activity filter. Calls
 * run in order: init checks the config, enableOutputPeriodsAndDeriveInputPeriods picks components
 * from the requested classes and negotiates sensor periods, setInputPeriods fixes the
 * accelerometer period and the samples per frame, then process takes samples. Each frame of
 * accelerometer samples gathers every component's output as evidence for the probability filter.
 * reportPressure feeds the stair detector with the LDA activity of the last frame.
 */
#include "activity/ActivityClassifier.h"

#include <limits>

#include "common/NodeManager.h"
#include "common/statusCode.h"

namespace vnx::activity {

namespace {

// Means "no period constraint" in the period negotiation, and caps samplesPerFrame_.
constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

// Only defined for codes 0 to 31.
constexpr std::uint32_t bit(int code)
{
    return 1u << code;
}

} // namespace

// The LDA classifier's node is registered later, by selectLdaClassifier, because its address
// changes whenever its kind changes.
ActivityClassifier::ActivityClassifier()
{
    NodeManager& nodes = NodeManager::getInstance();
    nodes.addNode(this, &vibration_, NodeInterface::NODE_SUBNODE, "InVehicleDetector");
    nodes.addNode(this, &acceleration_, NodeInterface::NODE_SUBNODE, "InVehicleAcceleration");
    nodes.addNode(this, &tilt_, NodeInterface::NODE_SUBNODE, "TiltDetector");
    nodes.addNode(this, &stairs_, NodeInterface::NODE_SUBNODE, "StairDetector");
    // A classifier is usable before init: it starts with the phone kind.
    selectLdaClassifier(true);
}

// The LDA object is destroyed first, so its own node goes away before this object's node is
// removed.
ActivityClassifier::~ActivityClassifier()
{
    destroyLda();
    NodeManager::getInstance().removeNode(static_cast<const void*>(this));
}

int ActivityClassifier::getSupportedClassificationFlags(std::uint32_t* flags)
{
    if (flags == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *flags = kSupportedClasses;
    return VNX_STATUS_SUCCESS;
}

// Maps requested class bits to the components that decide them. For example, Still alone needs
// only kVibration, while OnStairs needs kLda, kVibration and kStairs.
std::uint8_t ActivityClassifier::componentsFor(std::uint32_t classes)
{
    std::uint8_t c = 0;
    if (classes & (bit(kActivityWatchMotion) | bit(kActivityOnFoot) | bit(kActivityWalking) |
                   bit(kActivityRunning) | bit(kActivityOnStairs)))
        c |= kLda | kVibration;
    if (classes & bit(kActivityInVehicle))
        c |= kVehicleClassification;
    if (classes & bit(kActivityTilting))
        c |= kTilt;
    if (classes & bit(kActivityStill))
        c |= kVibration;
    if (classes & bit(kActivityOnStairs))
        c |= kStairs;
    return c;
}

// The reverse of componentsFor. It can report more classes than were requested: any component adds
// Unknown, and three different components add Still. No components gives 0.
std::uint32_t ActivityClassifier::producedClasses(std::uint8_t components)
{
    std::uint32_t classes = 0;
    if (components & kVehicleClassification)
        classes |= bit(kActivityInVehicle) | bit(kActivityStill);
    if (components & kLda)
        classes |= bit(kActivityWatchMotion) | bit(kActivityOnFoot) | bit(kActivityStill) |
                   bit(kActivityWalking) | bit(kActivityRunning);
    if (components & kVibration)
        classes |= bit(kActivityStill);
    if (components & kTilt)
        classes |= bit(kActivityTilting);
    if (components & kStairs)
        classes |= bit(kActivityOnStairs);
    if (classes != 0)
        classes |= bit(kActivityUnknown);
    return classes;
}

// State is cleared before the config is checked, so a refused config leaves the classifier
// disabled with no components. The frame period and sample counters are set only on success. An
// LDA kind of 0 selects the phone classifier.
int ActivityClassifier::init(const vnx_ActivityClassifierConfig_s* config, float noiseMs2)
{
    components_ = 0;
    enabled_ = false;
    vehicleClassification_ = false;
    filter_ = ActivityFilterState{};
    lastFrameUs_ = kUnsetTime;
    if (config == nullptr || !supportsFrame(config->framePeriodUs))
        return VNX_STATUS_INVALID_CONFIG;
    selectLdaClassifier(config->lda.kind == 0);
    // Short-circuits: components after the first refusal are not initialised.
    const bool refused = lda_->init(&config->lda) != VNX_STATUS_SUCCESS ||
                         vibration_.init(&config->inVehicle, noiseMs2) != VNX_STATUS_SUCCESS ||
                         acceleration_.init(&config->inVehicleAcceleration, noiseMs2) != VNX_STATUS_SUCCESS;
    if (refused)
        return VNX_STATUS_INVALID_CONFIG;
    tilt_.init(config->tilt);
    if (stairs_.init(&config->stair) != VNX_STATUS_SUCCESS)
        return VNX_STATUS_INVALID_CONFIG;
    framePeriodUs_ = config->framePeriodUs;
    samplesPerFrame_ = 0;
    sampleCounter_ = 0;
    return VNX_STATUS_SUCCESS;
}

// Does nothing when a classifier of the same kind already exists. Otherwise the current one is
// destroyed and the new one is built with placement new in ldaSlot_; phone_ and watch_ record
// which destructor applies.
void ActivityClassifier::selectLdaClassifier(bool phone)
{
    if (lda_ != nullptr && phone == phoneLda_)
        return;
    destroyLda();
    if (phone) {
        phone_ = new (ldaSlot_) LdaClassifierMobile();
        lda_ = phone_;
    } else {
        watch_ = new (ldaSlot_) LdaClassifierWatch();
        lda_ = watch_;
    }
    // The node stands for the object address the classifier's own
    // statistics and logger hang under.
    NodeManager::getInstance().addNode(this, static_cast<const void*>(lda_), NodeInterface::NODE_SUBNODE,
                                       phone ? "LdaClassifier" : "LdaClassifierWatch");
    phoneLda_ = phone;
}

// The destructors are called explicitly because the objects live in ldaSlot_ by placement new. The
// storage itself stays.
void ActivityClassifier::destroyLda()
{
    // The classifier's destructor removes its node with its statistics.
    if (phone_ != nullptr)
        phone_->~LdaClassifierMobile();
    if (watch_ != nullptr)
        watch_->~LdaClassifierWatch();
    phone_ = nullptr;
    watch_ = nullptr;
    lda_ = nullptr;
}

// Both *classes and the accelerometer entry of periods are in-out values. On entry the classes are
// masked to the supported set; on exit they are replaced by everything the chosen components
// produce. The period limits are reset first, so each call negotiates from scratch.
int ActivityClassifier::enableOutputPeriodsAndDeriveInputPeriods(std::uint32_t* classes,
                                                                 vnx_Mobile_VirtualSensorPeriods_s* periods,
                                                                 std::int32_t* pressurePeriod)
{
    if (classes == nullptr || periods == nullptr || pressurePeriod == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    components_ = 0;
    maxAccelerometerPeriodUs_ = kNoLimit;
    maxPressurePeriodUs_ = kNoLimit;
    *classes &= kSupportedClasses;
    components_ = componentsFor(*classes);
    enabled_ = components_ != 0;
    vehicleClassification_ = has(kVehicleClassification);

    std::int32_t& accelerometer = periods->periodUs[VNX_MOBILE_ACCELEROMETER];
    // The tilt detector limits how long an accelerometer period may be, through its cutoff. A zero
    // request switches tilt output off.
    if (has(kTilt)) {
        tilt_.enableOutputPeriodsAndDeriveInputPeriods(kNoLimit, *periods);
        int limit = maxAccelerometerPeriodUs_;
        TiltDetector::applyCutoffPeriod(limit);
        maxAccelerometerPeriodUs_ = limit;
    } else {
        tilt_.enableOutputPeriodsAndDeriveInputPeriods(0, *periods);
    }
    const bool vibration = has(kVehicleClassification) || has(kVibration);
    lda_->enable(has(kLda));
    vibration_.enable(vibration, vehicleClassification_);
    acceleration_.enable(vehicleClassification_);
    stairs_.enable(has(kStairs));

    // A request of zero or less becomes "no constraint", so the components below can shorten it to
    // what they need.
    if (accelerometer < 1)
        accelerometer = kNoLimit;
    if (has(kStairs) && *pressurePeriod < 1)
        *pressurePeriod = kNoLimit;

    // The period each component wants, then the longest it still accepts.
    for (const bool maximum : {false, true}) {
        std::int32_t& acc = maximum ? maxAccelerometerPeriodUs_ : accelerometer;
        std::int32_t& pressure = maximum ? maxPressurePeriodUs_ : *pressurePeriod;
        if (has(kLda))
            lda_->applyInputPeriod(maximum, acc);
        if (vibration)
            InVehicleDetector::applyInputPeriod(maximum, vehicleClassification_, acc);
        if (has(kStairs))
            StairDetector::applyInputPeriod(maximum, phoneLda_, acc, pressure);
    }

    *classes = producedClasses(components_);
    return VNX_STATUS_SUCCESS;
}

// When disabled this succeeds and changes nothing. A period outside 1 to the negotiated maximum
// disables the classifier until the next enable call. The pressure period is checked only when
// stairs are enabled, but it is passed to the stair detector either way.
int ActivityClassifier::setInputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& periods,
                                        std::int32_t pressurePeriod)
{
    if (!enabled_)
        return VNX_STATUS_SUCCESS;
    const std::int32_t accelerometer = periods.periodUs[VNX_MOBILE_ACCELEROMETER];
    // Negative periods are refused like 0: they would make a negative frame.
    const bool accelerometerRefused = accelerometer < 1 || accelerometer > maxAccelerometerPeriodUs_;
    const bool pressureRefused =
        has(kStairs) && (pressurePeriod < 1 || pressurePeriod > maxPressurePeriodUs_);
    if (accelerometerRefused || pressureRefused) {
        enabled_ = false;
        return VNX_STATUS_ARRAY_SIZE_MISMATCH;
    }
    accelerometerPeriodUs_ = accelerometer;
    tilt_.setInputPeriods(periods);
    lda_->changePeriod(accelerometer);
    vibration_.changePeriod(accelerometer);
    acceleration_.changePeriod(accelerometer);
    stairs_.changePeriod(pressurePeriod);

    // ceil(frame / period). Before a successful init the frame period is 0,
    // which gives 0 samples: no frame ever completes.
    const std::uint64_t frame = framePeriodUs_;
    const auto period = static_cast<std::uint64_t>(accelerometer);
    // Rounds up. For example, a 1,000,000 us frame at 30,000 us gives 1,029,999 / 30,000 = 34
    // samples, and at 20,000 us exactly 50.
    const std::uint64_t samples = (frame + period - 1) / period;
    samplesPerFrame_ =
        samples > static_cast<std::uint64_t>(kNoLimit) ? kNoLimit : static_cast<std::int32_t>(samples);
    sampleCounter_ = 0;
    return VNX_STATUS_SUCCESS;
}

int ActivityClassifier::getEffectiveOutputPeriods(const vnx_Mobile_VirtualSensorPeriods_s& /*periods*/,
                                                  int /*unused*/, std::int32_t* framePeriod,
                                                  std::uint32_t* classes) const
{
    if (framePeriod != nullptr)
        *framePeriod = static_cast<std::int32_t>(framePeriodUs_);
    if (classes != nullptr)
        *classes = producedClasses(components_);
    return VNX_STATUS_SUCCESS;
}

// Only samples with a valid accelerometer reading count toward a frame. The LDA classifier hears
// of motion only when a step record is given and LDA is enabled. ASYNC_PENDING means that no frame
// completed and out is untouched.
int ActivityClassifier::process(const vnx_Mobile_Output_s& in, const vnx_StepDetector_Output_s* step,
                                vnx_ActivityClassifier_Output_s* out, std::uint8_t* flag)
{
    if (!enabled_)
        return VNX_STATUS_ASYNC_PENDING;
    if (flag != nullptr)
        *flag = 0;
    if (in.validBits & VNX_MOBILE_BIT_ACCELEROMETER) {
        if (step != nullptr && has(kLda)) {
            lda_->reportNewMotion(&in);
            lda_->reportNewStep(step);
        }
        vibration_.reportNewAcc(in);
        acceleration_.reportNewAcc(in);
        std::uint8_t tiltFlag = 0;
        tilt_.process(in, tiltOut_, tiltFlag);
        // The first counted sample starts the clock, so the first frame's dt runs from that sample
        // rather than covering a whole frame.
        if (lastFrameUs_ == kUnsetTime)
            lastFrameUs_ = in.timeUs;
        ++sampleCounter_;
    }
    if (samplesPerFrame_ == 0 || sampleCounter_ != samplesPerFrame_)
        return VNX_STATUS_ASYNC_PENDING;

    sampleCounter_ = 0;
    // Unsigned difference: the 32-bit microsecond clock wraps every 71 min.
    const float dtS = static_cast<float>(in.timeUs - lastFrameUs_) * 1e-6f;
    lastFrameUs_ = in.timeUs;
    const FrameEvidence evidence = collectEvidence();
    chooseMeasurementMatrix(filter_, evidence);
    updateProbability(filter_, dtS, evidence);
    // The frame's LDA activity is kept after the output because reportPressure hands it to the
    // stair detector between frames.
    ldaActivity_ = ldaActivityCode(evidence.ldaClass);
    updateExternalProbability(filter_, evidence);

    if (out != nullptr) {
        // The filter's index into its confidence array is translated to an activity code.
        out->mostLikely = confArrIndexLookupTable_[filter_.mostLikely];
        out->ldaActivity = static_cast<std::uint8_t>(ldaActivity_);
        for (int k = 0; k < VNX_ACTIVITY_CODES; ++k)
            out->confidence[k] = filter_.confidences[k];
        out->timeUs = in.timeUs;
    }
    return VNX_STATUS_SUCCESS;
}

// Every component is asked for output, whether or not it is enabled. Only the acceleration status
// is masked by the current request.
FrameEvidence ActivityClassifier::collectEvidence()
{
    lda_->generateOutput(&ldaOut_);
    vibration_.generateOutput(&vibrationOut_);
    acceleration_.generateOutput(&accelerationOut_);
    stairs_.generateOutput(&stairOut_);
    FrameEvidence e{};
    e.ldaClass = ldaOut_.classCode;
    e.vibrationStatus = vibrationOut_.status;
    // The acceleration component keeps its last status when it is switched
    // off; a status from an earlier request is no evidence now.
    e.accelerationStatus = vehicleClassification_ ? accelerationOut_.status : InVehicleOutput::kUndecided;
    e.tilted = tilt_.generateOutput();
    e.stairProbability = stairOut_.probability;
    return e;
}

// Not gated by enabled_, and it always reports success.
int ActivityClassifier::reportPressure(std::int32_t pressureQ20, std::uint32_t timestampUs)
{
    stairs_.process(pressureQ20, timestampUs, static_cast<std::uint8_t>(ldaActivity_));
    return VNX_STATUS_SUCCESS;
}

// Maps LDA class codes to activity codes; any class other than 0, 1 or 2 becomes Unknown.
std::uint8_t ActivityClassifier::ldaActivityCode(std::uint8_t ldaClass)
{
    switch (ldaClass) {
    case 1:
        return kActivityWalking;
    case 0:
        return kActivityRunning;
    case 2:
        return kActivityStill;
    default:
        return kActivityUnknown;
    }
}

} // namespace vnx::activity
