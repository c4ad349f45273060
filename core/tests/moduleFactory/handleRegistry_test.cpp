/*
 * Checks a registry that maps integer handle values to object pointers. add hands out a nonzero
 * value, find and remove give back the object only for a value that is live in that same registry,
 * and size counts the live entries. The cases cover removed values, values that were never issued,
 * values from registries with other tags, recycled slots, and many entries spread across blocks.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "moduleFactory/HandleRegistry.h"

namespace {

using Registry = vnx::HandleRegistry<int>;

TEST(HandleRegistry, FindsLiveObjectsOnly)
{
    Registry registry;
    int a = 1;
    int b = 2;
    // Beyond these tests, the values are only checked for being nonzero and distinct; the next
    // test builds candidates from their bit layout.
    const vnx::HandleValue va = registry.add(&a);
    const vnx::HandleValue vb = registry.add(&b);
    ASSERT_NE(va, 0u);
    ASSERT_NE(vb, 0u);
    EXPECT_NE(va, vb);
    EXPECT_EQ(registry.find(va), &a);
    EXPECT_EQ(registry.find(vb), &b);
    EXPECT_EQ(registry.size(), 2u);

    // remove returns the object it drops, so a second remove of the same value gets null, and the
    // other handle and the count are untouched.
    EXPECT_EQ(registry.remove(va), &a);
    EXPECT_EQ(registry.find(va), nullptr);
    EXPECT_EQ(registry.remove(va), nullptr);
    EXPECT_EQ(registry.find(vb), &b);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(HandleRegistry, ValuesItNeverGaveAreNotHandles)
{
    Registry registry;
    int a = 1;
    const vnx::HandleValue va = registry.add(&a);
    // None of these candidates was returned by add, so every find and remove must miss, and the
    // failed removes must leave a's entry and the size as they were.
    const vnx::HandleValue values[] = {
        0,
        va + 1,                           // the next slot, opened but never used
        va + (vnx::HandleValue{1} << 32), // a later generation of the same slot
        va & 0xFFFFFFFFu,                 // generation 0
        vnx::HandleValue{Registry::kCapacity},
        vnx::handleValueOf(&a),
        ~vnx::HandleValue{0},
    };
    for (const vnx::HandleValue value : values) {
        EXPECT_EQ(registry.find(value), nullptr) << std::hex << value;
        EXPECT_EQ(registry.remove(value), nullptr) << std::hex << value;
    }
    EXPECT_EQ(registry.find(va), &a);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(HandleRegistry, RegistriesWithDifferentTagsNeverShareAValue)
{
    // Two registries filled alike: each handle is found by its own registry
    // only, also where slot and generation are the same.
    Registry domains(0xD0);
    Registry devices(0xDE);
    Registry untagged;
    int objects[3] = {};
    std::vector<vnx::HandleValue> values;
    // values gets three handles per registry, in registry order, so index i belongs to owners[i /
    // 3] and names objects[i % 3].
    for (Registry* registry : {&domains, &devices, &untagged}) {
        for (int& object : objects) {
            values.push_back(registry->add(&object));
        }
    }
    const Registry* owners[] = {&domains, &devices, &untagged};
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t r = 0; r < 3; ++r) {
            // For example i = 4 is the second handle of devices: only owners[1] finds it, as
            // &objects[1], and the other two registries return null.
            const int* expected = r == i / 3 ? &objects[i % 3] : nullptr;
            EXPECT_EQ(owners[r]->find(values[i]), expected) << std::hex << values[i] << " in " << r;
        }
    }
    EXPECT_EQ(devices.remove(values[0]), nullptr) << "another registry's handle is not removed";
    EXPECT_EQ(domains.find(values[0]), &objects[0]);
}

TEST(HandleRegistry, ReusedSlotsGetNewValues)
{
    Registry registry;
    int objects[3] = {};
    std::set<vnx::HandleValue> given;
    // The same object added and removed again and again: every value is new,
    // and only the current one finds it.
    vnx::HandleValue previous = 0;
    // The set catches a value repeated in any later round, and previous must already miss; in the
    // first round previous is 0.
    for (int round = 0; round < 1000; ++round) {
        const vnx::HandleValue value = registry.add(&objects[0]);
        EXPECT_TRUE(given.insert(value).second) << "value handed out twice: " << value;
        EXPECT_EQ(registry.find(previous), nullptr);
        EXPECT_EQ(registry.find(value), &objects[0]);
        EXPECT_EQ(registry.remove(value), &objects[0]);
        previous = value;
    }
    EXPECT_EQ(registry.size(), 0u);
}

TEST(HandleRegistry, ManyHandlesAcrossBlocks)
{
    Registry registry;
    // More entries than three blocks of kBlockSlots hold, so the handles span block boundaries.
    const int count = 3 * static_cast<int>(Registry::kBlockSlots) + 7;
    std::vector<int> objects(count);
    std::vector<vnx::HandleValue> values;
    for (int& object : objects) {
        values.push_back(registry.add(&object));
    }
    // Removing every even index leaves count / 2 entries in integer division, whether count is odd
    // or even; for example 13 entries leave 6.
    for (int i = 0; i < count; i += 2) {
        EXPECT_EQ(registry.remove(values[i]), &objects[i]);
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(registry.find(values[i]), i % 2 == 0 ? nullptr : &objects[i]) << i;
    }
    EXPECT_EQ(registry.size(), static_cast<std::size_t>(count / 2));
}

} // namespace
