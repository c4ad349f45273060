/*
 * Turns button masks into press, release and wheel flags. The setup calls do nothing and return
 * success, and init only clears the remembered mask. process copies the single input Output into
 * the single output and derives flags only when the record carries the DERIVE marker. It then
 * stores the current mask in every case, so the order of samples through process decides what
 * counts as a press or a release.
 */
#include "buttonActivity/ButtonActivity.h"

#include <cstring>

#include "buttonActivity/ButtonActivityRecordFamily.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"

namespace {

constexpr uint8_t kRecordTypes[] = {VNX_TYPE_BUTTON_ACTIVITY};

// Both interfaces list exactly one type, so only index 0 is valid; the listing obeys the caller's
// capacity through describeInterface.
int describe(int index, size_t capacity, uint8_t* typeIds, size_t& count)
{
    if (index != 0) {
        return VNX_STATUS_INVALID_INTERFACE;
    }
    return vnx::describeInterface(kRecordTypes, capacity, typeIds, count);
}

} // namespace

int ButtonActivity::setModuleListener(vnx::ModuleListenerInterface*)
{
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::getConfig(vnx_StructConfig_s*) const
{
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::setConfig(const vnx_StructConfig_s*)
{
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::sendCommand(const vnx_StructCommand_s*)
{
    return VNX_STATUS_SUCCESS;
}

uint8_t ButtonActivity::getType() const
{
    return VNX_TYPE_BUTTON_ACTIVITY;
}

int ButtonActivity::init(const vnx_scdData_s*, int&, const vnx_dcdData_s*, int&)
{
    previousButtons_ = 0;
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::term()
{
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::getDcd(vnx_dcdData_s*, int, int&) const
{
    return VNX_STATUS_SUCCESS;
}

int ButtonActivity::getInputInterfaceCount() const
{
    return 1;
}

int ButtonActivity::getInputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    return describe(index, capacity, typeIds, count);
}

int ButtonActivity::getOutputInterfaceCount() const
{
    return 1;
}

int ButtonActivity::getOutputInterface(int index, size_t capacity, uint8_t* typeIds, size_t& count) const
{
    return describe(index, capacity, typeIds, count);
}

int ButtonActivity::process(int, size_t inputCount, const vnx_StructOutput_s** inputs,
                            const vnx_StructFormat_s**, int, size_t outputCount, vnx_StructOutput_s** outputs,
                            vnx_StructFormat_s**)
{
    using Own = vnx::RecordFamilyOperations<vnx::ButtonActivityRecordFamily>; // cast inline
    const auto* input = vnx::processRecord<Own::Output>(inputCount, inputs, 0);
    auto* output = vnx::processRecord<Own::Output>(outputCount, outputs, 0);
    if (input == nullptr || output == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    // In-place processing passes the same record both ways, and memcpy must not be given
    // overlapping source and destination, so that copy is skipped.
    if (input != output) {
        std::memcpy(output, input, sizeof(*output));
    }
    if (output->activity == VNX_BUTTON_ACTIVITY_DERIVE) {
        uint32_t flags = 0;
        // A bit set now but clear before is a press, and the reverse is a release; e.g. previous
        // 0b01 and now 0b10 sets both flags at once.
        if ((output->buttons & ~previousButtons_) != 0) {
            flags |= VNX_BUTTON_ACTIVITY_PRESS;
        }
        if ((previousButtons_ & ~output->buttons) != 0) {
            flags |= VNX_BUTTON_ACTIVITY_RELEASE;
        }
        // Only the wheel's sign counts, and a zero wheel sets neither flag.
        if (output->wheel > 0) {
            flags |= VNX_BUTTON_ACTIVITY_WHEEL_POSITIVE;
        } else if (output->wheel < 0) {
            flags |= VNX_BUTTON_ACTIVITY_WHEEL_NEGATIVE;
        }
        output->activity = flags;
    }
    // This runs even for records whose producer wrote the flags, so a later DERIVE record compares
    // against the latest mask.
    previousButtons_ = output->buttons;
    return VNX_STATUS_SUCCESS;
}
