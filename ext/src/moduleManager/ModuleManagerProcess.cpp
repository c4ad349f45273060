/*
 * Carries each batch of module input from arrival to the module. process(n, ...) makes sure the
 * module is started and copies the batch into a ring of input stores. It widens or reads the
 * batch's sample number, writes the raw capture and may save the DCD. It then runs the batch at
 * once when no buffering is configured, or leaves it for process(). drain() walks the stored
 * batches oldest first, and runSample() picks the input interface, runs the module, retries once
 * after reshaping its outputs and reports the result. stored_ counts batches since the last drain,
 * and batch k sits in slot k % ringSize_.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "captureLog/captureLog.h"
#include "common/NodeInterface.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "common/stringTable.h"
#include "common/timeSource.h"
#include "extCommon/extStatusCode.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"
#include "moduleManager/ModuleManager.h"
#include "moduleManager/sampleNumber.h"

namespace vnx {

namespace {

// The sampling period a SensorFusion Format among the outputs carries; 0
// when there is none.
uint32_t fusionPeriodUs(size_t n, vnx_StructFormat_s* const* formats)
{
    // Returns the period of the first SensorFusion Format found; a null array or no such Format
    // gives 0.
    for (size_t i = 0; formats != nullptr && i < n; ++i) {
        const vnx_StructFormat_s* format = formats[i];
        if (format != nullptr && format->header.type == VNX_TYPE_SENSOR_FUSION &&
            format->header.size >= sizeof(vnx_StructFormat_s) + sizeof(uint32_t)) {
            uint32_t periodUs = 0;
            // memcpy reads the value without assuming it is aligned for a uint32_t.
            std::memcpy(&periodUs, reinterpret_cast<const uint8_t*>(format) + sizeof(vnx_StructFormat_s),
                        sizeof periodUs);
            return periodUs;
        }
    }
    return 0;
}

} // namespace

bool ModuleManager::makeRing(uint64_t slots)
{
    // The old ring is freed and the counts cleared before allocating, so after a failure ring_ is
    // null and the next process(n, ...) tries again.
    ring_.reset();
    ringSize_ = 0;
    stored_ = 0;
    // Zero becomes one slot, so the index stored_ % ringSize_ never divides by zero.
    slots = std::max<uint64_t>(slots, 1);
    try {
        ring_.reset(new InputStore[slots]);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    ringSize_ = slots;
    return true;
}

bool ModuleManager::setMaxBufferedSamples(size_t n)
{
    // A size above kMaxBufferedSamples leaves the ring as it is; any other size rebuilds it,
    // dropping the stored batches.
    return n <= kMaxBufferedSamples && makeRing(n);
}

int ModuleManager::process(size_t n, const vnx_StructOutput_s** outputs, const vnx_StructFormat_s** formats)
{
    // Only negative results are logged here; positive ones are returned as they are.
    const int initialized = initializeModule();
    if (initialized != VNX_STATUS_SUCCESS) {
        // A warning of the module's start was logged there, in its words.
        if (initialized < 0) {
            logReturn(initialized);
        }
        return initialized;
    }
    // The ring is made on first use, sized from the Config.
    if (ring_ == nullptr && !makeRing(config_.maxBufferedSamplesToProcess)) {
        logReturn(VNX_STATUS_OUT_OF_MEMORY);
        return VNX_STATUS_OUT_OF_MEMORY;
    }

    // The slot is filled before stored_ moves on, so a refused batch leaves stored_ unchanged and
    // its slot is reused. Example: ringSize_ 4, stored_ 5 writes slot 1 over batch 1.
    InputStore& slot = ring_[stored_ % ringSize_];
    slot.store(n, outputs, formats);
    unsigned long count = 0;
    vnx_StructOutput_s** copies = nullptr;
    vnx_StructFormat_s** copyFormats = nullptr;
    // The sample number, the capture and the DCD timing use the stored copies; motionInput below
    // gets the caller's own arrays.
    slot.peek(count, copies, copyFormats);
    // A batch the store could not copy (a missing record, a type no factory
    // makes) leaves it empty: refused rather than run as an empty sample.
    if (count != n) {
        logReturn(VNX_STATUS_INVALID_PARAMETER);
        return VNX_STATUS_INVALID_PARAMETER;
    }
    ++stored_;

    const int64_t nowNs = static_cast<int64_t>(vnx_time_ns());
    std::optional<uint32_t> sampleNumber;
    const SampleNumberSite site = findStoredSampleNumber(count, copies, copyFormats);
    if (site.counter != nullptr) {
        // The widened number is written back into the stored copy, so the module later sees the
        // continuous number.
        if (config_.sampleBaseWidth == 8 && counter_.has_value()) {
            sampleNumber = counter_->widen(site.read(), nowNs, periodUs_);
            site.write(*sampleNumber);
        } else {
            sampleNumber = site.read();
        }
    }
    if (rawLog_ != nullptr && rawLog_->isOpen()) {
        capture::logRawInput(*rawLog_, captureStartNs_, count, copies, copyFormats, sampleNumber);
    }
    autoSaveDcd(sampleNumber, nowNs);
    reportStoppedLogs();
    if (config_.reportMotionInput != 0 && device_ != nullptr) {
        device_->motionInput(deviceSelf(), n, outputs, formats);
    }
    // With no buffering each batch runs at once; otherwise the caller must call process() to run
    // the stored batches.
    if (config_.maxBufferedSamplesToProcess == 0) {
        return process();
    }
    return VNX_STATUS_SUCCESS;
}

void ModuleManager::autoSaveDcd(std::optional<uint32_t> sampleNumber, int64_t nowNs)
{
    const int32_t intervalS = config_.dcdSaveInterval;
    // An interval of zero or less turns the automatic save off.
    if (intervalS <= 0) {
        return;
    }
    if (sampleNumber.has_value()) {
        // Sample time since the last save; 64 bits, so a long gap in the
        // sample numbers cannot wrap into a short one.
        const uint64_t elapsedUs =
            static_cast<uint64_t>(periodUs_) * static_cast<uint32_t>(*sampleNumber - lastSaveSample_);
        if (static_cast<uint64_t>(intervalS) * 1'000'000u < elapsedUs) {
            saveDcd();
            lastSaveSample_ = *sampleNumber;
        }
    } else if (static_cast<int64_t>(intervalS) * 1'000'000'000 < nowNs - lastSaveNs_) {
        saveDcd();
        lastSaveNs_ = nowNs;
    }
}

int ModuleManager::process()
{
    const int result = drain();
    reportStoppedLogs();
    return result;
}

int ModuleManager::drain()
{
    if (device_ == nullptr) {
        return VNX_STATUS_DEVICE_INVALID_ID;
    }
    if (stored_ == 0 || ring_ == nullptr) {
        return VNX_STATUS_SUCCESS;
    }
    uint64_t first = 0;
    // More stored than slots means the oldest were overwritten. Example: ringSize_ 4, stored_ 6
    // gives first 2, the status reports 2, and batches 2 to 5 are read from slots 2, 3, 0, 1.
    if (stored_ > ringSize_) {
        first = stored_ - ringSize_;
        sendDeviceStatus(VNX_DEVICE_STATUS_SAMPLES_OVERWRITTEN, VNX_STATUS_SUCCESS, first, nullptr);
    }
    // A listener may change the host from inside a report (a new ring, no
    // module): the drain stops when the ring it walks is gone.
    const InputStore* ring = ring_.get();
    // The loop's end is fixed at entry; stored_ is reset to 0 on every way out.
    const uint64_t last = stored_;
    int lowest = VNX_STATUS_SUCCESS;
    for (uint64_t i = first; i < last && ring_.get() == ring; ++i) {
        unsigned long n = 0;
        const vnx_StructOutput_s** inputs = nullptr;
        const vnx_StructFormat_s** formats = nullptr;
        ring_[i % ringSize_].retrieve(n, inputs, formats);
        // Without a usable module, only the first batch is passed on as output, and the drain ends
        // with success.
        if (module_ == nullptr || initFailed_) {
            if (config_.reportMotionOutput != 0) {
                device_->motionOutput(deviceSelf(), n, inputs, formats, VNX_STATUS_SUCCESS);
            }
            stored_ = 0;
            return VNX_STATUS_SUCCESS;
        }
        bool matched = true;
        const int result = runSample(n, inputs, formats, matched);
        // An input that matches no interface ends the whole drain with an error.
        if (!matched) {
            stored_ = 0;
            return VNX_STATUS_PROCESS_ERROR;
        }
        // Errors are negative, so the worst one is kept; positive warnings do not lower the
        // result.
        lowest = std::min(lowest, result);
    }
    stored_ = 0;
    return lowest;
}

size_t ModuleManager::inputCountOf(int inputId, size_t n) const
{
    // Asked without room for the ids, an interface still tells its count.
    size_t count = 0;
    // A capacity of 0 asks only for the number of type ids.
    const int described = module_->getInputInterface(inputId, 0, nullptr, count);
    if (described != VNX_STATUS_SUCCESS && described != VNX_STATUS_SIZE_TOO_SMALL) {
        // On any other failure the whole batch is passed.
        return n;
    }
    // Example: an interface of 3 ids with a batch of 5 passes the first 3.
    return std::min(count, n);
}

void ModuleManager::markSequenceNumber(uint32_t sampleNumber)
{
    if (rawLog_ != nullptr && rawLog_->isOpen()) {
        capture::logFusionTick(*rawLog_, captureStartNs_, sampleNumber);
    }
    if (NodeInterface* node = deviceNode()) {
        node->setSequenceNumber(sampleNumber, false);
    }
}

int ModuleManager::runSample(size_t n, const vnx_StructOutput_s** inputs, const vnx_StructFormat_s** formats,
                             bool& matched)
{
    int inputId = config_.inputId;
    size_t count = n;
    if (inputId < 0) {
        // find may also lower count to the slots the matched interface takes.
        inputId = inputMatch_.find(*module_, n, inputs, count);
        if (inputId < 0) {
            VNX_LOGF(dftLog_, log::ERROR,
                     "Could not match input interface for module. Ensure input structures match one of %s's "
                     "input interfaces.",
                     ModuleFactory::typeIdToString(module_->getType()));
            matched = false;
            return VNX_STATUS_PROCESS_ERROR;
        }
    } else {
        count = inputCountOf(inputId, n);
    }
    // The sequence number reaches the capture and the device node before the module runs.
    if (const std::optional<uint32_t> sampleNumber = runSampleNumber(n, inputs, formats)) {
        markSequenceNumber(*sampleNumber);
    }

    const int outputId = std::max(config_.outputId, 0);
    unsigned long nOut = 0;
    vnx_StructOutput_s** outputs = nullptr;
    vnx_StructFormat_s** outputFormats = nullptr;
    // The output store is reused from sample to sample.
    outputs_.peek(nOut, outputs, outputFormats);
    int result = module_->process(inputId, count, inputs, formats, outputId, nOut, outputs, outputFormats);
    if (result == VNX_STATUS_ARRAY_SIZE_MISMATCH) {
        // Only one retry: a second size mismatch is returned as it is.
        if (shapeOutputs()) {
            outputs_.peek(nOut, outputs, outputFormats);
            result = module_->process(inputId, count, inputs, formats, outputId, nOut, outputs, outputFormats);
        } else {
            result = VNX_STATUS_INVALID_PARAMETER;
        }
    }
    // The module may have read the batch on another interface than the
    // remembered one: match the next sample afresh.
    if (result == VNX_STATUS_INVALID_INTERFACE || result == VNX_STATUS_ARRAY_SIZE_MISMATCH) {
        inputMatch_.forget();
    }
    // These casts only add const, for the logging and listener calls.
    const vnx_StructOutput_s** constOutputs = const_cast<const vnx_StructOutput_s**>(outputs);
    const vnx_StructFormat_s** constFormats = const_cast<const vnx_StructFormat_s**>(outputFormats);
    // A result of waiting for fusion writes no output record.
    if (outputLog_ != nullptr && outputLog_->isOpen() && result != VNX_STATUS_WARNING_WAITING_FOR_FUSION) {
        logMotionOutput(nOut, constOutputs, constFormats, result);
    }
    if (result != VNX_STATUS_SUCCESS) {
        // Any result other than success is reported; negative ones are logged as errors, positive
        // ones as warnings.
        sendDeviceStatus(VNX_DEVICE_STATUS_PROCESS_FAILED, result, 0, nullptr);
        if (result < 0) {
            VNX_LOGF(dftLog_, log::ERROR, "Error process module (%s)", vnx_statusToString(result));
            if (result == VNX_STATUS_INVALID_INTERFACE) {
                VNX_LOGF(dftLog_, log::INFO, "Input Interface Id=%d, Output Interface Id=%d", inputId, outputId);
            }
        } else {
            VNX_LOGF(dftLog_, log::WARN, "Process(): %s", vnx_statusToString(result));
        }
    }
    // A Format the module has not filled yet (period 0) leaves the period.
    if (const uint32_t periodUs = fusionPeriodUs(nOut, outputFormats); periodUs != 0) {
        // The period is what autoSaveDcd and the output capture use to turn sample counts into
        // time.
        periodUs_ = periodUs;
    }
    // Last: a listener may end the module and its stores from inside.
    if (config_.reportMotionOutput != 0 && device_ != nullptr) {
        device_->motionOutput(deviceSelf(), nOut, constOutputs, constFormats, result);
    }
    return result;
}

void ModuleManager::logMotionOutput(size_t n, const vnx_StructOutput_s** outputs,
                                    const vnx_StructFormat_s** formats, int)
{
    // The status argument is not used.
    if (outputLog_ != nullptr && outputLog_->isOpen()) {
        capture::logMotionOutput(*outputLog_, captureStartNs_, periodUs_, n, outputs, formats);
    }
}

} // namespace vnx
