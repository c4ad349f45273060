/*
 * Tests StructDeserializer, which collects records offered one at a time through handle() into a
 * batch opened by a head record. The head announces a slot count and a record count. retrieve()
 * gives copies of the batch's Output and Format records as arrays of n entries; clear() drops what
 * was collected. The tests check the answers handle() gives record by record, and check that a new
 * head discards an unfinished batch. They also check that counts which are out of range or not
 * kept are refused, and that a batch whose records do not fit its slots is not handed out.
 * SampleBatch::serialized() yields pointers into the batch's own records, so editing batch fields
 * afterwards changes what is offered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/StructDeserializer.h"
#include "support/sampleBatch.h"

namespace {

using vnx::StructDeserializer;
using vnx::testsupport::SampleBatch;

const vnx_Struct_s* asRecord(const void* record)
{
    // handle() takes a record header pointer; the sample records start with one, so a plain cast
    // suffices.
    return static_cast<const vnx_Struct_s*>(record);
}

// Offers every record; the answers in order.
std::vector<int> offer(StructDeserializer& deserializer, const std::vector<const vnx_Struct_s*>& records)
{
    std::vector<int> answers;
    for (const vnx_Struct_s* record : records) {
        answers.push_back(deserializer.handle(record));
    }
    return answers;
}

TEST(StructDeserializer, CollectsABatchAndHandsItBackAsCopies)
{
    SampleBatch batch;
    StructDeserializer deserializer;
    // A record outside any batch answers 981 and starts nothing.
    EXPECT_EQ(deserializer.handle(asRecord(&batch.buttons)), 981) << "no batch yet";
    // Six records: each one before the last answers 980, and the last, completing the batch,
    // answers 0.
    EXPECT_EQ(offer(deserializer, batch.serialized()), (std::vector<int>{980, 980, 980, 980, 980, 0}));
    EXPECT_EQ(deserializer.getStart().slotCount, 2u);
    EXPECT_EQ(deserializer.getStart().recordCount, 6u);

    size_t n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    ASSERT_EQ(deserializer.retrieve(n, outputs, formats), 0);
    ASSERT_EQ(n, 2u);
    // Copies, not the offered records: the batch outlives its sender.
    EXPECT_NE(outputs[0], &batch.gyro.output);
    // Clearing the source after collection leaves the retrieved value 197 in place, which proves
    // the outputs were copied.
    batch.gyro.x = 0;
    const auto* gyro = reinterpret_cast<const vnx_DeviceSupport_Output_s*>(outputs[0]);
    EXPECT_EQ(gyro->x, 120 + 77);
    EXPECT_EQ(gyro->sensor, 2);
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport_Format_s*>(formats[0])->temperature, 2410);
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport_Output_s*>(outputs[1])->z, 4096);
    EXPECT_NE(formats[1], nullptr);

    // After the batch, records are outside any batch again, a closing record
    // included, and the batch stays retrievable.
    EXPECT_EQ(deserializer.handle(asRecord(&batch.acc)), 981);
    EXPECT_EQ(deserializer.handle(asRecord(&batch.trailer)), 981);
    // The non-const retrieve overload gives the same two entries.
    vnx_StructOutput_s** mutableOutputs = nullptr;
    vnx_StructFormat_s** mutableFormats = nullptr;
    ASSERT_EQ(deserializer.retrieve(n, mutableOutputs, mutableFormats), 0);
    EXPECT_EQ(n, 2u);
}

TEST(StructDeserializer, NewHeadRecordThrowsTheUnfinishedBatchAway)
{
    SampleBatch first(1);
    SampleBatch second(2);
    const auto one = first.serialized();
    const auto two = second.serialized();
    StructDeserializer deserializer;
    // Only three of the six records of the first batch arrive, so that batch stays unfinished.
    EXPECT_EQ(offer(deserializer, {one.begin(), one.begin() + 3}), (std::vector<int>{980, 980, 980}));
    EXPECT_EQ(offer(deserializer, two).back(), 0);
    size_t n = 0;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    ASSERT_EQ(deserializer.retrieve(n, outputs, formats), 0);
    ASSERT_EQ(n, 2u);
    // sampleNumber 2 shows the retrieved batch is the second one; nothing of the first survived.
    EXPECT_EQ(reinterpret_cast<const vnx_DeviceSupport_Format_s*>(formats[0])->sampleNumber, 2u);
}

TEST(StructDeserializer, RefusesBatchesThatDoNotKeepToTheirCount)
{
    SampleBatch batch;
    auto records = batch.serialized();
    StructDeserializer deserializer;

    // One record more than announced before the closing record.
    batch.header.recordCount = 4;
    // With 4 announced, the fifth and sixth records answer -1030.
    EXPECT_EQ(offer(deserializer, records), (std::vector<int>{980, 980, 980, 980, -1030, -1030}));

    const struct
    {
        uint64_t recordCount;
        int answer;
    } counts[] = {{0, -1030}, {1, -1030}, {2, 980}, {4096, 980}, {4097, -1030}, {UINT64_MAX, -1030}};
    for (const auto& c : counts) {
        batch.header.recordCount = c.recordCount;
        EXPECT_EQ(deserializer.handle(asRecord(&batch.header)), c.answer) << c.recordCount;
        // A refused head leaves no batch open.
        EXPECT_EQ(deserializer.handle(asRecord(&batch.gyro)), c.answer == 980 ? 980 : 981) << c.recordCount;
    }

    // A head record too short to hold its counts.
    batch.header.recordCount = 6;
    // A size field of 16 claims too few bytes for the counts, so even a valid count of 6 is
    // refused.
    batch.header.output.header.size = 16;
    EXPECT_EQ(deserializer.handle(asRecord(&batch.header)), -1030);
    // A null record answers -2.
    EXPECT_EQ(deserializer.handle(nullptr), -2);
}

TEST(StructDeserializer, ARecordShorterThanItsHeaderIsRefusedAndTheBatchGoesOn)
{
    // Sizes from 0 up to 15, each smaller than a full header.
    for (const uint16_t size : {0, 2, 8, 15}) {
        SampleBatch batch;
        const auto records = batch.serialized();
        // The header is all there; its size field claims less.
        vnx_StructOutput_s shortRecord = batch.acc.output;
        shortRecord.header.size = size;
        StructDeserializer deserializer;
        EXPECT_EQ(offer(deserializer, {records[0], records[1]}), (std::vector<int>{980, 980}));
        EXPECT_EQ(deserializer.handle(&shortRecord.header), -1030) << size;
        // Nothing of it was kept: the announced records still complete the
        // batch.
        EXPECT_EQ(offer(deserializer, {records.begin() + 2, records.end()}),
                  (std::vector<int>{980, 980, 980, 0}))
            << size;
        size_t n = 0;
        const vnx_StructOutput_s** outputs = nullptr;
        const vnx_StructFormat_s** formats = nullptr;
        ASSERT_EQ(deserializer.retrieve(n, outputs, formats), 0);
        EXPECT_EQ(n, 2u);
    }
}

TEST(StructDeserializer, BatchWhoseRecordsDoNotMatchItsHeadIsNotHandedOut)
{
    SampleBatch batch;
    auto records = batch.serialized();
    // Four records announced as one slot: two Outputs do not fit.
    batch.header.slotCount = 1;
    StructDeserializer deserializer;
    ASSERT_EQ(offer(deserializer, records).back(), 0);
    // n starts at 9, so its reset to 0 on failure is visible.
    size_t n = 9;
    const vnx_StructOutput_s** outputs = nullptr;
    const vnx_StructFormat_s** formats = nullptr;
    EXPECT_EQ(deserializer.retrieve(n, outputs, formats), -2);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(outputs, nullptr);
    EXPECT_EQ(formats, nullptr);

    // So many slots are announced that no batch would have them.
    batch.header.slotCount = 1u << 30;
    ASSERT_EQ(offer(deserializer, records).back(), 0);
    EXPECT_EQ(deserializer.retrieve(n, outputs, formats), -1030);
    EXPECT_EQ(n, 0u);

    deserializer.clear();
    // After clear() the answer is -2, the same as for a batch that does not fit its slots.
    EXPECT_EQ(deserializer.retrieve(n, outputs, formats), -2) << "nothing collected";
}

} // namespace
