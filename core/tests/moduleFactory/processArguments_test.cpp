/*
 * Checks processRecord, which takes the record at a given index from a caller's array of generic
 * output pointers and returns it cast down to one record type. It also checks describeInterface,
 * which reports how many type ids an interface has and copies them only when the caller's buffer
 * holds them all. Each processRecord case runs twice, once with an explicit cast function and once
 * with the cast taken from the record family's operations, and both results must match.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/statusCode.h"
#include "fakeWidget.h"
#include "moduleFactory/interfaceDescription.h"
#include "moduleFactory/processArguments.h"

namespace {

using WidgetOutputs = vnx::RecordFamilyOperations<WidgetRecords>::Output;

// One bad-input variant: spoil edits the count, the array pointer or the slot contents after the
// valid setup, and accepted says whether the widget must still come back.
struct Arrangement
{
    std::string name;
    std::function<void(size_t& count, const vnx_StructOutput_s**& array, const vnx_StructOutput_s** slots)>
        spoil;
    bool accepted;
};

TEST(ProcessRecord, AcceptsOnlyACoveredPresentRecordOfTheExpectedShape)
{
    vnx_Widget_Output_s widget;
    vnx_Widget_initOutput(&widget);
    vnx_Sprocket_Output_s sprocket;
    vnx_Sprocket_initOutput(&sprocket);
    // The copy keeps the widget's type but carries header version 1, so only the version differs
    // in the "another version" case.
    vnx_Widget_Output_s oldWidget = widget;
    oldWidget.output.header.version = 1;

    const Arrangement cases[] = {
        {"widget in slot 1", [](auto&, auto&, auto) {}, true},
        {"count short of the slot", [](auto& count, auto&, auto) { count = 1; }, false},
        {"no array", [](auto&, auto& array, auto) { array = nullptr; }, false},
        {"empty slot", [](auto&, auto&, auto slots) { slots[1] = nullptr; }, false},
        {"another type's record", [&](auto&, auto&, auto slots) { slots[1] = &sprocket; }, false},
        {"another version", [&](auto&, auto&, auto slots) { slots[1] = &oldWidget.output; }, false},
    };
    for (const Arrangement& c : cases) {
        SCOPED_TRACE(c.name);
        // Slots are rebuilt each round because some spoil functions overwrite slots[1]; index 1
        // holds the widget and index 0 a sprocket of another type.
        const vnx_StructOutput_s* slots[2] = {&sprocket, &widget.output};
        const vnx_StructOutput_s** array = slots;
        size_t count = 2;
        c.spoil(count, array, slots);
        const vnx_Widget_Output_s* found =
            vnx::processRecord(count, array, 1, vnx_Widget_dynamicDownCastConstOutput);
        EXPECT_EQ(found != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(found, &widget);
        }
        // The cast compiled in from the family's description answers alike.
        const vnx_Widget_Output_s* inlined = vnx::processRecord<WidgetOutputs>(count, array, 1);
        EXPECT_EQ(inlined, found);
    }
}

TEST(ProcessRecord, WritableRecordsKeepTheirWritableType)
{
    vnx_Widget_Output_s widget;
    vnx_Widget_initOutput(&widget);
    vnx_StructOutput_s* slots[1] = {&widget.output};
    // Given a non-const array, both forms return a writable record pointer, so no const_cast is
    // needed to write through the result.
    vnx_Widget_Output_s* found = vnx::processRecord(size_t{1}, slots, 0, vnx_Widget_dynamicDownCastOutput);
    ASSERT_EQ(found, &widget);
    vnx_Widget_Output_s* inlined = vnx::processRecord<WidgetOutputs>(size_t{1}, slots, 0);
    ASSERT_EQ(inlined, &widget);
}

TEST(DescribeInterface, SetsTheCountAndWritesIdsOnlyWhenTheyFit)
{
    const uint8_t types[] = {22, 5};
    uint8_t ids[3] = {0, 0, 0};
    size_t count = 0;
    // A buffer of 1 cannot take two ids: the count is still set to 2 so the caller can size a
    // buffer, and ids is not written.
    EXPECT_EQ(vnx::describeInterface(types, 1, ids, count), VNX_STATUS_SIZE_TOO_SMALL);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 0);

    // Claiming room for 3 ids with no buffer is rejected as an invalid parameter.
    EXPECT_EQ(vnx::describeInterface(types, 3, nullptr, count), VNX_STATUS_INVALID_PARAMETER);

    EXPECT_EQ(vnx::describeInterface(types, 3, ids, count), VNX_STATUS_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 22);
    EXPECT_EQ(ids[1], 5);
    // Only the first count entries are written, so ids[2] keeps its 0.
    EXPECT_EQ(ids[2], 0);

    // An interface without records needs no list to be described.
    count = 7;
    EXPECT_EQ(vnx::describeInterface({}, 0, nullptr, count), VNX_STATUS_SUCCESS);
    EXPECT_EQ(count, 0u);
}

} // namespace
