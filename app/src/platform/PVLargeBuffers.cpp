#include "platform/PVLargeBuffers.h"

#include <malloc.h>

namespace {

// Smaller than any screen's picture (a 1024 × 768 screen is 3 MiB), larger
// than the pictures drawn per frame (a magnified view is 160 KiB).
constexpr int kLargeBlockBytes = 1 << 20;

} // namespace

void PVReturnLargeBlocksToTheSystem()
{
    // A fixed threshold also keeps the heap's trim threshold where it is.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}
