#include "platform/PVLargeBuffers.h"

#include <malloc.h>

namespace {

// Smaller than any screen's picture (a 1024 × 768 screen is 3 MiB), larger
// than the pictures drawn per frame (a magnified view is 160 KiB).
constexpr int kLargeBlockBytes = 1 << 20;

// Free memory the heap keeps at its top rather than handing it back: more
// than the pictures of one frame (the magnified view, its cut, the window's
// cut region) come to. Below that, each frame freed its pictures at the
// heap's top, the heap shrank, and the next frame grew it again and touched
// every page anew, sixty times a second.
constexpr int kKeptTopBytes = 2 << 20;

} // namespace

void PVReturnLargeBlocksToTheSystem()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
}
