/*
 * Detects a shake from the angular velocity in a SensorFusion record. Each process call takes the
 * rotation direction atan2(z, y). When the rotation is strong enough, it counts it as a reversal
 * if it points roughly opposite the last counted direction, and too long a gap clears the count.
 * Once the count exceeds reversalCount, the output carries shake = 1 and the shake value;
 * otherwise it carries the rest value. count_, samplesSince_ and lastAngle_ persist between
 * samples and are cleared by apply, which both setConfig and init run.
 */
#include "shakeDetector/ShakeDetector.h"

#include <cmath>

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "common/valueEncoding.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"
#include "sensorFusionModule/SensorFusionRecordFamily.h"
#include "shakeDetector/ShakeDetectorRecordFamily.h"

namespace vnx {

namespace {

constexpr uint8_t kInputTypes[] = {VNX_TYPE_SENSOR_FUSION};
constexpr uint8_t kOutputTypes[] = {VNX_TYPE_SHAKE_DETECTOR};

// The detector's own constants, kept as they were tuned.
constexpr float kPi = 3.1415963f;
constexpr float kTwoPi = 6.2831926f;
constexpr float kReversalWindow = 1.0471988f; // within 60 degrees of a full reversal

// Scales tanh(4 x intensity) so that full intensity gives the shake value.
const float kOutScale = 1.0f / std::tanh(4.0f);

// Tuning that modes 2 to 4 impose on the Config. Ratios are copied only when setsRatios is true,
// so modes 2 and 3 keep the caller's xRatio and yRatio.
struct Preset
{
    float rateThreshold;     // rad/s
    float reversalFrequency; // Hz
    int32_t reversalCount;
    uint8_t singleAxis;
    float xRatio, yRatio;
    bool setsRatios;
};

// Maps modes 2, 3 and 4 to table entries 0, 1 and 2. Any other mode, 0 included, gets null, and
// the Config's own tuning stays in force.
const Preset* presetOf(uint32_t mode)
{
    static constexpr Preset kPresets[] = {
        {1.3089985f, 1.5f, 3, 0, 0.0f, 0.0f, false},              // 2: 75 degrees per second
        {2.617997f, 1.75f, 4, 0, 0.0f, 0.0f, false},              // 3: 150 degrees per second
        {0.34906626f, 1.5f, 3, 1, 0.13247433f, 0.3333333f, true}, // 4: about z only
    };
    return mode >= 2 && mode <= 4 ? &kPresets[mode - 2] : nullptr;
}

float readRate(const vnx_Number32_u& word, int8_t code)
{
    float value = 0.0f;
    vnx::readFloat32(word, code, &value, 0.0f);
    return value;
}

} // namespace

ShakeDetector::ShakeDetector()
{
    vnx_ShakeDetector_initConfig(&config_);
}

// Clears the reversal state and lets a preset overwrite the tuning fields in config_, so getConfig
// after setConfig returns the preset's values, not the caller's. It then caches the squared rate
// threshold; 1.3089985 rad/s gives about 1.7135.
void ShakeDetector::apply()
{
    count_ = 0;
    samplesSince_ = 0;
    lastAngle_ = 0.0f;
    if (const Preset* p = presetOf(config_.mode)) {
        config_.rateThreshold = p->rateThreshold;
        config_.reversalFrequency = p->reversalFrequency;
        config_.reversalCount = p->reversalCount;
        config_.singleAxis = p->singleAxis;
        if (p->setsRatios) {
            config_.xRatio = p->xRatio;
            config_.yRatio = p->yRatio;
        }
    }
    thresholdSquared_ = config_.rateThreshold * config_.rateThreshold;
}

int ShakeDetector::setModuleListener(ModuleListenerInterface*)
{
    return VNX_STATUS_SUCCESS;
}

// A Config of this module's type whose header declares another size (or
// version) is refused with -2 and left as it is: the caller's buffer is
// never read or written past the size it declares.

int ShakeDetector::getConfig(vnx_StructConfig_s* config) const
{
    if (config == nullptr || !vnx_StructConfig_isA(&config->header, VNX_TYPE_SHAKE_DETECTOR))
        return VNX_STATUS_NOT_FOR_ME;
    vnx_ShakeDetector_Config_s* own = vnx_ShakeDetector_dynamicDownCastConfig(config);
    if (own == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    *own = config_;
    return VNX_STATUS_SUCCESS;
}

int ShakeDetector::setConfig(const vnx_StructConfig_s* config)
{
    if (config == nullptr || !vnx_StructConfig_isA(&config->header, VNX_TYPE_SHAKE_DETECTOR))
        return VNX_STATUS_NOT_FOR_ME;
    const vnx_ShakeDetector_Config_s* own = vnx_ShakeDetector_dynamicDownCastConstConfig(config);
    if (own == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;
    config_ = *own;
    apply();
    return VNX_STATUS_SUCCESS;
}

int ShakeDetector::sendCommand(const vnx_StructCommand_s*)
{
    return VNX_STATUS_NOT_FOR_ME;
}

uint8_t ShakeDetector::getType() const
{
    return VNX_TYPE_SHAKE_DETECTOR;
}

int ShakeDetector::init(const vnx_scdData_s*, int&, const vnx_dcdData_s*, int&)
{
    vnx_ShakeDetector_initConfig(&config_);
    apply();
    return VNX_STATUS_SUCCESS;
}

int ShakeDetector::term()
{
    return VNX_STATUS_SUCCESS;
}

int ShakeDetector::getDcd(vnx_dcdData_s*, int, int&) const
{
    return VNX_STATUS_SUCCESS;
}

int ShakeDetector::getInputInterfaceCount() const
{
    return 1;
}

int ShakeDetector::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0)
        return VNX_STATUS_INVALID_INTERFACE;
    return describeInterface(kInputTypes, capacity, typeIds, count);
}

int ShakeDetector::getOutputInterfaceCount() const
{
    return 1;
}

int ShakeDetector::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0)
        return VNX_STATUS_INVALID_INTERFACE;
    return describeInterface(kOutputTypes, capacity, typeIds, count);
}

int ShakeDetector::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                           const vnx_StructFormat_s** inputFormats, int outputInterface, size_t outputCount,
                           vnx_StructOutput_s** outputs, vnx_StructFormat_s**)
{
    // Only interface 0 with exactly one input record and one output record is served.
    if (inputInterface != 0 || outputInterface != 0 || inputCount != 1 || outputCount != 1)
        return VNX_STATUS_INVALID_PARAMETER;
    // The records of every sample, cast inline.
    using Fusion = RecordFamilyOperations<SensorFusionRecordFamily>;
    using Own = RecordFamilyOperations<ShakeDetectorRecords>;
    const auto* motion = processRecord<Fusion::Output>(inputCount, inputs, 0);
    const auto* format = processRecord<Fusion::Format>(inputCount, inputFormats, 0);
    auto* out = processRecord<Own::Output>(outputCount, outputs, 0);
    if (motion == nullptr || format == nullptr || out == nullptr)
        return VNX_STATUS_INVALID_PARAMETER;

    // The output is set to rest first, so mode 0 and every sample without a shake report shake =
    // 0, intensity 0 and restValue.
    out->shake = 0;
    out->intensity = 0.0f;
    out->outputValue = config_.restValue;
    if (config_.mode == 0)
        return VNX_STATUS_SUCCESS;

    const int8_t code = format->angularVelocityQ;
    const float x = readRate(motion->angularVelocity[0], code);
    const float y = readRate(motion->angularVelocity[1], code);
    const float z = readRate(motion->angularVelocity[2], code);
    // A period of 0 makes the timeout limit below 1/0, which is infinity in float, so the count
    // then never times out.
    const float periodS = static_cast<float>(format->periodUs) * 1e-6f;
    const float angle = std::atan2(z, y);

    // Reversals must keep coming within half a period of the shake frequency.
    if (count_ >= 1) {
        // samplesSince_ advances only while a count is running. With a 10 ms period and 1.5 Hz the
        // limit is 1 / (0.01 x 2 x 1.5) = 33.3, so the 34th sample without a reversal clears the
        // count.
        ++samplesSince_;
        if (static_cast<float>(samplesSince_) > 1.0f / (periodS * 2.0f * config_.reversalFrequency)) {
            count_ = 0;
            samplesSince_ = 0;
        }
    }

    // The threshold eases from 1.0 to 0.64 of its square as reversals add up.
    const float w = 0.2f / static_cast<float>(count_ + 1);
    // w falls from 0.2 toward 0, and w^2 + 1.6w + 0.64 = (w + 0.8)^2: count 0 gives 1.0, count 1
    // gives 0.81 and count 3 gives 0.7225 of the squared threshold.
    const float threshold = (w * w + 1.6f * w + 0.64f) * thresholdSquared_;
    bool strong;
    // Single-axis mode needs z^2 above 0.75 of the threshold and z to dominate. With yRatio 1/3,
    // y^2 must stay below a third of z^2, and x^2 must stay below xRatio times z^2.
    if (config_.singleAxis == 0)
        strong = y * y + z * z > threshold;
    else
        strong =
            z * z > 0.75f * threshold && config_.yRatio * z * z > y * y && config_.xRatio * z * z > x * x;

    if (strong) {
        // The angle change is folded into 0 to pi, so directions of 170 and -170 degrees count as
        // 20 degrees apart.
        float d = std::fabs(angle - lastAngle_);
        if (d > kPi)
            d = kTwoPi - d;
        // A reversal counts when the change lies within the window around a half turn. The first
        // strong sample always counts, whatever its direction, and sets the reference direction.
        if (std::fabs(d - kPi) < kReversalWindow || count_ == 0) {
            samplesSince_ = 0;
            lastAngle_ = angle;
            ++count_;
        }
    }

    if (count_ > config_.reversalCount) {
        out->shake = 1;
        out->intensity = 1.0f;
        // intensity is 1 and kOutScale x tanh(4) = 1, so outputValue equals shakeValue up to float
        // rounding.
        out->outputValue = config_.restValue + (config_.shakeValue - config_.restValue) * kOutScale *
                                                   std::tanh(4.0f * out->intensity);
    }
    return VNX_STATUS_SUCCESS;
}

} // namespace vnx
