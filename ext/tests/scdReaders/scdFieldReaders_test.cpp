// An SCD is judged once, by the one check every reader calls: a sealed
// block whose calibration fields are not numbers, or lie outside their
// physical sense, is refused by every reader exactly as an unsealed block
// is. The readers are the modules of the three libraries that take an SCD
// at init (found by asking every registered module type), the mobile
// engine, the activity tracker, the sensor ranges and the period function,
// each through its flat API.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "activity/activityTrackerApi.h"
#include "bundleCommon/bundleModuleType.h"
#include "calibration/dcdData.h"
#include "calibration/scdData.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "extCommon/extModuleType.h"
#include "mobileUtilities/mobileSensorRange.h"
#include "moduleFactory/moduleApi.h"
#include "sensorFusionMobile/mobileApi.h"
#include "support/ScdBuilder.h"
#include "support/extLibraries.h"
#include "support/scopedEnv.h"

namespace {

using vnx::testsupport::I;
using vnx::testsupport::ScdBuilder;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
/// The engine's "unknown" value: no field may reach it.
constexpr float kTwoTo31 = 2147483648.0f;

/// A six-axis device at 100 Hz with every calibration field set to a sane,
/// non-zero value, so that each rule below changes one thing only.
scdGen4Float_s device()
{
    return ScdBuilder()
        .period(0.01)
        .rsStableParam(0.004f)
        .accelMatrix(vnx::Fp32(19.6133f) * I)
        .accelOffset(0.002f, -0.001f, 0.003f)
        .accelSecondOrder(1e-4f, 2e-4f, -1e-4f)
        .accelThirdOrder(1e-5f, -1e-5f, 2e-5f)
        .accelNoise(5, 6, 7)
        .nominalMarker(0.5f)
        .gyroMatrix(vnx::Fp32(0.0011f) * I)
        .gyroOffset(12, -8, 3)
        .gyroAccelSensitivity(vnx::Fp32(0.01f) * I)
        .gyroNoise(3, 2.5f, 2)
        .variant(3)
        .deviceKind(1)
        .tempScale(0.0625f)
        .tempOffset(-40)
        .tempNoise(0.1f)
        .zroTempCoef(0.0003f, -0.0002f, 0.0004f)
        .zroTerms(0.004f, 0.006f)
        .zroTermKind1(0.005f)
        .zroNominalSigma(0.01f)
        .zroInitSigma(0.03f)
        .zroAging(0.02f)
        .build();
}

scdGen4Float_s resealed(scdGen4Float_s scd)
{
    scd.checkWord = scdGen4FloatCheckWord(&scd);
    return scd;
}

/// What the readers answer for one block.
struct Answers
{
    /// Per module type that reads an SCD: init's result and getDcd's result.
    std::vector<int> modules;
    int engine = 0;
    bool engineHandle = false;
    int tracker = 0;
    bool ranges[3] = {};
    std::int32_t periodUs = 0;

    bool operator==(const Answers&) const = default;
};

int moduleAnswer(std::uint8_t type, const vnx_scdData_s* scd, int& dcdStatus)
{
    vnx_ModuleHandle_s* module = vnx_ModuleFactory_createModule(type);
    if (module == nullptr) {
        dcdStatus = 0;
        return 1; // no module: answers alike for every block
    }
    int scdOffset = 0;
    int dcdOffset = 0;
    const int status = vnx_Module_init(module, scd, &scdOffset, nullptr, &dcdOffset);
    dcdAlg49AxisFixed_s dcd{};
    int offset = 0;
    dcdStatus = vnx_Module_getDcd(module, &dcd.head, sizeof dcd, &offset);
    vnx_Module_term(module);
    vnx_ModuleFactory_destroyModule(module);
    return status;
}

Answers answersFor(const std::vector<std::uint8_t>& moduleTypes, const scdGen4Float_s& block)
{
    const vnx_scdData_s* scd = &block.head;
    Answers a;
    for (std::uint8_t type : moduleTypes) {
        int dcdStatus = 0;
        a.modules.push_back(moduleAnswer(type, scd, dcdStatus));
        a.modules.push_back(dcdStatus);
    }

    vnx_Mobile_Configuration_s config;
    vnx_Mobile_getDefaults(&config);
    config.scd = scd;
    config.scdSize = sizeof block;
    vnx_Mobile_Handle engine = nullptr;
    a.engine = vnx_Mobile_initialize(&engine, &config);
    a.engineHandle = engine != nullptr;
    if (engine != nullptr)
        vnx_Mobile_finalize(engine);

    // An empty configuration: a tracker that takes the SCD goes on to refuse
    // the configuration (-4), one that refuses the SCD stops there (-13).
    vnx_ActivityTracker_atConfigMemory_s trackerConfig;
    std::memset(&trackerConfig, 0, sizeof trackerConfig);
    trackerConfig.size = VNX_ACTIVITY_TRACKER_CONFIG_SIZE;
    trackerConfig.version = VNX_ACTIVITY_TRACKER_CONFIG_VERSION;
    vnx_ActivityTracker_Handle tracker = nullptr;
    a.tracker = vnx_ActivityTracker_initialize(&tracker, &trackerConfig,
                                               reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
    if (tracker != nullptr)
        vnx_ActivityTracker_finalize(tracker);

    a.ranges[0] = vnx_Mobile_getAccRange(&block, sizeof block) > 0.0f;
    a.ranges[1] = vnx_Mobile_getGyroRange(&block, sizeof block) > 0.0f;
    a.ranges[2] = vnx_Mobile_getMagRange(&block, sizeof block) > 0.0f;
    a.periodUs = vnx_scdGetPeriod(scd);
    return a;
}

/// Every module type that answers an unsealed block otherwise than a valid
/// one: the modules that read (or hand on) an SCD.
std::vector<std::uint8_t> scdReadingModules(const scdGen4Float_s& valid, const scdGen4Float_s& unsealed)
{
    std::vector<std::uint8_t> readers;
    for (int type = 1; type < 256; ++type) {
        const std::vector<std::uint8_t> one{static_cast<std::uint8_t>(type)};
        if (answersFor(one, valid).modules != answersFor(one, unsealed).modules)
            readers.push_back(static_cast<std::uint8_t>(type));
    }
    return readers;
}

/// One float field of the innards, and the values it must refuse and
/// accept; every element of the field is tried with each.
struct Field
{
    const char* name;
    std::size_t offset;
    std::size_t count;
    std::vector<float> refused;
    std::vector<float> accepted;
};

#define FIELD(member)                                                                                        \
#member, offsetof(scdGen4FloatInnards_s, member), sizeof(scdGen4FloatInnards_s::member) / 4

/// Not numbers the engine can compute with, whatever the field.
const std::vector<float> kNoNumber = {kNaN, kInf, -kInf, kTwoTo31, -kTwoTo31};

std::vector<float> plus(std::vector<float> a, std::initializer_list<float> b)
{
    a.insert(a.end(), b);
    return a;
}

/// A signed quantity within `limit` either way: the `inside` values are
/// taken, values beyond the limit (and `beyond`) refused.
Field signedField(const char* name, std::size_t offset, std::size_t count, float limit,
                  std::initializer_list<float> inside, std::initializer_list<float> beyond = {})
{
    Field field{name, offset, count, plus(kNoNumber, {limit * 1.01f, -limit * 1.01f}), inside};
    field.refused.insert(field.refused.end(), beyond);
    return field;
}
/// Noises, uncertainties, offset terms, aging: an amount up to `limit`,
/// never negative.
Field amountField(const char* name, std::size_t offset, std::size_t count, float limit)
{
    return {name, offset, count, plus(kNoNumber, {-0.001f, -1.0f, limit * 1.01f}), {0.0f, 0.5f, limit}};
}

constexpr float kTurnPerSecond = 6.2831855f; // rad/s
/// The largest float below 2^31: finite, and far beyond every field's sense.
constexpr float kJustBelowUnknown = 2147483520.0f;

const std::vector<Field>& fields()
{
    static const std::vector<Field> table = {
        // 0 asks for the default; otherwise 50 us up to (not including) 1 s.
        {FIELD(period), plus(kNoNumber, {-0.008f, 49e-6f, 1.0f, 2.0f}), {0.0f, 50e-6f, 0.001f, 0.999f}},
        // A magnetometer noise level, field units: up to the strongest field
        // the calibration takes.
        amountField(FIELD(rsStableParam), 8.0f),
        // Full-scale units to m/s^2: up to +-400 g at full scale.
        signedField(FIELD(accMatrix), 4000.0f, {0.0f, -0.5f, 1000.0f, -1000.0f}, {kJustBelowUnknown}),
        // Full-scale units: the whole range.
        signedField(FIELD(accOffset), 1.0f, {0.0f, -0.5f, 1.0f, -1.0f}),
        signedField(FIELD(accSecondOrder), 1.0f, {0.0f, -0.5f, 1.0f, -1.0f}),
        signedField(FIELD(accThirdOrder), 1.0f, {0.0f, -0.5f, 1.0f, -1.0f}),
        // Counts: within the 16-bit range, and the calibrated noise at most
        // 0.5 m/s^2 (835 counts through this device's matrix).
        {FIELD(accNoise),
         plus(kNoNumber, {-0.001f, -1.0f, 836.0f, 32769.0f, 40000.0f}),
         {0.0f, 0.5f, 800.0f}},
        // Every number has a meaning: nominal below 0, its level below 1.
        {FIELD(nominalMarker), kNoNumber, {-0.5f, 0.0f, 1000.0f, -1e9f}},
        // Counts to rad/s: a full scale of at most 327 rad/s.
        signedField(FIELD(rsMatrix), 0.01f, {0.0f, -0.5e-3f, 0.01f, -0.01f}, {1.0f}),
        // Counts: the 16-bit range.
        signedField(FIELD(rsOffset), 32768.0f, {0.0f, -0.5f, 32768.0f, -32768.0f}, {kJustBelowUnknown}),
        // m/s^2 to counts: one g moves the reading by at most the range.
        signedField(FIELD(rsAccSensMatrix), 3341.0f, {0.0f, -0.5f, 3341.0f, -3341.0f}),
        // rad/s per degC.
        signedField(FIELD(zroTempCoef), 0.1f, {0.0f, -0.05f, 0.1f, -0.1f}),
        amountField(FIELD(zroTermKind1), kTurnPerSecond),
        // An identifier: truncated to a whole number.
        {FIELD(variant), plus(kNoNumber, {-1.0f, -3.0f}), {0.0f, 2.0f, 24601.0f, 1e6f}},
        // degC: the span the engine holds.
        amountField(FIELD(tempNoise), 512.0f),
        amountField(FIELD(zroTermA), kTurnPerSecond),
        // Sixteen bits of flags.
        {FIELD(deviceKind), plus(kNoNumber, {-1.0f, 65536.0f, 1e9f}), {0.0f, 4.0f, 65535.0f}},
        amountField(FIELD(zroTermB), kTurnPerSecond),
        // degC per count: one count covering at most the span.
        signedField(FIELD(tempScale), 512.0f, {0.0f, -0.5f, 512.0f, -512.0f}),
        amountField(FIELD(zroNominalSigma), kTurnPerSecond),
        // Counts: within the 16-bit range, and the calibrated noise at most
        // 0.05 rad/s (45 counts through this device's matrix).
        {FIELD(rsNoise),
         plus(kNoNumber, {-0.001f, -1.0f, 46.0f, 100.0f, 1000.0f, 32769.0f, 40000.0f}),
         {0.0f, 0.5f, 45.0f}},
        signedField(FIELD(tempOffset), 32768.0f, {0.0f, -0.5f, 32768.0f, -32768.0f}),
        amountField(FIELD(zroInitSigma), kTurnPerSecond),
        // A rate per hour, scaled by 0.01: at most a turn a second per hour.
        amountField(FIELD(zroAging), 628.0f),
    };
    return table;
}

/// In variant 24601 three fields are the magnetometer's: the third-order
/// terms its offset in counts, the acceleration sensitivity its matrix in
/// field units (100 uT) per count; the second-order terms are not read.
const std::vector<Field>& magnetometerVariantFields()
{
    static const std::vector<Field> table = {
        {FIELD(accSecondOrder), kNoNumber, {0.0f, -0.5f, 1000.0f, -1e9f}},
        signedField(FIELD(accThirdOrder), 32768.0f, {0.0f, -0.5f, 32768.0f, -32768.0f}),
        signedField(FIELD(rsAccSensMatrix), 0.01f, {0.0f, -0.5e-3f, 0.01f, -0.01f}),
    };
    return table;
}

#undef FIELD

scdGen4Float_s withElement(const scdGen4Float_s& base, const Field& field, std::size_t element, float value)
{
    scdGen4Float_s scd = base;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&scd.innards) + field.offset + element * sizeof value, &value,
                sizeof value);
    return resealed(scd);
}

/// The answers that tell a refused block from an accepted one.
struct Verdicts
{
    std::vector<int> modules;
    int engine;
    bool engineHandle;
    int tracker;
    bool ranges[3];
    bool operator==(const Verdicts&) const = default;
};

Verdicts verdictsOf(const Answers& a)
{
    return {a.modules, a.engine, a.engineHandle, a.tracker, {a.ranges[0], a.ranges[1], a.ranges[2]}};
}

class ScdFieldReaders : public ::testing::Test
{
  protected:
    // A bundle warns of a nine-axis child the core has no factory for at
    // every creation; the logs are off before the libraries start.
    ScopedEnv logsOff_{"VNX_LOG_GLOBAL_LEVEL", "OFF"};
    vnx::testsupport::ExtLibraries libraries_;
};

TEST_F(ScdFieldReaders, EveryReaderRefusesAFieldThatIsNoNumberOrOutsideItsSense)
{
    const scdGen4Float_s valid = device();
    scdGen4Float_s unsealed = valid;
    unsealed.innards.rsOffset[1] += 1.0f;

    const std::vector<std::uint8_t> modules = scdReadingModules(valid, unsealed);
    // The five modules of the core that take an SCD, and the bundles of the
    // other two libraries that hand it on to them, are among those found.
    const std::set<std::uint8_t> found(modules.begin(), modules.end());
    const int expected[] = {VNX_TYPE_SENSOR_INTERPRETATION,
                            VNX_TYPE_SENSOR_INTERPRETATION_9AXIS,
                            VNX_TYPE_SENSOR_FUSION_PER_DEVICE,
                            VNX_TYPE_ACTIVITY_CLASSIFICATION,
                            VNX_TYPE_SENSOR_FUSION,
                            VNX_TYPE_STANDARD_BUNDLE,
                            VNX_TYPE_EXTENDED_BUNDLE,
                            VNX_TYPE_EXTENDED_PIPE_BUNDLE,
                            VNX_TYPE_STANDARD_MOVER_BUNDLE};
    for (int type : expected)
        EXPECT_EQ(found.count(static_cast<std::uint8_t>(type)), 1u)
            << vnx_ModuleFactory_typeIdToString(static_cast<std::uint8_t>(type));

    const Answers accepted = answersFor(modules, valid);
    const Answers refused = answersFor(modules, unsealed);
    // Each reader tells the two apart, so an answer equal to the refusal
    // means the reader refused.
    EXPECT_EQ(accepted.engine, VNX_STATUS_SUCCESS);
    EXPECT_EQ(refused.engine, VNX_STATUS_INVALID_SCD);
    EXPECT_FALSE(refused.engineHandle);
    EXPECT_EQ(refused.tracker, VNX_STATUS_INVALID_SCD);
    EXPECT_NE(accepted.tracker, VNX_STATUS_INVALID_SCD);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(accepted.ranges[i]) << i;
        EXPECT_FALSE(refused.ranges[i]) << i;
    }
    EXPECT_EQ(accepted.periodUs, 10000);
    EXPECT_EQ(refused.periodUs, 8000);

    std::size_t fieldBytes = sizeof(std::uint32_t); // the format word
    for (const Field& field : fields())
        fieldBytes += field.count * sizeof(float);
    ASSERT_EQ(fieldBytes, sizeof(scdGen4FloatInnards_s)) << "every float field is tried";

    const auto tryFields = [&](const scdGen4Float_s& base, const std::vector<Field>& table) {
        const Verdicts baseVerdicts = verdictsOf(answersFor(modules, base));
        for (const Field& field : table) {
            for (std::size_t element = 0; element < field.count; ++element) {
                for (float value : field.refused) {
                    SCOPED_TRACE(testing::Message() << field.name << "[" << element << "] = " << value);
                    EXPECT_TRUE(answersFor(modules, withElement(base, field, element, value)) == refused);
                }
                for (float value : field.accepted) {
                    SCOPED_TRACE(testing::Message()
                                 << field.name << "[" << element << "] = " << value << " accepted");
                    EXPECT_TRUE(verdictsOf(answersFor(modules, withElement(base, field, element, value))) ==
                                baseVerdicts);
                }
            }
        }
    };
    tryFields(valid, fields());
    scdGen4Float_s magnetometer = valid;
    magnetometer.innards.variant = 24601.0f;
    magnetometer = resealed(magnetometer);
    ASSERT_FALSE(answersFor(modules, magnetometer) == refused);
    tryFields(magnetometer, magnetometerVariantFields());
}

TEST_F(ScdFieldReaders, FieldsTheFormatWordLeavesOutAreNotJudged)
{
    // Without the format word the period and the still-detection parameter
    // are not part of the block: whatever those bytes hold, the block is
    // read at the default period.
    scdGen4Float_s scd = device();
    scd.innards.formatWord = 0;
    scd.innards.period = kNaN;
    scd.innards.rsStableParam = -kInf;
    scd = resealed(scd);
    EXPECT_EQ(vnx_scdGetPeriod(&scd.head), 8000);
    vnx_Mobile_Configuration_s config;
    vnx_Mobile_getDefaults(&config);
    config.scd = &scd.head;
    config.scdSize = sizeof scd;
    vnx_Mobile_Handle engine = nullptr;
    EXPECT_EQ(vnx_Mobile_initialize(&engine, &config), VNX_STATUS_SUCCESS);
    vnx_Mobile_finalize(engine);
}

} // namespace
