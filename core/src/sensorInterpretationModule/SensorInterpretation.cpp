/*
 * Turns one raw accelerometer and gyroscope sample into calibrated acceleration and angular
 * velocity, written to a SensorInterpretation Output and its Format. init must succeed first: it
 * checks the SCD through cal_, then restarts every stage from cal_'s constants and from whatever
 * learned state the accepted DCD holds. process checks the records and passes the sample to
 * interpretSample. That step runs the sample-delta count, then interpretation, then
 * calibrateAcceleration (still-window detector, then accelerometer offset fit), then the gyroscope
 * offset estimator, and writes the results. getDcd packs the learned state of both estimators into
 * a block bound to the SCD CRC.
 */
#include "sensorInterpretationModule/SensorInterpretation.h"

#include <cstdint>
#include <cstring>

#include "calibration/dcdAcceptance.h"
#include "calibration/scdAcceptance.h"
#include "common/NodeManager.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"

using vnx::Fp32;
using vnx::qdVectorFixed::Vector3;

namespace {

// The only type id of output interface 0, handed to describeInterface.
constexpr std::uint8_t kOutputTypes[] = {VNX_TYPE_SENSOR_INTERPRETATION};

// Axis masks of the Format: x, y and z present, or y and z only.
constexpr std::uint8_t kAllAxes = 7;
// Bit 0 (x) clear: 7 is binary 111 and 6 is binary 110.
constexpr std::uint8_t kYZAxes = 6;

// The magnetometer is not part of this module's input: the still-window
// detector sees a zero field with a fixed norm.
constexpr float kNoMagnetometerNorm = 0.5f;
// Every bit set: no raw accelerometer history is kept.
constexpr std::int16_t kNoRawHistory = -1;

// Clamps each component on its own, so the direction can change: with limit 19.6, (25, -3, -30)
// becomes (19.6, -3, -19.6).
Vector3 limited(const Vector3& v, float limit)
{
    Vector3 out = v;
    for (int i = 0; i < 3; ++i) {
        out[i] = vnx::max(vnx::min(out[i], Fp32(limit)), Fp32(-limit));
    }
    return out;
}

// floor(period x 1000000) in whole microseconds, computed in float as the
// period is stored; at most 2^32 - 1.
std::uint32_t periodInMicroseconds(float periodS)
{
    const float us = periodS * 1000000.0f;
    constexpr float kLimit = 4294967296.0f; // 2^32
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 along
    // with negative periods.
    if (!(us >= 0.0f)) {
        return 0;
    }
    // The clamp keeps an out-of-range float out of the cast; otherwise the value truncates toward
    // zero, e.g. 2500.7 gives 2500.
    return us >= kLimit ? 0xFFFFFFFFu : static_cast<std::uint32_t>(us);
}

// The gap of `delta` sample periods in microseconds, as the offset
// estimator ages it; 0xFFFFFFFF (unknown) for an unknown delta or a gap
// beyond the 32-bit range, which no wrapped product may make short.
std::uint32_t gapMicroseconds(std::uint32_t delta, std::uint32_t periodUs)
{
    constexpr std::uint32_t kUnknownGap = 0xFFFFFFFFu;
    if (delta == kUnknownGap)
        return kUnknownGap;
    // In 64 bits the product cannot wrap. For example, delta 3 at 10000 us gives 30000, while
    // delta 500000 gives 5e9, which maps to unknown.
    const std::uint64_t us = static_cast<std::uint64_t>(delta) * periodUs;
    return us >= kUnknownGap ? kUnknownGap : static_cast<std::uint32_t>(us);
}

} // namespace

// Registers each sub-stage under this module by name; the destructor removes the same six.
SensorInterpretation::SensorInterpretation()
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    nodes.addNode(this, &stateManagement_, vnx::NodeInterface::NODE_SUBNODE, "StateManagement");
    nodes.addNode(this, &interpret_, vnx::NodeInterface::NODE_SUBNODE, "Interpret");
    nodes.addNode(this, &biasCorrect_, vnx::NodeInterface::NODE_SUBNODE, "BiasCorrectMin");
    nodes.addNode(this, &cal_, vnx::NodeInterface::NODE_SUBNODE, "Cal");
    nodes.addNode(this, &accCal_, vnx::NodeInterface::NODE_SUBNODE, "accCal");
    nodes.addNode(this, &zroFromStable_, vnx::NodeInterface::NODE_SUBNODE, "ZroFromStable");
}

SensorInterpretation::~SensorInterpretation()
{
    vnx::NodeManager& nodes = vnx::NodeManager::getInstance();
    // Removes every member registered by the constructor, in reverse order of registration.
    for (const void* member :
         {static_cast<const void*>(&zroFromStable_), static_cast<const void*>(&accCal_),
          static_cast<const void*>(&cal_), static_cast<const void*>(&biasCorrect_),
          static_cast<const void*>(&interpret_), static_cast<const void*>(&stateManagement_)}) {
        nodes.removeNode(member);
    }
}

int SensorInterpretation::setModuleListener(vnx::ModuleListenerInterface*)
{
    return VNX_STATUS_SUCCESS;
}

int SensorInterpretation::getConfig(vnx_StructConfig_s*) const
{
    return VNX_STATUS_NOT_FOR_ME;
}

int SensorInterpretation::setConfig(const vnx_StructConfig_s*)
{
    return VNX_STATUS_NOT_FOR_ME;
}

int SensorInterpretation::sendCommand(const vnx_StructCommand_s*)
{
    return VNX_STATUS_NOT_FOR_ME;
}

uint8_t SensorInterpretation::getType() const
{
    return VNX_TYPE_SENSOR_INTERPRETATION;
}

int SensorInterpretation::init(const vnx_scdData_s* scd, int&, const vnx_dcdData_s* dcd, int&)
{
    // The block's own size word is all that is known of its length.
    const vnx::AcceptedScd acceptedScd = vnx::acceptScd(scd, SIZE_MAX);
    // A failed SCD leaves initialised_ false, so process and getDcd answer INVALID_SCD until a
    // later init succeeds.
    if (cal_.verifyAndInit(acceptedScd) != VNX_STATUS_SUCCESS) {
        initialised_ = false;
        return VNX_STATUS_INVALID_SCD;
    }
    initialised_ = true;
    scdCrc_ = acceptedScd.crc();
    // The channel count goes back to the default on every init, so nothing from an earlier device
    // carries over.
    activeRsChannels_ = vnx::kRsChannelsDefault;

    // The block's own size word is all that is known of its length.
    const vnx::AcceptedDcd accepted = vnx::acceptDcd(dcd, SIZE_MAX, scdCrc_);
    const dcdAlg4MinFixedInnards_s* innards = accepted.innards();
    const dcdAccOffsetCal_s* accPart = accepted.accelerometer(); // the 184-byte form has none

    const vnx::FixedPointCal::Output& constants = cal_.output();
    // The stages start only after cal_ has verified the SCD, because each takes its constants from
    // cal_.output().
    stateManagement_.init();
    interpret_.init();
    biasCorrect_.init(constants, innards, true, activeRsChannels_);
    periodS_ = constants.period;
    periodUs_ = periodInMicroseconds(periodS_);
    zroFromStable_.init(constants, innards, true);
    // All four periods the estimator takes are set to the one sample period.
    zroFromStable_.updatePeriods(Fp32(periodS_), Fp32(periodS_), Fp32(periodS_), Fp32(periodS_));
    accCal_.init(constants, accPart);
    // Clears the still-window result of any earlier run, so no old window mean reaches the
    // accelerometer fit.
    stillWindow_ = vnx::ZroFromStable::Output{};
    // The SCD has passed by this point, so the return value is the DCD acceptance result: success
    // or one of its warnings.
    return accepted.status();
}

int SensorInterpretation::term()
{
    return VNX_STATUS_SUCCESS;
}

int SensorInterpretation::getDcd(vnx_dcdData_s* dcd, int capacity, int& dcdOffset) const
{
    if (!initialised_) {
        return VNX_STATUS_INVALID_SCD;
    }
    // In 64 bits: an offset near INT_MAX must not wrap into "room".
    if (static_cast<long long>(dcdOffset) + VNX_DCD_ALG49AXISFIXED_SIZE > capacity) {
        return VNX_STATUS_SIZE_TOO_SMALL;
    }
    if (dcdOffset != 0 || dcd == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // The block is assembled locally and copied only at the end, so `dcd` is not written on any
    // failure.
    dcdAlg49AxisFixed_s block;
    dcdAlg49AxisFixedStart(&block);
    biasCorrect_.getDcd(block.innards);
    accCal_.getDcd(&block.accOffsetCal);
    // Sealing comes after both parts are filled and binds the block to scdCrc_, the CRC init
    // checks a DCD against.
    dcdAlg49AxisFixedSeal(&block, scdCrc_);
    std::memcpy(dcd, &block, sizeof block);
    dcdOffset = VNX_DCD_ALG49AXISFIXED_SIZE;
    return VNX_STATUS_SUCCESS;
}

int SensorInterpretation::getInputInterfaceCount() const
{
    return vnx::kRawSampleInterfaceCount;
}

int SensorInterpretation::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    // Rejects an out-of-range index here, before rawSampleInterfaceTypes is looked up.
    if (index < 0 || index >= vnx::kRawSampleInterfaceCount) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(vnx::rawSampleInterfaceTypes(index), capacity, typeIds, count);
}

int SensorInterpretation::getOutputInterfaceCount() const
{
    return 1;
}

int SensorInterpretation::getOutputInterface(int index, size_t capacity, uint8_t* typeIds,
                                             size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kOutputTypes, capacity, typeIds, count);
}

int SensorInterpretation::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                                  const vnx_StructFormat_s** inputFormats, int outputInterface,
                                  size_t outputCount, vnx_StructOutput_s** outputs,
                                  vnx_StructFormat_s** outputFormats)
{
    if (outputInterface != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    auto* output =
        vnx::processRecord(outputCount, outputs, 0, vnx_SensorInterpretation_dynamicDownCastOutput);
    auto* format =
        vnx::processRecord(outputCount, outputFormats, 0, vnx_SensorInterpretation_dynamicDownCastFormat);
    vnx::RawSensorSample raw;
    // The input is read before the output records are checked, so an unknown input interface is
    // reported before missing output records.
    const int read = vnx::readRawSample(inputInterface, inputCount, inputs, inputFormats, raw);
    if (read == VNX_STATUS_INVALID_INTERFACE) {
        return read;
    }
    if (output == nullptr || format == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    if (read != VNX_STATUS_SUCCESS) {
        return read;
    }
    // The initialisation check comes last, so record errors are still reported before init.
    // interpretSample runs only when every check has passed, which leaves the Output untouched on
    // failure.
    if (!initialised_) {
        return VNX_STATUS_INVALID_SCD;
    }
    interpretSample(raw, *output, *format);
    return VNX_STATUS_SUCCESS;
}

void SensorInterpretation::interpretSample(const vnx::RawSensorSample& raw,
                                           vnx_SensorInterpretation_Output_s& output,
                                           vnx_SensorInterpretation_Format_s& format)
{
    const vnx::FixedPointCal::Output& constants = cal_.output();
    std::uint32_t delta = 0;
    // The delta comes from the change in the sample number; it is written before the rest of the
    // Output.
    stateManagement_.calcDSample(raw.sampleNumber, delta);
    output.sampleDelta = delta;

    vnx::Interpret::Output sample{};
    Vector3 acc{};
    interpret_.accInterpret(constants, raw.acc, acc, sample.flags);
    const Vector3 accLimited = limited(acc, kAccLimit);
    // Rate interpretation is given the clamped acceleration, while the offset fit later gets the
    // unclamped one.
    interpret_.rsInterpret(constants, raw.rs, accLimited, sample.rs, sample.flags);
    interpret_.tempInterpret(constants, raw.temperature, sample.temperature);
    // Runs after rsInterpret, so a sample with the glitch flag can change the rate that was
    // already interpreted.
    interpret_.rsGlitchSuppress(raw.sampleFlags, sample.rs);

    // Time stamps wrap with the sample number, as the estimators expect.
    const std::uint32_t timeUs = periodUs_ * raw.sampleNumber;
    sample.acc = calibrateAcceleration(timeUs, acc, accLimited, sample);

    // The estimator takes the gap in microseconds in steps of one sample
    // period, as the mobile engine gives it: aging and the temperature
    // change a pause may bring are rated per second.
    vnx::BiasCorrectMin::Output bias{};
    biasCorrect_.process(gapMicroseconds(delta, periodUs_), periodUs_, sample, bias);

    // The Format is rewritten on every sample, because its rate variances follow the estimator.
    getFormat(bias, format);
    output.sampleNumber = raw.sampleNumber;
    for (int i = 0; i < 3; ++i) {
        output.acceleration[i] = sample.acc[i].value();
        output.angularVelocity[i] = bias.rate[i].value();
    }
    // Only the two bits this module owns are cleared and set again; every other flag bit stays as
    // the record's user left it.
    auto flags = static_cast<std::uint8_t>(
        output.flags & ~(VNX_SENSOR_INTERPRETATION_ON_TABLE | VNX_SENSOR_INTERPRETATION_ZRO_CONVERGED));
    if (bias.onTable != 0) {
        flags |= VNX_SENSOR_INTERPRETATION_ON_TABLE;
    }
    if (bias.converged != 0) {
        flags |= VNX_SENSOR_INTERPRETATION_ZRO_CONVERGED;
    }
    output.flags = flags;
}

Vector3 SensorInterpretation::calibrateAcceleration(std::uint32_t timeUs, const Vector3& acc,
                                                    const Vector3& accLimited,
                                                    const vnx::Interpret::Output& sample)
{
    // All three sensors are reported with the same time stamp before process runs. The
    // magnetometer gets a zero field and the fixed norm.
    zroFromStable_.reportRs(timeUs, false, sample.rs, sample.temperature);
    zroFromStable_.reportAcc(timeUs, false, accLimited, kNoRawHistory);
    zroFromStable_.reportMag(timeUs, Vector3{}, Fp32(kNoMagnetometerNorm));
    zroFromStable_.process(timeUs, sample.temperature, true, false, &stillWindow_);

    // A still window (in hand or on a table) gives the acceleration of one
    // orientation at rest: a new point for the accelerometer offset fit.
    const Vector3 atRest = stillWindow_.accMean;
    const bool stillWindow = stillWindow_.onTableOverride != 0 || stillWindow_.windowReported != 0;
    // A still window whose mean is exactly zero is not taken as a new orientation.
    const bool newOrientation = stillWindow && !(atRest == Vector3{});
    // Cleared once read: a later sample sees a zero mean, and so no new orientation, unless the
    // detector writes a fresh one.
    stillWindow_.accMean = Vector3{};

    // The fit gets the unclamped acceleration, and the result is clamped only after the
    // calibration is applied.
    accCal_.process(Fp32(periodS_), newOrientation, acc, atRest);
    Vector3 calibrated{};
    accCal_.applyCal(acc, &calibrated);
    return limited(calibrated, kAccLimit);
}

void SensorInterpretation::getFormat(const vnx::BiasCorrectMin::Output& bias,
                                     vnx_SensorInterpretation_Format_s& format) const
{
    const vnx::FixedPointCal::Output& constants = cal_.output();
    format.periodUs = periodUs_;
    format.accValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
    format.rateValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
    format.accAxes = kAllAxes;
    // With two active channels the x rate is marked absent.
    format.rateAxes = activeRsChannels_ == 2 ? kYZAxes : kAllAxes;
    for (int i = 0; i < 3; ++i) {
        format.accNoise[i] = constants.accNoise[i].value();
        const Fp32 noiseVariance = constants.rsNoise[i] * constants.rsNoise[i];
        // The larger of the squared noise and the estimator variance is written: noise 0.01 gives
        // 0.0001, which wins over a variance of 0.00005.
        format.rateVariance[i] = vnx::max(noiseVariance, bias.variance[i]).value();
    }
}
