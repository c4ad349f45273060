/*
 * Declares one traits struct per detector family member, each forwarding the same static calls to
 * that member's prefixed C functions. The typed family test takes these structs as its type
 * parameter, so one test body reaches every member through the same names. Each struct also
 * carries the member's config and handle types, its DetectorFamily specialization, the DetectorId
 * the test uses to look up the member's expected values, and the block name its instances' logger
 * nodes show. Every forwarder returns the C function's int status unchanged, so the tests compare
 * raw status codes.
 */
#pragma once

// One traits type per member of the detector family, so the family's shared
// behaviour is checked through each member's own exported functions. A
// member whose calls differ in shape (pocket, significant motion) is checked
// by its own tests instead.

#include <cstdint>

#include "activity/CircleDetector.h"
#include "activity/DetectorFamily.h"
#include "activity/FlipDetector.h"
#include "activity/PickUpDetector.h"
#include "activity/ShakeDetectorAcc.h"
#include "activity/SleepDetector.h"
#include "activity/TapDetector.h"
#include "activity/TiltDetector.h"
#include "activity/circleDetectorApi.h"
#include "activity/detectorMembers.h"
#include "activity/flipDetectorApi.h"
#include "activity/pickUpDetectorApi.h"
#include "activity/shakeDetectorAccApi.h"
#include "activity/sleepDetectorApi.h"
#include "activity/tapDetectorApi.h"
#include "activity/tiltDetectorApi.h"

namespace vnx::activitytest {

// Prefix is token-pasted onto each function and type name: with Prefix vnx_TapDetector, version()
// calls vnx_TapDetector_getVersion() and Handle is vnx_TapDetector_Handle. Defaults is passed on
// its own because the members' defaults functions do not share one suffix (getTapDefaults,
// getDefaults, getConfigDefaults). The expansion ends at the closing brace of the struct, so each
// use supplies the semicolon.
#define VNX_TEST_DETECTOR_API(Name, Prefix, ClassT, ConfigT, Defaults, Id, LoggerBlock)                      \
    struct Name                                                                                              \
    {                                                                                                        \
        using Config = ConfigT;                                                                              \
        using Handle = Prefix##_Handle;                                                                      \
        using Family = vnx::activity::DetectorFamily<ClassT>;                                                \
        static constexpr vnx::activity::DetectorId kId = Id;                                                 \
        static constexpr const char* kLoggerBlock = LoggerBlock;                                             \
        static int defaults(Config* c) { return Defaults(c); }                                               \
        static int version() { return Prefix##_getVersion(); }                                               \
        static int initialize(Handle* h, const Config* c) { return Prefix##_initialize(h, c); }              \
        static int finalize(Handle h) { return Prefix##_finalize(h); }                                       \
        static int enable(Handle h, std::int32_t outputPeriod, vnx_Mobile_VirtualSensorPeriods_s* p)         \
        {                                                                                                    \
            return Prefix##_enableOutputPeriodsAndDeriveInputPeriods(h, outputPeriod, p);                    \
        }                                                                                                    \
        static int setInputPeriods(Handle h, const vnx_Mobile_VirtualSensorPeriods_s* p)                     \
        {                                                                                                    \
            return Prefix##_setInputPeriods(h, p);                                                           \
        }                                                                                                    \
        static int effective(Handle h, const vnx_Mobile_VirtualSensorPeriods_s* p, std::int32_t* out)        \
        {                                                                                                    \
            return Prefix##_getEffectiveOutputPeriods(h, p, out);                                            \
        }                                                                                                    \
        static int process(Handle h, const vnx_Mobile_Output_s* in, vnx_Detector_Output_s* out,              \
                           std::uint8_t* flag)                                                               \
        {                                                                                                    \
            return Prefix##_process(h, in, out, flag);                                                       \
        }                                                                                                    \
    }

// Tap's defaults function is getTapDefaults, so it cannot be derived from the prefix.
VNX_TEST_DETECTOR_API(TapApi, vnx_TapDetector, vnx::activity::TapDetector, vnx_TapDetectorConfig_s,
                      vnx_TapDetector_getTapDefaults, vnx::activity::DetectorId::Tap, "vnx_core_TapDetector");
// The sleep member's logger block is vnx_core_Interpret rather than a name following its class,
// and the logger node test searches the node dump for exactly this string.
VNX_TEST_DETECTOR_API(SleepApi, vnx_SleepDetector, vnx::activity::SleepDetector, vnx_SleepDetectorConfig_s,
                      vnx_SleepDetector_getDefaults, vnx::activity::DetectorId::Sleep, "vnx_core_Interpret");
// Shake's class, prefix and block all carry the Acc suffix; its defaults function is
// getShakeDefaults.
VNX_TEST_DETECTOR_API(ShakeAccApi, vnx_ShakeDetectorAcc, vnx::activity::ShakeDetectorAcc,
                      vnx_ShakeDetectorAccConfig_s, vnx_ShakeDetectorAcc_getShakeDefaults,
                      vnx::activity::DetectorId::ShakeAcc, "vnx_core_ShakeDetectorAcc");
VNX_TEST_DETECTOR_API(FlipApi, vnx_FlipDetector, vnx::activity::FlipDetector, vnx_FlipDetectorConfig_s,
                      vnx_FlipDetector_getFlipDefaults, vnx::activity::DetectorId::Flip,
                      "vnx_core_FlipDetector");
VNX_TEST_DETECTOR_API(TiltApi, vnx_TiltDetector, vnx::activity::TiltDetector, vnx_TiltDetectorConfig_s,
                      vnx_TiltDetector_getConfigDefaults, vnx::activity::DetectorId::Tilt,
                      "vnx_core_TiltDetector");
// Pick-up's config type is vnx_PickUpDetector_Config_s, with an underscore before Config unlike
// the other members, so the type is passed explicitly rather than derived.
VNX_TEST_DETECTOR_API(PickUpApi, vnx_PickUpDetector, vnx::activity::PickUpDetector,
                      vnx_PickUpDetector_Config_s, vnx_PickUpDetector_getPickUpDefaults,
                      vnx::activity::DetectorId::PickUp, "vnx_core_PickUpDetector");
// Circle and tilt both use getConfigDefaults.
VNX_TEST_DETECTOR_API(CircleApi, vnx_CircleDetector, vnx::activity::CircleDetector,
                      vnx_CircleDetectorConfig_s, vnx_CircleDetector_getConfigDefaults,
                      vnx::activity::DetectorId::Circle, "vnx_core_CircleDetector");

} // namespace vnx::activitytest
