/*
 * Drives the ActivityClassification module through ActivityRig, which feeds it interpreted motion
 * samples, keeps the statuses its listener receives in `rig.log` and exposes the `output`,
 * `format` and `motion` records it passes to the module. The tests cover the stillness run: it is
 * reported once the still time's worth of samples has been counted, and reports then repeat only
 * every `kReportGap` samples. They also cover which samples count, restart the run or are skipped;
 * config set before and after init; the refusal of bad records; the conversion of the SCD period
 * to a sample count; the value encodings of the Format; the description of the interfaces; and the
 * nodes the factory creates. Each test builds its own rig, so only the factory fixture shares
 * state, through the NodeManager singleton, which it resets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "activityRig.h"
#include "common/NodeManager.h"
#include "common/moduleType.h"
#include "moduleFactory/ModuleFactory.h"
#include "support/recordBytes.h"

namespace {

using activitytest::ActivityRig;
using activitytest::Sample;

// Value-initialised, so both rates are zero and every other field keeps its default; the case
// table below shows that the third field defaults to an ordinary step, since the table writes 2
// for one lost sample and 0 for a repeated number.
constexpr Sample kStill{};

// Copies four bytes at a byte offset of the Status with memcpy, so the read needs no alignment and
// does not depend on the names of the fields; the stillness test reads offsets 32 and 36 of the
// 40-byte record.
uint32_t wordAt(const vnx_ActivityClassification_Status_s& status, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&status) + offset, sizeof(word));
    return word;
}

// The whole struct is zeroed before initConfig fills in the defaults, so that padding is zero too
// and two configs can be compared byte for byte with memcmp.
vnx_ActivityClassification_Config_s defaultConfig()
{
    vnx_ActivityClassification_Config_s config;
    std::memset(&config, 0, sizeof(config));
    vnx_ActivityClassification_initConfig(&config);
    return config;
}

// The first status arrives on exactly the kSamplesPerMinute-th still sample, not one earlier, and
// each later report comes exactly kReportGap samples after the one before it.
TEST(ActivityClassificationStillness, StillDeviceIsReportedAfterAMinuteThenEvery31Samples)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);

    rig.feed(kStill, ActivityRig::kSamplesPerMinute - 1);
    EXPECT_FALSE(rig.still());
    EXPECT_TRUE(rig.log.statuses.empty());

    ASSERT_EQ(rig.feed(kStill), VNX_STATUS_SUCCESS);
    EXPECT_TRUE(rig.still());
    ASSERT_EQ(rig.log.statuses.size(), 1u);
    const auto& status = rig.log.statuses[0];
    EXPECT_EQ(wordAt(status, 32), 1u);
    EXPECT_EQ(wordAt(status, 36), 2u); // bit 1: still; bytes 37-39 zero
    EXPECT_EQ(status.status.header.size, 40);
    // The listener records which module reported; it must be this rig's module, seen through its
    // config interface.
    EXPECT_EQ(rig.log.lastSource, static_cast<vnx::ModuleConfigInterface*>(&rig.module));

    // Reports 2 to 4: kReportGap - 1 samples bring nothing new, and the next one brings exactly
    // one more status.
    for (int report = 2; report <= 4; ++report) {
        rig.feed(kStill, ActivityRig::kReportGap - 1);
        EXPECT_EQ(rig.log.statuses.size(), size_t(report - 1));
        rig.feed(kStill);
        EXPECT_EQ(rig.log.statuses.size(), size_t(report));
    }
    EXPECT_EQ(rig.log.foreign, 0);
}

// Each case puts one sample after kSamplesPerMinute - 100 still samples and follows it with 99
// more, so that a sample which counts completes the minute exactly. A skipped sample leaves the
// run one short, and a restart leaves the run at the 99 samples that follow it.
TEST(ActivityClassificationStillness, EachSampleCountsOnceRestartsOrIsSkipped)
{
    // What one sample in the middle of a still minute does to the count.
    enum Effect
    {
        kCounts,
        kSkipped,
        kRestarts
    };
    struct Case
    {
        std::string name;
        Sample sample;
        Effect effect;
    };
    const Case cases[] = {
        {"y above 0.1 rad/s", {0.11f, 0.0f}, kRestarts},
        {"y below -0.1 rad/s", {-0.11f, 0.0f}, kRestarts},
        {"z above 0.1 rad/s", {0.0f, 0.11f}, kRestarts},
        {"y and z just within", {0.099f, -0.099f}, kCounts},
        {"x is not watched", {.rateX = 5.0f}, kCounts},
        {"one lost sample before it", {0.0f, 0.0f, 2}, kCounts},
        {"two lost samples before it", {0.0f, 0.0f, 3}, kSkipped},
        {"a repeated sample number", {0.0f, 0.0f, 0}, kRestarts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityRig rig;
        ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
        // For example, with 7500 samples a minute, 7400 still samples come first, then the case
        // sample at number 7401, then samples 7402 to 7500.
        rig.feed(kStill, ActivityRig::kSamplesPerMinute - 100);
        rig.feed(c.sample);
        rig.feed(kStill, 99);
        EXPECT_EQ(rig.still(), c.effect == kCounts);
        EXPECT_EQ(rig.log.statuses.size(), c.effect == kCounts ? 1u : 0u);
        // The skipped sample neither counted nor broke the run, so the single still sample that
        // follows completes the minute.
        if (c.effect == kSkipped) {
            rig.feed(kStill);
            EXPECT_TRUE(rig.still());
        }
        if (c.effect == kRestarts) {
            // A full minute after the restart, without the interrupted run.
            rig.feed(kStill, ActivityRig::kSamplesPerMinute - 100);
            EXPECT_FALSE(rig.still());
            rig.feed(kStill);
            EXPECT_TRUE(rig.still());
            EXPECT_EQ(rig.log.statuses.size(), 1u);
        }
    }
}

// A single sample at 0.5 rad/s on y clears the output's still bit at once, and 200 still samples,
// far short of a new minute, bring neither the bit back nor a new status.
TEST(ActivityClassificationStillness, MotionEndsTheReportsAndClearsTheOutputBit)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    rig.feed(kStill, ActivityRig::kSamplesPerMinute);
    ASSERT_EQ(rig.log.statuses.size(), 1u);
    rig.feed({0.5f, 0.0f});
    EXPECT_FALSE(rig.still());
    rig.feed(kStill, 200);
    EXPECT_FALSE(rig.still());
    EXPECT_EQ(rig.log.statuses.size(), 1u);
}

TEST(ActivityClassificationStillness, StatusCarriesNoStackBytes)
{
    // The module builds each Status on its stack and hands it to the
    // listener. Built over stacks of different contents, the stillness
    // status reads the same, with every byte its initialiser leaves alone
    // (header padding, the word after the result, the flags' upper bytes)
    // zero, as in a record the factory makes.
    vnx_ActivityClassification_Status_s expected;
    // Zeroing first leaves every byte that initStatus does not set at zero, which is what the
    // module's status must match.
    std::memset(&expected, 0, sizeof(expected));
    vnx_ActivityClassification_initStatus(&expected);
    expected.statusType = VNX_ACTIVITY_CLASSIFICATION_STATUS_ACTIVITY;
    expected.flags = VNX_ACTIVITY_CLASSIFICATION_STATUS_STILL;
    // Two opposite patterns are used, so a byte taken from the stack would differ from zero in at
    // least one of the runs.
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        SCOPED_TRACE(testing::Message() << "stack painted " << int(pattern));
        ActivityRig rig;
        ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
        rig.feed(kStill, ActivityRig::kSamplesPerMinute - 1);
        // The stack is painted just before the sample that reports, so the Status built during
        // that call lies over painted memory.
        vnx::testsupport::paintStack(pattern);
        rig.feed(kStill);
        ASSERT_EQ(rig.log.statuses.size(), 1u);
        EXPECT_EQ(vnx::testsupport::bytesOf(rig.log.statuses[0]), vnx::testsupport::bytesOf(expected));
    }
}

// The fourth field of Sample sets the interpretation flag; the flagged sample is reported on the
// first sample, without waiting for a still run, and the mute then counts from that report, so the
// second status comes kReportGap samples later.
TEST(ActivityClassificationFlags, InterpretationFlagIsReportedAtOnceAndMuted)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    const Sample flagged{0.5f, 0.5f, 1, true};
    rig.feed(flagged);
    EXPECT_EQ(rig.output.flags, VNX_ACTIVITY_CLASSIFICATION_OUTPUT_INTERPRETATION_FLAG);
    ASSERT_EQ(rig.log.statuses.size(), 1u);
    EXPECT_EQ(rig.log.statuses[0].statusType, 1u);
    EXPECT_EQ(rig.log.statuses[0].flags, 1u);

    rig.feed(flagged, ActivityRig::kReportGap - 1);
    EXPECT_EQ(rig.log.statuses.size(), 1u);
    rig.feed(flagged);
    EXPECT_EQ(rig.log.statuses.size(), 2u);
}

// From 0xFF, one still sample leaves 0xC0: bits 6 and 7 survive and the six low bits are cleared,
// the still bit included, since the minute has not passed.
TEST(ActivityClassificationFlags, OutputKeepsTheUserBitsAndClearsTheLowBits)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    rig.output.flags = 0xFF;
    rig.feed(kStill);
    EXPECT_EQ(rig.output.flags, 0xC0);
}

// With statusEnable at 0 the output still carries both the still bit and the interpretation flag,
// but no status reaches the listener even after a full minute of flagged samples.
TEST(ActivityClassificationConfig, DisabledReportsStillMarkTheOutput)
{
    ActivityRig rig;
    auto config = defaultConfig();
    config.statusEnable = 0;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    ASSERT_EQ(rig.module.setConfig(&config.config), VNX_STATUS_SUCCESS);
    rig.feed({0.0f, 0.0f, 1, true}, ActivityRig::kSamplesPerMinute);
    EXPECT_TRUE(rig.still());
    EXPECT_NE(rig.output.flags & VNX_ACTIVITY_CLASSIFICATION_OUTPUT_INTERPRETATION_FLAG, 0);
    EXPECT_TRUE(rig.log.statuses.empty());
}

// Config given before init shapes the detector that init builds, but getConfig afterwards returns
// the defaults. The samples at 0.5 rad/s on y and z lie below the raised threshold and so count as
// still, and the still time of 2 s at the rig's period takes 250 of them.
TEST(ActivityClassificationConfig, ConfigBeforeInitArmsTheDetectorAndIsThenForgotten)
{
    ActivityRig rig;
    auto config = defaultConfig();
    config.stillTimeS = 2;             // 250 samples
    config.motionThresholdBase = 0.2f; // motion above 1 rad/s
    ASSERT_EQ(rig.module.setConfig(&config.config), VNX_STATUS_SUCCESS);
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);

    auto stored = defaultConfig();
    // A non-default value is planted first, so that the memcmp below shows getConfig overwrote it.
    stored.motionThresholdBase = 9.0f;
    ASSERT_EQ(rig.module.getConfig(&stored.config), VNX_STATUS_SUCCESS);
    const auto defaults = defaultConfig();
    EXPECT_EQ(std::memcmp(&stored, &defaults, sizeof(stored)), 0);

    rig.feed({0.5f, -0.5f}, 249);
    EXPECT_FALSE(rig.still());
    rig.feed({0.5f, -0.5f});
    EXPECT_TRUE(rig.still());
}

// The 1000 still samples fed before the change do not carry over: if they did, a still time of 500
// samples would already be met and the device would be still at once.
TEST(ActivityClassificationConfig, NewStillTimeAfterInitRearmsTheDetector)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    rig.feed(kStill, 1000);
    auto config = defaultConfig();
    config.stillTimeS = 4; // 500 samples, counted afresh
    ASSERT_EQ(rig.module.setConfig(&config.config), VNX_STATUS_SUCCESS);
    rig.feed(kStill, 499);
    EXPECT_FALSE(rig.still());
    rig.feed(kStill);
    EXPECT_TRUE(rig.still());

    // The same still time again leaves the count alone.
    ASSERT_EQ(rig.module.setConfig(&config.config), VNX_STATUS_SUCCESS);
    rig.feed(kStill);
    EXPECT_TRUE(rig.still());
}

TEST(ActivityClassificationConfig, RecordsOfAnotherModuleAreNotForIt)
{
    // A bare module without a rig or init is enough here: these refusals depend only on the record
    // headers.
    ActivityClassification module;
    vnx_StructConfig_s foreign{};
    // A config header of another module's type; it is refused with NOT_FOR_ME, as are a config of
    // version 1 and a null pointer.
    foreign.header = {48, VNX_TYPE_SENSOR_FUSION, VNX_KIND_CONFIG, 2, {}, 0};
    auto oldVersion = defaultConfig();
    oldVersion.config.header.version = 1;
    EXPECT_EQ(module.setConfig(&foreign), VNX_STATUS_NOT_FOR_ME);
    EXPECT_EQ(module.setConfig(&oldVersion.config), VNX_STATUS_NOT_FOR_ME);
    EXPECT_EQ(module.getConfig(&foreign), VNX_STATUS_NOT_FOR_ME);
    EXPECT_EQ(module.setConfig(nullptr), VNX_STATUS_NOT_FOR_ME);

    struct Case
    {
        std::string name;
        uint8_t type;
        uint32_t code;
        int result;
    };
    // Command codes 0 and 2 succeed, code 3 is an invalid command, and a command whose header
    // names another module's type is not for this module.
    const Case cases[] = {
        {"code 0", VNX_TYPE_ACTIVITY_CLASSIFICATION, 0, VNX_STATUS_SUCCESS},
        {"code 2", VNX_TYPE_ACTIVITY_CLASSIFICATION, 2, VNX_STATUS_SUCCESS},
        {"code 3", VNX_TYPE_ACTIVITY_CLASSIFICATION, 3, VNX_STATUS_INVALID_COMMAND},
        {"command of type 3", VNX_TYPE_SENSOR_FUSION, 0, VNX_STATUS_NOT_FOR_ME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vnx_ActivityClassification_Command_s command;
        vnx_ActivityClassification_initCommand(&command);
        command.command.header.type = c.type;
        command.code = c.code;
        EXPECT_EQ(module.sendCommand(&command.command), c.result);
    }
}

TEST(ActivityClassificationInit, RefusesAnUnusableScd)
{
    ActivityRig rig;
    // The SCD is built and sealed, and then its check word is bumped, so the seal no longer holds
    // and init refuses it; a null SCD is refused the same way.
    scdGen4Float_s scd = vnx::testsupport::ScdBuilder().period(0.008).build();
    scd.checkWord += 1;
    int scdOffset = 0;
    int dcdOffset = 0;
    EXPECT_EQ(rig.module.init(&scd.head, scdOffset, nullptr, dcdOffset), VNX_STATUS_INVALID_SCD);
    EXPECT_EQ(rig.module.init(nullptr, scdOffset, nullptr, dcdOffset), VNX_STATUS_INVALID_SCD);
}

TEST(ActivityClassificationInit, StillTimeIsTheWholeSamplesOfTheScdPeriod)
{
    // The still time in samples of the SCD's own period: 60 s at 8 ms are
    // 7500 samples (60.000 s; 7499 would call a device still 8 ms early),
    // at 7.5 ms 8000 (1e6 / 7500 us made it 7999), ten minutes at 1/120 s
    // 72000 (1e6 / 8333 us made it 72002), and 60 s at 7 ms 8571 (a partial
    // sample does not count).
    const struct
    {
        double periodS;
        std::uint16_t stillTimeS;
        int samples;
    } cases[] = {
        {0.01, 60, 6000}, {0.008, 60, 7500}, {0.0075, 60, 8000}, {1.0 / 120.0, 600, 72000}, {0.007, 60, 8571},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periodS << " s, " << c.stillTimeS << " s still");
        ActivityRig rig;
        const scdGen4Float_s scd = vnx::testsupport::ScdBuilder().period(c.periodS).build();
        int scdOffset = 0;
        int dcdOffset = 0;
        ASSERT_EQ(rig.module.init(&scd.head, scdOffset, nullptr, dcdOffset), VNX_STATUS_SUCCESS);
        vnx_ActivityClassification_Config_s config = defaultConfig();
        config.stillTimeS = c.stillTimeS;
        ASSERT_EQ(rig.module.setConfig(&config.config), VNX_STATUS_SUCCESS);
        rig.feed(kStill, c.samples - 1);
        EXPECT_FALSE(rig.still());
        rig.feed(kStill);
        EXPECT_TRUE(rig.still());
    }
}

// The Format's acceleration and rate codes are set separately, and only the rate code decides how
// the rate words are read. Code 127 reads floats, code 129 marks the rates as absent, so even 50
// rad/s never counts as motion, and code 16 reads fixed point with 16 fraction bits.
TEST(ActivityClassificationEncoding, RatesAreReadWithTheFormatsCodes)
{
    struct Case
    {
        std::string name;
        uint8_t accelerationCode;
        uint8_t rateCode;
        uint32_t rateWordY;
        bool moving;
    };
    // Gives the raw bits of a float, so the float cases can share the word column with the
    // fixed-point ones.
    auto floatBits = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    };
    const Case cases[] = {
        {"floats", 127, 127, floatBits(0.2f), true},
        {"absent rates never move", 127, 129, floatBits(50.0f), false},
        {"fixed point, 16 fraction bits: 1.0", 16, 16, 0x00010000u, true},
        {"fixed point, 16 fraction bits: 1/256", 16, 16, 0x00000100u, false},
        {"fixed point, negative: -0.5", 16, 16, 0xFFFF8000u, true},
        {"float rates beside fixed acceleration", 16, 127, floatBits(0.2f), true},
        {"NaN beside fixed acceleration reads as unknown, so moving", 16, 127, 0x7FC00000u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityRig rig;
        ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
        rig.format.accValueFormat = c.accelerationCode;
        rig.format.rateValueFormat = c.rateCode;
        // One sample short of the minute, so the case sample alone decides: a moving sample
        // restarts the run, and any other completes it.
        rig.feed(kStill, ActivityRig::kSamplesPerMinute - 1);
        // The rate word carries the value in the Format's encoding.
        float word;
        // The word goes into the float field bit for bit, so a fixed-point word reaches the module
        // unchanged.
        std::memcpy(&word, &c.rateWordY, sizeof(word));
        rig.feed({word, 0.0f});
        EXPECT_EQ(rig.still(), !c.moving);
    }
}

// With periodUs at 0 the mute gives way: a minute plus 4 more still samples bring 5 statuses, one
// at the minute and one for each of the 4 samples after it.
TEST(ActivityClassificationMute, PeriodZeroReportsEverySampleInsteadOfDividingByZero)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    rig.format.periodUs = 0;
    rig.feed(kStill, ActivityRig::kSamplesPerMinute + 4);
    EXPECT_EQ(rig.log.statuses.size(), 5u);
}

// Without a listener no status is sent, and no mute starts either. If a mute had started, the
// first sample after the listener is restored would fall inside it and bring nothing.
TEST(ActivityClassificationMute, WithoutAListenerNothingIsSentOrMuted)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    rig.module.setModuleListener(nullptr);
    rig.feed(kStill, ActivityRig::kSamplesPerMinute + 10);
    EXPECT_TRUE(rig.log.statuses.empty());
    // Reports start with the first sample that has a listener again.
    rig.module.setModuleListener(&rig.log);
    rig.feed(kStill);
    EXPECT_EQ(rig.log.statuses.size(), 1u);
}

TEST(ActivityClassificationProcess, RefusesMissingOrForeignRecordsAndWritesNothing)
{
    ActivityRig rig;
    ASSERT_EQ(rig.init(), VNX_STATUS_SUCCESS);
    // Records typed as sensor fusion stand in for input and Format records of the wrong module
    // type.
    vnx_StructOutput_s fusionOutput{};
    fusionOutput.header = {96, VNX_TYPE_SENSOR_FUSION, VNX_KIND_OUTPUT, 1, {}, 0};
    vnx_StructFormat_s fusionFormat{};
    fusionFormat.header = {40, VNX_TYPE_SENSOR_FUSION, VNX_KIND_FORMAT, 1, {}, 0};
    vnx_ActivityClassification_Output_s shortOutput = rig.output;
    // A size of 16 differs from the size of the module's own output record.
    shortOutput.output.header.size = 16;
    // Preset values: a sample with flags 1 would normally set the output's interpretation flag, so
    // any write to the output would show in these bits.
    rig.output.flags = 0xC3;
    rig.motion.flags = 1;

    struct Case
    {
        std::string name;
        size_t inputCount;
        const vnx_StructOutput_s* input;
        const vnx_StructFormat_s* format;
        size_t outputCount;
        vnx_StructOutput_s* output;
    };
    const Case cases[] = {
        {"no input counted", 0, &rig.motion.output, &rig.format.format, 1, &rig.output.output},
        {"no output counted", 1, &rig.motion.output, &rig.format.format, 0, &rig.output.output},
        {"null input", 1, nullptr, &rig.format.format, 1, &rig.output.output},
        {"null Format", 1, &rig.motion.output, nullptr, 1, &rig.output.output},
        {"null output", 1, &rig.motion.output, &rig.format.format, 1, nullptr},
        {"fused motion instead of interpreted", 1, &fusionOutput, &fusionFormat, 1, &rig.output.output},
        {"Format of another type", 1, &rig.motion.output, &fusionFormat, 1, &rig.output.output},
        {"output of another size", 1, &rig.motion.output, &rig.format.format, 1, &shortOutput.output},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vnx_StructOutput_s* inputs[] = {c.input};
        const vnx_StructFormat_s* formats[] = {c.format};
        vnx_StructOutput_s* outputs[] = {c.output};
        EXPECT_EQ(rig.module.process(0, c.inputCount, inputs, formats, 0, c.outputCount, outputs, nullptr),
                  VNX_STATUS_INVALID_PARAMETER);
        // Every refused call leaves the output's flags at 0xC3, so refusal happens before anything
        // is written.
        EXPECT_EQ(rig.output.flags, 0xC3);
    }
    EXPECT_EQ(rig.module.process(0, 1, nullptr, nullptr, 0, 1, nullptr, nullptr),
              VNX_STATUS_INVALID_PARAMETER);
    // No refused call reaches the listener, though the input carries the interpretation flag that
    // is otherwise reported at once.
    EXPECT_TRUE(rig.log.statuses.empty());
}

// One input interface, of the sensor-interpretation type, and one output interface, of the
// module's own type. A capacity of 0 is refused with SIZE_TOO_SMALL while count reports the 1
// entry needed, and indices 1 and -1 are invalid.
TEST(ActivityClassificationModule, DescribesItsInterfaces)
{
    const ActivityClassification module;
    EXPECT_EQ(module.getType(), VNX_TYPE_ACTIVITY_CLASSIFICATION);
    EXPECT_EQ(module.getInputInterfaceCount(), 1);
    EXPECT_EQ(module.getOutputInterfaceCount(), 1);
    uint8_t ids[2] = {0, 0};
    size_t count = 0;
    EXPECT_EQ(module.getInputInterface(0, 2, ids, count), VNX_STATUS_SUCCESS);
    EXPECT_EQ(ids[0], VNX_TYPE_SENSOR_INTERPRETATION);
    EXPECT_EQ(module.getOutputInterface(0, 2, ids, count), VNX_STATUS_SUCCESS);
    EXPECT_EQ(ids[0], VNX_TYPE_ACTIVITY_CLASSIFICATION);
    EXPECT_EQ(module.getOutputInterface(0, 0, ids, count), VNX_STATUS_SIZE_TOO_SMALL);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(module.getInputInterface(1, 2, ids, count), VNX_STATUS_INVALID_INTERFACE);
    EXPECT_EQ(module.getOutputInterface(-1, 2, ids, count), VNX_STATUS_INVALID_INTERFACE);
}

// Registers the factory before each test; afterwards it unregisters it and resets the NodeManager
// singleton, so that nodes made in one test are not found in the next.
class ActivityClassificationFactory : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(vnx_ActivityClassification_moduleFactoryRegister(), VNX_STATUS_SUCCESS);
    }
    void TearDown() override
    {
        vnx_ActivityClassification_moduleFactoryUnregister();
        vnx::NodeManager::getInstance().reset();
    }
};

TEST_F(ActivityClassificationFactory, CreatedModuleNamesItsDetector)
{
    auto& nodes = vnx::NodeManager::getInstance();
    int owner = 0;
    // createModule is given the same owner pointer that the Dev node was added with, and the nodes
    // checked below all sit under Dev.
    ASSERT_NE(nodes.addNode(nullptr, &owner, vnx::NodeInterface::NODE_DEVICE, "Dev"), nullptr);
    vnx::ModuleInterface* module = vnx::ModuleFactory::createModule(&owner, VNX_TYPE_ACTIVITY_CLASSIFICATION);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(dynamic_cast<ActivityClassification*>(module), nullptr);
    EXPECT_NE(nodes.getNode("Dev.ActivityClassification.dftLog"), nullptr);
    EXPECT_NE(nodes.getNode("Dev.ActivityClassification.IsStable"), nullptr);
    EXPECT_NE(nodes.getNode("Dev.ActivityClassification.IsStable.dftLog"), nullptr);
    EXPECT_EQ(vnx::ModuleFactory::destroyModule(module), VNX_STATUS_SUCCESS);
    // Destroying the module takes its node under Dev away again.
    EXPECT_EQ(nodes.getNode("Dev.ActivityClassification"), nullptr);
}

} // namespace
