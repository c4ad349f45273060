/*
 * Defines the ButtonActivity record functions and its module factory from the record family that
 * describes its records.
 */
#include "buttonActivity/ButtonActivity.h"
#include "buttonActivity/ButtonActivityRecordFamily.h"
#include "moduleFactory/ModuleFactoryFor.h"

VNX_DEFINE_RECORD_FAMILY(ButtonActivity, vnx::ButtonActivityRecordFamily)
VNX_DEFINE_MODULE_FACTORY(ButtonActivity, ::ButtonActivity, vnx::ButtonActivityRecordFamily)
