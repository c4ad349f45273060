/*
 * Defines the DeviceSupport6AG record functions and its record-only factory from the family
 * description.
 */
#include "deviceSupport/DeviceSupport6AG.h"

#include "deviceSupport/DeviceSupport6AGRecordFamily.h"
#include "moduleFactory/ModuleFactoryFor.h"

VNX_DEFINE_RECORD_FAMILY(DeviceSupport6AG, vnx::DeviceSupport6AGRecordFamily)
VNX_DEFINE_RECORD_ONLY_FACTORY(DeviceSupport6AG, vnx::DeviceSupport6AGRecordFamily)
