/*
 * Tests the test module, both through the flat module API and directly as a class. The fixture
 * registers the module type with the factory and creates one instance. Afterwards it destroys that
 * instance, unregisters the type and resets the NodeManager instance. A listener installed with
 * vnx_Module_setModuleListener receives one status record per operation, carrying an operation
 * code. Whatever the listener writes into the record's result field becomes the return value of
 * each operation that reports through it. The file also checks the record initializers, the
 * argument checks of the interface queries, and the bytes of sent statuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/NodeManager.h"
#include "common/moduleType.h"
#include "common/statusCode.h"
#include "moduleFactory/moduleApi.h"
#include "moduleFactory/moduleListenerInterface.h"
#include "support/recordBytes.h"
#include "testModule/TestModule.h"
#include "testModule/TestModuleRecords.h"

namespace {

// One callback as the listener saw it: the handle and user data it was given, and the code when
// the status is a test-module status, or 0 otherwise.
struct Report
{
    vnx_ModuleHandle_s* handle;
    uint32_t code;
    void* userData;
    bool isTestModuleStatus;
};

struct Listener
{
    std::vector<Report> reports;
    uint32_t answer = 0; // written into `result` of every status
};

// Matches the flat callback signature; userData is the Listener installed with the callback. The
// status is const to the listener, but the cast lets it write answer into result, which the module
// then returns.
void listen(vnx_ModuleHandle_s* handle, const vnx_StructStatus_s* status, void* userData)
{
    auto* listener = static_cast<Listener*>(userData);
    const auto* own = vnx_TestModule_dynamicDownCastConstStatus(status);
    listener->reports.push_back({handle, own != nullptr ? own->code : 0u, userData, own != nullptr});
    const_cast<vnx_StructStatus_s*>(status)->result = listener->answer;
}

class TestModuleThroughTheFlatApi : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(vnx_TestModule_moduleFactoryRegister(), VNX_STATUS_SUCCESS);
        handle = vnx_ModuleFactory_createModule(VNX_TYPE_TEST_MODULE);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(vnx_ModuleFactory_destroyModule(handle), VNX_STATUS_SUCCESS);
        vnx_TestModule_moduleFactoryUnregister();
        vnx::NodeManager::getInstance().reset();
    }

    vnx_ModuleHandle_s* handle = nullptr;
    Listener listener;
};

struct Operation
{
    std::string name;
    uint32_t code;
    std::function<int(vnx_ModuleHandle_s*)> call;
    bool returnsListenerAnswer;
};

// The records and counters are static because the lambdas capture nothing. Captureless lambdas can
// still refer to statics, and the pointers handed to the API stay valid after this function
// returns. Codes run from 2 to 13 in call order; code 1 belongs to installing the listener.
// Entries marked false return the type or a count, not the listener's answer.
std::vector<Operation> operations()
{
    static vnx_TestModule_Config_s config;
    static vnx_TestModule_Command_s command;
    static int offset = 0;
    static size_t count = 0;
    static uint8_t ids[1];
    return {
        {"getConfig", 2, [](auto h) { return vnx_Module_getConfig(h, &config.config); }, true},
        {"setConfig", 3, [](auto h) { return vnx_Module_setConfig(h, &config.config); }, true},
        {"sendCommand", 4, [](auto h) { return vnx_Module_sendCommand(h, &command.command); }, true},
        {"getType", 5, [](auto h) { return int{vnx_Module_getType(h)}; }, false},
        {"init", 6, [](auto h) { return vnx_Module_init(h, nullptr, &offset, nullptr, &offset); }, true},
        {"term", 7, [](auto h) { return vnx_Module_term(h); }, true},
        {"getDcd", 8, [](auto h) { return vnx_Module_getDcd(h, nullptr, 0, &offset); }, true},
        {"getInputInterfaceCount", 9, [](auto h) { return vnx_Module_getInputInterfaceCount(h); }, false},
        {"getInputInterface", 10, [](auto h) { return vnx_Module_getInputInterface(h, 0, 1, ids, &count); },
         true},
        {"getOutputInterfaceCount", 11, [](auto h) { return vnx_Module_getOutputInterfaceCount(h); }, false},
        {"getOutputInterface", 12, [](auto h) { return vnx_Module_getOutputInterface(h, 0, 1, ids, &count); },
         true},
        {"process", 13,
         [](auto h) { return vnx_Module_process(h, 0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr); }, true},
    };
}

TEST_F(TestModuleThroughTheFlatApi, EveryOperationReportsItsCodeWithHandleAndUserData)
{
    ASSERT_EQ(vnx_Module_setModuleListener(handle, listen, &listener), VNX_STATUS_SUCCESS);
    // The new listener hears of its own installation at once.
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].code, 1u);

    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // The reports are cleared before each operation, so exactly one report must come from each
        // call.
        listener.reports.clear();
        operation.call(handle);
        ASSERT_EQ(listener.reports.size(), 1u);
        const Report& report = listener.reports[0];
        EXPECT_EQ(report.handle, handle);
        EXPECT_TRUE(report.isTestModuleStatus);
        EXPECT_EQ(report.code, operation.code);
        EXPECT_EQ(report.userData, &listener);
    }
}

TEST_F(TestModuleThroughTheFlatApi, ListenerSteersTheReturnValues)
{
    // Every operation that reports through the listener must return 5. getType and the two counts
    // must still return their own values.
    listener.answer = 5;
    vnx_Module_setModuleListener(handle, listen, &listener);
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        const int result = operation.call(handle);
        if (operation.returnsListenerAnswer) {
            EXPECT_EQ(result, 5);
        }
    }
    EXPECT_EQ(vnx_Module_getType(handle), VNX_TYPE_TEST_MODULE);
    EXPECT_EQ(vnx_Module_getInputInterfaceCount(handle), 1);
    EXPECT_EQ(vnx_Module_getOutputInterfaceCount(handle), 1);
}

TEST_F(TestModuleThroughTheFlatApi, WithoutListenerEveryOperationReturnsZero)
{
    // With no listener installed, result stays at the 0 the status starts with, so every reporting
    // operation returns 0.
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        const int result = operation.call(handle);
        if (operation.returnsListenerAnswer) {
            EXPECT_EQ(result, 0);
        }
    }
    EXPECT_EQ(vnx_Module_getType(handle), VNX_TYPE_TEST_MODULE);
}

TEST_F(TestModuleThroughTheFlatApi, ClearedListenerHearsNothingMore)
{
    vnx_Module_setModuleListener(handle, listen, &listener);
    listener.reports.clear();
    // A null callback removes the listener, so the later term and getType calls must not reach it.
    EXPECT_EQ(vnx_Module_setModuleListener(handle, nullptr, &listener), VNX_STATUS_SUCCESS);
    vnx_Module_term(handle);
    vnx_Module_getType(handle);
    EXPECT_TRUE(listener.reports.empty());
}

TEST_F(TestModuleThroughTheFlatApi, InterfaceQueriesRefuseSilently)
{
    listener.answer = 5;
    vnx_Module_setModuleListener(handle, listen, &listener);
    listener.reports.clear();

    uint8_t ids[2] = {0, 0};
    size_t count = 42;
    // Index 1 of a module with one input interface, and index −1, are refused with
    // INVALID_PARAMETER and leave count at 42. A zero capacity gives SIZE_TOO_SMALL and sets count
    // to the one id needed. None of these calls sends a status.
    EXPECT_EQ(vnx_Module_getInputInterface(handle, 1, 2, ids, &count), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(vnx_Module_getOutputInterface(handle, -1, 2, ids, &count), VNX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(vnx_Module_getInputInterface(handle, 0, 0, ids, &count), VNX_STATUS_SIZE_TOO_SMALL);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(listener.reports.empty());

    // A valid query reports through the listener, so it returns the listener's answer of 5. The
    // one id written is the module's type, and the second slot stays 0.
    EXPECT_EQ(vnx_Module_getOutputInterface(handle, 0, 2, ids, &count), 5);
    EXPECT_EQ(ids[0], VNX_TYPE_TEST_MODULE);
    EXPECT_EQ(ids[1], 0);
}

TEST(TestModuleRecords, StatusStartsWithResultZeroExtraMinusOneAndNoCode)
{
    vnx_TestModule_Status_s status;
    // Filling the record with 0xAA first shows that initStatus writes each checked field rather
    // than leaving it as found.
    std::memset(&status, 0xAA, sizeof(status));
    ASSERT_EQ(vnx_TestModule_initStatus(&status), VNX_STATUS_SUCCESS);
    EXPECT_EQ(status.status.header.size, 40);
    EXPECT_EQ(status.status.header.type, VNX_TYPE_TEST_MODULE);
    EXPECT_EQ(status.status.header.kind, VNX_KIND_STATUS);
    EXPECT_EQ(status.status.header.version, 1);
    EXPECT_EQ(status.status.header.instanceId, 0u);
    EXPECT_EQ(status.status.result, 0u);
    EXPECT_EQ(status.status.extra, -1);
    EXPECT_EQ(status.code, 0u);

    vnx_TestModule_Config_s config;
    ASSERT_EQ(vnx_TestModule_initConfig(&config), VNX_STATUS_SUCCESS);
    EXPECT_EQ(config.config.header.size, 40);
    EXPECT_EQ(config.value, 0u);
    vnx_TestModule_Output_s output;
    ASSERT_EQ(vnx_TestModule_initOutput(&output), VNX_STATUS_SUCCESS);
    EXPECT_EQ(output.header.size, 16);
}

// The reporting step itself, with a listener that checks the record as sent.
TEST(TestModuleClass, ReportSendsAFreshStatusWithExtraZeroAndNoSource)
{
    struct Checker : vnx::ModuleListenerInterface
    {
        void statusCallback(vnx::ModuleConfigInterface* source, const vnx_StructStatus_s* status) override
        {
            sourceWasNull = source == nullptr;
            extra = status->extra;
            result = status->result;
            const_cast<vnx_StructStatus_s*>(status)->result = 0xFFFFFFFFu;
        }
        bool sourceWasNull = false;
        int64_t extra = 7;
        uint32_t result = 7;
    } checker;
    TestModule module;
    // The checker writes 0xFFFFFFFF into result, which comes back from setModuleListener as −1.
    // With no listener, result stays 0.
    EXPECT_EQ(module.setModuleListener(&checker), -1);
    EXPECT_TRUE(checker.sourceWasNull);
    // The record as sent has extra 0, not the −1 that initStatus sets.
    EXPECT_EQ(checker.extra, 0);
    EXPECT_EQ(checker.result, 0u);
    EXPECT_EQ(module.setModuleListener(nullptr), 0);
}

TEST(TestModuleClass, StatusCarriesNoStackBytes)
{
    // The status is built on the module's stack: over stacks of different
    // contents it reads the same, byte for byte.
    struct Copier : vnx::ModuleListenerInterface
    {
        void statusCallback(vnx::ModuleConfigInterface*, const vnx_StructStatus_s* status) override
        {
            const auto* bytes = reinterpret_cast<const uint8_t*>(status);
            // Copies the whole test-module status, including the bytes beyond the generic header.
            sent.emplace_back(bytes, bytes + sizeof(vnx_TestModule_Status_s));
        }
        std::vector<std::vector<uint8_t>> sent;
    } copier;
    TestModule module;
    // Two different fill patterns are painted under the module's stack frame. If any byte of the
    // status, padding included, were left unwritten, the two copies would differ.
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        vnx::testsupport::paintStack(pattern);
        module.setModuleListener(&copier);
    }
    ASSERT_EQ(copier.sent.size(), 2u);
    EXPECT_EQ(copier.sent[0], copier.sent[1]);
}

} // namespace
