#pragma once

// The description of the DeviceSupport6AG records (type id, sizes, versions and
// defaults): the record functions and the factory are defined over it, and
// modules that read these records on every sample cast them inline through
// vnx::RecordFamilyOperations<vnx::DeviceSupport6AGRecordFamily>.

#include <stdint.h>

#include "common/moduleType.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "moduleFactory/recordFamilyDefinition.h"

namespace vnx {

struct DeviceSupport6AGRecordFamily
{
    static constexpr uint8_t type = VNX_TYPE_DEVICE_SUPPORT_6AG;
    using Config = RecordKind<vnx_DeviceSupport6AG_Config_s, 32, 1>;
    using Command = RecordKind<vnx_DeviceSupport6AG_Command_s, 32, 1>;
    using Status = RecordKind<vnx_DeviceSupport6AG_Status_s, 32, 1>;
    using Format = RecordKind<vnx_DeviceSupport6AG_Format_s, 16, 1>;
    using Output = RecordKind<vnx_DeviceSupport6AG_Output_s, 40, 1>;

    static void setDefaults(vnx_DeviceSupport6AG_Output_s& output)
    {
        output.sampleNumber = 0;
        output.temperature = 0;
        for (int axis = 0; axis < 3; ++axis) {
            output.accelerometer[axis] = 0;
            output.gyroscope[axis] = 0;
        }
        output.gyroscopeGlitch = 0;
    }
};

} // namespace vnx
