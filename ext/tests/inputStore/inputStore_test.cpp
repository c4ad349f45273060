/*
 * Tests InputStore and InputJoin, which copy batches of output records and their formats into
 * records they own, shaped after the batch's record types. A store reuses its records while each
 * new batch has the same shape, reshapes when the count, type, version or presence of formats
 * changes, and counts the stores made since the last retrieve. The tests also cover shaping from a
 * type list or a module's interface description, carrying a batch from one store to another as a
 * serialized record stream keyed by stream id, and a join that presents several slots as one
 * batch. The fixture registers four modules with the factory before each test, which is what lets
 * a store build records by type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "buttonActivity/ButtonActivityRecords.h"
#include "common/statusCode.h"
#include "deviceSupport/DeviceSupport.h"
#include "deviceSupport/DeviceSupport6AG.h"
#include "inputStore/InputJoin.h"
#include "inputStore/InputStore.h"
#include "moduleFactory/ModuleFactory.h"
#include "moduleFactory/moduleInterface.h"
#include "serialization/SerializationRecords.h"
#include "support/allocationCounter.h"
#include "support/sampleBatch.h"

namespace {

using vnx::InputJoin;
using vnx::InputStore;
using vnx::test::allocationsDuring;

// The record types of the presenter's samples are known to the factory.
class InputStoreTest : public ::testing::Test
{
  protected:
    // Registration before every test lets the store ask the factory for records of the button,
    // motion and serialization types; TearDown removes the same four, so no registration outlives
    // a test.
    void SetUp() override
    {
        vnx_ButtonActivity_moduleFactoryRegister();
        vnx_DeviceSupport_moduleFactoryRegister();
        vnx_DeviceSupport6AG_moduleFactoryRegister();
        vnx_SerializationModule_moduleFactoryRegister();
    }
    void TearDown() override
    {
        vnx_ButtonActivity_moduleFactoryUnregister();
        vnx_DeviceSupport_moduleFactoryUnregister();
        vnx_DeviceSupport6AG_moduleFactoryUnregister();
        vnx_SerializationModule_moduleFactoryUnregister();
    }
};

// One raw presenter sample: its buttons and its motion, each with a format.
struct RawSample
{
    // Each field is derived from number so a retrieve shows which batch it returned: number 2
    // gives buttons 2 & 3 = 2, number 5 gives 1, and number 42 gives gyroscope[2] = -7 * 42 =
    // -294.
    explicit RawSample(int number)
    {
        vnx_ButtonActivity_initOutput(&buttons);
        buttons.buttons = number & 3;
        vnx_ButtonActivity_initFormat(&buttonsFormat);
        vnx_DeviceSupport6AG_initOutput(&motion);
        motion.sampleNumber = number;
        motion.gyroscope[2] = static_cast<int16_t>(-7 * number);
        vnx_DeviceSupport6AG_initFormat(&motionFormat);
    }
    // Both arrays point at this object's own members, buttons first and motion second, which is
    // the slot order every test checks.
    const vnx_StructOutput_s* outputs[2] = {&buttons.output, &motion.output};
    const vnx_StructFormat_s* formats[2] = {&buttonsFormat, &motionFormat};

    vnx_ButtonActivity_Output_s buttons;
    vnx_ButtonActivity_Format_s buttonsFormat;
    vnx_DeviceSupport6AG_Output_s motion;
    vnx_DeviceSupport6AG_Format_s motionFormat;
};

TEST_F(InputStoreTest, StoreShapesOnceThenReusesItsRecords)
{
    InputStore store;
    RawSample first(1);
    store.store(2, first.outputs, first.formats);

    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    // The test expects peek to leave the count of pending stores alone, so the retrieve below
    // still counts both stores.
    store.peek(n, outputs, formats);
    ASSERT_EQ(n, 2u);
    // The button record is expected to carry type 5 and the motion record type 22, in formats as
    // in outputs.
    EXPECT_EQ(outputs[0]->header.type, 5);
    EXPECT_EQ(outputs[1]->header.type, 22);
    EXPECT_EQ(formats[0]->header.type, 5);
    EXPECT_EQ(formats[1]->header.type, 22);
    EXPECT_NE(outputs[1], first.outputs[1]) << "the store owns copies";
    // The first batch's record addresses are kept, so a later retrieve can show that a batch of
    // the same shape is copied into the same records.
    const vnx_StructOutput_s* kept[2] = {outputs[0], outputs[1]};

    RawSample second(2);
    store.store(2, second.outputs, second.formats);
    // Two stores have been made since the last retrieve; the peek above did not consume either.
    EXPECT_EQ(store.retrieve(n, outputs, formats), 2u);
    EXPECT_EQ(outputs[0], kept[0]);
    EXPECT_EQ(outputs[1], kept[1]);
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(outputs[1])->sampleNumber, 2);
    // These are the second sample's values: sampleNumber 2, and buttons 2 & 3 = 2.
    EXPECT_EQ(reinterpret_cast<const vnx_ButtonActivity_Output_s*>(outputs[0])->buttons, 2u);

    // A retrieve with no store since the last one returns 0, but n and the pointers still describe
    // the last batch.
    EXPECT_EQ(store.retrieve(n, outputs, formats), 0u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(outputs[1], kept[1]);
}

TEST_F(InputStoreTest, StoringAndRetrievingAKeptShapeAllocatesNothing)
{
    // With a Format per record, and without a Format array at all (the
    // store then keeps default Formats of its own).
    for (const bool withFormats : {true, false}) {
        SCOPED_TRACE(withFormats ? "with formats" : "without formats");
        InputStore store;
        RawSample sample(0);
        // A null Format array makes the store supply its own default Formats for each slot.
        const vnx_StructFormat_s** given = withFormats ? sample.formats : nullptr;
        // Allocations are counted only where the counter can see the C allocator.
        if (vnx::test::countsCAllocations()) {
            // The records themselves come from the C allocator.
            EXPECT_EQ(allocationsDuring([&] { store.init(2, sample.outputs, given); }), 2 + 4);
        }
        // The batch matches the shape init gave, so this store copies into the records made there.
        store.store(2, sample.outputs, given);
        unsigned long n = 0;
        const vnx_StructOutput_s** outputs = nullptr;
        const vnx_StructFormat_s** formats = nullptr;
        store.retrieve(n, outputs, formats);
        const vnx_StructOutput_s* kept[2] = {outputs[0], outputs[1]};
        // Each of the 1999 rounds uses a batch of the kept shape, so isValid must hold and neither
        // store nor retrieve may allocate; the last round sets sampleNumber to 1999.
        const long allocations = allocationsDuring([&] {
            for (int i = 1; i < 2000; ++i) {
                RawSample next(i);
                EXPECT_TRUE(store.isValid(2, next.outputs, withFormats ? next.formats : nullptr));
                store.store(2, next.outputs, withFormats ? next.formats : nullptr);
                store.retrieve(n, outputs, formats);
            }
        });
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(outputs[0], kept[0]);
        EXPECT_EQ(outputs[1], kept[1]);
        EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(outputs[1])->sampleNumber, 1999);
        // Without given Formats the store still hands out a non-null Format for each slot.
        EXPECT_NE(formats[0], nullptr);
        EXPECT_NE(formats[1], nullptr);
    }
}

TEST_F(InputStoreTest, FormatsCopiedInAreNotTakenForDefaults)
{
    // After a batch with Formats, a batch without them gets fresh default
    // Formats, not the last batch's.
    InputStore store;
    RawSample plain(1);
    store.store(2, plain.outputs, nullptr);
    RawSample marked(2);
    // A nonzero instanceId marks the copied-in motion Format, so a later default can be told apart
    // from it.
    marked.motionFormat.header.instanceId = 0x77;
    EXPECT_TRUE(store.isValid(2, marked.outputs, marked.formats));
    store.store(2, marked.outputs, marked.formats);
    // After Formats were copied in, a batch without Formats no longer matches, even with identical
    // outputs.
    EXPECT_FALSE(store.isValid(2, plain.outputs, nullptr));
    store.store(2, plain.outputs, nullptr);
    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    store.retrieve(n, outputs, formats);
    ASSERT_EQ(n, 2u);
    // The default Format has instanceId 0, not the 0x77 copied in by the previous batch.
    EXPECT_EQ(formats[1]->header.instanceId, 0u);
    EXPECT_TRUE(store.isValid(2, plain.outputs, nullptr));
}

TEST_F(InputStoreTest, BatchOfAnotherShapeReshapes)
{
    InputStore store;
    RawSample sample(5);
    store.store(2, sample.outputs, sample.formats);
    EXPECT_TRUE(store.isValid(2, sample.outputs, sample.formats));
    // A count of 1 against a store shaped for 2 slots does not match.
    EXPECT_FALSE(store.isValid(1, sample.outputs, sample.formats));

    // Same type, another version: not the same record.
    vnx_DeviceSupport6AG_Output_s newer = sample.motion;
    // Only the version differs from the stored motion record, and that alone is enough to fail
    // isValid.
    newer.output.header.version = 2;
    const vnx_StructOutput_s* changed[2] = {&sample.buttons.output, &newer.output};
    EXPECT_FALSE(store.isValid(2, changed, sample.formats));
    store.store(2, changed, sample.formats);
    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    EXPECT_EQ(store.retrieve(n, outputs, formats), 2u);
    // Re-shaped after the batch's types: the factory's records of type 22
    // have their own version, which the copy does not cross.
    EXPECT_EQ(outputs[1]->header.version, 1);
    // Since the stored version stays 1, a batch declaring version 2 keeps failing to match, even
    // after being stored.
    EXPECT_FALSE(store.isValid(2, changed, sample.formats));

    // A slot without Format is kept without one.
    const vnx_StructFormat_s* someFormats[2] = {nullptr, &sample.motionFormat};
    store.store(2, sample.outputs, someFormats);
    // One store since the last retrieve.
    EXPECT_EQ(store.retrieve(n, outputs, formats), 1u);
    EXPECT_EQ(formats[0], nullptr);
    EXPECT_NE(formats[1], nullptr);
    EXPECT_TRUE(store.isValid(2, sample.outputs, someFormats));
    // Slot 0 is now kept without a Format, so a batch that gives one for slot 0 no longer matches.
    EXPECT_FALSE(store.isValid(2, sample.outputs, sample.formats));
}

TEST_F(InputStoreTest, UnknownTypeLeavesTheStoreEmpty)
{
    InputStore store;
    const unsigned char types[] = {5, 200, 22};
    // Type 200 is not registered with the factory, so init fails.
    EXPECT_FALSE(store.init(3, types));
    // n starts at 9 so the check shows that peek writes 0 for the empty store.
    unsigned long n = 9;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    store.peek(n, outputs, formats);
    EXPECT_EQ(n, 0u);

    // A header-only record of 16 bytes with the unknown type 200 gives the store no shape to copy
    // into.
    vnx_Struct_s stranger = {};
    stranger.size = 16;
    stranger.type = 200;
    stranger.kind = VNX_KIND_OUTPUT;
    stranger.version = 1;
    const vnx_StructOutput_s* batch[] = {reinterpret_cast<vnx_StructOutput_s*>(&stranger)};
    store.store(1, batch, nullptr);
    EXPECT_EQ(store.retrieve(n, outputs, formats), 0u) << "nothing stored is nothing counted";
    EXPECT_EQ(n, 0u);

    // A count of 0 succeeds without reading any type from the list.
    EXPECT_TRUE(store.init(0, types));
    const unsigned char known[] = {5, 22};
    // A store left empty by a failed init can still be shaped by a later init; its default Formats
    // are non-null.
    ASSERT_TRUE(store.init(2, known));
    store.peek(n, outputs, formats);
    EXPECT_EQ(n, 2u);
    EXPECT_NE(formats[0], nullptr);
}

// A module that only describes its interfaces.
class InterfaceOnlyModule : public vnx::ModuleInterface
{
  public:
    // Each inner vector is one interface's list of record type ids; every other method returns -1.
    InterfaceOnlyModule(std::vector<std::vector<uint8_t>> inputs, std::vector<std::vector<uint8_t>> outputs)
        : inputs_(std::move(inputs)), outputs_(std::move(outputs))
    {
    }
    int setModuleListener(vnx::ModuleListenerInterface*) override { return -1; }
    int getConfig(vnx_StructConfig_s*) const override { return -1; }
    int setConfig(const vnx_StructConfig_s*) override { return -1; }
    int sendCommand(const vnx_StructCommand_s*) override { return -1; }
    uint8_t getType() const override { return 7; }
    int init(const vnx_scdData_s*, int&, const vnx_dcdData_s*, int&) override { return -1; }
    int term() override { return -1; }
    int getDcd(vnx_dcdData_s*, int, int&) const override { return -1; }
    int getInputInterfaceCount() const override { return int(inputs_.size()); }
    int getInputInterface(int index, size_t capacity, uint8_t* ids, size_t& count) const override
    {
        return describe(inputs_, index, capacity, ids, count);
    }
    int getOutputInterfaceCount() const override { return int(outputs_.size()); }
    int getOutputInterface(int index, size_t capacity, uint8_t* ids, size_t& count) const override
    {
        return describe(outputs_, index, capacity, ids, count);
    }
    int process(int, size_t, const vnx_StructOutput_s**, const vnx_StructFormat_s**, int, size_t,
                vnx_StructOutput_s**, vnx_StructFormat_s**) override
    {
        return -1;
    }

  private:
    // count is written before the capacity check, so a call with too little room still reports how
    // many ids it needs.
    static int describe(const std::vector<std::vector<uint8_t>>& lists, int index, size_t capacity,
                        uint8_t* ids, size_t& count)
    {
        if (index < 0 || index >= int(lists.size())) {
            return VNX_STATUS_INVALID_INTERFACE;
        }
        count = lists[index].size();
        if (capacity < count) {
            return VNX_STATUS_SIZE_TOO_SMALL;
        }
        for (size_t i = 0; i < count; ++i) {
            ids[i] = lists[index][i];
        }
        return 0;
    }
    std::vector<std::vector<uint8_t>> inputs_;
    std::vector<std::vector<uint8_t>> outputs_;
};

TEST_F(InputStoreTest, ShapesAfterAModuleInterface)
{
    // Input interface 1 lists types 22 and 5; output interface 1 lists 22, 22 and 5.
    InterfaceOnlyModule module({{1, 1}, {22, 5}}, {{5}, {22, 22, 5}});
    InputStore store;
    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;

    // The store is shaped in interface order: slot 0 gets type 22, slot 1 type 5.
    ASSERT_TRUE(store.initFromModuleInput(&module, 1));
    store.peek(n, outputs, formats);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(outputs[0]->header.type, 22);
    EXPECT_EQ(outputs[1]->header.type, 5);

    // A later init replaces the two-slot shape with the three-slot one.
    ASSERT_TRUE(store.initFromModuleOutput(&module, 1));
    store.peek(n, outputs, formats);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(outputs[2]->header.type, 5);

    // Output 3 and input 2 are past the two interfaces each side has, and -1 is below zero, so all
    // three fail.
    EXPECT_FALSE(store.initFromModuleOutput(&module, 3));
    EXPECT_FALSE(store.initFromModuleInput(&module, 2));
    EXPECT_FALSE(store.initFromModuleInput(&module, -1));

    // A module without outputs leaves the store as it is.
    InterfaceOnlyModule sink({{5}}, {});
    // The shape from output interface 1 stays: three slots.
    EXPECT_TRUE(store.initFromModuleOutput(&sink, 0));
    store.peek(n, outputs, formats);
    EXPECT_EQ(n, 3u);
    EXPECT_FALSE(store.initFromModuleOutput(&sink, 1));
}

TEST_F(InputStoreTest, SerializedStreamCarriesAStoreIntoAnother)
{
    InputStore sender;
    RawSample sample(42);
    sender.store(2, sample.outputs, sample.formats);
    // Only a store with the same stream id takes up these records.
    sender.setStreamId(7);

    const vnx_Struct_s* records[6];
    unsigned long count = 0;
    // Four records are too few; the call fails and count reports the six the batch needs.
    EXPECT_EQ(sender.structSerialize(4, records, &count), -11);
    EXPECT_EQ(count, 6u);
    ASSERT_EQ(sender.structSerialize(6, records, &count), 0);
    // The start record carries the number of slots in the batch, here 2.
    EXPECT_EQ(sender.getSerializationStart()->slotCount, 2u);

    InputStore receiver;
    receiver.setStreamId(7);
    std::vector<int> answers;
    // Records are fed in the order serialization produced them; only the last one completes the
    // batch.
    for (const vnx_Struct_s* record : records) {
        answers.push_back(receiver.structDeserialize(record));
    }
    EXPECT_EQ(answers, (std::vector<int>{980, 980, 980, 980, 980, 0}));
    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    EXPECT_EQ(receiver.retrieve(n, outputs, formats), 1u);
    ASSERT_EQ(n, 2u);
    // The receiver's motion record holds the sender's value, -7 * 42 = -294.
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(outputs[1])->gyroscope[2], -7 * 42);

    // Another stream's records pass by; so do records outside a batch.
    InputStore other;
    other.setStreamId(8);
    for (const vnx_Struct_s* record : records) {
        // A store of stream 8 answers every record of stream 7 with the same code and stores
        // nothing.
        EXPECT_EQ(other.structDeserialize(record), 981);
    }
    EXPECT_EQ(other.retrieve(n, outputs, formats), 0u);
    // Fed alone, a record from the middle of a batch gets that same code from the receiver.
    EXPECT_EQ(receiver.structDeserialize(records[1]), 981);
}

TEST_F(InputStoreTest, JoinPresentsItsSlotsAsOneBatch)
{
    InputJoin join;
    // The join is made with two slots, indices 0 and 1.
    ASSERT_TRUE(join.init(2));
    RawSample sample(3);
    vnx::testsupport::SampleBatch sensors;
    // Slot 1 takes three records: the batch's gyro and acc records, then the sample's buttons.
    const vnx_StructOutput_s* three[] = {&sensors.gyro.output, &sensors.acc.output, &sample.buttons.output};
    const vnx_StructFormat_s* threeFormats[] = {&sensors.gyroFormat.format, &sensors.accFormat.format,
                                                &sample.buttonsFormat};
    join.store(0, 2, sample.outputs, sample.formats);
    join.store(1, 3, three, threeFormats);
    // Slot index 2 is past the two slots, so this store is not counted and isValid for slot 2
    // fails.
    join.store(2, 2, sample.outputs, sample.formats); // no such slot
    EXPECT_FALSE(join.isValid(2, 2, sample.outputs, sample.formats));
    EXPECT_TRUE(join.isValid(1, 3, three, threeFormats));
    // Slot 5 is out of range as well, so init fails for it.
    EXPECT_FALSE(join.init(5, 2, sample.outputs, sample.formats));

    unsigned long n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    // Two slot stores were counted; the batch is slot 0's two records followed by slot 1's three,
    // giving the types 5, 22, 1, 1, 5.
    EXPECT_EQ(join.retrieve(n, outputs, formats), 2u);
    ASSERT_EQ(n, 5u);
    const uint8_t types[] = {5, 22, 1, 1, 5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(outputs[i]->header.type, types[i]) << i;
        EXPECT_EQ(formats[i]->header.type, types[i]) << i;
    }
    EXPECT_EQ(join.retrieve(n, outputs, formats), 0u);

    // A slot that grows is seen whole at the next retrieve.
    const vnx_StructOutput_s* four[] = {&sensors.gyro.output, &sensors.acc.output, &sample.buttons.output,
                                        &sample.motion.output};
    const vnx_StructFormat_s* fourFormats[] = {&sensors.gyroFormat.format, &sensors.accFormat.format,
                                               &sample.buttonsFormat, &sample.motionFormat};
    // Slot 1 now holds four records, so the joined batch grows to 2 + 4 = 6, and its last entry is
    // the motion record of sample 3.
    join.store(1, 4, four, fourFormats);
    EXPECT_EQ(join.retrieve(n, outputs, formats), 1u);
    ASSERT_EQ(n, 6u);
    EXPECT_EQ(outputs[5]->header.type, 22);
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport6AG_Output_s*>(outputs[5])->sampleNumber, 3);
}

} // namespace
