#pragma once

// The description of the ButtonActivity records (type id, sizes, versions and
// defaults): the record functions and the factory are defined over it, and
// modules that read these records on every sample cast them inline through
// vnx::RecordFamilyOperations<vnx::ButtonActivityRecordFamily>.

#include <stdint.h>

#include "buttonActivity/ButtonActivityRecords.h"
#include "common/moduleType.h"
#include "moduleFactory/recordFamilyDefinition.h"

namespace vnx {

struct ButtonActivityRecordFamily
{
    static constexpr uint8_t type = VNX_TYPE_BUTTON_ACTIVITY;
    using Config = RecordKind<vnx_ButtonActivity_Config_s, 32, 1>;
    using Command = RecordKind<vnx_ButtonActivity_Command_s, 32, 1>;
    using Status = RecordKind<vnx_ButtonActivity_Status_s, 32, 1>;
    using Format = RecordKind<vnx_ButtonActivity_Format_s, 16, 1>;
    using Output = RecordKind<vnx_ButtonActivity_Output_s, 32, 1>;

    static void setDefaults(vnx_ButtonActivity_Output_s& output)
    {
        output.activity = VNX_BUTTON_ACTIVITY_DERIVE;
        output.buttons = 0;
        output.wheel = 0;
    }
};

} // namespace vnx
