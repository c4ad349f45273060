/*
 * Adapts GestureRecognitionProcessor to the module interface, with two flags shared by the
 * methods: capture_, which sendCommand sets, and learning_, which decides what process does with
 * each sample. process reads one cursor sample from either input interface and passes it to the
 * processor. While learning_ is set, the sample goes to gestureLearning. Otherwise it is matched,
 * and any finished gesture is written into the output record. START_LEARNING must come before
 * STOP_LEARNING. STOP_LEARNING averages the trained codes, may add the result to the library, and
 * reports the outcome through the listener.
 */
#include "gesture/CursorGesture.h"

#include <algorithm>
#include <cstring>

#include "common/moduleType.h"
#include "common/statusCode.h"
#include "gesture/cursorSample.h"
#include "gesture/gestureDefinition.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/moduleListenerInterface.h"
#include "moduleFactory/processArguments.h"

namespace {

// Single-entry type lists that describeInterface copies out for each interface index.
constexpr uint8_t kStandardCursorInput[] = {VNX_TYPE_STANDARD_CURSOR};
constexpr uint8_t kExtendedCursorInput[] = {VNX_TYPE_EXTENDED_CURSOR};
constexpr uint8_t kCursorOutputTypes[] = {VNX_TYPE_CURSOR_GESTURE};

// process treats any interface index other than 0 as the ExtendedCursor input, not only 1.
constexpr int kStandardCursorInterface = 0;
constexpr int kExtendedCursorInterface = 1;

// Fills the name and score for every evaluated gesture; the path statistics are copied only for a
// positive score.
void writeResult(const GestureRecognitionProcessor::Output_t& result,
                 const GestureRecognitionProcessor::AdditionalOutput_t& statistics,
                 vnx_CursorGesture_Output_s& out)
{
    // Bounded copy into the zeroed field: a 128-character name fills it
    // without a terminator.
    std::memcpy(out.name, result.name.data(), std::min(result.name.size(), sizeof(out.name)));
    out.score = result.score;
    // A match always scores above 60; "Not matched" scores 0 and leaves the
    // statistics zero.
    if (result.score <= 0.0) {
        return;
    }
    out.durationS = statistics.durationS;
    out.centreX = statistics.centreX;
    out.centreY = statistics.centreY;
    out.width = statistics.width;
    out.height = statistics.height;
    out.lastX = statistics.lastX;
    out.lastY = statistics.lastY;
    out.pathLength = statistics.pathLength;
    out.captureState = statistics.captureState;
}

} // namespace

CursorGesture::CursorGesture() = default;

int CursorGesture::setModuleListener(vnx::ModuleListenerInterface* listener)
{
    listener_ = listener;
    return VNX_STATUS_SUCCESS;
}

int CursorGesture::getConfig(vnx_StructConfig_s*) const
{
    return VNX_STATUS_FEATURE_NOT_IMPLEMENTED;
}

int CursorGesture::setConfig(const vnx_StructConfig_s*)
{
    return VNX_STATUS_SUCCESS;
}

int CursorGesture::sendCommand(const vnx_StructCommand_s* command)
{
    if (command == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    const auto& own = *vnx_CursorGesture_downCastConstCommand(command);
    switch (own.code) {
    case VNX_CURSOR_GESTURE_COMMAND_NONE:
        return VNX_STATUS_SUCCESS;
    // The processor acts on the edges of this flag across samples. While learning, the rising edge
    // clears the training deltas, each held sample appends one, and the falling edge turns them
    // into a code.
    case VNX_CURSOR_GESTURE_COMMAND_START_CAPTURE:
        capture_ = 1;
        return VNX_STATUS_SUCCESS;
    case VNX_CURSOR_GESTURE_COMMAND_STOP_CAPTURE:
        capture_ = 0;
        return VNX_STATUS_SUCCESS;
    case VNX_CURSOR_GESTURE_COMMAND_START_LEARNING:
        learning_ = 1;
        // Clears the stored trajectories, the learned code and the training deltas, so each
        // learning session starts empty.
        processor_.startLearning();
        return VNX_STATUS_SUCCESS;
    case VNX_CURSOR_GESTURE_COMMAND_STOP_LEARNING:
        return stopLearning();
    case VNX_CURSOR_GESTURE_COMMAND_ADD_GESTURE:
        // addGesture's boolean result picks the status; a refused Definition yields
        // INVALID_COMMAND.
        return processor_.addGesture(vnx::gesture::gestureFromDefinition(own.definition))
                   ? VNX_STATUS_SUCCESS
                   : VNX_STATUS_INVALID_COMMAND;
    case VNX_CURSOR_GESTURE_COMMAND_RESERVED:
        return VNX_STATUS_FEATURE_NOT_IMPLEMENTED;
    case VNX_CURSOR_GESTURE_COMMAND_CLEAR_GESTURES:
        processor_.clearGestures();
        return VNX_STATUS_SUCCESS;
    default:
        // Codes outside the enum give INTERNAL_ERROR.
        return VNX_STATUS_INTERNAL_ERROR;
    }
}

int CursorGesture::stopLearning()
{
    learning_ = 0;
    // Zeroed first: the initialiser leaves the header's and the status's
    // padding alone, which would hand the listener stack bytes.
    vnx_CursorGesture_Status_s status;
    std::memset(&status, 0, sizeof status);
    vnx_CursorGesture_initStatus(&status);
    auto statusType = static_cast<vnx_CursorGesture_StatusType_e>(status.statusType);
    // statusType is uint32_t in the record, so the processor writes into a typed local that is
    // then stored back. A failure leaves the learning data as zeroed here.
    processor_.stopLearning(&statusType, &status.learning);
    status.statusType = statusType;
    if (statusType == VNX_CURSOR_GESTURE_LEARNING_SUCCESS) {
        // May add a "User N" gesture and increment userGestures_, unless the code matches a stored
        // gesture or the user-gesture limit is reached.
        processor_.updateGestureLibrary(userGestures_);
    }
    // The outcome of learning is reported even when the library refuses the
    // code (already known, or full).
    if (listener_ != nullptr) {
        listener_->statusCallback(this, vnx_CursorGesture_upCastConstStatus(&status));
    }
    return VNX_STATUS_SUCCESS;
}

uint8_t CursorGesture::getType() const
{
    return VNX_TYPE_CURSOR_GESTURE;
}

int CursorGesture::init(const vnx_scdData_s*, int&, const vnx_dcdData_s*, int&)
{
    processor_.init();
    capture_ = 0;
    learning_ = 0;
    userGestures_ = 0;
    return VNX_STATUS_SUCCESS;
}

int CursorGesture::term()
{
    return VNX_STATUS_SUCCESS;
}

int CursorGesture::getDcd(vnx_dcdData_s*, int, int&) const
{
    return VNX_STATUS_SUCCESS;
}

int CursorGesture::getInputInterfaceCount() const
{
    return 2;
}

int CursorGesture::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index == kStandardCursorInterface) {
        return vnx::describeInterface(kStandardCursorInput, capacity, typeIds, count);
    }
    if (index == kExtendedCursorInterface) {
        return vnx::describeInterface(kExtendedCursorInput, capacity, typeIds, count);
    }
    return VNX_STATUS_INVALID_INTERFACE;
}

int CursorGesture::getOutputInterfaceCount() const
{
    return 1;
}

int CursorGesture::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kCursorOutputTypes, capacity, typeIds, count);
}

int CursorGesture::process(int inputInterface, size_t inputCount, const vnx_StructOutput_s** inputs,
                           const vnx_StructFormat_s** inputFormats, int, size_t outputCount,
                           vnx_StructOutput_s** outputs, vnx_StructFormat_s**)
{
    vnx::gesture::CursorSample sample;
    const bool read = inputInterface == kStandardCursorInterface
                          ? vnx::gesture::readStandardCursorSample(inputCount, inputs, inputFormats, sample)
                          : vnx::gesture::readExtendedCursorSample(inputCount, inputs, inputFormats, sample);
    // The output record is taken from position 0; null when it is missing or of another type,
    // which rejects the sample.
    auto* out = vnx::processRecord(outputCount, outputs, 0, vnx_CursorGesture_dynamicDownCastOutput);
    if (!read || out == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }

    vnx_CursorGesture_initOutput(out);
    const bool capture = capture_ != 0;
    if (learning_ != 0) {
        // Training consumes the sample without matching, so sampleNumber and result are not
        // written this time.
        processor_.gestureLearning(sample.dx, sample.dy, capture, sample.periodUs);
        return VNX_STATUS_SUCCESS;
    }
    // result_ and statistics_ are members, overwritten in place on each matched sample.
    processor_.processCursorFrame(sample.dx, sample.dy, capture, result_, &statistics_, sample.periodUs);
    out->sampleNumber = sample.sampleNumber;
    // result is 1 only on the sample at which the processor reports a finished gesture; otherwise
    // 0.
    out->result = result_.done ? 1 : 0;
    if (result_.done) {
        writeResult(result_, statistics_, *out);
    }
    return VNX_STATUS_SUCCESS;
}
