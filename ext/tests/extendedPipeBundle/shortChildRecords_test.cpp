// Records of the cursor and shake modules that declare fewer bytes than
// their kind holds, handed to the desktop's hosted module: the bundle routes
// them to its children, which refuse them without reading or writing past
// the declared size or the header (each record ends where memory without
// access begins).

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/statusCode.h"
#include "extendedCursor/ExtendedCursorRecords.h"
#include "pipeBundleRig.h"
#include "shakeDetector/ShakeDetectorRecords.h"
#include "support/guardedBytes.h"
#include "support/recordBytes.h"

namespace pipeBundleTest {
namespace {

using vnx::testsupport::bytesOf;
using vnx::testsupport::GuardedBytes;

enum class Call
{
    GetConfig,
    SetConfig,
    SendCommand,
};

class HostedShortRecords : public ::testing::Test
{
  protected:
    static void SetUpTestSuite() { libraries_ = new Libraries; }
    static void TearDownTestSuite()
    {
        delete libraries_;
        libraries_ = nullptr;
    }

    int call(Call which, vnx_Struct_s* record)
    {
        switch (which) {
        case Call::GetConfig:
            return rig_.module().getConfig(reinterpret_cast<vnx_StructConfig_s*>(record));
        case Call::SetConfig:
            return rig_.module().setConfig(reinterpret_cast<vnx_StructConfig_s*>(record));
        default:
            return rig_.module().sendCommand(reinterpret_cast<vnx_StructCommand_s*>(record));
        }
    }

    static Libraries* libraries_;
    PipeBundleRig rig_;
};

Libraries* HostedShortRecords::libraries_ = nullptr;

TEST_F(HostedShortRecords, AreRefusedWithoutTouchingABytePastTheirDeclaredSize)
{
    ASSERT_EQ(rig_.init(), 0);
    vnx_ExtendedCursor_Config_s cursorConfig;
    vnx_ExtendedCursor_initConfig(&cursorConfig);
    vnx_ShakeDetector_Config_s shakeConfig;
    vnx_ShakeDetector_initConfig(&shakeConfig);
    vnx_ExtendedCursor_Command_s bounds;
    vnx_ExtendedCursor_initCommand(&bounds);
    bounds.code = ZEPHRA_CURSOR_COMMAND_SET_BOUNDS;
    bounds.data.setBounds = {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};

    struct Case
    {
        const char* name;
        Call call;
        std::vector<std::uint8_t> record;
        std::vector<std::uint16_t> sizes;
    };
    const Case cases[] = {
        {"cursor getConfig", Call::GetConfig, bytesOf(cursorConfig), {0, 8, 32, 167}},
        {"cursor setConfig", Call::SetConfig, bytesOf(cursorConfig), {0, 8, 32, 167}},
        {"shake getConfig", Call::GetConfig, bytesOf(shakeConfig), {0, 8, 32, 71}},
        {"shake setConfig", Call::SetConfig, bytesOf(shakeConfig), {0, 8, 32, 71}},
        {"cursor set-bounds command", Call::SendCommand, bytesOf(bounds), {0, 8, 40, 71}},
    };
    for (const Case& c : cases) {
        for (const std::uint16_t declared : c.sizes) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << declared << " bytes");
            // The whole 16-byte header is always there: modules on the
            // route read its instance field to see whom a record addresses.
            GuardedBytes block(declared < sizeof(vnx_Struct_s) ? sizeof(vnx_Struct_s) : declared);
            std::memcpy(block.data(), c.record.data(), block.size());
            block.as<vnx_Struct_s>()->size = declared;
            const std::vector<std::uint8_t> before(block.data(), block.data() + block.size());
            EXPECT_EQ(call(c.call, block.as<vnx_Struct_s>()), VNX_STATUS_INVALID_PARAMETER);
            EXPECT_TRUE(block.sameAs(before.data())) << "the record was changed";
            EXPECT_TRUE(block.nothingWrittenPastTheEnd());
        }
    }
    // The cursor still runs on its own settings.
    EXPECT_EQ(rig_.step(), 0);
}

} // namespace
} // namespace pipeBundleTest
