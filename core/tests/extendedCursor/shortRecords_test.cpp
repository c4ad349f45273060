// Config and Command records whose header declares fewer bytes than the
// module's record of that kind holds, each placed so that its declared end
// is the end of what may be touched (support/guardedBytes.h): every config
// and command entry point of the cursor and shake modules answers without
// reading or writing past the declared size, leaves the record as it was and
// keeps its own configuration.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "common/statusCode.h"
#include "extendedCursor/ExtendedCursor.h"
#include "shakeDetector/ShakeDetector.h"
#include "standardCursor/StandardCursor.h"
#include "support/guardedBytes.h"
#include "support/recordBytes.h"

namespace {

using vnx::testsupport::bytesOf;
using vnx::testsupport::GuardedBytes;

template <class Module> void initialise(Module& module)
{
    int scdOffset = 0, dcdOffset = 0;
    ASSERT_EQ(module.init(nullptr, scdOffset, nullptr, dcdOffset), VNX_STATUS_SUCCESS);
}

/// The whole stored configuration of a module, read back through a record
/// of full size (empty for a module that does not hand it out).
using Snapshot = std::function<std::vector<std::uint8_t>()>;

struct EntryPoint
{
    const char* name;
    std::vector<std::uint8_t> record; ///< a whole, valid record of the entry point's type and kind
    std::function<int(vnx_Struct_s*)> call;
    Snapshot stored;
    int answer; ///< for every short size
};

class ShortRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        initialise(extended_);
        initialise(shake_);
        initialise(standard_);
    }

    std::vector<EntryPoint> entryPoints()
    {
        vnx_ExtendedCursor_Config_s extendedConfig;
        vnx_ExtendedCursor_initConfig(&extendedConfig);
        extendedConfig.curveSelector = 7;
        vnx_ExtendedCursor_Command_s bounds;
        vnx_ExtendedCursor_initCommand(&bounds);
        bounds.code = ZEPHRA_CURSOR_COMMAND_SET_BOUNDS;
        bounds.data.setBounds = {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
        vnx_ShakeDetector_Config_s shakeConfig;
        vnx_ShakeDetector_initConfig(&shakeConfig);
        shakeConfig.mode = 0;
        vnx_ShakeDetector_Command_s shakeCommand;
        vnx_ShakeDetector_initCommand(&shakeCommand);
        vnx_StandardCursor_Config_s standardConfig;
        vnx_StandardCursor_initConfig(&standardConfig);
        standardConfig.options = 0;
        vnx_StandardCursor_Command_s standardCommand;
        vnx_StandardCursor_initCommand(&standardCommand);

        const Snapshot extendedStored = [this] {
            vnx_ExtendedCursor_Config_s c;
            vnx_ExtendedCursor_initConfig(&c);
            EXPECT_EQ(extended_.getConfig(&c.config), VNX_STATUS_SUCCESS);
            return bytesOf(c);
        };
        const Snapshot shakeStored = [this] {
            vnx_ShakeDetector_Config_s c;
            vnx_ShakeDetector_initConfig(&c);
            EXPECT_EQ(shake_.getConfig(&c.config), VNX_STATUS_SUCCESS);
            return bytesOf(c);
        };
        const Snapshot standardStored = [this] {
            const std::uint32_t flags = standard_.modeFlags();
            return bytesOf(flags);
        };
        auto config = [](vnx_Struct_s* r) { return reinterpret_cast<vnx_StructConfig_s*>(r); };
        auto command = [](vnx_Struct_s* r) { return reinterpret_cast<vnx_StructCommand_s*>(r); };
        return {
            {"ExtendedCursor getConfig", bytesOf(extendedConfig),
             [=, this](vnx_Struct_s* r) { return extended_.getConfig(config(r)); }, extendedStored,
             VNX_STATUS_INVALID_PARAMETER},
            {"ExtendedCursor setConfig", bytesOf(extendedConfig),
             [=, this](vnx_Struct_s* r) { return extended_.setConfig(config(r)); }, extendedStored,
             VNX_STATUS_INVALID_PARAMETER},
            {"ExtendedCursor sendCommand (set bounds)", bytesOf(bounds),
             [=, this](vnx_Struct_s* r) { return extended_.sendCommand(command(r)); }, extendedStored,
             VNX_STATUS_INVALID_PARAMETER},
            {"ShakeDetector getConfig", bytesOf(shakeConfig),
             [=, this](vnx_Struct_s* r) { return shake_.getConfig(config(r)); }, shakeStored,
             VNX_STATUS_INVALID_PARAMETER},
            {"ShakeDetector setConfig", bytesOf(shakeConfig),
             [=, this](vnx_Struct_s* r) { return shake_.setConfig(config(r)); }, shakeStored,
             VNX_STATUS_INVALID_PARAMETER},
            // Takes no command: passes every one on without reading it.
            {"ShakeDetector sendCommand", bytesOf(shakeCommand),
             [=, this](vnx_Struct_s* r) { return shake_.sendCommand(command(r)); }, shakeStored,
             VNX_STATUS_NOT_FOR_ME},
            {"StandardCursor setConfig", bytesOf(standardConfig),
             [=, this](vnx_Struct_s* r) { return standard_.setConfig(config(r)); }, standardStored,
             VNX_STATUS_INVALID_PARAMETER},
            // Hands no configuration out and acts on no command.
            {"StandardCursor getConfig", bytesOf(standardConfig),
             [=, this](vnx_Struct_s* r) { return standard_.getConfig(config(r)); }, standardStored,
             VNX_STATUS_FEATURE_NOT_IMPLEMENTED},
            {"StandardCursor sendCommand", bytesOf(standardCommand),
             [=, this](vnx_Struct_s* r) { return standard_.sendCommand(command(r)); }, standardStored,
             VNX_STATUS_SUCCESS},
        };
    }

    vnx::ExtendedCursor extended_;
    vnx::ShakeDetector shake_;
    vnx::StandardCursor standard_;
};

TEST_F(ShortRecords, AreAnsweredWithoutTouchingABytePastTheirDeclaredSize)
{
    for (const EntryPoint& entry : entryPoints()) {
        const auto fullSize = static_cast<std::uint16_t>(entry.record.size());
        for (const std::uint16_t declared :
             {std::uint16_t{0}, std::uint16_t{8}, std::uint16_t(fullSize - 1)}) {
            SCOPED_TRACE(testing::Message()
                         << entry.name << ", " << declared << " of " << fullSize << " bytes");
            // The header's first eight bytes (size, type, kind, version) are
            // always there: a record cannot be judged without them.
            GuardedBytes block(declared < 8 ? 8 : declared);
            std::memcpy(block.data(), entry.record.data(), block.size());
            block.as<vnx_Struct_s>()->size = declared;
            const std::vector<std::uint8_t> before(block.data(), block.data() + block.size());
            const std::vector<std::uint8_t> stored = entry.stored();

            EXPECT_EQ(entry.call(block.as<vnx_Struct_s>()), entry.answer);
            EXPECT_TRUE(block.sameAs(before.data())) << "the record was changed";
            EXPECT_TRUE(block.nothingWrittenPastTheEnd());
            EXPECT_EQ(entry.stored(), stored) << "the module's configuration changed";
        }
    }
}

TEST_F(ShortRecords, WholeRecordsOfTheSameEntryPointsStillWork)
{
    for (const EntryPoint& entry : entryPoints()) {
        SCOPED_TRACE(entry.name);
        GuardedBytes block(entry.record.size());
        std::memcpy(block.data(), entry.record.data(), block.size());
        const int answer = entry.call(block.as<vnx_Struct_s>());
        if (entry.answer == VNX_STATUS_INVALID_PARAMETER)
            EXPECT_EQ(answer, VNX_STATUS_SUCCESS);
        else
            EXPECT_EQ(answer, entry.answer);
        EXPECT_TRUE(block.nothingWrittenPastTheEnd());
    }
}

TEST(ExtendedCursorInit, HandsOutADefaultsRecordWithoutStackBytes)
{
    // Dirty the stack where init builds its defaults record, then read the
    // stored record back: its unwritten bytes must be zero, as the
    // factory's records are.
    vnx::ExtendedCursor cursor;
    vnx::testsupport::paintStack(0xCD);
    int scdOffset = 0, dcdOffset = 0;
    ASSERT_EQ(cursor.init(nullptr, scdOffset, nullptr, dcdOffset), VNX_STATUS_SUCCESS);

    vnx_ExtendedCursor_Config_s got;
    std::memset(&got, 0xAA, sizeof got);
    got.config.header.size = sizeof got;
    got.config.header.type = 9;
    got.config.header.kind = 1;
    got.config.header.version = 1;
    ASSERT_EQ(cursor.getConfig(&got.config), VNX_STATUS_SUCCESS);
    vnx_ExtendedCursor_Config_s expected;
    std::memset(&expected, 0, sizeof expected);
    vnx_ExtendedCursor_initConfig(&expected);
    EXPECT_EQ(bytesOf(got), bytesOf(expected));
}

} // namespace
