#pragma once

// The description of the SensorInterpretation records (type id, sizes, versions and
// defaults): the record functions and the factory are defined over it, and
// modules that read these records on every sample cast them inline through
// vnx::RecordFamilyOperations<vnx::SensorInterpretationRecordFamily>.

#include <stdint.h>

#include "common/moduleType.h"
#include "moduleFactory/recordFamilyDefinition.h"
#include "sensorInterpretationModule/SensorInterpretationRecords.h"

namespace vnx {

struct SensorInterpretationRecordFamily
{
    static constexpr uint8_t type = VNX_TYPE_SENSOR_INTERPRETATION;
    using Config = RecordKind<vnx_SensorInterpretation_Config_s, 40, 1>;
    using Command = RecordKind<vnx_SensorInterpretation_Command_s, 32, 1>;
    using Status = RecordKind<vnx_SensorInterpretation_Status_s, 32, 1>;
    // The Format is zero apart from its header and the two value codes.
    using Format = RecordKind<vnx_SensorInterpretation_Format_s, 56, 1, RecordInit::ZeroFill>;
    using Output = RecordKind<vnx_SensorInterpretation_Output_s, 56, 1>;

    static void setDefaults(vnx_SensorInterpretation_Config_s& config)
    {
        config.periodSelector = 0;
        config.periodUs = 0;
    }

    static void setDefaults(vnx_SensorInterpretation_Format_s& format)
    {
        format.accValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
        format.rateValueFormat = VNX_SENSOR_INTERPRETATION_VALUE_FLOAT;
    }

    // The flag bits other than the two the module writes belong to the
    // record's user and stay as they were.
    static void setDefaults(vnx_SensorInterpretation_Output_s& output)
    {
        output.sampleNumber = 0;
        output.sampleDelta = 0;
        output.flags = static_cast<uint8_t>(
            output.flags & ~(VNX_SENSOR_INTERPRETATION_ON_TABLE | VNX_SENSOR_INTERPRETATION_ZRO_CONVERGED));
        for (int i = 0; i < 3; ++i) {
            output.acceleration[i] = 0.0f;
            output.angularVelocity[i] = 0.0f;
        }
    }
};

} // namespace vnx
