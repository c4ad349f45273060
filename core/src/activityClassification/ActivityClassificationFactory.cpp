/*
 * Defines the ActivityClassification record functions and its module factory from the record
 * family that describes its records.
 */
#include "activityClassification/ActivityClassification.h"
#include "activityClassification/ActivityClassificationRecordFamily.h"
#include "moduleFactory/ModuleFactoryFor.h"

VNX_DEFINE_RECORD_FAMILY(ActivityClassification, vnx::ActivityClassificationRecordFamily)
VNX_DEFINE_MODULE_FACTORY(ActivityClassification, ::ActivityClassification,
                          vnx::ActivityClassificationRecordFamily)
