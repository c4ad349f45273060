#include "platform/PVLargeBuffers.h"
#include "support/sanitizers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// What the main heap holds at its top, free, that it could hand back.
size_t keptAtTheTop()
{
    return mallinfo2().keepcost;
}

TEST(LargeBuffers, PicturesOfAFrameStayInTheHeapAndScreenSizedOnesGoBack)
{
#if KINEMORA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's heap, whose settings this checks";
#endif
    PVReturnLargeBlocksToTheSystem();
    // A magnified view's picture, freed at the heap's top: kept for the
    // next frame rather than handed back and faulted in again.
    constexpr size_t kViewBytes = 200 * 200 * 4;
    void* view = std::malloc(kViewBytes);
    ASSERT_NE(view, nullptr);
    static_cast<volatile char*>(view)[kViewBytes - 1] = 1;
    std::free(view);
    EXPECT_GE(keptAtTheTop(), kViewBytes);

    // A screen's picture is mapped on its own: the heap does not grow by it.
    constexpr size_t kScreenBytes = 1920 * 1080 * 4;
    const size_t arenaBefore = mallinfo2().arena;
    void* screen = std::malloc(kScreenBytes);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mallinfo2().arena, arenaBefore);
    EXPECT_GE(mallinfo2().hblkhd, kScreenBytes);
    std::free(screen);
}

} // namespace
