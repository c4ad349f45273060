/*
 * Defines the SensorInterpretation record functions and module factory from the record family
 * description. Also defines the C initialiser of the sensor representation.
 */
#include "common/statusCode.h"
#include "moduleFactory/ModuleFactoryFor.h"
#include "sensorInterpretationModule/SensorInterpretation.h"
#include "sensorInterpretationModule/SensorInterpretationRecordFamily.h"

VNX_DEFINE_RECORD_FAMILY(SensorInterpretation, vnx::SensorInterpretationRecordFamily)
VNX_DEFINE_MODULE_FACTORY(SensorInterpretation, ::SensorInterpretation, vnx::SensorInterpretationRecordFamily)

extern "C" int vnx_SensorInterpretation_initSensorRepresentation(
    vnx_SensorInterpretation_SensorRepresentation_s* representation)
{
    // A null pointer writes nothing and gives INVALID_PARAMETER.
    if (representation == nullptr) {
        return VNX_STATUS_INVALID_PARAMETER;
    }
    representation->kind = 0;
    representation->value = 0;
    representation->extra = 0;
    return VNX_STATUS_SUCCESS;
}
